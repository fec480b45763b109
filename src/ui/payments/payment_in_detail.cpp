/*
 * Shows one payment in as a read-only card and hands edit and delete requests to its owner through
 * signals. setPaymentId points a live query at the payment. rebuild, run on every query change and
 * every screen-format change, copies the first row into m_record and refills each label. The facts
 * are built as rich text, so stored values are HTML-escaped before they are joined in. The edit
 * and delete buttons stay disabled while isLocked holds.
 */
#include "payment_in_detail.h"

#include "core/identity/organisation_context.h"
#include "core/sales/payment_in_queries.h"
#include "payment_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/widgets/detail_text.h"
#include "ui/widgets/screen_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::payments {

namespace {

// Stored text goes into the rich-text facts label, so it is escaped here; a customer named A<B
// shows literally instead of opening a tag.
QString escaped(const QVariant& value)
{
    return value.toString().toHtmlEscaped();
}

} // namespace

PaymentInDetail::PaymentInDetail(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("paymentInDetail"));
    // Lets the stylesheet paint a background on this plain QWidget, which Qt otherwise skips.
    setAttribute(Qt::WA_StyledBackground);
    // Shown in place of the scroll area whenever no record is loaded; rebuild toggles the two.
    m_empty = new QLabel(paytext("detail.none"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("mutedText"));

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(16, 12, 16, 12);
    content->setSpacing(8);
    auto* title = widgets::detailLabel(QString(), body, QStringLiteral("sectionTitle"));
    title->setText(paytext("detail.title"));
    m_number = widgets::detailLabel(QString(), body, QStringLiteral("cardTitle"));
    auto* received = widgets::detailLabel(QString(), body, QStringLiteral("mutedText"));
    received->setText(paytext("detail.amountReceived"));
    m_amount = widgets::detailLabel(QString(), body, QStringLiteral("detailTotal"));
    QFont big = m_amount->font();
    // Enlarges the amount to 1.6 times the label's default size, so a 10-point font becomes 16
    // points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_amount->setFont(big);
    m_mode = widgets::detailLabel(QString(), body, QStringLiteral("paymentModeBadge"));
    m_lock = widgets::detailLabel(QString(), body, QStringLiteral("errorMessage"));
    m_lock->setText(QString());
    m_facts = widgets::detailLabel(QString(), body, QStringLiteral("paymentFacts"));
    // The facts are assembled as HTML with bold names and line breaks, so this label must render
    // rich text.
    m_facts->setTextFormat(Qt::RichText);
    m_dates = widgets::detailLabel(QString(), body, QStringLiteral("mutedText"));

    m_edit = new QPushButton(paytext("detail.edit"), body);
    m_edit->setObjectName(QStringLiteral("editPayment"));
    m_delete = new QPushButton(paytext("detail.delete"), body);
    m_delete->setObjectName(QStringLiteral("deletePayment"));
    m_delete->setProperty("destructive", true);
    // Both buttons only emit signals; the owner of this widget carries out the edit or delete.
    connect(m_edit, &QPushButton::clicked, this, &PaymentInDetail::editRequested);
    connect(m_delete, &QPushButton::clicked, this, &PaymentInDetail::deleteRequested);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_edit);
    actions->addWidget(m_delete);
    actions->addStretch(1);

    content->addWidget(title);
    content->addWidget(m_number);
    content->addWidget(received);
    content->addWidget(m_amount);
    content->addWidget(m_mode);
    content->addLayout(actions);
    content->addWidget(m_lock);
    content->addWidget(m_facts);
    content->addWidget(m_dates);
    content->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    m_scroll = scroll;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The hint and the scroll area get the same stretch, and rebuild leaves exactly one of them
    // visible.
    layout->addWidget(m_empty, 1);
    layout->addWidget(scroll, 1);

    // The live query reruns when data changes and emits rowsChanged, so writes made elsewhere show
    // here without a manual refresh.
    m_query = new shell::LiveQuery(m_context.adapter, this);
    connect(m_query, &shell::LiveQuery::rowsChanged, this, &PaymentInDetail::rebuild);
    // Dates, times and money are formatted from the screen settings, so a format change redraws
    // the card.
    widgets::onScreenFormatChange(this, [this] { rebuild(); });
    // Runs once with no id, so the empty hint shows before any payment is chosen.
    rebuild();
}

void PaymentInDetail::setPaymentId(const QString& id)
{
    m_id = id;
    // An empty id drops the query rather than running it for nothing.
    if (id.isEmpty()) {
        m_query->setQuery(QString());
    } else {
        // The query is scoped to the current organisation as well as to the payment id.
        const auto query = core::sales::paymentInQuery(m_context.organisation.organisationId(), id);
        m_query->setQuery(query.sql, query.params);
    }
    rebuild();
}

// True only when both hold: the payment was taken by cheque and that cheque's status reads
// cleared. Any other mode or status leaves the buttons usable.
bool PaymentInDetail::isLocked() const
{
    return m_record.value(u"payment_mode").toString() == QLatin1String("cheque") &&
           m_record.value(u"cheque_status").toString() == QLatin1String("cleared");
}

void PaymentInDetail::rebuild()
{
    // Takes the first result row. A missing row gives an empty Row, which shows the hint, and an
    // empty id empties the record without reading the query at all.
    m_record = m_id.isEmpty() ? host::Row() : m_query->rows().value(0);
    const bool shown = m_record.size() != 0;
    m_empty->setVisible(!shown);
    m_scroll->setVisible(shown);
    // Nothing below runs without a record, so the hidden labels keep their old text.
    if (!shown)
        return;
    const QString mode = m_record.value(u"payment_mode").toString();
    m_number->setText(m_record.value(u"receipt_number").toString());
    m_amount->setText(money(m_record.value(u"amount").toDouble()));
    m_mode->setText(modeText(mode));

    QStringList facts;
    // Adds a bold name over its value and skips blank values, so absent fields leave no heading.
    // The value is inserted as given, so every caller escapes it first.
    auto fact = [&facts](const QString& name, const QString& value) {
        if (!value.trimmed().isEmpty())
            facts << QStringLiteral("<b>%1</b><br>%2").arg(name.toHtmlEscaped(), value);
    };
    fact(paytext("detail.customer"), escaped(m_record.value(u"customer_name")));
    QString when = dateText(m_record.value(u"date").toString());
    const QString time = timeText(m_record.value(u"created_at").toString());
    // The time is appended after a middle dot only when timeText returns something; otherwise the
    // date stands alone.
    if (!time.isEmpty())
        when += QStringLiteral(" \u00b7 ") + time;
    fact(paytext("detail.date"), when.toHtmlEscaped());
    if (!m_record.value(u"branch_name").toString().isEmpty())
        fact(QString(), escaped(m_record.value(u"branch_name")));
    if (mode == QLatin1String("cheque")) {
        // The cheque-number line is always added, while the date and bank lines are added only
        // when stored. The catalog sentence is escaped after the value is filled in.
        QStringList cheque{paytext("detail.chequeNumber",
                                   {{QStringLiteral("number"), m_record.value(u"cheque_number").toString()}})
                               .toHtmlEscaped()};
        if (!m_record.value(u"cheque_date").toString().isEmpty())
            cheque << paytext("detail.chequeDate",
                              {{QStringLiteral("date"), dateText(m_record.value(u"cheque_date").toString())}})
                          .toHtmlEscaped();
        if (!m_record.value(u"bank_name").toString().isEmpty())
            cheque << paytext("detail.chequeBank",
                              {{QStringLiteral("name"), m_record.value(u"bank_name").toString()}})
                          .toHtmlEscaped();
        fact(paytext("detail.cheque"), cheque.join(QStringLiteral("<br>")));
    } else if (mode == QLatin1String("bank")) {
        // Bank transfers list the payer's bank and account number, each only when stored; if both
        // are empty, fact drops the whole entry.
        QStringList bank;
        if (!m_record.value(u"bank_name").toString().isEmpty())
            bank << escaped(m_record.value(u"bank_name"));
        if (!m_record.value(u"bank_account_number").toString().isEmpty())
            bank << paytext("detail.account",
                            {{QStringLiteral("number"), m_record.value(u"bank_account_number").toString()}})
                        .toHtmlEscaped();
        fact(paytext("detail.bank"), bank.join(QStringLiteral("<br>")));
    } else if (mode == QLatin1String("card")) {
        // For cards, the card number comes first, then the provider kept in bank_name.
        QStringList card;
        if (!m_record.value(u"card_number").toString().isEmpty())
            card << paytext("detail.card",
                            {{QStringLiteral("number"), m_record.value(u"card_number").toString()}})
                        .toHtmlEscaped();
        if (!m_record.value(u"bank_name").toString().isEmpty())
            card << escaped(m_record.value(u"bank_name"));
        fact(paytext("detail.cardDetails"), card.join(QStringLiteral("<br>")));
    }
    fact(paytext("detail.reference"), escaped(m_record.value(u"reference_number")));
    fact(paytext("detail.againstInvoice"), escaped(m_record.value(u"invoice_number")));
    // Notes are escaped first and only then have their newlines turned into <br>, so the inserted
    // breaks are not escaped away.
    fact(paytext("detail.notes"), escaped(m_record.value(u"notes")).replace(QLatin1Char('\n'), "<br>"));
    // Facts are separated by a blank line.
    m_facts->setText(facts.join(QStringLiteral("<br><br>")));

    // created_at feeds both the date and the time of the created line; the updated line carries
    // only a date.
    const QString created = m_record.value(u"created_at").toString();
    m_dates->setText(paytext("detail.created", {{QStringLiteral("date"), stampDateText(created)},
                                                {QStringLiteral("time"), timeText(created)}}) +
                     QLatin1Char('\n') +
                     paytext("detail.updated", {{QStringLiteral("date"),
                                                 stampDateText(m_record.value(u"updated_at").toString())}}));

    const bool locked = isLocked();
    // The lock message names the cheque number, so the user can see which cheque holds the
    // payment.
    m_lock->setText(locked ? paytext("detail.locked", {{QStringLiteral("number"),
                                                        m_record.value(u"cheque_number").toString()}})
                           : QString());
    m_lock->setVisible(locked);
    m_edit->setEnabled(!locked);
    m_delete->setEnabled(!locked);
    // Visibility follows the documents.delete permission while the enabled state follows the lock,
    // so a permitted user still sees a disabled button on a locked payment.
    m_delete->setVisible(m_context.organisation.can(QStringLiteral("documents.delete")));
}

} // namespace ui::payments

/*
 * Shows one cheque of the organisation in a side panel, or a placeholder when none is chosen.
 * setChequeId points a LiveQuery at the cheque. rebuild runs on each row change and screen format
 * change: it fills the labels, looks up any linked payment, and shows or enables the action
 * buttons by status. The buttons only emit this widget's request signals (clear, pending, bounce,
 * edit, cancel, delete), leaving the changes to whoever is connected. addButton registers every
 * button in m_buttons so rebuild can find it by object name.
 */
#include "cheque_detail.h"

#include "cheque_ui.h"
#include "core/clock.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/money/cheque_queries.h"
#include "core/money/cheques.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/widgets/detail_text.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::money {

namespace {

// Creates an empty detail label; its text is set later, mostly by rebuild.
QLabel* label(QWidget* parent, const QString& name = {})
{
    return widgets::detailLabel(QString(), parent, name);
}

using widgets::dateText;

// Formats the created and updated stamps through the shared widget helper.
QString stampText(const QString& value)
{
    return widgets::stampDateText(value);
}

} // namespace

ChequeDetail::ChequeDetail(shell::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("chequeDetail"));
    setAttribute(Qt::WA_StyledBackground);
    m_empty = new QLabel(chequeText("detail.none"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("mutedText"));

    // Created without a parent; setWidget on the scroll area below takes ownership of it.
    m_body = new QWidget;
    auto* content = new QVBoxLayout(m_body);
    content->setContentsMargins(16, 12, 16, 12);
    content->setSpacing(8);
    auto* title = label(m_body, QStringLiteral("sectionTitle"));
    title->setText(chequeText("detail.title"));
    m_number = label(m_body, QStringLiteral("cardTitle"));
    m_kind = label(m_body, QStringLiteral("mutedText"));
    m_amount = label(m_body, QStringLiteral("detailTotal"));
    // The amount is drawn bold at 1.6 times the inherited point size; e.g. a 10 pt base becomes 16
    // pt.
    QFont big = m_amount->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_amount->setFont(big);
    m_status = label(m_body, QStringLiteral("chequeStatus"));

    auto* statusButtons = new QGridLayout;
    statusButtons->addWidget(addButton(QStringLiteral("markCleared"), chequeText("detail.markCleared"),
                                       &ChequeDetail::clearRequested),
                             0, 0);
    statusButtons->addWidget(addButton(QStringLiteral("markPending"), chequeText("detail.markPending"),
                                       &ChequeDetail::pendingRequested),
                             0, 0);
    QPushButton* bounce = addButton(QStringLiteral("markBounced"), chequeText("detail.markBounced"),
                                    &ChequeDetail::bounceRequested);
    bounce->setProperty("destructive", true);
    statusButtons->addWidget(bounce, 0, 1);
    // Looked up by object name because addButton's result went straight into the layout call.
    button(QStringLiteral("markCleared"))->setProperty("primary", true);

    m_info = label(m_body, QStringLiteral("chequeInfo"));
    m_info->setTextFormat(Qt::RichText);
    m_lock = label(m_body, QStringLiteral("errorMessage"));
    m_dates = label(m_body, QStringLiteral("mutedText"));
    auto* actions = new QGridLayout;
    actions->addWidget(
        addButton(QStringLiteral("editCheque"), chequeText("detail.edit"), &ChequeDetail::editRequested), 0,
        0);
    actions->addWidget(addButton(QStringLiteral("cancelCheque"), chequeText("detail.cancel"),
                                 &ChequeDetail::cancelRequested),
                       0, 1);
    QPushButton* remove = addButton(QStringLiteral("deleteCheque"), chequeText("detail.delete"),
                                    &ChequeDetail::deleteRequested);
    remove->setProperty("destructive", true);
    actions->addWidget(remove, 1, 0);

    auto* infoTitle = label(m_body, QStringLiteral("sectionTitle"));
    infoTitle->setText(chequeText("detail.info"));
    content->addWidget(title);
    content->addWidget(m_number);
    content->addWidget(m_kind);
    content->addWidget(m_amount);
    content->addWidget(m_status);
    content->addLayout(statusButtons);
    content->addWidget(infoTitle);
    content->addWidget(m_info);
    content->addWidget(m_lock);
    content->addLayout(actions);
    content->addWidget(m_dates);
    content->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_body);
    m_scroll = scroll;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The placeholder and the scroll area share this layout; rebuild keeps exactly one of them
    // visible.
    layout->addWidget(m_empty, 1);
    layout->addWidget(scroll, 1);

    m_query = new shell::LiveQuery(m_context.adapter, this);
    connect(m_query, &shell::LiveQuery::rowsChanged, this, &ChequeDetail::rebuild);
    // Rebuilding on a format change re-renders dates and money in the new screen format.
    widgets::onScreenFormatChange(this, [this] { rebuild(); });
    // With no id set yet, this first rebuild shows the placeholder.
    rebuild();
}

// Buttons live on m_body so they scroll with the content; each click emits the given parameterless
// signal of this widget, and the button is kept in m_buttons for lookup by name.
QPushButton* ChequeDetail::addButton(const QString& name, const QString& text, void (ChequeDetail::*signal)())
{
    auto* b = new QPushButton(text, m_body);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, signal);
    m_buttons << b;
    return b;
}

// Linear search over the registered buttons; it returns nullptr for an unknown name, so callers
// must use one of the names registered in the constructor.
QPushButton* ChequeDetail::button(const QString& objectName) const
{
    for (QPushButton* b : m_buttons) {
        if (b->objectName() == objectName)
            return b;
    }
    return nullptr;
}

// An empty id clears the query; otherwise the query is scoped to the current organisation as well
// as the id. It rebuilds at once from the rows the query holds now, and again on each rowsChanged.
void ChequeDetail::setChequeId(const QString& id)
{
    m_id = id;
    if (id.isEmpty()) {
        m_query->setQuery(QString());
    } else {
        const auto query = core::money::chequeQuery(m_context.organisation.organisationId(), id);
        m_query->setQuery(query.sql, query.params);
    }
    rebuild();
}

void ChequeDetail::rebuild()
{
    // With no id the record is forced empty even if the query still holds old rows, so clearing
    // the selection hides the details.
    m_record = m_id.isEmpty() ? host::Row() : m_query->rows().value(0);
    const bool shown = m_record.size() != 0;
    // The payment link is dropped first and then looked up afresh through the adapter on every
    // rebuild, so a failed lookup never leaves the previous cheque's link shown.
    m_link.reset();
    if (shown) {
        const auto link = core::money::findChequePaymentLink(
            m_context.adapter, m_context.organisation.organisationId(), m_record.value(u"id").toString());
        if (link)
            m_link = *link;
    }
    m_empty->setVisible(!shown);
    m_scroll->setVisible(shown);
    if (!shown)
        return;
    const QString status = m_record.value(u"status").toString();
    const bool received = m_record.value(u"type").toString() == QLatin1String("received");
    m_number->setText(
        chequeText("number", {{QStringLiteral("number"), m_record.value(u"cheque_number").toString()}}));
    m_kind->setText(received ? chequeText("detail.kindReceived") : chequeText("detail.kindIssued"));
    m_amount->setText(chequeMoney(m_record.value(u"amount").toDouble()));
    // The badge text depends on the due date compared with today as well as on the status.
    m_status->setText(chequeBadgeText(status, m_record.value(u"due_date").toString(), core::Clock::today()));
    m_status->setProperty("tone", status == QLatin1String("cleared")   ? "positive"
                                  : status == QLatin1String("bounced") ? "danger"
                                  : status == QLatin1String("pending") ? "warning"
                                                                       : "neutral");

    // Only pending and cleared cheques offer status changes here: bounce is always offered for
    // them, while clear and pending are further gated by chequeStatusChangeAllowed. Cancel is
    // offered only while pending.
    const bool live = status == QLatin1String("pending") || status == QLatin1String("cleared");
    auto show = [this](const char* name, bool visible) {
        button(QString::fromLatin1(name))->setVisible(visible);
    };
    show("markCleared", live && core::money::chequeStatusChangeAllowed(status, QStringLiteral("cleared")));
    show("markPending", live && core::money::chequeStatusChangeAllowed(status, QStringLiteral("pending")));
    show("markBounced", live);
    show("cancelCheque", status == QLatin1String("pending"));
    // A cleared cheque is locked: edit and delete are disabled, with the lock message shown
    // beneath the info.
    const bool locked = status == QLatin1String("cleared");
    button(QStringLiteral("editCheque"))->setEnabled(!locked);
    button(QStringLiteral("deleteCheque"))->setEnabled(!locked);
    m_lock->setText(locked ? chequeText("detail.locked") : QString());
    m_lock->setVisible(locked);

    QStringList info;
    // Blank or whitespace-only values are skipped, and name and value are HTML-escaped because
    // m_info renders rich text; e.g. a customer "A<B" appears literally instead of as markup.
    auto fact = [&info](const QString& name, const QString& value) {
        if (!value.trimmed().isEmpty())
            info << QStringLiteral("<b>%1</b>: %2").arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    };
    fact(received ? chequeText("detail.receivedFrom") : chequeText("detail.issuedTo"),
         m_record.value(u"customer_name").toString());
    fact(chequeText("detail.chequeNumber"), m_record.value(u"cheque_number").toString());
    fact(chequeText("detail.bank"), m_record.value(u"bank_name").toString());
    // Dates go through dateText, so they follow the screen date format.
    fact(chequeText("detail.chequeDate"), dateText(m_record.value(u"date").toString()));
    fact(chequeText("detail.dueDate"), dateText(m_record.value(u"due_date").toString()));
    fact(chequeText("detail.clearedDate"), dateText(m_record.value(u"cleared_date").toString()));
    fact(chequeText("detail.clearedInto"), m_record.value(u"bank_account_name").toString());
    fact(chequeText("detail.relatedInvoice"), m_record.value(u"related_invoice_number").toString());
    // The payment line appears only when findChequePaymentLink found a link for this cheque.
    if (m_link)
        fact(chequeText("detail.payment"),
             chequeText("detail.paymentValue", {{QStringLiteral("kind"), m_link->kindLabel},
                                                {QStringLiteral("number"), m_link->paymentNumber}}));
    fact(chequeText("detail.notes"), m_record.value(u"notes").toString());
    m_info->setText(info.join(QStringLiteral("<br>")));
    m_dates->setText(
        chequeText("detail.created",
                   {{QStringLiteral("date"), stampText(m_record.value(u"created_at").toString())}}) +
        QStringLiteral("   ") +
        chequeText("detail.updated",
                   {{QStringLiteral("date"), stampText(m_record.value(u"updated_at").toString())}}));
    // The delete button is made visible on every rebuild; its enabled state was set above from the
    // lock.
    button(QStringLiteral("deleteCheque"))->setVisible(true);
}

} // namespace ui::money

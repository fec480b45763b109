/*
 * Shows one estimate in a side pane. The constructor builds a fixed frame once: a placeholder,
 * plus a scroll area holding the title, status badge, total and three rows of buttons. refresh()
 * rebuilds only the inner body widget each time. setEstimateId stores the id and calls refresh.
 * refresh loads the header and lines, or shows the placeholder when nothing loads. Otherwise it
 * fills the labels, picks which status buttons are visible, and lays out the facts, lines, sums,
 * notes, terms and timestamps. The status, convert, edit and delete buttons only emit signals for
 * the owner to act on, while slip, download and print act directly on the current m_id.
 */
#include "estimate_detail.h"

#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/money/business_minor_unit.h"
#include "core/sales/estimate_queries.h"
#include "core/sales/estimates.h"
#include "core/sales/sale_invoice_queries.h"
#include "estimate_ui.h"
#include "invoice_ui.h"
#include "ui/documents/document_actions.h"
#include "ui/documents/receipt_printing_sale.h"
#include "ui/shell/app_context.h"
#include "ui/shell/router.h"
#include "ui/widgets/screen_format.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::sales {

namespace {

// Word wrap is always on, and the object name is set only when one is given, so unnamed labels
// keep the default style.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* shown = new QLabel(text, parent);
    shown->setWordWrap(true);
    if (!name.isEmpty())
        shown->setObjectName(name);
    return shown;
}

// The "primary" property is set on every button, true or false. Auto-default is turned off so the
// button never becomes the default button when it takes focus.
QPushButton* action(const QString& text, const QString& name, bool primary, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("primary", primary);
    button->setAutoDefault(false);
    return button;
}

} // namespace

EstimateDetail::EstimateDetail(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("estimateDetail"));
    setAttribute(Qt::WA_StyledBackground);
    m_placeholder = label(etext(QStringLiteral("detail.select")), this, QStringLiteral("pageSubtitle"));
    m_placeholder->setAlignment(Qt::AlignCenter);

    // The scroll area wraps m_content. widgetResizable lets the content stretch to the pane's
    // width instead of keeping its size hint.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // m_content is created without a parent. The scroll area takes ownership of it when setWidget
    // is called at the end of the constructor.
    m_content = new QWidget;
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(16, 12, 16, 12);
    content->setSpacing(8);
    auto* kind = label(etext(QStringLiteral("detail.title")), m_content, QStringLiteral("pageSubtitle"));
    m_title = label(QString(), m_content, QStringLiteral("pageTitle"));
    m_status = label(QString(), m_content, QStringLiteral("estimateStatusBadge"));
    m_total = label(QString(), m_content, QStringLiteral("estimateTotal"));
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_total->setFont(big);

    m_send = action(etext(QStringLiteral("detail.send")), QStringLiteral("sendEstimate"), true, m_content);
    m_accept =
        action(etext(QStringLiteral("detail.accept")), QStringLiteral("acceptEstimate"), true, m_content);
    m_reject =
        action(etext(QStringLiteral("detail.reject")), QStringLiteral("rejectEstimate"), false, m_content);
    m_convert =
        action(etext(QStringLiteral("detail.convert")), QStringLiteral("convertEstimate"), true, m_content);
    m_edit = action(etext(QStringLiteral("detail.edit")), QStringLiteral("editEstimate"), false, m_content);
    m_delete =
        action(etext(QStringLiteral("detail.delete")), QStringLiteral("deleteEstimate"), false, m_content);
    m_delete->setProperty("destructive", true);
    // The slip for the counter's receipt printer, as the customer takes it away.
    auto* slip =
        action(etext(QStringLiteral("detail.printSlip")), QStringLiteral("printSlip"), false, m_content);
    // With no estimate selected the id is empty and the click does nothing.
    connect(slip, &QPushButton::clicked, this, [this] {
        if (!m_id.isEmpty())
            documents::printEstimateSlip(m_context.adapter, m_context.organisation.organisationId(), m_id,
                                         m_context.device, m_context.toasts, this);
    });
    // Each status button emits the raw status string ("sent", "accepted", "rejected"). The detail
    // pane changes nothing itself.
    connect(m_send, &QPushButton::clicked, this, [this] { Q_EMIT statusRequested(QStringLiteral("sent")); });
    connect(m_accept, &QPushButton::clicked, this,
            [this] { Q_EMIT statusRequested(QStringLiteral("accepted")); });
    connect(m_reject, &QPushButton::clicked, this,
            [this] { Q_EMIT statusRequested(QStringLiteral("rejected")); });
    connect(m_convert, &QPushButton::clicked, this, &EstimateDetail::convertRequested);
    connect(m_edit, &QPushButton::clicked, this, &EstimateDetail::editRequested);
    connect(m_delete, &QPushButton::clicked, this, &EstimateDetail::deleteRequested);
    auto* statusActions = new QHBoxLayout;
    for (QPushButton* button : {m_send, m_accept, m_reject, m_convert})
        statusActions->addWidget(button);
    statusActions->addStretch(1);
    auto* editActions = new QHBoxLayout;
    // The estimate as a PDF in the design estimates print with, and printed through the print preview.
    auto* download = action(etext(QStringLiteral("detail.download")), QStringLiteral("downloadEstimate"),
                            false, m_content);
    auto* print =
        action(etext(QStringLiteral("detail.print")), QStringLiteral("printEstimate"), false, m_content);
    // A lambda is passed rather than the id, so download and print read m_id at click time and
    // follow later setEstimateId calls.
    documents::connectDocumentActions(
        m_context, QStringLiteral("estimate"), [this] { return m_id; }, download, print);
    editActions->addWidget(m_edit);
    editActions->addWidget(m_delete);
    editActions->addStretch(1);
    // The paper side on a row of its own, so the pane keeps its width.
    auto* paperActions = new QHBoxLayout;
    paperActions->addWidget(download);
    paperActions->addWidget(print);
    paperActions->addWidget(slip);
    paperActions->addStretch(1);

    content->addWidget(kind);
    content->addWidget(m_title);
    content->addWidget(m_status);
    content->addWidget(m_total);
    content->addLayout(statusActions);
    // m_body is the fixed slot between the status buttons and the edit buttons. Each refresh
    // places its new m_bodyBox in this slot.
    m_body = new QVBoxLayout;
    m_body->setSpacing(6);
    content->addLayout(m_body);
    content->addLayout(editActions);
    content->addLayout(paperActions);
    content->addStretch(1);
    scroll->setWidget(m_content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_placeholder, 1);
    layout->addWidget(scroll, 1);
    // The scroll area stays hidden until a refresh finds an estimate, so only the placeholder
    // shows at first.
    scroll->hide();
    // The scroll area is kept as a dynamic property on m_content, so refresh can reach it without
    // a member of its own.
    m_content->setProperty("scroll", QVariant::fromValue(static_cast<QObject*>(scroll)));
}

// An empty id is allowed. refresh then falls back to the placeholder.
void EstimateDetail::setEstimateId(const QString& id)
{
    m_id = id;
    refresh();
}

void EstimateDetail::clearBody()
{
    // Deleting the box removes every widget and layout the previous refresh built, including the
    // "View Invoice" button and its connection. On the first call the pointer is null and delete
    // does nothing.
    delete m_bodyBox;
    m_bodyBox = nullptr;
}

void EstimateDetail::refresh()
{
    // This recovers the scroll area stored by the constructor so it can be shown or hidden below.
    auto* scroll = qobject_cast<QWidget*>(m_content->property("scroll").value<QObject*>());
    clearBody();
    // Record and lines are cleared before loading, so record() and lines() return empty when the
    // load fails.
    m_record = {};
    m_lines = {};
    const QString business = m_context.organisation.organisationId();
    // An empty id goes straight to a notFound error without querying, and takes the same
    // placeholder path as a failed load.
    const auto loaded = m_id.isEmpty()
                            ? core::Result<core::sales::EstimateWithLines>(core::Error::notFound(QString()))
                            : core::sales::loadEstimate(m_context.adapter, business, m_id);
    if (!loaded) {
        m_placeholder->show();
        scroll->hide();
        return;
    }
    m_record = loaded->header;
    m_lines = loaded->lines;
    m_placeholder->hide();
    scroll->show();
    // The new body is parented to m_content and added to the m_body slot. clearBody deletes it on
    // the next refresh.
    m_bodyBox = new QWidget(m_content);
    auto* box = m_bodyBox;
    auto* bodyLayout = new QVBoxLayout(box);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(6);
    m_body->addWidget(box);

    const host::Row& h = m_record;
    const QString status = h.value(u"status").toString();
    const QString validUntil = h.value(u"valid_until").toString();
    const QDate today = core::Clock::today();
    const bool expired = core::sales::isEstimateExpired(status, validUntil, today);
    m_title->setText(h.value(u"estimate_number").toString());
    // The badge text comes from "status." plus the stored status, for example "status.sent".
    // "converted" is the exception and uses "status.convertedDetail".
    QString badge =
        etext(QStringLiteral("status.") +
              (status == QLatin1String("converted") ? QStringLiteral("convertedDetail") : status));
    // An estimate that is past its date but still stored as, say, "sent" gets "sent · expired".
    // The suffix is skipped when the stored status is already "expired", so it is never shown
    // twice.
    if (expired && status != QLatin1String("expired"))
        badge += QStringLiteral("  \u00b7  ") + estimateStatusText(QStringLiteral("expired"));
    if (core::sales::isEstimateExpiringSoon(status, validUntil, today))
        badge += QStringLiteral("  \u00b7  ") + etext(QStringLiteral("page.expiringSoon"));
    m_status->setText(badge);
    // The item count is the number of stored lines, passed as a double to choose the plural form.
    m_total->setText(widgets::screenMoney(h.value(u"total").toDouble()) + QStringLiteral("   ") +
                     eplural(QStringLiteral("page.items"), double(m_lines.size())));

    // Which buttons are visible depends only on the status, the validity date and today, through
    // the core rules. Accept and reject share one rule.
    m_send->setVisible(core::sales::estimateMaySend(status));
    const bool deciding = core::sales::estimateMayDecide(status, validUntil, today);
    m_accept->setVisible(deciding);
    m_reject->setVisible(deciding);
    m_convert->setVisible(core::sales::estimateMayConvert(status));
    // Delete depends on the member's permission rather than on the estimate's status.
    m_delete->setVisible(m_context.organisation.can(QStringLiteral("documents.delete")));

    auto* facts = new QFormLayout;
    facts->addRow(etext(QStringLiteral("detail.customer")),
                  label(h.value(u"customer_name").toString(), box, QStringLiteral("estimateParty")));
    facts->addRow(etext(QStringLiteral("detail.dateCreated")),
                  label(widgets::screenDate(h.value(u"date").toString()), box));
    facts->addRow(
        etext(QStringLiteral("detail.validUntil")),
        label(widgets::screenDate(validUntil) +
                  (expired ? QStringLiteral(" ") + etext(QStringLiteral("detail.expired")) : QString()),
              box, QStringLiteral("estimateValidUntil")));
    // The linked invoice is looked up within this business. If the query fails or finds no row,
    // the number label is empty but "View Invoice" still navigates by id.
    const QString invoiceId = h.value(u"converted_to_invoice_id").toString();
    if (!invoiceId.isEmpty()) {
        const auto invoice = m_context.adapter.get(
            QStringLiteral("SELECT invoice_number FROM sale_invoices WHERE id = ? AND user_id = ?"),
            {invoiceId, business});
        auto* row = new QHBoxLayout;
        row->addWidget(
            label(invoice && *invoice ? (*invoice)->value(u"invoice_number").toString() : QString(), box));
        auto* view =
            action(etext(QStringLiteral("detail.viewInvoice")), QStringLiteral("viewInvoice"), false, box);
        connect(view, &QPushButton::clicked, this, [this, invoiceId] {
            m_context.router.navigate(QStringLiteral("/sale/invoices?invoiceId=") + invoiceId);
        });
        row->addWidget(view);
        row->addStretch(1);
        facts->addRow(etext(QStringLiteral("detail.convertedTo")), row);
    }
    bodyLayout->addLayout(facts);

    // The lines before the bill discount, and the figures as the sale invoice detail shows them.
    const core::Result<core::money::MinorUnit> unit =
        core::money::businessMinorUnit(m_context.adapter, business);
    // figures.lines is indexed in parallel with m_lines. The loop below pairs the i-th stored line
    // with the i-th computed amount.
    const core::sales::InvoiceFigures figures =
        core::sales::invoiceFigures(h, m_lines, false, unit ? *unit : core::money::MinorUnit{});
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const host::Row& line = m_lines.at(i);
        // For quantity 2 at a unit price of 50, the text reads "2 × 50.00", followed by batch and
        // MRP when present.
        QString detail = line.value(u"quantity").toString() + QStringLiteral(" \u00d7 ") +
                         widgets::screenMoney(line.value(u"unit_price").toDouble());
        if (!line.value(u"batch_number").toString().isEmpty())
            detail += QStringLiteral("  \u00b7  ") +
                      etext(QStringLiteral("detail.batch"),
                            {{QStringLiteral("number"), line.value(u"batch_number").toString()}});
        // MRP is appended only when it is positive, so lines stored with zero or no MRP omit it.
        if (line.value(u"mrp").toDouble() > 0)
            detail += QStringLiteral("  \u00b7  ") +
                      etext(QStringLiteral("detail.mrp"),
                            {{QStringLiteral("price"), widgets::screenMoney(line.value(u"mrp").toDouble())}});
        auto* row = new QHBoxLayout;
        auto* name = label(line.value(u"item_name").toString() + QLatin1Char('\n') + detail, box);
        // QList::value returns a default entry when index i is out of range, so a missing figure
        // shows a default amount instead of crashing.
        auto* amount = label(widgets::screenMoney(figures.lines.value(i).amount), box);
        amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(name, 1);
        row->addWidget(amount);
        bodyLayout->addLayout(row);
    }
    auto* sums = new QFormLayout;
    auto money = [box](double value) {
        auto* shown = label(widgets::screenMoney(value), box);
        shown->setAlignment(Qt::AlignRight);
        return shown;
    };
    sums->addRow(etext(QStringLiteral("detail.subtotal")), money(figures.subtotal));
    // Amounts below 0.005 are treated as zero, and their row is left out. The same threshold
    // applies to the bill discount and to tax.
    if (figures.itemDiscounts > 0.005)
        sums->addRow(etext(QStringLiteral("detail.itemDiscounts")), money(-figures.itemDiscounts));
    if (figures.billDiscount > 0.005) {
        QString name = etext(QStringLiteral("detail.billDiscount"));
        // When the discount was given as a percent, the label carries it, as in "Bill discount
        // (10%)". An amount discount shows only the amount.
        if (figures.billDiscountPercent)
            name +=
                QStringLiteral(" (") + QString::number(*figures.billDiscountPercent) + QStringLiteral("%)");
        sums->addRow(name, money(-figures.billDiscount));
    }
    sums->addRow(etext(QStringLiteral("detail.total")), money(figures.total));
    // Tax is shown after the total as an included figure, so it is not added to the total again.
    if (figures.tax > 0.005)
        sums->addRow(etext(QStringLiteral("detail.includesTax")), money(figures.tax));
    bodyLayout->addLayout(sums);
    // Notes and terms share one loop. Each one appears with its heading only when its column is
    // not empty.
    for (const auto& [key, column] :
         {std::pair{"detail.notes", u"notes"}, std::pair{"detail.terms", u"terms"}}) {
        const QString value = h.value(QStringView(column)).toString();
        if (!value.isEmpty()) {
            bodyLayout->addWidget(label(etext(QLatin1String(key)), box, QStringLiteral("fieldLabel")));
            bodyLayout->addWidget(label(value, box));
        }
    }
    // Only the first ten characters of each timestamp, the ISO date part, are formatted for the
    // footnote.
    bodyLayout->addWidget(label(etext(QStringLiteral("detail.created")) + QStringLiteral(": ") +
                                    widgets::screenDate(h.value(u"created_at").toString().left(10)) +
                                    QStringLiteral("   ") + etext(QStringLiteral("detail.updated")) +
                                    QStringLiteral(": ") +
                                    widgets::screenDate(h.value(u"updated_at").toString().left(10)),
                                box, QStringLiteral("footnote")));
}

} // namespace ui::sales

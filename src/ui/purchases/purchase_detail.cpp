/*
 * A side panel that shows one purchase invoice. Three live queries (the purchase row, its lines
 * and its payments) feed rebuild(). rebuild() also runs when the screen format changes, when the
 * id changes and on refresh(). It updates the header, the status choices and the button visibility
 * in place, and replaces the whole lower section widget each time. Most buttons and the status
 * combo only emit request signals for the owner to act on, while the document buttons are wired to
 * the shared document actions. With no id or no row, the panel shows the empty hint instead of the
 * scroll area.
 */
#include "purchase_detail.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/stock_numbers.h"
#include "core/purchases/purchase_queries.h"
#include "purchase_ui.h"
#include "ui/documents/document_actions.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/widgets/detail_text.h"
#include "ui/widgets/elided_label.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::purchases {

namespace {

// A short alias over the shared detail label, so the many calls below stay brief.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {})
{
    return widgets::detailLabel(text, parent, name);
}

using widgets::dateText;

} // namespace

PurchaseDetail::PurchaseDetail(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("purchaseDetail"));
    setAttribute(Qt::WA_StyledBackground);
    m_empty = new QLabel(ptext("detail.none"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("mutedText"));

    // m_body is created without a parent; setWidget on the scroll area below reparents it into the
    // viewport, and rebuild relies on that when it climbs two parents to reach the scroll area.
    m_body = new QWidget;
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(16, 12, 16, 12);
    m_content->setSpacing(8);
    m_number = widgets::detailTitle({}, m_body);
    m_supplier = widgets::detailTitle({}, m_body, QStringLiteral("detailParty"));
    m_total = label({}, m_body, QStringLiteral("detailTotal"));
    QFont big = m_total->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_total->setFont(big);
    m_badges = label({}, m_body, QStringLiteral("purchaseBadges"));
    m_status = new QComboBox(m_body);
    m_status->setObjectName(QStringLiteral("statusSelector"));
    // activated fires only on a user choice. The combo is put back to the stored status at once,
    // so it never shows a status that has not been saved; an applied change comes back through the
    // live query.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QString chosen = m_status->itemData(index).toString();
        const QString current = m_record.value(u"status").toString();
        m_status->setCurrentIndex(m_status->findData(current));
        if (chosen != current)
            Q_EMIT statusRequested(chosen);
    });
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(ptext("detail.status"), m_body));
    statusRow->addWidget(m_status, 1);

    auto* actions = new QGridLayout;
    int slot = 0;
    // Buttons go two per row in placement order: slots 0 and 1 on row 0, slots 2 and 3 on row 1,
    // and so on.
    auto place = [&](QPushButton* button) {
        actions->addWidget(button, slot / 2, slot % 2);
        ++slot;
    };
    place(addAction(QStringLiteral("recordPayment"), ptext("detail.recordPayment"),
                    &PurchaseDetail::paymentRequested));
    place(addAction(QStringLiteral("markReceived"), ptext("detail.markReceived"),
                    &PurchaseDetail::receiveRequested));
    // Both receive buttons share receiveRequested, so a receiver of the signal cannot tell which
    // one was clicked.
    place(addAction(QStringLiteral("receiveRest"), ptext("detail.receiveRest"),
                    &PurchaseDetail::receiveRequested));
    place(addAction(QStringLiteral("closeRest"), ptext("detail.closeRest"),
                    &PurchaseDetail::closeRestRequested));
    place(addAction(QStringLiteral("editPurchase"), ptext("detail.edit"), &PurchaseDetail::editRequested));
    QPushButton* remove =
        addAction(QStringLiteral("deletePurchase"), ptext("detail.delete"), &PurchaseDetail::deleteRequested);
    remove->setProperty("destructive", true);
    // Delete is placed like the other buttons; whether it shows depends on the documents.delete
    // permission, which is checked on every rebuild.
    place(remove);
    // The purchase as a document: saved as a PDF, or printed.
    for (const auto& [name, key] :
         {std::pair{"downloadPurchase", "pdf:actions.download"}, {"printPurchase", "pdf:actions.print"}}) {
        auto* documentButton = new QPushButton(core::i18n::text(QLatin1String(key)), m_body);
        documentButton->setObjectName(QLatin1String(name));
        // The document buttons also go into m_actions, so button() can find them for the
        // connection below.
        m_actions << documentButton;
        place(documentButton);
    }
    // The id lambda is read at click time, so the document actions always use the currently set
    // purchase.
    documents::connectDocumentActions(
        m_context, QStringLiteral("purchase"), [this] { return m_id; },
        button(QStringLiteral("downloadPurchase")), button(QStringLiteral("printPurchase")));

    m_content->addWidget(m_number);
    m_content->addWidget(m_supplier);
    m_content->addWidget(m_total);
    m_content->addWidget(m_badges);
    m_content->addLayout(statusRow);
    m_content->addLayout(actions);
    // This is a placeholder; rebuild deletes the section widget and inserts a fresh one before the
    // stretch.
    m_sections = new QWidget(m_body);
    m_content->addWidget(m_sections);
    m_content->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_empty, 1);
    layout->addWidget(scroll, 1);
    // The scroll area stays hidden until rebuild finds a record.
    scroll->hide();

    m_purchase = new shell::LiveQuery(m_context.adapter, this);
    m_lines = new shell::LiveQuery(m_context.adapter, this);
    m_payments = new shell::LiveQuery(m_context.adapter, this);
    // A change in any of the three queries redraws the whole panel, so one write that touches
    // several tables can cause several rebuilds.
    for (shell::LiveQuery* query : {m_purchase, m_lines, m_payments})
        connect(query, &shell::LiveQuery::rowsChanged, this, &PurchaseDetail::rebuild);
    widgets::onScreenFormatChange(this, [this] { rebuild(); });
    rebuild();
}

QPushButton* PurchaseDetail::addAction(const QString& name, const QString& text,
                                       void (PurchaseDetail::*signal)())
{
    auto* button = new QPushButton(text, m_body);
    button->setObjectName(name);
    // Connecting clicked to a signal member pointer with no parameters relays the click and drops
    // clicked's checked argument.
    connect(button, &QPushButton::clicked, this, signal);
    m_actions << button;
    return button;
}

QPushButton* PurchaseDetail::button(const QString& objectName) const
{
    // A linear lookup by object name that returns null for an unknown name. rebuild uses the
    // result without a check, so the names it uses must match those given here.
    for (QPushButton* b : m_actions) {
        if (b->objectName() == objectName)
            return b;
    }
    return nullptr;
}

void PurchaseDetail::setPurchaseId(const QString& id)
{
    m_id = id;
    const QString business = m_context.organisation.organisationId();
    // An empty id clears all three queries so that no rows from the previous purchase remain.
    if (id.isEmpty()) {
        for (shell::LiveQuery* query : {m_purchase, m_lines, m_payments})
            query->setQuery(QString());
    } else {
        // The purchase query gets today's date from the application clock; the date is fixed when
        // the id is set, not on each rebuild.
        const auto purchase = core::purchases::purchaseQuery(business, id, core::Clock::today());
        m_purchase->setQuery(purchase.sql, purchase.params);
        const auto lines = core::purchases::purchaseLinesQuery(business, id);
        m_lines->setQuery(lines.sql, lines.params);
        const auto payments = core::purchases::purchasePaymentsQuery(business, id);
        m_payments->setQuery(payments.sql, payments.params);
    }
    // The panel is rebuilt at once so it shows the new id without waiting for rowsChanged.
    rebuild();
}

void PurchaseDetail::refresh()
{
    // Each query is forced to read again, and then the panel is redrawn once more.
    for (shell::LiveQuery* query : {m_purchase, m_lines, m_payments})
        query->refresh();
    rebuild();
}

void PurchaseDetail::rebuild()
{
    // An empty id gives an empty record even if the purchase query still holds rows.
    m_record = m_id.isEmpty() ? host::Row() : m_purchase->rows().value(0);
    const bool shown = m_record.size() != 0;
    m_empty->setVisible(!shown);
    // m_body's parent is the scroll viewport and the viewport's parent is the scroll area, so this
    // shows or hides the scroll area opposite to the empty hint.
    m_body->parentWidget()->parentWidget()->setVisible(shown);
    if (!shown)
        return;

    const QString status = m_record.value(u"status").toString();
    const QString display = m_record.value(u"display_status").toString();
    const double total = m_record.value(u"total").toDouble();
    const double paid = m_record.value(u"amount_paid").toDouble();
    const double due = m_record.value(u"amount_due").toDouble();
    // Cancelled and returned purchases count as closed, which hides Record Payment and Mark
    // Received.
    const bool closed = status == QLatin1String("cancelled") || status == QLatin1String("returned");
    const bool partly = m_record.value(u"partly_received").toInt() == 1;
    const bool received = !m_record.value(u"received_at").toString().isEmpty();

    m_number->setText(m_record.value(u"invoice_number").toString() + QStringLiteral("  \u00b7  ") +
                      ptext("detail.kind"));
    QString supplier = m_record.value(u"customer_name").toString();
    const QString reference = m_record.value(u"supplier_invoice_number").toString();
    if (!reference.isEmpty())
        supplier += QStringLiteral("  \u00b7  ") +
                    ptext("list.reference", {{QStringLiteral("reference"), reference}});
    m_supplier->setText(supplier);
    QString totalText = money(total);
    // The due amount is added only when more than half a cent is due and it differs from the total
    // by at least half a cent. For a total of 100, a due of 40 shows both amounts, while a due of
    // 100 or 0 shows only the total.
    if (due > 0.005 && std::abs(due - total) >= 0.005)
        totalText += QStringLiteral("   ") + ptext("detail.due", {{QStringLiteral("amount"), money(due)}});
    m_total->setText(totalText);
    QStringList badges{statusText(display)};
    if (partly)
        badges << ptext("badges.partlyReceived");
    m_badges->setText(badges.join(QStringLiteral("  \u00b7  ")));
    // For the badge tone, overdue wins over partly received, and neutral is used otherwise.
    m_badges->setProperty("tone", display == QLatin1String("overdue") ? "danger"
                                  : partly                            ? "warning"
                                                                      : "neutral");

    const QStringList order = core::purchases::purchaseStatuses();
    // The combo offers the current status and every status after it in the fixed order; with four
    // statuses and the current one third, only the third and fourth are offered. An unknown status
    // gives the whole list, with the unknown status inserted at the top so it can still show as
    // current.
    const qsizetype from = order.indexOf(status);
    m_status->clear();
    for (qsizetype i = from < 0 ? 0 : from; i < order.size(); ++i)
        m_status->addItem(statusText(order.at(i)), order.at(i));
    if (from < 0)
        m_status->insertItem(0, statusText(status), status);
    m_status->setCurrentIndex(m_status->findData(status));

    const bool mayDelete = m_context.organisation.can(QStringLiteral("documents.delete"));
    // Payment is offered when more than half a cent is due and the purchase is not closed.
    button(QStringLiteral("recordPayment"))->setVisible(due > 0.005 && !closed);
    button(QStringLiteral("markReceived"))
        ->setVisible(m_record.value(u"stock_on_receipt").toInt() == 1 && !received && !closed &&
                     (status == QLatin1String("paid") || status == QLatin1String("partial")));
    // While the purchase is partly received, the rest can be received or closed, and editing is
    // hidden.
    button(QStringLiteral("receiveRest"))->setVisible(partly);
    button(QStringLiteral("closeRest"))->setVisible(partly);
    button(QStringLiteral("editPurchase"))->setVisible(!partly);
    button(QStringLiteral("deletePurchase"))->setVisible(mayDelete);

    // The section widget is deleted and rebuilt on every call instead of updating its children, so
    // nothing may keep pointers into it across rebuilds.
    delete m_sections;
    m_sections = new QWidget(m_body);
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 8, 0, 0);
    sections->setSpacing(6);
    auto* itemsTitle = label(ptext("detail.items"), m_sections, QStringLiteral("sectionTitle"));
    sections->addWidget(itemsTitle);
    for (const host::Row& line : m_lines->rows()) {
        const double quantity = line.value(u"quantity").toDouble();
        QStringList facts{ptext("detail.lineQuantity",
                                {{QStringLiteral("quantity"), core::inventory::quantityText(quantity)},
                                 {QStringLiteral("unit"), line.value(u"unit").toString()},
                                 {QStringLiteral("price"), money(line.value(u"unit_price").toDouble())}})};
        const QVariant receivedQty = line.value(u"received_quantity");
        // The received quantity shows only for a partly received purchase, and only when the line
        // has one; null means no quantity is recorded.
        if (partly && !receivedQty.isNull())
            facts << ptext(
                "detail.received",
                {{QStringLiteral("received"), core::inventory::quantityText(receivedQty.toDouble())},
                 {QStringLiteral("quantity"), core::inventory::quantityText(quantity)}});
        if (!line.value(u"batch_number").toString().isEmpty())
            facts << ptext("detail.batch",
                           {{QStringLiteral("batch"), line.value(u"batch_number").toString()}});
        // An MRP of zero or below is left out.
        if (line.value(u"mrp").toDouble() > 0)
            facts << ptext("detail.mrp", {{QStringLiteral("mrp"), money(line.value(u"mrp").toDouble())}});
        if (line.value(u"is_bonus").toInt() == 1)
            facts << ptext("detail.bonus");
        auto* row = new QHBoxLayout;
        auto* name = label(line.value(u"item_name").toString() + QLatin1Char('\n') +
                               facts.join(QStringLiteral("  \u00b7  ")),
                           m_sections);
        row->addWidget(name, 1);
        auto* amount = label(money(line.value(u"amount").toDouble()), m_sections);
        amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(amount);
        sections->addLayout(row);
    }
    auto* totals = new QGridLayout;
    int r = 0;
    auto figure = [&](const QString& name, double value, bool strong = false) {
        auto* left = label(name, m_sections);
        auto* right = label(money(value), m_sections);
        right->setAlignment(Qt::AlignRight);
        if (strong) {
            QFont f = right->font();
            f.setBold(true);
            right->setFont(f);
            left->setFont(f);
        }
        totals->addWidget(left, r, 0);
        totals->addWidget(right, r, 1);
        ++r;
    };
    figure(ptext("summary.subtotal"), m_record.value(u"subtotal").toDouble());
    // The discount row appears only when it is above half a cent, and it is shown as a negative
    // figure.
    if (m_record.value(u"discount_amount").toDouble() > 0.005)
        figure(ptext("summary.discount"), -m_record.value(u"discount_amount").toDouble());
    figure(ptext("summary.tax"), m_record.value(u"tax_amount").toDouble());
    figure(ptext("summary.total"), total, true);
    // The paid and balance due rows appear only once more than half a cent has been paid.
    if (paid > 0.005) {
        figure(ptext("summary.paid"), paid);
        figure(ptext("summary.balanceDue"), due, true);
    }
    sections->addLayout(totals);
    const QString notes = m_record.value(u"notes").toString();
    if (!notes.isEmpty()) {
        sections->addWidget(label(ptext("detail.notes"), m_sections, QStringLiteral("sectionTitle")));
        sections->addWidget(label(notes, m_sections));
    }
    if (!m_payments->rows().isEmpty()) {
        sections->addWidget(label(ptext("detail.payments"), m_sections, QStringLiteral("sectionTitle")));
        for (const host::Row& payment : m_payments->rows()) {
            sections->addWidget(label(
                QStringLiteral("%1  \u00b7  %2  \u00b7  %3  \u00b7  %4")
                    .arg(payment.value(u"payment_number").toString(),
                         dateText(payment.value(u"date").toString()),
                         ptext(("modes." + payment.value(u"payment_mode").toString()).toUtf8().constData()),
                         money(payment.value(u"amount").toDouble())),
                m_sections));
        }
    }
    auto* dates =
        label(ptext("detail.created",
                    {{QStringLiteral("date"), dateText(m_record.value(u"created_at").toString())}}) +
                  QStringLiteral("   ") +
                  ptext("detail.updated",
                        {{QStringLiteral("date"), dateText(m_record.value(u"updated_at").toString())}}),
              m_sections, QStringLiteral("mutedText"));
    sections->addWidget(dates);
    // The new section widget goes just before the trailing stretch added in the constructor, so
    // the stretch stays last.
    m_content->insertWidget(m_content->count() - 1, m_sections);
}

} // namespace ui::purchases

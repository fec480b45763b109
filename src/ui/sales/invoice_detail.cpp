/*
 * Shows one sale invoice in a scrollable pane that four live queries keep current: the invoice
 * with its effective status, its lines joined to their batch expiry, its payments and its history.
 * A change to any of them runs rebuild, which fills the title, status menu, due banner, party and
 * date facts and amount cards, and then rebuildSections, which builds the item table, totals,
 * notes, payment list and activity. setInvoiceId points the queries at an id, or clears them for
 * an empty one. The name and date are edited inline and saved directly; status changes, edit,
 * delete and payment are only emitted as signals. The item table is sized by fitItems, which runs
 * again whenever the table is resized.
 */
#include "invoice_detail.h"

#include "core/clock.h"
#include "core/data/history_reader.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/stock_numbers.h"
#include "core/money/business_minor_unit.h"
#include "core/sales/payments_in.h"
#include "core/sales/sale_invoice_queries.h"
#include "core/sales/sale_invoices.h"
#include "core/settings/effective_profile.h"
#include "invoice_ui.h"
#include "ui/documents/document_actions.h"
#include "ui/documents/receipt_printing_sale.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/detail_text.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/stat_cell_row.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace ui::sales {

namespace {

// The name, empty by default, becomes the label's object name and so its style-sheet hook.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {})
{
    return widgets::detailLabel(text, parent, name);
}

using widgets::dateText;

// "customerName" -> "Customer Name".
QString words(const QString& key)
{
    QString spaced = key;
    // Puts a space wherever a lowercase letter or digit meets an uppercase one. For example,
    // "invoice2Date" becomes "invoice2 Date", and "amount_paid" becomes "Amount paid", because
    // only the first character is raised.
    spaced.replace(QRegularExpression(QStringLiteral("([a-z0-9])([A-Z])")), QStringLiteral("\\1 \\2"));
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!spaced.isEmpty())
        spaced[0] = spaced[0].toUpper();
    return spaced;
}

// Turns a JSON object of field values into "Key: value" lines. Invalid JSON, or JSON that is not
// an object, yields an empty object and so an empty string, which rebuildSections takes to mean
// there is nothing to show.
QString valuesText(const QString& json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    QStringList lines;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        // A numeric field counts as money if its key contains "amount" or "total" in any case. For
        // example, "subtotal" and "amount_due" get currency formatting, while other numbers get
        // quantity formatting.
        const bool money = key.contains(QLatin1String("amount"), Qt::CaseInsensitive) ||
                           key.contains(QLatin1String("total"), Qt::CaseInsensitive);
        QString value;
        if (money && it.value().isDouble())
            value = imoney(it.value().toDouble());
        else if (it.value().isDouble())
            value = core::inventory::quantityText(it.value().toDouble());
        else if (it.value().isNull() || it.value().isUndefined())
            value = QStringLiteral("-");
        else
            value = it.value().toVariant().toString();
        lines << words(key) + QStringLiteral(": ") + value;
    }
    return lines.join(QLatin1Char('\n'));
}

// Enter saves, Esc cancels an inline edit.
class InlineKeys : public QObject
{
public:
    // Parented to the editor it filters, so it is destroyed with that editor.
    InlineKeys(QObject* parent, std::function<void()> save, std::function<void()> cancel)
        : QObject(parent), m_save(std::move(save)), m_cancel(std::move(cancel))
    {
    }

protected:
    // Only key presses are examined. Return and Enter both save and Escape cancels; each is
    // consumed so the editor does not also act on it, and every other key passes through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_save();
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_cancel();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_save;
    std::function<void()> m_cancel;
};

} // namespace

// The constructor builds the widget tree once; later updates only refill it. The trailing rebuild
// runs with an empty id, so the pane starts on the "none" label.
InvoiceDetail::InvoiceDetail(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("invoiceDetail"));
    setAttribute(Qt::WA_StyledBackground);
    m_empty = new QLabel(itext(QStringLiteral("detail.none")), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("pageSubtitle"));

    // Created without a parent; setWidget on the scroll area takes ownership of it further down.
    m_body = new QWidget;
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(16, 12, 16, 12);
    m_content->setSpacing(8);

    m_number = widgets::detailTitle({}, m_body);
    m_nameEdit = new QLineEdit(m_body);
    m_nameEdit->setObjectName(QStringLiteral("invoiceNameEdit"));
    m_nameEdit->setPlaceholderText(itext(QStringLiteral("detail.namePlaceholder")));
    m_nameEdit->hide();
    // Escape restores the title without saving anything.
    m_nameEdit->installEventFilter(new InlineKeys(
        m_nameEdit, [this] { saveName(); },
        [this] {
            m_nameEdit->hide();
            m_number->show();
        }));
    m_editName = new QToolButton(m_body);
    m_editName->setObjectName(QStringLiteral("editName"));
    m_editName->setText(QStringLiteral("\u270E"));
    m_editName->setToolTip(itext(QStringLiteral("detail.editName")));
    m_editName->setAutoRaise(true);
    // The editor opens on the stored invoice_name, not on the number the title shows.
    connect(m_editName, &QToolButton::clicked, this, [this] {
        m_nameEdit->setText(m_record.value(u"invoice_name").toString());
        m_number->hide();
        m_nameEdit->show();
        m_nameEdit->setFocus();
        m_nameEdit->selectAll();
    });
    m_badge = label({}, m_body, QStringLiteral("statHint"));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_number, 1);
    titleRow->addWidget(m_nameEdit, 1);
    titleRow->addWidget(m_editName);
    titleRow->addWidget(m_badge);

    m_status = new QComboBox(m_body);
    m_status->setObjectName(QStringLiteral("statusMenu"));
    // The menu snaps back to the stored status at once, so it changes only when the record reloads
    // after the owner handles the request. Picking the current status emits nothing.
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QString chosen = m_status->itemData(index).toString();
        const QString current = m_record.value(u"status").toString();
        m_status->setCurrentIndex(std::max(0, m_status->findData(current)));
        if (chosen != current)
            Q_EMIT statusRequested(chosen);
    });
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(itext(QStringLiteral("detail.status")), m_body));
    statusRow->addWidget(m_status, 1);
    // The actions wrap under the status menu so the detail fits a narrow window.
    auto* actions = new QGridLayout;
    actions->setSpacing(6);
    int slot = 0;
    // The five buttons fill a three-column grid using slot/3 and slot%3. For example,
    // "editInvoice" is slot 3, which puts it at row 1, column 0.
    for (const auto& [name, text] : {std::pair{"downloadInvoice", "detail.download"},
                                     {"printInvoice", "detail.print"},
                                     {"printReceipt", "detail.receipt"},
                                     {"editInvoice", "detail.edit"},
                                     {"deleteInvoice", "detail.delete"}}) {
        QPushButton* button = addAction(QLatin1String(name), itext(QLatin1String(text)));
        actions->addWidget(button, slot / 3, slot % 3);
        ++slot;
    }
    // The id is read through the lambda at click time, so download and print always act on the
    // invoice currently shown.
    documents::connectDocumentActions(
        m_context, QStringLiteral("sale-invoice"), [this] { return m_id; },
        button(QStringLiteral("downloadInvoice")), button(QStringLiteral("printInvoice")));
    // The paper receipt, on the receipt printer this device uses; a printing failure only says so.
    button(QStringLiteral("printReceipt"))->setToolTip(itext(QStringLiteral("detail.receiptTip")));
    connect(button(QStringLiteral("printReceipt")), &QPushButton::clicked, this, [this] {
        // With no invoice loaded, the receipt button does nothing.
        if (!m_id.isEmpty())
            documents::printSaleReceipt(m_context.adapter, m_context.organisation.organisationId(), m_id,
                                        m_context.device, m_context.toasts, this);
    });
    button(QStringLiteral("deleteInvoice"))->setProperty("destructive", true);
    connect(button(QStringLiteral("editInvoice")), &QPushButton::clicked, this,
            &InvoiceDetail::editRequested);
    connect(button(QStringLiteral("deleteInvoice")), &QPushButton::clicked, this,
            &InvoiceDetail::deleteRequested);

    m_banner = new QFrame(m_body);
    m_banner->setObjectName(QStringLiteral("statCell"));
    m_banner->setProperty("tone", "warning");
    m_bannerText = label({}, m_banner);
    // Made through addAction so button() can find it, then moved into the banner so it shows and
    // hides with the banner.
    QPushButton* pay =
        addAction(QStringLiteral("recordPayment"), itext(QStringLiteral("detail.recordPayment")));
    pay->setParent(m_banner);
    pay->setProperty("primary", true);
    connect(pay, &QPushButton::clicked, this, &InvoiceDetail::paymentRequested);
    auto* bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(12, 8, 12, 8);
    bannerLayout->addWidget(m_bannerText, 1);
    bannerLayout->addWidget(pay);

    m_party = widgets::detailTitle({}, m_body, QStringLiteral("detailParty"));
    QFont strong = m_party->font();
    strong.setBold(true);
    m_party->setFont(strong);
    m_prescription = label({}, m_body);
    m_dateText = label({}, m_body);
    m_dateEdit = new QDateEdit(m_body);
    widgets::followScreenDateFormat(m_dateEdit);
    m_dateEdit->setObjectName(QStringLiteral("invoiceDateEdit"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->hide();
    m_dateEdit->installEventFilter(new InlineKeys(
        m_dateEdit, [this] { saveDate(); },
        [this] {
            m_dateEdit->hide();
            m_dateText->show();
        }));
    m_editDate = new QToolButton(m_body);
    m_editDate->setObjectName(QStringLiteral("editDate"));
    m_editDate->setText(QStringLiteral("\u270E"));
    m_editDate->setToolTip(itext(QStringLiteral("detail.editDate")));
    m_editDate->setAutoRaise(true);
    connect(m_editDate, &QToolButton::clicked, this, [this] {
        // Only the first ten characters, the ISO date part, are parsed; a stored value that does
        // not parse leaves the editor holding an invalid date.
        m_dateEdit->setDate(QDate::fromString(m_record.value(u"date").toString().left(10), Qt::ISODate));
        m_dateText->hide();
        m_dateEdit->show();
        m_dateEdit->setFocus();
    });
    m_dueText = label({}, m_body);
    auto* facts = new QGridLayout;
    auto* partyColumn = new QVBoxLayout;
    partyColumn->setSpacing(2);
    partyColumn->addWidget(m_party);
    partyColumn->addWidget(m_prescription);
    partyColumn->addStretch(1);
    facts->addLayout(partyColumn, 0, 0, 3, 1);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_dateText, 1);
    dateRow->addWidget(m_dateEdit, 1);
    dateRow->addWidget(m_editDate);
    facts->addLayout(dateRow, 0, 1);
    facts->addWidget(m_dueText, 1, 1);
    facts->setColumnStretch(0, 1);
    facts->setColumnStretch(1, 1);

    m_total = new widgets::StatCell(itext(QStringLiteral("detail.totalAmount")), m_body);
    m_paid = new widgets::StatCell(itext(QStringLiteral("detail.amountPaid")), m_body);
    m_balance = new widgets::StatCell(itext(QStringLiteral("detail.balanceDue")), m_body);
    // The cards keep their figures whole: side by side while they fit, else one under another.
    auto* cards = new widgets::StatCellRow(m_body);
    for (widgets::StatCell* cell : {m_total, m_paid, m_balance})
        cards->addCell(cell);

    // There are eight fixed columns: name, batch, MRP, quantity, rate, discount, tax and amount.
    // fillItems right-aligns column 2 onward, and rebuildSections may hide columns 1 and 2.
    m_items = new QTableWidget(0, 8, m_body);
    m_items->setObjectName(QStringLiteral("invoiceItems"));
    m_items->setHorizontalHeaderLabels(
        {itext(QStringLiteral("detail.item")), itext(QStringLiteral("detail.batchNo")),
         itext(QStringLiteral("detail.mrp")), itext(QStringLiteral("detail.qty")),
         itext(QStringLiteral("detail.rate")), itext(QStringLiteral("detail.disc")),
         itext(QStringLiteral("detail.tax")), itext(QStringLiteral("detail.amount"))});
    m_items->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Item names wrap between words; the name column keeps room for its longest word (fitItems).
    m_items->setWordWrap(true);
    m_items->setTextElideMode(Qt::ElideRight);
    // The pane watches the table's resizes so that eventFilter can refit the columns.
    m_items->installEventFilter(this);
    m_items->verticalHeader()->hide();
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setSelectionMode(QAbstractItemView::NoSelection);
    m_items->setFocusPolicy(Qt::NoFocus);
    // Vertical scrolling is off because fitItems sets a fixed height that shows every row. The
    // ignored horizontal policy stops the table from widening the pane.
    m_items->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_items->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    m_items->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_content->addLayout(titleRow);
    m_content->addLayout(statusRow);
    m_content->addLayout(actions);
    m_content->addWidget(m_banner);
    m_content->addLayout(facts);
    m_content->addWidget(cards);
    m_content->addWidget(m_items);
    // A placeholder that rebuildSections deletes and replaces on every rebuild.
    m_sections = new QWidget(m_body);
    m_content->addWidget(m_sections);
    m_content->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_body);
    m_scroll = scroll;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_empty, 1);
    layout->addWidget(scroll, 1);
    // The scroll area stays hidden until rebuild finds a record.
    scroll->hide();

    m_invoice = new shell::LiveQuery(m_context.adapter, this);
    m_lines = new shell::LiveQuery(m_context.adapter, this);
    m_payments = new shell::LiveQuery(m_context.adapter, this);
    m_history = new shell::LiveQuery(m_context.adapter, this);
    // A change in any one of the four queries triggers a full rebuild of the pane.
    for (shell::LiveQuery* query : {m_invoice, m_lines, m_payments, m_history})
        connect(query, &shell::LiveQuery::rowsChanged, this, &InvoiceDetail::rebuild);
    widgets::onScreenFormatChange(this, [this] { rebuild(); });
    rebuild();
}

// Every action button is kept in m_actions, so button() can find it by object name.
QPushButton* InvoiceDetail::addAction(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, m_body);
    button->setObjectName(name);
    button->setAutoDefault(false);
    m_actions << button;
    return button;
}

// A linear search that returns nullptr for an unknown name. The calls in this file dereference the
// result immediately, so the names they pass must match those given to addAction.
QPushButton* InvoiceDetail::button(const QString& objectName) const
{
    for (QPushButton* b : m_actions) {
        if (b->objectName() == objectName)
            return b;
    }
    return nullptr;
}

// Counts the rows the lines query currently holds, not a fresh count from the database.
int InvoiceDetail::lineCount() const
{
    return int(m_lines->rows().size());
}

int InvoiceDetail::paymentCount() const
{
    return int(m_payments->rows().size());
}

// Looked up by object name inside the current sections widget, so the result reflects the latest
// rebuildSections.
QList<QLabel*> InvoiceDetail::activityEntries() const
{
    return m_sections->findChildren<QLabel*>(QStringLiteral("activityEntry"));
}

// An empty id clears all four queries, and rebuild then shows the "none" label.
void InvoiceDetail::setInvoiceId(const QString& id)
{
    m_id = id;
    const QString business = m_context.organisation.organisationId();
    if (id.isEmpty()) {
        for (shell::LiveQuery* query : {m_invoice, m_lines, m_payments, m_history})
            query->setQuery(QString());
    } else {
        // Today's ISO date is bound ahead of the id and the business. It therefore fills the
        // placeholders that the effective-status expression puts before the WHERE clause.
        m_invoice->setQuery(
            QStringLiteral("SELECT i.*, ") + core::sales::effectiveStatusExpression(QStringLiteral("i")) +
                QStringLiteral(" AS effective_status FROM sale_invoices i WHERE i.id = ? AND i.user_id = ?"),
            {core::Clock::today().toString(Qt::ISODate), id, business});
        // The LEFT JOIN keeps lines that have no batch. Ordering by rowid keeps the lines in the
        // order they were stored, which matters because rebuildSections matches each line to its
        // computed amount by index.
        m_lines->setQuery(
            QStringLiteral("SELECT l.*, b.expiry_date AS batch_expiry FROM sale_invoice_items l "
                           "LEFT JOIN item_batches b ON b.id = l.batch_id AND b.user_id = l.user_id "
                           "WHERE l.invoice_id = ? AND l.user_id = ? ORDER BY l.rowid"),
            {id, business});
        const auto payments = core::sales::invoicePaymentsQuery(business, id);
        m_payments->setQuery(payments.sql, payments.params);
        const core::data::SqlQuery history =
            core::data::invoiceHistoryQuery(business, id, core::data::InvoiceHistoryType::Sale);
        m_history->setQuery(history.sql, history.params);
    }
    // Switching invoices closes any open inline editor without saving it.
    m_nameEdit->hide();
    m_number->show();
    m_dateEdit->hide();
    m_dateText->show();
    rebuild();
}

// Forces every query to reload, then rebuilds from the rows they now hold.
void InvoiceDetail::refresh()
{
    for (shell::LiveQuery* query : {m_invoice, m_lines, m_payments, m_history})
        query->refresh();
    rebuild();
}

// The trimmed text is sent as the name, and nullopt leaves the date unchanged.
void InvoiceDetail::saveName()
{
    const auto sale = saleContext(m_context);
    const core::Status done =
        sale ? core::sales::updateInvoiceDetails(m_context.adapter, *sale, m_id, m_nameEdit->text().trimmed(),
                                                 std::nullopt)
             : core::Status(sale.error());
    // The editor closes whether or not the save succeeded; a failure is reported only as a toast.
    m_nameEdit->hide();
    m_number->show();
    if (done)
        m_context.toasts.show(itext(QStringLiteral("toasts.detailsUpdated")),
                              shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(itext(QStringLiteral("toasts.updateFailed")));
    // Reloading makes the title show the value that was actually stored.
    refresh();
}

// Sends only the date, as an ISO string, and leaves the name unchanged.
void InvoiceDetail::saveDate()
{
    const auto sale = saleContext(m_context);
    const core::Status done =
        sale ? core::sales::updateInvoiceDetails(m_context.adapter, *sale, m_id, std::nullopt,
                                                 m_dateEdit->date().toString(Qt::ISODate))
             : core::Status(sale.error());
    m_dateEdit->hide();
    m_dateText->show();
    if (done)
        m_context.toasts.show(itext(QStringLiteral("toasts.detailsUpdated")),
                              shell::ToastOverlay::Kind::Success);
    else
        m_context.toasts.showError(itext(QStringLiteral("toasts.updateFailed")));
    refresh();
}

void InvoiceDetail::rebuild()
{
    // value(0) on an empty result gives an empty Row. A size of zero then means nothing is shown,
    // which is also the case when no id is set.
    m_record = m_id.isEmpty() ? host::Row() : m_invoice->rows().value(0);
    const bool shown = m_record.size() != 0;
    m_empty->setVisible(!shown);
    m_scroll->setVisible(shown);
    if (!shown)
        return;
    const host::Row& r = m_record;
    const QString status = r.value(u"status").toString();
    const QString effective = r.value(u"effective_status").toString();
    const double total = r.value(u"total").toDouble();
    const double paid = r.value(u"amount_paid").toDouble();
    const double due = r.value(u"amount_due").toDouble();
    // A cancelled or returned invoice hides the due banner; a returned one also shows a zero
    // balance.
    const bool closed = status == QLatin1String("cancelled") || status == QLatin1String("returned");

    const QString name = r.value(u"invoice_name").toString();
    m_number->setText(r.value(u"invoice_number").toString() +
                      (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')')));
    m_badge->setText(invoiceStatusText(effective));
    // The tone follows the effective status, which can differ from the stored one. Unpolish and
    // polish make the style sheet read the changed property again.
    m_badge->setProperty("tone", effective == QLatin1String("overdue")   ? "negative"
                                 : effective == QLatin1String("paid")    ? "positive"
                                 : effective == QLatin1String("partial") ? "warning"
                                                                         : "");
    m_badge->style()->unpolish(m_badge);
    m_badge->style()->polish(m_badge);

    const QStringList choices = statusChoices(status);
    m_status->clear();
    for (const QString& choice : choices)
        m_status->addItem(invoiceStatusText(choice), choice);
    // With no choices available, the menu holds only the current status and is disabled.
    if (choices.isEmpty())
        m_status->addItem(invoiceStatusText(status), status);
    m_status->setCurrentIndex(std::max(0, m_status->findData(status)));
    m_status->setEnabled(!choices.isEmpty());
    // The delete button's visibility follows the permission at every rebuild.
    button(QStringLiteral("deleteInvoice"))
        ->setVisible(m_context.organisation.can(QStringLiteral("documents.delete")));

    // Half a cent of tolerance: an amount due of 0.004 shows no banner.
    const bool owes = due > 0.005 && !closed;
    m_banner->setVisible(owes);
    m_bannerText->setText(itext(QStringLiteral("detail.amountDue")) + QStringLiteral(": ") + imoney(due));

    m_party->setText(r.value(u"customer_name").toString());
    // Blank patient, doctor and prescription values are trimmed first. The label hides when
    // prescriptionLines returns nothing.
    const QStringList prescription = core::settings::prescriptionLines(
        r.value(u"patient_name").toString().trimmed(), r.value(u"doctor_name").toString().trimmed(),
        r.value(u"prescription_number").toString().trimmed(), QStringLiteral("en"));
    m_prescription->setText(prescription.join(QLatin1Char('\n')));
    m_prescription->setVisible(!prescription.isEmpty());
    m_dateText->setText(itext(QStringLiteral("detail.invoiceDate")) + QStringLiteral(": ") +
                        dateText(r.value(u"date").toString()));
    m_dueText->setText(itext(QStringLiteral("detail.dueDate")) + QStringLiteral(": ") +
                       (r.value(u"due_date").toString().isEmpty()
                            ? QStringLiteral("-")
                            : dateText(r.value(u"due_date").toString())));
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_total->setAmount(total, settings);
    m_paid->setAmount(paid, settings);
    m_balance->setAmount(status == QLatin1String("returned") ? 0 : due, settings);
    rebuildSections();
}

bool InvoiceDetail::eventFilter(QObject* watched, QEvent* event)
{
    // fitItems changes the table's height and scroll bar, which resizes the table again. A resize
    // that arrives during a fit is therefore queued, so one more fit runs against the final width,
    // and the flag stops the fit from re-entering itself.
    if (watched == m_items && event->type() == QEvent::Resize) {
        if (!m_fittingItems)
            fitItems();
        else // resized by its own fitting (its height, a scroll bar): fit again to the final width
            QMetaObject::invokeMethod(this, &InvoiceDetail::fitItems, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceDetail::fillItems(bool stacked)
{
    // Side by side: a row a line. Stacked: the name on a row of its own across the table, its figures on
    // the row under it.
    m_items->clearSpans();
    m_items->setRowCount(int(m_itemCells.size()) * (stacked ? 2 : 1));
    for (int line = 0; line < m_itemCells.size(); ++line) {
        const QStringList& cells = m_itemCells.at(line);
        const int row = stacked ? 2 * line : line;
        for (int column = 0; column < cells.size(); ++column) {
            auto* cell = new QTableWidgetItem(cells.at(column));
            if (column >= 2)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_items->setItem(row + (stacked && column > 0 ? 1 : 0), column, cell);
        }
        if (stacked) {
            m_items->setItem(row + 1, 0, new QTableWidgetItem);
            m_items->setSpan(row, 0, 1, m_items->columnCount());
        }
    }
    m_itemsStacked = stacked;
}

void InvoiceDetail::fitItems()
{
    // Re-entry from the resizes this function itself causes is cut off here; eventFilter queues
    // those instead.
    if (m_fittingItems)
        return;
    m_fittingItems = true;
    // The name column takes what the figures leave, and never less than its longest word (up to about
    // twenty characters), so a name wraps between words and never a letter a line. A pane too narrow
    // for that puts each name on a row of its own above its figures; narrower still, the table scrolls
    // sideways rather than squeezing a column.
    QHeaderView* header = m_items->horizontalHeader();
    const QFontMetrics metrics = m_items->fontMetrics();
    // For example, if 'x' is 7 pixels wide the padding is 22. A 200-pixel word, capped at 20
    // average characters of 7 pixels, counts as 140 + 22 = 162.
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char('x')) + 8;
    int least = header->sectionSizeHint(0);
    for (const QStringList& cells : std::as_const(m_itemCells))
        for (const QString& word : cells.value(0).split(QLatin1Char(' ')))
            least = std::max(
                least, std::min(metrics.horizontalAdvance(word), 20 * metrics.averageCharWidth()) + padding);
    // After rebuildSections resets m_itemsStacked, the rows are first filled side by side so the
    // figure columns have cells to measure. From then on *m_itemsStacked holds a value.
    if (!m_itemsStacked)
        fillItems(false);
    int figures = 0;
    for (int column = 1; column < m_items->columnCount(); ++column) {
        // Hidden batch or MRP columns take no room.
        if (m_items->isColumnHidden(column))
            continue;
        m_items->resizeColumnToContents(column); // the wider of its header and its cells
        figures += header->sectionSize(column);
    }
    // The table's width less its frame (its viewport is laid out after the resize this may answer).
    const int room = m_items->width() - 2 * m_items->frameWidth();
    // For example, a room of 400 with figures of 300 leaves 100, which is less than a least of
    // 162, so the names go onto rows of their own.
    const bool stacked = room - figures < least;
    if (stacked != *m_itemsStacked)
        fillItems(stacked);
    // When stacked, names span every column, so the name column needs only its header or the
    // leftover width. Side by side, it never drops below the longest-word width.
    header->resizeSection(0, stacked ? std::max(header->sectionSizeHint(0), room - figures)
                                     : std::max(least, room - figures));
    m_items->resizeRowsToContents();
    // When the columns together are wider than the room, the scroll bar is turned on and its
    // height is added to the table.
    const bool sideways = header->length() > room;
    m_items->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The fixed height fits the header, every row, both frame edges and two spare pixels.
    m_items->setFixedHeight(header->sizeHint().height() + m_items->verticalHeader()->length() +
                            2 * m_items->frameWidth() + 2 +
                            (sideways ? m_items->horizontalScrollBar()->sizeHint().height() : 0));
    m_fittingItems = false;
}

void InvoiceDetail::rebuildSections()
{
    const host::Rows lines = m_lines->rows();
    // If the minor unit cannot be read, the figures use a default-constructed MinorUnit.
    const core::Result<core::money::MinorUnit> unit =
        core::money::businessMinorUnit(m_context.adapter, m_context.organisation.organisationId());
    const core::sales::InvoiceFigures figures =
        core::sales::invoiceFigures(m_record, lines, false, unit ? *unit : core::money::MinorUnit{});
    bool anyBatch = false;
    bool anyMrp = false;
    // Whether any line has a batch number or an MRP is passed to the profile, which decides
    // whether those columns appear.
    for (const host::Row& line : lines) {
        anyBatch = anyBatch || !line.value(u"batch_number").toString().isEmpty();
        anyMrp = anyMrp || line.value(u"mrp").toDouble() > 0;
    }
    const core::settings::EffectiveProfile profile =
        m_context.profile ? m_context.profile->profile() : core::settings::EffectiveProfile();
    m_items->setColumnHidden(1, !profile.showsBatchColumn(anyBatch));
    m_items->setColumnHidden(2, !profile.showsMrpColumn(anyMrp));
    m_itemCells.clear();
    for (int row = 0; row < lines.size(); ++row) {
        const host::Row& line = lines.at(row);
        QString batch = line.value(u"batch_number").toString();
        // The batch's own expiry wins; the line's stored expiry_date is used only when the line
        // has no joined batch expiry.
        const QString expiry = line.value(u"batch_expiry").toString().isEmpty()
                                   ? line.value(u"expiry_date").toString()
                                   : line.value(u"batch_expiry").toString();
        if (!expiry
                 .isEmpty()) // under the number, so the column stays narrow and the item name keeps its room
            batch +=
                QLatin1Char('\n') + itext(QStringLiteral("detail.exp"),
                                          {{QStringLiteral("date"), core::inventory::monthYearText(expiry)}});
        const double mrp = line.value(u"mrp").toDouble();
        // The amount comes from figures.lines by row index; value() gives a default entry if that
        // index is missing.
        const QStringList cells{
            line.value(u"item_name").toString(),
            batch.trimmed(),
            mrp > 0 ? imoney(mrp) : QString(),
            core::inventory::quantityText(line.value(u"quantity").toDouble()) + QLatin1Char(' ') +
                line.value(u"unit").toString(),
            imoney(line.value(u"unit_price").toDouble()),
            core::inventory::quantityText(line.value(u"discount_percent").toDouble()) + QLatin1Char('%'),
            core::inventory::quantityText(line.value(u"tax_percent").toDouble()) + QLatin1Char('%'),
            imoney(figures.lines.value(row).amount)};
        m_itemCells << cells;
    }
    // Clearing the layout state makes fitItems refill from scratch for the new rows.
    m_itemsStacked.reset();

    fitItems();

    // Deleting the old sections widget also deletes every label, toggle and connection built for
    // it last time.
    delete m_sections;
    m_sections = new QWidget(m_body);
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 4, 0, 0);
    sections->setSpacing(6);
    auto* totals = new QGridLayout;
    int r = 0;
    auto figure = [&](const QString& name, const QString& value, bool strong = false) {
        auto* left = label(name, m_sections);
        // A figure never wraps or shrinks: its label gives way first.
        auto* right = new QLabel(value, m_sections);
        right->setObjectName(QStringLiteral("summaryFigure"));
        right->setTextInteractionFlags(Qt::TextSelectableByMouse);
        right->setAlignment(Qt::AlignRight | Qt::AlignTop);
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
    figure(itext(QStringLiteral("detail.subtotal")), imoney(figures.subtotal));
    // Discount rows appear only above half a cent.
    if (figures.itemDiscounts > 0.005)
        figure(itext(QStringLiteral("detail.itemDiscounts")),
               QStringLiteral("-") + imoney(figures.itemDiscounts));
    if (figures.billDiscount > 0.005)
        figure(itext(QStringLiteral("detail.billDiscount")) +
                   (figures.billDiscountPercent ? QStringLiteral(" (%1%)").arg(core::inventory::quantityText(
                                                      *figures.billDiscountPercent))
                                                : QString()),
               QStringLiteral("-") + imoney(figures.billDiscount));
    // When line prices exclude tax, tax is its own row above the total; otherwise it appears under
    // the total as the tax the total includes.
    if (figures.linesExcludeTax)
        figure(itext(QStringLiteral("detail.taxRow")), imoney(figures.tax));
    figure(itext(QStringLiteral("detail.total")), imoney(figures.total), true);
    if (!figures.linesExcludeTax)
        figure(itext(QStringLiteral("detail.includesTax")), imoney(figures.tax));
    totals->setColumnStretch(0, 1);
    sections->addLayout(totals);

    // Notes and terms each appear only when the record has text for them.
    for (const auto& [key, title] : {std::pair{u"notes", "detail.notes"}, {u"terms", "detail.terms"}}) {
        const QString text = m_record.value(QStringView(key)).toString();
        if (text.isEmpty())
            continue;
        sections->addWidget(
            label(itext(QLatin1String(title)), m_sections, QStringLiteral("subsectionTitle")));
        sections->addWidget(label(text, m_sections));
    }

    // The heading's total is summed from the loaded payment rows, not taken from the invoice's
    // amount_paid.
    double received = 0;
    for (const host::Row& payment : m_payments->rows())
        received += payment.value(u"amount").toDouble();
    sections->addWidget(
        label(itext(QStringLiteral("detail.paymentHistory")) + QStringLiteral("  \u00b7  ") +
                  itext(QStringLiteral("detail.paymentsTotal"),
                        {{QStringLiteral("count"), QString::number(m_payments->rows().size())},
                         {QStringLiteral("amount"), imoney(received)}}),
              m_sections, QStringLiteral("subsectionTitle")));
    if (m_payments->rows().isEmpty())
        sections->addWidget(
            label(itext(QStringLiteral("detail.noPayments")), m_sections, QStringLiteral("pageSubtitle")));
    for (const host::Row& payment : m_payments->rows()) {
        QStringList parts{
            payment.value(u"receipt_number").toString(), dateText(payment.value(u"date").toString()),
            core::i18n::text(QStringLiteral("purchases:modes.") + payment.value(u"payment_mode").toString())};
        if (!payment.value(u"reference_number").toString().isEmpty())
            parts << itext(QStringLiteral("detail.ref"),
                           {{QStringLiteral("ref"), payment.value(u"reference_number").toString()}});
        auto* row = new QHBoxLayout;
        row->addWidget(label(parts.join(QStringLiteral("  \u00b7  ")), m_sections), 1);
        auto* amount = label(QStringLiteral("+") + imoney(payment.value(u"amount").toDouble()), m_sections);
        amount->setAlignment(Qt::AlignRight);
        row->addWidget(amount);
        sections->addLayout(row);
    }

    sections->addWidget(
        label(itext(QStringLiteral("detail.activity")), m_sections, QStringLiteral("subsectionTitle")));
    for (const host::Row& entry : m_history->rows()) {
        auto* description =
            label(entry.value(u"description").toString(), m_sections, QStringLiteral("activityEntry"));
        // created_at is read as ISO with milliseconds and shown in local time: the screen's date
        // format plus HH:mm.
        const QDateTime at = QDateTime::fromString(entry.value(u"created_at").toString(), Qt::ISODateWithMs);
        auto* meta =
            label(core::i18n::formatDate(at.toLocalTime(), widgets::screenFormat().dateFormat) +
                      at.toLocalTime().toString(QStringLiteral("  HH:mm")) + QStringLiteral("  \u00b7  ") +
                      itext(QStringLiteral("detail.changedBy"),
                            {{QStringLiteral("name"), entry.value(u"user_name").toString()}}),
                  m_sections, QStringLiteral("pageSubtitle"));
        sections->addWidget(description);
        sections->addWidget(meta);
        const QString before = valuesText(entry.value(u"old_values").toString());
        const QString after = valuesText(entry.value(u"new_values").toString());
        // An entry with no old and no new values gets no toggle.
        if (before.isEmpty() && after.isEmpty())
            continue;
        auto* toggle = new QToolButton(m_sections);
        toggle->setObjectName(QStringLiteral("activityToggle"));
        toggle->setText(itext(QStringLiteral("detail.show")));
        toggle->setAutoRaise(true);
        auto* values = new QWidget(m_sections);
        values->setObjectName(QStringLiteral("activityValues"));
        auto* grid = new QGridLayout(values);
        grid->setContentsMargins(12, 0, 0, 4);
        int column = 0;
        for (const auto& [heading, text] :
             {std::pair{"detail.previousValues", before}, {"detail.newValues", after}}) {
            // Only non-empty sides take a column, so an entry with only new values puts them in
            // column 0.
            if (text.isEmpty())
                continue;
            grid->addWidget(label(itext(QLatin1String(heading)), values, QStringLiteral("fieldLabel")), 0,
                            column);
            grid->addWidget(label(text, values), 1, column, Qt::AlignTop);
            ++column;
        }
        values->hide();
        // Using values as the context object ties the connection to that widget's lifetime.
        connect(toggle, &QToolButton::clicked, values, [toggle, values] {
            values->setVisible(!values->isVisible());
            toggle->setText(
                itext(values->isVisible() ? QStringLiteral("detail.hide") : QStringLiteral("detail.show")));
        });
        sections->addWidget(toggle, 0, Qt::AlignLeft);
        sections->addWidget(values);
    }
    // Inserting at count() - 1 places the sections before the layout's trailing stretch.
    m_content->insertWidget(m_content->count() - 1, m_sections);
}

} // namespace ui::sales

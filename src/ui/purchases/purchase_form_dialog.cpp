/*
 * Builds and runs the modal form that creates a new purchase or edits a stored one, keeping an
 * in-memory list of Line records as the source of truth behind the lines table. The constructor
 * lays out the widgets, calls load() when an id is given, then runs rebuildTable() and
 * updateSummary(), and finally snapshots the inputs so that only later edits count as unsaved.
 * rebuildTable() writes m_lines into cells, readCell() writes cell edits back, and updateSummary()
 * recomputes totals from m_lines and refreshes the amount column, the labels and the buttons.
 * m_filling stops the code's own cell writes from re-entering readCell(). save() validates the
 * form, turns the lines and header into core inputs, and creates or updates the purchase through
 * the core operations.
 */
#include "purchase_form_dialog.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/documents/document_totals.h"
#include "core/i18n/currencies.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/stock_numbers.h"
#include "core/money/business_minor_unit.h"
#include "core/money/money_bound.h"
#include "core/purchases/purchase_operations.h"
#include "core/purchases/purchase_queries.h"
#include "core/purchases/purchase_totals.h"
#include "core/settings/month_year_date.h"
#include "payment_fields.h"
#include "purchase_ui.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/item_picker.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/screen_fit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui::purchases {

namespace {

// Column indexes of the lines table, in header order; ColumnCount sizes both the table and the
// width array.
enum Column { Item, Qty, Price, Disc, Tax, Batch, Mrp, Bonus, Mfg, Expiry, Amount, ColumnCount };

// Sentinel for an empty optional date: it is also the editor's minimum, so QDateEdit shows the
// special "no date" text instead of a date, and dateOf() turns it back into an empty string.
const QDate kNoDate(2000, 1, 1);

// Creates a date editor that starts empty; the user empties it again by stepping down to the
// minimum.
QDateEdit* optionalDate(QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    widgets::followScreenDateFormat(edit);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(ptext("form.noDate"));
    edit->setDate(kNoDate);
    return edit;
}

// Gives the editor's date as ISO text, or an empty string while it holds the kNoDate sentinel.
QString dateOf(const QDateEdit* edit)
{
    return edit->date() == kNoDate ? QString() : edit->date().toString(Qt::ISODate);
}

// Turns a stored date into the MM/yyyy text that the Mfg and Expiry cells edit; only the first ten
// characters are parsed, so a trailing time is ignored, and an empty or unparsable value gives an
// empty string.
QString monthYear(const QString& isoDate)
{
    const QDate date = QDate::fromString(isoDate.left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("MM/yyyy")) : QString();
}

// A number as its cell shows it for editing, with the user's decimal mark.
QString number(double value)
{
    // The value is rounded by the quantity rule before formatting, so quantities, discount
    // percents and tax percents all display the same way.
    return widgets::inputText(core::inventory::roundQuantity(value), 3);
}

} // namespace

// Every widget is built before anything is shown or loaded: load() needs the pickers and editors
// to exist, and the visibility and enabled states set at the end depend on whether an id was
// given.
PurchaseFormDialog::PurchaseFormDialog(shell::AppContext& context, const QString& purchaseId, QWidget* parent)
    : QDialog(parent), m_context(context), m_id(purchaseId)
{
    setObjectName(QStringLiteral("purchaseFormDialog"));
    setWindowTitle(m_id.isEmpty() ? ptext("form.newTitle") : ptext("form.editTitle"));
    setModal(true);
    const QString business = m_context.organisation.organisationId();
    // If the business's minor unit can't be read, m_unit keeps its default and the totals round to
    // that.
    if (const core::Result<core::money::MinorUnit> unit =
            core::money::businessMinorUnit(m_context.adapter, business))
        m_unit = *unit;
    // Without a business profile, the Batch and MRP columns stay hidden unless some line's item is
    // tracked.
    if (m_context.profile) {
        m_showBatch = m_context.profile->isShown(QStringLiteral("batch.number"));
        m_showMrp = m_context.profile->isShown(QStringLiteral("batch.mrp"));
    }

    m_supplier = new widgets::PartyPicker(m_context.adapter, business, QStringLiteral("supplier"), this);
    // Inactive suppliers stay findable, so a purchase whose supplier is inactive can still be
    // chosen or shown.
    m_supplier->setIncludesInactive(true);
    m_supplierInfo = new QLabel(this);
    m_supplierInfo->setObjectName(QStringLiteral("mutedText"));
    // On a choice, shows name and phone joined by a dot; the "." filter drops whichever is empty,
    // so no stray separator appears. It then re-checks the buttons, since a supplier is one of the
    // two save conditions, and moves focus on to the item picker.
    connect(m_supplier, &widgets::PartyPicker::chosen, this, [this](const host::Row& row) {
        m_supplierInfo->setText(QStringList{row.value(u"name").toString(), row.value(u"phone").toString()}
                                    .filter(QRegularExpression(QStringLiteral(".")))
                                    .join(QStringLiteral("  \u00b7  ")));
        updateButtons();
        m_itemPicker->setFocus();
    });
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("supplierReference"));
    // The invoice date always has a value and starts at today; only the due date and the
    // expected-delivery date may be empty.
    m_date = new QDateEdit(core::Clock::today(), this);
    widgets::followScreenDateFormat(m_date);
    m_date->setCalendarPopup(true);
    m_dueDate = optionalDate(this);
    m_expected = optionalDate(this);
    // Labels sit in row 0 and editors in row 1; the supplier details span row 2 under the first
    // four columns, and the supplier and reference columns get the extra width.
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(ptext("form.supplier"), this), 0, 0);
    head->addWidget(m_supplier, 1, 0);
    head->addWidget(m_supplierInfo, 2, 0, 1, 4);
    head->addWidget(new QLabel(ptext("form.supplierInvoice"), this), 0, 1);
    head->addWidget(m_reference, 1, 1);
    head->addWidget(new QLabel(ptext("form.invoiceDate"), this), 0, 2);
    head->addWidget(m_date, 1, 2);
    head->addWidget(new QLabel(ptext("form.dueDate"), this), 0, 3);
    head->addWidget(m_dueDate, 1, 3);
    head->addWidget(new QLabel(ptext("form.expectedDelivery"), this), 0, 4);
    head->addWidget(m_expected, 1, 4);
    head->setColumnStretch(0, 3);
    head->setColumnStretch(1, 2);

    m_itemPicker =
        new widgets::ItemPicker(m_context.adapter, business, QStringLiteral("purchase_price"), this);
    // The picker clears after each choice so the next item can be typed or scanned straight away;
    // every choice goes to addItem().
    m_itemPicker->setEmptiesAfterChoice(true);
    connect(m_itemPicker, &widgets::ItemPicker::chosen, this, &PurchaseFormDialog::addItem);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("purchaseLines"));
    m_table->setHorizontalHeaderLabels({ptext("lines.item"), ptext("lines.qty"), ptext("lines.price"),
                                        ptext("lines.disc"), ptext("lines.tax"), ptext("lines.batch"),
                                        ptext("lines.mrp"), ptext("lines.bonus"), ptext("lines.mfg"),
                                        ptext("lines.expiry"), ptext("lines.amount")});
    m_table->horizontalHeader()->setSectionResizeMode(Item, QHeaderView::Stretch);
    // The first entry is a placeholder: the Item column stretches, so the loop sets widths from
    // Qty onwards.
    const int widths[ColumnCount] = {0, 60, 80, 60, 60, 100, 70, 60, 115, 115, 90};
    for (int column = Qty; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, widths[column]);
    m_table->horizontalHeader()->setMinimumSectionSize(50);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Every trigger opens an editor and Tab walks the cells, so the lines can be entered by
    // keyboard; whether a given cell may be edited is decided per item in rebuildTable().
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setTabKeyNavigation(true);
    // Every cell change reaches readCell(), including changes made by the code itself; those
    // writes guard with m_filling.
    connect(m_table, &QTableWidget::cellChanged, this, &PurchaseFormDialog::readCell);

    m_discountKind = new QComboBox(this);
    // The item data tells the kind: true for a percent, false for an amount in the display
    // currency. Both updateSummary() and save() read it.
    m_discountKind->addItem(QStringLiteral("%"), true);
    m_discountKind->addItem(core::i18n::currencySymbol(widgets::screenFormat().currency), false);
    m_discount = new widgets::AmountSpinBox(this);
    m_discount->setObjectName(QStringLiteral("documentDiscount"));
    // Bounded below by zero and above by the core's kMaxAmount.
    m_discount->setRange(0, core::money::kMaxAmount);
    m_discount->setDecimals(2);
    connect(m_discount, &QDoubleSpinBox::valueChanged, this, &PurchaseFormDialog::updateSummary);
    connect(m_discountKind, &QComboBox::currentIndexChanged, this, &PurchaseFormDialog::updateSummary);

    auto* summary = new QFormLayout;
    summary->setLabelAlignment(Qt::AlignRight);
    // Makes a named, right-aligned value label for the summary column.
    auto value = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight);
        return l;
    };
    m_subtotalValue = value(QStringLiteral("subtotalValue"));
    m_discountValue = value(QStringLiteral("discountValue"));
    m_taxValue = value(QStringLiteral("taxValue"));
    m_totalValue = value(QStringLiteral("totalValue"));
    QFont bold = m_totalValue->font();
    bold.setBold(true);
    m_totalValue->setFont(bold);
    m_paidValue = value(QStringLiteral("paidValue"));
    m_balanceValue = value(QStringLiteral("balanceValue"));
    auto* discountRow = new QHBoxLayout;
    discountRow->addWidget(m_discount);
    discountRow->addWidget(m_discountKind);
    summary->addRow(ptext("summary.documentDiscount"), discountRow);
    summary->addRow(ptext("summary.subtotal"), m_subtotalValue);
    summary->addRow(ptext("summary.discount"), m_discountValue);
    summary->addRow(ptext("summary.tax"), m_taxValue);
    summary->addRow(ptext("summary.total"), m_totalValue);
    summary->addRow(ptext("summary.amountPaid"), m_paidValue);
    summary->addRow(ptext("summary.balanceDue"), m_balanceValue);

    // Holds the status, the partial amount and the payment details; it is shown only for a new
    // purchase, since an edit saves as unpaid.
    m_paymentBox = new QWidget(this);
    m_paymentStatus = new QComboBox(m_paymentBox);
    m_paymentStatus->setObjectName(QStringLiteral("paymentStatus"));
    m_paymentStatus->addItem(ptext("payment.unpaid"), QStringLiteral("unpaid"));
    m_paymentStatus->addItem(ptext("payment.partial"), QStringLiteral("partial"));
    m_paymentStatus->addItem(ptext("payment.paid"), QStringLiteral("paid"));
    // Its decimals follow the business's money precision; its maximum is reset to the current
    // total on each updateSummary().
    m_amountPaid = new widgets::AmountSpinBox(m_paymentBox);
    m_amountPaid->setObjectName(QStringLiteral("amountPaid"));
    m_amountPaid->setRange(0, core::money::kMaxAmount);
    m_amountPaid->setDecimals(
        widgets::moneyDecimals(m_context.adapter, m_context.organisation.organisationId()));
    m_payment = new PaymentFields(m_context, m_paymentBox);
    auto* paymentLayout = new QFormLayout(m_paymentBox);
    paymentLayout->setContentsMargins(0, 0, 0, 0);
    paymentLayout->addRow(ptext("payment.status"), m_paymentStatus);
    paymentLayout->addRow(ptext("payment.amount"), m_amountPaid);
    paymentLayout->addRow(m_payment);
    // For a new purchase the status decides receiving(), which shows or hides the Bonus, Mfg and
    // Expiry columns, so the table is rebuilt before the summary.
    connect(m_paymentStatus, &QComboBox::currentIndexChanged, this, [this] {
        rebuildTable();
        updateSummary();
    });
    connect(m_amountPaid, &QDoubleSpinBox::valueChanged, this, &PurchaseFormDialog::updateSummary);
    connect(m_payment, &PaymentFields::changed, this, &PurchaseFormDialog::updateButtons);

    m_notes = new QPlainTextEdit(this);
    m_notes->setPlaceholderText(ptext("form.notes"));
    m_notes->setMaximumHeight(60);
    m_notes->setTabChangesFocus(true);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel = new QPushButton(ptext("form.cancel"), this);
    // No button is auto-default, so Enter in a field never presses one; keyPressEvent() also
    // swallows plain Enter.
    cancel->setAutoDefault(false);
    m_draft = new QPushButton(ptext("form.saveDraft"), this);
    m_draft->setObjectName(QStringLiteral("saveDraft"));
    m_draft->setAutoDefault(false);
    m_save = new QPushButton(ptext("form.save"), this);
    m_save->setObjectName(QStringLiteral("savePurchase"));
    m_save->setProperty("primary", true);
    m_save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_draft, &QPushButton::clicked, this, [this] { save(true); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(false); });
    // As on the sale form: Ctrl+Enter or Ctrl+S saves from any field (when saving is possible).
    for (const QKeySequence& keysToSave :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
          QKeySequence(Qt::CTRL | Qt::Key_S)}) {
        auto* shortcut = new QShortcut(keysToSave, this);
        // The shortcut honours the same condition as the button, so a form without a supplier or
        // without lines is not submitted from the keyboard.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_save->isEnabled())
                save(false);
        });
    }

    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_paymentBox);
    left->addWidget(m_notes);
    left->addStretch(1);
    lower->addLayout(left, 3);
    lower->addSpacing(24);
    lower->addLayout(summary, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_error, 1);
    buttons->addStretch(0); // the buttons keep their size while no error shows
    buttons->addWidget(cancel);
    buttons->addWidget(m_draft);
    buttons->addWidget(m_save);

    // The fields scroll between the title and the buttons, so the buttons stay on a small screen.
    auto* body = new QWidget(this);
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(24, 0, 24, 0);
    fields->setSpacing(10);
    fields->addLayout(head);
    fields->addWidget(m_itemPicker);
    m_table->setMinimumHeight(160);
    fields->addWidget(m_table, 1);
    fields->addLayout(lower);
    buttons->setContentsMargins(24, 0, 24, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(10);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setContentsMargins(24, 0, 24, 0);
    layout->addWidget(title);
    layout->addWidget(widgets::scrollingBody(body, this), 1);
    layout->addLayout(buttons);
    widgets::fitToScreen(this, QSize(1000, 680));

    // Loading comes before the visibility rules and the first rebuild, so an edited purchase opens
    // showing its stored supplier, lines and discount.
    if (!m_id.isEmpty())
        load();
    // Payment entry and drafts apply only to a new purchase.
    m_paymentBox->setVisible(m_id.isEmpty());
    m_draft->setEnabled(m_id.isEmpty());
    rebuildTable();
    updateSummary();
    setTabOrder(m_supplier, m_reference);
    setTabOrder(m_reference, m_date);
    setTabOrder(m_date, m_dueDate);
    setTabOrder(m_dueDate, m_expected);
    setTabOrder(m_expected, m_itemPicker);
    setTabOrder(m_itemPicker, m_table);
    m_supplier->setFocus();
    // The snapshot is taken last, after loading and the first fills, so the form as opened counts
    // as unchanged.
    m_filled = widgets::inputSnapshot(this);
}

bool PurchaseFormDialog::hasUnsavedChanges() const
{
    // Once save() has stored the purchase nothing counts as unsaved; before that, any difference
    // from the opening snapshot does.
    return m_savedId.isEmpty() && widgets::inputSnapshot(this) != m_filled;
}

void PurchaseFormDialog::reject()
{
    // Esc and Cancel both arrive here; the dialog closes only when widgets::mayReject allows it.
    if (widgets::mayReject(this))
        QDialog::reject();
}

// A stored purchase is being received when it has a received_at value; a new one when "paid" is
// chosen, which save() turns into the "paid" status.
bool PurchaseFormDialog::receiving() const
{
    if (!m_id.isEmpty())
        return !m_existing.value(u"received_at").toString().isEmpty();
    return m_paymentStatus->currentData().toString() == QLatin1String("paid");
}

// Fills the form from the stored purchase; if the purchase row can't be read, the form stays as
// built, with no lines.
void PurchaseFormDialog::load()
{
    const QString business = m_context.organisation.organisationId();
    const auto purchase = core::purchases::purchaseQuery(business, m_id, core::Clock::today());
    const auto rows = m_context.adapter.getAll(purchase.sql, purchase.params);
    if (!rows || rows->isEmpty())
        return;
    m_existing = rows->first();
    host::Row supplier;
    // The supplier is looked up in customers by id and business; if no row comes back, only the
    // stored name is put in the picker as text.
    const auto party =
        m_context.adapter.getAll(QStringLiteral("SELECT * FROM customers WHERE id = ? AND user_id = ?"),
                                 {m_existing.value(u"customer_id").toString(), business});
    if (party && !party->isEmpty())
        m_supplier->setCurrent(party->first());
    else
        m_supplier->setText(m_existing.value(u"customer_name").toString());
    m_supplierInfo->setText(m_existing.value(u"customer_name").toString());
    m_reference->setText(m_existing.value(u"supplier_invoice_number").toString());
    m_date->setDate(QDate::fromString(m_existing.value(u"date").toString(), Qt::ISODate));
    const QDate due = QDate::fromString(m_existing.value(u"due_date").toString(), Qt::ISODate);
    // A missing or unparsable stored date falls back to the sentinel, so the editor shows "no
    // date".
    m_dueDate->setDate(due.isValid() ? due : kNoDate);
    const QDate expected =
        QDate::fromString(m_existing.value(u"expected_delivery_date").toString(), Qt::ISODate);
    m_expected->setDate(expected.isValid() ? expected : kNoDate);
    m_notes->setPlainText(m_existing.value(u"notes").toString());

    const auto lineQuery = core::purchases::purchaseLinesQuery(business, m_id);
    const auto lines = m_context.adapter.getAll(lineQuery.sql, lineQuery.params);
    if (!lines)
        return;
    // All item ids are gathered first, so tracking is looked up in one call rather than once per
    // line.
    QStringList items;
    for (const host::Row& row : *lines)
        items << row.value(u"item_id").toString();
    // If this lookup fails, every line is treated as untracked.
    const auto tracked = core::purchases::trackedItems(m_context.adapter, business, items);
    const bool received = receiving();
    for (const host::Row& row : *lines) {
        Line line;
        core::purchases::PurchaseLineInput& in = line.input;
        in.itemId = row.value(u"item_id").toString();
        in.itemName = row.value(u"item_name").toString();
        in.description = row.value(u"description").toString();
        in.quantity = row.value(u"quantity").toDouble();
        in.unit = row.value(u"unit").toString();
        in.unitPrice = row.value(u"unit_price").toDouble();
        in.discountPercent = row.value(u"discount_percent").toDouble();
        in.taxPercent = row.value(u"tax_percent").toDouble();
        in.batchNumber = row.value(u"batch_number").toString();
        in.batchId = row.value(u"batch_id").toString();
        // A null MRP leaves the optional unset rather than 0, so the MRP cell shows empty.
        if (!row.value(u"mrp").isNull())
            in.mrp = row.value(u"mrp").toDouble();
        in.manufactureDate = row.value(u"batch_manufacture_date").toString();
        in.expiryDate = row.value(u"batch_expiry_date").toString();
        in.isBonus = row.value(u"is_bonus").toInt() == 1;
        line.tracked = tracked && tracked->contains(in.itemId);
        // Stored dates become MM/yyyy text; save() parses them back only when a text is non-empty.
        line.mfgText = monthYear(in.manufactureDate);
        line.expiryText = monthYear(in.expiryDate);
        // A received bonus folds back into the paid line of the same item and batch.
        if (received && in.isBonus) {
            // Only lines already added are searched, so a bonus row folds only when its paid line
            // came earlier in the query, and the first match takes it. For example, a paid line of
            // 10 and a bonus row of 2 for the same item and batch become one line with quantity 10
            // and bonus 2. An unmatched bonus row stays as its own line.
            bool folded = false;
            for (Line& paid : m_lines) {
                if (!paid.input.isBonus && paid.input.itemId == in.itemId &&
                    paid.input.batchId == in.batchId) {
                    paid.input.bonusQuantity += in.quantity;
                    folded = true;
                    break;
                }
            }
            if (folded)
                continue;
        }
        m_lines << line;
    }
    // The discount is always shown as an amount because documentDiscountInForce gives cents; for
    // example, 1250 cents shows as 12.50.
    const qint64 discount =
        core::purchases::documentDiscountInForce(*lines, m_existing.value(u"discount_amount").toDouble());
    m_discountKind->setCurrentIndex(1);
    m_discount->setValue(core::documents::fromCents(discount));
}

// Each choice adds a new line, even for an item already listed; quantity starts at 1, and price
// and tax come from the item row.
void PurchaseFormDialog::addItem(const host::Row& item)
{
    Line line;
    core::purchases::PurchaseLineInput& in = line.input;
    in.itemId = item.value(u"id").toString();
    in.itemName = item.value(u"name").toString();
    // An item without a unit gets "pcs".
    in.unit =
        item.value(u"unit").toString().isEmpty() ? QStringLiteral("pcs") : item.value(u"unit").toString();
    in.quantity = 1;
    in.unitPrice = item.value(u"purchase_price").toDouble();
    in.taxPercent = item.value(u"tax_rate").toDouble();
    const double mrp = item.value(u"mrp").toDouble();
    // MRP falls back to the purchase price: an item with MRP 0 and price 40 gets MRP 40; when both
    // are 0, MRP stays unset.
    if (mrp > 0 || in.unitPrice > 0)
        in.mrp = mrp > 0 ? mrp : in.unitPrice;
    in.batchNumber = item.value(u"batch_number").toString();
    // Tracking is looked up for this one item; if the lookup fails, the line counts as untracked.
    const auto tracked = core::purchases::trackedItems(m_context.adapter,
                                                       m_context.organisation.organisationId(), {in.itemId});
    line.tracked = tracked && tracked->contains(in.itemId);
    m_lines << line;
    rebuildTable();
    updateSummary();
    // Moves to the new row's quantity cell, so the quantity can be typed straight away.
    m_table->setCurrentCell(int(m_lines.size()) - 1, Qty);
    m_table->setFocus();
}

// Recreates every cell from m_lines, so edits must already be in m_lines; m_filling stays set
// throughout so the cellChanged signals from setItem() don't reach readCell().
void PurchaseFormDialog::rebuildTable()
{
    m_filling = true;
    const bool receivingNow = receiving();
    bool anyTracked = false;
    for (const Line& line : m_lines)
        anyTracked = anyTracked || line.tracked;
    // Batch and MRP show when the profile asks for them or any line is tracked; Bonus, Mfg and
    // Expiry show only while receiving with at least one tracked line.
    m_table->setColumnHidden(Batch, !m_showBatch && !anyTracked);
    m_table->setColumnHidden(Mrp, !m_showMrp && !anyTracked);
    m_table->setColumnHidden(Bonus, !(receivingNow && anyTracked));
    m_table->setColumnHidden(Mfg, !(receivingNow && anyTracked));
    m_table->setColumnHidden(Expiry, !(receivingNow && anyTracked));
    m_table->setRowCount(int(m_lines.size()));
    for (int r = 0; r < m_lines.size(); ++r) {
        const Line& line = m_lines.at(r);
        const core::purchases::PurchaseLineInput& in = line.input;
        // Each call replaces the cell with a new item; only the Item column stays left-aligned.
        auto set = [&](int column, const QString& text, bool editable) {
            auto* cell = new QTableWidgetItem(text);
            if (!editable)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            if (column != Item)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, column, cell);
        };
        // Bonus, Mfg and Expiry are filled and editable only on non-bonus lines of tracked items
        // while receiving. A bonus line keeps price, discount and tax locked, since
        // updateSummary() prices it at zero. The Amount cell is left blank for updateSummary() to
        // fill.
        const bool extra = receivingNow && line.tracked && !in.isBonus;
        set(Item,
            in.itemName + (in.isBonus ? QStringLiteral("  \u00b7  ") + ptext("detail.bonus") : QString()),
            false);
        set(Qty, number(in.quantity), true);
        set(Price, widgets::fixedInputText(in.unitPrice), !in.isBonus);
        set(Disc, number(in.discountPercent), !in.isBonus);
        set(Tax, number(in.taxPercent), !in.isBonus);
        set(Batch, in.batchNumber, true);
        set(Mrp, in.mrp ? widgets::fixedInputText(*in.mrp) : QString(), true);
        set(Bonus, extra && in.bonusQuantity > 0 ? number(in.bonusQuantity) : QString(), extra);
        set(Mfg, extra ? line.mfgText : QString(), extra);
        set(Expiry, extra ? line.expiryText : QString(), extra);
        set(Amount, QString(), false);
    }
    m_filling = false;
}

// Writes one edited cell back into m_lines and refreshes the totals; it ignores the code's own
// writes (m_filling) and rows outside the list.
void PurchaseFormDialog::readCell(int row, int column)
{
    if (m_filling || row < 0 || row >= m_lines.size())
        return;
    Line& line = m_lines[row];
    core::purchases::PurchaseLineInput& in = line.input;
    const QString text = m_table->item(row, column)->text().trimmed();
    // Text that isn't a number counts as 0, and for MRP as no value.
    const std::optional<double> typed = widgets::typedNumber(text);
    const bool ok = typed.has_value();
    const double parsed = typed.value_or(0);
    // Discount is clamped to 0–100, so typing 150 stores 100 and −5 stores 0; price, tax and bonus
    // are only floored at 0, and quantity takes any number.
    switch (column) {
    case Qty:
        in.quantity = ok ? parsed : 0;
        break;
    case Price:
        in.unitPrice = ok ? std::max(0.0, parsed) : 0;
        break;
    case Disc:
        in.discountPercent = ok ? std::clamp(parsed, 0.0, 100.0) : 0;
        break;
    case Tax:
        in.taxPercent = ok ? std::max(0.0, parsed) : 0;
        break;
    case Batch:
        // A changed batch number, MRP or expiry clears batchId, so the line no longer refers to
        // the stored batch it was loaded with.
        in.batchNumber = text;
        in.batchId.clear();
        break;
    case Mrp:
        in.mrp = ok && parsed > 0 ? std::optional<double>(parsed) : std::nullopt;
        in.batchId.clear();
        break;
    case Bonus:
        in.bonusQuantity = ok ? std::max(0.0, parsed) : 0;
        break;
    case Mfg:
        // Mfg and Expiry stay as typed text until save() parses them.
        line.mfgText = text;
        break;
    case Expiry:
        line.expiryText = text;
        in.batchId.clear();
        break;
    default:
        break;
    }
    updateSummary();
}

void PurchaseFormDialog::updateSummary()
{
    // Totals input is built from m_lines in order, so totals.lines[r] matches table row r.
    QList<core::documents::TotalsLine> lines;
    for (const Line& line : m_lines) {
        const auto& in = line.input;
        // A bonus line counts with zero price, discount and tax, so it adds nothing to the
        // amounts.
        lines << (in.isBonus ? core::documents::TotalsLine{in.quantity, 0, 0, 0}
                             : core::documents::TotalsLine{in.quantity, in.unitPrice, in.discountPercent,
                                                           in.taxPercent});
    }
    const bool percent = m_discountKind->currentData().toBool();
    // The document discount enters as a percent or as a fixed amount, depending on the kind
    // selector.
    const auto totals = core::documents::computeDocumentTotals(
        lines,
        percent ? core::documents::DocumentDiscount::ofPercent(m_discount->value())
                : core::documents::DocumentDiscount::ofAmount(m_discount->value()),
        m_unit);
    // The amount cells are written under m_filling so these writes don't come back through
    // readCell().
    m_filling = true;
    for (int r = 0; r < m_lines.size() && r < totals.lines.size(); ++r) {
        if (QTableWidgetItem* cell = m_table->item(r, Amount))
            cell->setText(money(totals.lines.at(r).amount()));
    }
    m_filling = false;
    m_subtotalValue->setText(money(totals.subtotal()));
    // The minus sign shows only when there is a discount, so a zero reads as a plain zero.
    m_discountValue->setText((totals.discountTotalCents > 0 ? QStringLiteral("-") : QString()) +
                             money(totals.discountTotal()));
    m_taxValue->setText(money(totals.taxTotal()));
    m_totalValue->setText(money(totals.total()));
    const QString status = m_paymentStatus->currentData().toString();
    // A new purchase shows paid and balance unless "unpaid" is chosen; an edited one shows them
    // only when more than half a cent was already paid, so 0.004 stays hidden.
    const bool showsPaid = m_id.isEmpty() ? status != QLatin1String("unpaid")
                                          : m_existing.value(u"amount_paid").toDouble() > 0.005;
    // For a new "paid" purchase the amount is the whole total, otherwise the amount box; for an
    // edit, the stored amount.
    const double paid = m_id.isEmpty()
                            ? (status == QLatin1String("paid") ? totals.total() : m_amountPaid->value())
                            : m_existing.value(u"amount_paid").toDouble();
    // Keeps the partial amount from exceeding the total; a negative total caps it at 0.
    m_amountPaid->setMaximum(std::max(0.0, totals.total()));
    if (auto* form = qobject_cast<QFormLayout*>(m_paymentBox->layout()))
        form->setRowVisible(m_amountPaid, status == QLatin1String("partial"));
    m_payment->setVisible(status != QLatin1String("unpaid"));
    m_paidValue->setText(money(paid));
    // The balance is taken in minor units: a total of 100.00 and a payment of 40.00 at two
    // decimals give 10000 − 4000 = 6000, shown as 60.00.
    const qint64 dueMinor = totals.totalCents - core::money::toMinor(paid, m_unit);
    m_balanceValue->setText(money(core::money::fromMinor(dueMinor, m_unit)));
    for (QLabel* l : {m_paidValue, m_balanceValue})
        l->setVisible(showsPaid);
    updateButtons();
}

void PurchaseFormDialog::updateButtons()
{
    m_error->hide(); // any change answers the last problem shown
    // Save needs a chosen supplier and at least one line; drafts are offered only for a new
    // purchase.
    const bool ready = m_supplier->current().size() != 0 && !m_lines.isEmpty();
    m_save->setEnabled(ready);
    m_draft->setEnabled(ready && m_id.isEmpty());
}

// Checks run in this order and stop at the first problem, which shows under the form: supplier, at
// least one line, positive quantities when saving as paid, then the payment details unless the
// purchase is unpaid or a draft.
bool PurchaseFormDialog::save(bool draft)
{
    auto fail = [this](const QString& message) {
        m_error->setText(message);
        m_error->show();
        return false;
    };
    const QString paymentStatus =
        m_id.isEmpty() ? m_paymentStatus->currentData().toString() : QStringLiteral("unpaid");
    if (m_supplier->current().size() == 0)
        return fail(ptext("form.selectSupplier"));
    if (m_lines.isEmpty())
        return fail(ptext("form.addItem"));
    if (paymentStatus == QLatin1String("paid") && !draft) {
        for (const Line& line : m_lines) {
            if (line.input.quantity <= 0)
                return fail(ptext("form.quantityToReceive"));
        }
    }
    if (paymentStatus != QLatin1String("unpaid") && !draft) {
        const QString problem = m_payment->problem();
        if (!problem.isEmpty())
            return fail(problem);
    }
    QList<core::purchases::PurchaseLineInput> inputs;
    // Each line is copied, so parsed dates go only into the inputs while m_lines keeps the typed
    // text; a line with both texts empty keeps the dates it was loaded with.
    for (Line line : m_lines) {
        if (!line.mfgText.trimmed().isEmpty() || !line.expiryText.trimmed().isEmpty()) {
            // A typed Mfg means the first day of that month and a typed Expiry the last; an empty
            // side becomes an empty string, and any unreadable text stops the save before anything
            // is stored.
            const auto mfg =
                line.mfgText.trimmed().isEmpty()
                    ? std::optional<QString>(QString())
                    : core::settings::parseMonthYearDate(line.mfgText, core::settings::MonthDay::First);
            const auto expiry =
                line.expiryText.trimmed().isEmpty()
                    ? std::optional<QString>(QString())
                    : core::settings::parseMonthYearDate(line.expiryText, core::settings::MonthDay::Last);
            if (!mfg || !expiry)
                return fail(ptext("form.readMonthYear"));
            line.input.manufactureDate = *mfg;
            line.input.expiryDate = *expiry;
        }
        inputs << line.input;
    }
    // The purchase context is resolved only after the form checks pass; its failure message is
    // shown as it comes.
    const auto context = purchaseContext(m_context);
    if (!context)
        return fail(context.error().message);

    core::purchases::PurchaseHeaderInput header;
    header.supplierId = m_supplier->current().value(u"id").toString();
    header.supplierName = m_supplier->current().value(u"name").toString();
    header.supplierInvoiceNumber = m_reference->text().trimmed();
    header.date = m_date->date().toString(Qt::ISODate);
    header.dueDate = dateOf(m_dueDate);
    header.expectedDeliveryDate = dateOf(m_expected);
    header.notes = m_notes->toPlainText().trimmed();
    // Exactly one of the two header discount fields is set, matching the selector.
    if (m_discountKind->currentData().toBool())
        header.discountPercent = m_discount->value();
    else
        header.discountAmount = m_discount->value();

    core::Status done;
    if (m_id.isEmpty()) {
        // A new purchase is "draft" when saved as a draft, "paid" when paid in full, and otherwise
        // "ordered", whether partial or unpaid.
        header.status = draft                                    ? QStringLiteral("draft")
                        : paymentStatus == QLatin1String("paid") ? QStringLiteral("paid")
                                                                 : QStringLiteral("ordered");
        // A draft records no payment; only "partial" passes the typed amount, and every other
        // status passes 0.
        header.initialPaymentStatus = draft ? QStringLiteral("unpaid") : paymentStatus;
        header.initialAmountPaid = paymentStatus == QLatin1String("partial") ? m_amountPaid->value() : 0;
        header.initialPaymentMode = m_payment->mode();
        header.initialBankAccountId = m_payment->bankAccountId();
        header.initialChequeNumber = m_payment->chequeNumber();
        header.initialChequeBankName = m_payment->chequeBankName();
        header.initialChequeDueDate = m_payment->chequeDate();
        const auto created = core::purchases::createOrder(m_context.adapter, *context, header, inputs);
        if (created)
            m_savedId = created->id;
        else
            done = created.error();
    } else {
        // An edit keeps the stored invoice number and status, sending the form's other fields with
        // them.
        header.invoiceNumber = m_existing.value(u"invoice_number").toString();
        header.status = m_existing.value(u"status").toString();
        done = core::purchases::updateInvoice(m_context.adapter, *context, m_id, header, inputs);
        // m_savedId is set only on success, which also makes hasUnsavedChanges() false.
        if (done)
            m_savedId = m_id;
    }
    if (!done) {
        // A generic failure is replaced by the localised save-failed text; other errors keep their
        // own message, which shows both as a toast and under the form.
        const QString message =
            done.error().is(core::ErrorCode::Failed) ? ptext("toasts.saveFailed") : done.message();
        m_context.toasts.showError(message);
        return fail(message);
    }
    // Picks the success message: saved as draft, created or updated.
    const bool asDraft = m_id.isEmpty() && header.status == QLatin1String("draft");
    m_context.toasts.show(asDraft          ? ptext("toasts.savedDraft")
                          : m_id.isEmpty() ? ptext("toasts.created")
                                           : ptext("toasts.updated"),
                          shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

void PurchaseFormDialog::keyPressEvent(QKeyEvent* event)
{
    // Delete removes the current line only while the table itself has focus, not while a cell
    // editor is open; elsewhere the key acts as usual.
    if (event->key() == Qt::Key_Delete && m_table->hasFocus()) {
        const int row = m_table->currentRow();
        if (row >= 0 && row < m_lines.size()) {
            m_lines.removeAt(row);
            rebuildTable();
            updateSummary();
            event->accept();
            return;
        }
    }
    // Ctrl+Enter saves; when save() refuses, its checks show the problem under the form.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        save(false);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // Enter belongs to the pickers and the table; Ctrl+Enter saves
        return;
    }
    // Other keys, Esc included, go to QDialog, which turns Esc into reject() and so into the
    // unsaved-changes check.
    QDialog::keyPressEvent(event);
}

} // namespace ui::purchases

/*
 * A modal dialog that creates a sale invoice when given an empty id and edits the stored one
 * otherwise. The constructor builds the header (customer, dates and the optional name, delivery
 * and prescription cards the business profile shows), an item picker that feeds an
 * InvoiceLinesTable, and a lower part with payment details, notes, terms and a live summary. User
 * edits set m_dirty and go through updateSummary and updateButtons, which keep the figures, the
 * visible payment rows and the save button current. When editing, load fills every widget from the
 * stored invoice before the dirty flag is cleared. save runs its checks in a fixed order, collects
 * the input, and then either numbers and creates the invoice with its first payment or updates the
 * stored one while keeping its number and status.
 */
#include "invoice_form.h"

#include "batch_prompt_dialog.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/document_numbering.h"
#include "core/i18n/currencies.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/batch_plan.h"
#include "core/inventory/stock_numbers.h"
#include "core/money/business_minor_unit.h"
#include "core/money/money_bound.h"
#include "core/sales/credit_limit.h"
#include "core/sales/sale_invoice_queries.h"
#include "core/sales/sale_invoices.h"
#include "core/settings/month_year_date.h"
#include "invoice_lines_table.h"
#include "invoice_ui.h"
#include "ui/purchases/payment_fields.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui::sales {

namespace {

// Sentinel for "no date" in the optional date editors. It is also their minimum, and Qt shows the
// special value text whenever a date edit sits at its minimum, so the editor reads as empty;
// dateOf turns it back into an empty string.
const QDate kNoDate(2000, 1, 1);

// Both the minimum and the starting value are kNoDate, so the editor shows the "no date" text
// until a real date is picked. It also means no date earlier than the sentinel can be chosen.
QDateEdit* optionalDate(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    widgets::followScreenDateFormat(edit);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(itext(QStringLiteral("form.noDate")));
    edit->setDate(kNoDate);
    return edit;
}

// Gives the ISO "yyyy-MM-dd" text of the chosen date, or an empty string while the editor still
// holds the sentinel. That lets callers store an absent date as empty text.
QString dateOf(const QDateEdit* edit)
{
    return edit->date() == kNoDate ? QString() : edit->date().toString(Qt::ISODate);
}

// Only the first ten characters are parsed, so a stored value that carries a time after the date
// still loads its date. Empty or unparsable text resets the editor to the sentinel, which shows as
// no date.
void setDateOf(QDateEdit* edit, const QString& iso)
{
    const QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
    edit->setDate(date.isValid() ? date : kNoDate);
}

// The object name lets the stylesheet style every caption above a field in the same way.
QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

} // namespace

// An empty invoiceId means a new invoice. Any other id is loaded from storage and then updated in
// place on save.
InvoiceForm::InvoiceForm(shell::AppContext& context, const QString& invoiceId, QWidget* parent)
    : QDialog(parent), m_context(context), m_id(invoiceId)
{
    setObjectName(QStringLiteral("invoiceForm"));
    // This one flag picks the window title, subtitle and save button text, whether the draft
    // button and payment box are shown, whether load runs and where focus starts.
    const bool creating = m_id.isEmpty();
    setWindowTitle(itext(creating ? QStringLiteral("form.newTitle") : QStringLiteral("form.editTitle")));
    setModal(true);

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(24, 16, 24, 12);
    content->setSpacing(10);
    buildHeader(body, content);

    // Collects the options the lines table is built with. If businessMinorUnit fails, setup.unit
    // keeps its default.
    LinesSetup setup;
    setup.today = core::Clock::today();
    setup.businessId = m_context.organisation.organisationId();
    if (const core::Result<core::money::MinorUnit> unit =
            core::money::businessMinorUnit(m_context.adapter, setup.businessId))
        setup.unit = *unit;
    // With no profile provider, the batch columns keep their LinesSetup defaults and
    // m_pharmacyPrompt is not set here.
    if (m_context.profile) {
        setup.showBatch = m_context.profile->isShown(QStringLiteral("batch.number"));
        setup.showExpiry = m_context.profile->isShown(QStringLiteral("batch.expiry_date"));
        setup.showMrp = m_context.profile->isShown(QStringLiteral("batch.mrp"));
        setup.sellAtMrp = m_context.profile->profile().batchOptions().sellAtMrp;
        // True only for a business whose type is "pharmacy" and which also shows batch numbers.
        m_pharmacyPrompt =
            m_context.profile->profile().businessType() == QStringLiteral("pharmacy") && setup.showBatch;
    }
    m_showExpiry = setup.showExpiry;

    auto* itemsTitle = new QLabel(itext(QStringLiteral("form.items")), body);
    itemsTitle->setObjectName(QStringLiteral("subsectionTitle"));
    m_itemPicker =
        new widgets::ItemPicker(m_context.adapter, setup.businessId, QStringLiteral("sale_price"), body);
    m_itemPicker->setPlaceholderText(itext(QStringLiteral("form.itemPlaceholder")));
    // The picker clears itself after each choice, so the next item can be typed straight away.
    m_itemPicker->setEmptiesAfterChoice(true);
    connect(m_itemPicker, &widgets::ItemPicker::chosen, this, &InvoiceForm::addItem);
    m_lines = new InvoiceLinesTable(m_context.adapter, setup, body);
    m_lines->setMinimumHeight(220);
    // Any change to the lines marks the form as edited and recomputes the totals. updateSummary in
    // turn re-checks the save button.
    connect(m_lines, &InvoiceLinesTable::linesChanged, this, [this] {
        m_dirty = true;
        updateSummary();
    });
    connect(m_lines, &InvoiceLinesTable::nextItemWanted, this, [this] { m_itemPicker->setFocus(); });
    // A hint with a button that focuses the item picker. addItem hides it once a line is added,
    // and load shows it only when the stored invoice has no lines.
    m_noLines = new QWidget(body);
    auto* noLinesLayout = new QHBoxLayout(m_noLines);
    noLinesLayout->setContentsMargins(0, 12, 0, 12);
    auto* noLinesText = new QLabel(itext(QStringLiteral("form.noItems")), m_noLines);
    noLinesText->setObjectName(QStringLiteral("pageSubtitle"));
    auto* addFirst = new QPushButton(itext(QStringLiteral("form.addFirstItem")), m_noLines);
    addFirst->setAutoDefault(false);
    connect(addFirst, &QPushButton::clicked, this, [this] { m_itemPicker->setFocus(); });
    noLinesLayout->addStretch(1);
    noLinesLayout->addWidget(noLinesText);
    noLinesLayout->addWidget(addFirst);
    noLinesLayout->addStretch(1);
    content->addWidget(itemsTitle);
    content->addWidget(m_itemPicker);
    content->addWidget(m_noLines);
    content->addWidget(m_lines, 1);
    buildLower(body, content);

    // The whole body scrolls as one, so the header, lines and summary stay reachable on short
    // screens while the buttons below stay in view.
    QScrollArea* scroll = widgets::scrollingBody(body, this);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* keys = new QLabel(itext(QStringLiteral("form.keys")), this);
    keys->setObjectName(QStringLiteral("footnote"));
    keys->setWordWrap(true); // on a narrow screen the hint wraps rather than pushing the buttons off it
    auto* cancel = new QPushButton(itext(QStringLiteral("form.cancel")), this);
    cancel->setAutoDefault(false);
    // Shown only while creating and left disabled here.
    m_draft = new QPushButton(itext(QStringLiteral("form.saveDraft")), this);
    m_draft->setObjectName(QStringLiteral("saveDraft"));
    m_draft->setEnabled(false);
    m_draft->setVisible(creating);
    m_save = new QPushButton(
        itext(creating ? QStringLiteral("form.create") : QStringLiteral("form.saveChanges")), this);
    m_save->setObjectName(QStringLiteral("saveInvoice"));
    m_save->setProperty("primary", true);
    // With auto-default off, a plain Enter cannot press Save. Saving is left to Ctrl+Enter, Ctrl+S
    // or a click, together with keyPressEvent swallowing Enter.
    m_save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &InvoiceForm::reject);
    connect(m_save, &QPushButton::clicked, this, &InvoiceForm::save);
    // Ctrl with the main Return key, Ctrl with the keypad Enter key and Ctrl+S all go to save.
    for (const QKeySequence& keysToSave :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
          QKeySequence(Qt::CTRL | Qt::Key_S)}) {
        auto* shortcut = new QShortcut(keysToSave, this);
        connect(shortcut, &QShortcut::activated, this, &InvoiceForm::save);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 16);
    auto* messages = new QVBoxLayout;
    messages->addWidget(m_error);
    messages->addWidget(keys);
    buttons->addLayout(messages, 1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_draft);
    buttons->addWidget(m_save);

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto* subtitle = new QLabel(
        itext(creating ? QStringLiteral("form.newSubtitle") : QStringLiteral("form.editSubtitle")), this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    auto* top = new QVBoxLayout;
    top->setContentsMargins(24, 16, 24, 0);
    top->setSpacing(2);
    top->addWidget(title);
    top->addWidget(subtitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    // Asks fitToScreen for a size of 1180 by 820, worked out against the available screen.
    widgets::fitToScreen(this, QSize(1180, 820));

    // Only editing loads. If loading fails, the message is shown and Save stays disabled.
    if (!creating)
        load();
    // A payment can be recorded only together with a new invoice. paidNow and updateSummary also
    // treat an edit as paying nothing now.
    m_paymentBox->setVisible(creating);
    updateSummary();
    // load and the first updateSummary run setText, setPlainText and setValue, and several of
    // those fire change handlers that set m_dirty. Clearing it here means only changes made
    // afterwards count as unsaved.
    m_dirty = false;
    // The fixed chain goes customer, invoice date, due date. The optional name field may be null,
    // so it is skipped and each present widget links to the previous present one, keeping the
    // chain unbroken.
    setTabOrder(m_customer, m_date);
    setTabOrder(m_date, m_dueDate);
    QWidget* previous = m_dueDate;
    for (QWidget* next : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_itemPicker),
                          static_cast<QWidget*>(m_lines), static_cast<QWidget*>(m_discount)}) {
        if (next) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
    (creating ? static_cast<QWidget*>(m_customer) : static_cast<QWidget*>(m_itemPicker))->setFocus();
}

// Creates the customer picker, the invoice and due dates, and the fields the business profile
// shows. The delivery and prescription cards are added only when at least one of them exists.
void InvoiceForm::buildHeader(QWidget* parent, QVBoxLayout* layout)
{
    const QString business = m_context.organisation.organisationId();
    const bool creating = m_id.isEmpty();
    // Without a profile provider every optional field counts as shown.
    auto shown = [this](const char* key) {
        return !m_context.profile || m_context.profile->isShown(QLatin1String(key));
    };
    // A field is marked required only on a new invoice, and only when a profile says so.
    auto required = [this, creating](const char* key) {
        return creating && m_context.profile && m_context.profile->isRequired(QLatin1String(key));
    };
    // Appends " *" to a caption when the field is required.
    auto mark = [&](const QString& text, bool isRequired) {
        return isRequired ? text + QStringLiteral(" *") : text;
    };

    m_customer = new widgets::PartyPicker(m_context.adapter, business, QStringLiteral("customer"), parent);
    // Inactive customers stay selectable, so an invoice whose stored customer is now inactive can
    // still load into the picker.
    m_customer->setIncludesInactive(true);
    m_customer->setObjectName(QStringLiteral("customerPicker"));
    m_customer->setPlaceholderText(itext(QStringLiteral("form.customerPlaceholder")));
    m_customerInfo = new QLabel(parent);
    m_customerInfo->setObjectName(QStringLiteral("pageSubtitle"));
    // Choosing a customer fills the info line and shelf-life rule and then sends focus on to
    // adding items.
    connect(m_customer, &widgets::PartyPicker::chosen, this, [this](const host::Row& row) {
        chooseCustomer(row);
        m_itemPicker->setFocus();
    });
    m_date = new QDateEdit(core::Clock::today(), parent);
    widgets::followScreenDateFormat(m_date);
    m_date->setObjectName(QStringLiteral("invoiceDate"));
    m_date->setCalendarPopup(true);
    m_dueDate = optionalDate(parent, QStringLiteral("dueDate"));
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(12);
    head->setVerticalSpacing(2);
    // The customer caption is always starred, whatever the profile says, because updateButtons
    // never enables Save without a customer.
    head->addWidget(fieldLabel(itext(QStringLiteral("form.customer")) + QStringLiteral(" *"), parent), 0, 0);
    head->addWidget(m_customer, 1, 0);
    head->addWidget(m_customerInfo, 2, 0, 1, 4);
    head->addWidget(fieldLabel(itext(QStringLiteral("form.invoiceDate")), parent), 0, 1);
    head->addWidget(m_date, 1, 1);
    head->addWidget(fieldLabel(itext(QStringLiteral("form.dueDate")), parent), 0, 2);
    head->addWidget(m_dueDate, 1, 2);
    // When the profile hides the name, m_name stays null. collect then falls back to the stored
    // header's invoice_name, so an edit does not wipe it.
    if (shown("sale.invoice_name")) {
        m_name = new QLineEdit(parent);
        m_name->setObjectName(QStringLiteral("invoiceName"));
        m_name->setPlaceholderText(itext(QStringLiteral("form.invoiceNamePlaceholder")));
        head->addWidget(
            fieldLabel(mark(itext(QStringLiteral("form.invoiceName")), required("sale.invoice_name")),
                       parent),
            0, 3);
        head->addWidget(m_name, 1, 3);
    }
    // The customer column takes three shares of the spare width and the name column two. The date
    // columns keep their natural width.
    head->setColumnStretch(0, 3);
    head->setColumnStretch(3, 2);
    layout->addLayout(head);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // The three delivery widgets are always created together, so load and collect check only
    // m_transportName before using all three.
    if (shown("sale.delivery_details")) {
        auto* box = new QGroupBox(
            mark(itext(QStringLiteral("form.transport")), required("sale.delivery_details")), parent);
        m_transportBox = box;
        m_transportName = new QLineEdit(box);
        m_transportName->setObjectName(QStringLiteral("transportName"));
        m_transportName->setPlaceholderText(itext(QStringLiteral("form.transportName")));
        m_deliveryDate = optionalDate(box, QStringLiteral("deliveryDate"));
        m_deliveryLocation = new QLineEdit(box);
        m_deliveryLocation->setObjectName(QStringLiteral("deliveryLocation"));
        m_deliveryLocation->setPlaceholderText(itext(QStringLiteral("form.deliveryLocation")));
        auto* row = new QHBoxLayout(box);
        row->addWidget(m_transportName, 2);
        row->addWidget(m_deliveryDate, 1);
        row->addWidget(m_deliveryLocation, 2);
        cards->addWidget(box, 3);
    }
    // When there is no provider, the default EffectiveProfile is a temporary bound to a const
    // reference, which keeps it alive until the function ends.
    const auto& profile =
        m_context.profile ? m_context.profile->profile() : core::settings::EffectiveProfile();
    // Each prescription field can still be hidden on its own. A hidden one leaves its member null,
    // and collect keeps the stored header value for it.
    if (m_context.profile && profile.prescriptionOn()) {
        auto* box = new QGroupBox(itext(QStringLiteral("form.prescription")), parent);
        m_prescriptionBox = box;
        auto* row = new QHBoxLayout(box);
        auto field = [&](const char* key, const char* placeholder, const QString& name) -> QLineEdit* {
            if (!shown(key))
                return nullptr;
            auto* edit = new QLineEdit(box);
            edit->setObjectName(name);
            edit->setPlaceholderText(mark(itext(QLatin1String(placeholder)), required(key)));
            row->addWidget(edit);
            return edit;
        };
        m_patient = field("sale.patient_name", "form.patientName", QStringLiteral("patientName"));
        m_doctor = field("sale.doctor_name", "form.doctorName", QStringLiteral("doctorName"));
        m_prescriptionNumber = field("sale.prescription_number", "form.prescriptionNumber",
                                     QStringLiteral("prescriptionNumber"));
        cards->addWidget(box, 3);
    }
    // The cards layout has no parent yet, so when neither card exists it must be deleted here or
    // it would leak.
    if (cards->count() > 0)
        layout->addLayout(cards);
    else
        delete cards;
    // textEdited fires only for the user's own typing and not for setText, so filling fields in
    // load does not mark the form dirty through these connections. Null members are skipped.
    for (QLineEdit* edit :
         {m_name, m_transportName, m_deliveryLocation, m_patient, m_doctor, m_prescriptionNumber}) {
        if (edit)
            connect(edit, &QLineEdit::textEdited, this, [this] {
                m_dirty = true;
                updateButtons();
            });
    }
}

// Builds the bill discount controls and the summary figures, the payment box used only for new
// invoices, and the notes and terms.
void InvoiceForm::buildLower(QWidget* parent, QVBoxLayout* layout)
{
    m_discountKind = new QComboBox(parent);
    m_discountKind->setObjectName(QStringLiteral("discountKind"));
    // The item data says whether the discount is a percentage (true) or an amount in the screen
    // currency (false). updateSummary and collect read it.
    m_discountKind->addItem(itext(QStringLiteral("form.discountPercent")), true);
    m_discountKind->addItem(core::i18n::currencySymbol(widgets::screenFormat().currency), false);
    m_discount = new widgets::AmountSpinBox(parent);
    m_discount->setObjectName(QStringLiteral("billDiscount"));
    m_discount->setRange(0, core::money::kMaxAmount);
    m_discount->setDecimals(2);
    connect(m_discount, &QDoubleSpinBox::valueChanged, this, [this] {
        m_dirty = true;
        updateSummary();
    });
    // Switching to percent caps the value at 100, and QDoubleSpinBox clamps a larger value down,
    // so an amount of 250 becomes 100 percent. The lines table is also told which kind of discount
    // is in use. This switch alone does not set m_dirty.
    connect(m_discountKind, &QComboBox::currentIndexChanged, this, [this] {
        const bool percent = m_discountKind->currentData().toBool();
        m_discount->setMaximum(percent ? 100 : 1e9);
        m_lines->setDiscountAsAmount(!percent);
        updateSummary();
    });

    auto* summaryBox = new QGroupBox(itext(QStringLiteral("form.summary")), parent);
    auto* summary = new QFormLayout(summaryBox);
    summary->setLabelAlignment(Qt::AlignLeft);
    // Creates a right-aligned figure label with an object name, so each total can be found by
    // name.
    auto value = [summaryBox](const QString& name) {
        auto* label = new QLabel(summaryBox);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    m_subtotalValue = value(QStringLiteral("subtotalValue"));
    m_discountValue = value(QStringLiteral("discountValue"));
    m_taxValue = value(QStringLiteral("taxValue"));
    m_totalValue = value(QStringLiteral("totalValue"));
    // The grand total is bold and drawn 1.2 times larger than the other figures.
    QFont bold = m_totalValue->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_totalValue->setFont(bold);
    m_paidValue = value(QStringLiteral("paidValue"));
    m_balanceValue = value(QStringLiteral("balanceValue"));
    auto* discountRow = new QHBoxLayout;
    discountRow->addWidget(m_discount, 1);
    discountRow->addWidget(m_discountKind);
    discountRow->addWidget(m_discountValue, 1);
    summary->addRow(itext(QStringLiteral("form.subtotal")), m_subtotalValue);
    summary->addRow(itext(QStringLiteral("form.discount")), discountRow);
    summary->addRow(itext(QStringLiteral("form.tax")), m_taxValue);
    summary->addRow(itext(QStringLiteral("form.total")), m_totalValue);
    // The captions are kept as members so updateSummary can hide them together with their values
    // when nothing is paid now.
    m_paidLabel = new QLabel(itext(QStringLiteral("form.amountPaid")), summaryBox);
    m_balanceLabel = new QLabel(itext(QStringLiteral("form.balanceDue")), summaryBox);
    summary->addRow(m_paidLabel, m_paidValue);
    summary->addRow(m_balanceLabel, m_balanceValue);

    auto* paymentGroup = new QGroupBox(itext(QStringLiteral("form.paymentDetails")), parent);
    m_paymentBox = paymentGroup;
    m_paymentStatus = new QComboBox(paymentGroup);
    m_paymentStatus->setObjectName(QStringLiteral("paymentStatus"));
    // The visible text comes from the "form.<status>" key, and the raw status is the item data.
    // paidNow, updateSummary and save compare against that raw status.
    for (const char* status : {"unpaid", "partial", "paid"})
        m_paymentStatus->addItem(itext(QStringLiteral("form.") + QLatin1String(status)),
                                 QLatin1String(status));
    m_amountPaid = new widgets::AmountSpinBox(paymentGroup);
    m_amountPaid->setObjectName(QStringLiteral("amountPaid"));
    m_amountPaid->setRange(0, core::money::kMaxAmount);
    // The amount paid follows the business's money decimals, while the bill discount above is
    // fixed at two decimals.
    m_amountPaid->setDecimals(
        widgets::moneyDecimals(m_context.adapter, m_context.organisation.organisationId()));
    m_payment =
        new purchases::PaymentFields(m_context, paymentGroup, purchases::PaymentFields::Direction::In);
    auto* paymentLayout = new QFormLayout(paymentGroup);
    paymentLayout->addRow(itext(QStringLiteral("form.paymentStatus")), m_paymentStatus);
    paymentLayout->addRow(itext(QStringLiteral("form.amountPaid")), m_amountPaid);
    paymentLayout->addRow(m_payment);
    // Payment status and amount only reshape the summary. They do not set m_dirty.
    connect(m_paymentStatus, &QComboBox::currentIndexChanged, this, &InvoiceForm::updateSummary);
    connect(m_amountPaid, &QDoubleSpinBox::valueChanged, this, &InvoiceForm::updateSummary);
    connect(m_payment, &purchases::PaymentFields::changed, this, &InvoiceForm::updateButtons);

    m_notes = new QPlainTextEdit(parent);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(itext(QStringLiteral("form.notesPlaceholder")));
    m_terms = new QPlainTextEdit(parent);
    m_terms->setObjectName(QStringLiteral("terms"));
    m_terms->setPlaceholderText(itext(QStringLiteral("form.termsPlaceholder")));
    // Tab leaves the box instead of typing a tab. textChanged also fires for setPlainText during
    // load, which is one reason the constructor clears m_dirty afterwards.
    for (QPlainTextEdit* edit : {m_notes, m_terms}) {
        edit->setTabChangesFocus(true);
        edit->setMaximumHeight(64);
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { m_dirty = true; });
    }
    auto* left = new QVBoxLayout;
    left->addWidget(m_paymentBox);
    left->addWidget(fieldLabel(itext(QStringLiteral("form.notes")), parent));
    left->addWidget(m_notes);
    left->addWidget(fieldLabel(itext(QStringLiteral("form.terms")), parent));
    left->addWidget(m_terms);
    left->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(20);
    lower->addLayout(left, 3);
    lower->addWidget(summaryBox, 2, Qt::AlignTop);
    layout->addLayout(lower);
}

// Makes the row the picker's current customer and shows its non-empty name, phone and email joined
// by a middle dot. A customer with a name and email but no phone shows just those two. It also
// passes the shelf-life minimum worked out from the business type and the customer's month count
// to the lines table.
void InvoiceForm::chooseCustomer(const host::Row& customer)
{
    m_customer->setCurrent(customer);
    QStringList info;
    for (const char16_t* field : std::initializer_list<const char16_t*>{u"name", u"phone", u"email"}) {
        const QString text = customer.value(QStringView(field)).toString().trimmed();
        if (!text.isEmpty())
            info << text;
    }
    m_customerInfo->setText(info.join(QStringLiteral("  \u00b7  ")));
    const QString type =
        m_context.profile ? m_context.profile->profile().businessType().value_or(QString()) : QString();
    const QVariant months = customer.value(u"min_shelf_life_months");
    // The lines table gets both the computed minimum and the raw month count. A missing or
    // non-numeric value counts as 0 months.
    m_lines->setCustomerMinimum(core::inventory::shelfLifeMinimum(type, months, core::Clock::today()),
                                months.toInt());
    m_dirty = true;
    updateButtons();
}

// Batch tracking needs a profile that tracks this item's type and tracking mode. With no profile
// the line is untracked.
void InvoiceForm::addItem(const host::Row& item)
{
    const bool tracked = m_context.profile &&
                         m_context.profile->profile().tracksBatches(item.value(u"type").toString(),
                                                                    item.value(u"tracking_mode").toString());
    m_lines->addItem(item, tracked);
    if (m_noLines->isVisible())
        m_noLines->hide();
    // The new line is always the last one, so its quantity editor opens at index lineCount() - 1.
    m_lines->editQuantity(m_lines->lineCount() - 1);
}

// Fills the form from the stored invoice: the customer, dates, optional fields, notes and terms,
// then one table line per stored line with its item's current data, and finally the bill discount.
void InvoiceForm::load()
{
    const QString business = m_context.organisation.organisationId();
    const auto invoice = core::sales::loadInvoice(m_context.adapter, business, m_id);
    // On failure the form stays open with its defaults, the message is shown and Save is disabled.
    if (!invoice) {
        showProblem(invoice.error().message);
        m_save->setEnabled(false);
        return;
    }
    m_header = invoice->header;
    const host::Row& h = m_header;
    // The customer is looked up only within the current business. If it is not found or the query
    // fails, the picker stays empty, so updateButtons keeps Save disabled.
    const auto party =
        m_context.adapter.get(QStringLiteral("SELECT * FROM customers WHERE id = ? AND user_id = ?"),
                              {h.value(u"customer_id").toString(), business});
    if (party && *party)
        chooseCustomer(**party);
    setDateOf(m_date, h.value(u"date").toString());
    setDateOf(m_dueDate, h.value(u"due_date").toString());
    if (m_name)
        m_name->setText(h.value(u"invoice_name").toString());
    if (m_transportName) {
        m_transportName->setText(h.value(u"transport_name").toString());
        setDateOf(m_deliveryDate, h.value(u"delivery_date").toString());
        m_deliveryLocation->setText(h.value(u"delivery_location").toString());
    }
    if (m_patient)
        m_patient->setText(h.value(u"patient_name").toString());
    if (m_doctor)
        m_doctor->setText(h.value(u"doctor_name").toString());
    if (m_prescriptionNumber)
        m_prescriptionNumber->setText(h.value(u"prescription_number").toString());
    m_notes->setPlainText(h.value(u"notes").toString());
    m_terms->setPlainText(h.value(u"terms").toString());

    // What the saved lines took comes back to stock when the edit is saved, so the selector counts it.
    QHash<QString, QHash<QString, double>> givenBack;
    // The business id is the first bound value, for user_id. Each item id then adds one "?" to the
    // IN list, so an item on several lines is bound more than once.
    QJsonArray ids{business};
    QStringList marks;
    for (const host::Row& line : invoice->lines) {
        const QString item = line.value(u"item_id").toString();
        if (item.isEmpty())
            continue;
        givenBack[item][line.value(u"batch_id").toString()] += line.value(u"quantity").toDouble();
        ids << item;
        marks << QStringLiteral("?");
    }
    m_lines->setGivenBack(givenBack);
    QHash<QString, host::Row> items;
    if (!marks.isEmpty()) {
        const auto rows =
            m_context.adapter.getAll(QStringLiteral("SELECT * FROM items WHERE user_id = ? AND id IN (%1)")
                                         .arg(marks.join(QLatin1Char(','))),
                                     ids);
        // If the query fails, items stays empty. Lines then load with a blank type, a zero sale
        // price and no tracking.
        if (rows) {
            for (const host::Row& row : *rows)
                items.insert(row.value(u"id").toString(), row);
        }
    }
    for (const host::Row& stored : invoice->lines) {
        FormLine line;
        core::sales::SaleLineInput& in = line.input;
        in.itemId = stored.value(u"item_id").toString();
        in.itemName = stored.value(u"item_name").toString();
        in.unit = stored.value(u"unit").toString();
        in.description = stored.value(u"description").toString();
        in.quantity = stored.value(u"quantity").toDouble();
        in.unitPrice = stored.value(u"unit_price").toDouble();
        in.discountPercent = stored.value(u"discount_percent").toDouble();
        in.taxPercent = stored.value(u"tax_percent").toDouble();
        // Only a positive stored MRP is copied, so zero or a missing value leaves the input's own
        // default.
        if (stored.value(u"mrp").toDouble() > 0)
            in.mrp = stored.value(u"mrp").toDouble();
        in.batchNumber = stored.value(u"batch_number").toString();
        line.expiryText = core::inventory::monthYearText(stored.value(u"expiry_date").toString());
        line.loaded = true;
        // The stored price becomes the line's reference price.
        line.autoPrice = in.unitPrice;
        const host::Row item = items.value(in.itemId);
        line.itemType = item.value(u"type").toString();
        line.prescriptionClass = item.value(u"prescription_class").toString();
        line.salePrice = item.value(u"sale_price").toDouble();
        line.noBatchNumber = item.value(u"batch_number").toString();
        // Adds what every saved line of this item holds, across all its batches, to the item's
        // stock. Stock 10 with 5 held by the invoice gives 15 available to the edit.
        double back = 0;
        for (const double quantity : givenBack.value(in.itemId))
            back += quantity;
        line.stock = item.value(u"stock_quantity").toDouble() + back;
        // Tracking needs the item row to be found and the profile to track its type and mode. Only
        // tracked lines keep their stored batch id and get the item's batch stock rows.
        line.tracked = item.size() != 0 && m_context.profile &&
                       m_context.profile->profile().tracksBatches(line.itemType,
                                                                  item.value(u"tracking_mode").toString());
        if (line.tracked)
            in.batchId = stored.value(u"batch_id").toString();
        m_lines->addLoadedLine(line, line.tracked ? m_lines->stockRows(in.itemId)
                                                  : QList<core::inventory::BatchStockRow>());
    }
    m_noLines->setVisible(m_lines->lineCount() == 0);
    const core::Result<core::money::MinorUnit> unit =
        core::money::businessMinorUnit(m_context.adapter, m_context.organisation.organisationId());
    // Rebuilds the bill discount from the header and lines. A positive percent selects percent
    // (index 0), anything else selects amount (index 1). The kind is set before the value, so the
    // value is checked against the matching maximum.
    const core::documents::DocumentDiscount discount =
        core::sales::restoredBillDiscount(h, invoice->lines, unit ? *unit : core::money::MinorUnit{});
    m_discountKind->setCurrentIndex(discount.percent > 0 ? 0 : 1);
    m_discount->setValue(discount.percent > 0 ? discount.percent : discount.amount);
}

// On an edit, nothing is paid now. For a new invoice, "paid" pays the whole total, "partial" pays
// what is typed in the amount field and "unpaid" pays 0.
double InvoiceForm::paidNow(double total) const
{
    if (!m_id.isEmpty())
        return 0;
    const QString status = m_paymentStatus->currentData().toString();
    if (status == QLatin1String("paid"))
        return total;
    if (status == QLatin1String("partial"))
        return m_amountPaid->value();
    return 0;
}

// Recomputes the totals in the lines table with the current bill discount, writes the summary
// figures, shows the payment rows that apply, and re-checks the buttons.
void InvoiceForm::updateSummary()
{
    const bool percent = m_discountKind->currentData().toBool();
    const auto totals =
        m_lines->totals(percent ? core::documents::DocumentDiscount::ofPercent(m_discount->value())
                                : core::documents::DocumentDiscount::ofAmount(m_discount->value()));
    m_subtotalValue->setText(imoney(totals.subtotal()));
    // A positive discount is shown with a leading minus, and a zero discount is shown without one.
    m_discountValue->setText((totals.discountTotalCents > 0 ? QStringLiteral("-") : QString()) +
                             imoney(totals.discountTotal()));
    m_taxValue->setText(imoney(totals.taxTotal()));
    m_totalValue->setText(imoney(totals.total()));
    const QString status = m_paymentStatus->currentData().toString();
    // The amount row shows only for a new partial payment. The payment fields and the paid and
    // balance rows show for any new invoice that is not unpaid.
    const bool paying = m_id.isEmpty() && status != QLatin1String("unpaid");
    auto* form = static_cast<QFormLayout*>(m_paymentBox->layout());
    form->setRowVisible(m_amountPaid, m_id.isEmpty() && status == QLatin1String("partial"));
    m_payment->setVisible(paying);
    const double paid = paidNow(totals.total());
    m_paidValue->setText(imoney(paid));
    // The balance is computed in minor units. A total of 10000 minor units with 33.33 paid in a
    // unit of 100 gives 6667, shown as 66.67, with no floating-point remainder.
    const qint64 dueMinor = totals.totalCents - core::money::toMinor(paid, totals.unit);
    m_balanceValue->setText(imoney(core::money::fromMinor(dueMinor, totals.unit)));
    for (QWidget* widget : {static_cast<QWidget*>(m_paidLabel), static_cast<QWidget*>(m_paidValue),
                            static_cast<QWidget*>(m_balanceLabel), static_cast<QWidget*>(m_balanceValue)})
        widget->setVisible(paying);
    // Every summary refresh also re-checks Save and hides the last error message.
    updateButtons();
}

void InvoiceForm::updateButtons()
{
    m_error->hide(); // any change answers the last problem shown
    // Save needs a chosen customer (a non-empty row) and at least one line. Whether the lines are
    // valid is checked only when saving.
    m_save->setEnabled(m_customer->current().size() != 0 && m_lines->lineCount() > 0);
}

void InvoiceForm::showProblem(const QString& message)
{
    m_error->setText(message);
    m_error->show();
}

// Builds the service input from the widgets. Name and prescription fields the profile hides fall
// back to the stored header values.
core::sales::SaleInvoiceInput InvoiceForm::collect() const
{
    core::sales::SaleInvoiceInput input;
    input.customerId = m_customer->current().value(u"id").toString();
    input.date = m_date->date().toString(Qt::ISODate);
    input.dueDate = dateOf(m_dueDate);
    input.invoiceName = m_name ? m_name->text().trimmed() : m_header.value(u"invoice_name").toString();
    if (m_discountKind->currentData().toBool())
        input.discount = core::documents::DocumentDiscount::ofPercent(m_discount->value());
    else
        input.discount = core::documents::DocumentDiscount::ofAmount(m_discount->value());
    input.notes = m_notes->toPlainText().trimmed();
    input.terms = m_terms->toPlainText().trimmed();
    if (m_transportName) {
        input.transportName = m_transportName->text().trimmed();
        input.deliveryDate = dateOf(m_deliveryDate);
        input.deliveryLocation = m_deliveryLocation->text().trimmed();
    }
    input.patientName = m_patient ? m_patient->text().trimmed() : m_header.value(u"patient_name").toString();
    input.doctorName = m_doctor ? m_doctor->text().trimmed() : m_header.value(u"doctor_name").toString();
    input.prescriptionNumber = m_prescriptionNumber ? m_prescriptionNumber->text().trimmed()
                                                    : m_header.value(u"prescription_number").toString();
    for (const FormLine& line : m_lines->lines()) {
        // Untracked lines drop any batch id and turn their month-year expiry text into the last
        // day of that month. Blank or unparsable text becomes empty. Tracked lines pass through as
        // they are.
        core::sales::SaleLineInput in = line.input;
        if (!line.tracked) {
            in.batchId = std::nullopt;
            in.expiryDate =
                line.expiryText.trimmed().isEmpty()
                    ? QString()
                    : core::settings::parseMonthYearDate(line.expiryText, core::settings::MonthDay::Last)
                          .value_or(QString());
        }
        input.lines << in;
    }
    return input;
}

// Returns true only when the invoice was stored and the dialog accepted. Each failed check shows
// its message inline and leaves the form open.
bool InvoiceForm::save()
{
    // Commits any cell still being edited, so the checks below see its value.
    m_lines->commitEditing();
    if (const QString problem = validationProblem(); !problem.isEmpty()) {
        showProblem(problem);
        return false;
    }
    // Goods that are not there cannot be sold: say so before asking about their batches.
    if (const QString problem = stockProblem(); !problem.isEmpty()) {
        showProblem(problem);
        return false;
    }
    // The batch prompt can stop the save, for example when it is cancelled.
    if (!runBatchPrompt())
        return false;
    auto sale = saleContext(m_context);
    if (!sale) {
        showProblem(sale.error().message);
        return false;
    }
    core::sales::SaleInvoiceInput input = collect();
    // The total is worked out with the same discount that was collected, so the credit check sees
    // the amount that will be stored.
    const double total = m_lines->totals(input.discount).total();
    if (!passCreditCheck(*sale, total))
        return false;
    const bool creating = m_id.isEmpty();
    core::Status done;
    if (creating) {
        // The next number comes from the organisation's numbering for its active branch. If none
        // is available, nothing is created.
        const auto number =
            core::data::getNextNumber(m_context.adapter, {sale->organisationId(), sale->activeBranch},
                                      core::data::DocumentKind::SaleInvoice);
        if (!number) {
            m_context.toasts.showError(itext(QStringLiteral("toasts.createFailed")));
            showProblem(itext(QStringLiteral("toasts.createFailed")));
            return false;
        }
        input.invoiceNumber = *number;
        // A new invoice is stored as "unpaid", and its first payment travels separately. The
        // amount is filled in only for "partial" and is 0 otherwise.
        input.status = QStringLiteral("unpaid");
        input.payment.status = m_paymentStatus->currentData().toString();
        input.payment.amount = input.payment.status == QLatin1String("partial") ? m_amountPaid->value() : 0;
        input.payment.mode = m_payment->mode();
        input.payment.bankAccountId = m_payment->bankAccountId();
        input.payment.chequeNumber = m_payment->chequeNumber();
        input.payment.chequeDate = m_payment->chequeDate();
        input.payment.bankName = m_payment->chequeBankName();
        const auto created = core::sales::createInvoice(m_context.adapter, *sale, input);
        if (created)
            m_savedId = *created;
        else
            done = created.error();
    } else {
        // When editing, an empty due date becomes the invoice date plus 30 days. The invoice keeps
        // its stored number and status.
        if (input.dueDate.isEmpty())
            input.dueDate = m_date->date().addDays(30).toString(Qt::ISODate);
        input.invoiceNumber = m_header.value(u"invoice_number").toString();
        input.status = m_header.value(u"status").toString();
        done = core::sales::updateInvoice(m_context.adapter, *sale, m_id, input);
        if (done)
            m_savedId = m_id;
    }
    if (!done) {
        // A Failed code or an empty message shows the generic create or update text. Otherwise the
        // service's own message is shown in both the toast and the form.
        const QString message = done.error().is(core::ErrorCode::Failed) || done.message().isEmpty()
                                    ? itext(creating ? QStringLiteral("toasts.createFailed")
                                                     : QStringLiteral("toasts.updateFailed"))
                                    : done.message();
        m_context.toasts.showError(message);
        showProblem(message);
        return false;
    }
    m_context.toasts.show(
        itext(creating ? QStringLiteral("toasts.created") : QStringLiteral("toasts.updated")),
        shell::ToastOverlay::Kind::Success);
    // m_savedId is already set here, so hasUnsavedChanges is false either way.
    m_dirty = false;
    accept();
    return true;
}

bool InvoiceForm::hasUnsavedChanges() const
{
    // Counts as unsaved only while edits exist and nothing has been saved yet.
    return m_dirty && m_savedId.isEmpty();
}

void InvoiceForm::reject()
{
    // The Cancel button and Escape both come here. Leaving with unsaved edits needs the user's
    // answer from mayLeave.
    if (hasUnsavedChanges() && !widgets::mayLeave(this))
        return;
    if (m_savedId.isEmpty()) // "Save" in the question has already closed the form
        QDialog::reject();
}

void InvoiceForm::keyPressEvent(QKeyEvent* event)
{
    // Swallowing plain Return and Enter keeps QDialog from pressing a default button. Every other
    // key, Escape included, goes on to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // Enter belongs to the pickers and the lines; Ctrl+Enter saves
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ui::sales

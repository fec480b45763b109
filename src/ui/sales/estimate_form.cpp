/*
 * Provides a modal dialog that creates a new estimate when given an empty id, or edits a stored
 * one. The constructor builds the header (customer, dates, status, optional prescription fields),
 * the item picker with its lines table, and the notes, terms, bill discount and summary below.
 * When editing, it then calls load() to fill them. Line changes and discount changes all flow into
 * updateSummary, which recomputes the totals through the lines table and re-marks required
 * prescription fields. save() commits any open cell edit, validates, numbers a new estimate,
 * collects the input and calls the core create or update. Errors appear both in the dialog and as
 * a toast, and success stores m_savedId and accepts.
 */
#include "estimate_form.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/document_numbering.h"
#include "core/i18n/currencies.h"
#include "core/identity/organisation_context.h"
#include "core/money/business_minor_unit.h"
#include "core/money/money_bound.h"
#include "core/sales/estimate_queries.h"
#include "core/sales/sale_invoice_queries.h"
#include "core/settings/effective_profile.h"
#include "estimate_ui.h"
#include "invoice_lines_table.h"
#include "invoice_ui.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/item_picker.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/unsaved_changes.h"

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

// Every form label gets the "fieldLabel" object name, so all of them share one style.
QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

// The date edit follows the screen's date format and opens a calendar popup. The object name lets
// each field be found by name.
QDateEdit* dateField(const QDate& date, const QString& name, QWidget* parent)
{
    auto* edit = new QDateEdit(date, parent);
    widgets::followScreenDateFormat(edit);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

EstimateForm::EstimateForm(shell::AppContext& context, const QString& estimateId, QWidget* parent)
    : QDialog(parent), m_context(context), m_id(estimateId)
{
    setObjectName(QStringLiteral("estimateForm"));
    // An empty id means creating. This flag drives the title, the save button's text, the subtitle
    // and draft visibility, load(), first focus and the choice between createEstimate and
    // updateEstimate.
    const bool creating = m_id.isEmpty();
    setWindowTitle(etext(creating ? QStringLiteral("form.newTitle") : QStringLiteral("form.editTitle")));
    setModal(true);

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(24, 16, 24, 12);
    content->setSpacing(10);
    content->addWidget(buildHeader(body));

    // The table setup carries today, the business id and, when the lookup succeeds, the business's
    // minor unit. On failure the unit keeps its default. showMrp changes only when a profile is
    // present.
    LinesSetup setup;
    setup.today = core::Clock::today();
    setup.businessId = m_context.organisation.organisationId();
    if (const core::Result<core::money::MinorUnit> unit =
            core::money::businessMinorUnit(m_context.adapter, setup.businessId))
        setup.unit = *unit;
    if (m_context.profile)
        setup.showMrp = m_context.profile->isShown(QStringLiteral("batch.mrp"));

    auto* itemsTitle = new QLabel(etext(QStringLiteral("form.items")), body);
    itemsTitle->setObjectName(QStringLiteral("subsectionTitle"));
    m_itemPicker =
        new widgets::ItemPicker(m_context.adapter, setup.businessId, QStringLiteral("sale_price"), body);
    m_itemPicker->setObjectName(QStringLiteral("estimateItemPicker"));
    m_itemPicker->setPlaceholderText(itext(QStringLiteral("form.itemPlaceholder")));
    // The picker empties itself after each choice, so the next item can be typed straight away.
    m_itemPicker->setEmptiesAfterChoice(true);
    connect(m_itemPicker, &widgets::ItemPicker::chosen, this, &EstimateForm::addItem);
    // The lines table owns the line data. Each change reruns updateSummary, and a request for the
    // next item sends focus back to the picker.
    m_lines = new InvoiceLinesTable(m_context.adapter, setup, body);
    m_lines->setMinimumHeight(200);
    connect(m_lines, &InvoiceLinesTable::linesChanged, this, &EstimateForm::updateSummary);
    connect(m_lines, &InvoiceLinesTable::nextItemWanted, this, [this] { m_itemPicker->setFocus(); });
    // This empty-state row is shown at construction only when the table has no lines. addItem
    // hides it once an item is added.
    m_noLines = new QWidget(body);
    auto* noLinesLayout = new QHBoxLayout(m_noLines);
    noLinesLayout->setContentsMargins(0, 12, 0, 12);
    auto* noLinesText = new QLabel(etext(QStringLiteral("form.noItems")), m_noLines);
    noLinesText->setObjectName(QStringLiteral("pageSubtitle"));
    auto* addFirst = new QPushButton(etext(QStringLiteral("form.addFirstItem")), m_noLines);
    addFirst->setAutoDefault(false);
    connect(addFirst, &QPushButton::clicked, this, [this] { m_itemPicker->setFocus(); });
    noLinesLayout->addStretch(1);
    noLinesLayout->addWidget(noLinesText);
    noLinesLayout->addWidget(addFirst);
    noLinesLayout->addStretch(1);
    auto* itemsRow = new QHBoxLayout;
    itemsRow->addWidget(itemsTitle);
    itemsRow->addWidget(m_itemPicker, 1);
    content->addLayout(itemsRow);
    content->addWidget(m_noLines);
    content->addWidget(m_lines, 1);
    content->addWidget(buildLower(body));

    QScrollArea* scroll = widgets::scrollingBody(body, this);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* keys = new QLabel(itext(QStringLiteral("form.keys")), this);
    keys->setObjectName(QStringLiteral("footnote"));
    keys->setWordWrap(true);
    auto* cancel = new QPushButton(etext(QStringLiteral("form.cancel")), this);
    cancel->setAutoDefault(false);
    auto* draft = new QPushButton(etext(QStringLiteral("form.saveDraft")), this);
    draft->setObjectName(QStringLiteral("saveDraft"));
    draft->setEnabled(false);
    draft->setVisible(creating);
    // The primary button reads "Create" when creating and "Save Changes" when editing. Enter does
    // not press it because auto-default is off; keyPressEvent swallows plain Enter anyway.
    m_save = new QPushButton(
        etext(creating ? QStringLiteral("form.create") : QStringLiteral("form.saveChanges")), this);
    m_save->setObjectName(QStringLiteral("saveEstimate"));
    m_save->setProperty("primary", true);
    m_save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &EstimateForm::reject);
    connect(m_save, &QPushButton::clicked, this, &EstimateForm::save);
    // Ctrl+Return, Ctrl+Enter and Ctrl+S each call save. This is the keyboard route to saving,
    // since plain Enter is swallowed below.
    for (const QKeySequence& keysToSave :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
          QKeySequence(Qt::CTRL | Qt::Key_S)}) {
        auto* shortcut = new QShortcut(keysToSave, this);
        connect(shortcut, &QShortcut::activated, this, &EstimateForm::save);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 16);
    auto* messages = new QVBoxLayout;
    messages->addWidget(m_error);
    messages->addWidget(keys);
    buttons->addLayout(messages, 1);
    buttons->addWidget(cancel);
    buttons->addWidget(draft);
    buttons->addWidget(m_save);

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto* subtitle = new QLabel(etext(QStringLiteral("form.newSubtitle")), this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle->setVisible(creating);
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

    widgets::fitToScreen(this, QSize(1100, 780));

    // load() runs before the empty-state check and the first updateSummary, so both reflect the
    // stored lines rather than an empty table.
    if (!creating)
        load();
    m_noLines->setVisible(m_lines->lineCount() == 0);
    updateSummary();
    // The tab chain runs customer, date, valid-until, status, item picker, lines, then discount,
    // matching the order the form is filled.
    setTabOrder(m_customer, m_date);
    setTabOrder(m_date, m_validUntil);
    setTabOrder(m_validUntil, m_status);
    setTabOrder(m_status, m_itemPicker);
    setTabOrder(m_itemPicker, m_lines);
    setTabOrder(m_lines, m_discount);
    // The save button is handed to the discard guard, which reject() later consults through
    // mayReject.
    widgets::askBeforeDiscarding(this, m_save);
    (creating ? static_cast<QWidget*>(m_customer) : static_cast<QWidget*>(m_itemPicker))->setFocus();
}

QWidget* EstimateForm::buildHeader(QWidget* parent)
{
    auto* box = new QWidget(parent);
    const QString business = m_context.organisation.organisationId();
    // Inactive customers are included, so an estimate whose customer was later deactivated can
    // still load and show it.
    m_customer = new widgets::PartyPicker(m_context.adapter, business, QStringLiteral("customer"), box);
    m_customer->setIncludesInactive(true);
    m_customer->setObjectName(QStringLiteral("customerPicker"));
    m_customer->setPlaceholderText(etext(QStringLiteral("walkIn")));
    m_customerInfo = new QLabel(box);
    m_customerInfo->setObjectName(QStringLiteral("pageSubtitle"));
    // Choosing a customer fills the info line and then moves focus to the item picker.
    connect(m_customer, &widgets::PartyPicker::chosen, this, [this](const host::Row& row) {
        chooseCustomer(row);
        m_itemPicker->setFocus();
    });
    // Emptying the field goes back to a walk-in customer.
    connect(m_customer, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // Text that is only whitespace also counts as empty and resets to walk-in.
        if (typed.trimmed().isEmpty())
            chooseCustomer({});
    });
    const QDate today = core::Clock::today();
    m_date = dateField(today, QStringLiteral("estimateDate"), box);
    // The valid-until date defaults to 30 days after today. load() overwrites it when editing.
    m_validUntil = dateField(today.addDays(30), QStringLiteral("validUntil"), box);
    m_status = new QComboBox(box);
    m_status->setObjectName(QStringLiteral("estimateStatus"));
    // Each item shows translated text but stores the raw status string as its data. load() looks
    // statuses up by this data and collect() reads it back.
    for (const char* status : core::sales::kEstimateStatuses)
        m_status->addItem(estimateStatusText(QLatin1String(status)), QLatin1String(status));

    auto* head = new QGridLayout(box);
    head->setContentsMargins(0, 0, 0, 0);
    head->setHorizontalSpacing(12);
    head->setVerticalSpacing(2);
    head->addWidget(fieldLabel(etext(QStringLiteral("form.customer")), box), 0, 0);
    head->addWidget(m_customer, 1, 0);
    head->addWidget(m_customerInfo, 2, 0, 1, 4);
    head->addWidget(fieldLabel(etext(QStringLiteral("form.estimateDate")) + QStringLiteral(" *"), box), 0, 1);
    head->addWidget(m_date, 1, 1);
    head->addWidget(fieldLabel(etext(QStringLiteral("form.validUntil")), box), 0, 2);
    head->addWidget(m_validUntil, 1, 2);
    head->addWidget(fieldLabel(etext(QStringLiteral("form.status")), box), 0, 3);
    head->addWidget(m_status, 1, 3);
    head->setColumnStretch(0, 3);

    // The prescription group exists only with a profile that has prescriptions on. Each field is
    // created only if the profile shows its key, otherwise its pointer stays null. load, collect
    // and markPrescriptionFields all check for null.
    if (m_context.profile && m_context.profile->profile().prescriptionOn()) {
        auto* group = new QGroupBox(itext(QStringLiteral("form.prescription")), box);
        auto* row = new QHBoxLayout(group);
        // The lambda captures by reference only for use during this call. It adds each shown field
        // to the group's row and returns null for hidden ones.
        auto field = [&](const char* key, const char* placeholder, const QString& name) -> QLineEdit* {
            if (!m_context.profile->isShown(QLatin1String(key)))
                return nullptr;
            auto* edit = new QLineEdit(group);
            edit->setObjectName(name);
            edit->setPlaceholderText(itext(QLatin1String(placeholder)));
            row->addWidget(edit);
            return edit;
        };
        m_patient = field("sale.patient_name", "form.patientName", QStringLiteral("patientName"));
        m_doctor = field("sale.doctor_name", "form.doctorName", QStringLiteral("doctorName"));
        m_prescriptionNumber = field("sale.prescription_number", "form.prescriptionNumber",
                                     QStringLiteral("prescriptionNumber"));
        head->addWidget(group, 3, 0, 1, 4);
    }
    return box;
}

QWidget* EstimateForm::buildLower(QWidget* parent)
{
    auto* box = new QWidget(parent);
    // Item data true means percent and false means amount. Index 0 is percent, matching the spin
    // box's starting range of 0 to 100.
    m_discountKind = new QComboBox(box);
    m_discountKind->setObjectName(QStringLiteral("discountKind"));
    m_discountKind->addItem(QStringLiteral("%"), true);
    m_discountKind->addItem(core::i18n::currencySymbol(widgets::screenFormat().currency), false);
    m_discountKind->setItemData(0, etext(QStringLiteral("form.discountAsPercent")), Qt::ToolTipRole);
    m_discountKind->setItemData(1, etext(QStringLiteral("form.discountAsAmount")), Qt::ToolTipRole);
    m_discountKind->setAccessibleName(etext(QStringLiteral("form.discountAsPercent")));
    m_discount = new widgets::AmountSpinBox(box);
    m_discount->setObjectName(QStringLiteral("billDiscount"));
    m_discount->setRange(0, 100);
    m_discount->setDecimals(2);
    connect(m_discount, &QDoubleSpinBox::valueChanged, this, &EstimateForm::updateSummary);
    // Switching kind sets the maximum to 100 for percent or kMaxAmount for amount. QDoubleSpinBox
    // clamps the value when its maximum drops, so an amount of 250 switched to percent becomes
    // 100. The table is then told which kind applies, and the totals are recomputed.
    connect(m_discountKind, &QComboBox::currentIndexChanged, this, [this] {
        const bool percent = m_discountKind->currentData().toBool();
        m_discount->setMaximum(percent ? 100 : core::money::kMaxAmount);
        m_discountKind->setAccessibleName(etext(percent ? QStringLiteral("form.discountAsPercent")
                                                        : QStringLiteral("form.discountAsAmount")));
        m_lines->setDiscountAsAmount(!percent);
        updateSummary();
    });

    auto* summaryBox = new QGroupBox(etext(QStringLiteral("form.summary")), box);
    auto* summary = new QFormLayout(summaryBox);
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
    QFont bold = m_totalValue->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_totalValue->setFont(bold);
    auto* discountRow = new QHBoxLayout;
    discountRow->addWidget(m_discount, 1);
    discountRow->addWidget(m_discountKind);
    discountRow->addWidget(m_discountValue, 1);
    summary->addRow(etext(QStringLiteral("form.subtotal")), m_subtotalValue);
    summary->addRow(etext(QStringLiteral("form.discount")), discountRow);
    summary->addRow(etext(QStringLiteral("form.tax")), m_taxValue);
    summary->addRow(etext(QStringLiteral("form.total")), m_totalValue);

    m_notes = new QPlainTextEdit(box);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(itext(QStringLiteral("form.notesPlaceholder")));
    m_terms = new QPlainTextEdit(box);
    m_terms->setObjectName(QStringLiteral("terms"));
    m_terms->setPlaceholderText(itext(QStringLiteral("form.termsPlaceholder")));
    // With tabChangesFocus, Tab moves to the next field instead of typing a tab character. The
    // height cap keeps both editors small beside the summary.
    for (QPlainTextEdit* edit : {m_notes, m_terms}) {
        edit->setTabChangesFocus(true);
        edit->setMaximumHeight(64);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(fieldLabel(etext(QStringLiteral("form.notes")), box));
    left->addWidget(m_notes);
    left->addWidget(fieldLabel(etext(QStringLiteral("form.terms")), box));
    left->addWidget(m_terms);
    left->addStretch(1);
    auto* lower = new QHBoxLayout(box);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(20);
    lower->addLayout(left, 3);
    lower->addWidget(summaryBox, 2, Qt::AlignTop);
    return box;
}

// An empty row clears the picker's choice. Otherwise the row becomes the current customer.
void EstimateForm::chooseCustomer(const host::Row& customer)
{
    if (customer.size() == 0)
        m_customer->clearChoice();
    else
        m_customer->setCurrent(customer);
    QStringList info;
    // Name, phone and email are taken in that order, skipping blank ones. A customer with a name
    // and an email but no phone shows "name · email", and one with none of them shows the walk-in
    // text.
    for (const char16_t* field : std::initializer_list<const char16_t*>{u"name", u"phone", u"email"}) {
        const QString value = customer.value(QStringView(field)).toString().trimmed();
        if (!value.isEmpty())
            info << value;
    }
    m_customerInfo->setText(info.isEmpty() ? etext(QStringLiteral("walkIn"))
                                           : info.join(QStringLiteral("  \u00b7  ")));
}

void EstimateForm::addItem(const host::Row& item)
{
    // After adding, the quantity of the new last row is opened for editing, so quantity can be
    // typed at once.
    m_lines->addItem(item, false); // an estimate takes no batch
    m_noLines->hide();
    m_lines->editQuantity(m_lines->lineCount() - 1);
}

// If the estimate cannot be loaded, the message is shown and saving is disabled, so the empty form
// cannot overwrite the stored estimate.
void EstimateForm::load()
{
    const QString business = m_context.organisation.organisationId();
    const auto estimate = core::sales::loadEstimate(m_context.adapter, business, m_id);
    if (!estimate) {
        showProblem(estimate.error().message);
        m_save->setEnabled(false);
        return;
    }
    m_header = estimate->header;
    const host::Row& h = m_header;
    // If the customer lookup fails or finds no row, chooseCustomer gets an empty row and the form
    // shows walk-in.
    const auto party =
        m_context.adapter.get(QStringLiteral("SELECT * FROM customers WHERE id = ? AND user_id = ?"),
                              {h.value(u"customer_id").toString(), business});
    chooseCustomer(party && *party ? **party : host::Row());
    // Only the first ten characters, the ISO date part, are parsed. A stored value that does not
    // parse gives an invalid QDate.
    m_date->setDate(QDate::fromString(h.value(u"date").toString().left(10), Qt::ISODate));
    m_validUntil->setDate(QDate::fromString(h.value(u"valid_until").toString().left(10), Qt::ISODate));
    // findData returns -1 for a status not in kEstimateStatuses. The index is then clamped to 0
    // and the combo disabled, and collect() sends an empty status for a disabled combo.
    const int status = m_status->findData(h.value(u"status").toString());
    m_status->setCurrentIndex(std::max(0, status));
    m_status->setEnabled(status >= 0); // a converted estimate keeps its status
    if (m_patient)
        m_patient->setText(h.value(u"patient_name").toString());
    if (m_doctor)
        m_doctor->setText(h.value(u"doctor_name").toString());
    if (m_prescriptionNumber)
        m_prescriptionNumber->setText(h.value(u"prescription_number").toString());
    m_notes->setPlainText(h.value(u"notes").toString());
    m_terms->setPlainText(h.value(u"terms").toString());
    // Each stored line is rebuilt as a FormLine. autoPrice is seeded with the stored unit price,
    // and loaded is set to true.
    for (const host::Row& stored : estimate->lines) {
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
        // MRP is set only when the stored value is positive. Otherwise the input's mrp keeps its
        // default.
        if (stored.value(u"mrp").toDouble() > 0)
            in.mrp = stored.value(u"mrp").toDouble();
        in.batchNumber = stored.value(u"batch_number").toString();
        line.loaded = true;
        line.autoPrice = in.unitPrice;
        // The item type defaults to "product" and is replaced only when the item row still exists
        // in this business. The prescription class is set only in that case.
        line.itemType = QStringLiteral("product");
        if (!in.itemId.isEmpty()) {
            const auto item = m_context.adapter.get(
                QStringLiteral("SELECT type, prescription_class FROM items WHERE id = ? AND user_id = ?"),
                {in.itemId, business});
            if (item && *item) {
                line.itemType = (*item)->value(u"type").toString();
                line.prescriptionClass = (*item)->value(u"prescription_class").toString();
            }
        }
        m_lines->addLoadedLine(line, {});
    }
    const core::Result<core::money::MinorUnit> unit =
        core::money::businessMinorUnit(m_context.adapter, business);
    // The bill discount is recovered from the header and lines. A positive percent selects percent
    // mode, otherwise amount mode. The kind is switched before setValue so the change handler
    // raises the maximum first, and a stored amount above 100 is not clamped.
    const core::documents::DocumentDiscount discount =
        core::sales::restoredBillDiscount(h, estimate->lines, unit ? *unit : core::money::MinorUnit{});
    m_discountKind->setCurrentIndex(discount.percent > 0 ? 0 : 1);
    m_discount->setValue(discount.percent > 0 ? discount.percent : discount.amount);
}

void EstimateForm::updateSummary()
{
    // The totals are computed by the lines table from the current discount kind and value. This
    // keeps the summary on the same rounding the table uses.
    const bool percent = m_discountKind->currentData().toBool();
    const auto totals =
        m_lines->totals(percent ? core::documents::DocumentDiscount::ofPercent(m_discount->value())
                                : core::documents::DocumentDiscount::ofAmount(m_discount->value()));
    m_subtotalValue->setText(imoney(totals.subtotal()));
    // The minus sign is added only when the discount total in cents is positive, so a zero
    // discount shows no sign.
    m_discountValue->setText((totals.discountTotalCents > 0 ? QStringLiteral("-") : QString()) +
                             imoney(totals.discountTotal()));
    m_taxValue->setText(imoney(totals.taxTotal()));
    m_totalValue->setText(imoney(totals.total()));
    // Any edit to lines or discount hides the previous error message.
    m_error->hide();
    markPrescriptionFields();
}

void EstimateForm::markPrescriptionFields()
{
    // Without a profile no field was created, so there is nothing to mark.
    if (!m_context.profile)
        return;
    bool holds = false;
    // holds becomes true as soon as any line's prescription class counts as a prescription class.
    // The profile uses it to decide which fields are required.
    for (const FormLine& line : m_lines->lines())
        holds = holds || core::settings::isPrescriptionClass(line.prescriptionClass);
    const core::settings::EffectiveProfile& profile = m_context.profile->profile();
    const struct
    {
        const char* key;
        const char* label;
        QLineEdit* edit;
    } fields[] = {{"sale.patient_name", "form.patientName", m_patient},
                  {"sale.doctor_name", "form.doctorName", m_doctor},
                  {"sale.prescription_number", "form.prescriptionNumber", m_prescriptionNumber}};
    // A required field gets " *" after its placeholder text. Fields that were not created are
    // skipped.
    for (const auto& field : fields) {
        if (field.edit)
            field.edit->setPlaceholderText(itext(QLatin1String(field.label)) +
                                           (profile.demandsPrescriptionField(QLatin1String(field.key), holds)
                                                ? QStringLiteral(" *")
                                                : QString()));
    }
}

void EstimateForm::showProblem(const QString& message)
{
    m_error->setText(message);
    m_error->show();
}

// An empty table fails first. Then the first bad line fails: one with neither an item id nor a
// non-blank name, a quantity that is not above zero (the negated form also rejects NaN), or a
// negative unit price. A quantity of 0 returns the invalid-lines message.
QString EstimateForm::validationProblem() const
{
    if (m_lines->lineCount() == 0)
        return etext(QStringLiteral("errors.noLines"));
    for (const FormLine& line : m_lines->lines()) {
        const core::sales::SaleLineInput& in = line.input;
        if ((in.itemId.isEmpty() && in.itemName.trimmed().isEmpty()) || !(in.quantity > 0) ||
            in.unitPrice < 0)
            return etext(QStringLiteral("errors.invalidLines"));
    }
    return {};
}

core::sales::EstimateInput EstimateForm::collect() const
{
    core::sales::EstimateInput input;
    // The estimate number comes from the loaded header. When creating it is empty here, and save()
    // fills it from the numbering series.
    input.estimateNumber = m_header.value(u"estimate_number").toString();
    // A customer id is sent only when the picker's text is not blank. Cleared text means a walk-in
    // with an empty customer id.
    if (!m_customer->text().trimmed().isEmpty())
        input.customerId = m_customer->current().value(u"id").toString();
    input.date = m_date->date().toString(Qt::ISODate);
    input.validUntil = m_validUntil->date().toString(Qt::ISODate);
    // A disabled combo, which load() uses for an unknown status, sends an empty status.
    input.status = m_status->isEnabled() ? m_status->currentData().toString() : QString();
    if (m_discountKind->currentData().toBool())
        input.discount = core::documents::DocumentDiscount::ofPercent(m_discount->value());
    else
        input.discount = core::documents::DocumentDiscount::ofAmount(m_discount->value());
    input.notes = m_notes->toPlainText().trimmed();
    input.terms = m_terms->toPlainText().trimmed();
    // A prescription field that is not shown keeps the header's stored value. This way, editing
    // with the field hidden does not wipe it.
    input.patientName = m_patient ? m_patient->text().trimmed() : m_header.value(u"patient_name").toString();
    input.doctorName = m_doctor ? m_doctor->text().trimmed() : m_header.value(u"doctor_name").toString();
    input.prescriptionNumber = m_prescriptionNumber ? m_prescriptionNumber->text().trimmed()
                                                    : m_header.value(u"prescription_number").toString();
    for (const FormLine& line : m_lines->lines()) {
        core::sales::SaleLineInput in = line.input;
        // The batch id is cleared on every line, so an estimate never carries a batch choice into
        // the save.
        in.batchId = std::nullopt;
        input.lines << in;
    }
    return input;
}

bool EstimateForm::save()
{
    // The open cell edit is committed first, so a value still being typed is included in
    // validation and saving.
    m_lines->commitEditing();
    if (const QString problem = validationProblem(); !problem.isEmpty()) {
        showProblem(problem);
        return false;
    }
    // Without a sale context the save stops with its message, before a number is drawn.
    const auto sale = saleContext(m_context);
    if (!sale) {
        showProblem(sale.error().message);
        return false;
    }
    core::sales::EstimateInput input = collect();
    const bool creating = m_id.isEmpty();
    if (creating) {
        // Only new estimates draw a number, per organisation and active branch. If numbering
        // fails, nothing is saved.
        const core::Result<QString> number =
            core::data::getNextNumber(m_context.adapter, {sale->organisationId(), sale->activeBranch},
                                      core::data::DocumentKind::Estimate);
        if (!number) {
            showProblem(etext(QStringLiteral("form.createFailed")));
            return false;
        }
        input.estimateNumber = *number;
    }
    // The update call is wrapped in a lambda so both branches yield a Result<QString>. On success
    // the update gives back the existing id.
    core::Result<QString> saved = creating ? core::sales::createEstimate(m_context.adapter, *sale, input)
                                           : [&]() -> core::Result<QString> {
        const core::Status done = core::sales::updateEstimate(m_context.adapter, *sale, m_id, input);
        if (!done)
            return done.error();
        return m_id;
    }();
    if (!saved) {
        // Invalid, duplicate and not-found errors carry messages meant for the user and are shown
        // as they are. Any other error shows the generic create or update failure text.
        const bool told = saved.error().is(core::ErrorCode::Invalid) ||
                          saved.error().is(core::ErrorCode::Duplicate) ||
                          saved.error().is(core::ErrorCode::NotFound);
        const QString failed =
            etext(creating ? QStringLiteral("form.createFailed") : QStringLiteral("form.updateFailed"));
        showProblem(told ? saved.error().message : failed);
        m_context.toasts.showError(told ? saved.error().message : failed);
        return false;
    }
    // The saved id is stored before accept(), so the caller can read it once the dialog closes.
    m_savedId = *saved;
    m_context.toasts.show(etext(creating ? QStringLiteral("form.created") : QStringLiteral("form.updated")),
                          shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

// Cancel, and Escape through QDialog, come here. The dialog closes only if the discard guard
// allows it.
void EstimateForm::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

void EstimateForm::keyPressEvent(QKeyEvent* event)
{
    // Plain Return or Enter is swallowed before QDialog can use it to press a default button.
    // Every other key goes on to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // Enter belongs to the pickers and the lines; Ctrl+Enter saves
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ui::sales

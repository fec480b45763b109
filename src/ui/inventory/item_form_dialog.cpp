/*
 * A modal dialog that adds or edits one inventory item on four tabs: Basic Info, Pricing, Stock,
 * and a More Details section that can be opened or closed and also holds the business's own
 * fields. addRow registers each input under a form key in parallel maps: the input, its profile
 * key, its error label, its form layout and its tab. Visibility, marking, filling and reading all
 * work through those maps. The constructor builds the tabs, sets defaults or fills in the edited
 * row, and snapshots the inputs. On save, submit runs checkItemForm on the raw texts, checks that
 * the SKU is unique, then passes collect()'s JSON to saveItem and closes on success.
 */
#include "item_form_dialog.h"

#include "barcode_scan_dialog.h"
#include "category_dialog.h"
#include "core/data/adapter.h"
#include "core/i18n/currency_format.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/categories.h"
#include "core/inventory/item_fields.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/item_queries.h"
#include "core/inventory/stock_numbers.h"
#include "core/settings/item_field_choices.h"
#include "core/settings/month_year_date.h"
#include "core/settings/profile_fields.h"
#include "inventory_text.h"
#include "item_display.h"
#include "item_form_checks.h"
#include "item_saving.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/tab_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui::inventory {

namespace {

// A typed number: nothing when empty; `ok` false when the text is not a number.
std::optional<double> readNumber(const QLineEdit* field, bool& ok)
{
    // ok starts true and stays true for empty text, so a caller can tell "not given" (nullopt, ok
    // true) from "not a number" (nullopt, ok false). A null field reads as empty.
    const QString typed = field ? field->text().trimmed() : QString();
    ok = true;
    if (typed.isEmpty())
        return std::nullopt;
    const std::optional<double> value = widgets::typedNumber(typed);
    ok = value.has_value();
    return value;
}

void fillChoices(QComboBox* box, const QList<core::settings::FieldChoice>& choices, bool withNone)
{
    // The None entry stores an empty string, which collect handles like an empty field.
    if (withNone)
        box->addItem(invText("form.none"), QString());
    for (const core::settings::FieldChoice& choice : choices)
        box->addItem(choice.label, choice.value);
}

// The profile keys of the fields the "More Details" section holds.
const QStringList& moreKeys()
{
    // These are form keys. The constructor opens the section when one of them holds a stored
    // value, or when one is shown and required.
    static const QStringList keys = {QStringLiteral("batchNumber"),      QStringLiteral("barcode"),
                                     QStringLiteral("hsnCode"),          QStringLiteral("location"),
                                     QStringLiteral("storageCondition"), QStringLiteral("manufactureDate"),
                                     QStringLiteral("expiryDate"),       QStringLiteral("brand"),
                                     QStringLiteral("modelNumber"),      QStringLiteral("warrantyDays"),
                                     QStringLiteral("trackingMode")};
    return keys;
}

QString toastText(const QString& title, const QString& description)
{
    // Gives the title alone when there is no description; otherwise the title and the description
    // on two lines.
    return description.isEmpty() ? title : title + QLatin1Char('\n') + description;
}

} // namespace

ItemFormDialog::ItemFormDialog(shell::AppContext& context, std::optional<host::Row> existing,
                               const QString& barcode, QWidget* parent)
    : QDialog(parent), m_context(context), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("itemForm"));
    setModal(true);
    // Read before the tabs are built, because addRow uses the profile for required marks and
    // moreTab uses the own fields to create their inputs. Without a provider, both keep their
    // defaults.
    if (m_context.profile) {
        m_profile = m_context.profile->profile();
        m_ownFields = m_context.profile->ownFields();
    }
    const bool editing = m_existing.has_value();
    setWindowTitle(editing ? invText("form.editTitle") : invText("form.addTitle"));
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitle =
        new QLabel(editing ? invText("form.editDescription",
                                     {{QStringLiteral("name"), m_existing->value(u"name").toString()}})
                           : invText("form.addDescription"),
                   this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("itemTabs"));
    widgets::switchTabsByKeyboard(m_tabs);
    // Each tab page sits in a frameless, resizable scroll area, so a long form scrolls inside the
    // dialog.
    auto scrolled = [this](QWidget* page) {
        auto* area = new QScrollArea(m_tabs);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(page);
        return area;
    };
    m_tabs->addTab(scrolled(basicTab()), invText("form.tabs.basic"));
    m_tabs->addTab(scrolled(pricingTab()), invText("form.tabs.pricing"));
    // Tabs must be added in the order of the BasicTab, PricingTab, StockTab and MoreTab indices,
    // which tabOf, setCurrentIndex and setTabVisible rely on.
    m_stockPage = scrolled(stockTab());
    m_tabs->addTab(m_stockPage, invText("form.tabs.stock"));
    m_tabs->addTab(scrolled(moreTab()), invText("form.tabs.more"));

    auto* cancel = new QPushButton(invText("form.cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Not auto-default, so Enter in a field goes to the default Save button and not to Cancel.
    cancel->setAutoDefault(false);
    m_save = new QPushButton(editing ? invText("form.update") : invText("form.add"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    // reject is virtual, so the Cancel button also reaches this dialog's override below.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // submit's return value is dropped here, because submit accepts the dialog itself on success.
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(620, 600);

    // Defaults of a new item, or the edited item's values.
    lineField(QStringLiteral("salePrice"))->setText(QStringLiteral("0"));
    lineField(QStringLiteral("purchasePrice"))->setText(QStringLiteral("0"));
    lineField(QStringLiteral("taxRate"))->setText(QStringLiteral("0"));
    lineField(QStringLiteral("openingStock"))->setText(QStringLiteral("0"));
    lineField(QStringLiteral("lowStockAlert"))->setText(QStringLiteral("5"));
    m_unit->setCurrentText(QStringLiteral("pcs"));
    // The section starts open when a barcode was passed in, when the edited item has a stored More
    // Details value or non-blank own-field text, when a More Details field is shown and required,
    // or when any active own field is required.
    bool open = !barcode.isEmpty();
    if (editing) {
        fill(*m_existing);
        for (const QString& key : moreKeys()) {
            const core::inventory::ItemFieldDefinition* definition = core::inventory::itemField(key);
            // The stored trackingMode value does not count toward opening the section.
            if (definition && !m_existing->value(definition->column).toString().trimmed().isEmpty() &&
                key != QLatin1String("trackingMode"))
                open = true;
        }
        // Any non-blank custom_fields text counts, even an empty JSON object.
        if (!m_existing->value(u"custom_fields").toString().trimmed().isEmpty())
            open = true;
    } else {
        // A new item takes the passed barcode, which may be empty.
        lineField(QStringLiteral("barcode"))->setText(barcode);
    }
    for (const QString& key : moreKeys()) {
        const QString profileKey = m_profileKeys.value(key);
        if (!profileKey.isEmpty() && shown(profileKey) && m_profile.isRequired(profileKey))
            open = true;
    }
    for (const core::settings::OwnField& field : m_ownFields) {
        if (field.isActive() && field.effectiveState() == core::settings::FieldState::Required)
            open = true;
    }
    setMoreOpen(open);
    // The type and unit signals are connected only after this point, so fill did not run
    // updateVisibility or show the unit notice. Hence the direct call here and the explicit hide.
    updateVisibility();
    updateProfit();
    m_unitNotice->hide();
    connect(m_type, &QComboBox::currentIndexChanged, this, &ItemFormDialog::updateVisibility);
    // The notice shows only when editing a product whose trimmed unit differs from the stored
    // unit.
    connect(m_unit, &QComboBox::currentTextChanged, this, [this](const QString& unit) {
        m_unitNotice->setVisible(m_existing && currentType() == QLatin1String("product") &&
                                 unit.trimmed() != m_existing->value(u"unit").toString());
    });
    lineField(QStringLiteral("name"))->setFocus();
    // Taken last, after the defaults and fill, so hasUnsavedChanges compares against the form as
    // it first appeared.
    m_filled = widgets::inputSnapshot(this);
}

bool ItemFormDialog::hasUnsavedChanges() const
{
    // Once a save succeeds m_savedId is set, and the dialog no longer reports unsaved changes.
    return m_savedId.isEmpty() && widgets::inputSnapshot(this) != m_filled;
}

void ItemFormDialog::reject()
{
    // Closes only when widgets::mayReject allows it for this dialog; both Cancel and Escape pass
    // through here.
    if (widgets::mayReject(this))
        QDialog::reject();
}

QLineEdit* ItemFormDialog::lineField(const QString& key) const
{
    // Null for a key that is not registered or whose input is not a line edit.
    return qobject_cast<QLineEdit*>(m_fields.value(key));
}

bool ItemFormDialog::shown(const QString& profileKey) const
{
    // An empty profile key means a field every item has, which is always shown; other fields
    // follow the profile for the current type.
    return profileKey.isEmpty() || m_profile.isShown(profileKey, currentType());
}

QString ItemFormDialog::currentType() const
{
    // Before the type box exists, the type reads as product.
    return m_type ? m_type->currentData().toString() : QStringLiteral("product");
}

void ItemFormDialog::addRow(QFormLayout* form, int tab, const QString& key, const QString& profileKey,
                            const QString& label, QWidget* input)
{
    // An input keeps any object name its caller gave it; others get the key plus "Field".
    if (input->objectName().isEmpty())
        input->setObjectName(key + QStringLiteral("Field"));
    // The input and its hidden error label sit in a box owned by the input's parent. That box is
    // the row's field widget, which updateVisibility reaches through parentWidget(), and the
    // caption's buddy is the input itself.
    QWidget* owner = input->parentWidget();
    auto* box = new QWidget(owner);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(input);
    auto* message = new QLabel(box);
    message->setObjectName(QStringLiteral("fieldError"));
    message->setWordWrap(true);
    message->hide();
    column->addWidget(message);
    // Only fields with a profile key can be marked required this way; name and unit carry their
    // asterisk in the label passed in.
    const bool required = !profileKey.isEmpty() && m_profile.isRequired(profileKey);
    auto* caption = new QLabel(
        required ? invText("formats.requiredMark", {{QStringLiteral("label"), label}}) : label, owner);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setBuddy(input);
    form->addRow(caption, box);
    // Each map is keyed by the form key. A later insert for the same key replaces the entry, which
    // basicTab and moreTab use to point packSize and barcode at their inner line edits.
    m_fields.insert(key, input);
    m_profileKeys.insert(key, profileKey);
    m_messages.insert(key, message);
    m_forms.insert(key, form);
    m_tabOf.insert(key, tab);
}

QWidget* ItemFormDialog::basicTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* name = new QLineEdit(page);
    name->setMaxLength(100);
    addRow(form, BasicTab, QStringLiteral("name"), {}, invText("form.name") + QStringLiteral(" *"), name);
    m_type = new QComboBox(page);
    m_type->addItem(invText("form.product"), QStringLiteral("product"));
    m_type->addItem(invText("form.service"), QStringLiteral("service"));
    addRow(form, BasicTab, QStringLiteral("type"), {}, invText("form.type"), m_type);
    addRow(form, BasicTab, QStringLiteral("sku"), QStringLiteral("item.sku"), invText("form.sku"),
           new QLineEdit(page));

    auto* categoryRow = new QWidget(page);
    auto* categoryLayout = new QHBoxLayout(categoryRow);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    m_category = new QComboBox(categoryRow);
    m_category->setObjectName(QStringLiteral("categoryBox"));
    auto* addCategoryButton = new QPushButton(invText("form.addCategory"), categoryRow);
    addCategoryButton->setObjectName(QStringLiteral("addCategoryButton"));
    addCategoryButton->setAutoDefault(false);
    connect(addCategoryButton, &QPushButton::clicked, this, &ItemFormDialog::addCategory);
    categoryLayout->addWidget(m_category, 1);
    categoryLayout->addWidget(addCategoryButton);
    addRow(form, BasicTab, QStringLiteral("categoryId"), QStringLiteral("item.category"),
           invText("form.category"), categoryRow);
    // Categories load from the database as soon as the box exists. The empty selection keeps the
    // current choice, which is none at this point.
    reloadCategories(QString());

    m_unit = new QComboBox(page);
    m_unit->setEditable(true);
    const QString businessType = m_profile.businessType().value_or(QString());
    // unitChoices also receives the stored unit of an edited item, and only the choice values are
    // listed. The box is editable, so any unit can be typed.
    for (const core::settings::FieldChoice& choice : core::settings::unitChoices(
             businessType, m_existing ? m_existing->value(u"unit").toString() : QString()))
        m_unit->addItem(choice.value);
    addRow(form, BasicTab, QStringLiteral("unit"), {}, invText("form.unit") + QStringLiteral(" *"), m_unit);
    m_unitNotice = new QLabel(invText("form.unitChanged"), page);
    m_unitNotice->setObjectName(QStringLiteral("noticeText"));
    m_unitNotice->setWordWrap(true);
    // The notice row is not registered through addRow, so updateVisibility never hides it; only
    // the unit handler shows it.
    form->addRow(QString(), m_unitNotice);

    auto* pack = new QWidget(page);
    pack->setObjectName(QStringLiteral("packSizeRow"));
    auto* packLayout = new QHBoxLayout(pack);
    packLayout->setContentsMargins(0, 0, 0, 0);
    auto* packUnit = new QLineEdit(pack);
    packUnit->setObjectName(QStringLiteral("packUnitField"));
    packUnit->setPlaceholderText(invText("form.packName"));
    packUnit->setMaxLength(20);
    auto* packSize = new QLineEdit(pack);
    packSize->setObjectName(QStringLiteral("packSizeField"));
    auto* unitEcho = new QLabel(m_unit->currentText(), pack);
    connect(m_unit, &QComboBox::currentTextChanged, unitEcho, &QLabel::setText);
    packLayout->addWidget(new QLabel(invText("form.packOne"), pack));
    packLayout->addWidget(packUnit, 1);
    packLayout->addWidget(new QLabel(invText("form.packHolds"), pack));
    packLayout->addWidget(packSize, 1);
    packLayout->addWidget(unitEcho);
    addRow(form, BasicTab, QStringLiteral("packSize"), QStringLiteral("item.pack_size"),
           invText("form.packSize"), pack);
    // addRow registered the whole pack row under packSize, so its message label and form row stay
    // with that row while packSize now points at its line edit. packUnit gets only an input and a
    // tab; mark and fieldMessage send its message to the packSize label.
    m_fields.insert(QStringLiteral("packSize"), packSize);
    m_fields.insert(QStringLiteral("packUnit"), packUnit);
    m_tabOf.insert(QStringLiteral("packUnit"), BasicTab);

    // Medicine details.
    m_medicine = new QWidget(page);
    m_medicine->setObjectName(QStringLiteral("medicineGroup"));
    auto* medicineLayout = new QVBoxLayout(m_medicine);
    medicineLayout->setContentsMargins(0, 8, 0, 0);
    auto* medicineTitle = new QLabel(invText("form.medicine"), m_medicine);
    medicineTitle->setObjectName(QStringLiteral("subsectionTitle"));
    medicineLayout->addWidget(medicineTitle);
    auto* medicine = new QFormLayout;
    medicine->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    medicineLayout->addLayout(medicine);
    auto* generic = new QLineEdit(m_medicine);
    m_suggestions = new QStringListModel(this);
    auto* completer = new QCompleter(m_suggestions, generic);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    generic->setCompleter(completer);
    // Suggestions are fetched on each user edit (textEdited does not fire for setText), and a
    // failed query clears the list.
    connect(generic, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const core::Result<QStringList> names = core::inventory::genericNameSuggestions(
            m_context.adapter, m_context.organisation.organisationId(), typed);
        m_suggestions->setStringList(names ? *names : QStringList());
    });
    addRow(medicine, BasicTab, QStringLiteral("genericName"), QStringLiteral("item.generic_name"),
           invText("form.genericName"), generic);
    addRow(medicine, BasicTab, QStringLiteral("strength"), QStringLiteral("item.strength"),
           invText("form.strength"), new QLineEdit(m_medicine));
    auto* dosage = new QComboBox(m_medicine);
    fillChoices(dosage, core::settings::dosageFormChoices(), true);
    addRow(medicine, BasicTab, QStringLiteral("dosageForm"), QStringLiteral("item.dosage_form"),
           invText("form.dosageForm"), dosage);
    auto* prescription = new QComboBox(m_medicine);
    fillChoices(prescription, core::settings::prescriptionClassChoices(), false);
    addRow(medicine, BasicTab, QStringLiteral("prescriptionClass"), QStringLiteral("item.prescription_class"),
           invText("form.prescriptionClass"), prescription);
    // The medicine group is one spanning row. updateVisibility hides the whole group when none of
    // its four fields is shown, and it also hides each field's row on its own.
    form->addRow(m_medicine);

    auto* description = new QPlainTextEdit(page);
    // Tab moves focus out of the description instead of inserting a tab character.
    description->setTabChangesFocus(true);
    description->setFixedHeight(72);
    addRow(form, BasicTab, QStringLiteral("description"), QStringLiteral("item.description"),
           invText("form.description"), description);
    return page;
}

QWidget* ItemFormDialog::pricingTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Sale price, purchase price and tax rate have no profile key, so they are always shown and
    // the profile never requires them.
    addRow(form, PricingTab, QStringLiteral("salePrice"), {}, invText("form.salePrice"), new QLineEdit(page));
    addRow(form, PricingTab, QStringLiteral("mrp"), QStringLiteral("batch.mrp"), invText("form.mrp"),
           new QLineEdit(page));
    addRow(form, PricingTab, QStringLiteral("purchasePrice"), {}, invText("form.purchasePrice"),
           new QLineEdit(page));
    addRow(form, PricingTab, QStringLiteral("taxRate"), {}, invText("form.taxRate"), new QLineEdit(page));
    m_profit = new QLabel(page);
    m_profit->setObjectName(QStringLiteral("profitPreview"));
    form->addRow(QString(), m_profit);
    // The profit preview updates as either price is typed.
    for (const char* key : {"salePrice", "purchasePrice"})
        connect(lineField(QLatin1String(key)), &QLineEdit::textChanged, this, &ItemFormDialog::updateProfit);
    return page;
}

QWidget* ItemFormDialog::stockTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    addRow(form, StockTab, QStringLiteral("openingStock"), {}, invText("form.openingStock"),
           new QLineEdit(page));
    addRow(form, StockTab, QStringLiteral("lowStockAlert"), {}, invText("form.lowStockAlert"),
           new QLineEdit(page));
    if (m_existing) {
        // m_fields gives the line edit, and its parent is the box addRow made, which is that form
        // row's field widget.
        form->setRowVisible(m_fields.value(QStringLiteral("openingStock"))->parentWidget(), false);
        auto* current =
            new QLabel(core::inventory::quantityText(m_existing->value(u"stock_quantity").toDouble()) +
                           QLatin1Char(' ') + m_existing->value(u"unit").toString(),
                       page);
        current->setObjectName(QStringLiteral("currentStock"));
        form->addRow(invText("form.currentStock"), current);
        auto* hint = new QLabel(invText("form.stockHint"), page);
        hint->setObjectName(QStringLiteral("statHint"));
        hint->setWordWrap(true);
        form->addRow(QString(), hint);
    }
    return page;
}

QWidget* ItemFormDialog::moreTab()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    m_moreToggle = new QPushButton(invText("form.showOptional"), page);
    m_moreToggle->setObjectName(QStringLiteral("moreToggle"));
    m_moreToggle->setAutoDefault(false);
    // Flips the section according to whether it is hidden now.
    connect(m_moreToggle, &QPushButton::clicked, this, [this] { setMoreOpen(m_more->isHidden()); });
    auto* hint = new QLabel(invText("form.optionalHint"), page);
    hint->setObjectName(QStringLiteral("statHint"));
    column->addWidget(m_moreToggle, 0, Qt::AlignLeft);
    column->addWidget(hint);

    m_more = new QWidget(page);
    m_more->setObjectName(QStringLiteral("moreSection"));
    auto* sections = new QVBoxLayout(m_more);
    sections->setContentsMargins(0, 0, 0, 0);
    auto group = [&](const QString& title) {
        auto* caption = new QLabel(title, m_more);
        caption->setObjectName(QStringLiteral("subsectionTitle"));
        sections->addWidget(caption);
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        sections->addLayout(form);
        return std::pair<QLabel*, QFormLayout*>(caption, form);
    };
    auto [batchCaption, batch] = group(invText("form.batchGroup"));
    Q_UNUSED(batchCaption);
    addRow(batch, MoreTab, QStringLiteral("batchNumber"), QStringLiteral("batch.number"),
           invText("form.batchNumber"), new QLineEdit(m_more));
    auto* barcodeRow = new QWidget(m_more);
    auto* barcodeLayout = new QHBoxLayout(barcodeRow);
    barcodeLayout->setContentsMargins(0, 0, 0, 0);
    auto* barcode = new QLineEdit(barcodeRow);
    barcode->setObjectName(QStringLiteral("barcodeField"));
    auto* scan = new QPushButton(invText("form.scan"), barcodeRow);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setAutoDefault(false);
    // The scan dialog runs modally and writes each code it reports into the barcode line edit.
    connect(scan, &QPushButton::clicked, this, [this, barcode] {
        BarcodeScanDialog dialog([barcode](const QString& code) { barcode->setText(code); }, this);
        dialog.exec();
    });
    barcodeLayout->addWidget(barcode, 1);
    barcodeLayout->addWidget(scan);
    addRow(batch, MoreTab, QStringLiteral("barcode"), QStringLiteral("item.barcode"), invText("form.barcode"),
           barcodeRow);
    // Points barcode at the line edit inside its row, in the same way as packSize.
    m_fields.insert(QStringLiteral("barcode"), barcode);
    addRow(batch, MoreTab, QStringLiteral("hsnCode"), QStringLiteral("item.hsn_code"),
           invText("form.hsnCode"), new QLineEdit(m_more));
    addRow(batch, MoreTab, QStringLiteral("location"), QStringLiteral("item.location"),
           invText("form.location"), new QLineEdit(m_more));
    auto* storage = new QComboBox(m_more);
    fillChoices(storage, core::settings::storageConditionChoices(), true);
    addRow(batch, MoreTab, QStringLiteral("storageCondition"), QStringLiteral("item.storage_condition"),
           invText("form.storageCondition"), storage);
    m_tracking = new QComboBox(m_more);
    m_tracking->addItem(invText("form.trackingDefault"), QString());
    m_tracking->addItem(invText("form.trackingOn"), QStringLiteral("batch"));
    m_tracking->addItem(invText("form.trackingOff"), QStringLiteral("none"));
    // trackingMode has no profile key; updateVisibility and collect tie it only to batches being
    // on and the type being product.
    addRow(batch, MoreTab, QStringLiteral("trackingMode"), {}, invText("form.batchTracking"), m_tracking);

    auto [datesCaption, dates] = group(invText("form.dates"));
    Q_UNUSED(datesCaption);
    for (const auto& [key, profileKey, label] :
         {std::tuple{"manufactureDate", "batch.manufacture_date", "form.manufactureDate"},
          std::tuple{"expiryDate", "batch.expiry_date", "form.expiryDate"}}) {
        auto* edit = new QLineEdit(m_more);
        edit->setPlaceholderText(invText("formats.monthYear"));
        // Dates are typed as month and year; fill and collect convert between that text and the
        // stored date.
        addRow(dates, MoreTab, QLatin1String(key), QLatin1String(profileKey), invText(label), edit);
    }
    auto [brandCaption, brand] = group(invText("form.brandGroup"));
    Q_UNUSED(brandCaption);
    addRow(brand, MoreTab, QStringLiteral("brand"), QStringLiteral("item.brand"), invText("form.brand"),
           new QLineEdit(m_more));
    addRow(brand, MoreTab, QStringLiteral("modelNumber"), QStringLiteral("item.model_number"),
           invText("form.modelNumber"), new QLineEdit(m_more));
    addRow(brand, MoreTab, QStringLiteral("warrantyDays"), QStringLiteral("item.warranty_days"),
           invText("form.warrantyDays"), new QLineEdit(m_more));

    // Own fields.
    QList<core::settings::OwnField> own;
    for (const core::settings::OwnField& field : m_ownFields) {
        // Hidden own fields get no input, so fill, submit and collect skip them.
        if (field.isActive() && field.state != core::settings::FieldState::Hidden)
            own << field;
    }
    if (!own.isEmpty()) {
        auto [ownCaption, ownForm] = group(invText("form.ownFields"));
        Q_UNUSED(ownCaption);
        for (const core::settings::OwnField& field : own) {
            QWidget* input = nullptr;
            // Number, date, text and any other kind use a line edit; a choice box starts with an
            // empty entry that means none.
            switch (field.kind) {
            case core::settings::OwnFieldKind::YesNo:
                input = new QCheckBox(m_more);
                break;
            case core::settings::OwnFieldKind::Choice: {
                auto* box = new QComboBox(m_more);
                box->addItem(QString(), QString());
                for (const QString& option : field.options)
                    box->addItem(option, option);
                input = box;
                break;
            }
            default: {
                auto* edit = new QLineEdit(m_more);
                if (field.kind == core::settings::OwnFieldKind::Date)
                    edit->setPlaceholderText(invText("formats.date"));
                if (field.kind == core::settings::OwnFieldKind::Text)
                    edit->setMaxLength(core::settings::OwnFieldLimits::kTextValueLength);
                input = edit;
            }
            }
            // Set before addRow so that addRow keeps this name.
            input->setObjectName(QStringLiteral("own_") + field.id);
            // The own: prefix keeps own-field keys apart from item keys. collect and submit skip
            // these keys in m_fields and read m_ownInputs by id instead.
            const QString key = QStringLiteral("own:") + field.id;
            const bool required = field.effectiveState() == core::settings::FieldState::Required;
            // No profile key is given, so own rows are never hidden by updateVisibility, and their
            // required mark comes from the field's own state.
            addRow(ownForm, MoreTab, key, {},
                   required ? invText("formats.requiredMark", {{QStringLiteral("label"), field.name}})
                            : field.name,
                   input);
            m_ownInputs.insert(field.id, input);
        }
    }
    column->addWidget(m_more);
    column->addStretch(1);
    return page;
}

void ItemFormDialog::setMoreOpen(bool open)
{
    m_more->setVisible(open);
    m_moreToggle->setText(open ? invText("form.hideOptional") : invText("form.showOptional"));
}

void ItemFormDialog::updateVisibility()
{
    const bool product = currentType() == QLatin1String("product");
    for (auto it = m_forms.constBegin(); it != m_forms.constEnd(); ++it) {
        const QString profileKey = m_profileKeys.value(it.key());
        // Rows follow the profile for the current type, except trackingMode, which needs batches
        // on and a product.
        bool visible = shown(profileKey);
        if (it.key() == QLatin1String("trackingMode"))
            visible = m_profile.batchesOn() && product;
        QWidget* input = m_fields.value(it.key());
        // Each of these keys now points at an inner line edit, so this extra step reaches the row
        // widget, and the next parentWidget() reaches addRow's box.
        if (it.key() == QLatin1String("packSize") || it.key() == QLatin1String("barcode"))
            input = input->parentWidget(); // the row holds the line with the field, not the field
        it.value()->setRowVisible(input->parentWidget(), visible);
    }
    bool medicine = false;
    // The group stays visible while any one of its four fields is shown.
    for (const char* key : {"genericName", "strength", "dosageForm", "prescriptionClass"})
        medicine = medicine || shown(m_profileKeys.value(QLatin1String(key)));
    m_medicine->setVisible(medicine);
    // Services have no Stock tab.
    m_tabs->setTabVisible(StockTab, product);
}

void ItemFormDialog::updateProfit()
{
    bool ok = true;
    // ok is shared and overwritten by the second read; text that is empty or not a number counts
    // as 0 through value_or.
    const double sale = readNumber(lineField(QStringLiteral("salePrice")), ok).value_or(0);
    const double purchase = readNumber(lineField(QStringLiteral("purchasePrice")), ok).value_or(0);
    // Shown only when both prices are above 0, which also keeps the division off zero. Example:
    // sale 120 and purchase 90 give a profit of 30 and a margin of 30 / 120 * 100 = 25.0.
    if (sale > 0 && purchase > 0) {
        const core::i18n::FormatSettings& settings = widgets::screenFormat();
        const double profit = sale - purchase;
        m_profit->setText(
            invText("form.profit") + QStringLiteral(": ") + core::i18n::formatCurrency(profit, settings) +
            QStringLiteral("   ") + invText("form.marginValue") + QStringLiteral(": ") +
            invText("form.marginText",
                    {{QStringLiteral("margin"), QString::number(profit / sale * 100, 'f', 1)}}));
        m_profit->show();
    } else {
        m_profit->hide();
    }
}

void ItemFormDialog::reloadCategories(const QString& select)
{
    // An empty select keeps the current category across the reload; after a new category is
    // created, its id is chosen instead.
    const QString chosen = select.isEmpty() ? m_category->currentData().toString() : select;
    m_category->clear();
    m_category->addItem(invText("form.noCategory"), QString());
    const core::data::SqlQuery query =
        core::inventory::categoryListQuery(m_context.organisation.organisationId());
    const core::Result<core::data::Rows> rows = m_context.adapter.getAll(query.sql, query.params);
    if (rows) {
        for (const core::data::Row& row : *rows)
            m_category->addItem(row.value(u"name").toString(), row.value(u"id").toString());
    }
    // findData gives -1 when the chosen id is missing or the query failed, and qMax then falls
    // back to the no-category entry at index 0.
    m_category->setCurrentIndex(qMax(0, m_category->findData(chosen)));
}

void ItemFormDialog::addCategory()
{
    CategoryDialog dialog(m_context, this);
    // Reloads only when the category dialog is accepted, selecting the id it saved.
    if (dialog.exec() == QDialog::Accepted)
        reloadCategories(dialog.savedId());
}

void ItemFormDialog::fill(const host::Row& row)
{
    // Walks the field definitions, so only keys with a definition are filled. A key with no
    // registered input is null, and every qobject_cast of it fails, so nothing is written.
    for (const core::inventory::ItemFieldDefinition& definition : core::inventory::itemFieldDefinitions()) {
        QWidget* input = m_fields.value(definition.key);
        const QVariant value = row.value(definition.column);
        if (auto* edit = qobject_cast<QLineEdit*>(input)) {
            if (definition.key == QLatin1String("manufactureDate") ||
                definition.key == QLatin1String("expiryDate"))
                edit->setText(core::inventory::monthYearText(value.toString()));
            else if (definition.kind == core::inventory::ItemFieldKind::Text)
                edit->setText(value.toString());
            else
                edit->setText(value.isNull() || !value.isValid() ? QString()
                                                                 : widgets::inputText(value.toDouble(), 4));
        } else if (auto* box = qobject_cast<QComboBox*>(input)) {
            if (box == m_unit) {
                // The unit is set as text because it may not be in the list. The category is set
                // after the loop from category_id.
                box->setCurrentText(value.toString());
            } else if (box != m_category) {
                // A stored value that is not among the choices falls back to the first entry.
                box->setCurrentIndex(qMax(0, box->findData(value.toString())));
            }
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(input)) {
            text->setPlainText(value.toString());
        }
    }
    m_category->setCurrentIndex(qMax(0, m_category->findData(row.value(u"category_id").toString())));
    // When custom_fields is blank or unreadable, the object is empty and no own input is filled.
    const QJsonObject own = QJsonDocument::fromJson(row.value(u"custom_fields").toString().toUtf8()).object();
    for (const core::settings::OwnField& field : m_ownFields) {
        QWidget* input = m_ownInputs.value(field.id);
        const QJsonValue value = own.value(field.id);
        if (!input || value.isUndefined() || value.isNull())
            continue;
        if (auto* check = qobject_cast<QCheckBox*>(input)) {
            check->setChecked(value.toBool());
        } else if (auto* box = qobject_cast<QComboBox*>(input)) {
            const QString stored = value.toString();
            if (box->findData(stored) < 0)
                box->addItem(invText("form.noLongerOffered", {{QStringLiteral("value"), stored}}), stored);
            box->setCurrentIndex(box->findData(stored));
        } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
            // Values stored as JSON numbers print with up to 6 decimals; other values go in as
            // text.
            edit->setText(value.isDouble() ? widgets::inputText(value.toDouble(), 6) : value.toString());
        }
    }
}

int ItemFormDialog::tabOf(const QString& key) const
{
    // A key that was never registered falls back to the More Details tab.
    return m_tabOf.value(key, MoreTab);
}

QString ItemFormDialog::fieldMessage(const QString& key) const
{
    // packUnit has no message label of its own and shares the pack size row's label.
    const QLabel* label =
        m_messages.value(key == QLatin1String("packUnit") ? QStringLiteral("packSize") : key);
    return label && !label->isHidden() ? label->text() : QString();
}

void ItemFormDialog::clearMarks()
{
    // Clears every registered message and drops the invalid property; unpolish and polish make the
    // style sheet read the property again.
    for (auto it = m_messages.constBegin(); it != m_messages.constEnd(); ++it) {
        it.value()->clear();
        it.value()->hide();
        if (QWidget* input = m_fields.value(it.key())) {
            input->setProperty("invalid", false);
            input->style()->unpolish(input);
            input->style()->polish(input);
        }
    }
}

void ItemFormDialog::mark(const QString& key, const QString& message)
{
    // The message goes under the pack size row for packUnit, while the invalid flag is set on the
    // packUnit field itself.
    const QString row = key == QLatin1String("packUnit") ? QStringLiteral("packSize") : key;
    if (QLabel* label = m_messages.value(row)) {
        label->setText(message);
        label->show();
    }
    if (QWidget* input = m_fields.value(key)) {
        input->setProperty("invalid", true);
        input->style()->unpolish(input);
        input->style()->polish(input);
    }
}

// Builds the JSON for saveItem from what the form shows now. Fields the profile hides, and fields
// that do not apply to the current type, are left out. Own values go under kOwnValuesKey.
QJsonObject ItemFormDialog::collect() const
{
    QJsonObject fields;
    const bool product = currentType() == QLatin1String("product");
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const QString& key = it.key();
        if (key.startsWith(QLatin1String("own:")))
            continue;
        // Uses profileKeyOf, so keys with no profile key (type, unit, prices, stock, trackingMode)
        // always pass this test.
        const QString profileKey = profileKeyOf(key);
        if (!profileKey.isEmpty() && !shown(profileKey))
            continue; // hidden fields keep their stored values
        if (key == QLatin1String("trackingMode") && !(m_profile.batchesOn() && product))
            continue;
        // Opening stock is sent only for a new product; the low stock alert is sent for any
        // product.
        if (key == QLatin1String("openingStock") && (m_existing || !product))
            continue;
        if (key == QLatin1String("lowStockAlert") && !product)
            continue;
        const core::inventory::ItemFieldDefinition* definition = core::inventory::itemField(key);
        QString text;
        if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            text = edit->text().trimmed();
        else if (auto* box = qobject_cast<QComboBox*>(it.value()))
            text = box == m_unit ? box->currentText().trimmed() : box->currentData().toString();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(it.value()))
            text = plain->toPlainText().trimmed();
        if (key == QLatin1String("openingStock")) {
            // An empty or unreadable opening stock becomes 0.
            fields.insert(key, text.isEmpty() ? 0.0 : widgets::typedNumber(text).value_or(0));
            continue;
        }
        if (key == QLatin1String("manufactureDate") || key == QLatin1String("expiryDate")) {
            // An unchanged month and year keep the full stored date, so an edit does not shift it.
            // A changed date is parsed to the first day of the month for manufacture and the last
            // day for expiry; text that does not parse is stored as null.
            const QString stored = m_existing ? m_existing->value(definition->column).toString() : QString();
            if (!stored.isEmpty() && text == core::inventory::monthYearText(stored)) {
                fields.insert(key, stored);
            } else {
                const std::optional<QString> date = core::settings::parseMonthYearDate(
                    text, key == QLatin1String("expiryDate") ? core::settings::MonthDay::Last
                                                             : core::settings::MonthDay::First);
                fields.insert(key, date ? QJsonValue(*date) : QJsonValue(QJsonValue::Null));
            }
            continue;
        }
        // For non-text fields, an empty sale price, purchase price, tax rate or alert becomes 0,
        // and other empty numbers become null. Text that does not parse becomes 0.
        if (definition && definition->kind != core::inventory::ItemFieldKind::Text) {
            if (text.isEmpty()) {
                const bool required =
                    key == QLatin1String("salePrice") || key == QLatin1String("purchasePrice") ||
                    key == QLatin1String("taxRate") || key == QLatin1String("lowStockAlert");
                fields.insert(key, required ? QJsonValue(0.0) : QJsonValue(QJsonValue::Null));
            } else {
                fields.insert(key, widgets::typedNumber(text).value_or(0));
            }
            continue;
        }
        // Text fields, and keys without a definition, store null when empty.
        fields.insert(key, text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    }
    // Own values are added only when the form has at least one own-field input.
    if (!m_ownInputs.isEmpty()) {
        QJsonObject own;
        for (const core::settings::OwnField& field : m_ownFields) {
            QWidget* input = m_ownInputs.value(field.id);
            if (!input)
                continue;
            if (auto* check = qobject_cast<QCheckBox*>(input)) {
                own.insert(field.id, check->isChecked());
            } else if (auto* box = qobject_cast<QComboBox*>(input)) {
                const QString value = box->currentData().toString();
                // The empty choice entry becomes null.
                own.insert(field.id, value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value));
            } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
                const QString value = edit->text().trimmed();
                if (value.isEmpty())
                    own.insert(field.id, QJsonValue::Null);
                else if (field.kind == core::settings::OwnFieldKind::Number)
                    own.insert(field.id, widgets::typedNumber(value).value_or(0));
                else
                    own.insert(field.id, value);
            }
        }
        fields.insert(core::inventory::kOwnValuesKey, own);
    }
    return fields;
}

bool ItemFormDialog::submit()
{
    // Marks from the previous attempt are cleared first, so only this attempt's problems show.
    clearMarks();
    ItemFormInput input;
    input.isNew = !m_existing;
    // Opening stock and the low stock alert follow the type; every other key follows the profile
    // through profileKeyOf, so a key with no profile key always counts as shown.
    input.shown = [this](const QString& key) {
        if (key == QLatin1String("openingStock") || key == QLatin1String("lowStockAlert"))
            return currentType() == QLatin1String("product");
        return shown(profileKeyOf(key));
    };
    // Raw, untrimmed texts go to the checks, which trim them. Own inputs are gathered as text, a
    // bool or a choice value; an empty choice gives "".
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("own:")))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            input.texts.insert(it.key(), edit->text());
        else if (auto* box = qobject_cast<QComboBox*>(it.value()))
            input.texts.insert(it.key(), box == m_unit ? box->currentText() : box->currentData().toString());
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(it.value()))
            input.texts.insert(it.key(), plain->toPlainText());
    }
    for (auto it = m_ownInputs.constBegin(); it != m_ownInputs.constEnd(); ++it) {
        if (auto* check = qobject_cast<QCheckBox*>(it.value()))
            input.own.insert(it.key(), check->isChecked());
        else if (auto* box = qobject_cast<QComboBox*>(it.value()))
            input.own.insert(it.key(), box->currentData().toString());
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            input.own.insert(it.key(), edit->text());
    }
    if (const std::optional<ItemFormProblem> problem = checkItemForm(input, m_profile, m_ownFields)) {
        for (const auto& [key, message] : problem->marks)
            mark(key, message);
        if (!problem->marks.isEmpty()) {
            // The first mark chooses the tab and the focus, and More Details is opened so that the
            // marked field can be seen.
            const int tab = tabOf(problem->marks.first().first);
            m_tabs->setCurrentIndex(tab);
            if (tab == MoreTab)
                setMoreOpen(true);
            if (QWidget* first = m_fields.value(problem->marks.first().first))
                first->setFocus();
        }
        m_context.toasts.showError(toastText(problem->title, problem->description));
        return false;
    }

    // The SKU must be unique in the business, ignoring case.
    const QString sku = lineField(QStringLiteral("sku"))->text().trimmed();
    const QString before = m_existing ? m_existing->value(u"sku").toString().trimmed() : QString();
    // Only a non-empty, shown SKU that differs from the stored one (ignoring case) is looked up.
    // The edited item's id is passed to skuInUse, and a failed lookup does not block saving.
    if (!sku.isEmpty() && shown(QStringLiteral("item.sku")) &&
        sku.compare(before, Qt::CaseInsensitive) != 0) {
        const core::Result<bool> taken =
            core::inventory::skuInUse(m_context.adapter, m_context.organisation.organisationId(), sku,
                                      m_existing ? m_existing->value(u"id").toString() : QString());
        if (taken && *taken) {
            mark(QStringLiteral("sku"), invText("form.skuInUse"));
            m_tabs->setCurrentIndex(BasicTab);
            m_context.toasts.showError(invText("form.skuUnique"));
            return false;
        }
    }

    // saveItem gets the context, this dialog as parent, the edited row if any, and the collected
    // JSON.
    const core::Result<QString> saved = saveItem(m_context, this, m_existing, collect());
    if (!saved) {
        // Only an Invalid error shows its message; any other failure shows the generic title
        // alone.
        const bool ownCause = saved.error().code == QLatin1String(core::ErrorCode::Invalid);
        m_context.toasts.showError(
            toastText(invText("form.saveFailed"), ownCause ? saved.error().message : QString()));
        return false;
    }
    // An empty id with no error returns false without a toast and leaves the dialog open.
    if (saved->isEmpty())
        return false;
    // Set before accept, so hasUnsavedChanges reads false while the dialog closes.
    m_savedId = *saved;
    m_context.toasts.show(m_existing ? invText("form.updated") : invText("form.created"),
                          shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

} // namespace ui::inventory

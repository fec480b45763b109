/*
 * An add-or-edit dialog for a party whose fields lie on three tabs built by basicTab, addressTab
 * and creditTab; these run in the constructor before an existing row is loaded, since they create
 * the fields that loading fills. save clears earlier error marks, then readFields validates into
 * PartyFields, stopping at the first bad field, which it marks, reveals on its tab and focuses.
 * For a new party save adds the opening balance and calls createCustomer; for an existing one it
 * copies the fields into PartyChanges and calls updateCustomer. The credit.override permission and
 * the shelf-life row's visibility decide which optional values are read and sent. Closing goes
 * through mayReject.
 */
#include "customer_form_dialog.h"

#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/sales/customer_operations.h"
#include "sales_text.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/unsaved_changes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace ui::sales {

namespace {

// A typed number, read with the user's marks: nothing when empty, else the value; `ok` false when it does
// not read as a number or lies beyond the money bound.
std::optional<double> number(const QLineEdit* field, bool& ok)
{
    // Blank text is not an error: it returns nothing with ok true. "abc" gives nothing with ok
    // false, and "12" gives 12 with ok true.
    const QString typed = field->text().trimmed();
    ok = true;
    if (typed.isEmpty())
        return std::nullopt;
    const std::optional<double> value = widgets::typedAmount(typed);
    ok = value.has_value();
    return value;
}

QLabel* help(const QString& line, QWidget* parent)
{
    auto* label = new QLabel(line, parent);
    // The statHint object name gives help lines their own style.
    label->setObjectName(QStringLiteral("statHint"));
    label->setWordWrap(true);
    return label;
}

QLineEdit* lineEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

CustomerFormDialog::CustomerFormDialog(shell::AppContext& context, std::optional<host::Row> existing,
                                       QWidget* parent)
    : QDialog(parent), m_context(context), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("customerForm"));
    setModal(true);
    // Read before the tabs are built, because creditTab uses it to enable or disable the limit
    // field.
    m_mayEditLimit = m_context.organisation.can(QStringLiteral("credit.override"));
    const bool editing = m_existing.has_value();
    setWindowTitle(editing ? text("customers:form.editTitle") : text("customers:form.addTitle"));

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitle =
        new QLabel(editing ? text("customers:form.editDescription",
                                  {{QStringLiteral("name"), m_existing->value(u"name").toString()}})
                           : text("customers:form.addDescription"),
                   this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("customerTabs"));
    // Tab titles treat "&" as a mnemonic mark: double it to show it.
    auto tabTitle = [](const char* key) { return text(key).replace(QLatin1Char('&'), QStringLiteral("&&")); };
    m_tabs->addTab(basicTab(), tabTitle("customers:form.tabs.basic"));
    m_tabs->addTab(addressTab(), tabTitle("customers:form.tabs.address"));
    m_tabs->addTab(creditTab(), tabTitle("customers:form.tabs.credit"));

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto* cancel = new QPushButton(text("customers:form.cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    m_save = new QPushButton(editing ? text("customers:form.update") : text("customers:form.add"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &CustomerFormDialog::save);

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
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    resize(560, 520);

    if (editing) {
        const host::Row& row = *m_existing;
        m_name->setText(row.value(u"name").toString());
        // findData gives -1 for an unknown type, and qMax turns that into the first entry,
        // "customer".
        m_type->setCurrentIndex(qMax(0, m_type->findData(row.value(u"type").toString())));
        m_phone->setText(row.value(u"phone").toString());
        m_email->setText(row.value(u"email").toString());
        m_address->setText(row.value(u"address").toString());
        m_city->setText(row.value(u"city").toString());
        m_state->setText(row.value(u"state").toString());
        m_zip->setText(row.value(u"zip_code").toString());
        m_taxId->setText(row.value(u"tax_id").toString());
        auto numberText = [&](const char16_t* column) {
            const QVariant value = row.value(QStringView(column));
            // A null column leaves the field blank rather than showing 0; other numbers are
            // written with at most three decimals.
            return value.isNull() ? QString() : widgets::inputText(value.toDouble(), 3);
        };
        m_shelfLife->setText(numberText(u"min_shelf_life_months"));
        m_creditLimit->setText(numberText(u"credit_limit"));
        m_creditDays->setText(numberText(u"credit_days"));
        m_notes->setPlainText(row.value(u"notes").toString());
    }
    // Run after the type is loaded, so the shelf-life row matches it; later type changes rerun it
    // through the signal.
    updateShelfLifeRow();
    m_name->setFocus();
    widgets::askBeforeDiscarding(this, m_save);
}

void CustomerFormDialog::reject()
{
    // When mayReject says no, the dialog stays open with the edits kept.
    if (widgets::mayReject(this))
        QDialog::reject();
}

QWidget* CustomerFormDialog::basicTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_name = lineEdit(QStringLiteral("nameField"), page);
    m_name->setMaxLength(100);
    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("typeBox"));
    m_type->addItem(text("customers:form.typeCustomer"), QStringLiteral("customer"));
    m_type->addItem(text("customers:form.typeSupplier"), QStringLiteral("supplier"));
    m_type->addItem(text("customers:form.typeBoth"), QStringLiteral("both"));
    // Changing the type can show or hide the shelf-life row.
    connect(m_type, &QComboBox::currentIndexChanged, this, &CustomerFormDialog::updateShelfLifeRow);
    m_phone = lineEdit(QStringLiteral("phoneField"), page);
    m_email = lineEdit(QStringLiteral("emailField"), page);
    form->addRow(text("customers:form.name"), m_name);
    form->addRow(text("customers:form.type"), m_type);
    form->addRow(text("customers:form.phone"), m_phone);
    form->addRow(text("customers:form.email"), m_email);
    m_opening = lineEdit(QStringLiteral("openingField"), page);
    widgets::makeAmountInput(m_opening);
    // The opening balance is offered only for a new party; when editing, the field exists but is
    // hidden and save never reads it.
    if (!m_existing) {
        auto* box = new QWidget(page);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_opening);
        column->addWidget(help(text("customers:form.openingBalanceHelp"), box));
        form->addRow(text("customers:form.openingBalance"), box);
    } else {
        m_opening->hide();
    }
    return page;
}

QWidget* CustomerFormDialog::addressTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_address = lineEdit(QStringLiteral("addressField"), page);
    m_address->setMaxLength(500);
    m_city = lineEdit(QStringLiteral("cityField"), page);
    m_city->setMaxLength(50);
    m_state = lineEdit(QStringLiteral("stateField"), page);
    m_state->setMaxLength(50);
    m_zip = lineEdit(QStringLiteral("zipField"), page);
    m_zip->setMaxLength(10);
    m_taxId = lineEdit(QStringLiteral("taxIdField"), page);
    m_taxId->setMaxLength(50);
    form->addRow(text("customers:form.address"), m_address);
    form->addRow(text("customers:form.city"), m_city);
    form->addRow(text("customers:form.state"), m_state);
    form->addRow(text("customers:form.zipCode"), m_zip);
    form->addRow(text("customers:form.taxId"), m_taxId);

    // The label sits inside the row widget so hiding the row hides the label too; addRow with one
    // widget spans both form columns.
    m_shelfLifeRow = new QWidget(page);
    auto* column = new QVBoxLayout(m_shelfLifeRow);
    column->setContentsMargins(0, 8, 0, 0);
    auto* label = new QLabel(text("customers:form.shelfLife"), m_shelfLifeRow);
    m_shelfLife = lineEdit(QStringLiteral("shelfLifeField"), m_shelfLifeRow);
    // The buddy lets the label's mnemonic move focus to the field.
    label->setBuddy(m_shelfLife);
    column->addWidget(label);
    column->addWidget(m_shelfLife);
    column->addWidget(help(text("customers:form.shelfLifeHelp"), m_shelfLifeRow));
    form->addRow(m_shelfLifeRow);
    return page;
}

QWidget* CustomerFormDialog::creditTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_creditLimit = lineEdit(QStringLiteral("creditLimitField"), page);
    widgets::makeAmountInput(m_creditLimit);
    // Without permission the field is disabled, readFields skips it and an update leaves the limit
    // out of the changes.
    m_creditLimit->setEnabled(m_mayEditLimit);
    m_creditDays = lineEdit(QStringLiteral("creditDaysField"), page);
    m_notes = new QPlainTextEdit(page);
    m_notes->setObjectName(QStringLiteral("notesField"));
    // Tab moves focus onward instead of typing a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(90);
    auto withHelp = [&](QWidget* field, const char* key) {
        auto* box = new QWidget(page);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(field);
        column->addWidget(help(text(key), box));
        return box;
    };
    form->addRow(text("customers:form.creditLimit"),
                 withHelp(m_creditLimit, "customers:form.creditLimitHelp"));
    form->addRow(text("customers:form.creditDays"), withHelp(m_creditDays, "customers:form.creditDaysHelp"));
    form->addRow(text("customers:form.notes"), m_notes);
    return page;
}

void CustomerFormDialog::updateShelfLifeRow()
{
    bool shown = false;
    // With no profile the row stays hidden; it shows only for a pharmacy with batches on and a
    // type of customer or both.
    if (m_context.profile) {
        const auto& profile = m_context.profile->profile();
        shown = profile.businessType() == QStringLiteral("pharmacy") && profile.batchesOn() &&
                m_type->currentData().toString() != QLatin1String("supplier");
    }
    m_shelfLifeRow->setVisible(shown);
}

QString CustomerFormDialog::errorText() const
{
    // Empty while the label is hidden, so text left over after clearErrors is not reported.
    return m_error->isVisible() ? m_error->text() : QString();
}

void CustomerFormDialog::showError(QWidget* field, const QString& message)
{
    m_error->setText(message);
    m_error->show();
    if (field) {
        // Every tab is checked, and the one containing the field becomes current so the focused
        // field is visible.
        for (int tab = 0; tab < m_tabs->count(); ++tab) {
            if (m_tabs->widget(tab)->isAncestorOf(field))
                m_tabs->setCurrentIndex(tab);
        }
        // The style is unpolished and polished again so style rules keyed on the invalid property
        // apply at once.
        field->setProperty("invalid", true);
        field->style()->unpolish(field);
        field->style()->polish(field);
        field->setFocus();
    }
}

void CustomerFormDialog::clearErrors()
{
    m_error->hide();
    // Only line edits are reset, since showError is only ever given line edits here or nullptr.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        if (field->property("invalid").toBool()) {
            field->setProperty("invalid", false);
            field->style()->unpolish(field);
            field->style()->polish(field);
        }
    }
}

std::optional<core::sales::PartyFields> CustomerFormDialog::readFields()
{
    core::sales::PartyFields fields;
    fields.name = m_name->text();
    fields.type = m_type->currentData().toString();
    fields.phone = m_phone->text();
    fields.email = m_email->text();
    fields.address = m_address->text();
    fields.city = m_city->text();
    fields.state = m_state->text();
    fields.zipCode = m_zip->text();
    fields.taxId = m_taxId->text();
    fields.notes = m_notes->toPlainText();

    // Checks run in order name, email, shelf life, credit limit, credit days; the first failure
    // returns nothing.
    if (fields.name.trimmed().isEmpty()) {
        showError(m_name, text("customers:form.errors.nameRequired"));
        return std::nullopt;
    }
    // A blank email is allowed; only a typed one must read as an address.
    if (!fields.email.trimmed().isEmpty() && !core::sales::isEmailAddress(fields.email.trimmed())) {
        showError(m_email, text("customers:form.errors.invalidEmail"));
        return std::nullopt;
    }
    bool ok = true;
    // The shelf-life value is read only while its row is visible; otherwise minShelfLifeMonths
    // stays unset.
    if (m_shelfLifeRow->isVisible()) {
        const std::optional<double> months = number(m_shelfLife, ok);
        // Whole months from 0 to 120: "6" passes, while "6.5", "121" or "-1" fail.
        if (!ok || (months && (*months != std::floor(*months) || *months < 0 || *months > 120))) {
            showError(m_shelfLife, text("customers:form.errors.shelfLife"));
            return std::nullopt;
        }
        fields.minShelfLifeMonths = months ? std::optional<int>(int(*months)) : std::nullopt;
    }
    if (m_mayEditLimit) {
        // number resets ok to true on each call, so an earlier result cannot leak into this check.
        fields.creditLimit = number(m_creditLimit, ok);
        // Zero passes; only negatives and unreadable text fail.
        if (!ok || (fields.creditLimit && *fields.creditLimit < 0)) {
            showError(m_creditLimit, text("customers:form.errors.creditLimit"));
            return std::nullopt;
        }
    }
    const std::optional<double> days = number(m_creditDays, ok);
    // Whole days from 0 to 365: "30" passes, "30.5" or "400" fail.
    if (!ok || (days && (*days != std::floor(*days) || *days < 0 || *days > 365))) {
        showError(m_creditDays, text("customers:form.errors.creditDays"));
        return std::nullopt;
    }
    fields.creditDays = days ? std::optional<int>(int(*days)) : std::nullopt;
    return fields;
}

bool CustomerFormDialog::save()
{
    clearErrors();
    const std::optional<core::sales::PartyFields> fields = readFields();
    if (!fields)
        return false;
    const QString organisationId = m_context.organisation.organisationId();
    core::Status status;
    if (!m_existing) {
        // The opening balance is read here, not in readFields, because only a new party has one.
        core::sales::NewParty party{*fields, std::nullopt};
        bool ok = true;
        party.openingBalance = number(m_opening, ok);
        // A blank opening balance is allowed; only unreadable text or a value beyond the bound
        // fails.
        if (!ok) {
            showError(m_opening, text("customers:form.errors.openingBalance"));
            return false;
        }
        const core::Result<QString> id =
            core::sales::createCustomer(m_context.adapter, organisationId, party);
        // The new id is kept for the caller only when creation succeeds.
        if (id)
            m_savedId = *id;
        else
            status = id.error();
    } else {
        const core::sales::PartyFields& f = *fields;
        core::sales::PartyChanges changes;
        changes.name = f.name;
        changes.type = f.type;
        changes.phone = f.phone;
        changes.email = f.email;
        changes.address = f.address;
        changes.city = f.city;
        changes.state = f.state;
        changes.zipCode = f.zipCode;
        changes.taxId = f.taxId;
        changes.notes = f.notes;
        changes.creditDays = f.creditDays;
        // The limit and shelf life go into the changes only when they were read, so otherwise they
        // stay unset.
        if (m_mayEditLimit)
            changes.creditLimit = f.creditLimit;
        if (m_shelfLifeRow->isVisible())
            changes.minShelfLifeMonths = f.minShelfLifeMonths;
        // The id is taken from the existing row before the update, so m_savedId holds it even when
        // the update fails.
        m_savedId = m_existing->value(u"id").toString();
        status = core::sales::updateCustomer(m_context.adapter, organisationId, m_savedId, changes);
    }
    if (!status) {
        // Invalid and Refused errors show their own message both inline and as a toast; any other
        // error shows the generic save-failed text.
        const bool shown =
            status.error().is(core::ErrorCode::Invalid) || status.error().is(core::ErrorCode::Refused);
        showError(nullptr, shown ? status.message() : text("customers:toasts.saveFailed"));
        m_context.toasts.show(shown ? status.message() : text("customers:toasts.saveFailed"),
                              shell::ToastOverlay::Kind::Error);
        return false;
    }
    m_context.toasts.show(m_existing ? text("customers:toasts.updated") : text("customers:toasts.created"),
                          shell::ToastOverlay::Kind::Success);
    // Accepts only after a successful write and its toast.
    accept();
    return true;
}

} // namespace ui::sales

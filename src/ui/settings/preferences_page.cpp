/*
 * Builds the preferences page: a header with a save button above a scrolling body of sections for
 * appearance, date and number format, default values, print settings and the receipt printer card.
 * The constructor reads the user's stored preferences through the adapter, and fill copies them
 * into the controls and into m_loaded. formPreferences reads the controls back over a copy of
 * m_loaded, so fields without a control keep their loaded values. save writes those values and
 * makes them the new m_loaded, the baseline hasUnsavedChanges compares against. Right-to-left
 * layout and payment terms bypass this path and go to the device store the moment they change.
 */
#include "preferences_page.h"

#include "ui/settings/receipt_printer_card.h"

#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "host/device_store.h"
#include "language_picker.h"
#include "settings_scroll_area.h"
#include "settings_section.h"
#include "ui/shell/app_context.h"
#include "ui/shell/language_switch.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/toggle_switch.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

Q_LOGGING_CATEGORY(lcPreferencesPage, "korvane.settings.preferences")

QString text(const char* key)
{
    return core::i18n::text(QLatin1String(key));
}

// Finds the item whose data equals value; when none matches, the box keeps its current item, so an
// unknown stored value leaves the earlier selection in place.
void select(QComboBox* box, const QVariant& value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Created without a parent; the section that adds it takes ownership.
QComboBox* comboBox(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    return box;
}

// A switch with a line under it.
QWidget* switchRow(widgets::ToggleSwitch* toggle, const QString& hint)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(toggle);
    // An empty hint adds no label, which is how the print switches get bare rows.
    if (!hint.isEmpty()) {
        auto* line = new QLabel(hint);
        line->setObjectName(QStringLiteral("footnote"));
        line->setWordWrap(true);
        line->setIndent(52);
        column->addWidget(line);
    }
    return row;
}

widgets::ToggleSwitch* toggle(const char* name, const QString& label)
{
    auto* toggle = new widgets::ToggleSwitch(label);
    toggle->setObjectName(QLatin1String(name));
    return toggle;
}

} // namespace

// Key for the chosen payment terms in the device store; they are not part of the user preferences
// that save writes.
QString PreferencesPage::paymentTermsKey()
{
    return QStringLiteral("korvane.paymentTermsText");
}

PreferencesPage::PreferencesPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("preferencesPage"));
    const auto& member = m_context.organisation.member();
    // Without a member the user id stays empty.
    m_userId = member ? member->userId : QString();

    auto* header = new widgets::PageHeader(text("settings:preferences.title"),
                                           text("settings:preferences.description"), this);
    m_save = header->addButton(text("settings:preferences.save"), true);
    m_save->setObjectName(QStringLiteral("savePreferences"));
    connect(m_save, &QPushButton::clicked, this, &PreferencesPage::save);

    auto* body = new QWidget;

    // Appearance.
    auto* appearance = new SettingsSection(text("settings:preferences.appearance.title"),
                                           text("settings:preferences.appearance.description"), body);
    auto* themes = new QWidget;
    auto* themeRow = new QHBoxLayout(themes);
    themeRow->setContentsMargins(0, 0, 0, 0);
    themeRow->setSpacing(8);
    // Exclusive, so checking one theme unchecks the others and formPreferences finds at most one
    // checked button.
    m_themeGroup = new QButtonGroup(this);
    m_themeGroup->setExclusive(true);
    for (const char* theme : {"light", "dark", "system"}) {
        auto* button = new QPushButton(
            core::i18n::text(QStringLiteral("settings:preferences.appearance.") + QLatin1String(theme)),
            themes);
        button->setObjectName(QStringLiteral("theme-") + QLatin1String(theme));
        button->setCheckable(true);
        m_themeGroup->addButton(button);
        m_themes.insert(QLatin1String(theme), button);
        themeRow->addWidget(button);
        // The chosen one reads as the primary button.
        connect(button, &QPushButton::toggled, button, [button](bool on) {
            button->setProperty("primary", on);
            button->style()->unpolish(button);
            button->style()->polish(button);
        });
    }
    themeRow->addStretch(1);
    appearance->addField(text("settings:preferences.appearance.theme"), themes, QString(), true);
    appearance->addField(text("settings:language.label"), new LanguagePicker(m_context),
                         text("settings:language.hint"));
    m_compact = toggle("compactMode", text("settings:preferences.appearance.compact"));
    appearance->addWidget(switchRow(m_compact, text("settings:preferences.appearance.compactHint")));
    m_rightToLeft = toggle("rightToLeftLayout", text("settings:preferences.appearance.rtl"));
    // Read from and written to the device store at once, outside the saved preferences, so save
    // never touches it.
    m_rightToLeft->setChecked(shell::rightToLeftLayoutChosen(m_context.device));
    appearance->addWidget(switchRow(m_rightToLeft, text("settings:preferences.appearance.rtlHint")));
    connect(m_rightToLeft, &widgets::ToggleSwitch::toggled, this,
            [this](bool on) { shell::setRightToLeftLayout(m_context.device, on); });

    // Date and number format.
    auto* format = new SettingsSection(text("settings:preferences.format.title"),
                                       text("settings:preferences.format.description"), body);
    m_dateFormat = comboBox("dateFormat");
    // A fixed sample date is shown in each format's item so the formats can be told apart.
    const QDate christmas(2024, 12, 25);
    for (auto dateFormat : {core::i18n::DateFormat::DayMonthYear, core::i18n::DateFormat::MonthDayYear,
                            core::i18n::DateFormat::YearMonthDay, core::i18n::DateFormat::DayMonthNameYear}) {
        // The item data is the format's name, which fill selects by and formPreferences stores.
        const QString name = core::i18n::dateFormatText(dateFormat);
        m_dateFormat->addItem(name + QStringLiteral(" (") + core::i18n::formatDate(christmas, dateFormat) +
                                  QLatin1Char(')'),
                              name);
    }
    m_decimalSeparator = comboBox("decimalSeparator");
    m_decimalSeparator->addItem(text("settings:preferences.format.period"), QStringLiteral("."));
    m_decimalSeparator->addItem(text("settings:preferences.format.comma"), QStringLiteral(","));
    m_thousandsSeparator = comboBox("thousandsSeparator");
    m_thousandsSeparator->addItem(text("settings:preferences.format.comma"), QStringLiteral(","));
    m_thousandsSeparator->addItem(text("settings:preferences.format.period"), QStringLiteral("."));
    m_thousandsSeparator->addItem(text("settings:preferences.format.space"), QStringLiteral(" "));
    m_decimalPlaces = comboBox("decimalPlaces");
    for (int places = 0; places <= 3; ++places)
        m_decimalPlaces->addItem(QString::number(places), places);
    format->addField(text("settings:preferences.format.dateFormat"), m_dateFormat);
    format->addField(text("settings:preferences.format.decimalPlaces"), m_decimalPlaces);
    format->addField(text("settings:preferences.format.decimalSeparator"), m_decimalSeparator);
    format->addField(text("settings:preferences.format.thousandsSeparator"), m_thousandsSeparator);
    m_example = new QLabel;
    m_example->setObjectName(QStringLiteral("pageSubtitle"));
    format->addWidget(m_example);
    // Any change in these four boxes refreshes the example line; the selects in fill trigger it
    // too, and fill calls showExample again once every control is set.
    for (QComboBox* box : {m_dateFormat, m_decimalSeparator, m_thousandsSeparator, m_decimalPlaces})
        connect(box, &QComboBox::currentIndexChanged, this, &PreferencesPage::showExample);

    // Default values.
    auto* defaults = new SettingsSection(text("settings:preferences.defaults.title"),
                                         text("settings:preferences.defaults.description"), body);
    m_invoiceTerms = comboBox("invoiceTerms");
    // The data holds the day count as an int, matched by fill against defaultInvoiceTerms.
    for (int days : {7, 14, 15, 30, 45, 60, 90})
        m_invoiceTerms->addItem(
            core::i18n::pluralText(QStringLiteral("settings:preferences.defaults.days"), days), days);
    m_paymentTerms = comboBox("paymentTerms");
    // The data is an untranslated label ("Due on Receipt", "Net 7" and so on), so the stored value
    // does not depend on the interface language.
    m_paymentTerms->addItem(text("settings:preferences.defaults.dueOnReceipt"),
                            QStringLiteral("Due on Receipt"));
    for (int days : {7, 15, 30, 45, 60}) {
        m_paymentTerms->addItem(core::i18n::text(QStringLiteral("settings:preferences.defaults.net"),
                                                 {{QStringLiteral("days"), QString::number(days)}}),
                                QString(QStringLiteral("Net ") + QString::number(days)));
    }
    const QString paymentTerms = m_context.device.text(paymentTermsKey());
    // With nothing stored, "Net 30" is selected.
    select(m_paymentTerms, paymentTerms.isEmpty() ? QStringLiteral("Net 30") : paymentTerms);
    // activated fires only on a user's choice, not on the select above, so opening the page never
    // writes the default back.
    connect(m_paymentTerms, &QComboBox::activated, this,
            [this] { m_context.device.set(paymentTermsKey(), m_paymentTerms->currentData().toString()); });
    defaults->addField(text("settings:preferences.defaults.invoiceTerms"), m_invoiceTerms);
    defaults->addField(text("settings:preferences.defaults.paymentTerms"), m_paymentTerms,
                       text("settings:preferences.defaults.paymentTermsHint"));
    m_autoSave = toggle("autoSave", text("settings:preferences.defaults.autoSave"));
    defaults->addWidget(switchRow(m_autoSave, text("settings:preferences.defaults.autoSaveHint")));

    // Print settings.
    auto* print = new SettingsSection(text("settings:preferences.print.title"),
                                      text("settings:preferences.print.description"), body);
    m_paperSize = comboBox("paperSize");
    for (const char* paper : {"A4", "A5", "Letter", "Legal"})
        m_paperSize->addItem(QLatin1String(paper), QLatin1String(paper));
    print->addField(text("settings:preferences.print.paperSize"), m_paperSize);
    // Each print switch is kept in m_print under its name; fill and formPreferences look up
    // exactly these three names.
    for (const char* name : {"showLogo", "showSignature", "showTerms"}) {
        auto* toggle = ui::settings::toggle(
            name, core::i18n::text(QStringLiteral("settings:preferences.print.") + QLatin1String(name)));
        m_print.insert(QLatin1String(name), toggle);
        print->addWidget(switchRow(toggle, QString()));
    }

    m_loadError = new QLabel(text("settings:preferences.loadFailed"), body);
    m_loadError->setObjectName(QStringLiteral("errorBox"));
    m_loadError->hide();

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(16);
    column->addWidget(m_loadError);
    column->addWidget(appearance);
    column->addWidget(format);
    column->addWidget(defaults);
    column->addWidget(print);
    column->addWidget(new ReceiptPrinterCard(m_context, body));
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 0);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(body, this), 1);

    // Read synchronously while the page is built.
    const core::Result<core::settings::StoredPreferences> stored =
        core::settings::readUserPreferences(m_context.adapter, m_userId);
    // On a failed read the page shows its error, fills defaults and disables save;
    // hasUnsavedChanges and save both check that button, so nothing is then written over the
    // stored values.
    if (!stored) {
        qCWarning(lcPreferencesPage) << "Preferences not read:" << stored.error().message;
        m_loadError->show();
        m_save->setEnabled(false);
        fill(core::settings::UserPreferences());
    } else {
        fill(stored->preferences);
    }
    // Focus goes to the loaded theme's button; if that theme is not one of the three, value
    // returns nullptr and no proxy is set.
    setFocusProxy(m_themes.value(m_loaded.theme));
}

void PreferencesPage::fill(const core::settings::UserPreferences& preferences)
{
    m_loaded = preferences;
    // An unknown theme leaves the theme buttons as they were.
    if (QPushButton* theme = m_themes.value(preferences.theme))
        theme->setChecked(true);
    m_compact->setChecked(preferences.compactMode);
    select(m_dateFormat, preferences.dateFormat);
    select(m_decimalSeparator, preferences.decimalSeparator);
    select(m_thousandsSeparator, preferences.thousandsSeparator);
    select(m_decimalPlaces, preferences.decimalPlaces);
    select(m_invoiceTerms, preferences.defaultInvoiceTerms);
    m_autoSave->setChecked(preferences.autoSave);
    select(m_paperSize, preferences.printSettings.paperSize);
    m_print.value(QStringLiteral("showLogo"))->setChecked(preferences.printSettings.showLogo);
    m_print.value(QStringLiteral("showSignature"))->setChecked(preferences.printSettings.showSignature);
    m_print.value(QStringLiteral("showTerms"))->setChecked(preferences.printSettings.showTerms);
    showExample();
}

core::settings::UserPreferences PreferencesPage::formPreferences() const
{
    // Starting from m_loaded keeps fields such as dashboardWidgets, which have no control on this
    // page.
    core::settings::UserPreferences preferences = m_loaded;
    // If no theme button is checked, the loaded theme stays.
    for (auto it = m_themes.cbegin(); it != m_themes.cend(); ++it) {
        if (it.value()->isChecked())
            preferences.theme = it.key();
    }
    preferences.compactMode = m_compact->isChecked();
    preferences.dateFormat = m_dateFormat->currentData().toString();
    preferences.decimalSeparator = m_decimalSeparator->currentData().toString();
    preferences.thousandsSeparator = m_thousandsSeparator->currentData().toString();
    preferences.decimalPlaces = m_decimalPlaces->currentData().toInt();
    preferences.defaultInvoiceTerms = m_invoiceTerms->currentData().toInt();
    preferences.autoSave = m_autoSave->isChecked();
    preferences.printSettings.paperSize = m_paperSize->currentData().toString();
    preferences.printSettings.showLogo = m_print.value(QStringLiteral("showLogo"))->isChecked();
    preferences.printSettings.showSignature = m_print.value(QStringLiteral("showSignature"))->isChecked();
    preferences.printSettings.showTerms = m_print.value(QStringLiteral("showTerms"))->isChecked();
    return preferences;
}

bool PreferencesPage::hasUnsavedChanges() const
{
    // While save is disabled after a failed load, no unsaved changes are reported.
    return m_save->isEnabled() && !(formPreferences() == m_loaded);
}

void PreferencesPage::showExample()
{
    const core::settings::UserPreferences preferences = formPreferences();
    // Currency and locale come from the current screen format; only the page's date and number
    // choices are applied to the sample.
    const core::i18n::FormatSettings current = widgets::screenFormat();
    const core::i18n::FormatSettings settings =
        core::settings::screenFormatFor(preferences, current.currency, current.locale);
    // The sample amount has seven integer digits and three decimals, so both separators and the
    // rounding to 0 to 3 places show.
    m_example->setText(core::i18n::text(
        QStringLiteral("settings:preferences.format.example"),
        {{QStringLiteral("amount"), core::i18n::formatCurrency(1234567.891, settings)},
         {QStringLiteral("date"), core::i18n::formatDate(QDate(2024, 12, 25), settings.dateFormat)}}));
}

bool PreferencesPage::save()
{
    if (!m_save->isEnabled())
        return false;
    const core::settings::UserPreferences preferences = formPreferences();
    // Every preference is sent, including dashboardWidgets carried over from m_loaded, not only
    // the ones that changed.
    const QJsonObject changes{
        {QStringLiteral("theme"), preferences.theme},
        {QStringLiteral("dateFormat"), preferences.dateFormat},
        {QStringLiteral("decimalSeparator"), preferences.decimalSeparator},
        {QStringLiteral("thousandsSeparator"), preferences.thousandsSeparator},
        {QStringLiteral("decimalPlaces"), preferences.decimalPlaces},
        {QStringLiteral("compactMode"), preferences.compactMode},
        {QStringLiteral("autoSave"), preferences.autoSave},
        {QStringLiteral("defaultInvoiceTerms"), preferences.defaultInvoiceTerms},
        {QStringLiteral("dashboardWidgets"), QJsonArray::fromStringList(preferences.dashboardWidgets)},
        {QStringLiteral("printSettings"), preferences.printSettings.toJson()},
    };
    // Synchronous; on failure m_loaded stays as it was, so the edits still count as unsaved.
    const core::Status saved = core::settings::updateUserPreferences(m_context.adapter, m_userId, changes);
    if (!saved) {
        qCWarning(lcPreferencesPage) << "Preferences not saved:" << saved.message();
        m_context.toasts.showError(text("settings:preferences.saveFailed"));
        return false;
    }
    // Only after a successful write do the form's values become the baseline for
    // hasUnsavedChanges.
    m_loaded = preferences;
    m_context.toasts.show(text("settings:preferences.saved"), shell::ToastOverlay::Kind::Success);
    return true;
}

void PreferencesPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The side margins follow the width, while the top stays 24 and the bottom 0 as set in the
    // constructor.
    const int side = settingsSideMargin(width());
    layout()->setContentsMargins(side, 24, side, 0);
}

} // namespace ui::settings

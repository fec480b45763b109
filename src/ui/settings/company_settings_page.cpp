/*
 * Builds the company settings form, fills it once from a live query of the organisation's stored
 * settings row, and writes changes back. The constructor lays out the sections, fixes the tab
 * order and starts the query. onRows fills every field on the first finished result, and on every
 * result it refreshes only the logo preview. formRecord reads the widgets into a flat record; save
 * compares that record with m_snapshot and sends only the difference, while hasUnsavedChanges
 * compares it with m_shown. The logo bypasses the form: chooseLogo shrinks a picked file and
 * writeLogo stores it (or an empty string, to remove it) straight away.
 */
#include "company_settings_page.h"

#include "core/data/changed_fields.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currencies.h"
#include "core/identity/organisation_context.h"
#include "core/settings/company_settings.h"
#include "core/settings/time_zones.h"
#include "settings_scroll_area.h"
#include "settings_section.h"
#include "settings_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/image_shrinker.h"
#include "ui/widgets/page_header.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

// Used for the warnings about failed saves and for the info line when a picked logo is refused.
Q_LOGGING_CATEGORY(lcCompanyPage, "korvane.settings.company")

constexpr int kLogoSide = 600;
// Longest side in pixels and byte budget handed to shrinkImage for a picked logo. The file itself
// is first checked against kLogoFileLimit.
constexpr int kLogoBudget = 150'000;
// Logical size of the logo preview. The preview label is 16 pixels larger each way, so a scaled
// logo never touches its edges.
constexpr int kPreviewSide = 96;

// The optional texts of the form, in the order of their fields.
const char* const kOptionalTexts[] = {
    "legalName",         "taxId",          "ein",          "addressStreet", "addressCity",   "addressState",
    "addressPostalCode", "addressCountry", "contactPhone", "contactEmail",  "contactWebsite"};

// Leaves the current choice untouched when no item carries the value, because findData then
// answers -1.
void selectData(QComboBox* box, const QVariant& value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

// The Save button stays disabled until onRows has filled the form, so neither a click nor Enter
// can write a record built from empty widgets.
CompanySettingsPage::CompanySettingsPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("companySettings"));

    auto* header =
        new widgets::PageHeader(text("settings:company.title"), text("settings:company.description"), this);
    m_save = header->addButton(text("settings:company.save"), true);
    m_save->setObjectName(QStringLiteral("saveCompany"));
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &CompanySettingsPage::save);

    auto* body = new QWidget;

    // Business information: the name first, so it takes the focus.
    auto* basic = new SettingsSection(text("settings:company.basic.title"),
                                      text("settings:company.basic.description"), body);
    // Every text field is made through addText, which registers it in m_texts under its record
    // field. The tab order, onRows and formRecord all find the fields by those keys.
    auto* name = addText(QStringLiteral("name"));
    m_nameError = new QLabel(text("settings:company.basic.nameRequired"));
    m_nameError->setObjectName(QStringLiteral("errorMessage"));
    m_nameError->hide();
    auto* nameBox = new QWidget;
    auto* nameColumn = new QVBoxLayout(nameBox);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(2);
    nameColumn->addWidget(name);
    nameColumn->addWidget(m_nameError);
    // The label carries a star to mark the field as required. The buddy still points at the line
    // edit rather than its wrapping box, so the label's mnemonic focuses the text itself.
    basic->addField(text("settings:company.basic.name") + QStringLiteral(" *"), nameBox)->setBuddy(name);
    name->setAccessibleName(text("settings:company.basic.name"));
    basic->addField(text("settings:company.basic.legalName"), addText(QStringLiteral("legalName")));
    basic->addField(text("settings:company.basic.taxId"),
                    addText(QStringLiteral("taxId"), "settings:company.basic.registrationPlaceholder"));
    basic->addField(text("settings:company.basic.ein"),
                    addText(QStringLiteral("ein"), "settings:company.basic.registrationPlaceholder"));
    // The required-name error shown by save disappears as soon as the person types in the field.
    connect(name, &QLineEdit::textEdited, m_nameError, &QWidget::hide);

    // Logo.
    auto* logo = new SettingsSection(text("settings:company.logo.title"),
                                     text("settings:company.logo.description"), body);
    m_logoPreview = new QLabel;
    m_logoPreview->setObjectName(QStringLiteral("logoPreview"));
    m_logoPreview->setFixedSize(kPreviewSide + 16, kPreviewSide + 16);
    m_logoPreview->setAlignment(Qt::AlignCenter);
    m_logoPreview->setWordWrap(true);
    m_uploadLogo = new QPushButton(text("settings:company.logo.upload"));
    m_uploadLogo->setObjectName(QStringLiteral("uploadLogo"));
    // Wide enough for either of its texts, so the row does not jump when a logo arrives.
    m_uploadLogo->setMinimumWidth(
        std::max(m_uploadLogo->fontMetrics().horizontalAdvance(text("settings:company.logo.upload")),
                 m_uploadLogo->fontMetrics().horizontalAdvance(text("settings:company.logo.change"))) +
        40);
    m_removeLogo = new QPushButton(text("settings:company.logo.remove"));
    m_removeLogo->setObjectName(QStringLiteral("removeLogo"));
    connect(m_uploadLogo, &QPushButton::clicked, this, &CompanySettingsPage::chooseLogo);
    // Removing writes an empty logo straight away. Like an upload, this bypasses Save.
    connect(m_removeLogo, &QPushButton::clicked, this, [this] { writeLogo(QString()); });
    auto* hint = new QLabel(text("settings:company.logo.hint"));
    hint->setObjectName(QStringLiteral("footnote"));
    hint->setWordWrap(true);
    auto* logoRow = new QWidget;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_uploadLogo);
    buttons->addWidget(m_removeLogo);
    buttons->addStretch(1);
    auto* logoSide = new QVBoxLayout;
    logoSide->addStretch(1);
    logoSide->addLayout(buttons);
    logoSide->addWidget(hint);
    logoSide->addStretch(1);
    auto* logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->setSpacing(20);
    logoLayout->addWidget(m_logoPreview);
    logoLayout->addLayout(logoSide, 1);
    logo->addWidget(logoRow);

    // Address and contact.
    auto* address = new SettingsSection(text("settings:company.address.title"), QString(), body);
    address->addField(text("settings:company.address.street"), addText(QStringLiteral("addressStreet")),
                      QString(), true);
    address->addField(text("settings:company.address.city"), addText(QStringLiteral("addressCity")));
    address->addField(text("settings:company.address.state"), addText(QStringLiteral("addressState")));
    address->addField(text("settings:company.address.postalCode"),
                      addText(QStringLiteral("addressPostalCode")));
    address->addField(text("settings:company.address.country"), addText(QStringLiteral("addressCountry")));

    auto* contact = new SettingsSection(text("settings:company.contact.title"), QString(), body);
    contact->addField(text("settings:company.contact.phone"), addText(QStringLiteral("contactPhone")));
    contact->addField(text("settings:company.contact.email"), addText(QStringLiteral("contactEmail")));
    contact->addField(text("settings:company.contact.website"), addText(QStringLiteral("contactWebsite")),
                      QString(), true);

    // Currency, time zone and financial year.
    auto* regional = new SettingsSection(text("settings:company.regional.title"),
                                         text("settings:company.regional.description"), body);
    m_currency = new QComboBox;
    m_currency->setObjectName(QStringLiteral("currency"));
    // Each entry shows the code, name and symbol through the catalogue text, but carries only the
    // code as its data. That code is what formRecord reads back.
    for (const core::i18n::Currency& currency : core::i18n::currencies()) {
        m_currency->addItem(core::i18n::text(QStringLiteral("settings:company.regional.currencyOption"),
                                             {{QStringLiteral("code"), currency.code},
                                              {QStringLiteral("name"), currency.name},
                                              {QStringLiteral("symbol"), currency.symbol}}),
                            currency.code);
    }
    // Left empty here: onRows fills the choices once it knows the stored zone, since
    // timeZoneChoices takes that zone as its argument.
    m_timeZone = new QComboBox;
    m_timeZone->setObjectName(QStringLiteral("timeZone"));
    m_timeZone->setMaxVisibleItems(16);
    m_month = new QComboBox;
    m_month->setObjectName(QStringLiteral("financialYearMonth"));
    for (int month = 1; month <= 12; ++month) {
        m_month->addItem(
            core::i18n::text(QStringLiteral("settings:company.regional.months.") + QString::number(month)),
            month);
    }
    m_day = new QComboBox;
    m_day->setObjectName(QStringLiteral("financialYearDay"));
    // Days stop at 28, which every month has, so any month chosen pairs with any day offered.
    for (int day = 1; day <= 28; ++day)
        m_day->addItem(QString::number(day), day);
    regional->addField(text("settings:company.regional.currency"), m_currency);
    regional->addField(text("settings:company.regional.timezone"), m_timeZone);
    auto* year = new QWidget;
    auto* yearRow = new QHBoxLayout(year);
    yearRow->setContentsMargins(0, 0, 0, 0);
    yearRow->setSpacing(8);
    yearRow->addWidget(m_month, 2);
    yearRow->addWidget(m_day, 1);
    m_month->setAccessibleName(text("settings:company.regional.month"));
    m_day->setAccessibleName(text("settings:company.regional.day"));
    regional->addField(text("settings:company.regional.financialYear"), year)->setBuddy(m_month);

    // Shown only while the form has never been filled and the query reports an error. A fill hides
    // it for good.
    m_loadError = new QLabel(text("settings:company.loadFailed"), body);
    m_loadError->setObjectName(QStringLiteral("errorBox"));
    m_loadError->hide();

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(16);
    column->addWidget(m_loadError);
    column->addWidget(basic);
    column->addWidget(logo);
    column->addWidget(address);
    column->addWidget(contact);
    column->addWidget(regional);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 0);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(body, this), 1);

    // Tab runs down the form in reading order; the logo buttons come after the registration numbers.
    QWidget* order[] = {name,
                        m_texts.value(QStringLiteral("legalName")),
                        m_texts.value(QStringLiteral("taxId")),
                        m_texts.value(QStringLiteral("ein")),
                        m_uploadLogo,
                        m_removeLogo,
                        m_texts.value(QStringLiteral("addressStreet")),
                        m_texts.value(QStringLiteral("addressCity")),
                        m_texts.value(QStringLiteral("addressState")),
                        m_texts.value(QStringLiteral("addressPostalCode")),
                        m_texts.value(QStringLiteral("addressCountry")),
                        m_texts.value(QStringLiteral("contactPhone")),
                        m_texts.value(QStringLiteral("contactEmail")),
                        m_texts.value(QStringLiteral("contactWebsite")),
                        m_currency,
                        m_timeZone,
                        m_month,
                        m_day,
                        m_save};
    // Chains each widget to the next in the list. For example, order[4] and order[5] tie the
    // upload button to the remove button.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Focusing the page lands on the name field.
    setFocusProxy(name);

    // Setting the query reads the row at once; listening starts after that, so the form is filled from
    // what is stored now and never from rows remembered from an earlier visit.
    m_query = new shell::LiveQuery(m_context.adapter, this);
    const core::data::SqlQuery query =
        core::settings::companySettingsQuery(m_context.organisation.organisationId());
    m_query->setQuery(query.sql, query.params);
    connect(m_query, &shell::LiveQuery::rowsChanged, this, &CompanySettingsPage::onRows);
    // loadingChanged is connected too, so a result that ends loading without a rows change still
    // reaches onRows.
    connect(m_query, &shell::LiveQuery::loadingChanged, this, &CompanySettingsPage::onRows);
    connect(m_query, &shell::LiveQuery::errorChanged, this,
            [this] { m_loadError->setVisible(!m_loaded && !m_query->error().isEmpty()); });
    // Called directly because setQuery has already read the row before these connections existed.
    // Without this call, a result available at once would never fill the form.
    onRows();
    m_loadError->setVisible(!m_loaded && !m_query->error().isEmpty());
}

// The object name equals the record field, so style sheets and callers of field() use the same key
// as the record.
QLineEdit* CompanySettingsPage::addText(const QString& recordField, const char* placeholderKey)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(recordField);
    if (placeholderKey)
        edit->setPlaceholderText(text(placeholderKey));
    m_texts.insert(recordField, edit);
    return edit;
}

void CompanySettingsPage::onRows()
{
    // Partial or failed results are ignored entirely. The logo and the form keep what they showed
    // until a clean result arrives.
    if (m_query->isLoading() || !m_query->error().isEmpty())
        return;
    const std::optional<core::settings::CompanySettings> stored =
        core::settings::companySettingsFromRows(m_query->rows());
    // The logo is saved on its own, so it always follows the stored row; the rest of the form is filled
    // once, and later changes elsewhere never overwrite what the person is typing.
    showLogo(stored ? stored->logoUrl.value_or(QString()) : QString());
    if (m_loaded)
        return;
    m_loaded = true;
    m_hasRow = stored.has_value();
    const core::settings::CompanySettings settings = stored.value_or(core::settings::companyFormDefaults());

    m_texts.value(QStringLiteral("name"))->setText(settings.name);
    const QJsonObject record = settings.toRecord();
    for (const char* field : kOptionalTexts) {
        const QString key = QLatin1String(field);
        m_texts.value(key)->setText(record.value(key).toString());
    }
    // A stored currency missing from the list is appended with its bare code, so it stays selected
    // and saves back unchanged instead of falling to the first entry.
    if (m_currency->findData(settings.currency) < 0)
        m_currency->addItem(settings.currency, settings.currency);
    selectData(m_currency, settings.currency);
    // Runs only once because of the m_loaded guard above, so choices are never appended twice.
    m_timeZone->addItems(core::settings::timeZoneChoices(settings.timezone));
    m_timeZone->setCurrentText(settings.timezone);
    // Out-of-range stored values are pulled into the offered range. For example, a stored day of
    // 31 shows as 28, and a month of 0 shows as 1.
    selectData(m_month, std::clamp(settings.financialYearStartMonth, 1, 12));
    selectData(m_day, std::clamp(settings.financialYearStartDay, 1, 28));

    // With no row, the snapshot stays empty, so the first save's difference covers the whole form.
    // logoUrl and locale are dropped so the snapshot holds the same keys formRecord produces.
    if (m_hasRow) {
        m_snapshot = settings.toRecord();
        m_snapshot.remove(QStringLiteral("logoUrl"));
        m_snapshot.remove(QStringLiteral("locale"));
    }
    m_save->setEnabled(true);
    m_loadError->hide();
    // The unsaved-changes baseline is taken from the widgets after filling, not from the stored
    // values. Adjustments made while filling, such as a clamped day, therefore never count as an
    // edit.
    m_shown = formRecord();
}

bool CompanySettingsPage::hasUnsavedChanges() const
{
    // Nothing counts as unsaved before the first fill, since the widgets then hold no loaded
    // values.
    return m_loaded && !core::data::changedFields(m_shown, formRecord()).isEmpty();
}

QJsonObject CompanySettingsPage::formRecord() const
{
    // The key set matches the snapshot taken in onRows and m_shown, which is what lets
    // changedFields compare them field by field.
    QJsonObject record{{QStringLiteral("name"), m_texts.value(QStringLiteral("name"))->text()}};
    for (const char* field : kOptionalTexts) {
        const QString key = QLatin1String(field);
        record.insert(key, m_texts.value(key)->text());
    }
    record.insert(QStringLiteral("currency"), m_currency->currentData().toString());
    record.insert(QStringLiteral("timezone"), m_timeZone->currentText());
    record.insert(QStringLiteral("financialYearStartMonth"), m_month->currentData().toInt());
    record.insert(QStringLiteral("financialYearStartDay"), m_day->currentData().toInt());
    return record;
}

bool CompanySettingsPage::save()
{
    // Enter reaches save through keyPressEvent too, so this check keeps it to the same moments the
    // button allows.
    if (!m_loaded || !m_save->isEnabled())
        return false;
    QLineEdit* name = m_texts.value(QStringLiteral("name"));
    // A name of only spaces counts as blank. The error appears and focus returns to the field.
    if (name->text().trimmed().isEmpty()) {
        m_nameError->show();
        name->setFocus();
        return false;
    }
    m_nameError->hide();
    const QJsonObject record = formRecord();
    const QJsonObject changes = core::data::changedFields(m_snapshot, record);
    // When nothing differs, nothing is written, yet the baseline is reset and success is reported.
    // Text edited and then restored thus stops counting as unsaved.
    if (changes.isEmpty()) {
        m_shown = record;
        m_context.toasts.show(text("settings:company.saved"), shell::ToastOverlay::Kind::Success);
        return true;
    }
    // The button is disabled for the duration of the update, then re-enabled whatever the outcome.
    m_save->setEnabled(false);
    const core::Status saved = core::settings::updateCompanySettings(
        m_context.adapter, m_context.organisation.organisationId(), changes);
    m_save->setEnabled(true);
    if (!saved) {
        qCWarning(lcCompanyPage) << "Company settings not saved:" << saved.message();
        m_context.toasts.showError(text("settings:company.saveFailed"));
        return false;
    }
    // After a successful write, the form as sent becomes both the comparison base for the next
    // save and the unsaved-changes baseline.
    m_snapshot = record;
    m_shown = record;
    m_hasRow = true;
    m_context.toasts.show(text("settings:company.saved"), shell::ToastOverlay::Kind::Success);
    return true;
}

void CompanySettingsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The side margins follow the page width through settingsSideMargin. The top margin of 24 and
    // bottom of 0 match the constructor.
    const int side = settingsSideMargin(width());
    layout()->setContentsMargins(side, 24, side, 0);
}

void CompanySettingsPage::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter from the main keyboard or the keypad both save, when the key press reaches
    // the page.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CompanySettingsPage::showLogo(const QString& dataUrl)
{
    // An empty or undecodable data URL yields a null image. That clears the preview to the no-logo
    // text, turns the upload button back to its upload label and disables Remove.
    m_logo = dataUrl;
    const QImage image = widgets::imageFromDataUrl(dataUrl);
    if (image.isNull()) {
        m_logoPreview->setPixmap(QPixmap());
        m_logoPreview->setText(text("settings:company.logo.none"));
    } else {
        // The image is scaled in device pixels and then tagged with the ratio. At ratio 2, for
        // example, it fits 192 by 192 pixels but draws in 96 logical pixels, staying sharp.
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(image.scaled(QSize(kPreviewSide, kPreviewSide) * ratio,
                                                         Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        m_logoPreview->setPixmap(pixmap);
    }
    m_uploadLogo->setText(image.isNull() ? text("settings:company.logo.upload")
                                         : text("settings:company.logo.change"));
    m_removeLogo->setEnabled(!image.isNull());
}

void CompanySettingsPage::chooseLogo()
{
    // A picker installed with setLogoPicker replaces the file dialog. An empty answer from either
    // means nothing was chosen.
    const QString path = m_logoPicker
                             ? m_logoPicker()
                             : QFileDialog::getOpenFileName(this, text("settings:company.logo.chooseTitle"),
                                                            QString(), text("settings:company.logo.filter"));
    if (path.isEmpty())
        return;
    // A photo straight from a camera is fine; a huge file is not read into memory at all.
    if (QFileInfo(path).size() > kLogoFileLimit) {
        m_context.toasts.showError(text("settings:company.logo.tooBig"));
        return;
    }
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The bytes are reduced to a data URL within kLogoSide and kLogoBudget. If that fails, the
    // reason is logged and the person sees a general message.
    const core::Result<QString> shrunk =
        widgets::shrinkImage(bytes, {.longestSide = kLogoSide, .byteBudget = kLogoBudget});
    if (!shrunk) {
        qCInfo(lcCompanyPage) << "Logo refused:" << shrunk.error().message;
        m_context.toasts.showError(text("settings:company.logo.unusable"));
        return;
    }
    writeLogo(*shrunk);
}

void CompanySettingsPage::writeLogo(const QString& dataUrl)
{
    // Only the logoUrl field is sent; the rest of the form and its snapshot are left as they are.
    const core::Status saved = core::settings::updateCompanySettings(
        m_context.adapter, m_context.organisation.organisationId(), {{QStringLiteral("logoUrl"), dataUrl}});
    if (!saved) {
        qCWarning(lcCompanyPage) << "Logo not saved:" << saved.message();
        m_context.toasts.showError(text("settings:company.saveFailed"));
        return;
    }
    // The preview changes only after the store succeeds, so a failed write leaves the previous
    // logo on show.
    showLogo(dataUrl);
    // Only the logo was written: the message must not suggest the rest of the form was saved too.
    m_context.toasts.show(
        text(dataUrl.isEmpty() ? "settings:company.logo.removed" : "settings:company.logo.saved"),
        shell::ToastOverlay::Kind::Success);
}

} // namespace ui::settings

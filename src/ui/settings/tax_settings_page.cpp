/*
 * Builds the tax and invoice settings screen: a form for tax, numbering, invoice design, payment
 * terms with bank details and default texts, plus a list of tax rates that are written one at a
 * time. Three live queries feed it. The form is filled once, in onLoaded, after the invoice
 * settings and the sale-invoice counter have both loaded, while the rate list is rebuilt on every
 * change of the rates query. The form is written only by save, which sends just the fields that
 * differ from m_snapshot. Rate rows send signals that the page stores at once. m_editingId,
 * m_editingName, m_editingRate and m_focusId carry the open rate, its typed text and the focus
 * target across rebuilds, because each rebuild destroys the rows and makes new ones.
 */
#include "tax_settings_page.h"

#include "core/data/changed_fields.h"
#include "core/data/sequence_settings.h"
#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/settings/design_choices.h"
#include "design_card.h"
#include "settings_scroll_area.h"
#include "settings_section.h"
#include "settings_text.h"
#include "tax_rate_row.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

Q_LOGGING_CATEGORY(lcTaxPage, "korvane.settings.tax")

using core::settings::InvoiceSettings;

// The bank fields, in form order: record field, label key, placeholder key, required.
struct BankField
{
    // Key of the field in the settings record, also the object name of its line edit and its key
    // in m_bankFields, which fill and formRecord use to read and write it.
    const char* field;
    const char* label;
    // Translation key of the placeholder text, or null for a field shown without one.
    const char* placeholder;
    // Chooses whether the label is built from the required or the optional label text.
    bool required;
};

// Walked in order to build the bank fields, so this order is the order on screen.
constexpr BankField kBankFields[] = {
    {"bankAccountName", "settings:tax.bank.accountName", nullptr, true},
    {"bankAccountNumber", "settings:tax.bank.accountNumber", nullptr, true},
    {"bankName", "settings:tax.bank.bankName", nullptr, true},
    {"bankRoutingNumber", "settings:tax.bank.routingNumber", nullptr, true},
    {"bankBranchName", "settings:tax.bank.branchName", "settings:tax.bank.branchPlaceholder", false},
    {"bankSwiftCode", "settings:tax.bank.swift", "settings:tax.bank.swiftPlaceholder", false},
};

// Offered due dates in days; 0 is shown as due on receipt. A stored value not in this list is
// added to the box by fill, not lost.
constexpr int kDueDays[] = {0, 7, 14, 15, 30, 45, 60, 90};

QString dueDateLabel(int days)
{
    if (days == 0)
        return text("settings:tax.terms.dueOnReceipt");
    return text("settings:tax.terms.days", {{QStringLiteral("count"), QString::number(days)}});
}

QString digitsLabel(int digits)
{
    return text("settings:tax.numbering.digits", {{QStringLiteral("count"), QString::number(digits)}});
}

// Selects the item holding `value`, adding one labelled by `label` when the list does not offer it.
void selectOrAdd(QComboBox* box, int value, const QString& label)
{
    // Example: a stored padding of 8 is not among the offered 3 to 6 digits, so an item labelled
    // with 8 digits is appended and selected; a value already offered is just selected.
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(label, value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// The id of the row of a rate being added, which has no id of its own until it is stored.
const QString kDraftId = QStringLiteral("draft");

// Keeps only the numbering fields of a record; onLoaded uses it as the snapshot when no settings
// are stored, since the numbering then still comes from the counter.
QJsonObject numberingOnly(const QJsonObject& record)
{
    return {{QStringLiteral("prefix"), record.value(QStringLiteral("prefix"))},
            {QStringLiteral("nextNumber"), record.value(QStringLiteral("nextNumber"))},
            {QStringLiteral("padding"), record.value(QStringLiteral("padding"))}};
}

} // namespace

TaxSettingsPage::TaxSettingsPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("taxSettings"));

    auto* header =
        new widgets::PageHeader(text("settings:tax.title"), text("settings:tax.description"), this);
    m_save = header->addButton(text("settings:tax.save"), true);
    m_save->setObjectName(QStringLiteral("saveTaxSettings"));
    // Save stays off until onLoaded has filled the form from what is stored.
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &TaxSettingsPage::save);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(16);
    m_loadError = new QLabel(text("settings:tax.loadFailed"), body);
    m_loadError->setObjectName(QStringLiteral("errorBox"));
    m_loadError->setWordWrap(true);
    m_loadError->hide();
    column->addWidget(m_loadError);
    for (QWidget* section : {buildTaxSection(), buildRatesSection(), buildNumberingSection(),
                             buildDesignSection(), buildTermsSection(), buildTextSection()})
        column->addWidget(section);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 0);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(body, this), 1);
    // Focus given to the page goes to the tax switch, the first control of the form.
    setFocusProxy(m_taxEnabled);

    const QString owner = m_context.organisation.organisationId();
    m_settingsQuery = new shell::LiveQuery(m_context.adapter, this);
    m_counterQuery = new shell::LiveQuery(m_context.adapter, this);
    m_ratesQuery = new shell::LiveQuery(m_context.adapter, this);
    // Setting a query reads it at once. Listening starts after both are set, so the form is filled from what
    // is stored now (never from rows remembered from an earlier visit) and never from one of them alone.
    const core::data::SqlQuery settings = core::settings::invoiceSettingsQuery(owner);
    m_settingsQuery->setQuery(settings.sql, settings.params);
    const core::data::SqlQuery counter =
        core::data::sequenceSettingsQuery(core::data::DocumentKind::SaleInvoice);
    m_counterQuery->setQuery(counter.sql, counter.params);
    const core::data::SqlQuery rates = core::settings::taxRatesQuery(owner);
    m_ratesQuery->setQuery(rates.sql, rates.params);
    // Only these two fill the form; the rates query drives the list alone, through rebuildRates.
    for (shell::LiveQuery* query : {m_settingsQuery, m_counterQuery}) {
        connect(query, &shell::LiveQuery::rowsChanged, this, &TaxSettingsPage::onLoaded);
        connect(query, &shell::LiveQuery::loadingChanged, this, &TaxSettingsPage::onLoaded);
    }
    for (shell::LiveQuery* query : {m_settingsQuery, m_counterQuery, m_ratesQuery})
        connect(query, &shell::LiveQuery::errorChanged, this, &TaxSettingsPage::showLoadError);
    connect(m_ratesQuery, &shell::LiveQuery::rowsChanged, this, &TaxSettingsPage::rebuildRates);
    // These direct calls handle whatever the queries already hold, since those results arrived
    // before any connection existed.
    onLoaded();
    rebuildRates();
    showLoadError();
}

void TaxSettingsPage::showLoadError()
{
    // A failing rates query always shows the box; a failing settings or counter query shows it
    // only until the form has been filled once.
    bool failed = !m_ratesQuery->error().isEmpty();
    for (shell::LiveQuery* query : {m_settingsQuery, m_counterQuery})
        failed = failed || (!m_loaded && !query->error().isEmpty());
    m_loadError->setVisible(failed);
}

bool TaxSettingsPage::hasUnsavedChanges() const
{
    // A draft always counts as a change. For a stored rate, the trimmed name and the parsed rate
    // are compared with what is stored; a rate that cannot be parsed gives no value and so always
    // differs.
    if (TaxRateRow* editing = rateRow(m_editingId); editing && editing->isEditing()) {
        if (m_editingId == kDraftId)
            return true;
        const core::settings::TaxRate& stored = editing->rate();
        if (editing->typedName().trimmed() != stored.name ||
            editing->typedRateValue() != std::optional<double>(stored.rate))
            return true;
    }
    // Before the form is filled there is nothing of its own to lose.
    if (!m_loaded)
        return false;
    // Compared with m_shown, which formRecord read back from these same widgets after the last
    // fill or save, so both sides come from the same conversion; a picked design counts as a
    // change until save clears it.
    return !m_pickedDesign.isEmpty() || !core::data::changedFields(m_shown, formRecord()).isEmpty();
}

bool TaxSettingsPage::saveUnsavedChanges()
{
    // The open rate is saved first. saveRate clears m_editingId only on success, so an id still
    // set afterwards means the rate was refused or its write failed.
    if (TaxRateRow* editing = rateRow(m_editingId); editing && editing->isEditing()) {
        saveRate(m_editingId, editing->typedName().trimmed(), editing->typedRateValue());
        if (!m_editingId.isEmpty())
            return false; // the rate was refused; its row says why
    }
    // With the form never filled there is nothing to save, which counts as success.
    return !m_loaded || save();
}

QWidget* TaxSettingsPage::buildTaxSection()
{
    auto* section =
        new SettingsSection(text("settings:tax.config.title"), text("settings:tax.config.description"));
    m_taxEnabled = new widgets::ToggleSwitch(text("settings:tax.config.enable"));
    m_taxEnabled->setObjectName(QStringLiteral("taxEnabled"));
    section->addWidget(m_taxEnabled);
    return section;
}

QWidget* TaxSettingsPage::buildRatesSection()
{
    auto* section =
        new SettingsSection(text("settings:tax.rates.title"), text("settings:tax.rates.description"));
    auto* list = new QWidget;
    // The empty-list label shares this layout with the rate rows; rateRows tells them apart by
    // type.
    m_rateList = new QVBoxLayout(list);
    m_rateList->setContentsMargins(0, 0, 0, 0);
    m_rateList->setSpacing(6);
    m_noRates = new QLabel(text("settings:tax.rates.empty") + QStringLiteral(". ") +
                           text("settings:tax.rates.emptyHint"));
    m_noRates->setObjectName(QStringLiteral("pageSubtitle"));
    m_noRates->setWordWrap(true);
    m_rateList->addWidget(m_noRates);
    section->addWidget(list);

    m_addRate = new QPushButton(widgets::icon(QStringLiteral("plus")), text("settings:tax.rates.add"));
    m_addRate->setObjectName(QStringLiteral("addRate"));
    connect(m_addRate, &QPushButton::clicked, this, &TaxSettingsPage::addRate);
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(m_addRate);
    row->addStretch(1);
    section->addWidget(actions);
    return section;
}

QWidget* TaxSettingsPage::buildNumberingSection()
{
    auto* section =
        new SettingsSection(text("settings:tax.numbering.title"), text("settings:tax.numbering.description"));
    m_prefix = new QLineEdit;
    m_prefix->setObjectName(QStringLiteral("prefix"));
    m_nextNumber = new QLineEdit;
    m_nextNumber->setObjectName(QStringLiteral("nextNumber"));
    // Digits only, at most 15, and an empty field is allowed; parseNextNumber turns the text into
    // the number stored.
    m_nextNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,15}")), m_nextNumber));
    m_padding = new QComboBox;
    m_padding->setObjectName(QStringLiteral("padding"));
    // Padding choices are 3 to 6 digits; fill adds any other stored width.
    for (int digits = 3; digits <= 6; ++digits)
        m_padding->addItem(digitsLabel(digits), digits);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("numberPreview"));
    // Plain text, so a prefix holding markup is shown as typed.
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);

    section->addField(text("settings:tax.numbering.prefix"), m_prefix,
                      text("settings:tax.numbering.prefixHint"));
    section->addField(text("settings:tax.numbering.next"), m_nextNumber,
                      text("settings:tax.numbering.nextHint"));
    section->addField(text("settings:tax.numbering.padding"), m_padding,
                      text("settings:tax.numbering.paddingHint"));
    section->addField(text("settings:tax.numbering.preview"), m_preview);
    connect(m_prefix, &QLineEdit::textChanged, this, &TaxSettingsPage::updatePreview);
    connect(m_nextNumber, &QLineEdit::textChanged, this, &TaxSettingsPage::updatePreview);
    connect(m_padding, &QComboBox::currentIndexChanged, this, &TaxSettingsPage::updatePreview);
    return section;
}

QWidget* TaxSettingsPage::buildDesignSection()
{
    auto* section =
        new SettingsSection(text("settings:tax.template.title"), text("settings:tax.template.description"));
    auto* grid = new QWidget;
    m_designGrid = new QGridLayout(grid);
    m_designGrid->setContentsMargins(0, 0, 0, 0);
    m_designGrid->setSpacing(12);
    // Exclusive, so checking one card unchecks the others.
    m_designGroup = new QButtonGroup(this);
    m_designGroup->setExclusive(true);
    for (const core::settings::DesignChoice& design : core::settings::builtInDesignChoices()) {
        auto* card = new DesignCard(design.id, core::i18n::text(design.nameKey),
                                    core::i18n::text(design.descriptionKey), QColor(design.accent),
                                    text("settings:tax.template.inUse"), grid);
        m_designGroup->addButton(card);
        m_designs.append(card);
        const QString id = design.id;
        // A click only records the choice; save writes it and then clears it.
        connect(card, &DesignCard::clicked, this, [this, id] { m_pickedDesign = id; });
    }
    section->addWidget(grid);
    // Places the cards for the current width; resizeEvent places them again as the page grows or
    // shrinks.
    arrangeDesigns();
    return section;
}

QWidget* TaxSettingsPage::buildTermsSection()
{
    auto* section =
        new SettingsSection(text("settings:tax.terms.title"), text("settings:tax.terms.description"));
    m_dueDate = new QComboBox;
    m_dueDate->setObjectName(QStringLiteral("dueDate"));
    for (int days : kDueDays)
        m_dueDate->addItem(dueDateLabel(days), days);
    m_lineAmounts = new QComboBox;
    m_lineAmounts->setObjectName(QStringLiteral("lineAmounts"));
    // The item data is the stored flag lineAmountsExcludeTax, so the first item, including tax,
    // holds false.
    m_lineAmounts->addItem(text("settings:tax.terms.including"), false);
    m_lineAmounts->addItem(text("settings:tax.terms.excluding"), true);
    m_lineAmounts->setPlaceholderText(text("settings:tax.terms.notChosen"));
    // No item is chosen until one is stored or picked; formRecord writes index -1 as null.
    m_lineAmounts->setCurrentIndex(-1);
    section->addField(text("settings:tax.terms.dueDate"), m_dueDate);
    section->addField(text("settings:tax.terms.lineAmounts"), m_lineAmounts);

    auto* bankTitle = new QLabel(text("settings:tax.bank.title"));
    bankTitle->setObjectName(QStringLiteral("subsectionTitle"));
    section->addWidget(bankTitle);
    m_showBank = new widgets::ToggleSwitch(text("settings:tax.bank.show"));
    m_showBank->setObjectName(QStringLiteral("showBankDetails"));
    section->addWidget(m_showBank);

    // A titleless section used only as a box for the bank fields, so the toggle can show and hide
    // them together.
    auto* fields = new SettingsSection(QString());
    for (const BankField& bank : kBankFields) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(bank.field));
        if (bank.placeholder)
            edit->setPlaceholderText(text(bank.placeholder));
        const QString label = text(bank.label);
        edit->setAccessibleName(label);
        // The visible label is the bank label wrapped in the required or optional text; the
        // accessible name above stays the bare label.
        fields->addField(text(bank.required ? "settings:tax.bank.required" : "settings:tax.bank.optional",
                              {{QStringLiteral("label"), label}}),
                         edit);
        m_bankFields.insert(QLatin1String(bank.field), edit);
    }
    m_bankBox = fields;
    section->addWidget(fields);
    connect(m_showBank, &widgets::ToggleSwitch::toggled, m_bankBox, &QWidget::setVisible);
    return section;
}

QWidget* TaxSettingsPage::buildTextSection()
{
    auto* section = new SettingsSection(text("settings:tax.defaultText.title"),
                                        text("settings:tax.defaultText.description"));
    m_terms = new QPlainTextEdit;
    m_terms->setObjectName(QStringLiteral("termsAndConditions"));
    m_terms->setPlaceholderText(text("settings:tax.defaultText.termsPlaceholder"));
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(text("settings:tax.defaultText.notesPlaceholder"));
    for (QPlainTextEdit* edit : {m_terms, m_notes}) {
        // Tab moves on to the next control instead of typing a tab character.
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(96);
    }
    section->addField(text("settings:tax.defaultText.terms"), m_terms, QString(), true);
    section->addField(text("settings:tax.defaultText.notes"), m_notes, QString(), true);
    return section;
}

void TaxSettingsPage::onLoaded()
{
    // The form is filled once per page; later changes of the settings or counter queries do not
    // overwrite what the user is editing.
    if (m_loaded)
        return;
    // Waits until both queries have finished without error; a failing one leaves the form unfilled
    // and Save disabled.
    for (shell::LiveQuery* query : {m_settingsQuery, m_counterQuery}) {
        if (query->isLoading() || !query->error().isEmpty())
            return;
    }
    const std::optional<InvoiceSettings> stored =
        core::settings::invoiceSettingsFromRows(m_settingsQuery->rows());
    // With nothing stored, the form starts from the defaults.
    InvoiceSettings settings = stored.value_or(core::settings::invoiceFormDefaults());
    // Numbering always starts from the counter that issues the numbers.
    const core::data::SequenceSettings counter =
        core::data::sequenceSettingsFromRows(core::data::DocumentKind::SaleInvoice, m_counterQuery->rows());
    settings.prefix = counter.prefix;
    settings.nextNumber = counter.nextNumber;
    settings.padding = counter.padding;
    // These two have no control on this page, so they are kept as read and written back unchanged
    // by formRecord.
    m_taxInclusive = settings.taxInclusive;
    m_roundTax = settings.roundTax;
    fill(settings);
    // With settings stored, save compares against all of them; without, the snapshot holds only
    // the numbering, taken from the counter, so the rest of the form has no stored value to
    // compare with.
    m_snapshot = stored ? settings.toRecord() : numberingOnly(settings.toRecord());
    m_shown = formRecord();
    m_loaded = true;
    // From here save may run.
    m_save->setEnabled(true);
    showLoadError();
}

void TaxSettingsPage::fill(const InvoiceSettings& settings)
{
    m_taxEnabled->setChecked(settings.taxEnabled);
    m_prefix->setText(settings.prefix);
    m_nextNumber->setText(QString::number(settings.nextNumber));
    selectOrAdd(m_padding, settings.padding, digitsLabel(settings.padding));
    // Checks the card whose id matches the design in use.
    const QString design = core::settings::currentDesignId(settings);
    for (DesignCard* card : std::as_const(m_designs))
        card->setChecked(card->designId() == design);
    selectOrAdd(m_dueDate, settings.dueDateDays, dueDateLabel(settings.dueDateDays));
    // No stored choice leaves the box on its placeholder; true selects excluding tax at index 1,
    // false including tax at index 0.
    m_lineAmounts->setCurrentIndex(!settings.lineAmountsExcludeTax   ? -1
                                   : *settings.lineAmountsExcludeTax ? 1
                                                                     : 0);
    m_showBank->setChecked(settings.showBankDetails);
    m_bankBox->setVisible(settings.showBankDetails);
    const QJsonObject record = settings.toRecord();
    // Bank values are read from the record by the same keys formRecord writes under.
    for (auto it = m_bankFields.cbegin(); it != m_bankFields.cend(); ++it)
        it.value()->setText(record.value(it.key()).toString());
    // A missing text shows as an empty field.
    m_terms->setPlainText(settings.termsAndConditions.value_or(QString()));
    m_notes->setPlainText(settings.notes.value_or(QString()));
    updatePreview();
}

// Holds every field this page shows, plus the two unshown tax flags passed through from the load;
// save diffs it against m_snapshot and hasUnsavedChanges against m_shown.
QJsonObject TaxSettingsPage::formRecord() const
{
    QJsonObject record{
        {QStringLiteral("taxEnabled"), m_taxEnabled->isChecked()},
        {QStringLiteral("taxInclusive"), m_taxInclusive},
        {QStringLiteral("roundTax"), m_roundTax},
        {QStringLiteral("prefix"), m_prefix->text()},
        {QStringLiteral("nextNumber"), core::settings::parseNextNumber(m_nextNumber->text())},
        {QStringLiteral("padding"), m_padding->currentData().toInt()},
        {QStringLiteral("dueDateDays"), m_dueDate->currentData().toInt()},
        {QStringLiteral("lineAmountsExcludeTax"), m_lineAmounts->currentIndex() < 0
                                                      ? QJsonValue(QJsonValue::Null)
                                                      : QJsonValue(m_lineAmounts->currentData().toBool())},
        {QStringLiteral("showBankDetails"), m_showBank->isChecked()},
        {QStringLiteral("termsAndConditions"), m_terms->toPlainText()},
        {QStringLiteral("notes"), m_notes->toPlainText()},
    };
    for (auto it = m_bankFields.cbegin(); it != m_bankFields.cend(); ++it)
        record.insert(it.key(), it.value()->text());
    return record;
}

bool TaxSettingsPage::save()
{
    // Also refuses while a write is running, since the button is disabled for its length.
    if (!m_loaded || !m_save->isEnabled())
        return false;
    const QJsonObject record = formRecord();
    // Only fields that differ from the last loaded or saved record are sent.
    QJsonObject changes = core::data::changedFields(m_snapshot, record);
    // A picked design is written even when it is the one already in use.
    const QJsonObject design = core::settings::designPickFields(m_pickedDesign);
    for (auto it = design.constBegin(); it != design.constEnd(); ++it)
        changes.insert(it.key(), it.value());
    // Nothing differs: the toast still confirms, and m_shown catches up so hasUnsavedChanges reads
    // clean.
    if (changes.isEmpty()) {
        m_shown = record;
        m_context.toasts.show(text("settings:tax.saved"), shell::ToastOverlay::Kind::Success);
        return true;
    }
    m_save->setEnabled(false);
    const core::Status saved = core::settings::saveInvoiceSettings(
        m_context.adapter, m_context.organisation.organisationId(), changes);
    m_save->setEnabled(true);
    // On failure m_snapshot and m_shown stay as they were, so the same changes are still pending
    // and a later save sends them again.
    if (!saved) {
        qCWarning(lcTaxPage) << "Tax and invoice settings not saved:" << saved.message();
        m_context.toasts.showError(text("settings:tax.saveFailed"));
        return false;
    }
    // The saved record becomes the new base for both comparisons.
    m_snapshot = record;
    m_shown = record;
    m_pickedDesign.clear();
    m_context.toasts.show(text("settings:tax.saved"), shell::ToastOverlay::Kind::Success);
    return true;
}

void TaxSettingsPage::keyPressEvent(QKeyEvent* event)
{
    // Enter that no child control accepted saves the whole form; a QPlainTextEdit keeps its own
    // Enter for new lines.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TaxSettingsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The side margins follow the page width, and the design grid is arranged again for the new
    // space.
    const int side = settingsSideMargin(width());
    layout()->setContentsMargins(side, 24, side, 0);
    arrangeDesigns();
}

void TaxSettingsPage::arrangeDesigns()
{
    const int available = width() - 2 * settingsSideMargin(width());
    // Example: 700 pixels of space gives 3 columns and 500 gives 2; the count never goes above 4.
    const int columns = available >= 960 ? 4 : available >= 640 ? 3 : 2;
    // The grid is rebuilt only when the column count changes, not on every resize step.
    if (columns == m_designColumns)
        return;
    m_designColumns = columns;
    for (DesignCard* card : std::as_const(m_designs))
        m_designGrid->removeWidget(card);
    for (qsizetype i = 0; i < m_designs.size(); ++i)
        m_designGrid->addWidget(m_designs[i], static_cast<int>(i / columns), static_cast<int>(i % columns));
    // All four possible columns are reset, so a column left over from a wider layout takes no
    // space.
    for (int c = 0; c < 4; ++c)
        m_designGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

void TaxSettingsPage::updatePreview()
{
    // The number is parsed as formRecord parses it, so the preview matches what would be stored.
    m_preview->setText(core::settings::numberingPreview(m_prefix->text(),
                                                        core::settings::parseNextNumber(m_nextNumber->text()),
                                                        m_padding->currentData().toInt()));
}

QList<TaxRateRow*> TaxSettingsPage::rateRows() const
{
    QList<TaxRateRow*> rows;
    for (int i = 0; i < m_rateList->count(); ++i) {
        // Only TaxRateRow widgets are returned, in list order.
        if (auto* row = qobject_cast<TaxRateRow*>(m_rateList->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

void TaxSettingsPage::rebuildRates()
{
    // What is being typed survives a refresh of the list, and so does the focus: it stays on the rate it
    // was on (or goes to the one named in m_focusId), never back to the top of the window.
    QString focusId = m_focusId;
    // Unless m_focusId already names a target, the row holding the focus is found, with a row
    // without id standing for the draft.
    for (TaxRateRow* row : rateRows()) {
        if (focusId.isEmpty() && row->isAncestorOf(QApplication::focusWidget()))
            focusId = row->rate().id.isEmpty() ? kDraftId : row->rate().id;
    }
    // Typed text is copied out before the rows are destroyed, so the new row of the same rate can
    // be reopened with it.
    if (TaxRateRow* editing = rateRow(m_editingId); editing && editing->isEditing()) {
        m_editingName = editing->typedName();
        m_editingRate = editing->typedRate();
    }
    for (TaxRateRow* row : rateRows()) {
        m_rateList->removeWidget(row);
        row->hide();
        row->deleteLater(); // it may be the sender of the signal that got us here
    }
    // m_rates holds only stored rates; the draft is added to the shown list alone, at the end.
    m_rates = core::settings::taxRatesFromRows(m_ratesQuery->rows());
    QList<core::settings::TaxRate> shown = m_rates;
    if (m_editingId == kDraftId) {
        core::settings::TaxRate draft;
        draft.name = text("settings:tax.rates.newName");
        shown.append(draft);
    }
    bool editingFound = false;
    TaxRateRow* focusRow = nullptr;
    for (const core::settings::TaxRate& rate : std::as_const(shown)) {
        auto* row = new TaxRateRow(rate);
        const QString rowId = rate.id.isEmpty() ? kDraftId : rate.id;
        connect(row, &TaxRateRow::editRequested, this, &TaxSettingsPage::editRate);
        // The id in the signal is ignored and the captured rowId used instead, so a draft, whose
        // rate has no id, still saves as kDraftId.
        connect(row, &TaxRateRow::saveRequested, this,
                [this, rowId](const QString&, const QString& name, std::optional<double> value) {
                    saveRate(rowId, name, value);
                });
        connect(row, &TaxRateRow::cancelRequested, this, [this, rowId] { cancelRate(rowId); });
        connect(row, &TaxRateRow::makeDefaultRequested, this, &TaxSettingsPage::makeDefault);
        connect(row, &TaxRateRow::deleteRequested, this, &TaxSettingsPage::deleteRate);
        m_rateList->addWidget(row);
        row->show(); // at once, so that the fields can take the focus now
        // The rate open before the rebuild reopens with the remembered text, not the stored
        // values.
        if (rowId == m_editingId) {
            editingFound = true;
            row->startEditing(m_editingName, m_editingRate);
        }
        if (rowId == focusId)
            focusRow = row;
    }
    // If the rate being edited is no longer among the query's rows, editing ends and its typed
    // text is dropped.
    if (!editingFound)
        m_editingId.clear();
    m_noRates->setVisible(shown.isEmpty());
    // A row being edited takes focus on its name field, any other on its Edit button; m_focusId is
    // used up either way.
    if (focusRow) {
        if (focusRow->isEditing())
            focusRow->nameEdit()->setFocus();
        else
            focusRow->editButton()->setFocus();
        m_focusId.clear();
    } else if (focusId == kDraftId && m_editingId.isEmpty()) {
        m_addRate->setFocus(); // the draft was dropped: back to where it came from
        m_focusId.clear();
    }
}

TaxRateRow* TaxSettingsPage::rateRow(const QString& id) const
{
    // An empty id means nothing is being edited, so no row is looked for.
    if (id.isEmpty())
        return nullptr;
    for (TaxRateRow* row : rateRows()) {
        // kDraftId matches the row whose rate has no id.
        if (row->rate().id == id || (id == kDraftId && row->rate().id.isEmpty()))
            return row;
    }
    return nullptr;
}

void TaxSettingsPage::addRate()
{
    // Nothing is stored until the new rate's own Save: Cancel leaves no "New Tax" behind.
    if (m_editingId == kDraftId) {
        // Pressing Add again while a draft is open only moves focus back to its name field instead
        // of adding a second draft.
        if (TaxRateRow* draft = rateRow(kDraftId))
            draft->nameEdit()->setFocus();
        return;
    }
    // Any other rate open for editing closes without saving, since m_editingId holds one id.
    m_editingId = kDraftId;
    m_editingName = text("settings:tax.rates.newName");
    // The draft starts at a rate of 0, written as a field value.
    m_editingRate = TaxRateRow::rateInput(0);
    m_focusId = kDraftId;
    rebuildRates();
}

void TaxSettingsPage::editRate(const QString& id)
{
    // An id not among the stored rates is ignored. Opening a rate closes any other open one, a
    // draft included, without saving.
    for (const core::settings::TaxRate& rate : std::as_const(m_rates)) {
        if (rate.id != id)
            continue;
        m_editingId = id;
        m_editingName = rate.name;
        m_editingRate = TaxRateRow::rateInput(rate.rate);
        m_focusId = id;
        rebuildRates();
        return;
    }
}

void TaxSettingsPage::saveRate(const QString& id, const QString& name, std::optional<double> typedRate)
{
    // A rate that is not a number from 0 to 100 is refused, and its row stays open to be put right.
    if (!typedRate) {
        if (TaxRateRow* row = rateRow(id))
            row->markRateRefused();
        m_context.toasts.showError(text("settings:errors.taxRateRange"));
        return;
    }
    const double rate = *typedRate;
    const QString owner = m_context.organisation.organisationId();
    QString savedId = id;
    // Stays as constructed when the create succeeds; only a failing create or update puts an error
    // in it.
    core::Status saved;
    // A draft is created and its new id taken, so the rebuilt list focuses the stored row; an
    // empty name falls back to the default new name.
    if (id == kDraftId) {
        core::settings::NewTaxRate added;
        added.name = name.isEmpty() ? text("settings:tax.rates.newName") : name;
        added.rate = rate;
        const core::Result<QString> created = core::settings::createTaxRate(m_context.adapter, owner, added);
        if (created)
            savedId = *created;
        else
            saved = created.error();
    } else {
        core::settings::TaxRateChange change;
        // An empty name leaves the stored name as it is; the rate is always sent.
        if (!name.isEmpty())
            change.name = name;
        change.rate = rate;
        saved = core::settings::updateTaxRate(m_context.adapter, owner, id, change);
    }
    // On failure the row stays open with what was typed, so the user can try again.
    if (!saved) {
        qCWarning(lcTaxPage) << "Tax rate not saved:" << saved.message();
        m_context.toasts.showError(saved.message().isEmpty() ? text("settings:tax.rates.failed")
                                                             : saved.message());
        return;
    }
    m_editingId.clear();
    m_focusId = savedId;
    // The query is asked to read again, then the list is rebuilt so the row closes at once.
    m_ratesQuery->refresh();
    rebuildRates();
}

void TaxSettingsPage::cancelRate(const QString& id)
{
    // For a draft this drops it, because rebuildRates adds the draft only while m_editingId is
    // kDraftId; focus then goes back to Add.
    m_editingId.clear();
    m_focusId = id;
    rebuildRates();
}

void TaxSettingsPage::makeDefault(const QString& id)
{
    // Only isDefault is set in the change; the list is not rebuilt here and changes only when the
    // rates query reports new rows.
    const core::Status saved = core::settings::updateTaxRate(
        m_context.adapter, m_context.organisation.organisationId(), id, {.isDefault = true});
    if (!saved) {
        qCWarning(lcTaxPage) << "Default tax rate not set:" << saved.message();
        m_context.toasts.showError(saved.message().isEmpty() ? text("settings:tax.rates.failed")
                                                             : saved.message());
    }
}

void TaxSettingsPage::deleteRate(const QString& id)
{
    QString name;
    // Finds the name for the confirmation text; an unknown id leaves it empty.
    for (const core::settings::TaxRate& rate : std::as_const(m_rates)) {
        if (rate.id == id)
            name = rate.name;
    }
    const bool confirmed = widgets::ConfirmDialog::ask(
        this, {.title = text("settings:tax.rates.deleteTitle"),
               .message = text("settings:tax.rates.deleteMessage", {{QStringLiteral("name"), name}}),
               .confirmText = text("settings:tax.rates.deleteConfirm"),
               .kind = widgets::ConfirmDialog::Kind::Destructive});
    if (!confirmed)
        return;
    // Deleting needs the current author; without one nothing is deleted and the reason is shown.
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    if (!author) {
        m_context.toasts.showError(author.error().message);
        return;
    }
    // Handed to deleteTaxRate so that it can put its own further question to the user in the same
    // destructive dialog.
    const auto askForGood = [this](const core::safety::DeleteForGoodQuestion& question) {
        return widgets::ConfirmDialog::ask(this, {.title = question.title,
                                                  .message = question.message,
                                                  .confirmText = question.confirmText,
                                                  .kind = widgets::ConfirmDialog::Kind::Destructive});
    };
    const core::Status deleted = core::settings::deleteTaxRate(m_context.adapter, *author, id, askForGood);
    if (!deleted) {
        qCWarning(lcTaxPage) << "Tax rate not deleted:" << deleted.message();
        m_context.toasts.showError(deleted.message().isEmpty() ? text("settings:tax.rates.failed")
                                                               : deleted.message());
        return;
    }
    // Ends editing of the deleted rate so the next rebuild does not reopen it; the list itself is
    // not rebuilt here.
    if (m_editingId == id)
        m_editingId.clear();
    m_context.toasts.show(text("settings:tax.rates.deleted"), shell::ToastOverlay::Kind::Success);
}

} // namespace ui::settings

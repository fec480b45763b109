/*
 * Builds the business-type settings page as a scrolled stack of cards over a
 * BusinessProfileProvider and keeps it in step with that provider. render() repaints every control
 * from the stored profile merged with m_pending, the field-state and prescription changes
 * collected but not yet written; only saveChanges writes those. The type choice, batch tracking,
 * batch options and own-field actions write at once through core::settings calls. Every write
 * passes through report(), which shows the outcome and, on success, refreshes the provider, whose
 * changed signal runs render again. A LiveQuery counts items missing required details, and
 * renderMissing turns that count into the notice at the bottom.
 */
#include "business_type_page.h"

#include "batch_tracking_card.h"
#include "batch_tracking_dialog.h"
#include "business_profile_provider.h"
#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/safety/delete_with_trash.h"
#include "core/settings/business_profile_operations.h"
#include "core/settings/business_types.h"
#include "core/settings/missing_details.h"
#include "core/settings/own_field_definitions.h"
#include "core/settings/own_field_trash.h"
#include "core/settings/preset_preview.h"
#include "core/settings/stored_json.h"
#include "own_field_dialog.h"
#include "own_fields_card.h"
#include "preset_dialog.h"
#include "settings_scroll_area.h"
#include "settings_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/router.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

using core::settings::FieldGroup;
using core::settings::FieldState;
using core::settings::ProfileField;

// Makes a styled card frame whose first row is the title, and hands its vertical layout back
// through content so the caller adds its rows under the heading.
QFrame* card(const QString& title, QWidget* parent, QVBoxLayout** content)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    auto* heading = new QLabel(title, frame);
    heading->setObjectName(QStringLiteral("cardTitle"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(heading);
    *content = layout;
    return frame;
}

// A word-wrapped label in the subtitle style, used for hints and for notices whose text is filled
// in later by render or renderMissing.
QLabel* note(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("pageSubtitle"));
    label->setWordWrap(true);
    return label;
}

} // namespace

// Uses the provider shared through the context when there is one; otherwise the page creates its
// own, parented to the page so it is destroyed with it.
BusinessTypePage::BusinessTypePage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_provider(context.profile)
{
    setObjectName(QStringLiteral("businessTypeSettings"));
    if (!m_provider)
        m_provider = new BusinessProfileProvider(m_context.adapter, m_context.organisation, this);
    // Read once at construction. render uses it to enable or disable every control, and without
    // the permission a note is shown above the cards.
    m_editable = m_context.organisation.can(QStringLiteral("settings.business"));

    auto* header =
        new widgets::PageHeader(text("business:screen.title"), text("business:screen.subtitle"), this);
    m_save = header->addButton(text("business:screen.saveChanges"), true);
    m_save->setObjectName(QStringLiteral("saveProfileChanges"));
    connect(m_save, &QPushButton::clicked, this, &BusinessTypePage::saveChanges);

    auto* body = new QWidget;
    auto* cards = new QVBoxLayout(body);
    cards->setContentsMargins(0, 0, 0, 16);
    cards->setSpacing(14);
    if (!m_editable)
        cards->addWidget(note(text("business:screen.noPermission"), body));
    cards->addWidget(buildTypeCard());
    cards->addWidget(buildModulesCard());

    // The sell-at-MRP switch and the day options save separately: each signal passes only its own
    // values, and nullopt tells saveBatchOptions to keep the stored value for the rest.
    m_batchCard = new BatchTrackingCard(body);
    connect(m_batchCard, &BatchTrackingCard::toggleRequested, this, &BusinessTypePage::requestBatchTracking);
    connect(m_batchCard, &BatchTrackingCard::sellAtMrpChanged, this,
            [this](bool on) { saveBatchOptions(on, std::nullopt, std::nullopt); });
    connect(m_batchCard, &BatchTrackingCard::optionsSaveRequested, this,
            [this](int nearExpiry, int pushLead) { saveBatchOptions(std::nullopt, nearExpiry, pushLead); });
    cards->addWidget(m_batchCard);

    // One card per group, in this order; each buildGroupCard call appends its grid to
    // m_fieldGrids.
    for (FieldGroup group : {FieldGroup::Item, FieldGroup::Medicine, FieldGroup::Batch, FieldGroup::Sale})
        cards->addWidget(buildGroupCard(group));

    m_ownFields = new OwnFieldsCard(body);
    connect(m_ownFields, &OwnFieldsCard::addRequested, this, &BusinessTypePage::addOwnField);
    connect(m_ownFields, &OwnFieldsCard::editRequested, this, &BusinessTypePage::editOwnField);
    connect(m_ownFields, &OwnFieldsCard::removeRequested, this, &BusinessTypePage::removeOwnField);
    connect(m_ownFields, &OwnFieldsCard::restoreRequested, this, &BusinessTypePage::restoreOwnField);
    connect(m_ownFields, &OwnFieldsCard::deleteRequested, this, &BusinessTypePage::deleteOwnField);
    cards->addWidget(m_ownFields);

    // The missing-details notice; renderMissing hides the whole frame when its text is empty.
    m_missing = new QFrame(body);
    m_missing->setObjectName(QStringLiteral("notice"));
    m_missingText = note(QString(), m_missing);
    m_missingText->setObjectName(QStringLiteral("noticeText"));
    m_showMissing = new QPushButton(text("business:missing.show"), m_missing);
    m_showMissing->setObjectName(QStringLiteral("showMissing"));
    connect(m_showMissing, &QPushButton::clicked, this,
            [this] { m_context.router.navigate(QStringLiteral("/items?missing=1")); });
    auto* missingLayout = new QHBoxLayout(m_missing);
    missingLayout->setContentsMargins(16, 12, 12, 12);
    missingLayout->addWidget(m_missingText, 1);
    missingLayout->addWidget(m_showMissing, 0, Qt::AlignVCenter);
    cards->addWidget(m_missing);

    auto* footnote = new QLabel(text("business:screen.footnote"), body);
    footnote->setObjectName(QStringLiteral("footnote"));
    cards->addWidget(footnote);
    cards->addStretch(1);

    QScrollArea* scroll = settingsScrollArea(body, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 0);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);

    // Created before the first render(), because render hands this query its SQL. A change in its
    // rows repaints only the notice, not the whole page.
    m_missingCount = new shell::LiveQuery(m_context.adapter, this);
    connect(m_missingCount, &shell::LiveQuery::rowsChanged, this, &BusinessTypePage::renderMissing);
    connect(m_provider, &BusinessProfileProvider::changed, this, &BusinessTypePage::render);
    // A write just before the screen opened may not have reached the provider yet.
    m_provider->refresh();
    // Called directly so the controls are filled even when refresh emits no change.
    render();
    // Focusing the page focuses the choose/change type button.
    setFocusProxy(m_chooseType);
}

QFrame* BusinessTypePage::buildTypeCard()
{
    QVBoxLayout* content = nullptr;
    QFrame* frame = card(text("business:screen.typeCard.title"), this, &content);
    m_typeLabel = new QLabel(frame);
    m_typeLabel->setObjectName(QStringLiteral("businessTypeLabel"));
    m_chooseType = new QPushButton(frame);
    m_chooseType->setObjectName(QStringLiteral("chooseType"));
    // A stored type that is empty or unknown opens the dialog on the general preset instead.
    connect(m_chooseType, &QPushButton::clicked, this, [this] {
        const QString current = m_provider->row().businessTypeText().trimmed();
        openPresetDialog(core::settings::isKnownBusinessType(current) ? current : QStringLiteral("general"));
    });
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_typeLabel, 1);
    typeRow->addWidget(m_chooseType);
    content->addLayout(typeRow);

    m_suggestionsRow = new QFrame(frame);
    m_suggestionsRow->setObjectName(QStringLiteral("notice"));
    m_suggestions = note(QString(), m_suggestionsRow);
    m_suggestions->setObjectName(QStringLiteral("noticeText"));
    m_review = new QPushButton(text("business:suggestions.review"), m_suggestionsRow);
    m_review->setObjectName(QStringLiteral("reviewSuggestions"));
    // Review opens the dialog on the stored type as it stands; the row is shown only while there
    // are suggestions.
    connect(m_review, &QPushButton::clicked, this,
            [this] { openPresetDialog(m_provider->row().businessTypeText().trimmed()); });
    auto* suggestionsLayout = new QHBoxLayout(m_suggestionsRow);
    suggestionsLayout->setContentsMargins(14, 10, 10, 10);
    suggestionsLayout->addWidget(m_suggestions, 1);
    suggestionsLayout->addWidget(m_review, 0, Qt::AlignVCenter);
    content->addWidget(m_suggestionsRow);

    m_nameBlock = new QWidget(frame);
    m_name = new QLineEdit(m_nameBlock);
    m_name->setObjectName(QStringLiteral("businessName"));
    m_name->setMaxLength(255);
    auto* nameLabel = new QLabel(text("business:screen.typeCard.name"), m_nameBlock);
    nameLabel->setObjectName(QStringLiteral("fieldLabel"));
    nameLabel->setBuddy(m_name);
    m_nameError = new QLabel(m_nameBlock);
    m_nameError->setObjectName(QStringLiteral("errorMessage"));
    m_nameError->hide();
    // The inline error set by report goes away as soon as the person edits the name.
    connect(m_name, &QLineEdit::textEdited, m_nameError, &QLabel::hide);
    auto* nameLayout = new QVBoxLayout(m_nameBlock);
    nameLayout->setContentsMargins(0, 6, 0, 0);
    nameLayout->setSpacing(4);
    nameLayout->addWidget(nameLabel);
    nameLayout->addWidget(m_name);
    nameLayout->addWidget(m_nameError);
    nameLayout->addWidget(note(text("business:screen.typeCard.nameHint"), m_nameBlock));
    content->addWidget(m_nameBlock);
    return frame;
}

// The prescription switch and, under it, the rows of the fields that belong to that module. Those
// rows are built with fieldRow, so their state boxes sit in m_stateBoxes and render fills them
// like any other.
QFrame* BusinessTypePage::buildModulesCard()
{
    QVBoxLayout* content = nullptr;
    QFrame* frame = card(text("business:screen.modulesCard.title"), this, &content);
    m_prescription = new widgets::ToggleSwitch(
        core::settings::moduleLabel(core::settings::ProfileModule::Prescription), frame);
    m_prescription->setObjectName(QStringLiteral("prescriptionModule"));
    // clicked, unlike toggled, is not emitted by render's setChecked, so only the person's own
    // clicks reach togglePrescription.
    connect(m_prescription, &QAbstractButton::clicked, this, &BusinessTypePage::togglePrescription);
    content->addWidget(m_prescription);

    m_prescriptionFields = new QWidget(frame);
    auto* fields = new QVBoxLayout(m_prescriptionFields);
    fields->setContentsMargins(24, 2, 0, 0);
    fields->setSpacing(6);
    for (const ProfileField& field : core::settings::profileFields()) {
        if (field.prescriptionModule)
            fields->addWidget(fieldRow(field, m_prescriptionFields));
    }
    fields->addWidget(note(text("business:screen.modulesCard.prescriptionNote"), m_prescriptionFields));
    content->addWidget(m_prescriptionFields);
    return frame;
}

// Fields of the prescription module are left out here because the modules card already shows them.
// The rows are created without being placed; arrangeFields puts them into the grid.
QFrame* BusinessTypePage::buildGroupCard(FieldGroup group)
{
    QVBoxLayout* content = nullptr;
    QFrame* frame = card(core::settings::fieldGroupTitle(group), this, &content);
    // Two fields to a line, in the fixed order, reading left to right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(6);
    QList<QWidget*> rows;
    for (const ProfileField& field : core::settings::profileFields()) {
        if (field.group == group && !field.prescriptionModule)
            rows.append(fieldRow(field, frame));
    }
    m_fieldGrids.append({grid, rows});
    content->addLayout(grid);
    // The new grid is the last one in m_fieldGrids and is still empty, so arrangeFields cannot
    // take its early return and places this card's rows.
    arrangeFields();
    return frame;
}

// A label and a state select for one field. The select holds no items yet: render fills them, each
// with int(FieldState) as its data, which chooseState reads back.
QWidget* BusinessTypePage::fieldRow(const ProfileField& field, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("fieldStateRow"));
    auto* label = new widgets::ElidedLabel(field.label(), line);
    auto* box = new QComboBox(line);
    box->setObjectName(QStringLiteral("fieldState"));
    box->setProperty("fieldKey", field.key);
    box->setMinimumWidth(150);
    box->setAccessibleName(field.label());
    label->setBuddy(box);
    const QString key = field.key;
    // activated fires only on a choice made by the person, so render setting the index does not
    // write a pending change.
    connect(box, &QComboBox::activated, this,
            [this, box, key] { chooseState(key, box->currentData().toInt()); });
    m_stateBoxes.insert(field.key, box);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 1);
    layout->addWidget(box);
    return line;
}

// The side margins follow the width; then the field grids may switch between one and two columns.
void BusinessTypePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int side = settingsSideMargin(width());
    layout()->setContentsMargins(side, 24, side, 0);
    arrangeFields();
}

// Two columns when the width left after both side margins is at least 700, else one. With 5 rows
// and two columns, row i goes to (i / 2, i % 2): (0,0), (0,1), (1,0), (1,1), (2,0); with one
// column, to (i, 0). In two columns both columns stretch equally; in one, the second column gets
// no stretch.
void BusinessTypePage::arrangeFields()
{
    // Two fields to a line, reading left to right, where both fit beside each other; else one.
    const int available = width() - 2 * settingsSideMargin(width());
    const int columns = available >= 700 ? 2 : 1;
    // Skips the work when the column count is unchanged and the last card's grid is already
    // filled.
    if (columns == m_fieldColumns && !m_fieldGrids.isEmpty() && m_fieldGrids.last().first->count() > 0)
        return;
    m_fieldColumns = columns;
    for (auto& [grid, rows] : m_fieldGrids) {
        for (QWidget* row : rows)
            grid->removeWidget(row);
        for (qsizetype i = 0; i < rows.size(); ++i)
            grid->addWidget(rows[i], static_cast<int>(i / columns), static_cast<int>(i % columns));
        for (int c = 0; c < 2; ++c)
            grid->setColumnStretch(c, c < columns ? 1 : 0);
    }
}

// Empty while the inline name error is hidden.
QString BusinessTypePage::nameError() const
{
    return m_nameError->isHidden() ? QString() : m_nameError->text();
}

// Repaints the page from two layers: the stored profile for the type card, batch card, own fields
// and missing notice, and the stored profile merged with m_pending for the prescription switch and
// the field states.
void BusinessTypePage::render()
{
    const core::settings::CompanyProfileRow& row = m_provider->row();
    const core::settings::EffectiveProfile& stored = m_provider->profile();
    const QString type = row.businessTypeText().trimmed();

    m_typeLabel->setText(type.isEmpty()
                             ? text("business:screen.typeCard.notChosen")
                             : text("business:screen.typeCard.current",
                                    {{QStringLiteral("type"), core::settings::businessTypeLabel(type)}}));
    m_chooseType->setText(
        text(type.isEmpty() ? "business:screen.typeCard.choose" : "business:screen.typeCard.change"));
    const QString suggestions = core::settings::newSuggestionsText(type, stored.stored());
    m_suggestions->setText(suggestions);
    m_suggestionsRow->setVisible(!suggestions.isEmpty());
    // The name is asked for only while the business has no company row; nameForWrite sends it with
    // the next write.
    m_nameBlock->setVisible(!row.exists);

    // What the person sees: the stored profile with the changes not yet saved.
    const core::settings::EffectiveProfile shown(type,
                                                 core::settings::mergeProfile(stored.stored(), m_pending));
    m_prescription->setChecked(shown.prescriptionOn());
    m_prescriptionFields->setVisible(shown.prescriptionOn());
    for (auto it = m_stateBoxes.constBegin(); it != m_stateBoxes.constEnd(); ++it) {
        QComboBox* box = it.value();
        const QList<FieldState> allowed = shown.allowedStates(it.key());
        QSignalBlocker blocker(box);
        // The items are rebuilt only when the allowed states differ in number or in their first
        // entry from those already in the box, so an unchanged list is not cleared on every
        // render.
        if (box->count() != allowed.size() || box->itemData(0).toInt() != int(allowed.first())) {
            box->clear();
            for (FieldState state : allowed)
                box->addItem(core::settings::fieldStateLabel(state), int(state));
        }
        // findData gives -1 when the shown state is not among the items; the first item is then
        // selected.
        box->setCurrentIndex(std::max(0, box->findData(int(shown.state(it.key())))));
        box->setEnabled(m_editable);
    }
    m_prescription->setEnabled(m_editable);
    m_chooseType->setEnabled(m_editable);
    m_review->setEnabled(m_editable);
    m_name->setEnabled(m_editable);
    // Save is enabled only while there are collected changes and the member has the permission.
    m_save->setEnabled(m_editable && !m_pending.isEmpty());

    // The batch card and own fields show the stored profile alone, because their changes are
    // written at once and never sit in m_pending.
    m_batchCard->setState(stored.batchesOn(), stored.batchOptions());
    m_batchCard->setEditable(m_editable);
    m_ownFields->setFields(m_provider->ownFields());
    m_ownFields->setEditable(m_editable);

    // The count query is rebuilt on every render, since which details are required depends on the
    // stored profile and the own fields.
    const core::data::SqlQuery count = core::settings::missingDetailsCountQuery(
        m_context.organisation.organisationId(), stored, m_provider->ownFields());
    m_missingCount->setQuery(count.sql, count.params);
    // Called here as well, so the notice's labels follow a profile change even when the count does
    // not change.
    renderMissing();
}

// Combines the live count with the labels of the required details; an empty notice hides the
// frame.
void BusinessTypePage::renderMissing()
{
    const QString notice = core::settings::missingDetailsNotice(
        m_missingCount->count(),
        core::settings::requiredDetailLabels(m_provider->profile(), m_provider->ownFields()));
    m_missingText->setText(notice);
    m_missing->setVisible(!notice.isEmpty());
}

// Example: a field stored as Hidden is set to another state, then back to Hidden. The profile
// shown without this key's change has it Hidden, which equals the new choice, so the key leaves
// m_pending and, with nothing else pending, Save is disabled again.
void BusinessTypePage::chooseState(const QString& key, int state)
{
    // Kept as a change only when it differs from what the page would show without it.
    core::settings::ProfileChange without = m_pending;
    without.fields.remove(key);
    const core::settings::EffectiveProfile shown(
        QString(), core::settings::mergeProfile(m_provider->profile().stored(), without));
    if (shown.state(key) == FieldState(state))
        m_pending = without;
    else
        m_pending.fields.insert(key, core::settings::fieldStateKey(FieldState(state)));
    render();
}

// Choosing the stored value again drops the pending module change, so switching off and on leaves
// nothing to save.
void BusinessTypePage::togglePrescription(bool on)
{
    const QString key = core::settings::moduleKey(core::settings::ProfileModule::Prescription);
    if (m_provider->profile().prescriptionOn() == on)
        m_pending.modules.remove(key);
    else
        m_pending.modules.insert(key, on);
    render();
}

// Unsaved day options in the batch card count too, so leaving the page asks about them.
bool BusinessTypePage::hasUnsavedChanges() const
{
    return !m_pending.isEmpty() || m_batchCard->hasUnsavedDays();
}

// Clicks the card's Save options button so the days go through the card's own checks. A non-empty
// daysError afterwards means they could not be read, and the collected field changes are not
// written either.
bool BusinessTypePage::saveUnsavedChanges()
{
    if (m_batchCard->hasUnsavedDays()) {
        m_batchCard->saveOptionsButton()->click();
        if (!m_batchCard->daysError().isEmpty())
            return false; // the card says which number it cannot read
    }
    return saveChanges();
}

// With nothing collected this succeeds without a write.
bool BusinessTypePage::saveChanges()
{
    if (m_pending.isEmpty())
        return true;
    const core::settings::ProfileChange saving = m_pending;
    // Cleared first, so the success message is the plain one: everything collected is in this write.
    m_pending = core::settings::ProfileChange();
    // The whole collected change goes in one write, with the typed business name while there is no
    // company row.
    const core::Status saved = core::settings::saveProfileChange(
        m_context.adapter, m_context.organisation.organisationId(), saving, nameForWrite());
    if (!report(saved, text("business:save.saved"))) {
        // On failure the collected changes are put back, so the person's choices stay on screen
        // and Save stays enabled.
        m_pending = saving;
        return false;
    }
    render();
    return true;
}

// The dialog is given the stored type, the type to show, the stored profile and the stored
// own-field definitions. On acceptance the chosen type is written at once, with the preset applied
// only when the dialog's choice is Use.
void BusinessTypePage::openPresetDialog(const QString& type)
{
    const core::settings::CompanyProfileRow& row = m_provider->row();
    auto* dialog = new PresetDialog(row.businessTypeText(), type, m_provider->profile().stored(),
                                    row.definitionsText(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const bool use = dialog->choice() == PresetDialog::Choice::Use;
        const core::Status saved = core::settings::chooseBusinessType(
            m_context.adapter, m_context.organisation.organisationId(), dialog->type(), use, nameForWrite());
        report(saved, text("business:save.saved"));
    });
    dialog->open();
}

// Turning batches on opens the batch tracking dialog, told whether the expiry date field is
// hidden; turning them off asks for confirmation first. Either way nothing is written unless the
// dialog is accepted.
void BusinessTypePage::requestBatchTracking(bool on)
{
    const QString organisationId = m_context.organisation.organisationId();
    if (on) {
        const bool expiryHidden =
            m_provider->profile().state(QStringLiteral("batch.expiry_date")) == FieldState::Hidden;
        auto* dialog = new BatchTrackingDialog(m_context, expiryHidden, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [this, organisationId] {
            report(core::settings::setBatchTracking(m_context.adapter, organisationId, true, nameForWrite()),
                   text("business:save.saved"));
        });
        dialog->open();
        return;
    }
    widgets::ConfirmDialog::Options options;
    options.title = text("business:batchCard.offTitle");
    options.message = text("business:batchCard.offMessage");
    options.confirmText = text("business:batchCard.turnOff");
    auto* dialog = new widgets::ConfirmDialog(options, this);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, organisationId] {
        report(core::settings::setBatchTracking(m_context.adapter, organisationId, false, nameForWrite()),
               text("business:save.saved"));
    });
    dialog->open();
}

// Starts from the stored options and replaces only the values given. Example: stored {sellAtMrp
// false, near expiry 30, lead 7} and the switch turned on gives {true, 30, 7}. When the write
// fails, render puts the card back to the stored values.
void BusinessTypePage::saveBatchOptions(std::optional<bool> sellAtMrp, std::optional<int> nearExpiryDays,
                                        std::optional<int> pushLeadDays)
{
    core::settings::BatchOptions options = m_provider->profile().batchOptions();
    options.sellAtMrp = sellAtMrp.value_or(options.sellAtMrp);
    options.nearExpiryDays = nearExpiryDays.value_or(options.nearExpiryDays);
    options.pushLeadDays = pushLeadDays.value_or(options.pushLeadDays);
    const bool saved =
        report(core::settings::saveBatchOptions(m_context.adapter, m_context.organisation.organisationId(),
                                                options, nameForWrite()),
               text("business:save.saved"));
    if (!saved)
        render();
}

// The dialog gets a save callback that applies addOwnField to the stored definitions through
// changeOwnFields and returns the status to the dialog.
void BusinessTypePage::addOwnField()
{
    auto* dialog = new OwnFieldDialog(
        std::nullopt,
        [this](const core::settings::OwnFieldInput& input) {
            const core::Status saved = core::settings::changeOwnFields(
                m_context.adapter, m_context.organisation.organisationId(),
                [&input](const QString& definitions) {
                    return core::settings::addOwnField(definitions, input);
                },
                nameForWrite());
            report(saved, text("business:save.saved"));
            return saved;
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Looks the field up by id in the provider's list; an id no longer there does nothing. The id is
// captured by value because the callback runs after this method has returned.
void BusinessTypePage::editOwnField(const QString& id)
{
    const QList<core::settings::OwnField>& fields = m_provider->ownFields();
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&id](const core::settings::OwnField& field) { return field.id == id; });
    if (it == fields.end())
        return;
    auto* dialog = new OwnFieldDialog(
        *it,
        [this, id](const core::settings::OwnFieldInput& input) {
            const core::Status saved = core::settings::changeOwnFields(
                m_context.adapter, m_context.organisation.organisationId(), [&](const QString& definitions) {
                    return core::settings::updateOwnField(definitions, id, input);
                });
            report(saved, text("business:save.saved"));
            return saved;
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Written at once, with no confirmation asked on this page.
void BusinessTypePage::removeOwnField(const QString& id)
{
    report(core::settings::changeOwnFields(
               m_context.adapter, m_context.organisation.organisationId(),
               [&id](const QString& definitions) { return core::settings::removeOwnField(definitions, id); }),
           text("business:save.saved"));
}

// When the field's name is not taken among the stored definitions, it is restored at once with no
// new name; otherwise the person is asked for one, and a cancelled dialog emits no text and writes
// nothing.
void BusinessTypePage::restoreOwnField(const QString& id)
{
    const auto restore = [this, id](const QString& newName) {
        report(core::settings::changeOwnFields(m_context.adapter, m_context.organisation.organisationId(),
                                               [&](const QString& definitions) {
                                                   return core::settings::restoreOwnField(definitions, id,
                                                                                          newName);
                                               }),
               text("business:save.saved"));
    };
    if (!core::settings::restoredNameIsTaken(m_provider->row().definitionsText(), id)) {
        restore(QString());
        return;
    }
    auto* ask = new QInputDialog(this);
    ask->setObjectName(QStringLiteral("restoreNameDialog"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(text("business:screen.ownFieldsCard.restoreTitle"));
    ask->setLabelText(text("business:screen.ownFieldsCard.restoreAsk"));
    ask->setOkButtonText(text("business:screen.ownFieldsCard.restore"));
    ask->setCancelButtonText(text("business:screen.fieldDialog.cancel"));
    connect(ask, &QInputDialog::textValueSelected, this, [restore](const QString& name) {
        // Without an answer nothing happens.
        if (!name.trimmed().isEmpty())
            restore(name);
    });
    ask->open();
}

// Asks for a destructive confirmation naming the field. Once accepted, the author stamp is fetched
// first, and a failure there only shows an error. deleteWithTrash is then given the delete step,
// which takes forGood, and a question callback that shows its question as a second destructive
// confirmation and returns the answer.
void BusinessTypePage::deleteOwnField(const QString& id)
{
    const QList<core::settings::OwnField>& fields = m_provider->ownFields();
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&id](const core::settings::OwnField& field) { return field.id == id; });
    if (it == fields.end())
        return;
    widgets::ConfirmDialog::Options options;
    options.title = text("business:screen.ownFieldsCard.deleteTitle");
    options.message =
        text("business:screen.ownFieldsCard.deleteMessage", {{QStringLiteral("name"), it->name}});
    options.detail = text("business:screen.ownFieldsCard.deleteDetail");
    options.confirmText = text("business:screen.ownFieldsCard.deleteConfirm");
    options.kind = widgets::ConfirmDialog::Kind::Destructive;
    auto* dialog = new widgets::ConfirmDialog(options, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, id] {
        const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
        if (!author) {
            m_context.toasts.showError(author.error().message);
            return;
        }
        const core::Status deleted = core::safety::deleteWithTrash(
            [&](bool forGood) {
                return core::settings::deleteOwnFieldThroughTrash(m_context.adapter, *author, id, forGood);
            },
            [this](const core::safety::DeleteForGoodQuestion& question) {
                widgets::ConfirmDialog::Options ask;
                ask.title = question.title;
                ask.message = question.message;
                ask.confirmText = question.confirmText;
                ask.kind = widgets::ConfirmDialog::Kind::Destructive;
                return widgets::ConfirmDialog::ask(this, ask);
            });
        report(deleted, text("business:screen.ownFieldsCard.moved"));
    });
    dialog->open();
}

// Nothing when the company row exists or the typed name is blank; otherwise the text as typed, not
// trimmed.
std::optional<QString> BusinessTypePage::nameForWrite() const
{
    if (m_provider->row().exists || m_name->text().trimmed().isEmpty())
        return std::nullopt;
    return m_name->text();
}

// Returns whether the write succeeded. On success the toast says that other changes are still
// pending when m_pending is not empty, and the provider is refreshed so render shows the write.
bool BusinessTypePage::report(const core::Status& status, const QString& success)
{
    if (status) {
        m_nameError->hide();
        // A control saved on its own must not suggest that the changes collected for Save Changes
        // were saved with it.
        m_context.toasts.show(m_pending.isEmpty() ? success : text("business:save.savedOthersPending"),
                              shell::ToastOverlay::Kind::Success);
        m_provider->refresh();
        return true;
    }
    const QString message = status.message();
    // isVisibleTo checks against the page, not the screen, so this works whether or not the page
    // itself is shown. The two name messages go inline under the field only while that field is on
    // the card.
    if (m_nameBlock->isVisibleTo(this) &&
        (message == text("business:save.nameRequired") || message == text("business:save.nameLength"))) {
        m_nameError->setText(message);
        m_nameError->show();
        m_name->setFocus();
        return false;
    }
    // Any other failure becomes an error toast, with a generic message when the status carries
    // none.
    m_context.toasts.showError(message.isEmpty() ? text("business:save.failed") : message);
    return false;
}

} // namespace ui::settings

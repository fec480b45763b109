/*
 * Builds and runs the Backup & Data screen: a status card, the automatic schedule with its
 * destination card, the history list, export and restore, and the danger-zone actions. The
 * constructor lays out the widgets, wires each button to a member, and installs default file
 * pickers and confirm dialogs that the header's setters can replace. refresh() loads the stored
 * settings into m_settings and the controls; scheduleChanged() compares the controls against
 * m_settings, and saveSettings() writes them back, replacing m_settings only on success. Manual
 * backup and restore go through start(), which runs the job on QtConcurrent under m_work;
 * onWorkDone() reports the outcome and then either refreshes the status or asks the enclosing
 * AppRoot to rebuild the interface.
 */
#include "backup_settings_page.h"

#include "backup_destination_card.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/safety/backup_destination.h"
#include "core/safety/backup_names.h"
#include "core/safety/backup_parser.h"
#include "core/safety/backup_schedule.h"
#include "host/credential_vault.h"
#include "host/data_dir.h"
#include "settings_scroll_area.h"
#include "settings_section.h"
#include "settings_text.h"
#include "typed_confirm_dialog.h"
#include "ui/shell/app_context.h"
#include "ui/shell/app_root.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace ui::settings {

namespace {

// Formats a moment as the local date in the screen's date format, a space, and a 12-hour clock
// with AM/PM.
QString shownTime(const QDateTime& time)
{
    // The date and the clock both come from this one local value, so a UTC time near midnight
    // shows the local day and the local hour together.
    const QDateTime local = time.toLocalTime();
    return core::i18n::formatDate(local, widgets::screenFormat().dateFormat) + QLatin1Char(' ') +
           QLocale().toString(local.time(), QStringLiteral("h:mm AP"));
}

// Every label on this page is made here as a wrapping plain-text label, so history lines and
// stored error messages are never read as rich text.
QLabel* plain(const QString& content, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The widgets are all built before refresh() runs at the end, because refresh() writes the stored
// settings into them. m_vault is created in the initializer list so it exists before the
// destination card is given a reference to it.
BackupSettingsPage::BackupSettingsPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_vault(std::make_unique<host::CredentialVault>()),
      m_downloads(host::downloadsDirectory())
{
    setObjectName(QStringLiteral("backupSettings"));
    // The default save dialog opens in m_downloads with the suggested file name and a JSON filter.
    // m_downloads is read when the dialog opens, so a later setDownloadsFolder() still takes
    // effect.
    m_savePicker = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QString(), QDir(m_downloads).filePath(suggested),
                                            text("settings:backup.manual.filter") +
                                                QStringLiteral(" (*.json)"));
    };
    // The default open dialog starts in the same downloads folder and uses the same JSON filter.
    m_openPicker = [this] {
        return QFileDialog::getOpenFileName(this, QString(), m_downloads,
                                            text("settings:backup.manual.filter") +
                                                QStringLiteral(" (*.json)"));
    };
    // The default restore question is a destructive-style confirm dialog that shows the given
    // message.
    m_confirm = [this](const QString& message) {
        return widgets::ConfirmDialog::ask(this, {text("settings:backup.restore.confirmTitle"),
                                                  message,
                                                  text("settings:backup.restore.confirmCopy"),
                                                  text("settings:backup.restore.confirmButton"),
                                                  {},
                                                  widgets::ConfirmDialog::Kind::Destructive});
    };
    // Typed confirmation guards both danger-zone actions; tests can replace it through
    // setTypedConfirm().
    m_typedConfirm = [this](const QString& title, const QString& message) {
        return TypedConfirmDialog::ask(this, title, message);
    };

    auto* header =
        new widgets::PageHeader(text("settings:backup.title"), text("settings:backup.description"), this);
    m_backupNow = header->addButton(text("settings:backup.backupNow"));
    m_backupNow->setObjectName(QStringLiteral("backupNow"));
    m_save = header->addButton(text("settings:backup.saveChanges"), true);
    m_save->setObjectName(QStringLiteral("backupSave"));
    // "Backup now" and the Export button further down both lead to backupNow().
    connect(m_backupNow, &QPushButton::clicked, this, &BackupSettingsPage::backupNow);
    connect(m_save, &QPushButton::clicked, this, &BackupSettingsPage::saveSettings);

    // m_body is created without a parent and then placed in the settings scroll area.
    // resizeEvent() resets its layout's side margins on every resize.
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setSpacing(16);

    // Status
    auto* status = new SettingsSection(QString(), QString(), m_body);
    status->setObjectName(QStringLiteral("card"));
    status->layout()->setContentsMargins(20, 16, 20, 16);
    // The three status labels start empty; refreshStatus() fills them.
    m_lastBackup = plain(QString(), "statValue", status);
    m_lastBackupTime = plain(QString(), "footnote", status);
    m_nextBackup = plain(QString(), "statValue", status);
    auto* lastBox = new QWidget(status);
    auto* lastColumn = new QVBoxLayout(lastBox);
    lastColumn->setContentsMargins(0, 0, 0, 0);
    lastColumn->addWidget(plain(text("settings:backup.status.lastBackup"), "statLabel", lastBox));
    lastColumn->addWidget(m_lastBackup);
    lastColumn->addWidget(m_lastBackupTime);
    auto* nextBox = new QWidget(status);
    auto* nextColumn = new QVBoxLayout(nextBox);
    nextColumn->setContentsMargins(0, 0, 0, 0);
    nextColumn->addWidget(plain(text("settings:backup.status.next"), "statLabel", nextBox));
    nextColumn->addWidget(m_nextBackup);
    nextColumn->addStretch(1);
    auto* statusRow = new QWidget(status);
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(lastBox, 1);
    statusLayout->addWidget(nextBox, 1);
    status->addWidget(statusRow);
    column->addWidget(status);

    // Automatic backup
    auto* automatic = new SettingsSection(text("settings:backup.automatic.title"), QString(), m_body);
    m_enable = new widgets::ToggleSwitch(text("settings:backup.automatic.enable"));
    m_enable->setObjectName(QStringLiteral("autoBackupEnabled"));
    automatic->addWidget(m_enable);
    m_scheduleFields = new QWidget;
    auto* scheduleColumn = new QVBoxLayout(m_scheduleFields);
    scheduleColumn->setContentsMargins(0, 8, 0, 0);
    // The destination card works on the device store and the page's own vault. Its saved and
    // failed signals are wired to toasts below.
    m_destination = new BackupDestinationCard(m_context.device, *m_vault);
    scheduleColumn->addWidget(m_destination);
    auto* fields = new SettingsSection(QString(), QString());
    m_frequency = new QComboBox;
    m_frequency->setObjectName(QStringLiteral("backupFrequency"));
    // Each item stores its frequency key as item data, with display text taken from the catalog
    // under that key. refresh() finds an item by this data and saveSettings() reads it back.
    for (const QString& frequency : core::safety::backupFrequencies())
        m_frequency->addItem(core::i18n::text(QStringLiteral("settings:backup.automatic.") + frequency),
                             frequency);
    fields->addField(text("settings:backup.automatic.frequency"), m_frequency);
    m_time = new QTimeEdit;
    m_time->setObjectName(QStringLiteral("backupTime"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    fields->addField(text("settings:backup.automatic.time"), m_time);
    m_retention = new QComboBox;
    m_retention->setObjectName(QStringLiteral("backupRetention"));
    // Retention items carry their day count as item data. A count of 365 shows the "year" text;
    // any other count, say 90, shows the days text with count 90.
    for (const int days : core::safety::retentionChoices()) {
        m_retention->addItem(days == 365 ? text("settings:backup.automatic.year")
                                         : text("settings:backup.automatic.days",
                                                {{QStringLiteral("count"), QString::number(days)}}),
                             days);
    }
    fields->addField(text("settings:backup.automatic.retention"), m_retention);
    scheduleColumn->addWidget(fields);
    automatic->addWidget(m_scheduleFields);
    column->addWidget(automatic);
    // Flipping the switch only shows or hides the schedule fields; nothing is stored until Save,
    // so the flip counts as unsaved through scheduleChanged().
    connect(m_enable, &widgets::ToggleSwitch::toggled, this, &BackupSettingsPage::showSchedule);
    // After a destination is stored, the status is refreshed, because the next-backup line depends
    // on whether a destination exists.
    connect(m_destination, &BackupDestinationCard::saved, this, [this](const QString& message) {
        m_context.toasts.show(message, shell::ToastOverlay::Kind::Success);
        refreshStatus();
    });
    connect(m_destination, &BackupDestinationCard::failed, this,
            [this](const QString& message) { m_context.toasts.showError(message); });

    // History
    auto* history = new SettingsSection(text("settings:backup.history.title"), QString(), m_body);
    auto* historyBox = new QWidget;
    // showHistory() empties and refills this layout on every refreshStatus().
    m_history = new QVBoxLayout(historyBox);
    m_history->setContentsMargins(0, 0, 0, 0);
    m_history->setSpacing(6);
    history->addWidget(historyBox);
    column->addWidget(history);

    // Data management
    auto* management = new SettingsSection(text("settings:backup.data.title"), QString(), m_body);
    m_export = new QPushButton(text("settings:backup.data.export"));
    m_export->setObjectName(QStringLiteral("exportData"));
    m_restore = new QPushButton(text("settings:backup.data.restore"));
    m_restore->setObjectName(QStringLiteral("restoreData"));
    // A Maximum horizontal policy keeps both buttons at their natural width instead of stretching
    // across the row.
    for (QPushButton* button : {m_export, m_restore})
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    management->addField(text("settings:backup.data.exportHint"), m_export, QString(), true);
    management->addField(text("settings:backup.data.restoreHint"), m_restore, QString(), true);
    column->addWidget(management);
    connect(m_export, &QPushButton::clicked, this, &BackupSettingsPage::backupNow);
    connect(m_restore, &QPushButton::clicked, this, &BackupSettingsPage::restoreFromFile);

    // Danger zone
    auto* danger = new SettingsSection(text("settings:backup.danger.title"),
                                       text("settings:backup.danger.description"), m_body);
    danger->setProperty("danger", true);
    m_clearHistory = new QPushButton(text("settings:backup.danger.clearBackups"));
    m_clearHistory->setObjectName(QStringLiteral("clearBackups"));
    m_clearHistory->setProperty("destructive", true);
    m_deleteAll = new QPushButton(text("settings:backup.danger.deleteAll"));
    m_deleteAll->setObjectName(QStringLiteral("deleteAllData"));
    m_deleteAll->setProperty("destructive", true);
    // Long explanations wrap; each action sits under its own.
    const auto action = [danger](QPushButton* button, const QStringList& lines) {
        for (const QString& line : lines)
            danger->addWidget(plain(line, "pageSubtitle", nullptr));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 12);
        rowLayout->addWidget(button);
        rowLayout->addStretch(1);
        danger->addWidget(row);
    };
    action(m_clearHistory, {text("settings:backup.danger.clearBackupsText")});
    action(m_deleteAll,
           {text("settings:backup.danger.deleteAllWarning"), text("settings:backup.danger.deleteAllText"),
            text("settings:backup.danger.deleteAllKept")});
    column->addWidget(danger);
    column->addStretch(1);
    connect(m_clearHistory, &QPushButton::clicked, this, &BackupSettingsPage::clearHistory);
    connect(m_deleteAll, &QPushButton::clicked, this, &BackupSettingsPage::deleteAllData);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 12);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(settingsScrollArea(m_body, this), 1);

    // When a background backup or restore finishes, onWorkDone() runs on the interface thread.
    connect(&m_work, &QFutureWatcher<core::safety::BackupOutcome>::finished, this,
            &BackupSettingsPage::onWorkDone);
    // The history and status follow every committed write (an automatic backup, another screen).
    connect(&m_context.adapter, &core::data::Adapter::changed, this, [this] {
        // Coalesces bursts: three writes in one event-loop pass queue a single deferred
        // refreshStatus(), and the flag is cleared just before that refresh runs.
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refreshStatus();
        });
    });
    // Loads the stored settings into the controls and draws the status and history for the first
    // time.
    refresh();
    widgets::onScreenFormatChange(this, [this] { refreshStatus(); });
    setFocusProxy(m_enable);
}

BackupSettingsPage::~BackupSettingsPage()
{
    // Blocks until any running backup or restore job has returned, so the watcher is not destroyed
    // while its future is still running.
    m_work.waitForFinished();
}

QString BackupSettingsPage::userId() const
{
    // The organisation id is used as the user key for every settings and history call on this
    // page.
    return m_context.organisation.organisationId();
}

void BackupSettingsPage::refresh()
{
    // If loading fails, m_settings keeps its previous values (default ones on first load), and the
    // controls are still set from them.
    const core::Result<core::safety::BackupSettings> settings =
        core::safety::loadBackupSettings(m_context.adapter, userId());
    if (settings)
        m_settings = *settings;
    m_enable->setChecked(m_settings.autoBackupEnabled);
    // findData() returns -1 when the stored value is not among the items; max(0, …) then falls
    // back to the first item.
    m_frequency->setCurrentIndex(std::max(0, m_frequency->findData(m_settings.frequency)));
    m_time->setTime(QTime::fromString(m_settings.time, QStringLiteral("HH:mm")));
    m_retention->setCurrentIndex(std::max(0, m_retention->findData(m_settings.retentionDays)));
    showSchedule(m_settings.autoBackupEnabled);
    refreshStatus();
}

bool BackupSettingsPage::scheduleChanged() const
{
    // Uses the same fallbacks as refresh(), so controls the user has not touched compare equal.
    // When the stored time does not parse as HH:mm, the time is left out of the comparison.
    const QTime stored = QTime::fromString(m_settings.time, QStringLiteral("HH:mm"));
    return m_enable->isChecked() != m_settings.autoBackupEnabled ||
           m_frequency->currentIndex() != std::max(0, m_frequency->findData(m_settings.frequency)) ||
           (stored.isValid() && m_time->time() != stored) ||
           m_retention->currentIndex() != std::max(0, m_retention->findData(m_settings.retentionDays));
}

bool BackupSettingsPage::hasUnsavedChanges() const
{
    // True when the schedule differs from what is stored, or when the destination card holds input
    // it has not stored yet.
    return scheduleChanged() || m_destination->hasUnsavedInput();
}

bool BackupSettingsPage::saveUnsavedChanges()
{
    // The schedule save runs synchronously, and on success scheduleChanged() becomes false.
    if (scheduleChanged())
        saveSettings();
    // The destination test is asynchronous, so the page reports not ready and stays until the
    // card's test has stored the destination.
    if (m_destination->hasUnsavedInput()) {
        m_destination->testAndSave();
        return false;
    }
    // Still true after a failed schedule save, so the page returns false and stays.
    return !scheduleChanged();
}

void BackupSettingsPage::refreshStatus()
{
    const core::Result<core::safety::BackupSettings> settings =
        core::safety::loadBackupSettings(m_context.adapter, userId());
    // The last-backup time is re-read from storage rather than taken from m_settings, so a backup
    // made elsewhere appears. A failed load leaves this empty, which shows "never".
    const QString lastText = settings ? settings->lastBackup : QString();
    const QDateTime last = QDateTime::fromString(lastText, Qt::ISODateWithMs);
    const QDateTime now = core::Clock::nowUtc();
    if (!last.isValid()) {
        m_lastBackup->setText(text("settings:backup.status.never"));
        m_lastBackupTime->clear();
    } else {
        // Whole hours, floored, with a moment in the future clamped to 0. For example, 30 minutes
        // shows "less than an hour", 23.9 hours shows 23 hours, and 50 hours gives 50 / 24 = 2
        // days.
        const qint64 hours = std::max<qint64>(0, last.secsTo(now) / 3600);
        if (hours < 1)
            m_lastBackup->setText(text("settings:backup.status.lessThanHour"));
        else if (hours < 24)
            m_lastBackup->setText(
                text("settings:backup.status.hoursAgo", {{QStringLiteral("count"), QString::number(hours)}}));
        else
            m_lastBackup->setText(
                core::i18n::pluralText(QStringLiteral("settings:backup.status.daysAgo"), double(hours / 24)));
        m_lastBackupTime->setText(shownTime(last));
    }

    // The schedule is the stored one, except that the switch's current state is used whenever this
    // refresh runs.
    core::safety::BackupSettings schedule = m_settings;
    schedule.autoBackupEnabled = m_enable->isChecked();
    // The next run also depends on whether a destination is stored on this device, and on the last
    // automatic backup and the last failure recorded there.
    const core::safety::NextBackup next = core::safety::nextScheduledBackup(
        schedule, core::safety::loadBackupDestination(m_context.device).has_value(),
        core::safety::lastAutomaticBackup(m_context.device),
        core::safety::lastAutomaticBackupFailure(m_context.device), now);
    switch (next.state) {
    case core::safety::NextBackup::State::Disabled:
        m_nextBackup->setText(text("settings:backup.status.disabled"));
        break;
    case core::safety::NextBackup::State::NoDestination:
        m_nextBackup->setText(text("settings:backup.status.chooseDestination"));
        break;
    case core::safety::NextBackup::State::DueNow:
        m_nextBackup->setText(text("settings:backup.status.dueNow"));
        break;
    case core::safety::NextBackup::State::At:
        m_nextBackup->setText(shownTime(next.at));
        break;
    }

    // If the history cannot be read, the empty-history text is shown.
    const core::Result<host::Rows> rows = core::safety::recentBackupHistory(m_context.adapter, userId());
    showHistory(rows ? *rows : host::Rows{});
}

void BackupSettingsPage::showHistory(const host::Rows& rows)
{
    // Removes and deletes every previous row, so that repeated refreshes do not pile up labels.
    while (QLayoutItem* item = m_history->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (rows.isEmpty()) {
        m_history->addWidget(plain(text("settings:backup.history.empty"), "pageSubtitle", nullptr));
        return;
    }
    for (const host::Row& row : rows) {
        // The size is divided by 1048576 and shown with one decimal, so 3145728 shows as 3.0. A
        // size of zero shows the "none" text instead.
        const qint64 size = row.value(u"file_size").toLongLong();
        // Only a status of exactly "success" counts as succeeded; any other value is shown as
        // failed.
        const bool ok = row.value(u"status").toString() == QLatin1String("success");
        const QString when =
            shownTime(QDateTime::fromString(row.value(u"timestamp").toString(), Qt::ISODateWithMs));
        // The row's type value is appended to a catalog key to get the shown type name.
        const QString type =
            core::i18n::text(QStringLiteral("settings:backup.history.") + row.value(u"type").toString());
        const QString sizeText =
            size == 0
                ? text("settings:backup.history.none")
                : text("settings:backup.history.size",
                       {{QStringLiteral("size"), QLocale().toString(double(size) / 1048576.0, 'f', 1)}});
        QString line = when + QStringLiteral("  ·  ") + type + QStringLiteral("  ·  ") +
                       row.value(u"destination").toString() + QStringLiteral("  ·  ") +
                       text(ok ? "settings:backup.history.success" : "settings:backup.history.failed") +
                       QStringLiteral("  ·  ") + sizeText;
        // Failed rows take the errorMessage object name. The historyRow property marks entry lines
        // so that historyTexts() skips the empty-history text and the error footnotes.
        auto* entry = plain(line, ok ? "historyEntry" : "errorMessage", nullptr);
        entry->setProperty("historyRow", true);
        m_history->addWidget(entry);
        // The stored error message goes on its own line, under failed rows only.
        if (!ok && !row.value(u"error_message").toString().isEmpty())
            m_history->addWidget(plain(row.value(u"error_message").toString(), "footnote", nullptr));
    }
}

QStringList BackupSettingsPage::historyTexts() const
{
    QStringList texts;
    // Collects only the labels marked as history rows, in layout order.
    for (int i = 0; i < m_history->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(m_history->itemAt(i)->widget());
            label && label->property("historyRow").toBool())
            texts << label->text();
    }
    return texts;
}

void BackupSettingsPage::showSchedule(bool enabled)
{
    // Hides the destination card and the schedule fields together, since both sit in
    // m_scheduleFields.
    m_scheduleFields->setVisible(enabled);
}

void BackupSettingsPage::saveSettings()
{
    // Starts from m_settings so that stored fields this form does not edit are carried over
    // unchanged.
    core::safety::BackupSettings settings = m_settings;
    settings.autoBackupEnabled = m_enable->isChecked();
    settings.frequency = m_frequency->currentData().toString();
    settings.time = m_time->time().toString(QStringLiteral("HH:mm"));
    settings.retentionDays = m_retention->currentData().toInt();
    // m_settings is replaced only after storage succeeds, so after a failure the form still counts
    // as changed.
    const core::Status saved = core::safety::updateBackupSettings(m_context.adapter, userId(), settings);
    if (!saved) {
        m_context.toasts.showError(text("settings:backup.settingsFailed"));
        return;
    }
    m_settings = settings;
    m_context.toasts.show(text("settings:backup.settingsSaved"), shell::ToastOverlay::Kind::Success);
    refreshStatus();
}

void BackupSettingsPage::backupNow()
{
    // This check stands beside the disabled buttons because backupNow() is public and also reached
    // through the Export button.
    if (isBusy())
        return;
    // The suggested file name is made from the current local time; cancelling the dialog returns
    // empty and stops here.
    const QString path = m_savePicker(core::safety::backupFileName(core::Clock::nowUtc().toLocalTime()));
    if (path.isEmpty())
        return;
    // The job runs on another thread and captures the adapter by reference and the user and path
    // by value, so it reads no page member.
    core::data::Adapter& adapter = m_context.adapter;
    const QString user = userId();
    start([&adapter, user, path] { return core::safety::saveManualBackup(adapter, user, path); }, false);
}

void BackupSettingsPage::restoreFromFile()
{
    if (isBusy())
        return;
    const QString path = m_openPicker();
    if (path.isEmpty())
        return;
    // The file is checked synchronously before the question is asked; an unreadable or invalid
    // file shows its reason and stops.
    const core::Result<core::safety::BackupSummary> summary = core::safety::readBackupSummary(path);
    if (!summary) {
        m_context.toasts.showError(
            text("settings:backup.restore.invalid", {{QStringLiteral("message"), summary.error().message}}));
        return;
    }
    if (!m_confirm(text("settings:backup.restore.confirm")))
        return;
    core::data::Adapter& adapter = m_context.adapter;
    const QString user = userId();
    const QString downloads = m_downloads;
    // The checked summary and the downloads folder are copied into the job, which passes them to
    // the restore that writes the safety copy first.
    const core::safety::BackupSummary checked = *summary;
    start(
        [&adapter, user, path, checked, downloads] {
            return core::safety::restoreWithSafetyCopy(adapter, path, checked, user, downloads);
        },
        true);
}

void BackupSettingsPage::start(std::function<core::safety::BackupOutcome()> job, bool restoring)
{
    // Records which kind of job is running so onWorkDone() can choose its failure text and whether
    // to rebuild.
    m_restoring = restoring;
    setBusy(true);
    m_work.setFuture(QtConcurrent::run(std::move(job)));
}

void BackupSettingsPage::onWorkDone()
{
    // Re-enables the buttons before reporting, on success and on failure alike.
    setBusy(false);
    const core::safety::BackupOutcome outcome = m_work.result();
    if (!outcome.ok) {
        // A failed restore with no message gets a general text instead.
        m_context.toasts.showError(outcome.message.isEmpty() && m_restoring
                                       ? text("settings:backup.restore.unexpected")
                                       : outcome.message);
        refreshStatus();
        return;
    }
    m_context.toasts.show(outcome.message, shell::ToastOverlay::Kind::Success);
    if (m_restoring) {
        // Everything on screen came from the data just replaced: build the interface again.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            // Asks the first AppRoot above this page to rebuild and returns without a refresh,
            // since this page is rebuilt too. If no AppRoot is found, it falls through to
            // refreshStatus().
            if (auto* root = qobject_cast<shell::AppRoot*>(w)) {
                Q_EMIT root->reloadRequested();
                return;
            }
        }
    }
    refreshStatus();
}

void BackupSettingsPage::setBusy(bool busy)
{
    // These four buttons start or follow long work. Save and "Clear backups" stay enabled.
    for (QPushButton* button : {m_backupNow, m_export, m_restore, m_deleteAll})
        button->setEnabled(!busy);
}

void BackupSettingsPage::clearHistory()
{
    // Clearing history needs the typed confirmation first; a refusal changes nothing.
    if (!m_typedConfirm(text("settings:backup.danger.clearBackups"),
                        text("settings:backup.danger.clearBackupsText")))
        return;
    if (const core::Status cleared = core::safety::clearBackupHistory(m_context.adapter, userId());
        !cleared) {
        m_context.toasts.showError(cleared.message());
        return;
    }
    m_context.toasts.show(text("settings:backup.history.cleared"), shell::ToastOverlay::Kind::Success);
    refreshStatus();
}

void BackupSettingsPage::deleteAllData()
{
    if (isBusy())
        return;
    // The message joins the same three texts shown in the danger section, with a blank line
    // between each.
    const QString message = text("settings:backup.danger.deleteAllWarning") + QStringLiteral("\n\n") +
                            text("settings:backup.danger.deleteAllText") + QStringLiteral("\n\n") +
                            text("settings:backup.danger.deleteAllKept");
    if (!m_typedConfirm(text("settings:backup.danger.deleteAll"), message))
        return;
    // On failure, the page stays as it is and shows a general error rather than the status
    // message.
    if (const core::Status deleted = core::safety::deleteAllBusinessData(m_context.adapter, userId());
        !deleted) {
        m_context.toasts.showError(text("settings:backup.danger.failed"));
        return;
    }
    m_context.toasts.show(text("settings:backup.danger.deleted"), shell::ToastOverlay::Kind::Success);
    // After a deletion, the first AppRoot above the page is asked to rebuild; if none exists,
    // nothing is reloaded.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<shell::AppRoot*>(w)) {
            Q_EMIT root->reloadRequested();
            return;
        }
    }
}

void BackupSettingsPage::keyPressEvent(QKeyEvent* event)
{
    // Return or Enter in one of the three schedule controls saves the schedule; keys anywhere else
    // go to the default handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (focusWidget() == m_frequency || focusWidget() == m_time || focusWidget() == m_retention)) {
        saveSettings();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BackupSettingsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body's side margins are recomputed from the page width on every resize.
    const int margin = settingsSideMargin(width(), 0);
    m_body->layout()->setContentsMargins(margin, 0, margin, 0);
}

} // namespace ui::settings

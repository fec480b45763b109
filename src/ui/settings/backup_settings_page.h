#pragma once

#include "core/safety/backup_service.h"
#include "core/safety/backup_settings.h"
#include "ui/widgets/unsaved_changes.h"

#include <QFutureWatcher>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;
class QVBoxLayout;

namespace host {
class CredentialVault;
}
namespace ui::shell {
struct AppContext;
}
namespace ui::widgets {
class ToggleSwitch;
}

namespace ui::settings {

class BackupDestinationCard;

// /settings/backup, "Backup & Data": the last and next backup, the automatic-backup schedule and its
// destination, the newest 10 history entries, export and restore, and the danger zone. Backups, restores
// and connection tests run off the interface thread; while one runs the buttons that would start
// another are disabled. Left with the schedule changed and not saved, or a destination typed and not
// tested and saved, it asks first.
class BackupSettingsPage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit BackupSettingsPage(shell::AppContext& context, QWidget* parent = nullptr);
    ~BackupSettingsPage() override;

    // Replace the file dialogs (each answers a path, or empty when cancelled) and the questions (true to
    // go on); tests use them.
    void setSavePicker(std::function<QString(const QString& suggested)> picker)
    {
        m_savePicker = std::move(picker);
    }
    void setOpenPicker(std::function<QString()> picker) { m_openPicker = std::move(picker); }
    void setConfirm(std::function<bool(const QString& message)> confirm) { m_confirm = std::move(confirm); }
    void setTypedConfirm(std::function<bool(const QString& title, const QString& message)> confirm)
    {
        m_typedConfirm = std::move(confirm);
    }
    // Where the pre-restore copy goes (the Downloads folder by default).
    void setDownloadsFolder(QString folder) { m_downloads = std::move(folder); }

    widgets::ToggleSwitch* enableSwitch() const { return m_enable; }
    QComboBox* frequencyBox() const { return m_frequency; }
    QTimeEdit* timeEdit() const { return m_time; }
    QComboBox* retentionBox() const { return m_retention; }
    QPushButton* backupNowButton() const { return m_backupNow; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* clearHistoryButton() const { return m_clearHistory; }
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    BackupDestinationCard* destinationCard() const { return m_destination; }
    QLabel* lastBackupLabel() const { return m_lastBackup; }
    QLabel* nextBackupLabel() const { return m_nextBackup; }
    // The texts of the history rows on screen, newest first.
    QStringList historyTexts() const;
    bool isBusy() const { return m_work.isRunning(); }

    void saveSettings();
    void backupNow();
    void restoreFromFile();
    void clearHistory();
    void deleteAllData();

    bool hasUnsavedChanges() const override;
    // Saves a changed schedule at once and starts "Test and save" for a typed destination; the page stays
    // (false) until that test has stored it.
    bool saveUnsavedChanges() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Whether the schedule's controls differ from the stored settings as refresh() shows them.
    bool scheduleChanged() const;
    void refreshStatus();
    void showHistory(const host::Rows& rows);
    void showSchedule(bool enabled);
    void start(std::function<core::safety::BackupOutcome()> job, bool restoring);
    void onWorkDone();
    void setBusy(bool busy);
    QString userId() const;

    shell::AppContext& m_context;
    std::unique_ptr<host::CredentialVault> m_vault;
    core::safety::BackupSettings m_settings;
    widgets::ToggleSwitch* m_enable = nullptr;
    QWidget* m_scheduleFields = nullptr;
    QComboBox* m_frequency = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_retention = nullptr;
    QPushButton* m_backupNow = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_clearHistory = nullptr;
    QPushButton* m_deleteAll = nullptr;
    BackupDestinationCard* m_destination = nullptr;
    QLabel* m_lastBackup = nullptr;
    QLabel* m_lastBackupTime = nullptr;
    QLabel* m_nextBackup = nullptr;
    QVBoxLayout* m_history = nullptr;
    QWidget* m_body = nullptr;
    QFutureWatcher<core::safety::BackupOutcome> m_work;
    bool m_restoring = false;
    bool m_refreshQueued = false;
    QString m_downloads;
    std::function<QString(const QString&)> m_savePicker;
    std::function<QString()> m_openPicker;
    std::function<bool(const QString&)> m_confirm;
    std::function<bool(const QString&, const QString&)> m_typedConfirm;
};

} // namespace ui::settings

#pragma once

#include "backup_service.h"
#include "host/credential_vault.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

namespace host {
class DeviceStore;
}

namespace core::safety {

// Runs the automatic-backup check at start and every 15 minutes while the application is open, for the
// signed-in user. The check itself (writing, uploading) runs on a worker thread; never two at once: a tick
// that finds one still running does nothing. The adapter and device store must outlive it.
class AutoBackup : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 15 * 60 * 1000;

    AutoBackup(data::Adapter& adapter, host::DeviceStore& device, QObject* parent = nullptr);
    ~AutoBackup() override;

    // Starts checking for `userId` (a check runs at once); an empty id stops.
    void setUser(const QString& userId);

    // Runs one check now unless one is running. Returns false when one was already running.
    bool checkNow();

    bool isRunning() const { return m_watcher.isRunning(); }

Q_SIGNALS:
    // A check ended having run a backup (succeeded or not); `outcome.message` holds the failure text.
    void finished(const core::safety::BackupOutcome& outcome);

private:
    void onFinished();

    data::Adapter& m_adapter;
    host::DeviceStore& m_device;
    host::CredentialVault m_vault;
    QString m_userId;
    QTimer m_timer;
    QFutureWatcher<BackupOutcome> m_watcher;
};

} // namespace core::safety

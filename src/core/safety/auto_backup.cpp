/*
 * Schedules automatic backups. A QTimer calls checkNow at each interval, and checkNow hands
 * runAutomaticBackup to QtConcurrent for a worker thread. A QFutureWatcher's finished signal
 * brings the outcome back to onFinished on the object's thread. Each run gets its own copy of the
 * user id set by setUser, so changing the user later does not affect a check already running.
 */
#include "auto_backup.h"

#include "backup_secret_store.h"
#include "core/clock.h"

#include <QtConcurrent>

namespace core::safety {

AutoBackup::AutoBackup(data::Adapter& adapter, host::DeviceStore& device, QObject* parent)
    : QObject(parent), m_adapter(adapter), m_device(device)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AutoBackup::checkNow);
    connect(&m_watcher, &QFutureWatcher<BackupOutcome>::finished, this, &AutoBackup::onFinished);
}

AutoBackup::~AutoBackup()
{
    m_timer.stop();
    // Blocks until a running check ends, because the worker reaches the adapter, the device store
    // and m_vault through this object.
    m_watcher.waitForFinished();
}

void AutoBackup::setUser(const QString& userId)
{
    m_userId = userId;
    if (userId.isEmpty()) {
        m_timer.stop();
        return;
    }
    m_timer.start();
    checkNow();
}

bool AutoBackup::checkNow()
{
    if (m_userId.isEmpty() || m_watcher.isRunning())
        return false;
    // Copied here so the worker never reads m_userId while setUser may change it.
    const QString userId = m_userId;
    m_watcher.setFuture(QtConcurrent::run([this, userId] {
        const BackupSecretStore secrets(m_vault);
        return runAutomaticBackup(m_adapter, m_device, secrets, userId, Clock::nowUtc());
    }));
    return true;
}

void AutoBackup::onFinished()
{
    const BackupOutcome outcome = m_watcher.result();
    if (outcome.ran)
        Q_EMIT finished(outcome);
}

} // namespace core::safety

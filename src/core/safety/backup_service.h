#pragma once

#include "backup_parser.h"
#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace host {
class DeviceStore;
}
namespace core::data {
class Adapter;
}

namespace core::safety {

class BackupSecretStore;

// How an attempt ended, with the sentence to show.
struct BackupOutcome
{
    bool ran = false; // false: nothing was due or nothing is set up (no message)
    bool ok = false;
    QString message;
    QString location; // where the file went
    qint64 size = 0;
};

// "Backup Now" and "Export Data": writes the backup of business `userId` to `path` (picked in the save
// dialog) and records it in the history as a manual backup to "local". Message: "Backup saved" or
// "Backup failed: ...".
BackupOutcome saveManualBackup(data::Adapter& adapter, const QString& userId, const QString& path);

// One automatic-backup check at `now` (UTC): when enabled, due and not backing off after a failure, writes
// the backup to the stored destination under the name for the local time (a later second's when that
// one is taken: a file is never replaced), records the attempt, updates
// the device's markers and prunes old backups. A failure is recorded and answered with "Automatic backup
// failed: ...". `temporaryFolder` holds the file while it is uploaded (the system's when empty).
BackupOutcome runAutomaticBackup(data::Adapter& adapter, host::DeviceStore& device,
                                 const BackupSecretStore& secrets, const QString& userId,
                                 const QDateTime& now, const QString& temporaryFolder = {});

// Restore after the safety copy: writes a backup of the current data to `downloadsFolder` under the
// pre-restore name (a later second's when that one is taken: an earlier copy is never replaced), then
// restores the file (already validated into `summary`). Messages: "Restore stopped: could not save a copy of
// your current data first (...)", "Restore failed: ... Your data from before the attempt is in ...", or
// "Restored. Your previous data is in ...".
BackupOutcome
restoreWithSafetyCopy(data::Adapter& adapter, const QString& path, const BackupSummary& summary,
                      const QString& userId, const QString& downloadsFolder,
                      const std::function<void(const QString& table, qint64 rows)>& progress = {});

} // namespace core::safety

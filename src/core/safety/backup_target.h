#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace core::safety {

struct BackupDestination;

// A place backups are written to: a folder, a WebDAV server or an S3-compatible bucket. The network
// kinds block while their request runs: call them from a worker thread, never from the interface.
class BackupTarget
{
public:
    virtual ~BackupTarget() = default;

    // Writes `content` (open, at its start; streamed, never read whole) under `name`. Answers where the
    // file went (a full path or a URL).
    virtual Result<QString> write(const QString& name, QIODevice& content) = 0;
    // The names of the files in the destination.
    virtual Result<QStringList> list() = 0;
    virtual Status remove(const QString& name) = 0;
};

// The target for a destination and its secret (the password or secret access key; unused by a folder).
std::unique_ptr<BackupTarget> makeBackupTarget(const BackupDestination& destination, const QString& secret);

// Proves a destination works before it is saved: writes korvane-connection-test.txt with the text "ok",
// lists, and removes it. A failure answers "Could not reach the destination: " and the reason.
Status testBackupTarget(BackupTarget& target);

// Removes old automatic backups: among the names of exactly this edition's backup form, ordered newest
// first by the time in the name, every one but the newest whose time is more than `retentionDays` days
// before `now`. Errors are ignored (the next run tries again). Answers the names removed.
QStringList pruneBackups(BackupTarget& target, int retentionDays, const QDateTime& now);

// The sentence for an HTTP request that was answered without success: "Upload failed: HTTP 403".
Error httpFailure(const char* action, int status);

} // namespace core::safety

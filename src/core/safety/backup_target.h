#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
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

    // What a write does when `name` is already taken.
    enum class Existing { Replace, Refuse };

    // Writes `content` (open, at its start; streamed, never read whole) under `name`. Answers where the
    // file went (a full path or a URL). With Existing::Refuse a file already there is never replaced: the
    // write fails with ErrorCode::Duplicate (a server that ignores the condition is the caller's to
    // guard, as writeNewBackup does by listing first).
    virtual Result<QString> write(const QString& name, QIODevice& content,
                                  Existing existing = Existing::Replace) = 0;
    // The names of the files in the destination.
    virtual Result<QStringList> list() = 0;
    virtual Status remove(const QString& name) = 0;
};

// The target for a destination and its secret (the password or secret access key; unused by a folder).
std::unique_ptr<BackupTarget> makeBackupTarget(const BackupDestination& destination, const QString& secret);

// Writes `content` (open and seekable) as a new backup named for `local` by `nameFor` (backupFileName when
// empty), never over a file already there: when the name is taken (listed, or refused by the write), the
// name of the next second is tried, up to a minute on, so the name keeps the one form pruning reads and
// its order. Answers where the file went; `name`, when given, receives the name used.
Result<QString> writeNewBackup(BackupTarget& target, const QDateTime& local, QIODevice& content,
                               const std::function<QString(const QDateTime&)>& nameFor = {},
                               QString* name = nullptr);

// Proves a destination works before it is saved: writes korvane-connection-test.txt with the text "ok",
// lists, and removes it. A failure answers "Could not reach the destination: " and the reason.
Status testBackupTarget(BackupTarget& target);

// Removes old automatic backups: among the names of exactly this edition's backup form, ordered newest
// first by the time in the name, every one but the newest whose time is more than `retentionDays` days
// before `now`. Errors are ignored (the next run tries again). Answers the names removed.
QStringList pruneBackups(BackupTarget& target, int retentionDays, const QDateTime& now);

// The refusal of a write that would replace a file (ErrorCode::Duplicate).
Error nameTaken();

// The refusal of a destination address holding a query or a fragment ("?" or "#"), under which every file
// would go to one resource.
Error addressWithQueryOrFragment();

// Whether an address (trimmed) holds a query or a fragment.
bool hasQueryOrFragment(const QString& address);

// The sentence for an HTTP request that was answered without success: "Upload failed: HTTP 403".
Error httpFailure(const char* action, int status);

} // namespace core::safety

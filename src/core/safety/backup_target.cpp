/*
 * Builds the target for a destination and implements the steps every kind shares on top of
 * BackupTarget's write, list and remove: writing a backup under a free time-based name, proving a
 * destination with a write, list and remove round trip, and pruning old backups by the time read
 * from their names. Because only those three virtual calls are used, the same logic serves
 * folders, WebDAV and S3. It also builds the shared error values the target implementations
 * return.
 */
#include "backup_target.h"

#include "backup_destination.h"
#include "backup_names.h"
#include "core/i18n/catalog.h"
#include "folder_backup_target.h"
#include "s3_backup_target.h"
#include "webdav_backup_target.h"

#include <QBuffer>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace core::safety {

std::unique_ptr<BackupTarget> makeBackupTarget(const BackupDestination& destination, const QString& secret)
{
    // The switch covers every Kind, so the final nullptr is reached only by a value outside the
    // enum.
    switch (destination.kind) {
    case BackupDestination::Kind::Folder:
        return std::make_unique<FolderBackupTarget>(destination.path);
    case BackupDestination::Kind::WebDav:
        return std::make_unique<WebDavBackupTarget>(destination.url, destination.username, secret);
    case BackupDestination::Kind::S3:
        return std::make_unique<S3BackupTarget>(destination, secret);
    }
    return nullptr;
}

Result<QString> writeNewBackup(BackupTarget& target, const QDateTime& local, QIODevice& content,
                               const std::function<QString(const QDateTime&)>& nameFor, QString* name)
{
    constexpr int kSecondsToTry = 60;
    // The entry position is kept so that every attempt can rewind the device, because a refused
    // write may already have read from it.
    const qint64 start = content.pos();
    // A listing that fails leaves the write's own condition to find a taken name.
    const Result<QStringList> listed = target.list();
    // A failed listing gives an empty set, so every candidate is tried and only the write's Refuse
    // condition detects a taken name.
    const QSet<QString> taken = listed ? QSet<QString>(listed->cbegin(), listed->cend()) : QSet<QString>();
    // Example: with local 10:00:00 and the names for 10:00:00 and 10:00:01 listed, 10:00:02 is
    // written first. After 60 candidates, up to 10:00:59, the function gives up with Duplicate.
    for (int second = 0; second < kSecondsToTry; ++second) {
        const QDateTime when = local.addSecs(second);
        const QString candidate = nameFor ? nameFor(when) : backupFileName(when);
        if (taken.contains(candidate))
            continue;
        if (!content.seek(start))
            return Error{i18n::text(QStringLiteral("settings:backup.errors.fileUnreadable"),
                                    {{QStringLiteral("reason"), content.errorString()}})};
        Result<QString> written = target.write(candidate, content, BackupTarget::Existing::Refuse);
        // Only a Duplicate refusal moves on to the next second. Any other failure is returned at
        // once.
        if (!written && written.error().is(ErrorCode::Duplicate))
            continue;
        if (written && name)
            *name = candidate;
        return written;
    }
    return Error::withCode(ErrorCode::Duplicate,
                           i18n::text(QStringLiteral("settings:backup.errors.noFreeName")));
}

Status testBackupTarget(BackupTarget& target)
{
    const QString name = QStringLiteral("korvane-connection-test.txt");
    auto unreachable = [](const Error& error) {
        return Error{i18n::text(QStringLiteral("settings:backup.destination.unreachable"),
                                {{QStringLiteral("message"), error.message}})};
    };
    QByteArray ok("ok");
    QBuffer content(&ok);
    content.open(QIODevice::ReadOnly);
    // The default Existing::Replace is used, so a file already under the probe name is
    // overwritten. Each step must succeed before the next one runs.
    if (const Result<QString> written = target.write(name, content); !written)
        return unreachable(written.error());
    if (const Result<QStringList> listed = target.list(); !listed)
        return unreachable(listed.error());
    if (const Status removed = target.remove(name); !removed)
        return unreachable(removed.error());
    return {};
}

QStringList pruneBackups(BackupTarget& target, int retentionDays, const QDateTime& now)
{
    const Result<QStringList> listed = target.list();
    if (!listed)
        return {};
    QList<QPair<QDateTime, QString>> backups;
    for (const QString& name : *listed) {
        if (const std::optional<QDateTime> time = backupNameTime(name))
            backups.append({*time, name});
    }
    // Sorted newest first, so index 0 holds the newest backup. The loop starts at 1, so that
    // backup is kept whatever its age, and at least one named backup always survives.
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The cast to qint64 comes before the multiplication: 365 days is 31,536,000,000 ms, which
    // would overflow int. For 30 days the offset is 2,592,000,000 ms.
    const QDateTime cutoff = now.addMSecs(-qint64(retentionDays) * 24 * 3600 * 1000);
    QStringList removed;
    for (qsizetype i = 1; i < backups.size(); ++i) {
        // A removal that fails is not reported and is tried again on a later run. Files whose
        // names carry no readable time were never collected, so they are never touched.
        if (backups[i].first < cutoff && target.remove(backups[i].second))
            removed << backups[i].second;
    }
    return removed;
}

Error nameTaken()
{
    return Error::withCode(ErrorCode::Duplicate,
                           i18n::text(QStringLiteral("settings:backup.errors.nameTaken")));
}

Error addressWithQueryOrFragment()
{
    return Error::invalid(i18n::text(QStringLiteral("settings:backup.destination.errors.queryOrFragment")));
}

bool hasQueryOrFragment(const QString& address)
{
    const QUrl url(address.trimmed());
    return url.hasQuery() || url.hasFragment();
}

Error httpFailure(const char* action, int status)
{
    // `action` is appended to a catalog key prefix, so it has to be the suffix of a key under
    // settings:backup.destination.actions.
    return Error{i18n::text(
        QStringLiteral("settings:backup.destination.httpFailed"),
        {{QStringLiteral("action"),
          i18n::text(QStringLiteral("settings:backup.destination.actions.") + QLatin1String(action))},
         {QStringLiteral("status"), QString::number(status)}})};
}

} // namespace core::safety

/*
 * Deletes trash entries whose retention has run out. reapTrash first reads every entry outside any
 * transaction and returns 0 when none has expired. Otherwise it reads them again inside a write
 * transaction and deletes the expired ids per business with deleteByIds. registerTrashReaper runs
 * it as a maintenance job that reports an error message or an empty string.
 */
#include "trash_reaper.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/maintenance_timer.h"
#include "delete_by_ids.h"
#include "trash_expiry.h"

#include <QMap>

namespace core::safety {

namespace {

// The expired entries' ids, by the business they belong to.
using ExpiredEntries = QMap<QString, QStringList>;

Result<ExpiredEntries> expiredEntries(const Result<host::Rows>& entries, const QDateTime& now)
{
    // A failed query is passed on unchanged.
    if (!entries)
        return entries.error();
    ExpiredEntries expired;
    for (const host::Row& entry : *entries) {
        if (isTrashExpired(entry.value(u"deleted_at").toString(), now))
            expired[entry.value(u"user_id").toString()] << entry.value(u"id").toString();
    }
    return expired;
}

const QString kEntries = QStringLiteral("SELECT id, user_id, deleted_at FROM trash");

} // namespace

Result<int> reapTrash(data::Adapter& adapter)
{
    const QDateTime now = Clock::nowUtc();
    // Most runs find nothing: they then start no write job and wake no list on screen.
    const Result<ExpiredEntries> seen = expiredEntries(adapter.getAll(kEntries), now);
    if (!seen)
        return seen.error();
    if (seen->isEmpty())
        return 0;

    int removed = 0;
    const Status reaped = adapter.writeTransaction([&removed, &now](data::Executor& db) -> Status {
        // Reading again inside the transaction makes the deleted set the one present when the
        // write runs, not the one from the first look.
        const Result<ExpiredEntries> expired = expiredEntries(db.getAll(kEntries), now);
        if (!expired)
            return expired.error();
        for (auto it = expired->constBegin(); it != expired->constEnd(); ++it) {
            if (Status deleted = deleteByIds(db, QStringLiteral("trash"), it.key(), it.value()); !deleted)
                return deleted;
            // Counts the ids asked for, per business, once each group's deletion succeeds.
            removed += int(it.value().size());
        }
        return {};
    });
    if (!reaped)
        return reaped.error();
    return removed;
}

void registerTrashReaper(data::MaintenanceTimer& timer, data::Adapter& adapter)
{
    // The adapter is captured by reference and must outlive the timer's jobs.
    timer.addJob(QStringLiteral("trash reaper"), [&adapter] {
        const Result<int> reaped = reapTrash(adapter);
        return reaped ? QString() : reaped.error().message;
    });
}

} // namespace core::safety

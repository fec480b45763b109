/*
 * Archives a branch inside one write transaction: it confirms the branch exists, is unarchived and
 * belongs to the business, copies it into the trash, then stamps archived_at. Every step returns
 * its error out of the transaction lambda, so a failure leaves nothing written.
 */
#include "branch_archive.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "trash_writer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBranchArchive, "korvane.safety.branches")

namespace core::safety {

Status archiveBranch(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& branchId)
{
    // The main branch carries the business's own id, so it is refused by comparing ids, with no
    // query and no transaction.
    if (branchId == author.businessId)
        return Error::refused(i18n::text(QStringLiteral("settings:team.branches.mainCannotArchive")));
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        const auto branch = db.get(QStringLiteral("SELECT id FROM branches WHERE id = ? AND user_id = ? "
                                                  "AND archived_at IS NULL"),
                                   {branchId, author.businessId});
        // The outer Result reports a query failure, while the optional inside it is empty when no
        // matching unarchived row exists.
        if (!branch)
            return branch.error();
        if (!*branch) {
            qCWarning(lcBranchArchive) << "no unarchived branch" << branchId << "to archive";
            return Error::notFound(i18n::text(QStringLiteral("settings:team.branches.notFound")));
        }
        // The trash entry is written before the update, so it keeps the row with archived_at still
        // null.
        const auto entry = moveToTrash(db, TrashKind::Branch, branchId, TrashContext{author});
        if (!entry)
            return entry.error();
        // One timestamp serves both columns, so archived_at and updated_at are identical.
        const QString now = Clock::timestamp();
        const Result<host::Rows> archived = db.execute(
            QStringLiteral(
                "UPDATE branches SET archived_at = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
            {now, now, branchId, author.businessId});
        return archived ? Status() : Status(archived.error());
    });
}

} // namespace core::safety

#pragma once

#include "core/identity/author_stamp.h"

#include <QString>
#include <optional>

namespace core::money {

// Who posts to the ledgers and where: the business (author.businessId, the user_id of every row), the
// acting user named in the history rows, and the branch new rows belong to when an entry does not say
// (nothing for the main branch).
struct LedgerContext
{
    identity::AuthorStamp author;
    std::optional<QString> activeBranch = std::nullopt;

    const QString& organisationId() const { return author.businessId; }
};

// The branch an entry names. Absent: the context's active branch. Present but empty: the main branch.
using BranchChoice = std::optional<std::optional<QString>>;

// The branch a row is written with: the choice, else the active branch; an empty id means the main
// branch, which is stored as NULL.
inline std::optional<QString> resolveBranch(const BranchChoice& choice, const LedgerContext& context)
{
    const std::optional<QString> branch = choice ? *choice : context.activeBranch;
    if (branch && branch->isEmpty())
        return std::nullopt;
    return branch;
}

} // namespace core::money

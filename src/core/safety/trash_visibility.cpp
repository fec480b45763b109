/*
 * Builds the SQL condition that limits trash rows to those a member may see. It adds one clause
 * per rule and appends each value to params in the order of its placeholder. A literal 0 is a
 * condition no row meets, so a member without access gets an empty list rather than an error.
 */
#include "trash_visibility.h"

#include "trash_entities.h"

#include <QStringList>

namespace core::safety {

data::SqlCondition trashVisibilityCondition(const identity::Member& member, const QString& qualifier)
{
    const QString prefix = qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.');
    const std::optional<identity::Member> who = member;
    if (!identity::hasPermission(who, QStringLiteral("trash.manage")))
        return {QStringLiteral("0"), {}};

    data::SqlCondition condition{prefix + QStringLiteral("user_id = ?"), {member.organisationId}};
    QStringList marks;
    for (const TrashKindDefinition& kind : trashKinds()) {
        if (kind.permission.isEmpty() || identity::hasPermission(who, kind.permission)) {
            marks << QStringLiteral("?");
            condition.params.append(kind.key);
        }
    }
    if (marks.isEmpty())
        return {QStringLiteral("0"), {}};
    condition.sql += QStringLiteral(" AND ") + prefix + QStringLiteral("entity_type IN (") +
                     marks.join(QLatin1Char(',')) + QLatin1Char(')');

    // Example: a non-owner with trash.manage, bound to a branch and allowed two kinds, gets
    // user_id = ? AND entity_type IN (?,?) AND (COALESCE(branch_id, user_id) = ? OR deleted_by =
    // ?), with five values: business, two kind keys, branch, user.
    const bool bound = member.branchId && !member.branchId->isEmpty();
    if (bound && member.role != QLatin1String("owner")) {
        condition.sql += QStringLiteral(" AND (COALESCE(") + prefix + QStringLiteral("branch_id, ") + prefix +
                         QStringLiteral("user_id) = ? OR ") + prefix + QStringLiteral("deleted_by = ?)");
        condition.params.append(*member.branchId);
        condition.params.append(member.userId);
    }
    return condition;
}

} // namespace core::safety

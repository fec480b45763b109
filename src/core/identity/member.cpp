/*
 * Permission checks for a business member. A fixed table pairs each permission key with one of
 * four rules, and hasPermission finds the key and applies its rule to the member's role and to
 * whether the member is bound to a branch.
 */
#include "member.h"

#include <QStringList>

namespace core::identity {

namespace {

enum class Rule { NotStaff, OwnerOrUnboundManager, Unbound, OwnerOnly };

struct Permission
{
    const char* key;
    Rule rule;
};

// Table order is the order permissionKeys returns; a key listed twice would be decided by its
// first entry.
constexpr Permission kPermissions[] = {
    {"dashboard.totals", Rule::NotStaff},
    {"reports.view", Rule::NotStaff},
    {"documents.delete", Rule::NotStaff},
    {"customers.delete", Rule::NotStaff},
    {"items.manage", Rule::NotStaff},
    {"stock.adjust", Rule::NotStaff},
    {"cash.adjust", Rule::NotStaff},
    {"credit.override", Rule::NotStaff},
    {"trash.manage", Rule::NotStaff},
    {"banking.view", Rule::OwnerOrUnboundManager},
    {"settings.business", Rule::OwnerOrUnboundManager},
    {"branches.all", Rule::Unbound},
    {"branches.manage", Rule::OwnerOnly},
    {"team.manage", Rule::OwnerOnly},
    {"data.manage", Rule::OwnerOnly},
};

bool allows(Rule rule, const QString& role, bool bound)
{
    switch (rule) {
    case Rule::NotStaff:
        return role != QLatin1String("staff");
    case Rule::OwnerOrUnboundManager:
        // For example, a manager bound to a branch may view reports but not banking; an unbound
        // manager may do both.
        return role == QLatin1String("owner") || (role == QLatin1String("manager") && !bound);
    case Rule::Unbound:
        return !bound;
    case Rule::OwnerOnly:
        return role == QLatin1String("owner");
    }
    // Reached only for a rule value outside the four named ones.
    return false;
}

} // namespace

Member ownMembership(const QString& userId)
{
    return Member{userId, userId, QString(), QStringLiteral("owner"), std::nullopt};
}

bool hasPermission(const std::optional<Member>& member, const QString& key)
{
    // Fails closed: a role that is not exactly one of the three has staff's rights.
    QString role = member ? member->role : QStringLiteral("owner");
    if (role != QLatin1String("owner") && role != QLatin1String("manager"))
        role = QStringLiteral("staff");
    // A branch id that is present but empty counts as unbound.
    const bool bound = member && member->branchId && !member->branchId->isEmpty();
    for (const Permission& permission : kPermissions) {
        if (key == QLatin1String(permission.key))
            return allows(permission.rule, role, bound);
    }
    return false;
}

const QStringList& permissionKeys()
{
    // Built once, on first use.
    static const QStringList keys = [] {
        QStringList all;
        for (const Permission& permission : kPermissions)
            all.append(QLatin1String(permission.key));
        return all;
    }();
    return keys;
}

} // namespace core::identity

#pragma once

#include "core/data/owner_filter.h"
#include "core/identity/member.h"

#include <QString>

namespace core::safety {

// Which trash entries a member may see, restore or delete for good, as a WHERE fragment over the trash
// table (columns prefixed with `qualifier` when one is given) and its values:
// - only entries of the member's business;
// - none at all without "trash.manage";
// - of those, only the kinds whose own permission the member has (see TrashKindDefinition::permission);
// - an owner, or a member bound to no branch, sees every such entry; a member bound to a branch sees the
//   entries of that branch (branch_id, or user_id when it is null) and the entries they deleted
//   themselves.
// Every list, count and lookup of trash entries goes through this one condition.
data::SqlCondition trashVisibilityCondition(const identity::Member& member, const QString& qualifier = {});

} // namespace core::safety

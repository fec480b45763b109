#pragma once

#include "core/identity/author_stamp.h"

#include <QString>

namespace core::inventory {

// Who acts in an inventory operation: the business every statement is scoped to (author.businessId), the
// user recorded in history and trash rows, and the branch the user works in (recorded on item history
// rows; empty for the main branch). Operations read "now" and "today" from core::Clock.
struct InventoryContext
{
    identity::AuthorStamp author;
    QString branchId;

    const QString& businessId() const { return author.businessId; }
};

} // namespace core::inventory

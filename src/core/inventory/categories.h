#pragma once

#include "core/data/sql_query.h"
#include "core/result.h"
#include "inventory_context.h"

#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// Item categories of one business.

// Every category of the business by name (columns id, name, description, item_count, created_at).
data::SqlQuery categoryListQuery(const QString& businessId);

// createCategory: the name trimmed, required ("Category name is required", Invalid); the description
// trimmed, NULL when empty; item_count 0. Answers the new id.
Result<QString> createCategory(data::Adapter& adapter, const InventoryContext& context, const QString& name,
                               const QString& description = {});

// updateCategory: changes the name and/or the description (nothing given: nothing written). NotFound
// ("That category no longer exists.") for a category that is gone or another business's.
Status updateCategory(data::Adapter& adapter, const InventoryContext& context, const QString& categoryId,
                      const std::optional<QString>& name, const std::optional<QString>& description);

// deleteCategory: moves the category to the trash (keeping the ids of its items), sets category_id NULL on
// its items and deletes it. Too large for the trash fails unless `forGood`; NotFound when gone.
Status deleteCategory(data::Adapter& adapter, const InventoryContext& context, const QString& categoryId,
                      bool forGood);

} // namespace core::inventory

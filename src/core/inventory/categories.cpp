/*
 * Creates, renames and deletes the item categories of one business, and gives the SQL that lists
 * them. Each change runs in one adapter write job scoped by the context's business id. Updates and
 * deletes first check that the category belongs to that business, and answer NotFound otherwise.
 */
#include "categories.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_writer.h"

namespace core::inventory {

namespace {

Error categoryGone()
{
    return Error::notFound(i18n::text(QStringLiteral("inventory:item.categoryGone")));
}

// Whitespace-only text is stored as NULL, not as an empty string.
QJsonValue textOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

} // namespace

data::SqlQuery categoryListQuery(const QString& businessId)
{
    return {QStringLiteral("SELECT id, name, description, item_count, created_at FROM categories "
                           "WHERE user_id = ? ORDER BY name, id"),
            {businessId}};
}

Result<QString> createCategory(data::Adapter& adapter, const InventoryContext& context, const QString& name,
                               const QString& description)
{
    if (name.trimmed().isEmpty())
        return Error::invalid(i18n::text(QStringLiteral("inventory:category.nameRequired")));
    // The id is made outside the write job so it can be answered once the job succeeds.
    const QString id = data::newRecordId();
    const Status status = adapter.write([&](data::Executor& db) -> Status {
        Result<data::Rows> inserted = db.execute(
            QStringLiteral("INSERT INTO categories (id, user_id, name, description, item_count, created_at) "
                           "VALUES (?, ?, ?, ?, 0, ?)"),
            {id, context.businessId(), name.trimmed(), textOrNull(description), Clock::timestamp()});
        return inserted ? Status() : Status(inserted.error());
    });
    if (!status)
        return status.error();
    return id;
}

Status updateCategory(data::Adapter& adapter, const InventoryContext& context, const QString& categoryId,
                      const std::optional<QString>& name, const std::optional<QString>& description)
{
    // A name that is given must be non-blank; this check runs before any job opens. A blank
    // description is allowed and clears the field.
    if (name && name->trimmed().isEmpty())
        return Error::invalid(i18n::text(QStringLiteral("inventory:category.nameRequired")));
    return adapter.write([&](data::Executor& db) -> Status {
        Result<std::optional<data::Row>> found =
            db.get(QStringLiteral("SELECT id FROM categories WHERE id = ? AND user_id = ?"),
                   {categoryId, context.businessId()});
        if (!found)
            return found.error();
        if (!*found)
            return categoryGone();
        // The existence check runs even when nothing is given, so a gone category still reports
        // NotFound.
        if (!name && !description)
            return {};
        // Each CASE flag picks the new value for 1 and keeps the column for 0. Example: name "Tea"
        // alone gives 1, "Tea", 0, NULL.
        Result<data::Rows> updated = db.execute(
            QStringLiteral(
                "UPDATE categories SET name = CASE WHEN ? THEN ? ELSE name END, "
                "description = CASE WHEN ? THEN ? ELSE description END WHERE id = ? AND user_id = ?"),
            {name ? 1 : 0, name ? QJsonValue(name->trimmed()) : QJsonValue(QJsonValue::Null),
             description ? 1 : 0, description ? textOrNull(*description) : QJsonValue(QJsonValue::Null),
             categoryId, context.businessId()});
        return updated ? Status() : Status(updated.error());
    });
}

Status deleteCategory(data::Adapter& adapter, const InventoryContext& context, const QString& categoryId,
                      bool forGood)
{
    return adapter.write([&](data::Executor& db) -> Status {
        Result<std::optional<data::Row>> found =
            db.get(QStringLiteral("SELECT id FROM categories WHERE id = ? AND user_id = ?"),
                   {categoryId, context.businessId()});
        if (!found)
            return found.error();
        if (!*found)
            return categoryGone();
        // Runs while the items still point at the category. A trash failure returns before any
        // item or category row is changed.
        Result<std::optional<QString>> moved = safety::moveToTrash(
            db, safety::TrashKind::Category, categoryId, safety::TrashContext{context.author, forGood});
        if (!moved)
            return moved.error();
        const QString now = Clock::timestamp();
        // Items must be unlinked so none is left naming a deleted category.
        Result<data::Rows> unlinked = db.execute(
            QStringLiteral(
                "UPDATE items SET category_id = NULL, updated_at = ? WHERE category_id = ? AND user_id = ?"),
            {now, categoryId, context.businessId()});
        if (!unlinked)
            return unlinked.error();
        Result<data::Rows> deleted =
            db.execute(QStringLiteral("DELETE FROM categories WHERE id = ? AND user_id = ?"),
                       {categoryId, context.businessId()});
        return deleted ? Status() : Status(deleted.error());
    });
}

} // namespace core::inventory

/*
 * Computes the search keys stored on items and fills them in for rows that lack them or hold keys
 * folded by an older rule. The name key is the searchFold of the name. The substitute key joins
 * the compact folds of generic name and strength with U+001F, and is empty when the generic name
 * folds to nothing.
 */
#include "item_fold_keys.h"

#include "core/data/adapter.h"
#include "core/i18n/search_fold.h"

namespace core::inventory {

QString substituteKey(const QString& genericName, const QString& strength)
{
    const QString generic = i18n::compactFold(genericName);
    if (generic.isEmpty())
        return {};
    return generic + QChar(0x1F) + i18n::compactFold(strength);
}

ItemFoldKeys itemFoldKeys(const QString& name, const QString& genericName, const QString& strength)
{
    return {i18n::searchFold(name), substituteKey(genericName, strength)};
}

Status fillMissingItemFoldKeys(data::Executor& db)
{
    const Result<data::Rows> rows = db.getAll(
        QStringLiteral("SELECT id, name, generic_name, strength FROM items WHERE ") + kItemsWithoutFoldKeys);
    if (!rows)
        return rows.error();
    // Every matching row is read first and then rewritten one by one; the first failing read or
    // write stops the loop and returns its error.
    for (const data::Row& row : *rows) {
        const ItemFoldKeys keys =
            itemFoldKeys(row.value(u"name").toString(), row.value(u"generic_name").toString(),
                         row.value(u"strength").toString());
        const Result<data::Rows> written =
            db.execute(QStringLiteral("UPDATE items SET name_fold = ?, substitute_key = ? WHERE id = ?"),
                       {keys.nameFold, keys.substituteKey, row.value(u"id").toString()});
        if (!written)
            return written.error();
    }
    return {};
}

} // namespace core::inventory

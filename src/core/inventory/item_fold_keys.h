#pragma once

#include "core/result.h"

#include <QJsonArray>
#include <QString>

namespace core::data {
class Executor;
}

namespace core::inventory {

// Keys stored on every item so that names compare alike in every language (core::i18n::searchFold):
// `items.name_fold` is the folded name and `items.substitute_key` the folded generic name and strength
// without white space, joined by U+001F, or empty when the generic name folds to nothing (such an item has
// no substitutes). Every write of an item's name, generic name or strength stores them; a row without
// them (written by an older build or brought in from elsewhere) is filled at start-up, and so is a name key
// folded before the Turkish dotted and dotless i read as i (it still holds a U+0131, or an i followed by
// U+0307).
struct ItemFoldKeys
{
    QString nameFold;
    QString substituteKey;
};

ItemFoldKeys itemFoldKeys(const QString& name, const QString& genericName, const QString& strength);

// The substitute key of a generic name and strength (see above).
QString substituteKey(const QString& genericName, const QString& strength);

// The condition over items of the rows whose keys are missing or folded by an older rule (see above).
inline const QString kItemsWithoutFoldKeys =
    QStringLiteral("(name_fold IS NULL OR substitute_key IS NULL OR instr(name_fold, char(305)) > 0 "
                   "OR instr(name_fold, 'i' || char(775)) > 0)");

// Fills the keys of every item row that has none, through `query(sql, params)` answering a
// host::QueryOutcome (the schema upgrade's own connection, inside its transaction). Answers an error text,
// empty on success.
template <typename Query> QString fillMissingItemFoldKeys(Query& query)
{
    auto rows = query(QString(QStringLiteral("SELECT id, name, generic_name, strength FROM items WHERE ") +
                              kItemsWithoutFoldKeys),
                      QJsonArray());
    if (!rows.ok())
        return rows.error;
    for (const auto& row : rows.rows) {
        const ItemFoldKeys keys =
            itemFoldKeys(row.at(1).toString(), row.at(2).toString(), row.at(3).toString());
        auto written =
            query(QStringLiteral("UPDATE items SET name_fold = ?, substitute_key = ? WHERE id = ?"),
                  QJsonArray{keys.nameFold, keys.substituteKey, row.at(0).toString()});
        if (!written.ok())
            return written.error;
    }
    return {};
}

// The same inside a write job (a restore that brings rows in keys them before it commits).
Status fillMissingItemFoldKeys(data::Executor& db);

} // namespace core::inventory

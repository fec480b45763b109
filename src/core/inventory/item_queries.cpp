/*
 * Builds the SQL reads for one business's item catalogue and runs the few reads that need more
 * than one statement. filterCondition turns an ItemFilter into a single WHERE clause whose values
 * follow its placeholders in order. The list, page and count queries all reuse that clause, so a
 * count always agrees with the list it counts. findItemByCode runs the lookups from
 * itemByCodeQueries in turn and stops at the first row or error. itemsByIds reads its ids in
 * groups of 500. Every statement binds the business id as its first value.
 */
#include "item_queries.h"

#include "core/data/adapter.h"
#include "core/i18n/search_fold.h"
#include "core/settings/item_profile_conditions.h"

#include <QSet>
#include <algorithm>

namespace core::inventory {

namespace {

// The WHERE clause (without the word) over items aliased i, and its values.
data::SqlCondition filterCondition(const QString& businessId, const ItemFilter& filter)
{
    // The business condition always comes first, so params starts with businessId. Each later
    // condition appends its values in the order its placeholders appear in the joined SQL.
    QStringList parts{QStringLiteral("i.user_id = ?")};
    QJsonArray params{businessId};
    // An empty condition is skipped, so a helper with nothing to add leaves no dangling "AND".
    // Appending the values after the SQL keeps placeholders and values aligned.
    auto add = [&](const data::SqlCondition& condition) {
        if (condition.sql.isEmpty())
            return;
        parts << condition.sql;
        for (const QJsonValue& v : condition.params)
            params.append(v);
    };
    if (!filter.categoryId.isEmpty())
        add({QStringLiteral("i.category_id = ?"), {filter.categoryId}});
    if (!filter.type.isEmpty())
        add({QStringLiteral("i.type = ?"), {filter.type}});
    // Only a set value filters: true binds 1 and false binds 0.
    if (filter.isActive)
        add({QStringLiteral("i.is_active = ?"), {*filter.isActive ? 1 : 0}});
    // These three flags match products only, so any of them drops services. Setting both
    // outOfStock and inStock matches nothing, because no stock is both at or below 0 and above 0.
    if (filter.lowStock)
        add({QStringLiteral("(i.type = 'product' AND i.stock_quantity <= i.low_stock_alert)"), {}});
    if (filter.outOfStock)
        add({QStringLiteral("(i.type = 'product' AND i.stock_quantity <= 0)"), {}});
    if (filter.inStock)
        add({QStringLiteral("(i.type = 'product' AND i.stock_quantity > 0)"), {}});
    // The search rule's fold on both sides (i18n/search_fold.h); the name's fold is the key stored on the
    // item (item_fold_keys.h), folded here only for a row not yet keyed. Name and SKU keep their
    // wildcards: a % or _ in the text matches as in LIKE; the generic name and own fields match the text
    // literally.
    const QString term = i18n::searchFold(filter.search);
    // A search that folds to empty adds no condition at all.
    if (!term.isEmpty()) {
        // A contains match: for example, the term "asp" becomes "%asp%", which matches a folded
        // name "aspirin".
        const QString wrapped = QLatin1Char('%') + term + QLatin1Char('%');
        QStringList alternatives{QStringLiteral("COALESCE(i.name_fold, search_fold(i.name)) LIKE ?"),
                                 QStringLiteral("search_fold(i.sku) LIKE ?")};
        QJsonArray values{wrapped, wrapped};
        if (filter.searchGenericName) {
            alternatives << QStringLiteral("search_fold(i.generic_name) LIKE ? ESCAPE '\\'");
            values.append(settings::containsPattern(term));
        }
        const data::SqlCondition own =
            settings::ownFieldSearchCondition(filter.ownSearch, term, QStringLiteral("i"));
        // The own-field condition is empty when no own fields are searched. Its values are
        // appended after the generic name's, in the same order as its alternative.
        if (!own.sql.isEmpty()) {
            alternatives << own.sql;
            for (const QJsonValue& v : own.params)
                values.append(v);
        }
        // The parentheses keep the ORs together. Without them, "i.user_id = ? AND a OR b" would
        // let rows of other businesses match b.
        add({QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values});
    }
    // A literal 0 is false in SQL, so asking for missing details with nothing required gives an
    // empty list and a count of 0 rather than every item.
    if (filter.missingDetails) {
        const data::SqlCondition missing =
            settings::missingDetailsCondition(filter.profile, filter.ownFields, QStringLiteral("i"));
        // Nothing required: nothing can be missing.
        add(missing.sql.isEmpty() ? data::SqlCondition{QStringLiteral("0"), {}} : missing);
    }
    // With no filter set, the clause is just the business condition.
    return {parts.join(QStringLiteral(" AND ")), params};
}

} // namespace

QString escapeLike(const QString& text)
{
    return i18n::escapeLike(text);
}

data::SqlQuery itemDetailQuery(const QString& businessId, const QString& itemId)
{
    // The join also matches on user_id, so a category of another business never supplies
    // category_name. The LEFT JOIN keeps an uncategorised item, with a NULL category_name.
    return {
        QStringLiteral("SELECT i.*, c.name AS category_name FROM items i LEFT JOIN categories c "
                       "ON c.id = i.category_id AND c.user_id = i.user_id WHERE i.user_id = ? AND i.id = ?"),
        {businessId, itemId}};
}

data::KeyedListQuery itemListKeyedQuery(const QString& businessId, const ItemFilter& filter)
{
    const data::SqlCondition where = filterCondition(businessId, filter);
    // Select, from, where and keys are kept apart so that the whole list, offset pages and keyed
    // windows all come from one definition.
    data::KeyedListQuery query;
    query.select = QStringLiteral("i.*");
    query.from = QStringLiteral("items i");
    query.where = where.sql;
    query.params = where.params;
    query.keys = {{QStringLiteral("i.name"), QStringLiteral("name")},
                  {QStringLiteral("i.id"), QStringLiteral("id")}};
    return query;
}

data::SqlQuery itemListQuery(const QString& businessId, const ItemFilter& filter, int limit, int offset)
{
    const data::KeyedListQuery query = itemListKeyedQuery(businessId, filter);
    // A limit of 0 or less reads the whole list and ignores the offset.
    return limit > 0 ? query.offsetWindow(limit, offset) : query.whole();
}

data::SqlQuery itemPageAfterQuery(const QString& businessId, const ItemFilter& filter,
                                  const QString& afterName, const QString& afterId, int limit)
{
    const data::KeyedListQuery query = itemListKeyedQuery(businessId, filter);
    // An empty afterId starts from the first window even when afterName is given.
    if (afterId.isEmpty())
        return query.offsetWindow(limit, 0);
    return query.windowFrom({afterName, afterId}, false, limit);
}

data::SqlQuery itemCountQuery(const QString& businessId, const ItemFilter& filter)
{
    const data::SqlCondition where = filterCondition(businessId, filter);
    // Uses the same clause and values as the list, so the count matches the list's length.
    return {QStringLiteral("SELECT COUNT(*) AS count FROM items i WHERE %1").arg(where.sql), where.params};
}

QList<data::SqlQuery> itemByCodeQueries(const QString& businessId, const QString& code)
{
    // An empty code gives no queries, so findItemByCode answers no row without touching the
    // database.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The barcode, then the SKU as typed, each answered from its own index; only then the SKU ignoring
    // case. "+is_active" keeps the planner off the index by activity, which also has two equal terms and
    // would walk every active item of the business to the one scanned.
    const QJsonArray params{businessId, trimmed};
    QList<data::SqlQuery> queries;
    // Every lookup requires is_active = 1, so the code of an inactive item finds nothing even when
    // it matches.
    for (const char* condition : {"barcode = ?", "sku = ?", "lower(sku) = lower(?)"}) {
        queries.append(
            {QStringLiteral("SELECT * FROM items WHERE user_id = ? AND %1 AND +is_active = 1 LIMIT 1")
                 .arg(QLatin1String(condition)),
             params});
    }
    return queries;
}

Result<std::optional<host::Row>> findItemByCode(data::Adapter& adapter, const QString& businessId,
                                                const QString& code)
{
    for (const data::SqlQuery& query : itemByCodeQueries(businessId, code)) {
        Result<std::optional<host::Row>> found = adapter.get(query.sql, query.params);
        // Stops at an error or at the first row found. A clean miss moves on: for example, a code
        // "ab1" with no barcode match and a stored SKU "AB1" is found by the third lookup.
        if (!found || *found)
            return found;
    }
    // All lookups missed: an empty optional, not an error.
    return std::optional<host::Row>();
}

Result<host::Rows> itemsByIds(data::Adapter& adapter, const QString& businessId, const QStringList& ids)
{
    host::Rows all;
    // Empty ids are dropped and the first occurrence of each id is kept, so each item comes back
    // once however often its id is passed.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            distinct << id;
        }
    }
    // Each statement binds at most 501 values: the business id plus up to 500 ids.
    for (qsizetype start = 0; start < distinct.size(); start += 500) {
        const QStringList group = distinct.mid(start, 500);
        QJsonArray params{businessId};
        for (const QString& id : group)
            params.append(id);
        Result<host::Rows> rows = adapter.getAll(
            QStringLiteral("SELECT * FROM items WHERE user_id = ? AND id IN (%1) ORDER BY name, id")
                .arg(QStringList(group.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            params);
        if (!rows)
            return rows.error();
        all.append(*rows);
    }
    // The SQL orders each group on its own, and concatenated groups are not in order. With 1200
    // ids there are three sorted groups, and the stable sort by name merges them while keeping
    // equal names in the order they arrived. At 500 ids or fewer, the SQL order stands.
    if (distinct.size() > 500) {
        std::stable_sort(all.begin(), all.end(), [](const host::Row& a, const host::Row& b) {
            return a.value(u"name").toString() < b.value(u"name").toString();
        });
    }
    return all;
}

Result<QStringList> genericNameSuggestions(data::Adapter& adapter, const QString& businessId,
                                           const QString& prefix)
{
    // An empty pattern answers an empty list without running a query.
    const QString pattern = i18n::prefixPattern(prefix);
    if (pattern.isEmpty())
        return QStringList();
    // The exclusion compares the raw stored name with the raw prefix, not folded text. A stored
    // name that differs from the typed text only in case is still suggested.
    Result<host::Rows> rows =
        adapter.getAll(QStringLiteral("SELECT DISTINCT generic_name FROM items WHERE user_id = ? "
                                      "AND search_fold(generic_name) LIKE ? ESCAPE '\\' "
                                      "AND generic_name <> ? ORDER BY generic_name LIMIT 8"),
                       {businessId, pattern, prefix});
    if (!rows)
        return rows.error();
    QStringList names;
    for (const host::Row& row : *rows)
        names << row.value(u"generic_name").toString();
    return names;
}

Result<bool> skuInUse(data::Adapter& adapter, const QString& businessId, const QString& sku,
                      const QString& exceptId)
{
    // An empty or blank SKU is never counted as in use.
    const QString code = sku.trimmed();
    if (code.isEmpty())
        return false;
    // The stored SKU is trimmed and lowercased on the column side too, so a stored " AB1 " matches
    // a typed "ab1".
    Result<std::optional<data::Row>> row = adapter.get(
        QStringLiteral("SELECT 1 AS found FROM items WHERE user_id = ? AND id <> ? AND sku IS NOT NULL "
                       "AND lower(trim(sku)) = lower(?) LIMIT 1"),
        {businessId, exceptId, code});
    if (!row)
        return row.error();
    return row->has_value();
}

} // namespace core::inventory

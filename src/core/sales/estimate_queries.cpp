/*
 * Builds the estimate list query and reads one estimate with its lines, both limited to rows whose
 * `user_id` is the business id. The list query starts from a fixed SELECT and adds one condition
 * for each non-empty filter field. Each condition's placeholders are appended to `params` in the
 * same order, so the SQL and its parameters stay aligned. The ordering always ends on date and
 * then creation time.
 */
#include "estimate_queries.h"

#include "core/data/adapter.h"
#include "core/data/text_search.h"
#include "core/i18n/catalog.h"

namespace core::sales {

data::SqlQuery estimateListQuery(const QString& organisationId, const EstimateFilter& filter)
{
    // The line-count and branch-name subqueries also match `user_id`, so rows of another business
    // are never counted or named. A NULL `branch_id` gives no branch row and therefore a NULL
    // `branch_name`.
    QString sql = QStringLiteral("SELECT e.*, (SELECT COUNT(*) FROM estimate_items l WHERE l.estimate_id = "
                                 "e.id AND l.user_id = e.user_id) "
                                 "AS item_count, (SELECT b.name FROM branches b WHERE b.id = e.branch_id AND "
                                 "b.user_id = e.user_id) AS "
                                 "branch_name FROM estimates e WHERE e.user_id = ?");
    // Holds one value for each `?` in the order they appear in `sql`; every later branch appends
    // its condition and value together.
    QJsonArray params{organisationId};
    if (!filter.status.isEmpty()) {
        sql += QStringLiteral(" AND e.status = ?");
        params.append(filter.status);
    }
    if (!filter.customerId.isEmpty()) {
        sql += QStringLiteral(" AND e.customer_id = ?");
        params.append(filter.customerId);
    }
    if (!filter.dateFrom.isEmpty()) {
        sql += QStringLiteral(" AND e.date >= ?");
        params.append(filter.dateFrom);
    }
    if (!filter.dateTo.isEmpty()) {
        sql += QStringLiteral(" AND e.date <= ?");
        params.append(filter.dateTo);
    }
    // Nothing is added when containsAny gives no SQL. Otherwise its params are appended after it
    // in the order of its own placeholders.
    if (const data::SqlCondition search = data::containsAny(
            {QStringLiteral("e.estimate_number"), QStringLiteral("e.customer_name")}, filter.search);
        !search.sql.isEmpty()) {
        sql += QStringLiteral(" AND ") + search.sql;
        for (const QJsonValue& value : search.params)
            params.append(value);
    }
    if (!filter.viewedBranch.isEmpty()) {
        // COALESCE turns a NULL branch into the business id, so asking for the business id matches
        // rows of the main branch.
        sql += QStringLiteral(" AND COALESCE(e.branch_id, e.user_id) = ?");
        params.append(filter.viewedBranch);
    }
    sql += QStringLiteral(" ORDER BY ");
    // The chosen key goes first and date, then created_at, break ties. For example, sort "amount"
    // gives ORDER BY e.total DESC, e.date DESC, e.created_at DESC. An unknown or empty sort leaves
    // only the date keys.
    if (filter.sort == QLatin1String("valid"))
        sql += QStringLiteral("e.valid_until ASC, ");
    else if (filter.sort == QLatin1String("amount"))
        sql += QStringLiteral("e.total DESC, ");
    else if (filter.sort == QLatin1String("party"))
        sql += QStringLiteral("e.customer_name COLLATE NOCASE ASC, ");
    sql += QStringLiteral("e.date DESC, e.created_at DESC");
    return {sql, params};
}

Result<EstimateWithLines> loadEstimate(data::Adapter& adapter, const QString& organisationId,
                                       const QString& id)
{
    const auto header = adapter.get(QStringLiteral("SELECT * FROM estimates WHERE id = ? AND user_id = ?"),
                                    {id, organisationId});
    // A failed query is passed on as its own error; a query that finds no row is reported as
    // NotFound below.
    if (!header)
        return header.error();
    if (!*header)
        return Error::notFound(i18n::text(QStringLiteral("sales:estimates.errors.notFound")));
    // ORDER BY rowid returns the lines in the order they were inserted.
    const auto lines = adapter.getAll(
        QStringLiteral("SELECT * FROM estimate_items WHERE estimate_id = ? AND user_id = ? ORDER BY rowid"),
        {id, organisationId});
    if (!lines)
        return lines.error();
    return EstimateWithLines{**header, *lines};
}

} // namespace core::sales

/*
 * Builds parameterised LIKE conditions over search_fold() of columns given by code. The typed text
 * becomes one pattern, bound once per column. An empty pattern or an empty column list gives an
 * empty condition.
 */
#include "text_search.h"

#include "core/i18n/search_fold.h"

namespace core::data {

QString foldedColumn(const QString& column)
{
    return QStringLiteral("search_fold(%1)").arg(column);
}

SqlCondition containsAny(const QStringList& columns, const QString& typed)
{
    const QString pattern = i18n::containsPattern(typed);
    // With no columns the join would produce "()", which is not valid SQL, so an empty condition
    // comes back instead.
    if (pattern.isEmpty() || columns.isEmpty())
        return {};
    QStringList alternatives;
    QJsonArray params;
    for (const QString& column : columns) {
        alternatives << foldedColumn(column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
        params.append(pattern);
    }
    return {QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')'), params};
}

SqlCondition startsWith(const QString& column, const QString& typed)
{
    const QString pattern = i18n::prefixPattern(typed);
    if (pattern.isEmpty())
        return {};
    return {foldedColumn(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"), {pattern}};
}

} // namespace core::data

/*
 * Builds SQL WHERE fragments over item rows for the item list's search and missing-details filter.
 * Each builder checks the table qualifier with columnPrefix, turns each qualifying field into a
 * parenthesised alternative, and joins them with anyOf. The bound parameters are carried along in
 * the same order as their placeholders. missingDetailsCondition combines the profile-column
 * fragment and the own-field fragment.
 */
#include "item_profile_conditions.h"

#include "core/i18n/search_fold.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcProfileConditions, "korvane.settings")

namespace core::settings {

namespace {

// The prefix for column names, or nothing when the qualifier is not a plain identifier.
std::optional<QString> columnPrefix(const QString& qualifier)
{
    // Example: "i" gives "i.", and an empty qualifier gives "" so bare column names are used. "I"
    // or "i x" is refused and logged.
    static const QRegularExpression identifier(QStringLiteral("^[a-z][a-z0-9_]*$"));
    if (qualifier.isEmpty())
        return QString();
    if (!identifier.match(qualifier).hasMatch()) {
        qCWarning(lcProfileConditions) << "refused table qualifier" << qualifier;
        return std::nullopt;
    }
    return qualifier + QLatin1Char('.');
}

// Own field ids go into a JSON path between double quotes; an id holding a quote or backslash is
// left out of the fragment.
bool isSafeId(const QString& id)
{
    return !id.contains(QLatin1Char('"')) && !id.contains(QLatin1Char('\\'));
}

// A constant false expression, so a query with a refused qualifier still runs but selects no row.
data::SqlCondition matchNothing()
{
    return {QStringLiteral("(0)"), {}};
}

// Joins alternatives with OR inside one pair of parentheses.
data::SqlCondition anyOf(const QList<data::SqlCondition>& parts)
{
    // No alternatives gives an empty condition, which means no filter.
    if (parts.isEmpty())
        return {};
    data::SqlCondition joined;
    QStringList texts;
    for (const data::SqlCondition& part : parts) {
        texts << part.sql;
        // Parameters are appended in part order, which matches the order of the ? placeholders in
        // the joined text.
        for (const QJsonValue& value : part.params)
            joined.params.append(value);
    }
    joined.sql = QLatin1Char('(') + texts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return joined;
}

} // namespace

QString ownFieldPath(const QString& id)
{
    // Example: id color gives $."color".
    return QStringLiteral("$.\"") + id + QLatin1Char('"');
}

QString containsPattern(const QString& term)
{
    return i18n::containsPattern(term);
}

data::SqlCondition ownFieldSearchCondition(const QList<OwnField>& fields, const QString& term,
                                           const QString& qualifier)
{
    const QString pattern = containsPattern(term);
    if (pattern.isEmpty())
        return {};
    const std::optional<QString> prefix = columnPrefix(qualifier);
    if (!prefix)
        return matchNothing();
    const QString column = *prefix + QStringLiteral("custom_fields");
    QList<data::SqlCondition> parts;
    for (const OwnField& field : fields) {
        if (!field.isActive() || !field.search || field.effectiveState() == FieldState::Hidden ||
            (field.kind != OwnFieldKind::Text && field.kind != OwnFieldKind::Choice) || !isSafeId(field.id))
            continue;
        // json_valid guards json_extract, so a row with malformed custom_fields yields NULL. That
        // NULL never matches LIKE, and the query does not fail.
        parts << data::SqlCondition{
            QStringLiteral("(search_fold(CASE WHEN json_valid(%1) THEN json_extract(%1, ?) "
                           "END) LIKE ? ESCAPE '\\')")
                .arg(column),
            {ownFieldPath(field.id), pattern}};
    }
    return anyOf(parts);
}

data::SqlCondition missingProfileFieldsCondition(const EffectiveProfile& profile, const QString& qualifier)
{
    const std::optional<QString> prefix = columnPrefix(qualifier);
    if (!prefix)
        return matchNothing();
    QList<data::SqlCondition> parts;
    for (const ProfileField& field : profileFields()) {
        // Sale-group fields are never part of this filter, and fields the profile does not require
        // are skipped.
        if (field.group == FieldGroup::Sale || !profile.isRequired(field.key))
            continue;
        // Column names come from the fixed field table, never from stored data.
        const QString column = *prefix + field.columns.first();
        // Example: a column c with zeroIsEmpty gives c IS NULL OR TRIM(c) = '' OR c = 0.
        QString empty = QStringLiteral("%1 IS NULL OR TRIM(%1) = ''").arg(column);
        if (field.zeroIsEmpty)
            empty += QStringLiteral(" OR %1 = 0").arg(column);
        // The type test uses the same prefix as the column, so both refer to the same table alias.
        if (field.productsOnly)
            parts << data::SqlCondition{QStringLiteral("(%1type = 'product' AND (%2))").arg(*prefix, empty),
                                        {}};
        else
            parts << data::SqlCondition{QLatin1Char('(') + empty + QLatin1Char(')'), {}};
    }
    return anyOf(parts);
}

data::SqlCondition missingOwnFieldsCondition(const QList<OwnField>& fields, const QString& qualifier)
{
    const std::optional<QString> prefix = columnPrefix(qualifier);
    if (!prefix)
        return matchNothing();
    const QString column = *prefix + QStringLiteral("custom_fields");
    QList<data::SqlCondition> parts;
    for (const OwnField& field : fields) {
        if (!field.isActive() || field.effectiveState() != FieldState::Required || !isSafeId(field.id))
            continue;
        const QString path = ownFieldPath(field.id);
        // The path is bound twice because it appears in both json_type and json_extract. JSON
        // false reads as '', TRIM strips space, tab, LF and CR, and COALESCE turns invalid JSON's
        // NULL into '', so each of these counts as missing.
        parts << data::SqlCondition{
            QStringLiteral("(COALESCE(TRIM(CASE WHEN NOT json_valid(%1) THEN NULL "
                           "WHEN json_type(%1, ?) = 'false' THEN '' ELSE json_extract(%1, ?) END, "
                           "' ' || char(9) || char(10) || char(13)), '') = '')")
                .arg(column),
            {path, path}};
    }
    return anyOf(parts);
}

data::SqlCondition missingDetailsCondition(const EffectiveProfile& profile, const QList<OwnField>& fields,
                                           const QString& qualifier)
{
    QList<data::SqlCondition> parts;
    for (const data::SqlCondition& part :
         {missingProfileFieldsCondition(profile, qualifier), missingOwnFieldsCondition(fields, qualifier)}) {
        if (!part.sql.isEmpty())
            parts << part;
    }
    // A single non-empty part is returned as it is, without a second pair of parentheses; with no
    // parts, anyOf gives the empty condition.
    return parts.size() == 1 ? parts.first() : anyOf(parts);
}

} // namespace core::settings

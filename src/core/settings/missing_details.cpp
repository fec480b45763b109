/*
 * Builds the pieces of the missing-details warning for a business: the labels of required details,
 * an SQL count of active items lacking one, and the notice text. The count's condition comes from
 * missingDetailsCondition and the labels come from isRequired and effectiveState, so both should
 * be given the same profile and own fields. The notice stays empty unless the count is positive.
 */
#include "missing_details.h"

#include "core/i18n/catalog.h"
#include "item_profile_conditions.h"

namespace core::settings {

QStringList requiredDetailLabels(const EffectiveProfile& profile, const QList<OwnField>& fields)
{
    QStringList labels;
    for (const ProfileField& field : profileFields()) {
        if (field.group != FieldGroup::Sale && profile.isRequired(field.key))
            labels << field.label();
    }
    for (const OwnField& field : fields) {
        if (field.isActive() && field.effectiveState() == FieldState::Required)
            labels << field.name;
    }
    return labels;
}

data::SqlQuery missingDetailsCountQuery(const QString& organisationId, const EffectiveProfile& profile,
                                        const QList<OwnField>& fields)
{
    const data::SqlCondition missing = missingDetailsCondition(profile, fields);
    // Nothing is required, so an empty query is returned rather than one ending in a bare AND.
    if (missing.sql.isEmpty())
        return {};
    // The organisation id comes first because it binds the user_id placeholder, which precedes the
    // condition's own placeholders.
    QJsonArray params{organisationId};
    for (const QJsonValue& value : missing.params)
        params.append(value);
    return {QStringLiteral("SELECT COUNT(*) AS count FROM items WHERE user_id = ? AND is_active = 1 AND ") +
                missing.sql,
            params};
}

QString missingDetailsNotice(qint64 count, const QStringList& requiredLabels)
{
    if (count <= 0 || requiredLabels.isEmpty())
        return QString();
    if (requiredLabels.size() == 1)
        return i18n::pluralText(QStringLiteral("business:missing.oneField"), double(count),
                                {{QStringLiteral("field"), requiredLabels.first().toLower()}});
    return i18n::pluralText(QStringLiteral("business:missing.anyField"), double(count));
}

} // namespace core::settings

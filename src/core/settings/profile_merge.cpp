/*
 * Merges a ProfileChange into a stored profile. Fields, modules and options are merged one key at
 * a time, and one rule ties the expiry field to batch tracking.
 */
#include "profile_merge.h"

#include "field_state.h"
#include "profile_modules.h"

namespace core::settings {

namespace {

// A stored value that is not an object reads as empty, so only the changed keys remain. Changed
// keys overwrite stored ones.
QJsonObject merged(const QJsonValue& stored, const QJsonObject& changed)
{
    QJsonObject result = stored.toObject();
    for (auto it = changed.begin(); it != changed.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

} // namespace

QJsonObject mergeProfile(const QJsonObject& stored, const ProfileChange& change)
{
    QJsonObject profile = stored;
    QJsonObject fields = merged(stored.value(QLatin1String("fields")), change.fields);
    const QJsonObject modules = merged(stored.value(QLatin1String("modules")), change.modules);
    const QString expiry = QStringLiteral("batch.expiry_date");
    // The check runs on the merged values. So turning batches on while expiry is stored as hidden,
    // or hiding expiry while batches stay on, both leave expiry optional.
    if (modules.value(moduleKey(ProfileModule::Batches)) == QJsonValue(true) &&
        fields.value(expiry) == QJsonValue(fieldStateKey(FieldState::Hidden)))
        fields.insert(expiry, fieldStateKey(FieldState::Optional));
    profile.insert(QStringLiteral("v"), 1);
    profile.insert(QStringLiteral("fields"), fields);
    profile.insert(QStringLiteral("modules"), modules);
    // Options are written only when the change carries them; otherwise the stored options object
    // stays untouched.
    if (change.options)
        profile.insert(QStringLiteral("options"),
                       merged(stored.value(QLatin1String("options")), *change.options));
    if (change.preset)
        profile.insert(QStringLiteral("preset"), *change.preset);
    return profile;
}

} // namespace core::settings

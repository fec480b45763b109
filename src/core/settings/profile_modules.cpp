/*
 * Maps the two profile modules to their stored keys and catalog labels, and reads whether a stored
 * profile turns one on.
 */
#include "profile_modules.h"

#include "core/i18n/catalog.h"

namespace core::settings {

QString moduleKey(ProfileModule module)
{
    // Any value other than Prescription maps to "batches".
    return module == ProfileModule::Prescription ? QStringLiteral("prescription") : QStringLiteral("batches");
}

QString moduleLabel(ProfileModule module)
{
    return i18n::text(QStringLiteral("business:modules.") + moduleKey(module));
}

bool isModuleOn(const QJsonObject& profile, ProfileModule module)
{
    const QJsonValue modules = profile.value(QLatin1String("modules"));
    return modules.isObject() && modules.toObject().value(moduleKey(module)) == QJsonValue(true);
}

} // namespace core::settings

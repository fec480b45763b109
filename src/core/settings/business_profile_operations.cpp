/*
 * Wraps each business-settings write as a BusinessProfileSave, whose update lambda turns the
 * stored profile and own-field texts into new texts. saveBusinessProfile then re-reads the row and
 * writes everything in one transaction. The simpler writes build a ProfileChange and go through
 * saveProfileChange, so module, option and preset changes all pass through the same profile merge.
 */
#include "business_profile_operations.h"

#include "business_presets.h"
#include "business_profile_store.h"
#include "own_field_definitions.h"
#include "stored_json.h"

namespace core::settings {

Status chooseBusinessType(data::Adapter& adapter, const QString& organisationId, const QString& type,
                          bool usePreset, const std::optional<QString>& name)
{
    BusinessProfileSave save;
    save.name = name;
    save.businessType = type;
    save.update = [type, usePreset](const QString& profile,
                                    const QString& definitions) -> Result<ProfileTexts> {
        const QJsonObject stored = readStoredObject(profile);
        ProfileTexts texts;
        // Without the preset, only the preset version is merged in. The profile then records that
        // version as seen while every field state and the definitions column stay as they are.
        if (!usePreset) {
            ProfileChange seen;
            seen.preset = kPresetVersion;
            texts.profileSettings = storedText(mergeProfile(stored, seen));
            return texts;
        }
        texts.profileSettings = storedText(applyPreset(stored, type));
        const PresetOwnFields added = addPresetOwnFields(definitions, businessPreset(type).ownFieldIds);
        // The definitions column is rewritten only when an own field was actually added; otherwise
        // it keeps its stored text.
        if (!added.added.isEmpty())
            texts.itemFieldDefinitions = added.definitions;
        return texts;
    };
    return saveBusinessProfile(adapter, organisationId, save);
}

Status saveProfileChange(data::Adapter& adapter, const QString& organisationId, const ProfileChange& change,
                         const std::optional<QString>& name)
{
    BusinessProfileSave save;
    save.name = name;
    save.update = [change](const QString& profile, const QString&) -> Result<ProfileTexts> {
        return ProfileTexts{storedText(mergeProfile(readStoredObject(profile), change)), std::nullopt};
    };
    return saveBusinessProfile(adapter, organisationId, save);
}

Status setBatchTracking(data::Adapter& adapter, const QString& organisationId, bool on,
                        const std::optional<QString>& name)
{
    ProfileChange change;
    change.modules.insert(moduleKey(ProfileModule::Batches), on);
    return saveProfileChange(adapter, organisationId, change, name);
}

Status saveBatchOptions(data::Adapter& adapter, const QString& organisationId, const BatchOptions& options,
                        const std::optional<QString>& name)
{
    ProfileChange change;
    change.options = options.toOptions();
    return saveProfileChange(adapter, organisationId, change, name);
}

Status changeOwnFields(data::Adapter& adapter, const QString& organisationId,
                       const OwnFieldOperation& operation, const std::optional<QString>& name)
{
    BusinessProfileSave save;
    save.name = name;
    // The operation is captured by reference. This holds because the lambda runs inside
    // saveBusinessProfile, before changeOwnFields returns.
    save.update = [&operation](const QString&, const QString& definitions) -> Result<ProfileTexts> {
        Result<QString> changed = operation(definitions);
        if (!changed)
            return changed.error();
        return ProfileTexts{std::nullopt, *changed};
    };
    return saveBusinessProfile(adapter, organisationId, save);
}

} // namespace core::settings

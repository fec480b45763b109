/*
 * Resolves how each business-profile field behaves under a stored profile object, then answers
 * form and document questions from that result. The constructor runs effectiveFieldState for every
 * catalog field once and caches the results with the two module switches. Later calls then only
 * look up that cache and the field catalog from profileFields() and findProfileField(). Item
 * checks compare required fields against stored column values. Prescription lines are rendered
 * through the application catalog in a chosen language.
 */
#include "effective_profile.h"

#include "core/i18n/catalog.h"
#include "stored_json.h"

namespace core::settings {

namespace {

// Built once and shared by the state rule and allowedStates(), so both compare against the same
// key.
const QString& expiryKey()
{
    static const QString key = QStringLiteral("batch.expiry_date");
    return key;
}

// zeroIsEmpty only matters for numbers: with it set, 0 counts as empty, so a required value of 0
// is reported missing. Booleans, arrays and objects are never empty.
bool isEmptyValue(const QJsonValue& value, bool zeroIsEmpty)
{
    if (value.isNull() || value.isUndefined())
        return true;
    if (value.isString())
        return value.toString().trimmed().isEmpty();
    if (value.isDouble())
        return zeroIsEmpty && value.toDouble() == 0;
    return false;
}

} // namespace

// The rules run in order and a later one wins, so the expiry step lifts the field out of hidden
// whatever word was stored.
FieldState effectiveFieldState(const ProfileField& field, const QJsonObject& profile)
{
    // A missing or non-object "fields" entry reads as an empty object, so every field falls back
    // to its default state.
    const QJsonObject fields = profile.value(QLatin1String("fields")).toObject();
    FieldState state = parseFieldState(fields.value(field.key)).value_or(field.defaultState);
    if (field.neverRequired && state == FieldState::Required)
        state = FieldState::Optional;
    if (field.prescriptionModule && !isModuleOn(profile, ProfileModule::Prescription))
        state = FieldState::Hidden;
    if (field.key == expiryKey() && state == FieldState::Hidden &&
        isModuleOn(profile, ProfileModule::Batches))
        state = FieldState::Optional;
    return state;
}

// The module flags are set in the initializer list, so they match what effectiveFieldState sees.
// Every catalog field gets a cached entry, so state() falls back to hidden only for keys outside
// profileFields().
EffectiveProfile::EffectiveProfile(const QString& businessType, const QJsonObject& stored)
    : m_stored(stored), m_prescription(settings::isModuleOn(stored, ProfileModule::Prescription)),
      m_batches(settings::isModuleOn(stored, ProfileModule::Batches))
{
    const QString type = businessType.trimmed();
    if (!type.isEmpty())
        m_businessType = type;
    for (const ProfileField& field : profileFields())
        m_states.insert(field.key, effectiveFieldState(field, stored));
}

EffectiveProfile EffectiveProfile::fromColumns(const QVariant& businessType, const QVariant& profileSettings)
{
    // Any non-text column value, NULL included, is treated as no business type.
    const QString type = businessType.typeId() == QMetaType::QString ? businessType.toString() : QString();
    return EffectiveProfile(type, readStoredObject(profileSettings));
}

bool EffectiveProfile::isModuleOn(ProfileModule module) const
{
    // Any module other than Prescription reports the batch flag.
    return module == ProfileModule::Prescription ? m_prescription : m_batches;
}

FieldState EffectiveProfile::state(const QString& key) const
{
    return m_states.value(key, FieldState::Hidden);
}

bool EffectiveProfile::isShown(const QString& key, const QString& itemType) const
{
    // Keys outside the field catalog are never shown.
    const ProfileField* field = findProfileField(key);
    if (!field || state(key) == FieldState::Hidden)
        return false;
    return !(field->productsOnly && itemType == QLatin1String("service"));
}

QList<FieldState> EffectiveProfile::allowedStates(const QString& key) const
{
    const ProfileField* field = findProfileField(key);
    // The never-required check comes first, so it wins over the expiry rule when both apply.
    if (field && field->neverRequired)
        return {FieldState::Hidden, FieldState::Optional};
    if (key == expiryKey() && m_batches)
        return {FieldState::Optional, FieldState::Required};
    return {FieldState::Hidden, FieldState::Optional, FieldState::Required};
}

QStringList EffectiveProfile::missingItemFields(const QJsonObject& item) const
{
    const QString itemType = item.value(QLatin1String("type")).toString();
    QStringList missing;
    for (const ProfileField& field : profileFields()) {
        // Sale-group fields belong to the document, not the item, so they are skipped. isShown()
        // also drops products-only fields for a service.
        if (field.group == FieldGroup::Sale || !isRequired(field.key) || !isShown(field.key, itemType))
            continue;
        // Only the field's first column is checked. A key missing from `item` reads as undefined
        // and counts as empty.
        if (isEmptyValue(item.value(field.columns.first()), field.zeroIsEmpty))
            missing << field.key;
    }
    return missing;
}

bool EffectiveProfile::tracksBatches(const QString& itemType, const QString& trackingMode) const
{
    // A service never tracks batches, even with an explicit "batch" mode. Any other non-empty mode
    // opts the item out.
    return m_batches && itemType != QLatin1String("service") &&
           (trackingMode.isEmpty() || trackingMode == QLatin1String("batch"));
}

bool EffectiveProfile::demandsPrescriptionField(const QString& key, bool holdsPrescriptionItem) const
{
    const ProfileField* field = findProfileField(key);
    return field && field->prescriptionModule && m_prescription && holdsPrescriptionItem && isRequired(key);
}

bool EffectiveProfile::showsBatchColumn(bool anyLineHasBatchNumber) const
{
    // A line that already carries a batch number keeps the column, even after the field is hidden.
    return anyLineHasBatchNumber || state(QStringLiteral("batch.number")) != FieldState::Hidden;
}

bool EffectiveProfile::showsMrpColumn(bool anyLineHasMrp) const
{
    return anyLineHasMrp || state(QStringLiteral("batch.mrp")) != FieldState::Hidden;
}

bool isPrescriptionClass(const QString& prescriptionClass)
{
    return prescriptionClass == QLatin1String("prescription") ||
           prescriptionClass == QLatin1String("controlled");
}

QStringList prescriptionLines(const QString& patientName, const QString& doctorName,
                              const QString& prescriptionNumber, const QString& language)
{
    // An empty language means the current application language.
    const QString lang = language.isEmpty() ? i18n::language() : language;
    QStringList lines;
    const std::pair<const char*, QString> parts[] = {
        {"business:prescription.patient", patientName},
        {"business:prescription.doctor", doctorName},
        {"business:prescription.number", prescriptionNumber},
    };
    // Each non-blank value fills the "value" placeholder of its catalog phrase. If all three are
    // blank, the list is empty.
    for (const auto& [key, value] : parts) {
        if (!value.trimmed().isEmpty())
            lines << i18n::applicationCatalog().translateIn(lang, QLatin1String(key),
                                                            {{QStringLiteral("value"), value}});
    }
    return lines;
}

} // namespace core::settings

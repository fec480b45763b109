/*
 * Builds the field states, modules and own fields that a business type proposes, from a fixed
 * table. It then turns them into a profile change that is merged into the stored profile.
 * businessPreset resolves the type to a table row, presetChange weighs its states against the
 * stored ones, and applyPreset merges the change. Fields the user made required are left
 * untouched, and so is the expiry date while batch tracking is on.
 */
#include "business_presets.h"

#include "profile_fields.h"

namespace core::settings {

namespace {

// One business type: the field keys it hides, those it makes optional, the modules it turns on and
// the own-field ids it adds. A key in both lists ends up optional, because the optional list is
// applied after the hidden one.
struct PresetRow
{
    const char* type;
    QStringList hidden;
    QStringList optional;
    QList<ProfileModule> modules;
    QStringList ownFields;
};

// Turns a brace list of literal keys into a QStringList, so that table rows can be written as
// plain string literals.
QStringList keys(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* key : list)
        result << QLatin1String(key);
    return result;
}

const QList<PresetRow>& presetRows()
{
    // The table is built once, on first use. The general row must stay first, because
    // businessPreset falls back to the first row.
    static const QList<PresetRow> rows = {
        {"general", {}, {}, {}, {}},
        {"pharmacy",
         keys({"item.model_number", "item.warranty_days", "sale.invoice_name", "sale.delivery_details"}),
         keys({"item.generic_name", "item.strength", "item.dosage_form", "item.pack_size",
               "item.prescription_class", "item.storage_condition"}),
         {ProfileModule::Prescription},
         {}},
        {"grocery",
         keys({"item.location", "item.model_number", "item.warranty_days", "batch.number",
               "batch.manufacture_date", "sale.invoice_name", "sale.delivery_details"}),
         {},
         {},
         {}},
        {"hardware",
         keys({"batch.number", "batch.manufacture_date", "batch.expiry_date"}),
         {},
         {},
         keys({"size"})},
        {"electronics",
         keys({"item.location", "batch.number", "batch.manufacture_date", "batch.expiry_date",
               "sale.delivery_details"}),
         {},
         {},
         {}},
        {"clothing",
         keys({"item.location", "item.model_number", "item.warranty_days", "batch.number",
               "batch.manufacture_date", "batch.expiry_date", "sale.invoice_name", "sale.delivery_details"}),
         {},
         {},
         keys({"size", "colour"})},
        {"wholesale",
         keys({"item.model_number", "item.warranty_days", "batch.manufacture_date"}),
         keys({"item.pack_size"}),
         {},
         {}},
        {"cafe",
         keys({"item.barcode", "item.location", "item.brand", "item.model_number", "item.warranty_days",
               "batch.number", "batch.manufacture_date", "batch.expiry_date", "sale.invoice_name",
               "sale.delivery_details"}),
         {},
         {},
         {}},
        {"warehouse",
         keys({"item.model_number", "item.warranty_days"}),
         keys({"item.storage_condition"}),
         {},
         {}},
    };
    return rows;
}

} // namespace

BusinessPreset businessPreset(const QString& type)
{
    // Starts from the first row, so an unknown or empty type resolves to general. The type is
    // trimmed before comparing, so " pharmacy " matches, but the match is case-sensitive.
    const PresetRow* row = &presetRows().first();
    for (const PresetRow& candidate : presetRows()) {
        if (QLatin1String(candidate.type) == type.trimmed())
            row = &candidate;
    }
    BusinessPreset preset;
    preset.type = QLatin1String(row->type);
    // Every profile field gets a state, even when the row lists none. Prescription-module fields
    // start optional whatever their default is.
    for (const ProfileField& field : profileFields())
        preset.states.insert(field.key, field.prescriptionModule ? FieldState::Optional : field.defaultState);
    for (const QString& key : row->hidden)
        preset.states.insert(key, FieldState::Hidden);
    for (const QString& key : row->optional)
        preset.states.insert(key, FieldState::Optional);
    preset.modulesOn = row->modules;
    preset.ownFieldIds = row->ownFields;
    return preset;
}

ProfileChange presetChange(const QJsonObject& stored, const QString& type)
{
    const BusinessPreset preset = businessPreset(type);
    const QJsonObject storedFields = stored.value(QLatin1String("fields")).toObject();
    const bool batches = isModuleOn(stored, ProfileModule::Batches);
    ProfileChange change;
    for (const ProfileField& field : profileFields()) {
        // A field stored as required keeps that state. Any other stored state, or none at all, is
        // replaced by the preset's state.
        if (parseFieldState(storedFields.value(field.key)) == FieldState::Required)
            continue;
        if (field.key == QLatin1String("batch.expiry_date") && batches)
            continue;
        change.fields.insert(field.key, fieldStateKey(preset.states.value(field.key)));
    }
    // Only the modules the preset lists are written, all as true, so modules that are already on
    // stay on.
    for (ProfileModule module : preset.modulesOn)
        change.modules.insert(moduleKey(module), true);
    change.preset = kPresetVersion;
    return change;
}

QJsonObject applyPreset(const QJsonObject& stored, const QString& type)
{
    return mergeProfile(stored, presetChange(stored, type));
}

} // namespace core::settings

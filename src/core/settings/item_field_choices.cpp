/*
 * Builds the option lists for the item form's selects, each entry a stored value with a label from
 * the i18n catalog. labelled turns a key prefix and a list of values into choices. unitChoices
 * adds the business type's own units to the common ones and keeps an item's unlisted unit
 * selectable.
 */
#include "item_field_choices.h"

#include "core/i18n/catalog.h"

#include <QHash>
#include <QStringList>

namespace core::settings {

namespace {

// Each label key is the prefix plus the value; e.g. business:choices.dosageForms. with tablet
// gives business:choices.dosageForms.tablet.
QList<FieldChoice> labelled(const char* prefix, std::initializer_list<const char*> values)
{
    QList<FieldChoice> choices;
    for (const char* value : values) {
        // The empty value is labelled under "none".
        const char* key = *value ? value : "none";
        choices << FieldChoice{QLatin1String(value), i18n::text(QLatin1String(prefix) + QLatin1String(key))};
    }
    return choices;
}

} // namespace

QList<FieldChoice> unitChoices(const QString& businessType, const QString& currentUnit)
{
    // A type not in this table gets only the common units; the type is trimmed before lookup, so "
    // pharmacy " still matches.
    static const QHash<QString, QList<const char*>> typeUnits = {
        {QStringLiteral("pharmacy"), {"strip", "tablet", "capsule", "bottle", "vial", "tube", "sachet"}},
        {QStringLiteral("grocery"), {"g", "litre", "ml", "dozen"}},
        {QStringLiteral("hardware"), {"bag", "metre", "foot", "litre"}},
        {QStringLiteral("wholesale"), {"carton", "dozen", "bag"}},
        {QStringLiteral("cafe"), {"plate", "cup"}},
        {QStringLiteral("warehouse"), {"carton", "pallet", "bag"}},
    };
    QList<FieldChoice> choices =
        labelled("business:choices.units.", {"pcs", "kg", "lbs", "box", "pack", "unit", "hr", "day"});
    for (const char* unit : typeUnits.value(businessType.trimmed()))
        choices << FieldChoice{QLatin1String(unit),
                               i18n::text(QStringLiteral("business:choices.units.") + QLatin1String(unit))};
    // The current unit is compared by exact value, so a unit that differs only in case is appended
    // as its own entry, labelled with its raw text.
    const bool listed =
        std::any_of(choices.begin(), choices.end(),
                    [&currentUnit](const FieldChoice& choice) { return choice.value == currentUnit; });
    if (!currentUnit.isEmpty() && !listed)
        choices << FieldChoice{currentUnit, currentUnit};
    return choices;
}

QList<FieldChoice> dosageFormChoices()
{
    return labelled("business:choices.dosageForms.",
                    {"tablet", "capsule", "syrup", "suspension", "injection", "drops", "cream", "ointment",
                     "inhaler", "sachet", "other"});
}

QList<FieldChoice> prescriptionClassChoices()
{
    return labelled("business:choices.prescriptionClasses.", {"", "prescription", "controlled"});
}

QList<FieldChoice> storageConditionChoices()
{
    return labelled("business:choices.storageConditions.",
                    {"room_temperature", "cool_dry", "refrigerated", "frozen"});
}

} // namespace core::settings

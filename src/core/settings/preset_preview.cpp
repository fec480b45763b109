/*
 * Builds the text that the business-type screens show about presets: the preview dialog for
 * choosing a type, the note that a type's preset now suggests more than the profile last recorded,
 * and the set-up summary of a type. Each one compares two EffectiveProfile values, one read from
 * the stored profile and one from the result of applyPreset, over the prescription module and then
 * each field in profileFields order. The differences are then turned into catalog texts.
 */
#include "preset_preview.h"

#include "business_presets.h"
#include "business_types.h"
#include "core/i18n/catalog.h"
#include "effective_profile.h"
#include "own_field_definitions.h"

namespace core::settings {

namespace {

// Looks up keys under business:preview. For example, text("on") reads business:preview.on.
QString text(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("business:preview.") + QLatin1String(key), values);
}

// Joins with the catalog's list separator, so the separator follows the catalog rather than a
// fixed comma.
QString joined(const QStringList& labels)
{
    return labels.join(i18n::text(QStringLiteral("business:listSeparator")));
}

QString onOff(bool on)
{
    return text(on ? "on" : "off");
}

// One difference between two profiles: the label and the values before and after.
struct Difference
{
    QString label;
    QString from;
    QString to;
};

// The prescription module comes first and then fields in profileFields order, so the lines keep a
// stable order. The batches module is not compared here.
QList<Difference> differences(const EffectiveProfile& before, const EffectiveProfile& after)
{
    QList<Difference> list;
    if (before.prescriptionOn() != after.prescriptionOn())
        list << Difference{moduleLabel(ProfileModule::Prescription), onOff(before.prescriptionOn()),
                           onOff(after.prescriptionOn())};
    for (const ProfileField& field : profileFields()) {
        const FieldState from = before.state(field.key);
        const FieldState to = after.state(field.key);
        if (from != to)
            list << Difference{field.label(), fieldStateLabel(from), fieldStateLabel(to)};
    }
    return list;
}

} // namespace

PresetPreview buildPresetPreview(const QString& currentType, const QString& chosenType,
                                 const QJsonObject& stored, const QString& definitions)
{
    // Only the trimmed current type decides blankness, and both types are trimmed just for the
    // comparison. So "pharmacy " against "pharmacy" counts as the same type and gives the
    // titleAgain wording.
    const QString current = currentType.trimmed();
    const QString chosenLabel = businessTypeLabel(chosenType);
    PresetPreview preview;
    if (current == chosenType.trimmed())
        preview.title = text("titleAgain", {{QStringLiteral("label"), chosenLabel}});
    else if (current.isEmpty())
        preview.title = text("titleUse", {{QStringLiteral("label"), chosenLabel}});
    else
        preview.title = text("titleChange", {{QStringLiteral("from"), businessTypeLabel(current)},
                                             {QStringLiteral("to"), chosenLabel}});

    // before reads the stored profile under the current type, and after reads what applyPreset
    // would store under the chosen one. Changes therefore list differences in effective state, not
    // in raw stored keys.
    const EffectiveProfile before(current, stored);
    const QJsonObject applied = applyPreset(stored, chosenType);
    const EffectiveProfile after(chosenType, applied);
    for (const Difference& difference : differences(before, after)) {
        preview.changes << text("change", {{QStringLiteral("label"), difference.label},
                                           {QStringLiteral("from"), difference.from},
                                           {QStringLiteral("to"), difference.to}});
    }

    // Kept lines use the raw stored states. A field counts only when the profile itself stores it
    // as required and it is still required after the preset; a field that is required only by
    // default is not listed.
    const QJsonObject storedFields = stored.value(QLatin1String("fields")).toObject();
    if (before.prescriptionOn() && after.prescriptionOn())
        preview.kept << text("stays", {{QStringLiteral("label"), moduleLabel(ProfileModule::Prescription)},
                                       {QStringLiteral("value"), onOff(true)}});
    for (const ProfileField& field : profileFields()) {
        if (parseFieldState(storedFields.value(field.key)) == FieldState::Required &&
            after.state(field.key) == FieldState::Required)
            preview.kept << text("stays", {{QStringLiteral("label"), field.label()},
                                           {QStringLiteral("value"), fieldStateLabel(FieldState::Required)}});
    }

    // The expiry note depends only on batch tracking being on before the preset is applied.
    if (before.batchesOn())
        preview.notes << text("expiryKept");
    // Each name the preset would add is listed in ownFieldsAdded and counts as a change. Each
    // entry of notAdded becomes a note.
    const PresetOwnFields ownFields = addPresetOwnFields(definitions, businessPreset(chosenType).ownFieldIds);
    for (const QString& reason : ownFields.notAdded)
        preview.notes << text("notAdded", {{QStringLiteral("name"), reason}});
    for (const QString& name : ownFields.added) {
        preview.ownFieldsAdded << name;
        preview.changes << text("ownFieldAdded", {{QStringLiteral("name"), name}});
    }

    // hasChanges also covers added own fields, since they were appended to changes above. Notes
    // and kept lines on their own leave it false.
    preview.hasChanges = !preview.changes.isEmpty();
    preview.closing = preview.hasChanges ? text("closing") : text("noChange");
    return preview;
}

QStringList newSuggestionLabels(const QString& currentType, const QJsonObject& stored)
{
    const QJsonValue preset = stored.value(QLatin1String("preset"));
    // Suggestions appear only for a known type whose profile stores a numeric preset version below
    // kPresetVersion. A missing or non-numeric preset gives none.
    if (!isKnownBusinessType(currentType) || !preset.isDouble() || preset.toDouble() >= kPresetVersion)
        return {};
    const EffectiveProfile before(currentType, stored);
    // Applying the same type's preset again to the stored profile shows what the newer preset
    // would change.
    const EffectiveProfile after(currentType, applyPreset(stored, currentType));
    QStringList labels;
    for (const Difference& difference : differences(before, after))
        labels << difference.label;
    return labels;
}

QString newSuggestionsText(const QString& currentType, const QJsonObject& stored)
{
    const QStringList labels = newSuggestionLabels(currentType, stored);
    if (labels.isEmpty())
        return QString();
    return i18n::text(
        QStringLiteral("business:suggestions.text"),
        {{QStringLiteral("type"), businessTypeLabel(currentType)}, {QStringLiteral("list"), joined(labels)}});
}

QString presetSummary(const QString& type)
{
    // before is a default-constructed profile, the baseline the set-up form compares against.
    // after applies the preset to an empty stored object.
    const EffectiveProfile before;
    const EffectiveProfile after(type, applyPreset(QJsonObject(), type));
    QStringList shows;
    QStringList hides;
    for (const ProfileField& field : profileFields()) {
        // Only the line between hidden and shown matters here, so a move from Optional to Required
        // counts as neither shown nor hidden.
        const bool wasShown = before.state(field.key) != FieldState::Hidden;
        const bool isShown = after.state(field.key) != FieldState::Hidden;
        if (!wasShown && isShown)
            shows << field.label().toLower();
        else if (wasShown && !isShown)
            hides << field.label().toLower();
    }
    QStringList sentences;
    if (!shows.isEmpty())
        sentences << i18n::text(
            QStringLiteral("business:setup.shows"),
            {{QStringLiteral("type"), businessTypeLabel(type)}, {QStringLiteral("list"), joined(shows)}});
    if (!hides.isEmpty())
        sentences << i18n::text(QStringLiteral("business:setup.hides"),
                                {{QStringLiteral("list"), joined(hides)}});
    // With nothing shown and nothing hidden the unchanged text is returned; otherwise the
    // sentences are joined by one space.
    if (sentences.isEmpty())
        return i18n::text(QStringLiteral("business:setup.unchanged"));
    return sentences.join(QLatin1Char(' '));
}

} // namespace core::settings

/*
 * Edits and reads the per-item own-field values, stored as a JSON object keyed by field id.
 * mergeOwnFieldValues applies a change set to the stored object, with trimming, emptying and
 * length limits. ownFieldDisplayText and printedOwnFieldLines turn stored values back into text
 * for display and printing, in field order.
 */
#include "own_field_values.h"

#include "core/i18n/catalog.h"
#include "stored_json.h"

#include <QLocale>

namespace core::settings {

namespace {

Error refusal(const char* key)
{
    return Error{i18n::text(QStringLiteral("business:ownFields.errors.") + QLatin1String(key))};
}

} // namespace

Result<std::optional<QString>> mergeOwnFieldValues(const QVariant& stored, const QJsonObject& changes)
{
    QJsonObject values = readStoredObject(stored);
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        QJsonValue value = it.value();
        if (value.isString()) {
            const QString trimmed = value.toString().trimmed();
            // The length limit is checked after trimming, so surrounding blanks never count
            // towards it.
            if (trimmed.size() > OwnFieldLimits::kTextValueLength)
                return refusal("valueTooLong");
            value = trimmed;
        }
        // Null, false and blank text all clear the key, so {"f_a": " red ", "f_b": false} stores
        // "red" under f_a and removes f_b; a number 0 is kept.
        const bool empty = value.isNull() || value.isUndefined() || value == QJsonValue(false) ||
                           (value.isString() && value.toString().isEmpty());
        if (empty)
            values.remove(it.key());
        else
            values.insert(it.key(), value);
    }
    // When nothing is left, an empty optional is returned rather than the text of an empty object.
    if (values.isEmpty())
        return std::optional<QString>();
    QString text = storedText(values);
    if (text.size() > OwnFieldLimits::kItemValuesLength)
        return refusal("valuesTooLong");
    return std::optional<QString>(std::move(text));
}

QString ownFieldDisplayText(const OwnField& field, const QJsonValue& value)
{
    if (field.kind == OwnFieldKind::YesNo)
        return value == QJsonValue(true) ? i18n::text(QStringLiteral("business:ownFields.yes")) : QString();
    if (value.isString())
        return value.toString();
    // Uses the shortest form, so 2.5 shows as "2.5" and 3.0 as "3".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isBool())
        return value.toBool() ? i18n::text(QStringLiteral("business:ownFields.yes")) : QString();
    return QString();
}

QStringList printedOwnFieldLines(const QList<OwnField>& fields, const QVariant& customFields)
{
    const QJsonObject values = readStoredObject(customFields);
    QStringList lines;
    for (const OwnField& field : fields) {
        if (!field.isActive() || !field.print)
            continue;
        const QString shown = ownFieldDisplayText(field, values.value(field.id));
        if (!shown.isEmpty())
            lines << field.name + QStringLiteral(": ") + shown;
    }
    return lines;
}

} // namespace core::settings

#pragma once

#include "core/result.h"
#include "own_field.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace core::settings {

// The custom_fields value an item stores after an edit: `changes` (field id -> value) merged over the
// stored values (read leniently). Null, false and blank text remove a key; text is trimmed; an item with
// no values left stores NULL (nothing). Refused with "A text value is up to 200 characters." for a
// longer text and "This item's own values are too long. Shorten some of them." when the JSON text
// passes 4,000 characters.
Result<std::optional<QString>> mergeOwnFieldValues(const QVariant& stored, const QJsonObject& changes);

// What a screen or document shows for a value: "Yes" for a yes/no field holding true and nothing
// otherwise; the text of any other value (a number in its shortest form); nothing for null.
QString ownFieldDisplayText(const OwnField& field, const QJsonValue& value);

// The extra lines a document prints under an item's line: "Name: value" for each active printed field
// with a display value, in definition order.
QStringList printedOwnFieldLines(const QList<OwnField>& fields, const QVariant& customFields);

} // namespace core::settings

#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

namespace core::settings {

// Reads a JSON column of the profile (profile_settings, item_field_definitions, an item's custom_fields)
// leniently. The text may hold the object itself or the object encoded as a JSON string, once or twice
// ("{\"v\":1}" and "\"{\\\"v\\\":1}\"" read as {"v":1}). Anything else - NULL, a number, unreadable text,
// an array, a string nested deeper - reads as an empty object. Never fails.
QJsonObject readStoredObject(const QVariant& stored);
QJsonObject readStoredObject(const QString& text);

// The compact JSON text of an object, as the profile columns store it.
QString storedText(const QJsonObject& object);

} // namespace core::settings

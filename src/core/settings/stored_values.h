#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>

// How settings readers interpret stored column values. Booleans are INTEGER 1 or 0, but a column may
// hold NULL (never written) or anything an older version put there; each reader says which rule it uses.
namespace core::settings::stored {

// True only for the number 1 (an INTEGER 1, or a REAL 1.0); NULL, text and other numbers are false.
bool isOne(const QVariant& value);

// False only for the number 0; NULL and everything else is true (settings that are on unless switched off).
bool isNotZero(const QVariant& value);

// The text, or nothing when the column is NULL, empty or not text.
std::optional<QString> optionalText(const QVariant& value);

// The text, or `fallback` when the column is NULL or empty.
QString textOr(const QVariant& value, const QString& fallback);

// The whole number, or `fallback` when the column is NULL or not a whole number.
qint64 integerOr(const QVariant& value, qint64 fallback);

// The number, or `fallback` when the column is NULL or not a number.
double numberOr(const QVariant& value, double fallback);

// A text value for a record, or JSON null when there is none.
QJsonValue jsonText(const std::optional<QString>& text);

} // namespace core::settings::stored

/*
 * Converts raw column values into typed settings values. asNumber accepts only integer and double
 * variants. Each public reader adds its own rule for missing, non-finite or fractional values
 * before choosing between the number, the text or the caller's fallback.
 */
#include "stored_values.h"

#include <cmath>

namespace core::settings::stored {

namespace {

// Every other variant type yields nothing, including text that holds digits, so a stored "1" as
// text is not read as the number one.
std::optional<double> asNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

} // namespace

bool isOne(const QVariant& value)
{
    const std::optional<double> number = asNumber(value);
    return number && *number == 1.0;
}

bool isNotZero(const QVariant& value)
{
    const std::optional<double> number = asNumber(value);
    return !number || *number != 0.0;
}

std::optional<QString> optionalText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString textOr(const QVariant& value, const QString& fallback)
{
    return optionalText(value).value_or(fallback);
}

qint64 integerOr(const QVariant& value, qint64 fallback)
{
    const std::optional<double> number = asNumber(value);
    // A fractional value fails the trunc comparison and returns the fallback: 2.5 gives the
    // fallback, while 3.0 passes and becomes 3.
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number)
        return fallback;
    return static_cast<qint64>(*number);
}

double numberOr(const QVariant& value, double fallback)
{
    const std::optional<double> number = asNumber(value);
    return number && std::isfinite(*number) ? *number : fallback;
}

QJsonValue jsonText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace core::settings::stored

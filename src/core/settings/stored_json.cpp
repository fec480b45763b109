#include "stored_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace core::settings {

namespace {

// Any JSON value as text, top-level scalars included: wrapped in an array, which must then hold exactly
// the one value.
std::optional<QJsonValue> parseValue(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QString(QLatin1Char('[') + text + QStringLiteral("\n]")).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

} // namespace

QJsonObject readStoredObject(const QString& text)
{
    std::optional<QJsonValue> value = parseValue(text);
    // The object itself, or inside one or two levels of string encoding.
    for (int level = 0; level < 2 && value && value->isString(); ++level)
        value = parseValue(value->toString());
    return value && value->isObject() ? value->toObject() : QJsonObject();
}

QJsonObject readStoredObject(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QString)
        return QJsonObject();
    return readStoredObject(stored.toString());
}

QString storedText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace core::settings

#include "catalog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace core::i18n {

namespace {

// English catalogs are compiled in as resources, one JSON tree per namespace.
QJsonObject englishNamespace(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, QJsonObject> loaded;
    QMutexLocker guard(&mutex);
    auto it = loaded.constFind(name);
    if (it != loaded.constEnd())
        return *it;
    QJsonObject tree;
    QFile file(QStringLiteral(":/i18n/en/") + name + QStringLiteral(".json"));
    if (file.open(QIODevice::ReadOnly))
        tree = QJsonDocument::fromJson(file.readAll()).object();
    loaded.insert(name, tree);
    return tree;
}

} // namespace

QString interpolate(QString text, const Values& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
    return text;
}

QString text(const QString& key, const Values& values)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString ns = colon < 0 ? QStringLiteral("common") : key.left(colon);
    const QString path = colon < 0 ? key : key.mid(colon + 1);

    QJsonValue node = englishNamespace(ns);
    for (const QString& part : path.split(QLatin1Char('.'))) {
        if (!node.isObject())
            return key;
        node = node.toObject().value(part);
    }
    if (!node.isString() || node.toString().isEmpty())
        return key;
    return interpolate(node.toString(), values);
}

} // namespace core::i18n

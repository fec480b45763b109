/*
 * Persists a JSON object in one file. Each change reads the whole file, edits one key and writes
 * it all back.
 */
#include "json_store.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace host {

QJsonObject JsonStore::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

bool JsonStore::set(const QString& key, const QJsonValue& value)
{
    // Because load turns an unreadable file into an empty object, setting a key on such a file
    // leaves only that key.
    QJsonObject entries = load();
    entries.insert(key, value);
    return write(entries);
}

bool JsonStore::remove(const QString& key)
{
    QJsonObject entries = load();
    // An absent key needs no write and counts as success.
    if (!entries.contains(key))
        return true;
    entries.remove(key);
    return write(entries);
}

bool JsonStore::write(const QJsonObject& entries)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file, and commit replaces the target only when all writing
    // succeeded, so a failure leaves the old file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace host

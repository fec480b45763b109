#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace host {

// A small JSON key-value file (app-state.json, device-store.json). Reading never fails: a missing or
// unreadable file reads as empty. Writing replaces the whole file atomically, keeping the other keys.
class JsonStore
{
public:
    explicit JsonStore(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // All entries; empty when the file is missing, unreadable or not a JSON object.
    QJsonObject load() const;

    QJsonValue get(const QString& key) const { return load().value(key); }

    // Sets one key and writes the file to disk at once. Returns false when it could not be written.
    bool set(const QString& key, const QJsonValue& value);

    // Removes one key and writes the file at once. Returns false when it could not be written.
    bool remove(const QString& key);

private:
    bool write(const QJsonObject& entries);

    QString m_path;
};

} // namespace host

#pragma once

#include "host/database.h"
#include "host/device_store.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace support {

// A fresh temporary folder for one test, removed afterwards.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A temporary folder with a database service over korvane.db in it; the service opens on first use.
class TempDatabase
{
public:
    TempDatabase();
    host::Database& db() { return *m_db; }
    // The device store kept in the same folder.
    host::DeviceStore& device() { return *m_device; }
    QString path() const { return m_folder.path(); }
    QString file(const QString& name) const { return m_folder.file(name); }

private:
    TempFolder m_folder;
    std::unique_ptr<host::Database> m_db;
    std::unique_ptr<host::DeviceStore> m_device;
};

// A database service over korvane.db in the given folder.
std::unique_ptr<host::Database> databaseIn(const QString& folder);

// Runs a statement that must succeed; a failure fails the current test with the engine's message.
host::Rows mustQuery(host::Database& db, const QString& sql, const QJsonArray& params = {});

} // namespace support

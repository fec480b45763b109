#pragma once

#include "host/database.h"
#include "host/device_store.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace core::data {
class Adapter;
}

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

// A temporary database holding the application's tables, with an adapter over it. When given a moment,
// the clock stands still there for the fixture's life (and runs again afterwards).
class SchemaDatabase : public TempDatabase
{
public:
    explicit SchemaDatabase(std::optional<QDateTime> fixedClock = std::nullopt);
    ~SchemaDatabase();
    core::data::Adapter& adapter() { return *m_adapter; }

private:
    std::unique_ptr<core::data::Adapter> m_adapter;
    bool m_clockFixed = false;
};

// A database service over korvane.db in the given folder.
std::unique_ptr<host::Database> databaseIn(const QString& folder);

// Runs a statement that must succeed; a failure stops the test program with the engine's message.
host::Rows mustQuery(host::Database& db, const QString& sql, const QJsonArray& params = {});

} // namespace support

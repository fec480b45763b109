#include "test_support.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"

#include <QTest>

namespace support {

TempFolder::TempFolder()
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder");
}

TempDatabase::TempDatabase()
    : m_db(databaseIn(m_folder.path())),
      m_device(std::make_unique<host::DeviceStore>(m_folder.file(QStringLiteral("device-store.json"))))
{
}

SchemaDatabase::SchemaDatabase(std::optional<QDateTime> fixedClock) : m_clockFixed(fixedClock.has_value())
{
    if (fixedClock)
        core::Clock::fix(*fixedClock);
    const QString error = core::data::createSchema(db());
    if (!error.isEmpty())
        qFatal("cannot create the schema: %s", qPrintable(error));
    m_adapter = std::make_unique<core::data::Adapter>(db());
}

SchemaDatabase::~SchemaDatabase()
{
    m_adapter.reset();
    if (m_clockFixed)
        core::Clock::reset();
}

std::unique_ptr<host::Database> databaseIn(const QString& folder)
{
    return std::make_unique<host::Database>([folder](QString*) { return folder; });
}

host::Rows mustQuery(host::Database& db, const QString& sql, const QJsonArray& params)
{
    host::QueryOutcome outcome = db.query(sql, params);
    // A statement a test relies on that fails stops the test program at once: going on with empty rows
    // would only make later checks fail for the wrong reason, or pass by accident.
    if (!outcome.ok())
        qFatal("%s failed: %s", qPrintable(sql), qPrintable(outcome.error));
    return outcome.rows;
}

} // namespace support

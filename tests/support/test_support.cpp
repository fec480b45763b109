#include "test_support.h"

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

std::unique_ptr<host::Database> databaseIn(const QString& folder)
{
    return std::make_unique<host::Database>([folder](QString*) { return folder; });
}

host::Rows mustQuery(host::Database& db, const QString& sql, const QJsonArray& params)
{
    host::QueryOutcome outcome = db.query(sql, params);
    if (!outcome.ok())
        QTest::qFail(qPrintable(QStringLiteral("%1 failed: %2").arg(sql, outcome.error)), __FILE__, __LINE__);
    return outcome.rows;
}

} // namespace support

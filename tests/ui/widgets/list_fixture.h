#pragma once

#include "core/data/adapter.h"
#include "support/test_support.h"

#include <QTest>
#include <memory>

// A temporary database with an adapter and a table of numbered items, for the list tests:
// item(id 'i0000'.., name 'Item 0000'.., seq 0.., price seq * 1.5, kind 'food' for even seq else 'tool').
class ListFixture
{
public:
    ListFixture() : m_adapter(std::make_unique<core::data::Adapter>(m_database.db()))
    {
        support::mustQuery(
            m_database.db(),
            QStringLiteral("CREATE TABLE item (id TEXT PRIMARY KEY NOT NULL, name TEXT, seq INTEGER, "
                           "price REAL, kind TEXT)"));
    }

    core::data::Adapter& adapter() { return *m_adapter; }
    host::Database& db() { return m_database.db(); }

    // Adds items seq from..to-1 straight into the file, without a change signal.
    void fill(int from, int to)
    {
        if (from >= to)
            return;
        support::mustQuery(
            db(),
            QStringLiteral(
                "WITH RECURSIVE n(seq) AS (SELECT ? UNION ALL SELECT seq + 1 FROM n WHERE seq + 1 < ?) "
                "INSERT INTO item SELECT printf('i%05d', seq), printf('Item %05d', seq), seq, "
                "seq * 1.5, CASE seq % 2 WHEN 0 THEN 'food' ELSE 'tool' END FROM n"),
            {from, to});
    }

    // One committed write job through the adapter (which then sends its change signal).
    bool write(const QString& sql, const QJsonArray& params = {})
    {
        const core::Status status =
            m_adapter->writeTransaction([&](core::data::Executor& executor) -> core::Status {
                core::Result<host::Rows> rows = executor.execute(sql, params);
                return rows ? core::Status() : core::Status(rows.error());
            });
        if (!status)
            qWarning() << "write failed:" << status.message();
        return status.ok();
    }

    static QString listSql()
    {
        return QStringLiteral("SELECT id, name, seq, price FROM item ORDER BY name, id");
    }

private:
    support::TempDatabase m_database;
    std::unique_ptr<core::data::Adapter> m_adapter;
};

#pragma once

#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/author_stamp.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <memory>

// A fresh database with the schema and an adapter over it, and the few helpers the trash tests share.
// Rows are written straight into the tables with the schema's columns, as the deleting screens' own
// operations would have left them.
class TrashFixture
{
public:
    static inline const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");
    static inline const QString kBranch = QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001");

    TrashFixture() : m_adapter(std::make_unique<core::data::Adapter>(m_temp.db()))
    {
        m_schemaError = core::data::createSchema(m_temp.db());
    }

    // Empty when the schema was created.
    const QString& schemaError() const { return m_schemaError; }

    host::Database& db() { return m_temp.db(); }
    core::data::Adapter& adapter() { return *m_adapter; }

    static core::identity::AuthorStamp author()
    {
        return {kBusiness, QStringLiteral("user-1"), QStringLiteral("Asha Rao")};
    }

    // Inserts one row; the object's keys are the columns. user_id defaults to the business.
    void insert(const QString& table, QJsonObject row)
    {
        if (!row.contains(QStringLiteral("user_id")))
            row.insert(QStringLiteral("user_id"), kBusiness);
        QStringList marks;
        QJsonArray values;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            marks << QStringLiteral("?");
            values.append(*it);
        }
        support::mustQuery(db(),
                           QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                               row.keys().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                               marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                           values);
    }

    host::Rows query(const QString& sql, const QJsonArray& params = {})
    {
        return support::mustQuery(db(), sql, params);
    }

    // The ids a query answers, in its order.
    QStringList ids(const QString& sql, const QJsonArray& params = {})
    {
        QStringList found;
        for (const host::Row& row : query(sql, params))
            found << row.value(u"id").toString();
        return found;
    }

    int count(const QString& table)
    {
        return query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value(u"n").toInt();
    }

    // The trash rows, oldest first.
    host::Rows trash() { return query(QStringLiteral("SELECT * FROM trash ORDER BY deleted_at, rowid")); }

    static QJsonObject snapshotOf(const host::Row& entry)
    {
        return QJsonDocument::fromJson(entry.value(u"snapshot").toString().toUtf8()).object();
    }

    // The ids of a snapshot's rows of one table, sorted.
    static QStringList snapshotIds(const QJsonObject& snapshot, const QString& table)
    {
        QStringList found;
        for (const QJsonValue& row : snapshot.value(QStringLiteral("rows")).toObject().value(table).toArray())
            found << row.toObject().value(QStringLiteral("id")).toString();
        found.sort();
        return found;
    }

private:
    support::TempDatabase m_temp;
    std::unique_ptr<core::data::Adapter> m_adapter;
    QString m_schemaError;
};

/*
 * Builds a test database with the schema, two businesses that each own one branch, and helpers to
 * fill it, read it back and write backups of it. The constructor adds the two branches,
 * seedEverything fills every backup table for one business through insert, and rowsOf, snapshot
 * and count read a business's rows back in id order so two reads can be compared row by row.
 * backupTo hands the database file to the backup writer for one business, while writeText and
 * readAll move raw bytes to and from files in the fixture's folder.
 */
#pragma once

#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/safety/backup_tables.h"
#include "core/safety/backup_writer.h"
#include "support/test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// A database with the schema holding two businesses, each with rows in every backup table, with the
// helpers the backup tests share.
class BackupFixture : public support::SchemaDatabase
{
public:
    // kBusiness and kOther are the two user_id values; kBranch belongs to kBusiness and
    // kOtherBranch to kOther, and seedEverything pairs them the same way.
    static inline const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");
    static inline const QString kOther = QStringLiteral("9d1f4e2b-7a3c-4b5d-8e6f-102938475601");
    static inline const QString kBranch = QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001");
    static inline const QString kOtherBranch = QStringLiteral("b2b2b2b2-0000-4000-8000-000000000002");

    explicit BackupFixture(std::optional<QDateTime> fixedClock = std::nullopt)
        : support::SchemaDatabase(fixedClock)
    {
        // The branches go in before any seeding so that every branch_id seedEverything writes
        // names an existing branch of the same business.
        insert(QStringLiteral("branches"),
               {{"id", kBranch}, {"user_id", kBusiness}, {"name", "Harbour Road"}, {"code", "HR"}});
        insert(QStringLiteral("branches"),
               {{"id", kOtherBranch}, {"user_id", kOther}, {"name", "Elsewhere"}, {"code", "EL"}});
    }

    // Inserts one row; the object's keys are the columns.
    void insert(const QString& table, const QJsonObject& row)
    {
        // QJsonObject iterates its keys in sorted order, the same order row.keys() returns, so the
        // n-th "?" binds to the value of the n-th column; table and column names are pasted into
        // the SQL as they are, so they must be plain identifiers.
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

    // `count` rows in every backup table for `business`, every column filled by its type with values that
    // are hard to carry through JSON: quotes, back-slashes, line breaks, non-Latin text, fractions that have
    // no exact binary form, large integers, and NULLs.
    void seedEverything(const QString& business, const QString& tag, int count = 3)
    {
        // Each table's columns come from its schema definition, so a column added to the schema is
        // seeded without changes here.
        for (const QString& table : core::safety::backupTableNames()) {
            const core::data::TableDefinition* definition = core::data::findTable(table);
            for (int n = 0; n < count; ++n) {
                QJsonObject row;
                // c numbers the columns from 1 and, with n, drives the NULL pattern and the
                // generated numbers and dates.
                int c = 0;
                for (const core::data::ColumnDefinition& column : definition->columns) {
                    ++c;
                    const QString& name = column.name;
                    // The id is table, tag and row number, so "sales" with tag "a" gives
                    // "sales-a-0" to "sales-a-2"; seeding the same tag twice repeats these ids.
                    if (name == QLatin1String("id"))
                        row.insert(name, QStringLiteral("%1-%2-%3").arg(table, tag).arg(n));
                    else if (name == QLatin1String("user_id"))
                        row.insert(name, business);
                    else if (name == QLatin1String("branch_id"))
                        row.insert(name, n == 0 ? QJsonValue()
                                                : QJsonValue(business == kBusiness ? kBranch : kOtherBranch));
                    else if ((n + c) % 7 == 0)
                        row.insert(name, QJsonValue()); // NULL
                    else if (name == QLatin1String("date") || name.endsWith(QLatin1String("_date")))
                        row.insert(name, QStringLiteral("2024-0%1-1%2").arg(n % 9 + 1).arg(c % 10));
                    else if (column.type == core::data::ColumnType::Integer)
                        row.insert(name, double((n + 1) * 1000003 * c % 2147483647));
                    else if (column.type == core::data::ColumnType::Real)
                        row.insert(name, 0.1 * (n + 1) + c / 3.0);
                    else
                        row.insert(name, QStringLiteral("\"%1\" \\ %2\nनमस्ते ✓ %3").arg(name, tag).arg(n));
                }
                insert(table, row);
            }
        }
    }

    // Ordering by id makes two reads of the same data equal regardless of the order the rows were
    // inserted in.
    host::Rows rowsOf(const QString& table, const QString& business)
    {
        return support::mustQuery(
            db(), QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE user_id = ? ORDER BY id"),
            {business});
    }

    // Every row of every backup table of the business, by table.
    QHash<QString, host::Rows> snapshot(const QString& business)
    {
        QHash<QString, host::Rows> all;
        for (const QString& table : core::safety::backupTableNames())
            all.insert(table, rowsOf(table, business));
        return all;
    }

    int count(const QString& table, const QString& business) { return int(rowsOf(table, business).size()); }

    // A backup of the business, written to a file in the fixture's folder.
    QString backupTo(const QString& name, const QString& business = kBusiness)
    {
        // On a failed write the test is marked failed with the writer's message.
        const QString path = file(name);
        const core::Result<qint64> written =
            core::safety::writeBackupFile(core::safety::databaseFileOf(adapter()), business, path);
        if (!written)
            QTest::qFail(qPrintable(written.error().message), __FILE__, __LINE__);
        return path;
    }

    QString writeText(const QString& name, const QByteArray& text)
    {
        QFile out(file(name));
        // A short write counts as a failure as well as a failed open.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            QTest::qFail("cannot write the test file", __FILE__, __LINE__);
        return out.fileName();
    }

    // Static, so a test can read any file, not just one in the fixture's folder.
    static QByteArray readAll(const QString& path)
    {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
};

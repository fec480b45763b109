#include "backup_fixture.h"
#include "core/clock.h"
#include "core/safety/backup_names.h"
#include "core/safety/backup_parser.h"
#include "core/safety/backup_restore.h"

#include <QJsonDocument>
#include <QTest>

using namespace core::safety;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

QJsonObject meta(const char* version = "2.0")
{
    return {{"version", version},
            {"edition", "offline"},
            {"timestamp", "2024-06-01T12:00:00.000Z"},
            {"tables", QJsonArray{"items"}}};
}

} // namespace

// The backup file: what it holds, how it is checked, and how a restore puts it back.
class TestBackupFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BackupFixture> m_f;

    host::Row onlyRow(const QString& table, const QString& business = BackupFixture::kBusiness)
    {
        const host::Rows rows = m_f->rowsOf(table, business);
        if (rows.size() != 1)
            qWarning() << table << "has" << rows.size() << "rows";
        return rows.value(0);
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<BackupFixture>(); }
    void cleanup() { m_f.reset(); }

    void fileHoldsMetaAndEveryTableOfTheBusinessOnly()
    {
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"), 2);
        m_f->seedEverything(BackupFixture::kOther, s("theirs"), 1);
        const QByteArray text = BackupFixture::readAll(m_f->backupTo(s("b.json")));

        QJsonParseError error;
        const QJsonObject file = QJsonDocument::fromJson(text, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject fileMeta = file.value(s("_meta")).toObject();
        QCOMPARE(fileMeta.value(s("version")).toString(), s("2.0"));
        QCOMPARE(fileMeta.value(s("edition")).toString(), s("offline"));
        QVERIFY(
            QDateTime::fromString(fileMeta.value(s("timestamp")).toString(), Qt::ISODateWithMs).isValid());
        QStringList tables;
        for (const QJsonValue& t : fileMeta.value(s("tables")).toArray())
            tables << t.toString();
        QCOMPARE(tables, backupTableNames());
        QCOMPARE(tables.size(), 38);
        for (const QString& table : backupTableNames()) {
            const QJsonArray rows = file.value(table).toArray();
            QCOMPARE(rows.size(), 2);
            for (const QJsonValue& row : rows)
                QCOMPARE(row.toObject().value(s("user_id")).toString(), BackupFixture::kBusiness);
            // Every column of the table, in the table's order.
            QCOMPARE(rows.first().toObject().keys().size(), core::data::findTable(table)->columns.size());
        }
        // Two-space indentation, `_meta` first.
        QVERIFY2(text.startsWith("{\n  \"_meta\": {\n    \"version\": \"2.0\""), text.left(60).constData());
    }

    // Backing up and restoring puts back every row of every table exactly, whatever happened in between,
    // and touches no other business.
    void roundTripRestoresEveryRow()
    {
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"));
        m_f->seedEverything(BackupFixture::kOther, s("theirs"));
        const auto before = m_f->snapshot(BackupFixture::kBusiness);
        const auto others = m_f->snapshot(BackupFixture::kOther);
        const QString path = m_f->backupTo(s("round.json"));

        // Changes after the backup: edits, deletions and new rows.
        support::mustQuery(m_f->db(), s("UPDATE customers SET name = 'Changed' WHERE user_id = ?"),
                           {BackupFixture::kBusiness});
        support::mustQuery(m_f->db(), s("DELETE FROM sale_invoice_items WHERE user_id = ?"),
                           {BackupFixture::kBusiness});
        m_f->seedEverything(BackupFixture::kBusiness, s("later"), 1);

        const core::Result<QString> restored = restoreBackup(m_f->adapter(), path, BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        QCOMPARE(*restored, s("Restore completed successfully"));

        const auto after = m_f->snapshot(BackupFixture::kBusiness);
        for (const QString& table : backupTableNames()) {
            if (table == QLatin1String("backup_settings") || table == QLatin1String("backup_history")) {
                // Kept as they are: the restore does not wind back the record of backups.
                QCOMPARE(after.value(table).size(), before.value(table).size() + 1);
                continue;
            }
            const host::Rows& want = before.value(table);
            const host::Rows& got = after.value(table);
            QCOMPARE(got.size(), want.size());
            for (qsizetype i = 0; i < want.size(); ++i)
                QVERIFY2(got[i] == want[i],
                         qPrintable(table + s(": ") + QJsonDocument(got[i].toJsonObject()).toJson()));
        }
        QCOMPARE(m_f->snapshot(BackupFixture::kOther), others);
    }

    void validationReportsTheFirstFault_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message"); // empty: accepted; "*" first: the message ends with the rest

        QJsonObject good{{"_meta", meta()}, {"items", QJsonArray{}}};
        QTest::newRow("accepted") << json(good) << QString();
        QJsonObject noEdition = good;
        QJsonObject bareMeta = meta();
        bareMeta.remove(s("edition"));
        noEdition.insert(s("_meta"), bareMeta);
        QTest::newRow("no edition is accepted") << json(noEdition) << QString();

        QTest::newRow("empty") << QByteArray() << s("The document is empty. (at byte 0)");
        QTest::newRow("not JSON") << QByteArray("{\"_meta\": nope}") << s("Invalid value. (at byte 11)");
        QTest::newRow("truncated") << json(good).left(30) << s("*(at byte 30)");
        QTest::newRow("array") << QByteArray("[]") << s("Invalid backup file: not a Korvane backup");
        QTest::newRow("number") << QByteArray("42") << s("Invalid backup file: not a Korvane backup");
        QTest::newRow("no meta") << json({{"items", QJsonArray{}}})
                                 << s("Invalid backup file: Missing or incomplete metadata");
        QJsonObject noTables = meta();
        noTables.remove(s("tables"));
        QTest::newRow("no tables") << json({{"_meta", noTables}})
                                   << s("Invalid backup file: Missing or incomplete metadata");
        QJsonObject emptyVersion = meta("");
        QTest::newRow("empty version")
            << json({{"_meta", emptyVersion}}) << s("Invalid backup file: Missing or incomplete metadata");
        QTest::newRow("meta not object")
            << json({{"_meta", "2.0"}}) << s("Invalid backup file: Missing or incomplete metadata");
        QJsonObject online = meta();
        online.insert(s("edition"), s("online"));
        QTest::newRow("cloud edition")
            << json({{"_meta", online}, {"items", QJsonArray{}}})
            << s("This backup was made by Korvane. Restore it in Korvane, not in Korvane Offline.");
        QJsonObject strange = meta();
        strange.insert(s("edition"), s("beta"));
        QTest::newRow("unknown edition is accepted") << json({{"_meta", strange}}) << QString();
        QTest::newRow("table not array") << json({{"_meta", meta()}, {"items", QJsonObject{}}})
                                         << s("Invalid backup file: Table \"items\" data is not an array");
        QTest::newRow("unknown key not array") << json({{"_meta", meta()}, {"notes", 1}}) << QString();
        // Metadata is checked before the tables.
        QTest::newRow("meta first") << json({{"customers", 1}})
                                    << s("Invalid backup file: Missing or incomplete metadata");
    }
    void validationReportsTheFirstFault()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const core::Result<BackupSummary> fromText = readBackupSummaryFromText(text);
        const core::Result<BackupSummary> fromFile = readBackupSummary(m_f->writeText(s("v.json"), text));
        for (const auto* summary : {&fromText, &fromFile}) {
            if (message.isEmpty()) {
                QVERIFY2(summary->ok(), qPrintable(summary->error().message));
                continue;
            }
            QVERIFY(!summary->ok());
            QVERIFY(summary->error().is(core::ErrorCode::Invalid));
            if (message.startsWith(QLatin1Char('*')))
                QVERIFY2(summary->error().message.endsWith(message.mid(1)),
                         qPrintable(summary->error().message));
            else
                QCOMPARE(summary->error().message, message);
        }
    }

    // A damaged file changes nothing, whether the damage is found while checking it or only while its rows
    // are already going in.
    void damagedFileChangesNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncated") << s("truncate") << s("*");
        QTest::newRow("garbage in the middle") << s("garbage") << s("*");
        QTest::newRow("duplicate id late in the file")
            << s("duplicate") << s("UNIQUE constraint failed: trash.id");
        QTest::newRow("row id taken by another business")
            << s("foreign") << s("UNIQUE constraint failed: trash.id");
    }
    void damagedFileChangesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"));
        m_f->seedEverything(BackupFixture::kOther, s("theirs"));
        QByteArray text = BackupFixture::readAll(m_f->backupTo(s("good.json")));
        const int trashAt = int(text.lastIndexOf("\"trash\": ["));
        QVERIFY(trashAt > 0);
        if (damage == QLatin1String("truncate")) {
            text.truncate(text.size() * 2 / 3);
        } else if (damage == QLatin1String("garbage")) {
            text.insert(text.size() / 2, "\x01\x02 not json");
        } else if (damage == QLatin1String("duplicate")) {
            text.replace("\"trash-mine-1\"", "\"trash-mine-0\"");
        } else {
            text.replace("\"trash-mine-1\"", "\"trash-theirs-0\"");
        }
        const QString path = m_f->writeText(s("bad.json"), text);
        // Changes made since the backup must survive the failed restore.
        m_f->seedEverything(BackupFixture::kBusiness, s("later"), 1);
        const auto mine = m_f->snapshot(BackupFixture::kBusiness);
        const auto theirs = m_f->snapshot(BackupFixture::kOther);

        const core::Result<QString> restored = restoreBackup(m_f->adapter(), path, BackupFixture::kBusiness);
        QVERIFY(!restored.ok());
        if (message == QLatin1String("*"))
            QVERIFY2(restored.error().message.contains(s("(at byte ")), qPrintable(restored.error().message));
        else
            QCOMPARE(restored.error().message, message);
        QCOMPARE(m_f->snapshot(BackupFixture::kBusiness), mine);
        QCOMPARE(m_f->snapshot(BackupFixture::kOther), theirs);
    }

    void emptyTablesOfAVersionOneFileAreKept_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("itemsAfter");
        QTest::newRow("1.0 keeps") << s("1.0") << 1;
        QTest::newRow("2.0 empties") << s("2.0") << 0;
    }
    void emptyTablesOfAVersionOneFileAreKept()
    {
        QFETCH(QString, version);
        QFETCH(int, itemsAfter);
        m_f->insert(s("items"), {{"id", "i1"}, {"user_id", BackupFixture::kBusiness}, {"name", "Soap"}});
        m_f->insert(s("item_batches"),
                    {{"id", "b1"}, {"user_id", BackupFixture::kBusiness}, {"item_id", "i1"}});
        const QJsonObject file{{"_meta", meta(version.toUtf8().constData())}, {"items", QJsonArray{}}};
        const core::Result<QString> restored =
            restoreBackup(m_f->adapter(), m_f->writeText(s("v1.json"), json(file)), BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        QCOMPARE(m_f->count(s("items"), BackupFixture::kBusiness), itemsAfter);
        // The parent is in the file, so its batches go either way.
        QCOMPARE(m_f->count(s("item_batches"), BackupFixture::kBusiness), 0);
    }

    void childTablesGoWithTheirParents()
    {
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"), 1);
        m_f->seedEverything(BackupFixture::kOther, s("theirs"), 1);
        const QJsonObject file{{"_meta", meta()},
                               {"items", QJsonArray{QJsonObject{{"id", "new-item"}, {"name", "Tea"}}}},
                               {"purchase_invoices", QJsonArray{}}};
        const core::Result<QString> restored =
            restoreBackup(m_f->adapter(), m_f->writeText(s("p.json"), json(file)), BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        for (const char* child :
             {"item_batches", "purchase_returns", "purchase_return_items", "purchase_invoices"})
            QCOMPARE(m_f->count(s(child), BackupFixture::kBusiness), 0);
        QCOMPARE(onlyRow(s("items")).value(u"name").toString(), s("Tea"));
        // Tables not in the file are left alone, and so is every table of the other business.
        QCOMPARE(m_f->count(s("customers"), BackupFixture::kBusiness), 1);
        QCOMPARE(m_f->count(s("purchase_invoice_items"), BackupFixture::kBusiness), 1);
        QCOMPARE(m_f->count(s("item_batches"), BackupFixture::kOther), 1);
    }

    // Rows from another business's file join this business; branches it does not have become the main
    // branch, and purchases from before goods receipt count as not received.
    void rowsAreAdoptedByTheRestoringBusiness()
    {
        const QJsonObject file{
            {"_meta", meta()},
            {"sale_invoices", QJsonArray{QJsonObject{{"id", "s1"},
                                                     {"user_id", BackupFixture::kOther},
                                                     {"branch_id", BackupFixture::kOtherBranch}},
                                         QJsonObject{{"id", "s2"},
                                                     {"user_id", BackupFixture::kOther},
                                                     {"branch_id", BackupFixture::kBranch}},
                                         QJsonObject{{"id", "s3"}, {"branch_id", BackupFixture::kBusiness}}}},
            {"purchase_invoices", QJsonArray{QJsonObject{{"id", "p1"}, {"total", 12.5}},
                                             QJsonObject{{"id", "p2"}, {"stock_on_receipt", 1}}}},
            {"customers", QJsonArray{QJsonObject{{"id", "c1"},
                                                 {"name", "Ravi"},
                                                 {"unknown_column", "x"},
                                                 {"notes", QJsonObject{{"a", 1}}}},
                                     QJsonObject{{"only_unknown", 1}}, 7}},
        };
        const core::Result<QString> restored =
            restoreBackup(m_f->adapter(), m_f->writeText(s("o.json"), json(file)), BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));

        const host::Rows sales = m_f->rowsOf(s("sale_invoices"), BackupFixture::kBusiness);
        QCOMPARE(sales.size(), 3);
        QVERIFY(sales[0].value(u"branch_id").isNull()); // another business's branch
        QCOMPARE(sales[1].value(u"branch_id").toString(), BackupFixture::kBranch);
        QVERIFY(sales[2].value(u"branch_id").isNull()); // not a branch row
        QCOMPARE(m_f->count(s("sale_invoices"), BackupFixture::kOther), 0);

        const host::Rows purchases = m_f->rowsOf(s("purchase_invoices"), BackupFixture::kBusiness);
        QCOMPARE(purchases[0].value(u"stock_on_receipt").toInt(), 0);
        QCOMPARE(purchases[0].value(u"total").toDouble(), 12.5);
        QCOMPARE(purchases[1].value(u"stock_on_receipt").toInt(), 1);

        // Rows with no known column are skipped; nested values are kept as their JSON text.
        const host::Row customer = onlyRow(s("customers"));
        QCOMPARE(customer.value(u"notes").toString(), s("{\"a\":1.0}"));
    }

    void fileNamesFollowOneExactForm()
    {
        const QDateTime local(QDate(2024, 1, 31), QTime(9, 5, 7));
        QCOMPARE(backupFileName(local), s("korvane-offline-backup-2024-01-31T09-05-07.json"));
        QCOMPARE(preRestoreFileName(local), s("pre-restore-korvane-backup-2024-01-31T09-05-07.json"));
        QCOMPARE(backupNameTime(backupFileName(local)), std::optional<QDateTime>(local));
        for (const char* other : {"korvane-backup-2024-01-31T09-05-07.json",
                                  "pre-restore-korvane-backup-2024-01-31T09-05-07.json",
                                  "korvane-offline-backup-2024-01-31T09-05-07.json.bak",
                                  "korvane-offline-backup-2024-1-31T09-05-07.json",
                                  "korvane-offline-backup-2024-02-31T09-05-07.json", "notes.txt"})
            QVERIFY2(!backupNameTime(s(other)), other);
    }
};

QTEST_GUILESS_MAIN(TestBackupFile)
#include "tst_backup_file.moc"

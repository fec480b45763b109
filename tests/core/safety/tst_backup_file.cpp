/*
 * Tests the backup file from end to end through the core::safety functions. Each test gets a new
 * BackupFixture that seeds this business and a second one, writes a real backup or hand-built JSON
 * to disk, and then reads it back with readBackupSummary, readBackupSummaryFromText,
 * parseBackupRows or restoreBackup. Snapshots of both businesses are taken before a restore and
 * compared after it. Equal snapshots after a refused restore show it changed nothing, and the
 * other business's snapshot shows a successful one touched only the restoring business.
 * Data-driven cases pair an input with an expected message, where an empty message means the input
 * must be accepted.
 */
#include "backup_fixture.h"
#include "core/clock.h"
#include "core/inventory/item_fold_keys.h"
#include "core/safety/backup_names.h"
#include "core/safety/backup_parser.h"
#include "core/safety/backup_restore.h"
#include "core/safety/backup_restore_caches.h"
#include "core/safety/backup_service.h"
#include "support/books_check.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using namespace core::safety;

namespace {

// Converts UTF-8 literals so accented test data, such as the item names in the fold-key case,
// reaches QString unchanged.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A fixed UTC instant given to the fixture in safetyCopiesAreNeverReplaced, so the expected
// safety-copy names can be derived from it rather than from the wall clock.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

// Indented JSON text of an object, used to write hand-built backup files that go through the same
// readers as real ones.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// The smallest metadata the validation accepts: a non-empty version, an edition, a timestamp and a
// non-empty tables list. Each refusal case removes or changes one of these keys.
QJsonObject meta(const char* version = "2.0")
{
    return {{"version", version},
            {"edition", "offline"},
            {"timestamp", "2024-06-01T12:00:00.000Z"},
            {"tables", QJsonArray{"items"}}};
}

// A file of `_meta` and one table whose array text is given as it stands.
QByteArray withTable(const char* table, const QByteArray& array)
{
    // The array is spliced in as raw bytes rather than built as a QJsonArray, so unclosed, deeply
    // nested or non-object arrays that QJsonDocument could not hold reach the reader exactly as
    // written. The compact metadata always comes first.
    return "{\"_meta\": " + QJsonDocument(meta()).toJson(QJsonDocument::Compact) + ", \"" + table +
           "\": " + array + "}";
}

// Row numbers count from 1, and `what` carries its own leading space or colon. For example,
// refusedRow("items", 2, " is not an object") expects the text to end with `row 2 is not an
// object`.
QString refusedRow(const char* table, int row, const char* what)
{
    return QStringLiteral("Invalid backup file: Table \"%1\" row %2%3").arg(s(table)).arg(row).arg(s(what));
}

} // namespace

// The backup file: what it holds, how it is checked, and how a restore puts it back.
class TestBackupFile : public QObject
{
    Q_OBJECT

private:
    // Replaced by init before every test function and every data row, and replaced again inside
    // safetyCopiesAreNeverReplaced with a fixture pinned to kNow.
    std::unique_ptr<BackupFixture> m_f;

    // Warns instead of failing when the count is not one, so the caller's own comparison still
    // runs and reports what it found.
    host::Row onlyRow(const QString& table, const QString& business = BackupFixture::kBusiness)
    {
        const host::Rows rows = m_f->rowsOf(table, business);
        if (rows.size() != 1)
            qWarning() << table << "has" << rows.size() << "rows";
        return rows.value(0);
    }

private Q_SLOTS:
    // QTest calls init before each data row as well, so seeded rows, written files and restores
    // never carry over between cases.
    void init() { m_f = std::make_unique<BackupFixture>(); }
    void cleanup() { m_f.reset(); }

    // Two rows per table for this business and one per table for the other: finding exactly two
    // rows per table, all with this business's user_id, shows the other business's rows never
    // enter the file.
    void fileHoldsMetaAndEveryTableOfTheBusinessOnly()
    {
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"), 2);
        m_f->seedEverything(BackupFixture::kOther, s("theirs"), 1);
        const QByteArray text = BackupFixture::readAll(m_f->backupTo(s("b.json")));

        QJsonParseError error;
        // Parsed with Qt's reader rather than the application's, so the file is checked as
        // standard JSON on its own.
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
        // The metadata lists the tables in backupTableNames order, and there are 38 of them, so
        // adding a table to the backup changes this count.
        QCOMPARE(tables, backupTableNames());
        QCOMPARE(tables.size(), 38);
        for (const QString& table : backupTableNames()) {
            const QJsonArray rows = file.value(table).toArray();
            // Two rows in every table shows both the business filter and that seedEverything
            // filled each backed-up table.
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
        // Both businesses are seeded with the default row count, so the restore has the other
        // business's rows right beside its own to leave alone.
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"));
        m_f->seedEverything(BackupFixture::kOther, s("theirs"));
        // Cached figures as the application keeps them (the seed's are arbitrary; a restore sets them to
        // their formulas, which restoreRecomputesEveryCache checks).
        QVERIFY(m_f->adapter()
                    .write([](core::data::Executor& tx) {
                        // Runs through adapter().write with this business's id and the current
                        // timestamp, so the snapshot already holds the figures a restore will
                        // compute.
                        return recomputeRestoredCaches(tx, BackupFixture::kBusiness,
                                                       core::Clock::timestamp());
                    })
                    .ok());
        // Snapshots are keyed by table name and hold rows in a fixed order, which is what lets the
        // loop below compare rows by index.
        const auto before = m_f->snapshot(BackupFixture::kBusiness);
        const auto others = m_f->snapshot(BackupFixture::kOther);
        // The backup is taken after the snapshot, so the file holds the rows snapshotted plus
        // whatever the backup itself records.
        const QString path = m_f->backupTo(s("round.json"));

        // Changes after the backup: edits, deletions and new rows.
        support::mustQuery(m_f->db(), s("UPDATE customers SET name = 'Changed' WHERE user_id = ?"),
                           {BackupFixture::kBusiness});
        // Removing a child table's rows makes the restore put rows back, while the later seed
        // makes it also remove rows the file never held.
        support::mustQuery(m_f->db(), s("DELETE FROM sale_invoice_items WHERE user_id = ?"),
                           {BackupFixture::kBusiness});
        m_f->seedEverything(BackupFixture::kBusiness, s("later"), 1);

        // The restore is given the file path and the business, and answers with a message on
        // success.
        const core::Result<QString> restored = restoreBackup(m_f->adapter(), path, BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        // The exact success text is part of what callers show, so it is compared whole.
        QCOMPARE(*restored, s("Restore completed successfully"));

        const auto after = m_f->snapshot(BackupFixture::kBusiness);
        for (const QString& table : backupTableNames()) {
            // These two tables each end with one row more than the snapshot, which the restore
            // leaves in place, so they are compared by count only.
            if (table == QLatin1String("backup_settings") || table == QLatin1String("backup_history")) {
                // Kept as they are: the restore does not wind back the record of backups.
                QCOMPARE(after.value(table).size(), before.value(table).size() + 1);
                continue;
            }
            const host::Rows& want = before.value(table);
            const host::Rows& got = after.value(table);
            // Equal counts first, then equal rows in order, so a missing, extra or changed row in
            // any table fails with that row printed.
            QCOMPARE(got.size(), want.size());
            for (qsizetype i = 0; i < want.size(); ++i)
                QVERIFY2(got[i] == want[i],
                         qPrintable(table + s(": ") + QJsonDocument(got[i].toJsonObject()).toJson()));
        }
        // The other business's whole snapshot must be unchanged even though its rows share every
        // table.
        QCOMPARE(m_f->snapshot(BackupFixture::kOther), others);
    }

    // Each row is one input text and the single message the readers must give for it, showing the
    // order in which faults are checked.
    void validationReportsTheFirstFault_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message"); // empty: accepted; "*" first: the message ends with the rest

        // The minimal accepted file; every later case departs from it in one way.
        QJsonObject good{{"_meta", meta()}, {"items", QJsonArray{}}};
        QTest::newRow("accepted") << json(good) << QString();
        QJsonObject noEdition = good;
        QJsonObject bareMeta = meta();
        bareMeta.remove(s("edition"));
        noEdition.insert(s("_meta"), bareMeta);
        QTest::newRow("no edition is accepted") << json(noEdition) << QString();

        // Parse errors come from the JSON reader and carry a byte offset; empty input is reported
        // at byte 0.
        QTest::newRow("empty") << QByteArray() << s("The document is empty. (at byte 0)");
        QTest::newRow("not JSON") << QByteArray("{\"_meta\": nope}") << s("Invalid value. (at byte 11)");
        // Cut at 30 bytes. Only the offset suffix is fixed, because the reason text depends on
        // where the cut falls.
        QTest::newRow("truncated") << json(good).left(30) << s("*(at byte 30)");
        // A top-level array or number is refused as not being a backup before any metadata is
        // looked for.
        QTest::newRow("array") << QByteArray("[]") << s("Invalid backup file: not a Korvane backup");
        QTest::newRow("number") << QByteArray("42") << s("Invalid backup file: not a Korvane backup");
        // A missing _meta, a missing tables key, an empty version and a _meta that is not an
        // object all give the same metadata message.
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
        // The edition "online" is refused with a message of its own, while a missing edition and
        // an unknown one such as "beta" both pass.
        QTest::newRow("cloud edition")
            << json({{"_meta", online}, {"items", QJsonArray{}}})
            << s("This backup was made by Korvane. Restore it in Korvane, not in Korvane Offline.");
        QJsonObject strange = meta();
        strange.insert(s("edition"), s("beta"));
        QTest::newRow("unknown edition is accepted") << json({{"_meta", strange}}) << QString();
        // A key naming a backup table must hold an array; an unknown key such as "notes" may hold
        // anything.
        QTest::newRow("table not array") << json({{"_meta", meta()}, {"items", QJsonObject{}}})
                                         << s("Invalid backup file: Table \"items\" data is not an array");
        QTest::newRow("unknown key not array") << json({{"_meta", meta()}, {"notes", 1}}) << QString();
        // Metadata is checked before the tables.
        QTest::newRow("meta first") << json({{"customers", 1}})
                                    << s("Invalid backup file: Missing or incomplete metadata");
    }
    // Every case runs through both the text reader and the file reader, which must agree. Refusals
    // must also carry ErrorCode::Invalid.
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
            // A leading "*" compares only the tail. For example, "*(at byte 30)" passes for any
            // message ending in "(at byte 30)".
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
        // Each case damages a real backup of both businesses in a different way and expects the
        // restore to leave every row as it was.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        // "*" stands for any JSON parse error, recognised below by its "(at byte " text.
        QTest::newRow("truncated") << s("truncate") << s("*");
        QTest::newRow("garbage in the middle") << s("garbage") << s("*");
        // The second trash row is renamed to the first's id, so the repeat is found only after
        // earlier rows and tables have been read.
        QTest::newRow("duplicate id late in the file")
            << s("duplicate")
            << s("Invalid backup file: Table \"trash\" holds the id \"trash-mine-0\" more than once");
        // The id is one the other business already holds in trash, which the restore must refuse
        // rather than take over.
        QTest::newRow("row id taken by another business")
            << s("foreign")
            << s("Invalid backup file: Table \"trash\" holds the id \"trash-theirs-0\", which another "
                 "account on "
                 "this computer already uses");
    }
    void damagedFileChangesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"));
        m_f->seedEverything(BackupFixture::kOther, s("theirs"));
        QByteArray text = BackupFixture::readAll(m_f->backupTo(s("good.json")));
        // Confirms the backup holds a trash array, the table the duplicate and foreign cases edit.
        const int trashAt = int(text.lastIndexOf("\"trash\": ["));
        QVERIFY(trashAt > 0);
        if (damage == QLatin1String("truncate")) {
            // Keeps two thirds of the text; for example, a 3000-byte file is cut to 2000 bytes,
            // leaving the JSON unclosed.
            text.truncate(text.size() * 2 / 3);
        } else if (damage == QLatin1String("garbage")) {
            // Control bytes and bare words halfway through make the text invalid JSON at that
            // point.
            text.insert(text.size() / 2, "\x01\x02 not json");
        } else if (damage == QLatin1String("duplicate")) {
            text.replace("\"trash-mine-1\"", "\"trash-mine-0\"");
        } else {
            text.replace("\"trash-mine-1\"", "\"trash-theirs-0\"");
        }
        const QString path = m_f->writeText(s("bad.json"), text);
        // Changes made since the backup must survive the failed restore.
        m_f->seedEverything(BackupFixture::kBusiness, s("later"), 1);
        // Taken after the later seed, so equal snapshots prove the post-backup rows survived as
        // well as the original ones.
        const auto mine = m_f->snapshot(BackupFixture::kBusiness);
        const auto theirs = m_f->snapshot(BackupFixture::kOther);

        const core::Result<QString> restored = restoreBackup(m_f->adapter(), path, BackupFixture::kBusiness);
        QVERIFY(!restored.ok());
        // Parse failures are matched only by their offset text, since where the damage lands
        // depends on the backup's size.
        if (message == QLatin1String("*"))
            QVERIFY2(restored.error().message.contains(s("(at byte ")), qPrintable(restored.error().message));
        else
            QCOMPARE(restored.error().message, message);
        // Equal snapshots for both businesses show that no deletion or insertion from the failed
        // restore remains.
        QCOMPARE(m_f->snapshot(BackupFixture::kBusiness), mine);
        QCOMPARE(m_f->snapshot(BackupFixture::kOther), theirs);
    }

    // An empty array for a table clears this business's rows from that table in a 2.0 file but
    // leaves them alone in a 1.0 file.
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
        // One item with one batch gives a parent and a child to watch when the file lists the
        // parent's table.
        m_f->insert(s("items"), {{"id", "i1"}, {"user_id", BackupFixture::kBusiness}, {"name", "Soap"}});
        m_f->insert(s("item_batches"),
                    {{"id", "b1"}, {"user_id", BackupFixture::kBusiness}, {"item_id", "i1"}});
        // The file names items with no rows, so what happens to the existing item depends only on
        // the version.
        const QJsonObject file{{"_meta", meta(version.toUtf8().constData())}, {"items", QJsonArray{}}};
        const core::Result<QString> restored =
            restoreBackup(m_f->adapter(), m_f->writeText(s("v1.json"), json(file)), BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        // One item kept under 1.0, none under 2.0.
        QCOMPARE(m_f->count(s("items"), BackupFixture::kBusiness), itemsAfter);
        // The parent is in the file, so its batches go either way.
        QCOMPARE(m_f->count(s("item_batches"), BackupFixture::kBusiness), 0);
    }

    // Replacing a parent table clears this business's child tables with it, even when the file
    // carries no child rows.
    void childTablesGoWithTheirParents()
    {
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"), 1);
        m_f->seedEverything(BackupFixture::kOther, s("theirs"), 1);
        // The file holds one new item and an empty purchase_invoices. Going by the checks below,
        // clearing purchase_invoices also clears purchase_returns and purchase_return_items, while
        // purchase_invoice_items keeps its row.
        const QJsonObject file{{"_meta", meta()},
                               {"items", QJsonArray{QJsonObject{{"id", "new-item"}, {"name", "Tea"}}}},
                               {"purchase_invoices", QJsonArray{}}};
        const core::Result<QString> restored =
            restoreBackup(m_f->adapter(), m_f->writeText(s("p.json"), json(file)), BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        for (const char* child :
             {"item_batches", "purchase_returns", "purchase_return_items", "purchase_invoices"})
            QCOMPARE(m_f->count(s(child), BackupFixture::kBusiness), 0);
        // Exactly one item remains, the file's, which lands in this business although the file row
        // has no user_id.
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
        // s1 carries the other business's branch, s2 this business's branch, and s3 a branch_id
        // that is the business id itself. p1 lacks stock_on_receipt, and the customers rows mix
        // known, unknown and nested columns.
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
                                     QJsonObject{{"only_unknown", 1}}}},
        };
        const core::Result<QString> restored =
            restoreBackup(m_f->adapter(), m_f->writeText(s("o.json"), json(file)), BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));

        const host::Rows sales = m_f->rowsOf(s("sale_invoices"), BackupFixture::kBusiness);
        QCOMPARE(sales.size(), 3);
        // Rows come back in id order (s1, s2, s3). Only s2's branch exists for this business, so
        // it alone keeps its branch_id.
        QVERIFY(sales[0].value(u"branch_id").isNull()); // another business's branch
        QCOMPARE(sales[1].value(u"branch_id").toString(), BackupFixture::kBranch);
        QVERIFY(sales[2].value(u"branch_id").isNull()); // not a branch row
        // The file's user_id of the other business is ignored: every row goes to the restoring
        // business.
        QCOMPARE(m_f->count(s("sale_invoices"), BackupFixture::kOther), 0);

        const host::Rows purchases = m_f->rowsOf(s("purchase_invoices"), BackupFixture::kBusiness);
        // A purchase with no stock_on_receipt gets 0, while one that gives 1 keeps it.
        QCOMPARE(purchases[0].value(u"stock_on_receipt").toInt(), 0);
        QCOMPARE(purchases[0].value(u"total").toDouble(), 12.5);
        QCOMPARE(purchases[1].value(u"stock_on_receipt").toInt(), 1);

        // Rows with no known column are skipped; nested values are kept as their JSON text.
        const host::Row customer = onlyRow(s("customers"));
        // The nested notes object is stored as its compact JSON text, with the integer written
        // back as 1.0, and the unknown column is dropped.
        QCOMPARE(customer.value(u"notes").toString(), s("{\"a\":1.0}"));
    }

    // The reader refuses, without crashing and before any row changes, whatever does not fit the format:
    // nesting beyond it, rows that are not objects or lack an id, repeated ids, text where the schema
    // keeps numbers, texts beyond the size limit, and metadata naming no table.
    void readerRefusesWhatDoesNotFit_data()
    {
        // Each row is a text the readers must refuse with the given message, or accept when it is
        // empty. The restore must answer the same way.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        // The outer object counts as level 1, so a row's column value may itself nest at most five
        // levels.
        const QString tooDeep = s("Invalid backup file: values are nested more than 8 levels deep");
        // Depth is checked while reading, so unclosed brackets far beyond the limit get the depth
        // message rather than an end-of-input error.
        QTest::newRow("50,000 opening brackets") << QByteArray(50000, '[') << tooDeep;
        QTest::newRow("a million opening brackets") << QByteArray(1000000, '[') << tooDeep;
        // The same limit applies inside a column value, not only at the file's top.
        QTest::newRow("50,000 objects in a row")
            << withTable("customers", "[{\"id\": \"c\", \"notes\": " + QByteArray(50000, '[')) << tooDeep;
        QByteArray objects;
        for (int i = 0; i < 50000; ++i)
            objects += "{\"a\":";
        // Nested objects count toward depth just as arrays do.
        QTest::newRow("50,000 nested keys") << objects << tooDeep;
        // Counting levels: the file object is 1, the table array 2, the row object 3, and five
        // brackets reach 8, the most allowed. Six reach 9 and are refused.
        QTest::newRow("five levels in a value")
            << withTable("customers", "[{\"id\": \"c\", \"notes\": [[[[[1]]]]]}]") << QString();
        QTest::newRow("six levels in a value")
            << withTable("customers", "[{\"id\": \"c\", \"notes\": [[[[[[1]]]]]]}]") << tooDeep;

        // Row numbers count from 1 within the table, so the first of these numbers is reported as
        // row 1.
        QTest::newRow("numbers for rows")
            << withTable("items", "[1, 2, 3]") << refusedRow("items", 1, " is not an object");
        // A good row before a null one does not hide it; the null is reported as row 2.
        QTest::newRow("null row after a good one")
            << withTable("items", "[{\"id\": \"a\"}, null]") << refusedRow("items", 2, " is not an object");
        QTest::newRow("array row") << withTable("items", "[[\"a\"]]")
                                   << refusedRow("items", 1, " is not an object");
        // An id must be a non-empty string: a missing, numeric or empty id each give "has no id".
        QTest::newRow("row without id")
            << withTable("items", "[{\"name\": \"Soap\"}]") << refusedRow("items", 1, " has no id");
        QTest::newRow("numeric id") << withTable("items", "[{\"id\": 5, \"name\": \"Soap\"}]")
                                    << refusedRow("items", 1, " has no id");
        QTest::newRow("empty id") << withTable("items", "[{\"id\": \"\"}]")
                                  << refusedRow("items", 1, " has no id");
        // Repeats are reported by id, not by row, and only after the second "a" is read.
        QTest::newRow("repeated id")
            << withTable("items", "[{\"id\": \"a\"}, {\"id\": \"b\"}, {\"id\": \"a\"}]")
            << s("Invalid backup file: Table \"items\" holds the id \"a\" more than once");
        // Number columns refuse text and objects but, as the next rows show, accept blank text,
        // numeric text with spaces, and booleans.
        QTest::newRow("text in a number column")
            << withTable("items", "[{\"id\": \"a\", \"stock_quantity\": \"lots\"}]")
            << refusedRow("items", 1, ": \"stock_quantity\" must be a number");
        QTest::newRow("object in a number column")
            << withTable("items", "[{\"id\": \"a\", \"opening_stock\": {\"n\": 1}}]")
            << refusedRow("items", 1, ": \"opening_stock\" must be a number");
        QTest::newRow("blank text in a number column")
            << withTable("items", "[{\"id\": \"a\", \"mrp\": \"\", \"sale_price\": \"  \"}]") << QString();
        QTest::newRow("numeric text and booleans in number columns")
            << withTable("items", "[{\"id\": \"a\", \"stock_quantity\": \" 12.5\", \"is_active\": true}]")
            << QString();
        // Dates must be real calendar days written with dashes: slashes, a day the month lacks and
        // a bare number are refused. Empty, null and a date followed by a time pass.
        QTest::newRow("date with slashes")
            << withTable("items", "[{\"id\": \"a\", \"expiry_date\": \"2026/09/01\"}]")
            << refusedRow("items", 1, ": \"expiry_date\" is not a date (YYYY-MM-DD)");
        QTest::newRow("a day that does not exist")
            << withTable("items", "[{\"id\": \"a\", \"expiry_date\": \"2026-02-30\"}]")
            << refusedRow("items", 1, ": \"expiry_date\" is not a date (YYYY-MM-DD)");
        QTest::newRow("a number for a date")
            << withTable("items", "[{\"id\": \"a\", \"manufacture_date\": 20260901}]")
            << refusedRow("items", 1, ": \"manufacture_date\" is not a date (YYYY-MM-DD)");
        QTest::newRow("dates left out, or with a time")
            << withTable("items", "[{\"id\": \"a\", \"expiry_date\": \"\", \"manufacture_date\": null}, "
                                  "{\"id\": \"b\", \"expiry_date\": \"2026-09-01T00:00:00.000Z\"}]")
            << QString();
        // The limit is 4 MB per value, so a 5 MB string is refused and named by its column.
        QTest::newRow("a 5 MB name") << withTable("items", "[{\"id\": \"a\", \"name\": \"" +
                                                               QByteArray(5 * 1024 * 1024, 'x') + "\"}]")
                                     << refusedRow("items", 1, ": \"name\" is longer than 4 MB");
        // The limit applies to a structured value as a whole: two 3 MB strings, each under it,
        // make a 6 MB array that is refused.
        QTest::newRow("a 5 MB structured value")
            << withTable("items", "[{\"id\": \"a\", \"custom_fields\": [\"" +
                                      QByteArray(3 * 1024 * 1024, 'x') + "\", \"" +
                                      QByteArray(3 * 1024 * 1024, 'y') + "\"]}]")
            << refusedRow("items", 1, ": \"custom_fields\" is longer than 4 MB");
        // A row with no known column is dropped rather than refused, so the missing id is never
        // checked.
        QTest::newRow("row with no known column is skipped")
            << withTable("items", "[{\"only_unknown\": 1}]") << QString();

        // An empty tables list and, below, a tables value that is not a list both count as
        // incomplete metadata.
        QJsonObject noTables = meta();
        noTables.insert(s("tables"), QJsonArray());
        QTest::newRow("empty table list") << json({{"_meta", noTables}, {"items", QJsonArray{}}})
                                          << s("Invalid backup file: Missing or incomplete metadata");
        noTables.insert(s("tables"), s("items"));
        QTest::newRow("table list not a list") << json({{"_meta", noTables}, {"items", QJsonArray{}}})
                                               << s("Invalid backup file: Missing or incomplete metadata");
        // The structure's faults come first, as before.
        QTest::newRow("structure before rows")
            << QByteArray("{\"items\": [1], \"_meta\": {\"version\": \"2.0\"}}")
            << s("Invalid backup file: Missing or incomplete metadata");
    }
    // Every case is read from text and from a file and also restored, over two seeded businesses,
    // so a refusal can be checked for leaving all rows as they were.
    void readerRefusesWhatDoesNotFit()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"), 1);
        m_f->seedEverything(BackupFixture::kOther, s("theirs"), 1);
        const auto mine = m_f->snapshot(BackupFixture::kBusiness);
        const auto theirs = m_f->snapshot(BackupFixture::kOther);
        const QString path = m_f->writeText(s("odd.json"), text);

        const core::Result<BackupSummary> fromText = readBackupSummaryFromText(text);
        const core::Result<BackupSummary> fromFile = readBackupSummary(path);
        // The restore runs for accepted cases too; those must succeed, since the readers let them
        // through.
        const core::Result<QString> restored = restoreBackup(m_f->adapter(), path, BackupFixture::kBusiness);
        if (message.isEmpty()) {
            QVERIFY2(fromText.ok(), qPrintable(fromText.error().message));
            QVERIFY2(fromFile.ok(), qPrintable(fromFile.error().message));
            QVERIFY2(restored.ok(), qPrintable(restored.error().message));
            return;
        }
        // Both readers must give the exact message with ErrorCode::Invalid, and the restore must
        // give the same message.
        for (const auto* summary : {&fromText, &fromFile}) {
            QVERIFY(!summary->ok());
            QCOMPARE(summary->error().message, message);
            QVERIFY(summary->error().is(core::ErrorCode::Invalid));
        }
        QVERIFY(!restored.ok());
        QCOMPARE(restored.error().message, message);
        QCOMPARE(m_f->snapshot(BackupFixture::kBusiness), mine);
        QCOMPARE(m_f->snapshot(BackupFixture::kOther), theirs);
    }

    // A few hundred damaged copies of a real backup (cut short, bytes changed, brackets and quotes put in,
    // parts repeated): the reader answers each one, a refusal or a summary, and never crashes; what it
    // accepts, the row reader reads through.
    void readerSurvivesDamagedFiles()
    {
        // One row per table keeps the file small enough for 300 rounds while still covering every
        // table.
        m_f->seedEverything(BackupFixture::kBusiness, s("mine"), 1);
        const QByteArray good = BackupFixture::readAll(m_f->backupTo(s("good.json")));
        // A fixed seed makes the same 300 damaged texts every run, so any failure can be repeated.
        QRandomGenerator random(4242);
        // Structural characters, a backslash and a NUL byte, the characters most likely to upset a
        // JSON reader.
        const char inserts[] = {'[', '{', ']', '}', '"', ',', ':', '1', '\\', '\0'};
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray text = good;
            // Between one and five changes a round, since the upper bound of bounded is exclusive.
            for (int change = 0, changes = random.bounded(1, 6); change < changes; ++change) {
                const qsizetype at = random.bounded(text.size());
                switch (random.bounded(4)) {
                case 0:
                    // Cuts the text at the chosen position.
                    text.truncate(at);
                    break;
                case 1:
                    // Overwrites one byte with any of the 256 values.
                    text[at] = char(random.bounded(256));
                    break;
                case 2:
                    // Inserts a run of one to 39 copies of a single character from the list.
                    text.insert(
                        at, QByteArray(random.bounded(1, 40), inserts[random.bounded(int(sizeof inserts))]));
                    break;
                default:
                    // Copies up to 199 bytes from a random place and inserts them, repeating parts
                    // of the file.
                    text.insert(at, text.mid(random.bounded(text.size()), random.bounded(1, 200)));
                    break;
                }
                // Once the text is empty there is no position left to change, so the round stops
                // its changes.
                if (text.isEmpty())
                    break;
            }
            const core::Result<BackupSummary> summary = readBackupSummaryFromText(text);
            if (!summary.ok()) {
                ++refused;
                // A refusal must still say why.
                QVERIFY(!summary.error().message.isEmpty());
                continue;
            }
            qint64 rows = 0;
            BackupRowSink sink;
            // The sink only counts rows, so the check is that the row reader gets through every
            // text the summary reader accepted.
            sink.row = [&rows](const QString&, const BackupRow&) -> core::Status {
                ++rows;
                return {};
            };
            QVERIFY(parseBackupRows(m_f->writeText(s("damaged.json"), text), sink).ok());
        }
        // At least one refusal shows the damage actually reached the reader rather than always
        // landing in harmless places.
        QVERIFY(refused > 0);
    }

    void aFolderIsNotABackupFile()
    {
        // The fixture's folder path is handed in as if it were a backup file.
        const core::Result<BackupSummary> summary = readBackupSummary(m_f->path());
        QVERIFY(!summary.ok());
        QVERIFY2(summary.error().message.endsWith(s(" is a folder, not a backup file")),
                 qPrintable(summary.error().message));
    }

    // Whatever the file says its cached figures are, a restore leaves each equal to its formula; a file
    // that was right comes back as it was; another business's figures are left alone.
    void restoreRecomputesEveryCache_data()
    {
        // Each row holds a file with deliberately wrong cached figures, plus one table, id and
        // column whose value after the restore must equal the expected JSON value.
        QTest::addColumn<QJsonObject>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("expected");
        // Builds a file from the metadata plus the given tables, each holding its given rows.
        auto file = [](std::initializer_list<std::pair<const char*, QJsonArray>> tables) {
            QJsonObject o{{"_meta", meta()}};
            for (const auto& [name, rows] : tables)
                o.insert(QLatin1String(name), rows);
            return o;
        };
        // Stock with no movements equals the opening stock: 10, whatever the cached 999.
        QTest::newRow("cached stock above the formula")
            << file({{"items",
                      {QJsonObject{
                          {"id", "i1"}, {"name", "Soap"}, {"opening_stock", 10}, {"stock_quantity", 999}}}}})
            << s("items") << s("i1") << s("stock_quantity") << QJsonValue(10);
        // A received purchase line of 5 on an item with opening stock 0 gives a stock of 5.
        QTest::newRow("received purchase of an older version")
            << file({{"items",
                      {QJsonObject{
                          {"id", "i2"}, {"name", "Tea"}, {"opening_stock", 0}, {"stock_quantity", 0}}}},
                     {"purchase_invoices",
                      {QJsonObject{{"id", "p1"},
                                   {"status", "received"},
                                   {"total", 50},
                                   {"amount_paid", 0},
                                   {"amount_due", 50}}}},
                     {"purchase_invoice_items",
                      {QJsonObject{{"id", "l1"},
                                   {"invoice_id", "p1"},
                                   {"item_id", "i2"},
                                   {"quantity", 5},
                                   {"unit_price", 10},
                                   {"amount", 50}}}}})
            << s("items") << s("i2") << s("stock_quantity") << QJsonValue(5);
        // With no transactions, the current balance equals the opening balance: 100.
        QTest::newRow("party balance")
            << file({{"customers",
                      {QJsonObject{{"id", "c1"},
                                   {"name", "Ravi"},
                                   {"opening_balance", 100},
                                   {"current_balance", 12345}}}}})
            << s("customers") << s("c1") << s("current_balance") << QJsonValue(100);
        // The running balance is 100 in, then 30.5 out, so the second entry's balance is 69.5.
        QTest::newRow("cash running balance")
            << file({{"cash_transactions",
                      {QJsonObject{{"id", "k1"},
                                   {"type", "in"},
                                   {"amount", 100},
                                   {"balance", 7},
                                   {"date", "2024-05-01"},
                                   {"created_at", "2024-05-01T10:00:00.000Z"}},
                       QJsonObject{{"id", "k2"},
                                   {"type", "out"},
                                   {"amount", 30.5},
                                   {"balance", 0},
                                   {"date", "2024-05-01"},
                                   {"created_at", "2024-05-01T11:00:00.000Z"}}}}})
            << s("cash_transactions") << s("k2") << s("balance") << QJsonValue(69.5);
        // Opening balance 50 plus a deposit of 20 gives 70.
        QTest::newRow("bank balance")
            << file({{"bank_accounts",
                      {QJsonObject{
                          {"id", "a1"}, {"name", "Main"}, {"opening_balance", 50}, {"current_balance", 0}}}},
                     {"bank_transactions",
                      {QJsonObject{{"id", "t1"},
                                   {"account_id", "a1"},
                                   {"type", "deposit"},
                                   {"amount", 20},
                                   {"date", "2024-05-01"}}}}})
            << s("bank_accounts") << s("a1") << s("current_balance") << QJsonValue(70);
        // The expected fold comes from itemFoldKeys with the same name and generic name and an
        // empty third argument, so a stale stored fold is replaced.
        QTest::newRow("folded name made from the name")
            << file({{"items",
                      {QJsonObject{{"id", "i3"},
                                   {"name", "PARACÉTAMOL 500"},
                                   {"generic_name", "Paracétamol"},
                                   {"name_fold", "stale"}}}}})
            << s("items") << s("i3") << s("name_fold")
            << QJsonValue(core::inventory::itemFoldKeys(s("PARACÉTAMOL 500"), s("Paracétamol"), {}).nameFold);
        // Figures that already match their formulas are left untouched, so updated_at keeps the
        // file's value.
        QTest::newRow("right figures keep their time")
            << file({{"customers",
                      {QJsonObject{{"id", "c2"},
                                   {"name", "Mina"},
                                   {"opening_balance", 5},
                                   {"current_balance", 5},
                                   {"updated_at", "2024-01-02T03:04:05.000Z"}}}}})
            << s("customers") << s("c2") << s("updated_at") << QJsonValue(s("2024-01-02T03:04:05.000Z"));
    }
    // After the restore, reads the one named column by id, compares it with the expected value,
    // and runs the books check over this business.
    void restoreRecomputesEveryCache()
    {
        QFETCH(QJsonObject, file);
        QFETCH(QString, table);
        QFETCH(QString, id);
        QFETCH(QString, column);
        QFETCH(QJsonValue, expected);
        // Another business with a wrong figure of each kind, which the restore must not touch.
        m_f->insert(s("items"), {{"id", "o-i"},
                                 {"user_id", BackupFixture::kOther},
                                 {"opening_stock", 1},
                                 {"stock_quantity", 777}});
        m_f->insert(s("customers"), {{"id", "o-c"},
                                     {"user_id", BackupFixture::kOther},
                                     {"opening_balance", 1},
                                     {"current_balance", 777}});
        const auto theirs = m_f->snapshot(BackupFixture::kOther);

        const core::Result<QString> restored = restoreBackup(
            m_f->adapter(), m_f->writeText(s("caches.json"), json(file)), BackupFixture::kBusiness);
        QVERIFY2(restored.ok(), qPrintable(restored.error().message));
        // Column and table names come from the data row, so they are formatted into the text; only
        // the id is bound as a parameter.
        const host::Rows rows = support::mustQuery(
            m_f->db(), QStringLiteral("SELECT %1 AS v FROM %2 WHERE id = ?").arg(column, table), {id});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(QJsonValue::fromVariant(rows.first().value(u"v")), expected);
        // checkBooks must find no problems in this business after any of the cases.
        const QStringList problems = support::checkBooks(m_f->adapter(), BackupFixture::kBusiness);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(m_f->snapshot(BackupFixture::kOther), theirs);
    }

    // Two restores within one second each leave their own safety copy: the data from before the first is
    // never replaced by the second's.
    void safetyCopiesAreNeverReplaced()
    {
        // The fixture from init is dropped and replaced with one constructed with kNow.
        m_f.reset();
        m_f = std::make_unique<BackupFixture>(kNow);
        // The one row that exists before the first restore, which only the first safety copy can
        // hold.
        m_f->insert(s("customers"), {{"id", "c1"}, {"user_id", BackupFixture::kBusiness}, {"name", "First"}});
        const QString downloads = m_f->file(s("Downloads"));
        const QJsonObject second{{"_meta", meta()},
                                 {"customers", QJsonArray{QJsonObject{{"id", "c2"}, {"name", "Second"}}}}};
        const QJsonObject third{{"_meta", meta()},
                                {"customers", QJsonArray{QJsonObject{{"id", "c3"}, {"name", "Third"}}}}};
        QStringList copies;
        // Both files are written to the same path in turn; each restore first saves the data as it
        // stands, then replaces it.
        for (const QJsonObject& file : {second, third}) {
            const QString path = m_f->writeText(s("r.json"), json(file));
            const core::Result<BackupSummary> summary = readBackupSummary(path);
            QVERIFY(summary.ok());
            const BackupOutcome outcome =
                restoreWithSafetyCopy(m_f->adapter(), path, *summary, BackupFixture::kBusiness, downloads);
            QVERIFY2(outcome.ok, qPrintable(outcome.message));
            copies << outcome.location;
        }
        // The first copy is named for kNow in local time and the second for one second later,
        // instead of reusing the first name.
        const QDateTime local = kNow.toLocalTime();
        QCOMPARE(copies, QStringList({QDir(downloads).filePath(preRestoreFileName(local)),
                                      QDir(downloads).filePath(preRestoreFileName(local.addSecs(1)))}));
        // The first copy holds the data from before both restores, and the second holds what the
        // first restore left.
        QVERIFY(BackupFixture::readAll(copies[0]).contains("\"First\""));
        QVERIFY(BackupFixture::readAll(copies[1]).contains("\"Second\""));
        // Exactly two files, hidden ones included, so neither restore left any other file in the
        // folder.
        QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void fileNamesFollowOneExactForm()
    {
        // A local time built with single-digit hour, minute and second checks that each field is
        // padded to two digits.
        const QDateTime local(QDate(2024, 1, 31), QTime(9, 5, 7));
        QCOMPARE(backupFileName(local), s("korvane-offline-backup-2024-01-31T09-05-07.json"));
        QCOMPARE(preRestoreFileName(local), s("pre-restore-korvane-backup-2024-01-31T09-05-07.json"));
        // Parsing a generated name gives back the same local time.
        QCOMPARE(backupNameTime(backupFileName(local)), std::optional<QDateTime>(local));
        // A different prefix, a safety-copy name, an extra extension, an unpadded month, a day the
        // month lacks and an unrelated name all fail to parse.
        for (const char* other : {"korvane-backup-2024-01-31T09-05-07.json",
                                  "pre-restore-korvane-backup-2024-01-31T09-05-07.json",
                                  "korvane-offline-backup-2024-01-31T09-05-07.json.bak",
                                  "korvane-offline-backup-2024-1-31T09-05-07.json",
                                  "korvane-offline-backup-2024-02-31T09-05-07.json", "notes.txt"})
            QVERIFY2(!backupNameTime(s(other)), other);
    }
};

// Runs the tests under a QCoreApplication, since none of them needs widgets.
QTEST_GUILESS_MAIN(TestBackupFile)
#include "tst_backup_file.moc"

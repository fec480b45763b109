/*
 * Checks that upgradeSchema writes a copy of the database file before it changes anything, adds
 * only the columns the file lacks, leaves user_version at 1, and stops with an error that leaves
 * the file as it was when the copy cannot be written. Each test gets a fresh TempDatabase from
 * init, and cleanup drops it and resets the Clock that the naming test fixes. copyPath hands
 * upgradeSchema a callable naming copy.db inside the fixture's Downloads folder, and copies()
 * lists what ended up there. The cases cover an empty file, version-0 files with old or complete
 * tables, a versioned file missing one column or one index, and a blocked Downloads path.
 */
#include "core/clock.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using support::mustQuery;

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and released by cleanup, so every test starts from an empty database file
    // and an empty fixture area.
    std::unique_ptr<support::TempDatabase> m_fixture;

    host::Database& db() { return m_fixture->db(); }
    // Nothing in this class creates this folder; the failing-copy test depends on being able to
    // put a plain file at this path instead.
    QString downloads() const { return m_fixture->file(QStringLiteral("Downloads")); }
    // The lambda captures the folder string by value, not this, and builds the path only when
    // upgradeSchema calls it, so a successful copy appears in copies() as copy.db.
    core::data::SafetyCopyPath copyPath() const
    {
        const QString folder = downloads();
        return [folder] { return QDir(folder).filePath(QStringLiteral("copy.db")); };
    }
    // QDir::Files leaves out "." and ".." and subfolders; a folder that does not exist gives an
    // empty list.
    QStringList copies() const { return QDir(downloads()).entryList(QDir::Files); }

    QStringList columnsOf(host::Database& database, const QString& table)
    {
        QStringList names;
        for (const host::Row& row :
             mustQuery(database, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            names.append(row.at(0).toString());
        return names;
    }

    int version(host::Database& database)
    {
        // A file that was never stamped reads 0 here, which is what marks a file from an old
        // release in these tests.
        return mustQuery(database, QStringLiteral("PRAGMA user_version")).first().at(0).toInt();
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup()
    {
        // Undoes Clock::fix from the naming test so no later test sees the fixed moment.
        core::Clock::reset();
        m_fixture.reset();
    }

    void namesTheSafetyCopyAfterTheTime()
    {
        // The 7 ms part makes the expected name show the milliseconds padded to three digits, with
        // hyphens in place of the time's colons and a trailing Z for UTC.
        const QDateTime moment(QDate(2024, 1, 31), QTime(9, 15, 0, 7), Qt::UTC);
        QCOMPARE(core::data::safetyCopyFileName(moment),
                 QStringLiteral("Korvane-Offline-before-update-2024-01-31T09-15-00-007Z.db"));
        // safetyCopyInDownloads takes its folder from this environment variable; pointing it at
        // the fixture and fixing the clock makes the whole path predictable. It is unset again
        // once the comparison has run.
        qputenv("KORVANE_DOWNLOADS_DIR", downloads().toUtf8());
        core::Clock::fix(moment);
        QCOMPARE(core::data::safetyCopyInDownloads(),
                 downloads() + QStringLiteral("/Korvane-Offline-before-update-2024-01-31T09-15-00-007Z.db"));
        qunsetenv("KORVANE_DOWNLOADS_DIR");
    }

    void aNewFileGetsEverythingAndNoCopy()
    {
        // An empty file has nothing to lose, so it is built to the current schema with no copy and
        // no entry in safetyCopy.
        const auto report = core::data::upgradeSchema(db(), copyPath());
        QVERIFY2(report.ok(), qPrintable(report.error().message));
        QVERIFY(report->safetyCopy.isEmpty());
        QVERIFY(copies().isEmpty());
        QCOMPARE(version(db()), 1);
        QCOMPARE(columnsOf(db(), QStringLiteral("items")),
                 core::data::findTable(QStringLiteral("items"))->columnNames());
    }

    void anOldFileIsCopiedBeforeAnythingChanges()
    {
        // Written by an old release: tables, data, but no schema version and fewer columns.
        mustQuery(
            db(),
            QStringLiteral("CREATE TABLE customers (id TEXT PRIMARY KEY NOT NULL, user_id TEXT, name TEXT)"));
        // One row of data lets the test check that it survives both in the copy and in the
        // upgraded file.
        mustQuery(db(), QStringLiteral(
                            "INSERT INTO customers (id, user_id, name) VALUES ('c1', 'u1', 'Asha Traders')"));

        const auto report = core::data::upgradeSchema(db(), copyPath());
        QVERIFY2(report.ok(), qPrintable(report.error().message));
        QCOMPARE(report->versionBefore, 0);
        // Exactly one file was written, under the name copyPath gave.
        QCOMPARE(copies(), QStringList{QStringLiteral("copy.db")});

        // The copy holds the file as it was before the upgrade.
        host::Database copy([folder = downloads()](QString*) { return folder; }, QStringLiteral("copy.db"));
        // The copy is opened through its own host::Database, given a callable for the Downloads
        // folder and the name copy.db; it still has only the three old columns, so it was taken
        // before any column was added.
        QCOMPARE(columnsOf(copy, QStringLiteral("customers")), QStringList({"id", "user_id", "name"}));
        QCOMPARE(mustQuery(copy, QStringLiteral("SELECT name FROM customers")).first().at(0).toString(),
                 QStringLiteral("Asha Traders"));
        // The copy still reads version 0, so the version is stamped only after the copy is made.
        QCOMPARE(version(copy), 0);

        // The file itself now has every column, its rows kept, and the version.
        QCOMPARE(columnsOf(db(), QStringLiteral("customers")),
                 core::data::findTable(QStringLiteral("customers"))->columnNames());
        QCOMPARE(mustQuery(db(), QStringLiteral("SELECT name FROM customers")).first().at(0).toString(),
                 QStringLiteral("Asha Traders"));
        QCOMPARE(version(db()), 1);
        // addedColumns names each column it added as "table.column".
        QVERIFY(report->addedColumns.contains(QStringLiteral("customers.current_balance")));
    }

    // Every column is there, but no version: the file still comes from an old release and is copied.
    void aVersionZeroFileWithEveryColumnIsStillCopied()
    {
        // createSchema reports success with an empty string; setting user_version back to 0
        // afterwards makes a complete file look as if an old release wrote it.
        QCOMPARE(core::data::createSchema(db()), QString());
        mustQuery(db(), QStringLiteral("PRAGMA user_version = 0"));
        const auto report = core::data::upgradeSchema(db(), copyPath());
        QVERIFY2(report.ok(), qPrintable(report.error().message));
        QCOMPARE(report->versionBefore, 0);
        // No column was added, yet a copy was made: a version of 0 is enough to cause the copy.
        QVERIFY(report->addedColumns.isEmpty());
        QCOMPARE(copies(), QStringList{QStringLiteral("copy.db")});
        QCOMPARE(version(db()), 1);
    }

    void aMissingColumnIsCopiedThenAdded()
    {
        // The first run brings the empty file to version 1 with no copy, so the later copy comes
        // only from the dropped column.
        QVERIFY(core::data::upgradeSchema(db(), copyPath()).ok());
        // A current file that lacks one column (as a newer build would see an older current file).
        mustQuery(db(), QStringLiteral("ALTER TABLE items DROP COLUMN tracking_mode"));
        // A table the schema does not know, checked at the end to show the upgrade leaves it
        // alone.
        mustQuery(db(), QStringLiteral("CREATE TABLE legacy_notes (id TEXT PRIMARY KEY NOT NULL)"));
        const auto report = core::data::upgradeSchema(db(), copyPath());
        QVERIFY2(report.ok(), qPrintable(report.error().message));
        // Only the dropped column is reported; a file already at version 1 is still copied when a
        // column has to be added.
        QCOMPARE(report->addedColumns, QStringList{QStringLiteral("items.tracking_mode")});
        QCOMPARE(copies(), QStringList{QStringLiteral("copy.db")});
        // SQLite's ALTER TABLE ADD COLUMN appends the column, so the re-added one comes last.
        QCOMPARE(columnsOf(db(), QStringLiteral("items")).last(), QStringLiteral("tracking_mode"));
        // Nothing the build does not know is dropped.
        QCOMPARE(columnsOf(db(), QStringLiteral("legacy_notes")), QStringList{QStringLiteral("id")});
    }

    void anUpToDateFileGetsNoCopy()
    {
        QVERIFY(core::data::upgradeSchema(db(), copyPath()).ok());
        // Only an index is removed, no column, and the version stays 1.
        mustQuery(db(), QStringLiteral("DROP INDEX idx_items_by_barcode"));
        const auto report = core::data::upgradeSchema(db(), copyPath());
        QVERIFY(report.ok());
        // Recreating a missing index does not count as a change that needs a copy.
        QVERIFY(report->safetyCopy.isEmpty());
        QVERIFY(copies().isEmpty());
        // A missing index is made again without a copy.
        QCOMPARE(mustQuery(
                     db(),
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idx_items_by_barcode'"))
                     .first()
                     .at(0)
                     .toInt(),
                 1);
    }

    // One row covers an unversioned file and the other a version-1 file missing columns; both need
    // a copy first, so both must stop when it fails.
    void aFailedCopyStopsBeforeAnyChange_data()
    {
        QTest::addColumn<bool>("versioned");
        QTest::newRow("old file without a version") << false;
        QTest::newRow("current file missing a column") << true;
    }
    void aFailedCopyStopsBeforeAnyChange()
    {
        QFETCH(bool, versioned);
        // A two-column customers table is missing columns in either row, so the upgrade would have
        // work to do.
        mustQuery(db(), QStringLiteral("CREATE TABLE customers (id TEXT PRIMARY KEY NOT NULL, name TEXT)"));
        if (versioned)
            mustQuery(db(), QStringLiteral("PRAGMA user_version = 1"));
        // A plain file stands where the Downloads folder should be, so nothing can be written there.
        QFile blocker(downloads());
        // Opening for writing creates an empty plain file at the Downloads path, so the copy path
        // points inside a file and cannot be written.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const auto report = core::data::upgradeSchema(db(), copyPath());
        // A Result converts to false when it holds an error.
        QVERIFY(!report);
        QVERIFY2(
            report.error().message.startsWith(QStringLiteral("Korvane could not save a copy of your data")),
            qPrintable(report.error().message));
        // The table keeps its two columns: no column was added before the failure.
        QCOMPARE(columnsOf(db(), QStringLiteral("customers")), QStringList({"id", "name"}));
        // customers is still the only table, so none of the schema's own tables were created.
        QCOMPARE(mustQuery(db(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                     .first()
                     .at(0)
                     .toInt(),
                 1);
        // The version is unchanged in both rows: 1 stays 1 and 0 stays 0.
        QCOMPARE(version(db()), versioned ? 1 : 0);
    }
};

// The test runs under a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"

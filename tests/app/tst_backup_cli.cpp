/*
 * Runs the program at KORVANE_EXECUTABLE as a child process, the way a script would. Each run gets
 * its own temporary data, downloads and home folders and no display, and the test checks the exit
 * code and printed lines of backup, verify and restore. init() builds a fresh schema with one
 * account and one customer for every test, and cleanup() deletes the folder. run() starts the
 * program, waits, and returns the exit code, or -1 after a crash, along with both output streams.
 * query() opens the same database from the test to set up rows and check them. The codes expected
 * are 0 for success, 1 for a refused file or a failed attempt, 2 for a usage mistake and 3 when
 * the database is held.
 */
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/local_accounts.h"
#include "host/device_store.h"
#include "host/single_instance.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Turns UTF-8 literals into QString for the many paths, arguments and expected messages.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// korvane-offline backup / restore / verify, run as a script would run them: no display, their own data
// folder, and only the exit code and the printed lines to go by.
class TestBackupCli : public QObject
{
    Q_OBJECT

private:
    // Made anew in init() and dropped in cleanup(), so no test sees another's data or files.
    std::unique_ptr<support::TempFolder> m_folder;
    // The account's id, used as user_id for every row the tests insert.
    QString m_owner;

    QString data() const { return m_folder->file(s("data")); }
    QString downloads() const { return m_folder->file(s("Downloads")); }

    // The child inherits the test's environment except for these folders, which point into the
    // temporary folder, and the display variables, which are removed so it runs as it would
    // without a session.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("KORVANE_DATA_DIR"), data());
        env.insert(s("KORVANE_DOWNLOADS_DIR"), downloads());
        env.insert(s("HOME"), m_folder->file(s("home")));
        env.remove(s("QT_QPA_PLATFORM"));
        env.remove(s("DISPLAY"));
        env.remove(s("WAYLAND_DISPLAY"));
        return env;
    }

    struct Run
    {
        int code = -1;
        QString out, err;
    };

    Run run(const QStringList& arguments, const QProcessEnvironment& env)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(s(KORVANE_EXECUTABLE), arguments);
        // Waits up to 300000 ms, five minutes; a run that crashes reports -1 and so fails every
        // code comparison.
        process.waitForFinished(300000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    Run run(const QStringList& arguments) { return run(arguments, environment()); }

    QString writeFile(const QString& name, const QByteArray& text)
    {
        QFile out(m_folder->file(name));
        // A short or failed write aborts the whole run, since nothing after it would be
        // meaningful.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(name));
        return out.fileName();
    }

    host::Rows query(const QString& sql, const QJsonArray& params = {})
    {
        // A fresh connection on each call, so it sees whatever the child process committed.
        auto db = support::databaseIn(data());
        return support::mustQuery(*db, sql, params);
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<support::TempFolder>();
        auto db = support::databaseIn(data());
        // createSchema() reports success as an empty message.
        QCOMPARE(core::data::createSchema(*db), QString());
        core::data::Adapter adapter(*db);
        const auto account = core::identity::local_accounts::createAccount(adapter, s("Asha"), s("pass1"));
        QVERIFY(account.ok());
        m_owner = account->id;
        // The single customer "c1": later checks expect exactly one customer after a refused or
        // restored run.
        support::mustQuery(*db, s("INSERT INTO customers (id, user_id, name) VALUES ('c1', ?, 'Ravi')"),
                           {m_owner});
    }
    void cleanup() { m_folder.reset(); }

    void usageMistakesExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Each row is a misuse: an extra word, --to with no folder, restore with no file, verify
        // with two. All must exit with 2 and print the usage.
        QTest::newRow("backup extra") << QStringList{s("backup"), s("now")};
        QTest::newRow("backup --to alone") << QStringList{s("backup"), s("--to")};
        QTest::newRow("restore without file") << QStringList{s("restore")};
        QTest::newRow("verify two files") << QStringList{s("verify"), s("a"), s("b")};
    }
    void usageMistakesExitWithTwo()
    {
        QFETCH(QStringList, arguments);
        const Run r = run(arguments);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.startsWith(s("Usage: korvane-offline backup")), qPrintable(r.err));
    }

    void backupVerifyAndRestore()
    {
        // The folder does not exist yet; the backup is expected to create it.
        const QString folder = m_folder->file(s("out"));
        Run r = run({s("backup"), s("--to"), folder});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Exactly one file with the backup name pattern, and the printed line names it.
        const QStringList files = QDir(folder).entryList({s("korvane-offline-backup-*.json")});
        QCOMPARE(files.size(), 1);
        const QString file = QDir(folder).filePath(files.first());
        QVERIFY2(r.out.startsWith(s("Backup saved: ") + file), qPrintable(r.out));
        QCOMPARE(query(s("SELECT status, type FROM backup_history")).first().value(u"status").toString(),
                 s("success"));

        r = run({s("verify"), file});
        QCOMPARE(r.code, 0);
        // The reported table count matches what createSchema() built.
        QVERIFY2(r.out.startsWith(s("Valid backup: 38 tables, ")), qPrintable(r.out));

        // The customer is deleted so the restore has something visible to bring back.
        query(s("DELETE FROM customers"));
        r = run({s("restore"), file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Restore reports that the data it replaced was saved under the downloads folder set in
        // environment().
        QVERIFY2(r.out.startsWith(s("Restored. Your previous data is in ") + downloads()), qPrintable(r.out));
        QCOMPARE(query(s("SELECT id FROM customers")).size(), 1);
    }

    void invalidFilesExitWithOne()
    {
        const QString file = m_folder->file(s("bad.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A file claiming the other edition: both verify and restore must refuse it with code 1
        // and exactly this message.
        out.write(
            "{\"_meta\": {\"version\": \"2.0\", \"tables\": [\"customers\"], \"edition\": \"online\"}}");
        out.close();
        const QString message =
            s("Not a valid backup file: This backup was made by Korvane. Restore it in Korvane, "
              "not in Korvane Offline.\n");
        for (const char* command : {"verify", "restore"}) {
            const Run r = run({s(command), file});
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err, message);
        }
        // A file that does not exist is also code 1, and the customer count shows nothing was
        // changed.
        const Run missing = run({s("verify"), m_folder->file(s("nowhere.json"))});
        QCOMPARE(missing.code, 1);
        QCOMPARE(query(s("SELECT id FROM customers")).size(), 1);
    }

    // verify runs every check restore runs, with the same words, and neither changes anything: a folder,
    // nesting beyond the format, rows that are not objects, an id another business holds.
    void verifyAndRestoreRefuseTheSameFiles_data()
    {
        QTest::addColumn<QByteArray>("text"); // empty: the path is a folder
        QTest::addColumn<QString>("message");
        // An open object that each row below completes with its "customers" array.
        const QByteArray meta =
            R"({"_meta": {"version": "2.0", "edition": "offline", "tables": ["customers"]}, )";
        // An empty text marks the folder case; the test prefixes its native path to the message.
        QTest::newRow("a folder") << QByteArray() << s(" is a folder, not a backup file"); // after its path
        // 50000 opening brackets, far past the eight levels the format allows.
        QTest::newRow("deep nesting")
            << QByteArray(50000, '[') << s("Invalid backup file: values are nested more than 8 levels deep");
        QTest::newRow("numbers for rows")
            << meta + R"("customers": [1, 2, 3]})"
            << s("Invalid backup file: Table \"customers\" row 1 is not an object");
        QTest::newRow("id of another business")
            << meta + R"("customers": [{"id": "c1", "name": "Ravi"}, {"id": "theirs", "name": "X"}]})"
            << s("Invalid backup file: Table \"customers\" holds the id \"theirs\", which another account on "
                 "this computer already uses");
    }
    void verifyAndRestoreRefuseTheSameFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        // A customer of another business with the id "theirs", which the last row of the fourth
        // file reuses.
        query(s(
            "INSERT INTO customers (id, user_id, name) VALUES ('theirs', 'another-business', 'Elsewhere')"));
        // The folder case passes the "home" folder, created on the next line; the others write
        // odd.json.
        const QString file = text.isEmpty() ? m_folder->file(s("home")) : writeFile(s("odd.json"), text);
        QDir().mkpath(m_folder->file(s("home")));
        if (text.isEmpty())
            message.prepend(QDir::toNativeSeparators(file));
        // Taken before both commands and compared after them, to show neither changed any row.
        const host::Rows before = query(s("SELECT * FROM customers ORDER BY id"));
        for (const char* command : {"verify", "restore"}) {
            const Run r = run({s(command), file});
            QCOMPARE(r.code, 1);
            // verify (and restore, for what the file alone shows) refuse it outright; a restore finds the
            // ids of another business as it writes, and says nothing changed.
            const bool found =
                r.err.trimmed() == s("Not a valid backup file: ") + message ||
                (QLatin1String(command) == QLatin1String("restore") &&
                 r.err.contains(s("Restore failed: ") + message + s(". Your data from before")));
            // Either wording passes, but only restore may reject mid-write with "Restore failed".
            QVERIFY2(found, qPrintable(r.err));
            // Raw database wording such as constraint failures or an empty-document parse error
            // must not reach the person.
            QVERIFY2(!r.err.contains(s("constraint")) && !r.err.contains(s("document is empty")),
                     qPrintable(r.err));
        }
        QCOMPARE(query(s("SELECT * FROM customers ORDER BY id")), before);
    }

    // Another program holds the database's write lock: a backup of a current file only reads and goes
    // ahead; a restore, which must write, says what holds the file and what to do, and exits with 3.
    void anotherWriterHoldsTheDatabase()
    {
        const QString folder = m_folder->file(s("out"));
        // A backup taken first, with no lock held, gives the file the restore below will try.
        QCOMPARE(run({s("backup"), s("--to"), folder}).code, 0);
        const QString file = QDir(folder).filePath(QDir(folder).entryList({s("*.json")}).first());

        auto writer = support::databaseIn(data());
        // BEGIN IMMEDIATE takes the write lock and keeps it until ROLLBACK; the inserted row is
        // never committed.
        support::mustQuery(*writer, s("BEGIN IMMEDIATE"));
        support::mustQuery(*writer, s("INSERT INTO customers (id, user_id, name) VALUES ('held', ?, 'Held')"),
                           {m_owner});
        const QString locked = s("Another program is writing to the database ") +
                               QDir::toNativeSeparators(QDir(data()).filePath(s("korvane.db"))) +
                               s(". Wait until it has finished, or close it, then try again.\n");

        // A backup still succeeds under the lock and writes a second file, but it prints the lock
        // message because it cannot record the attempt in the history.
        const Run backup = run({s("backup"), s("--to"), folder});
        QVERIFY2(backup.code == 0, qPrintable(backup.err));
        QCOMPARE(QDir(folder).entryList({s("*.json")}).size(), 2);
        QVERIFY2(backup.err.contains(locked), qPrintable(backup.err)); // the history could not be written

        const Run restore = run({s("restore"), file});
        // Restore must exit with 3 and end with the readable message, never with the raw "database
        // is locked".
        QCOMPARE(restore.code, 3);
        QVERIFY2(restore.err.endsWith(locked), qPrintable(restore.err));
        QVERIFY(!restore.err.contains(s("database is locked")));

        // Rolling back drops "held", leaving the original customer alone.
        support::mustQuery(*writer, s("ROLLBACK"));
        QCOMPARE(query(s("SELECT id FROM customers")).size(), 1);
    }

    // A failure to read the saved password is an attempt like any other: it goes into the history.
    void credentialStoreFailureIsRecorded()
    {
        // Saves a WebDAV destination in the device store inside the data folder, so a backup
        // without --to goes there and needs the saved password.
        host::DeviceStore device(QDir(data()).filePath(s("device-store.json")));
        QVERIFY(device.set(
            s("korvane-backup-destination"),
            QJsonObject{{"kind", "webdav"}, {"url", "https://dav.example.com/b"}, {"username", "shop"}}));
        QProcessEnvironment env = environment();
        // No session bus: the credential store cannot be reached.
        env.insert(s("DBUS_SESSION_BUS_ADDRESS"), s("unix:path=") + m_folder->file(s("no-bus")));
        const Run r = run({s("backup")}, env);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(s("Backup failed: The saved backup password could not be read")),
                 qPrintable(r.err));
        const host::Rows history = query(s("SELECT type, destination, status, file_size, error_message FROM "
                                           "backup_history WHERE user_id = ?"),
                                         {m_owner});
        // Exactly one history row for the account, marked failed, with destination webdav, size 0
        // and the same message.
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().value(u"status").toString(), s("failed"));
        QCOMPARE(history.first().value(u"destination").toString(), s("webdav"));
        QCOMPARE(history.first().value(u"file_size").toInt(), 0);
        QVERIFY(
            history.first().value(u"error_message").toString().startsWith(s("The saved backup password")));
    }

    // Backups made within the same second (here: names of the coming half minute already taken) never
    // replace one another.
    void backupsNeverReplaceAFile()
    {
        const QString folder = m_folder->file(s("out"));
        QDir().mkpath(folder);
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        // Creates 30 files named for the current second and each of the 29 after it, each holding
        // "earlier".
        for (int second = 0; second < 30; ++second) {
            taken << now.addSecs(second).toString(s("'korvane-offline-backup-'yyyy-MM-dd'T'HH-mm-ss'.json'"));
            QFile earlier(QDir(folder).filePath(taken.last()));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        const Run r = run({s("backup"), s("--to"), folder});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList made = QDir(folder).entryList({s("korvane-offline-backup-*.json")});
        // 31 files: the 30 made here plus one new backup.
        QCOMPARE(made.size(), 31);
        for (const QString& name : std::as_const(taken)) {
            QFile earlier(QDir(folder).filePath(name));
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("earlier"));
            // Removing every taken name leaves only the new file, whose path must be the one
            // printed.
            made.removeOne(name);
        }
        QVERIFY2(r.out.startsWith(s("Backup saved: ") + QDir(folder).filePath(made.first())),
                 qPrintable(r.out));
        // Hidden files are counted too, so 31 means no temporary file was left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 31); // no temporary file left
    }

    void refusesWhileTheApplicationHoldsTheDatabase()
    {
        // Claims the data folder as the running application would; both commands must then refuse
        // with code 3 before looking at the file, so x.json need not exist.
        host::SingleInstance running(data());
        QCOMPARE(running.claim(), host::SingleInstance::Outcome::Primary);
        for (const QStringList& arguments :
             {QStringList{s("backup")}, QStringList{s("restore"), s("x.json")}}) {
            const Run r = run(arguments);
            QCOMPARE(r.code, 3);
            QCOMPARE(r.err,
                     s("Korvane Offline is running and holds the database. Close it, then try again.\n"));
        }
    }

    // A restore killed in the middle leaves the data exactly as it was before it started.
    void killedRestoreLeavesTheOldData()
    {
        // 150000 invoice lines, so the restore runs long enough to be killed part-way through.
        query(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                "INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_name, quantity, amount) "
                "SELECT 'line-' || i, ?, 'inv-' || (i / 5), 'Paracetamol 500 mg', i % 7, i * 1.25 FROM n"),
              {m_owner});
        const QString folder = m_folder->file(s("out"));
        QCOMPARE(run({s("backup"), s("--to"), folder}).code, 0);
        const QString file = QDir(folder).filePath(QDir(folder).entryList({s("*.json")}).first());

        // Afterwards the data differs from the backup: fewer lines, by string order of ids, and a
        // second customer, "after".
        query(s("DELETE FROM sale_invoice_items WHERE id > 'line-5'"));
        query(s("INSERT INTO customers (id, user_id, name) VALUES ('after', ?, 'Later')"), {m_owner});
        const int lines =
            query(s("SELECT count(*) AS n FROM sale_invoice_items")).first().value(u"n").toInt();

        QProcess process;
        process.setProcessEnvironment(environment());
        // Started by hand, not through run(), so its error output can be watched and the process
        // killed mid-restore.
        process.start(s(KORVANE_EXECUTABLE), {s("restore"), file});
        QByteArray progress;
        // The customers are already replaced inside the open transaction when the lines start.
        // Waits for the lines to start, or for the run to end early (a failure, said at once).
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress += process.readAllStandardError()).contains("Restoring sale_invoice_items") ||
                process.state() == QProcess::NotRunning,
            240000);
        // If the run ended before the lines started, the test fails and prints what it said.
        QVERIFY2(process.state() != QProcess::NotRunning, progress.constData());
        // Killed while the restore's transaction is open, after the customers were replaced inside
        // it.
        process.kill();
        QVERIFY(process.waitForFinished(10000));

        // The line count and both customers are exactly as before the killed run.
        QCOMPARE(query(s("SELECT count(*) AS n FROM sale_invoice_items")).first().value(u"n").toInt(), lines);
        QCOMPARE(query(s("SELECT id FROM customers ORDER BY id")).size(), 2);
        // And the next run restores it whole.
        QCOMPARE(run({s("restore"), file}).code, 0);
        // The next full restore brings back all 150000 lines.
        QCOMPARE(query(s("SELECT count(*) AS n FROM sale_invoice_items")).first().value(u"n").toInt(),
                 150000);
    }
};

// A GUI-less main, since the test itself needs no display.
QTEST_GUILESS_MAIN(TestBackupCli)
#include "tst_backup_cli.moc"

#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/local_accounts.h"
#include "host/single_instance.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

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
    std::unique_ptr<support::TempFolder> m_folder;
    QString m_owner;

    QString data() const { return m_folder->file(s("data")); }
    QString downloads() const { return m_folder->file(s("Downloads")); }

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

    Run run(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(s(KORVANE_EXECUTABLE), arguments);
        process.waitForFinished(300000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    host::Rows query(const QString& sql, const QJsonArray& params = {})
    {
        auto db = support::databaseIn(data());
        return support::mustQuery(*db, sql, params);
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<support::TempFolder>();
        auto db = support::databaseIn(data());
        QCOMPARE(core::data::createSchema(*db), QString());
        core::data::Adapter adapter(*db);
        const auto account = core::identity::local_accounts::createAccount(adapter, s("Asha"), s("pass1"));
        QVERIFY(account.ok());
        m_owner = account->id;
        support::mustQuery(*db, s("INSERT INTO customers (id, user_id, name) VALUES ('c1', ?, 'Ravi')"),
                           {m_owner});
    }
    void cleanup() { m_folder.reset(); }

    void usageMistakesExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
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
        const QString folder = m_folder->file(s("out"));
        Run r = run({s("backup"), s("--to"), folder});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList files = QDir(folder).entryList({s("korvane-offline-backup-*.json")});
        QCOMPARE(files.size(), 1);
        const QString file = QDir(folder).filePath(files.first());
        QVERIFY2(r.out.startsWith(s("Backup saved: ") + file), qPrintable(r.out));
        QCOMPARE(query(s("SELECT status, type FROM backup_history")).first().value(u"status").toString(),
                 s("success"));

        r = run({s("verify"), file});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(s("Valid backup: 38 tables, ")), qPrintable(r.out));

        query(s("DELETE FROM customers"));
        r = run({s("restore"), file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(s("Restored. Your previous data is in ") + downloads()), qPrintable(r.out));
        QCOMPARE(query(s("SELECT id FROM customers")).size(), 1);
    }

    void invalidFilesExitWithOne()
    {
        const QString file = m_folder->file(s("bad.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("{\"_meta\": {\"version\": \"2.0\", \"tables\": [], \"edition\": \"online\"}}");
        out.close();
        const QString message =
            s("Not a valid backup file: This backup was made by Korvane. Restore it in Korvane, "
              "not in Korvane Offline.\n");
        for (const char* command : {"verify", "restore"}) {
            const Run r = run({s(command), file});
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err, message);
        }
        const Run missing = run({s("verify"), m_folder->file(s("nowhere.json"))});
        QCOMPARE(missing.code, 1);
        QCOMPARE(query(s("SELECT id FROM customers")).size(), 1);
    }

    void refusesWhileTheApplicationHoldsTheDatabase()
    {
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
        query(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                "INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_name, quantity, amount) "
                "SELECT 'line-' || i, ?, 'inv-' || (i / 5), 'Paracetamol 500 mg', i % 7, i * 1.25 FROM n"),
              {m_owner});
        const QString folder = m_folder->file(s("out"));
        QCOMPARE(run({s("backup"), s("--to"), folder}).code, 0);
        const QString file = QDir(folder).filePath(QDir(folder).entryList({s("*.json")}).first());

        query(s("DELETE FROM sale_invoice_items WHERE id > 'line-5'"));
        query(s("INSERT INTO customers (id, user_id, name) VALUES ('after', ?, 'Later')"), {m_owner});
        const int lines =
            query(s("SELECT count(*) AS n FROM sale_invoice_items")).first().value(u"n").toInt();

        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(s(KORVANE_EXECUTABLE), {s("restore"), file});
        QByteArray progress;
        // The customers are already replaced inside the open transaction when the lines start.
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress += process.readAllStandardError()).contains("Restoring sale_invoice_items"), 240000);
        process.kill();
        QVERIFY(process.waitForFinished(10000));

        QCOMPARE(query(s("SELECT count(*) AS n FROM sale_invoice_items")).first().value(u"n").toInt(), lines);
        QCOMPARE(query(s("SELECT id FROM customers ORDER BY id")).size(), 2);
        // And the next run restores it whole.
        QCOMPARE(run({s("restore"), file}).code, 0);
        QCOMPARE(query(s("SELECT count(*) AS n FROM sale_invoice_items")).first().value(u"n").toInt(),
                 150000);
    }
};

QTEST_GUILESS_MAIN(TestBackupCli)
#include "tst_backup_cli.moc"

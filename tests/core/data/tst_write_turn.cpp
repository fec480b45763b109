// The one write turn of a database file: an interface rebuilt (a second adapter and its start-up) while
// another adapter writes or upgrades the file neither rolls back nor splits that work.

#include "core/data/adapter.h"
#include "core/data/database_startup.h"
#include "core/data/schema.h"
#include "support/test_support.h"

#include <QDir>
#include <QSemaphore>
#include <QTest>
#include <QThread>

using core::Error;
using core::Status;
using core::data::Adapter;
using core::data::Executor;

namespace {

// Runs a statement through the Executor and discards its rows, turning a failed Result into a
// failing Status so that a job can return early with "if (!s)".
Status run(Executor& db, const QString& sql, const QJsonArray& params = {})
{
    core::Result<core::data::Rows> rows = db.execute(sql, params);
    return rows ? Status() : Status(rows.error());
}

} // namespace

class TestWriteTurn : public QObject
{
    Q_OBJECT

private:
    // Rebuilt per test by init, so each test gets a fresh file.
    std::unique_ptr<support::TempDatabase> m_fixture;

    host::Database& db() { return m_fixture->db(); }
    // The path is built once and the callable returns it unchanged, so an upgrade here writes its
    // copy to Downloads/copy.db under the fixture.
    core::data::SafetyCopyPath copyPath() const
    {
        const QString file = m_fixture->file(QStringLiteral("Downloads/copy.db"));
        return [file] { return file; };
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void rebuildingDuringAWriteJobSplitsNothing()
    {
        QCOMPARE(core::data::createSchema(db()), QString());
        Adapter first(db());
        QSemaphore inside;
        QSemaphore goOn;
        Status written;
        // The writer inserts one row, signals inside, then blocks on goOn while its write job is
        // still open, holding the file's turn.
        std::unique_ptr<QThread> writer(QThread::create([&] {
            written = first.write([&](Executor& tx) -> Status {
                if (Status s = run(tx, QStringLiteral("INSERT INTO categories (id, user_id, name) VALUES ('a', 'b1', 'One')")); !s)
                    return s;
                inside.release();
                goOn.acquire();
                return run(tx, QStringLiteral("INSERT INTO categories (id, user_id, name) VALUES ('b', 'b1', 'Two')"));
            });
        }));
        writer->start();
        // The 20000 ms limit makes a hang fail the test instead of blocking forever.
        QVERIFY(inside.tryAcquire(1, 20000));

        // The interface is rebuilt: a new adapter starts up (ROLLBACK, upgrade) on the same file.
        Adapter second(db());
        // Starting as an error means a thread that never assigns the result fails the check below.
        core::Result<core::data::UpgradeReport> started = Error{QStringLiteral("not run")};
        std::unique_ptr<QThread> restart(
            QThread::create([&] { started = core::data::initializeDatabase(second, copyPath()); }));
        restart->start();
        // Waits until the second start-up is queued behind the open job before letting the writer
        // finish; released earlier, the restart could run after the commit and the test would show
        // nothing.
        QTRY_COMPARE(db().writersWaiting(), 1);
        goOn.release();
        QVERIFY(writer->wait(30000));
        QVERIFY(restart->wait(30000));
        QVERIFY2(written.ok(), qPrintable(written.message()));
        QVERIFY2(started.ok(), qPrintable(started.error().message));
        // Both rows are there: the restart's start-up neither rolled back the open job nor slipped
        // between its two inserts.
        QCOMPARE(second.getAll(QStringLiteral("SELECT count(*) FROM categories"))->first().at(0).toInt(), 2);
    }

    void rebuildingDuringAnUpgradeSplitsNothing()
    {
        // A file from an old release: the upgrade copies it first, and the copy is where it waits.
        support::mustQuery(db(), QStringLiteral("CREATE TABLE categories (id TEXT PRIMARY KEY NOT NULL, user_id TEXT)"));
        QSemaphore copying;
        QSemaphore goOn;
        const QString file = m_fixture->file(QStringLiteral("Downloads/copy.db"));
        // The callable blocks while the upgrade is asking it for the copy path, so the upgrade
        // stays inside its turn until goOn is released.
        core::data::SafetyCopyPath slowCopy = [&, file] {
            copying.release();
            goOn.acquire();
            return file;
        };
        Adapter first(db());
        core::Result<core::data::UpgradeReport> upgraded = Error{QStringLiteral("not run")};
        std::unique_ptr<QThread> upgrade(
            QThread::create([&] { upgraded = core::data::initializeDatabase(first, slowCopy); }));
        upgrade->start();
        QVERIFY(copying.tryAcquire(1, 20000));

        // Meanwhile a new interface starts, and a write job of the old one arrives.
        Adapter second(db());
        core::Result<core::data::UpgradeReport> restarted = Error{QStringLiteral("not run")};
        Status written;
        std::unique_ptr<QThread> restart(
            QThread::create([&] { restarted = core::data::initializeDatabase(second, copyPath()); }));
        restart->start();
        // The restart waits first (count 1) and the old adapter's write job queues after it (count
        // 2), so the order of arrival is fixed before anything is released.
        QTRY_COMPARE(db().writersWaiting(), 1);
        std::unique_ptr<QThread> writer(QThread::create([&] {
            written = first.write([](Executor& tx) {
                return run(tx, QStringLiteral("INSERT INTO categories (id, user_id, name) VALUES ('a', 'b1', 'One')"));
            });
        }));
        writer->start();
        QTRY_COMPARE(db().writersWaiting(), 2);
        goOn.release();
        QVERIFY(upgrade->wait(30000));
        QVERIFY(restart->wait(30000));
        QVERIFY(writer->wait(30000));

        QVERIFY2(upgraded.ok(), qPrintable(upgraded.error().message));
        // The upgrade wrote its copy to the path slowCopy returned.
        QCOMPARE(upgraded->safetyCopy, file);
        QVERIFY2(restarted.ok(), qPrintable(restarted.error().message));
        QCOMPARE(restarted->versionBefore, 1); // it ran after the whole upgrade, not inside it
        QVERIFY2(written.ok(), qPrintable(written.message()));
        // The old table had no name column, so this insert could succeed only after the upgrade
        // had added it.
        QCOMPARE(second.getAll(QStringLiteral("SELECT name FROM categories"))->first().at(0).toString(),
                 QStringLiteral("One"));
        QCOMPARE(support::mustQuery(db(), QStringLiteral("PRAGMA user_version")).first().at(0).toInt(), 1);
    }

    // Two services over one file share its turn: their jobs never interleave.
    void twoServicesOverOneFileShareTheTurn()
    {
        QCOMPARE(core::data::createSchema(db()), QString());
        // A second host::Database on the same path; the waiting writer below is counted through
        // db() even though it writes through other, so the test expects the turn to be shared per
        // file rather than per object.
        std::unique_ptr<host::Database> other = support::databaseIn(m_fixture->path());
        Adapter a(db());
        Adapter b(*other);
        QSemaphore inside;
        QSemaphore goOn;
        std::unique_ptr<QThread> writer(QThread::create([&] {
            a.write([&](Executor& tx) -> Status {
                inside.release();
                goOn.acquire();
                return run(tx, QStringLiteral("INSERT INTO categories (id, user_id, name) VALUES ('a', 'b1', 'One')"));
            });
        }));
        writer->start();
        QVERIFY(inside.tryAcquire(1, 20000));
        Status second;
        std::unique_ptr<QThread> follower(QThread::create([&] {
            second = b.write([](Executor& tx) -> Status {
                // The follower counts rows inside its own job: run after the first job's commit it
                // sees 1; run while the first job was still open it could not see the uncommitted
                // row and would see 0.
                const auto row = tx.get(QStringLiteral("SELECT count(*) FROM categories"));
                // The count is stored as the new row's name, so the final check reads back what
                // the follower saw.
                return run(tx, QStringLiteral("INSERT INTO categories (id, user_id, name) VALUES ('b', 'b1', ?)"),
                           {QString::number((*row)->at(0).toInt())});
            });
        }));
        follower->start();
        QTRY_COMPARE(db().writersWaiting(), 1);
        goOn.release();
        QVERIFY(writer->wait(30000));
        QVERIFY(follower->wait(30000));
        QVERIFY2(second.ok(), qPrintable(second.message()));
        // The second job ran after the first had committed, and saw its row.
        QCOMPARE(a.getAll(QStringLiteral("SELECT name FROM categories WHERE id = 'b'"))->first().at(0).toString(),
                 QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestWriteTurn)
#include "tst_write_turn.moc"

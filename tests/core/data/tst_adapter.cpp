/*
 * Tests the write jobs of core::data::Adapter on a fresh temporary database whose single table
 * t(id, n) is created in init. Each job is a lambda over an Executor; the run helper turns each
 * statement's result into a Status, so a job can stop at the first failure. The tests check which
 * jobs commit or roll back as a whole, how often changed fires, and how changeCount moves. They
 * also check that nested jobs act as savepoints, that write jobs from many threads take turns,
 * that reads answer without waiting behind a write, and how the query cache is keyed. Reads made
 * outside a job go through the adapter's getAll and get and see only committed rows.
 */
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QSemaphore>
#include <QThread>
#include <atomic>

using core::Error;
using core::Status;
using core::data::Adapter;
using core::data::Executor;

class TestAdapter : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test starts from an empty database holding
    // only table t.
    std::unique_ptr<support::TempDatabase> m_fixture;
    // Built over the fixture's database, and reset in cleanup before the fixture so it never
    // outlives that database.
    std::unique_ptr<Adapter> m_adapter;

    Adapter& adapter() { return *m_adapter; }

    // Counts rows through the adapter, so it sees committed state only. The table name is pasted
    // into the SQL text, so only fixed names are passed.
    qint64 count(const QString& table = QStringLiteral("t"))
    {
        return adapter().getAll(QStringLiteral("SELECT count(*) FROM ") + table)->first().at(0).toLongLong();
    }

    // Drops the returned rows and keeps only success or the error, which lets jobs chain
    // statements with early returns.
    static Status run(Executor& db, const QString& sql, const QJsonArray& params = {})
    {
        core::Result<core::data::Rows> rows = db.execute(sql, params);
        return rows ? Status() : Status(rows.error());
    }

private Q_SLOTS:
    void init()
    {
        // Order matters: the adapter needs the fixture's database, and table t is created straight
        // on that database, outside any adapter job.
        m_fixture = std::make_unique<support::TempDatabase>();
        m_adapter = std::make_unique<Adapter>(m_fixture->db());
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL, n REAL)"));
    }
    void cleanup()
    {
        m_adapter.reset();
        m_fixture.reset();
    }

    // SQLite decides what is a read: a statement that writes stays inside its job whatever its first word.
    void writesThatStartLikeReadsStayInsideTheirJob()
    {
        // The first insert, which begins with WITH, succeeds. The second repeats key 'a' and
        // fails, so the whole batch must be undone, and a failed batch emits no changed signal.
        QSignalSpy changed(&adapter(), &Adapter::changed);
        const Status status = adapter().writeBatch([](Executor& db) -> Status {
            if (Status s = run(db, QStringLiteral("WITH v(id) AS (SELECT 'a') INSERT INTO t (id, n) SELECT id, 1 FROM v"));
                !s)
                return s;
            return run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 2)")); // duplicate key
        });
        QVERIFY(!status);
        QCOMPARE(count(), 0);
        QCOMPARE(changed.count(), 0);

        // Outside a job such a statement is a write job of its own, not a read.
        QVERIFY(adapter().getAll(QStringLiteral("WITH v(id) AS (SELECT 'b') INSERT INTO t (id, n) SELECT id, 1 FROM v")));
        // One row means the WITH ... INSERT passed to getAll was committed as a write job of its
        // own.
        QCOMPARE(count(), 1);
    }

    void transactionIsAllOrNothing()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        // The first insert works and the duplicate fails, so the transaction fails with SQLite's
        // UNIQUE message and leaves no row.
        const Status failed = adapter().writeTransaction([](Executor& db) -> Status {
            if (Status s = run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 1)")); !s)
                return s;
            return run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 2)")); // duplicate key
        });
        QVERIFY(!failed);
        QVERIFY2(failed.message().contains(QStringLiteral("UNIQUE")), qPrintable(failed.message()));
        QCOMPARE(count(), 0);
        QCOMPARE(changed.count(), 1); // a rolled-back transaction still signals

        // The insert's own result is ignored and the job returns a business error. That error text
        // is reported as it is, and the insert is rolled back.
        const Status refused = adapter().writeTransaction([](Executor& db) -> Status {
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('b', 1)"));
            return Error{QStringLiteral("Not enough stock")};
        });
        QCOMPARE(refused.message(), QStringLiteral("Not enough stock"));
        QCOMPARE(count(), 0);

        const Status done = adapter().writeTransaction([](Executor& db) -> Status {
            if (Status s = run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('c', 1)")); !s)
                return s;
            // Inside the transaction its own writes are visible.
            const auto seen = db.getAll(QStringLiteral("SELECT count(*) FROM t"));
            return seen->first().at(0).toInt() == 1 ? Status() : Status(Error{QStringLiteral("not seen")});
        });
        QVERIFY2(done.ok(), qPrintable(done.message()));
        QCOMPARE(count(), 1);
        // Three transactions were run and one succeeded, yet both the signal count and changeCount
        // are 3: every writeTransaction counts, committed or not.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(adapter().changeCount(), quint64(3));
    }

    void writeJobsNeverOverlapAndAFailureDoesNotBlockTheNext()
    {
        // With 24 jobs, the jobs with ids 0, 3, …, 21 refuse (8 of them), so 8 failures and 16
        // rows are expected.
        constexpr int kJobs = 24;
        std::atomic<int> inside = 0;
        std::atomic<bool> overlapped = false;
        std::atomic<int> failures = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int job = 0; job < kJobs; ++job) {
            // job is captured by value so each thread keeps its own id; the counters and the
            // adapter are shared by reference.
            threads.emplace_back(QThread::create([&, job] {
                const Status status = adapter().writeTransaction([&](Executor& db) -> Status {
                    // If two jobs ever ran at once, inside would exceed 1 here; the 2 ms sleep
                    // while inside widens the window in which an overlap would be seen.
                    if (++inside > 1)
                        overlapped = true;
                    Status s = run(db, QStringLiteral("INSERT INTO t (id, n) VALUES (?, ?)"),
                                   {QString::number(job), job});
                    QThread::msleep(2);
                    --inside;
                    // The refusal comes after the insert, so the row must be rolled back, and the
                    // next job must still get its turn.
                    if (job % 3 == 0)
                        return Error{QStringLiteral("refused")};
                    return s;
                });
                if (!status)
                    ++failures;
            }));
        }
        for (auto& thread : threads)
            thread->start();
        for (auto& thread : threads)
            QVERIFY(thread->wait(30000));
        QVERIFY(!overlapped);
        QCOMPARE(failures.load(), kJobs / 3);
        QCOMPARE(count(), kJobs - kJobs / 3);
    }

    void batchSeesItsOwnWritesAndKeepsEachStatementsParameters()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        const Status status = adapter().writeBatch([](Executor& db) -> Status {
            // The insert's status is ignored on purpose; the read that follows proves the batch
            // sees its own uncommitted write.
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES (?, ?)"), {QStringLiteral("a"), 1});
            const auto seen = db.getAll(QStringLiteral("SELECT n FROM t WHERE id = 'a'"));
            if (seen->isEmpty())
                return Error{QStringLiteral("the batch did not see its own write")};
            // Numbered placeholders take this statement's own values, whatever ran before.
            return run(db, QStringLiteral("UPDATE t SET n = n + ?2 WHERE id = ?1"), {QStringLiteral("a"), 41});
        });
        QVERIFY2(status.ok(), qPrintable(status.message()));
        // A successful batch fires changed once for all of its statements.
        QCOMPARE(changed.count(), 1);
        // 1 + 41 = 42 only if ?2 was bound to 41 and ?1 to 'a', whatever statement ran earlier in
        // the batch.
        QCOMPARE(adapter().getAll(QStringLiteral("SELECT n FROM t"))->first().at(0).toDouble(), 42.0);
    }

    // Read-modify-write through the shared routine from many threads at once never loses an update.
    void concurrentIncrementsAreNeverLost()
    {
        // Seeded with execute, which emits no changed signal, so it does not affect later
        // expectations.
        QVERIFY(adapter().execute(QStringLiteral("INSERT INTO t (id, n) VALUES ('counter', 0)")));
        constexpr int kThreads = 8;
        constexpr int kIncrements = 200;
        std::atomic<int> failures = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back(QThread::create([&] {
                for (int k = 0; k < kIncrements; ++k) {
                    // Each increment reads the counter and writes it back in one job, so 8 × 200 =
                    // 1600 holds only if whole jobs never interleave.
                    const Status status = adapter().write([](Executor& db) -> Status {
                        const auto row = db.get(QStringLiteral("SELECT n FROM t WHERE id = 'counter'"));
                        if (!row || !row->has_value())
                            return Error{QStringLiteral("counter missing")};
                        const double n = (*row)->at(0).toDouble();
                        return run(db, QStringLiteral("UPDATE t SET n = ? WHERE id = 'counter'"), {n + 1});
                    });
                    if (!status)
                        ++failures;
                }
            }));
        }
        for (auto& thread : threads)
            thread->start();
        for (auto& thread : threads)
            QVERIFY(thread->wait(120000));
        QCOMPARE(failures.load(), 0);
        QCOMPARE(adapter().getAll(QStringLiteral("SELECT n FROM t WHERE id = 'counter'"))->first().at(0).toInt(),
                 kThreads * kIncrements);
    }

    // A read from another thread while a write job holds its turn answers with the committed state and
    // does not wait for the job: the job itself waits until the read has answered.
    void readsNeverWaitBehindAWriteJob()
    {
        QVERIFY(adapter().execute(QStringLiteral("INSERT INTO t (id, n) VALUES ('old', 1)")));
        QSemaphore jobInside;
        QSemaphore readDone;
        bool readAnsweredWhileJobRan = false;
        // The writer inserts a row, signals that it is inside its job, and then waits up to 20 s
        // for the main thread's read. If the read waited behind the job, that wait would time out
        // and readAnsweredWhileJobRan would stay false.
        std::unique_ptr<QThread> writer(QThread::create([&] {
            adapter().write([&](Executor& db) -> Status {
                run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('uncommitted', 2)"));
                jobInside.release();
                readAnsweredWhileJobRan = readDone.tryAcquire(1, 20000);
                // An empty Status commits the job, so the uncommitted row is present afterwards
                // and count() is 2.
                return {};
            });
        }));
        writer->start();
        QVERIFY(jobInside.tryAcquire(1, 20000));
        const auto rows = adapter().getAll(QStringLiteral("SELECT id FROM t ORDER BY id"));
        readDone.release();
        QVERIFY(writer->wait(30000));
        QVERIFY(rows);
        // Only 'old' is seen: the read answers with committed state, not the writer's pending row.
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().at(0).toString(), QStringLiteral("old"));
        QVERIFY(readAnsweredWhileJobRan);
        QCOMPARE(count(), 2);
    }

    // A job started inside another on the same thread is a savepoint: its failure undoes only itself.
    void nestedJobIsASavepoint()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        // The outer job opens two nested jobs on the same thread. The first inserts and then
        // refuses, undoing only its own row; the second succeeds and keeps its row inside the
        // outer job.
        const Status status = adapter().write([&](Executor& db) -> Status {
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('outer', 1)"));
            const Status inner = adapter().write([](Executor& nested) -> Status {
                run(nested, QStringLiteral("INSERT INTO t (id, n) VALUES ('inner', 1)"));
                return Error{QStringLiteral("inner refused")};
            });
            if (inner.ok())
                return Error{QStringLiteral("the inner refusal was lost")};
            return adapter().write([](Executor& nested) -> Status {
                return run(nested, QStringLiteral("INSERT INTO t (id, n) VALUES ('kept', 1)"));
            });
        });
        QVERIFY2(status.ok(), qPrintable(status.message()));
        const auto ids = adapter().getAll(QStringLiteral("SELECT id FROM t ORDER BY id"));
        QCOMPARE(ids->size(), 2);
        QCOMPARE(ids->at(0).at(0).toString(), QStringLiteral("kept"));
        QCOMPARE(ids->at(1).at(0).toString(), QStringLiteral("outer"));
        // The nested jobs emit nothing of their own; the outer job signals once.
        QCOMPARE(changed.count(), 1);
    }

    // A COMMIT refused by a deferred constraint is rolled back and reported; the next job runs cleanly.
    void failedCommitIsRolledBackAndReported()
    {
        support::mustQuery(m_fixture->db(), QStringLiteral("CREATE TABLE parent (id TEXT PRIMARY KEY)"));
        // The foreign key is deferred, so the bad child insert is accepted as it runs and fails
        // only at COMMIT.
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("CREATE TABLE child (id TEXT PRIMARY KEY, parent_id TEXT REFERENCES "
                                          "parent(id) DEFERRABLE INITIALLY DEFERRED)"));
        const Status status = adapter().write([](Executor& db) -> Status {
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 1)"));
            return run(db, QStringLiteral("INSERT INTO child (id, parent_id) VALUES ('c', 'missing')"));
        });
        QVERIFY(!status);
        QVERIFY2(status.message().contains(QStringLiteral("FOREIGN KEY")), qPrintable(status.message()));
        // The earlier insert into t is rolled back together with the child row.
        QCOMPARE(count(), 0);
        QCOMPARE(count(QStringLiteral("child")), 0);
        // A further write succeeds, which shows that the connection was left outside any
        // transaction after the failed COMMIT.
        QVERIFY(adapter().write([](Executor& db) { return run(db, QStringLiteral("INSERT INTO t (id) VALUES ('b')")); }));
        QCOMPARE(count(), 1);
    }

    void batchWithoutWritesSendsNothing()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        // The job only reads, so nothing is written and no changed signal follows.
        const Status status = adapter().writeBatch([](Executor& db) -> Status {
            return db.getAll(QStringLiteral("SELECT * FROM t")) ? Status()
                                                                : Status(Error{QStringLiteral("x")});
        });
        QVERIFY(status.ok());
        QCOMPARE(changed.count(), 0);
    }

    void failedBatchLeavesNothingAndDoesNotSignal()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        // Both statement results are ignored and the job returns success, yet the batch fails: it
        // notices the failed duplicate insert by itself and rolls back the first insert too.
        const Status status = adapter().writeBatch([](Executor& db) -> Status {
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 1)"));
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 2)"));
            return {};
        });
        QVERIFY(!status);
        QCOMPARE(count(), 0);
        QCOMPARE(changed.count(), 0);
        // The connection is not left inside a transaction.
        QVERIFY(adapter().write([](Executor& db) { return run(db, QStringLiteral("INSERT INTO t (id) VALUES ('z')")); }));
        QCOMPARE(count(), 1);
    }

    void executeQueuesWritesAndSendsNoSignal()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        // execute writes without emitting changed; get returns an optional row, which is empty
        // when no row matches, as for id 'none'.
        QVERIFY(adapter().execute(QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 1)")));
        QCOMPARE(adapter()
                     .get(QStringLiteral("SELECT n FROM t WHERE id = ?"), {QStringLiteral("a")})
                     ->value()
                     .at(0)
                     .toDouble(),
                 1.0);
        QVERIFY(!adapter().get(QStringLiteral("SELECT n FROM t WHERE id = 'none'"))->has_value());
        QCOMPARE(changed.count(), 0);
    }

    void queryCacheIsKeyedBySqlAndParameters()
    {
        // Keys for the same SQL with different parameters must differ, so one query's cached rows
        // never answer another.
        const QString a = Adapter::cacheKey(QStringLiteral("SELECT ?"), {1});
        const QString b = Adapter::cacheKey(QStringLiteral("SELECT ?"), {2});
        QVERIFY(a != b);
        QVERIFY(!adapter().cachedRows(a));
        // Nothing is cached until storeRows is called, and clearQueryCache removes every stored
        // entry.
        adapter().storeRows(a, *adapter().getAll(QStringLiteral("SELECT 1 AS x")));
        QCOMPARE(adapter().cachedRows(a)->size(), 1);
        adapter().clearQueryCache();
        QVERIFY(!adapter().cachedRows(a));
    }
};

// No QApplication is needed; the adapter and its signals run under a core application.
QTEST_GUILESS_MAIN(TestAdapter)
#include "tst_adapter.moc"

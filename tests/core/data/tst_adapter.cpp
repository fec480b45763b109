#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>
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
    std::unique_ptr<support::TempDatabase> m_fixture;
    std::unique_ptr<Adapter> m_adapter;

    Adapter& adapter() { return *m_adapter; }

    qint64 count(const QString& table = QStringLiteral("t"))
    {
        return adapter().getAll(QStringLiteral("SELECT count(*) FROM ") + table)->first().at(0).toLongLong();
    }

    static Status run(Executor& db, const QString& sql, const QJsonArray& params = {})
    {
        core::Result<core::data::Rows> rows = db.execute(sql, params);
        return rows ? Status() : Status(rows.error());
    }

private Q_SLOTS:
    void init()
    {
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

    void tellsReadsFromWrites_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("read");
        QTest::newRow("select") << "SELECT 1" << true;
        QTest::newRow("lower-case with leading space") << "  \n select 1" << true;
        QTest::newRow("with") << "WITH x AS (SELECT 1) SELECT * FROM x" << true;
        QTest::newRow("insert") << "INSERT INTO t (id) VALUES ('a')" << false;
        QTest::newRow("pragma") << "PRAGMA user_version" << false;
        QTest::newRow("selected as a word later") << "UPDATE t SET n = (SELECT 1)" << false;
    }
    void tellsReadsFromWrites()
    {
        QFETCH(QString, sql);
        QFETCH(bool, read);
        QCOMPARE(Adapter::isRead(sql), read);
    }

    void transactionIsAllOrNothing()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        const Status failed = adapter().writeTransaction([](Executor& db) -> Status {
            if (Status s = run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 1)")); !s)
                return s;
            return run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 2)")); // duplicate key
        });
        QVERIFY(!failed);
        QVERIFY2(failed.message().contains(QStringLiteral("UNIQUE")), qPrintable(failed.message()));
        QCOMPARE(count(), 0);
        QCOMPARE(changed.count(), 1); // a rolled-back transaction still signals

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
        QCOMPARE(changed.count(), 3);
        QCOMPARE(adapter().changeCount(), quint64(3));
    }

    void writeJobsNeverOverlapAndAFailureDoesNotBlockTheNext()
    {
        constexpr int kJobs = 24;
        std::atomic<int> inside = 0;
        std::atomic<bool> overlapped = false;
        std::atomic<int> failures = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int job = 0; job < kJobs; ++job) {
            threads.emplace_back(QThread::create([&, job] {
                const Status status = adapter().writeTransaction([&](Executor& db) -> Status {
                    if (++inside > 1)
                        overlapped = true;
                    Status s = run(db, QStringLiteral("INSERT INTO t (id, n) VALUES (?, ?)"),
                                   {QString::number(job), job});
                    QThread::msleep(2);
                    --inside;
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

    void batchSendsOneTransaction()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
        const Status status = adapter().writeBatch([](Executor& db) -> Status {
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES (?, ?)"), {QStringLiteral("a"), 1});
            // Reads run at once, before the gathered writes are applied.
            const auto seen = db.getAll(QStringLiteral("SELECT id FROM t WHERE id = 'a'"));
            if (!seen->isEmpty())
                return Error{QStringLiteral("the batch saw its own write")};
            run(db, QStringLiteral("UPDATE t SET n = n + ? WHERE id = ?"), {41, QStringLiteral("a")});
            return {};
        });
        QVERIFY2(status.ok(), qPrintable(status.message()));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(adapter().getAll(QStringLiteral("SELECT n FROM t"))->first().at(0).toDouble(), 42.0);
    }

    void batchWithoutWritesSendsNothing()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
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
        const Status status = adapter().writeBatch([](Executor& db) -> Status {
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 1)"));
            run(db, QStringLiteral("INSERT INTO t (id, n) VALUES ('a', 2)"));
            return {};
        });
        QVERIFY(!status);
        QCOMPARE(count(), 0);
        QCOMPARE(changed.count(), 0);
        // The connection is not left inside a transaction.
        QVERIFY(adapter().execute(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(adapter().execute(QStringLiteral("ROLLBACK")));
    }

    void executeQueuesWritesAndSendsNoSignal()
    {
        QSignalSpy changed(&adapter(), &Adapter::changed);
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
        const QString a = Adapter::cacheKey(QStringLiteral("SELECT ?"), {1});
        const QString b = Adapter::cacheKey(QStringLiteral("SELECT ?"), {2});
        QVERIFY(a != b);
        QVERIFY(!adapter().cachedRows(a));
        adapter().storeRows(a, *adapter().getAll(QStringLiteral("SELECT 1 AS x")));
        QCOMPARE(adapter().cachedRows(a)->size(), 1);
        adapter().clearQueryCache();
        QVERIFY(!adapter().cachedRows(a));
    }
};

QTEST_GUILESS_MAIN(TestAdapter)
#include "tst_adapter.moc"

/*
 * Checks the live query against a temporary database. Setting a query runs it at once, writes made
 * through the adapter make it run again later, and rowsChanged fires only when the result differs.
 * Each test gets a fresh database from init, seeded with one food row and one hardware row. The
 * write helper goes through writeTransaction, so each write emits the adapter's changed signal. A
 * direct execute call changes the table without that signal.
 */
#include "core/data/adapter.h"
#include "support/test_support.h"
#include "ui/shell/live_query.h"

#include <QSignalSpy>
#include <QTest>

using core::Status;
using core::data::Adapter;
using core::data::Executor;
using ui::shell::LiveQuery;

class TestLiveQuery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::TempDatabase> m_fixture;
    std::unique_ptr<Adapter> m_adapter;

    // Runs one statement inside a write transaction and turns a failed statement into the
    // transaction's Status. QVERIFY2 then marks the current test failed and shows that status's
    // message.
    void write(const QString& sql)
    {
        const Status status = m_adapter->writeTransaction([&](Executor& db) -> Status {
            auto rows = db.execute(sql);
            return rows ? Status() : Status(rows.error());
        });
        QVERIFY2(status.ok(), qPrintable(status.message()));
    }

    static const QString& listSql()
    {
        static const QString sql = QStringLiteral("SELECT id, name FROM t WHERE kind = ? ORDER BY id");
        return sql;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<support::TempDatabase>();
        m_adapter = std::make_unique<Adapter>(m_fixture->db());
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL, name TEXT, kind TEXT)"));
        // One row per kind: the food and hardware queries each start with one row, and later
        // counts depend on this.
        write(QStringLiteral("INSERT INTO t VALUES ('1', 'Rice', 'food'), ('2', 'Nails', 'hardware')"));
    }
    void cleanup()
    {
        // The adapter is released first because it was built on the fixture's database.
        m_adapter.reset();
        m_fixture.reset();
    }

    void runsAtOnceAndAgainAfterRealChanges()
    {
        LiveQuery query(*m_adapter);
        // The spy exists before setQuery, so the first run's report is counted.
        QSignalSpy changed(&query, &LiveQuery::rowsChanged);
        query.setQuery(listSql(), {QStringLiteral("food")});
        QCOMPARE(query.rows().size(), 1);
        QCOMPARE(query.rows().first().value(u"name").toString(), QStringLiteral("Rice"));
        QVERIFY(!query.isLoading());
        // The first run completed inside setQuery: rows are present and one change was reported
        // before any event processing.
        QCOMPARE(changed.count(), 1);

        // A write that does not touch these rows: the query runs, nothing is reported.
        write(QStringLiteral("INSERT INTO t VALUES ('3', 'Screws', 'hardware')"));
        // Twenty milliseconds of event processing let the queued rerun finish before the count is
        // checked.
        QTest::qWait(20);
        QCOMPARE(changed.count(), 1);

        // A write that does.
        write(QStringLiteral("UPDATE t SET name = 'Basmati rice' WHERE id = '1'"));
        // Keeps processing events until the second report arrives or QtTest's default timeout
        // passes.
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(query.rows().first().value(u"name").toString(), QStringLiteral("Basmati rice"));
    }

    void manyWritesInOneTurnRunTheQueryOnce()
    {
        LiveQuery query(*m_adapter);
        query.setQuery(listSql(), {QStringLiteral("food")});
        // Unlike the first test, the spy is made after setQuery, so the initial run is not
        // counted.
        QSignalSpy changed(&query, &LiveQuery::rowsChanged);
        int runs = 0;
        connect(m_adapter.get(), &Adapter::changed, this, [&] { ++runs; });
        for (int i = 0; i < 5; ++i)
            write(QStringLiteral("INSERT INTO t VALUES ('f%1', 'Dal %1', 'food')").arg(i));
        // Five transactions emitted five changed signals, but only one rowsChanged follows. The
        // wait that comes after confirms no late second report.
        QCOMPARE(runs, 5);
        QTRY_COMPARE(changed.count(), 1);
        QTest::qWait(20);
        QCOMPARE(changed.count(), 1);
        // The one original food row plus the five inserted ones gives 6.
        QCOMPARE(query.rows().size(), 6);
    }

    void startsFromTheLastRowsSeen()
    {
        {
            // Scoped so this query is destroyed, leaving only its result in the adapter's cache.
            LiveQuery first(*m_adapter);
            first.setQuery(listSql(), {QStringLiteral("hardware")});
            QCOMPARE(first.rows().size(), 1);
        }
        // Change the table behind the cache's back, without a change signal.
        QVERIFY(m_adapter->execute(QStringLiteral("DELETE FROM t WHERE kind = 'hardware'")));

        LiveQuery again(*m_adapter);
        QSignalSpy changed(&again, &LiveQuery::rowsChanged);
        QSignalSpy loading(&again, &LiveQuery::loadingChanged);
        again.setQuery(listSql(), {QStringLiteral("hardware")});
        // The cached rows came first (no loading state), then the fresh ones replaced them.
        QCOMPARE(loading.count(), 0);
        // The cached entry held one hardware row. The fresh run, reading after the delete,
        // reported zero rows, so there are two reports.
        QCOMPARE(changed.count(), 2);
        QVERIFY(again.rows().isEmpty());

        // Other parameters are another entry: loading until the first run.
        LiveQuery other(*m_adapter);
        QSignalSpy otherLoading(&other, &LiveQuery::loadingChanged);
        other.setQuery(listSql(), {QStringLiteral("toys")});
        // There is no cached entry for "toys", so loading goes on and then off around the first
        // run, which finds no rows.
        QCOMPARE(otherLoading.count(), 2); // on, then off
        QVERIFY(!other.isLoading());

        // After clearing, the key built from the same text and parameters finds nothing.
        m_adapter->clearQueryCache();
        QVERIFY(!m_adapter->cachedRows(Adapter::cacheKey(listSql(), {QStringLiteral("hardware")})));
    }

    void aFailedRunKeepsTheRowsAndShowsTheError()
    {
        LiveQuery query(*m_adapter);
        query.setQuery(QStringLiteral("SELECT id, name FROM t ORDER BY id"));
        QCOMPARE(query.rows().size(), 2);
        QSignalSpy errors(&query, &LiveQuery::errorChanged);
        // The rename goes around the change signal. The next write then triggers a rerun that
        // fails because the queried column "name" no longer exists.
        QVERIFY(m_adapter->execute(QStringLiteral("ALTER TABLE t RENAME COLUMN name TO title")));
        write(QStringLiteral("INSERT INTO t (id, title, kind) VALUES ('9', 'Soap', 'home')"));
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY2(query.error().contains(QStringLiteral("name")), qPrintable(query.error()));
        // The failed run leaves the two earlier rows in place, not the three now in the table.
        QCOMPARE(query.rows().size(), 2);

        // A new query clears the error and runs at once, seeing all three rows.
        query.setQuery(QStringLiteral("SELECT id, title FROM t ORDER BY id"));
        QVERIFY(query.error().isEmpty());
        QCOMPARE(query.rows().size(), 3);
    }

    void countReadsTheCountColumn()
    {
        LiveQuery query(*m_adapter);
        // count() reads the column aliased "count": two rows in the table.
        query.setQuery(QStringLiteral("SELECT count(*) AS count FROM t"));
        QCOMPARE(query.count(), 2);
        // WHERE 0 returns no row at all, and count() gives 0 for that case too.
        query.setQuery(QStringLiteral("SELECT 0 AS count WHERE 0"));
        QCOMPARE(query.count(), 0);
    }
};

// No widgets are built here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestLiveQuery)
#include "tst_live_query.moc"

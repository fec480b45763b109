/*
 * Tests trash expiry with the clock fixed at noon UTC. readDeletedAt must turn each accepted
 * spelling of deleted_at into one UTC time and reject the rest. reapTrash must remove the entries
 * at least 30 days old and agree with isTrashExpired. The reaper registered on a MaintenanceTimer
 * must clear every expired entry when started. init fixes the clock before the fixture is built,
 * and cleanup resets it only after the fixture is gone, so every comparison in a test sees the
 * same now.
 */
#include "core/clock.h"
#include "core/data/maintenance_timer.h"
#include "core/safety/trash_expiry.h"
#include "core/safety/trash_reaper.h"
#include "trash_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace core::safety;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The fixed now: thirty days before it is the reaping limit, and an entry at exactly that instant
// is reaped.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

} // namespace

// Entries leave the trash 30 days after they were deleted, however their time was written.
class TestTrashReaper : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TrashFixture> m_f;

    // Inserts a trash entry whose deleted_at is written exactly as given, so each test controls
    // the text the reaper must read.
    void entry(const QString& id, const QString& deletedAt, const QString& business = TrashFixture::kBusiness)
    {
        m_f->insert(s("trash"), {{"id", id},
                                 {"user_id", business},
                                 {"entity_type", "customer"},
                                 {"record_id", QString(id + s("-record"))},
                                 {"snapshot", "{\"rows\":{}}"},
                                 {"deleted_by", "someone-else"},
                                 {"deleted_at", deletedAt}});
    }

private Q_SLOTS:
    void init()
    {
        // Fixed before the fixture exists, so nothing in the test reads the real clock.
        core::Clock::fix(kNow);
        m_f = std::make_unique<TrashFixture>();
        QCOMPARE(m_f->schemaError(), QString());
    }
    void cleanup()
    {
        m_f.reset();
        core::Clock::reset();
    }

    void deletedAtIsReadLeniently_data()
    {
        QTest::addColumn<QString>("text");
        // The expected timestamp in the Clock::timestamp form; empty means readDeletedAt returns
        // nothing.
        QTest::addColumn<QString>("utc"); // empty: unreadable
        QTest::newRow("as written") << s("2024-05-01T10:00:00.000Z") << s("2024-05-01T10:00:00.000Z");
        QTest::newRow("blank for T") << s("2024-05-01 10:00:00.000Z") << s("2024-05-01T10:00:00.000Z");
        // +05 is five hours ahead, so 15:00 there is 10:00 UTC; 15:30 at +05:30 and 04:00 at -0600
        // reach the same instant.
        QTest::newRow("whole hours") << s("2024-05-01T15:00:00+05") << s("2024-05-01T10:00:00.000Z");
        QTest::newRow("blank and whole hours")
            << s("2024-05-01 15:00:00+05") << s("2024-05-01T10:00:00.000Z");
        QTest::newRow("hours and minutes") << s("2024-05-01T15:30:00+05:30") << s("2024-05-01T10:00:00.000Z");
        QTest::newRow("negative, no colon") << s("2024-05-01T04:00:00-0600") << s("2024-05-01T10:00:00.000Z");
        QTest::newRow("no offset is UTC") << s("2024-05-01 10:00:00") << s("2024-05-01T10:00:00.000Z");
        QTest::newRow("minutes only") << s("2024-05-01T10:00Z") << s("2024-05-01T10:00:00.000Z");
        // Fractions are kept to milliseconds: .5 becomes .500 and .123456 becomes .123.
        QTest::newRow("short fraction") << s("2024-05-01T10:00:00.5Z") << s("2024-05-01T10:00:00.500Z");
        QTest::newRow("long fraction") << s("2024-05-01T10:00:00.123456Z") << s("2024-05-01T10:00:00.123Z");
        // A date with no time is read as midnight UTC.
        QTest::newRow("date alone") << s("2024-05-01") << s("2024-05-01T00:00:00.000Z");
        QTest::newRow("words") << s("yesterday") << s("");
        QTest::newRow("empty") << s("") << s("");
        // Text that is otherwise well formed is still refused when the day or offset cannot exist,
        // or when anything follows the time.
        QTest::newRow("no such day") << s("2024-02-30T10:00:00Z") << s("");
        QTest::newRow("no such offset") << s("2024-05-01T10:00:00+25") << s("");
        QTest::newRow("trailing text") << s("2024-05-01T10:00:00Z later") << s("");
    }
    void deletedAtIsReadLeniently()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const std::optional<QDateTime> read = readDeletedAt(text);
        // A value that could not be read compares as an empty string, which matches the empty
        // expectation.
        QCOMPARE(read ? core::Clock::timestamp(*read) : QString(), utc);
    }

    // Now is noon; thirty days earlier, 11:59 is a minute past the limit and 12:00 is exactly on
    // it, and both are reaped, while 12:01 is not yet.
    void theReaperTakesWhatIsThirtyDaysOld_data()
    {
        QTest::addColumn<QString>("deletedAt");
        QTest::addColumn<QString>("business");
        QTest::addColumn<bool>("reaped");
        const QString other = s("5d1c2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");
        QTest::newRow("a minute over") << s("2024-05-02T11:59:00.000Z") << TrashFixture::kBusiness << true;
        QTest::newRow("exactly 30 days") << s("2024-05-02T12:00:00.000Z") << TrashFixture::kBusiness << true;
        QTest::newRow("a minute short") << s("2024-05-02T12:01:00.000Z") << TrashFixture::kBusiness << false;
        QTest::newRow("blank form, a minute over")
            << s("2024-05-02 11:59:00.000Z") << TrashFixture::kBusiness << true;
        QTest::newRow("blank form, a minute short")
            << s("2024-05-02 12:01:00.000Z") << TrashFixture::kBusiness << false;
        // 16:59 at +05 is 11:59 UTC, so the offset is applied before comparing.
        QTest::newRow("whole-hour offset, a minute over")
            << s("2024-05-02T16:59:00+05") << TrashFixture::kBusiness << true;
        QTest::newRow("whole-hour offset, a minute short")
            << s("2024-05-02T17:01:00+05") << TrashFixture::kBusiness << false;
        // Entries of another business are reaped as well.
        QTest::newRow("another business, a minute over") << s("2024-05-02T11:59:00.000Z") << other << true;
        // A time that cannot be read is kept rather than reaped.
        QTest::newRow("unreadable time") << s("last month") << TrashFixture::kBusiness << false;
    }
    void theReaperTakesWhatIsThirtyDaysOld()
    {
        QFETCH(QString, deletedAt);
        QFETCH(QString, business);
        QFETCH(bool, reaped);
        entry(s("entry"), deletedAt, business);
        // One day old, so it stays in every row, showing the reaper removed only the expired
        // entry.
        entry(s("fresh"), s("2024-05-31T12:00:00.000Z"));

        const core::Result<int> removed = reapTrash(m_f->adapter());
        QVERIFY2(removed.ok(), qPrintable(removed.error().message));
        QCOMPARE(*removed, reaped ? 1 : 0);
        QCOMPARE(m_f->ids(s("SELECT id FROM trash ORDER BY id")),
                 reaped ? QStringList{s("fresh")} : (QStringList{s("entry"), s("fresh")}));
        // isTrashExpired must give the same answer as the reaper for the same text and now.
        QCOMPARE(isTrashExpired(deletedAt, kNow), reaped);
    }

    // Started with the maintenance timer: runs at once, takes every expired entry in groups, and a run
    // that finds nothing writes nothing.
    void theStartedReaperClearsManyEntries()
    {
        // Makes 1201 expired entries with zero-padded ids old-0000 to old-1200, so a single start
        // must clear many rows.
        for (int i = 0; i < 1201; ++i)
            entry(QStringLiteral("old-%1").arg(i, 4, 10, QLatin1Char('0')), s("2024-04-01T08:00:00.000Z"));
        entry(s("fresh"), s("2024-05-31T12:00:00.000Z"));
        QSignalSpy changes(&m_f->adapter(), &core::data::Adapter::changed);

        core::data::MaintenanceTimer timer;
        registerTrashReaper(timer, m_f->adapter());
        // start runs the registered job at once, so the trash is already cleared when it returns.
        timer.start();
        QCOMPARE(m_f->ids(s("SELECT id FROM trash")), QStringList{s("fresh")});
        // All 1201 removals are announced by a single changed signal.
        QCOMPARE(changes.count(), 1);

        // A second run finds nothing expired, so it removes nothing and emits no further changed
        // signal.
        timer.runJobs();
        QCOMPARE(m_f->ids(s("SELECT id FROM trash")), QStringList{s("fresh")});
        QCOMPARE(changes.count(), 1);
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestTrashReaper)
#include "tst_trash_reaper.moc"

#include "core/safety/backup_schedule.h"
#include "core/safety/backup_settings.h"
#include "support/test_support.h"

#include <QTest>

using namespace core::safety;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A local moment on 10 June 2024 plus `days`, at hh:mm.
QDateTime at(int days, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 6, 10).addDays(days), QTime(hour, minute));
}

using Moment = std::optional<QDateTime>;

} // namespace

Q_DECLARE_METATYPE(Moment)

// When automatic backups are due and what the screen says about the next one.
class TestBackupSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void due_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("time");
        QTest::addColumn<Moment>("last");
        QTest::addColumn<Moment>("failure");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("runs");
        QTest::newRow("never backed up")
            << s("daily") << s("02:00") << Moment() << Moment() << at(0, 2, 30) << true;
        QTest::newRow("last in the future")
            << s("daily") << s("02:00") << Moment(at(1, 0)) << Moment() << at(0, 2, 30) << true;
        QTest::newRow("yesterday 23:00, too soon")
            << s("daily") << s("02:00") << Moment(at(-1, 23)) << Moment() << at(0, 2, 30) << false;
        QTest::newRow("two days ago")
            << s("daily") << s("02:00") << Moment(at(-2, 23)) << Moment() << at(0, 2, 30) << true;
        QTest::newRow("before the slot today")
            << s("daily") << s("02:00") << Moment(at(-1, 2)) << Moment() << at(0, 1, 59) << false;
        QTest::newRow("after today's slot")
            << s("daily") << s("02:00") << Moment(at(-1, 2)) << Moment() << at(0, 2) << true;
        QTest::newRow("already after the slot")
            << s("daily") << s("02:00") << Moment(at(0, 2, 5)) << Moment() << at(0, 20) << false;
        QTest::newRow("weekly, 6 days")
            << s("weekly") << s("02:00") << Moment(at(-6, 2)) << Moment() << at(0, 3) << false;
        QTest::newRow("weekly, 6.5 days")
            << s("weekly") << s("02:00") << Moment(at(-7, 14)) << Moment() << at(0, 3) << true;
        QTest::newRow("monthly, 29 days")
            << s("monthly") << s("02:00") << Moment(at(-29, 2)) << Moment() << at(0, 3) << false;
        QTest::newRow("monthly, 30 days")
            << s("monthly") << s("02:00") << Moment(at(-30, 2)) << Moment() << at(0, 3) << true;
        QTest::newRow("failed 5 hours ago")
            << s("daily") << s("02:00") << Moment() << Moment(at(0, 0)) << at(0, 5) << false;
        QTest::newRow("failed 6 hours ago")
            << s("daily") << s("02:00") << Moment() << Moment(at(0, 0)) << at(0, 6) << true;
    }
    void due()
    {
        QFETCH(QString, frequency);
        QFETCH(QString, time);
        QFETCH(Moment, last);
        QFETCH(Moment, failure);
        QFETCH(QDateTime, now);
        QFETCH(bool, runs);
        BackupSettings settings;
        settings.autoBackupEnabled = true;
        settings.frequency = frequency;
        settings.time = time;
        QCOMPARE(shouldRunAutomaticBackup(settings, last, failure, now), runs);
    }

    void nextBackup()
    {
        BackupSettings settings;
        settings.time = s("02:00");
        const QDateTime now = at(0, 12);
        QCOMPARE(nextScheduledBackup(settings, true, {}, {}, now).state, NextBackup::State::Disabled);
        settings.autoBackupEnabled = true;
        QCOMPARE(nextScheduledBackup(settings, false, {}, {}, now).state, NextBackup::State::NoDestination);
        QCOMPARE(nextScheduledBackup(settings, true, {}, {}, now).state, NextBackup::State::DueNow);
        // Due but backing off: at the end of the back-off.
        NextBackup next = nextScheduledBackup(settings, true, {}, at(0, 10), now);
        QCOMPARE(next.state, NextBackup::State::At);
        QCOMPARE(next.at, at(0, 16));
        // Backed up this morning: tomorrow at 02:00.
        next = nextScheduledBackup(settings, true, at(0, 2, 10), {}, now);
        QCOMPARE(next.state, NextBackup::State::At);
        QCOMPARE(next.at, at(1, 2));
        // Weekly, backed up today: the backup time on the day the slack allows.
        settings.frequency = s("weekly");
        next = nextScheduledBackup(settings, true, at(0, 2, 10), {}, now);
        QCOMPARE(next.at, at(7, 2));
    }

    void markersReadLeniently()
    {
        support::TempDatabase temp;
        QVERIFY(!lastAutomaticBackup(temp.device()));
        temp.device().set(s("korvane-last-auto-backup"), s("not a time"));
        QVERIFY(!lastAutomaticBackup(temp.device()));
        const QDateTime when(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);
        markAutomaticBackupFailed(temp.device(), when);
        QCOMPARE(lastAutomaticBackupFailure(temp.device()), Moment(when));
        markAutomaticBackupSucceeded(temp.device(), when.addSecs(60));
        QCOMPARE(lastAutomaticBackup(temp.device()), Moment(when.addSecs(60)));
        QVERIFY(!lastAutomaticBackupFailure(temp.device()));
    }
};

QTEST_GUILESS_MAIN(TestBackupSchedule)
#include "tst_backup_schedule.moc"

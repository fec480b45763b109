/*
 * Decides when automatic backups run, using the stored settings, the device's last-success and
 * last-failure markers, and the current moment. isBackupDue checks the period against the most
 * recent daily slot. shouldRunAutomaticBackup adds the back-off after a failure, and
 * nextScheduledBackup turns the same checks into what the screen shows. The markers are stored in
 * the device store as timestamps. A success sets its own marker and drops the failure marker,
 * while a failure sets only its own marker.
 */
#include "backup_schedule.h"

#include "backup_settings.h"
#include "core/clock.h"
#include "host/device_store.h"

#include <QTime>

namespace core::safety {

namespace {

const QString kLastBackupKey = QStringLiteral("korvane-last-auto-backup");
const QString kLastFailureKey = QStringLiteral("korvane-last-auto-backup-failure");

// Durations are in milliseconds, the unit that msecsTo and addMSecs use.
constexpr qint64 kHour = 3600LL * 1000;
constexpr qint64 kSlack = 12 * kHour;
constexpr qint64 kBackOff = 6 * kHour;

// Any frequency other than weekly or monthly counts as daily, including an empty or unknown one.
qint64 period(const QString& frequency)
{
    if (frequency == QLatin1String("weekly"))
        return 7 * 24 * kHour;
    if (frequency == QLatin1String("monthly"))
        return 30 * 24 * kHour;
    return 24 * kHour;
}

// A time that does not parse as HH:mm falls back to midnight, so a bad setting still gives one
// slot each day.
QTime timeOfDay(const BackupSettings& settings)
{
    const QTime time = QTime::fromString(settings.time, QStringLiteral("HH:mm"));
    return time.isValid() ? time : QTime(0, 0);
}

QDateTime atTime(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, Qt::LocalTime);
}

// The most recent moment at or before `now` that falls on the backup time.
QDateTime lastSlot(const BackupSettings& settings, const QDateTime& now)
{
    // Example: with backup time 02:00 and local now 01:30, today's 02:00 is still ahead, so
    // yesterday's 02:00 is returned; at 03:00 today's 02:00 is returned.
    const QDateTime local = now.toLocalTime();
    const QDateTime today = atTime(local.date(), timeOfDay(settings));
    return today <= local ? today : atTime(local.date().addDays(-1), timeOfDay(settings));
}

std::optional<QDateTime> readMarker(const host::DeviceStore& device, const QString& key)
{
    // A marker that is absent, or is not an ISO date with milliseconds, parses as an invalid
    // QDateTime and is treated as no marker.
    const QDateTime time = QDateTime::fromString(device.text(key), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

bool isBackupDue(const BackupSettings& settings, const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last || *last > now)
        return true;
    // Example, daily at 02:00: the last backup ran today at 01:00 and now is 03:00. The last
    // backup is before the 02:00 slot, but only 2 hours have passed, short of 24 − 12, so it is
    // not due. It becomes due at 13:00.
    return *last < lastSlot(settings, now) && last->msecsTo(now) >= period(settings.frequency) - kSlack;
}

bool shouldRunAutomaticBackup(const BackupSettings& settings, const std::optional<QDateTime>& last,
                              const std::optional<QDateTime>& lastFailure, const QDateTime& now)
{
    if (!isBackupDue(settings, last, now))
        return false;
    // A failure stamped in the future (the clock was put back) does not block; otherwise 6 hours
    // must pass after it.
    return !lastFailure || *lastFailure > now || lastFailure->msecsTo(now) >= kBackOff;
}

NextBackup nextScheduledBackup(const BackupSettings& settings, bool hasDestination,
                               const std::optional<QDateTime>& last,
                               const std::optional<QDateTime>& lastFailure, const QDateTime& now)
{
    if (!settings.autoBackupEnabled)
        return {NextBackup::State::Disabled, {}};
    if (!hasDestination)
        return {NextBackup::State::NoDestination, {}};
    if (isBackupDue(settings, last, now)) {
        // Due but still backing off, so the screen shows the failure time plus 6 hours.
        if (lastFailure && *lastFailure <= now && lastFailure->msecsTo(now) < kBackOff)
            return {NextBackup::State::At, lastFailure->addMSecs(kBackOff)};
        return {NextBackup::State::DueNow, {}};
    }
    // Reached only when not due, so `last` holds a value here, because isBackupDue returns true
    // when it is absent.
    const QDateTime earliest = last->addMSecs(period(settings.frequency) - kSlack);
    const QDateTime base = (earliest > now ? earliest : now).toLocalTime();
    const QDateTime sameDay = atTime(base.date(), timeOfDay(settings));
    // Example, weekly at 02:00, last backup Monday 02:05: earliest is Sunday 14:05. Sunday's 02:00
    // is before that, so the following Monday 02:00 is shown.
    return {NextBackup::State::At,
            sameDay >= base ? sameDay : atTime(base.date().addDays(1), timeOfDay(settings))};
}

std::optional<QDateTime> lastAutomaticBackup(const host::DeviceStore& device)
{
    return readMarker(device, kLastBackupKey);
}

std::optional<QDateTime> lastAutomaticBackupFailure(const host::DeviceStore& device)
{
    return readMarker(device, kLastFailureKey);
}

// Dropping the failure marker on success ends any back-off at once.
void markAutomaticBackupSucceeded(host::DeviceStore& device, const QDateTime& when)
{
    device.set(kLastBackupKey, Clock::timestamp(when));
    device.remove(kLastFailureKey);
}

void markAutomaticBackupFailed(host::DeviceStore& device, const QDateTime& when)
{
    device.set(kLastFailureKey, Clock::timestamp(when));
}

void clearAutomaticBackupFailure(host::DeviceStore& device)
{
    device.remove(kLastFailureKey);
}

} // namespace core::safety

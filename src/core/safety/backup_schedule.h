#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace host {
class DeviceStore;
}

namespace core::safety {

struct BackupSettings;

// When automatic backups are due. All times are moments (QDateTime); the backup time of day is read in
// the local time zone. Periods: daily 24 hours, weekly 7 days, monthly 30 days; 12 hours of slack so a
// backup taken a little late does not push the next one a whole period on; 6 hours of back-off after a
// failure.
//
// Due when there is no last backup, or it lies in the future (the clock was put back), or it is before
// the most recent backup time at or before now and at least the period less 12 hours has passed.
bool isBackupDue(const BackupSettings& settings, const std::optional<QDateTime>& last, const QDateTime& now);

// Whether a check now should run a backup: due, and no failure in the last 6 hours.
bool shouldRunAutomaticBackup(const BackupSettings& settings, const std::optional<QDateTime>& last,
                              const std::optional<QDateTime>& lastFailure, const QDateTime& now);

// What the screen shows as the next scheduled backup.
struct NextBackup
{
    enum class State { Disabled, NoDestination, DueNow, At };
    State state = State::Disabled;
    QDateTime at; // for At
};
NextBackup nextScheduledBackup(const BackupSettings& settings, bool hasDestination,
                               const std::optional<QDateTime>& last,
                               const std::optional<QDateTime>& lastFailure, const QDateTime& now);

// The device's markers: the time of the last successful automatic backup and of the last failed one.
// Unreadable values count as absent.
std::optional<QDateTime> lastAutomaticBackup(const host::DeviceStore& device);
std::optional<QDateTime> lastAutomaticBackupFailure(const host::DeviceStore& device);
void markAutomaticBackupSucceeded(host::DeviceStore& device, const QDateTime& when);
void markAutomaticBackupFailed(host::DeviceStore& device, const QDateTime& when);
void clearAutomaticBackupFailure(host::DeviceStore& device);

} // namespace core::safety

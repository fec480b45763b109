#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace core::settings {

// The zones always offered, whatever the platform lists: Asia/Karachi, Asia/Dubai, Asia/Riyadh,
// Asia/Kolkata, Asia/Dhaka, Asia/Singapore, Europe/London, Europe/Berlin, America/New_York,
// America/Chicago, America/Los_Angeles.
const QStringList& pinnedTimeZones();

// The zones offered when the platform lists none: the pinned ones plus eighteen more (Asia/Bangkok ...
// UTC).
const QStringList& fallbackTimeZones();

// The time-zone choices of the company form: the pinned zones, every zone of `platformZones` (or the
// fallback list when it is empty), and `storedZone` when it is not empty; duplicates removed, sorted
// alphabetically. Fixed-offset names the platform adds of its own ("UTC+05:00") are not zones of the
// time-zone database and are left out.
QStringList timeZoneChoices(const QString& storedZone, const QList<QByteArray>& platformZones);

// timeZoneChoices() over the zones of the platform's time-zone database.
QStringList timeZoneChoices(const QString& storedZone);

} // namespace core::settings

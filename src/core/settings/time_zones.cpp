/*
 * Builds the sorted list of time-zone names offered on the company form. A pinned set is always
 * included. The platform's zone ids are added when any survive the fixed-offset filter, and
 * otherwise a larger built-in fallback list is used. The stored zone is added last, so a saved
 * value stays selectable.
 */
#include "time_zones.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>

namespace core::settings {

const QStringList& pinnedTimeZones()
{
    static const QStringList zones = {
        QStringLiteral("Asia/Karachi"),        QStringLiteral("Asia/Dubai"),
        QStringLiteral("Asia/Riyadh"),         QStringLiteral("Asia/Kolkata"),
        QStringLiteral("Asia/Dhaka"),          QStringLiteral("Asia/Singapore"),
        QStringLiteral("Europe/London"),       QStringLiteral("Europe/Berlin"),
        QStringLiteral("America/New_York"),    QStringLiteral("America/Chicago"),
        QStringLiteral("America/Los_Angeles"),
    };
    return zones;
}

const QStringList& fallbackTimeZones()
{
    // Built once, on first use, by appending to the pinned list, so the fallback starts with every
    // pinned zone.
    static const QStringList zones =
        pinnedTimeZones() + QStringList{
                                QStringLiteral("Asia/Bangkok"),      QStringLiteral("Asia/Hong_Kong"),
                                QStringLiteral("Asia/Jakarta"),      QStringLiteral("Asia/Kathmandu"),
                                QStringLiteral("Asia/Kuala_Lumpur"), QStringLiteral("Asia/Manila"),
                                QStringLiteral("Asia/Shanghai"),     QStringLiteral("Asia/Tokyo"),
                                QStringLiteral("Australia/Sydney"),  QStringLiteral("Pacific/Auckland"),
                                QStringLiteral("Africa/Cairo"),      QStringLiteral("Africa/Johannesburg"),
                                QStringLiteral("Africa/Lagos"),      QStringLiteral("America/Toronto"),
                                QStringLiteral("America/Vancouver"), QStringLiteral("America/Mexico_City"),
                                QStringLiteral("America/Sao_Paulo"), QStringLiteral("UTC"),
                            };
    return zones;
}

QStringList timeZoneChoices(const QString& storedZone, const QList<QByteArray>& platformZones)
{
    // Matches only names that begin with "UTC+" or "UTC-". Plain "UTC" has no sign and is kept.
    static const QRegularExpression fixedOffset(QStringLiteral("^UTC[+-]"));
    QSet<QString> zones(pinnedTimeZones().cbegin(), pinnedTimeZones().cend());
    QStringList platform;
    for (const QByteArray& id : platformZones) {
        const QString zone = QString::fromUtf8(id);
        if (!zone.isEmpty() && !fixedOffset.match(zone).hasMatch())
            platform << zone;
    }
    // The fallback is used whenever no platform id survives, including when every id given was a
    // fixed offset or empty.
    if (platform.isEmpty())
        platform = fallbackTimeZones();
    for (const QString& zone : std::as_const(platform))
        zones.insert(zone);
    if (!storedZone.isEmpty())
        zones.insert(storedZone);
    // A QSet has no order, so sorting gives a repeatable list. QString ordering compares code
    // units, so the order is case-sensitive.
    QStringList sorted(zones.cbegin(), zones.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QStringList timeZoneChoices(const QString& storedZone)
{
    return timeZoneChoices(storedZone, QTimeZone::availableTimeZoneIds());
}

} // namespace core::settings

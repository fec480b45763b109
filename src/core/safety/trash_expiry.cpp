/*
 * Reads a trash entry's deleted_at text into a UTC moment and decides expiry from it.
 * readDeletedAt matches a lenient ISO pattern, validates the date, time and offset, and converts
 * the result to UTC.
 */
#include "trash_expiry.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace core::safety {

std::optional<QDateTime> readDeletedAt(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"
                       "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?"
                       "(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.captured(group).toInt(); };

    const QDate date(number(1), number(2), number(3));
    // The fraction is padded or cut to three digits: ".5" gives 500 ms and ".123456" gives 123 ms.
    const int milliseconds = match.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
    const QTime time =
        match.captured(4).isEmpty() ? QTime(0, 0) : QTime(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    int offsetSeconds = 0;
    const QString zone = match.captured(8);
    if (!zone.isEmpty() && zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        // "+05:30" becomes "0530", which is 19800 seconds. "-07" becomes "07", which is -25200
        // seconds.
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime at(date, time, QTimeZone(offsetSeconds));
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

bool isTrashExpired(const QString& deletedAt, const QDateTime& now)
{
    const std::optional<QDateTime> deleted = readDeletedAt(deletedAt);
    // Unreadable text gives no value and so never expires.
    return deleted && deleted->addDays(kTrashRetentionDays) <= now;
}

} // namespace core::safety

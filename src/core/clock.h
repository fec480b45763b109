#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace core {

// The one source of "now" and "today". Tests fix it; everything else reads the system clock.
class Clock
{
public:
    // The current UTC time.
    static QDateTime nowUtc();
    // The local calendar date.
    static QDate today();
    // A timestamp as stored: ISO-8601 UTC with milliseconds and a trailing Z (2024-01-31T09:15:00.000Z).
    static QString timestamp();
    static QString timestamp(const QDateTime& utc);

    // Fixes the clock at `utc` until reset(); for tests.
    static void fix(const QDateTime& utc);
    static void reset();
};

} // namespace core

/*
 * Keeps an optional fixed UTC instant behind a mutex. nowUtc returns that instant when one is set
 * and the system UTC time otherwise, and today and timestamp both derive from nowUtc, so fixing
 * the clock moves them too.
 */
#include "clock.h"

#include <QMutex>

namespace core {

namespace {

QMutex g_mutex;
std::optional<QDateTime> g_fixed;

} // namespace

QDateTime Clock::nowUtc()
{
    QMutexLocker guard(&g_mutex);
    return g_fixed ? *g_fixed : QDateTime::currentDateTimeUtc();
}

QDate Clock::today()
{
    return nowUtc().toLocalTime().date();
}

QString Clock::timestamp()
{
    return timestamp(nowUtc());
}

QString Clock::timestamp(const QDateTime& utc)
{
    return utc.toUTC().toString(Qt::ISODateWithMs);
}

void Clock::fix(const QDateTime& utc)
{
    QMutexLocker guard(&g_mutex);
    g_fixed = utc.toUTC();
}

void Clock::reset()
{
    QMutexLocker guard(&g_mutex);
    g_fixed.reset();
}

} // namespace core

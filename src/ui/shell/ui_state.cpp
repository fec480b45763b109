/*
 * Keeps interface choices as one JSON object stored under a single key in the device store. Each
 * getter reads the whole object afresh and falls back to a default when its field is missing or
 * unreadable. Each setter reads the object, changes one field and writes the whole object back, so
 * the other fields survive every write. Nothing is cached between calls.
 */
#include "ui_state.h"

#include "core/clock.h"
#include "host/device_store.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ui::shell {

namespace {

const QString kKey = QStringLiteral("korvane-ui");

// This is the first day of the current month by the app clock: on the 15th of a month, it is the
// 1st of that month.
QDate monthStart()
{
    const QDate today = core::Clock::today();
    return QDate(today.year(), today.month(), 1);
}

QDate monthEnd()
{
    const QDate start = monthStart();
    // Adding daysInMonth minus one to the first day gives the last day: in a 30-day month, day 1
    // plus 29 is day 30.
    return start.addDays(start.daysInMonth() - 1);
}

} // namespace

UiState::UiState(host::DeviceStore& device) : m_device(device) {}

QJsonObject UiState::load() const
{
    // A missing key or a non-object value gives an empty object, so each getter then returns its
    // default.
    return m_device.value(kKey).toObject();
}

void UiState::save(const QJsonObject& state)
{
    m_device.set(kKey, state);
}

bool UiState::sidebarCollapsed() const
{
    return load().value(QStringLiteral("sidebarCollapsed")).toBool(false);
}

void UiState::setSidebarCollapsed(bool collapsed)
{
    QJsonObject state = load();
    state.insert(QStringLiteral("sidebarCollapsed"), collapsed);
    save(state);
}

QSet<QString> UiState::expandedIds() const
{
    QSet<QString> ids;
    // Entries that are not strings become empty ids.
    for (const QJsonValue& id : load().value(QStringLiteral("sidebarExpandedIds")).toArray())
        ids.insert(id.toString());
    return ids;
}

void UiState::setExpanded(const QString& id, bool expanded)
{
    QSet<QString> ids = expandedIds();
    if (expanded)
        ids.insert(id);
    else
        ids.remove(id);
    // The ids are written sorted, so the same set is always saved in the same order, whatever
    // order the set iterates in.
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    QJsonObject state = load();
    state.insert(QStringLiteral("sidebarExpandedIds"), QJsonArray::fromStringList(sorted));
    save(state);
}

QString UiState::theme() const
{
    const QString theme = load().value(QStringLiteral("theme")).toString();
    // An empty or missing value means "light". Any other stored text is returned as it is, without
    // checking it.
    return theme.isEmpty() ? QStringLiteral("light") : theme;
}

void UiState::setTheme(const QString& theme)
{
    QJsonObject state = load();
    state.insert(QStringLiteral("theme"), theme);
    save(state);
}

QDate UiState::rangeFrom() const
{
    const QDate stored = QDate::fromString(
        load().value(QStringLiteral("dateRange")).toObject().value(QStringLiteral("from")).toString(), Qt::ISODate);
    // A missing or malformed date falls back to the month's first day. The two ends fall back
    // separately, so a stored "from" with a bad "to" gives that "from" and the month's end.
    return stored.isValid() ? stored : monthStart();
}

QDate UiState::rangeTo() const
{
    const QDate stored = QDate::fromString(
        load().value(QStringLiteral("dateRange")).toObject().value(QStringLiteral("to")).toString(), Qt::ISODate);
    return stored.isValid() ? stored : monthEnd();
}

void UiState::setDateRange(const QDate& from, const QDate& to)
{
    QJsonObject state = load();
    state.insert(QStringLiteral("dateRange"), QJsonObject{{QStringLiteral("from"), from.toString(Qt::ISODate)},
                                                          {QStringLiteral("to"), to.toString(Qt::ISODate)}});
    save(state);
}

QString UiState::searchQuery() const
{
    return load().value(QStringLiteral("searchQuery")).toString();
}

void UiState::setSearchQuery(const QString& query)
{
    QJsonObject state = load();
    state.insert(QStringLiteral("searchQuery"), query);
    save(state);
}

void UiState::resetFilters()
{
    QJsonObject state = load();
    // Removing dateRange sends both ends back to the current month. The query is stored as empty
    // text rather than removed, which reads back the same as absent.
    state.remove(QStringLiteral("dateRange"));
    state.insert(QStringLiteral("searchQuery"), QString());
    save(state);
}

} // namespace ui::shell

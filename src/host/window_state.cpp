/*
 * Converts the remembered window placement between the JSON record in the app state file and
 * screen geometry, and decides whether it may be reused. loadWindowState() reads and validates the
 * record through parseWindowState() and isRestorable(). saveWindowState() writes toJson() under
 * the same key. fitsScreens() tests a placement against the current screens.
 */
#include "window_state.h"

#include "json_store.h"

#include <algorithm>
#include <cmath>

namespace host {

QRect WindowState::geometry() const
{
    // Each member rounds to the nearest integer, with halves away from zero: 10.5 becomes 11.
    return QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(width)), int(std::lround(height)));
}

QJsonObject WindowState::toJson() const
{
    return QJsonObject{{QStringLiteral("x"), x},
                       {QStringLiteral("y"), y},
                       {QStringLiteral("width"), width},
                       {QStringLiteral("height"), height},
                       {QStringLiteral("maximized"), maximized}};
}

std::optional<WindowState> parseWindowState(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    const QJsonValue x = record.value(QStringLiteral("x"));
    const QJsonValue y = record.value(QStringLiteral("y"));
    const QJsonValue width = record.value(QStringLiteral("width"));
    const QJsonValue height = record.value(QStringLiteral("height"));
    const QJsonValue maximized = record.value(QStringLiteral("maximized"));
    // JSON has a single number type, so whole numbers pass too.
    if (!x.isDouble() || !y.isDouble() || !width.isDouble() || !height.isDouble() || !maximized.isBool())
        return std::nullopt;
    return WindowState{x.toDouble(), y.toDouble(), width.toDouble(), height.toDouble(), maximized.toBool()};
}

bool isRestorable(const WindowState& state)
{
    return state.x >= 0 && state.y >= 0 && state.width >= 800 && state.height >= 600;
}

std::optional<WindowState> loadWindowState(const QString& path)
{
    const std::optional<WindowState> state = parseWindowState(JsonStore(path).get(windowStateKey()));
    if (!state || !isRestorable(*state))
        return std::nullopt;
    return state;
}

bool saveWindowState(const QString& path, const WindowState& state)
{
    return JsonStore(path).set(windowStateKey(), state.toJson());
}

bool fitsScreens(const QRect& placement, const QList<QRect>& screens)
{
    constexpr int kTitleStrip = 30;
    // Only the top 30 pixels of the window, its title strip, need to be on a screen.
    const QRect titleBar(placement.left(), placement.top(), placement.width(), kTitleStrip);
    // A window 80 pixels wide needs all 80 shown; one 1200 pixels wide needs 100.
    const int needed = std::min(100, placement.width());
    for (const QRect& screen : screens) {
        if (placement.width() > screen.width() || placement.height() > screen.height())
            continue;
        const QRect shown = titleBar.intersected(screen);
        // A positive height means the strip also overlaps the screen vertically.
        if (shown.width() >= needed && shown.height() > 0)
            return true;
    }
    return false;
}

} // namespace host

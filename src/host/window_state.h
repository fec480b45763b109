#pragma once

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace host {

// The remembered placement of the main window, in logical pixels.
struct WindowState
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool maximized = false;

    QRect geometry() const;
    QJsonObject toJson() const;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The key under which app-state.json holds the record.
inline QString windowStateKey()
{
    return QStringLiteral("window-state");
}

// Reads a stored record: all five members present with the right JSON types (x, y, width and height
// numbers, maximized a boolean). Anything else gives nothing.
std::optional<WindowState> parseWindowState(const QJsonValue& value);

// Whether a record may be applied at start: x >= 0, y >= 0, width >= 800 and height >= 600. A window last
// seen on a monitor left of or above the primary one therefore opens at the default place.
bool isRestorable(const WindowState& state);

// Whether a window placed at `placement` can be seen and used on the screens whose available areas are
// `screens`: one screen is at least as large as the window, and shows a strip of its title bar at
// least 100 pixels wide (or the whole width of a narrower window). A window last seen on a monitor that
// is gone, or larger than any screen now, opens at the default place instead.
bool fitsScreens(const QRect& placement, const QList<QRect>& screens);

// The record to apply from app-state.json at `path`, if there is a valid, restorable one.
std::optional<WindowState> loadWindowState(const QString& path);

// Writes the record under window-state in app-state.json at `path`, keeping the file's other keys.
// Failures are ignored by callers; the return value says whether it was written.
bool saveWindowState(const QString& path, const WindowState& state);

} // namespace host

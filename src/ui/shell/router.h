#pragma once

#include "location.h"
#include "route_table.h"

#include <QHash>
#include <QObject>
#include <QWidget>
#include <functional>

namespace ui::shell {

// What the guards need to know about the person at the keyboard.
struct Visitor
{
    bool signedIn = false;
    bool hasAccount = true;                  // whether any local account exists (sign-in needs one)
    std::function<bool(const QString&)> can; // permission check; empty: everything allowed
};

// Where a request ends up after the guards, redirects and parameter filtering.
struct Resolution
{
    Location location;            // the address shown
    const Route* route = nullptr; // nullptr: unknown path
    bool openTour = false;        // /pos?tour=1 asked for the point-of-sale tour
};

// Applies the route table to a requested location: signed-out visitors of guarded paths go to /login
// (or /setup when there is no account yet), signed-in visitors of /login, /signup and /setup go to /,
// missing permissions go to the route's redirect (else /), and only the accepted search parameters in
// their accepted forms are kept.
Resolution resolveLocation(const Location& requested, const Visitor& visitor);

// Addresses screens by path, keeps the back history, and builds the screen of each route from the
// factory its screen registered. A path whose screen is not built yet shows the not-found screen.
class Router : public QObject
{
    Q_OBJECT

public:
    using ScreenFactory = std::function<QWidget*(const Location&)>;

    explicit Router(QObject* parent = nullptr);

    void setVisitor(std::function<Visitor()> visitor) { m_visitor = std::move(visitor); }
    // Asked before every navigation (navigate, reload, back); false keeps the current screen and
    // location as they are (the person chose to stay, for example to keep unsaved edits).
    void setLeaveCheck(std::function<bool()> check) { m_leaveCheck = std::move(check); }

    // Registers the screen shown for a route pattern (as listed in the route table).
    void registerScreen(const QString& pattern, ScreenFactory factory);
    // The factory for a resolved route, or an empty one when its screen does not exist.
    ScreenFactory screenFor(const Route* route) const;

    // Goes to a path ("/items?stock=out-of-stock"), after the leave check and the guards. Pushes onto the
    // history unless `replace` is set. False when the leave check kept the current screen.
    bool navigate(const QString& target, bool replace = false);
    // Shows the current location again (Try Again).
    void reload();
    // Goes to the previous location; does nothing at the start of the history.
    void back();
    bool canGoBack() const { return m_history.size() > 1; }

    const Location& current() const;

Q_SIGNALS:
    void navigated(const ui::shell::Resolution& resolution);

private:
    std::function<Visitor()> m_visitor;
    std::function<bool()> m_leaveCheck;
    QHash<QString, ScreenFactory> m_screens;
    QList<Location> m_history;
};

} // namespace ui::shell

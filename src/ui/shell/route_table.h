#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ui::shell {

// Which frame a screen appears in.
enum class Layout {
    Bare, // the whole window, no sidebar (sign-in, set-up)
    Main, // with the sidebar
    Pos,  // the full-window point of sale
};

enum class Guard {
    None,       // anyone
    PublicOnly, // signed-out visitors only; a signed-in one goes to /
    SignedIn,   // signed-in visitors only; others go to /login
};

// A search parameter a screen accepts, and the form its value must have to be kept.
struct SearchParameter
{
    QString name;
    std::function<bool(const QString&)> accepts;
};

struct Route
{
    QString pattern; // a path; a segment starting with $ matches any one segment (/purchase/orders/$id)
    Guard guard = Guard::SignedIn;
    Layout layout = Layout::Main;
    QString permission;        // empty: none needed
    QString permissionRedirect; // where a visitor without it goes; empty: /
    QList<SearchParameter> search; // the parameters kept; every other one is dropped

    bool matches(const QString& path) const;
};

// Every path of the application with its guard, layout, permission and accepted parameters.
const QList<Route>& routeTable();

// The route for a path, or nullptr for an unknown path.
const Route* findRoute(const QString& path);

} // namespace ui::shell

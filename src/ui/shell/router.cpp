/*
 * Resolves requested locations through the route table and keeps the history. resolveLocation
 * looks up the route, filters parameters, applies the guard, then the permission, restarting at
 * each redirect target for up to eight hops. Router adds the leave check and visitor supplier,
 * keeps a list whose last entry is the current location, and emits navigated for each accepted
 * navigation.
 */
#include "router.h"

namespace ui::shell {

namespace {

// Bounds redirect chains, so routes redirecting to each other cannot loop forever.
constexpr int kMaxRedirects = 8;

Location at(const char* path)
{
    return Location{QLatin1String(path), {}};
}

} // namespace

Resolution resolveLocation(const Location& requested, const Visitor& visitor)
{
    Location location = requested;
    for (int hop = 0; hop < kMaxRedirects; ++hop) {
        const Route* route = findRoute(location.path);
        if (!route)
            return Resolution{location, nullptr, false};

        QMap<QString, QString> kept;
        for (const SearchParameter& parameter : route->search) {
            const auto value = location.search.constFind(parameter.name);
            if (value != location.search.constEnd() && parameter.accepts(*value))
                kept.insert(parameter.name, *value);
        }
        location.search = kept;

        if (route->guard == Guard::PublicOnly) {
            if (visitor.signedIn) {
                location = at("/");
                continue;
            }
            // Only /login turns to /setup when no account exists; /signup and /setup stay.
            if (route->pattern == QLatin1String("/login") && !visitor.hasAccount) {
                location = at("/setup");
                continue;
            }
        } else if (route->guard == Guard::SignedIn && !visitor.signedIn) {
            location = at("/login");
            continue;
        }
        // The permission is checked after the guard, so a signed-out visitor reaches /login first.
        if (!route->permission.isEmpty() && visitor.can && !visitor.can(route->permission)) {
            location = Location{
                route->permissionRedirect.isEmpty() ? QStringLiteral("/") : route->permissionRedirect, {}};
            continue;
        }
        Resolution resolution{location, route, false};
        if (route->pattern == QLatin1String("/pos") && location.search.contains(QStringLiteral("tour"))) {
            resolution.openTour = true;
            // The tour request is consumed: the shown address becomes plain /pos, so a reload does
            // not reopen the tour.
            resolution.location.search.clear();
        }
        return resolution;
    }
    // After eight hops the last target is returned with its route, without further guard checks.
    return Resolution{location, findRoute(location.path), false};
}

Router::Router(QObject* parent) : QObject(parent) {}

void Router::registerScreen(const QString& pattern, ScreenFactory factory)
{
    m_screens.insert(pattern, std::move(factory));
}

Router::ScreenFactory Router::screenFor(const Route* route) const
{
    return route ? m_screens.value(route->pattern) : ScreenFactory();
}

const Location& Router::current() const
{
    static const Location none;
    return m_history.isEmpty() ? none : m_history.constLast();
}

bool Router::navigate(const QString& target, bool replace)
{
    if (m_leaveCheck && !m_leaveCheck())
        return false;
    const Visitor visitor = m_visitor ? m_visitor() : Visitor{};
    const Resolution resolution = resolveLocation(Location::parse(target), visitor);
    // A push is skipped when the resolved location equals the current one, so repeating a
    // navigation adds no history, though navigated is still emitted.
    if (replace && !m_history.isEmpty())
        m_history.last() = resolution.location;
    else if (m_history.isEmpty() || m_history.constLast() != resolution.location)
        m_history.append(resolution.location);
    Q_EMIT navigated(resolution);
    return true;
}

void Router::reload()
{
    if (!m_history.isEmpty())
        navigate(m_history.constLast().toString(), true);
}

void Router::back()
{
    if (m_history.size() < 2)
        return;
    // The entry is removed first so the previous one is replaced in place; if the leave check
    // refuses, it is put back.
    const Location leaving = m_history.takeLast();
    if (!navigate(m_history.constLast().toString(), true))
        m_history.append(leaving);
}

} // namespace ui::shell

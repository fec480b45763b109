/*
 * Builds the route table once, on first use, and looks routes up by path. main() makes a signed-in
 * sidebar route with an optional permission and redirect, any() accepts a parameter with a
 * non-empty value, and only() accepts one exact value. findRoute prefers an exact pattern over the
 * first "$" pattern that matches.
 */
#include "route_table.h"

namespace ui::shell {

namespace {

bool anyValue(const QString& value)
{
    // An empty value counts as absent, so "?id=" drops the parameter.
    return !value.isEmpty();
}

std::function<bool(const QString&)> only(const QString& accepted)
{
    // The accepted text is captured by value, so the closure outlives its argument.
    return [accepted](const QString& value) { return value == accepted; };
}

SearchParameter any(const char* name)
{
    return {QLatin1String(name), anyValue};
}

Route main(const char* pattern, QList<SearchParameter> search = {}, const char* permission = nullptr,
           const char* redirect = nullptr)
{
    return Route{QLatin1String(pattern),
                 Guard::SignedIn,
                 Layout::Main,
                 permission ? QLatin1String(permission) : QString(),
                 redirect ? QLatin1String(redirect) : QString(),
                 std::move(search)};
}

QList<Route> buildTable()
{
    QList<Route> table;
    const SearchParameter newFlag = any("new");
    // The sign-in route keeps mfa only when it is exactly "1".
    table << Route{QStringLiteral("/login"), Guard::PublicOnly, Layout::Bare, {}, {},
                   {{QStringLiteral("mfa"), only(QStringLiteral("1"))}}}
          << Route{QStringLiteral("/signup"), Guard::PublicOnly, Layout::Bare, {}, {}, {}}
          << Route{QStringLiteral("/setup"), Guard::PublicOnly, Layout::Bare, {}, {}, {}}
          << Route{QStringLiteral("/join"), Guard::None, Layout::Bare, {}, {}, {}}
          << main("/", {}, "dashboard.totals", "/sale/invoices") //
          << main("/customers", {newFlag})
          << main("/items", {{QStringLiteral("stock"), only(QStringLiteral("out-of-stock"))}, any("id"),
                             any("restock"), any("missing"), newFlag})
          << main("/inventory/count", {}, "stock.adjust")
          << main("/sale/invoices", {any("invoiceId"), newFlag}) //
          << main("/sale/estimates", {any("estimateId"), newFlag})
          << main("/sale/payment-in", {any("id")})
          << main("/sale/credit-notes", {{QStringLiteral("id"), [](const QString&) { return true; }}})
          << main("/purchase/invoices", {any("invoiceId"), newFlag})
          << main("/purchase/returns", {}, "stock.adjust")
          << main("/purchase/orders/new") //
          << main("/purchase/orders/$id")
          << main("/purchase/payment-out", {any("id")}) //
          << main("/purchase/expenses")
          << main("/cash-bank/accounts", {}, "banking.view") //
          << main("/cash-bank/cash")
          << main("/cash-bank/cheques", {}, "banking.view")
          << main("/cash-bank/loans", {}, "banking.view") //
          << main("/reports", {}, "reports.view");
    // Every report shares the reports.view permission and the default redirect.
    for (const char* report :
         {"/reports/sales/summary", "/reports/sales/register", "/reports/sales/items", "/reports/sales/customers",
          "/reports/purchases/summary", "/reports/purchases/register", "/reports/purchases/items",
          "/reports/purchases/suppliers", "/reports/customers/statement", "/reports/customers/receivables",
          "/reports/customers/payables", "/reports/customers/aging", "/reports/inventory/stock-summary",
          "/reports/inventory/movement", "/reports/inventory/low-stock", "/reports/inventory/expiry",
          "/reports/inventory/profitability", "/reports/financial/daybook", "/reports/financial/profit-loss",
          "/reports/financial/cash-flow", "/reports/financial/cash-movement", "/reports/financial/tax-summary"})
        table << main(report, {}, "reports.view");
    table << main("/settings");
    for (const char* business : {"/settings/company", "/settings/business-type", "/settings/tax"})
        table << main(business, {}, "settings.business", "/settings");
    for (const char* personal : {"/settings/profile", "/settings/preferences", "/settings/templates", "/settings/security"})
        table << main(personal);
    table << main("/settings/trash", {}, "trash.manage", "/settings")
          << main("/settings/backup", {}, "data.manage", "/settings")
          << main("/settings/team", {}, "team.manage", "/settings") //
          << main("/utilities")                                      //
          << main("/help")
          << Route{QStringLiteral("/pos"), Guard::SignedIn, Layout::Pos, {}, {},
                   {{QStringLiteral("tour"), only(QStringLiteral("1"))}}};
    return table;
}

} // namespace

bool Route::matches(const QString& path) const
{
    if (!pattern.contains(QLatin1Char('$')))
        return pattern == path;
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    // Splitting keeps empty segments: "/purchase/orders/7" gives "", "purchase", "orders", "7" and
    // matches "/purchase/orders/$id", while "/purchase/orders/" has four parts too but its empty
    // last one fails the "$" test below.
    if (want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char('$')) ? have[i].isEmpty() : want[i] != have[i])
            return false;
    }
    return true;
}

const QList<Route>& routeTable()
{
    // A function-local static, so the table is built once and the pointers findRoute returns stay
    // valid for the program's life.
    static const QList<Route> table = buildTable();
    return table;
}

const Route* findRoute(const QString& path)
{
    // Exact paths win over patterns (/purchase/orders/new before /purchase/orders/$id).
    const Route* patterned = nullptr;
    for (const Route& route : routeTable()) {
        if (route.pattern == path)
            return &route;
        // The scan goes on past a pattern match, since an exact pattern later in the table still
        // wins.
        if (!patterned && route.matches(path))
            patterned = &route;
    }
    return patterned;
}

} // namespace ui::shell

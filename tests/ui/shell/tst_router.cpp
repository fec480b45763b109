/*
 * Tests routing decisions and the sidebar against the real permission table. resolveLocation takes
 * a parsed location and a Visitor and returns where the visitor lands, the matched route (null for
 * an unknown path) and a tour flag. The data-driven cases cover sign-in guards, role-based home
 * pages, permission redirects, trailing slashes and which search parameters survive. Router is
 * exercised for history and registered screen factories. The sidebar test compares the ids a role
 * should lose with the ids visibleEntries drops from the full tree.
 */
#include "core/identity/member.h"
#include "ui/shell/router.h"
#include "ui/shell/sidebar_entries.h"

#include <QSignalSpy>
#include <QTest>

using ui::shell::Location;
using ui::shell::Resolution;
using ui::shell::Visitor;

namespace {

// Only the role name "none" makes a signed-out visitor, and it returns before can is set. Every
// other name becomes a member of one organisation.
Visitor visitorAs(const QString& role)
{
    Visitor visitor;
    visitor.signedIn = role != QLatin1String("none");
    if (!visitor.signedIn)
        return visitor;
    // The real permission table, for a member of that role ("bound-manager": a manager of one branch).
    core::identity::Member member;
    member.userId = QStringLiteral("u1");
    member.organisationId = QStringLiteral("org1");
    member.role = role == QLatin1String("bound-manager") ? QStringLiteral("manager") : role;
    if (role == QLatin1String("bound-manager"))
        member.branchId = QStringLiteral("b1");
    // The member is captured by value, so the predicate stays valid after this function returns.
    visitor.can = [member](const QString& key) { return core::identity::hasPermission(member, key); };
    return visitor;
}

} // namespace

class TestRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns are the role, the requested address and the path finally landed on. Redirects can
    // chain: a staff request for loans is sent home, and home then resolves to invoices, so only
    // the last path is compared.
    void guardsAndRedirects_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("landed");
        QTest::newRow("signed out anywhere goes to sign-in") << "none"
                                                             << "/items"
                                                             << "/login";
        QTest::newRow("signed out pos goes to sign-in") << "none"
                                                        << "/pos"
                                                        << "/login";
        QTest::newRow("signed out may set up") << "none"
                                               << "/setup"
                                               << "/setup";
        QTest::newRow("signed in sign-in page goes home") << "owner"
                                                          << "/login"
                                                          << "/";
        QTest::newRow("signed in set-up goes home") << "owner"
                                                    << "/setup?x=1"
                                                    << "/";
        QTest::newRow("owner sees the dashboard") << "owner"
                                                  << "/"
                                                  << "/";
        QTest::newRow("staff home is the invoices") << "staff"
                                                    << "/"
                                                    << "/sale/invoices";
        QTest::newRow("staff loans go home, then to invoices") << "staff"
                                                               << "/cash-bank/loans"
                                                               << "/sale/invoices";
        QTest::newRow("bound manager loans go to the dashboard") << "bound-manager"
                                                                 << "/cash-bank/loans"
                                                                 << "/";
        QTest::newRow("bound manager company settings go to settings") << "bound-manager"
                                                                       << "/settings/company"
                                                                       << "/settings";
        QTest::newRow("staff trash goes to settings") << "staff"
                                                      << "/settings/trash"
                                                      << "/settings";
        QTest::newRow("manager team goes to settings") << "manager"
                                                       << "/settings/team"
                                                       << "/settings";
        QTest::newRow("owner team stays") << "owner"
                                          << "/settings/team"
                                          << "/settings/team";
        QTest::newRow("unknown path stays") << "owner"
                                            << "/no/such/page"
                                            << "/no/such/page";
        QTest::newRow("order by id") << "owner"
                                     << "/purchase/orders/42"
                                     << "/purchase/orders/42";
        QTest::newRow("trailing slash") << "owner"
                                        << "/items/"
                                        << "/items";
    }
    void guardsAndRedirects()
    {
        QFETCH(QString, role);
        QFETCH(QString, requested);
        QFETCH(QString, landed);
        // Only the path is compared, so the search part of "/setup?x=1" and the trailing slash of
        // "/items/" do not affect the first check.
        const Resolution resolution = ui::shell::resolveLocation(Location::parse(requested), visitorAs(role));
        QCOMPARE(resolution.location.path, landed);
        // Only the unknown-path row expects a null route, so every redirect target in the table
        // must match a known route.
        QCOMPARE(resolution.route == nullptr, landed == QLatin1String("/no/such/page"));
    }

    void signInWithoutAnyAccountGoesToSetUp()
    {
        Visitor visitor = visitorAs(QStringLiteral("none"));
        // Signed out with no account: instead of the sign-in page, the visitor is sent to set-up.
        visitor.hasAccount = false;
        QCOMPARE(ui::shell::resolveLocation(Location::parse(QStringLiteral("/items")), visitor).location.path,
                 QStringLiteral("/setup"));
    }

    // Each route keeps its own accepted parameters, and some values are checked too: stock
    // survives only as out-of-stock and mfa only as 1. Unknown names are dropped while accepted
    // ones keep their order. An empty id is kept as given, and percent-encoding survives parse and
    // toString.
    void keepsOnlyAcceptedSearchParameters_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("kept");
        QTest::newRow("out-of-stock filter kept") << "/items?stock=out-of-stock"
                                                  << "/items?stock=out-of-stock";
        QTest::newRow("other stock filter dropped") << "/items?stock=low"
                                                    << "/items";
        QTest::newRow("unknown parameter dropped") << "/items?id=7&evil=1"
                                                   << "/items?id=7";
        QTest::newRow("invoice id kept") << "/sale/invoices?invoiceId=abc&new=1"
                                         << "/sale/invoices?invoiceId=abc&new=1";
        QTest::newRow("sign-in mfa only when 1") << "/login?mfa=2"
                                                 << "/login";
        QTest::newRow("sign-in mfa 1") << "/login?mfa=1"
                                       << "/login?mfa=1";
        QTest::newRow("credit note id read as given") << "/sale/credit-notes?id="
                                                      << "/sale/credit-notes?id=";
        QTest::newRow("encoded value") << "/customers?new=a%20b"
                                       << "/customers?new=a%20b";
    }
    void keepsOnlyAcceptedSearchParameters()
    {
        QFETCH(QString, requested);
        QFETCH(QString, kept);
        Visitor visitor = visitorAs(kept.startsWith(QStringLiteral("/login")) ? QStringLiteral("none")
                                                                              : QStringLiteral("owner"));
        QCOMPARE(ui::shell::resolveLocation(Location::parse(requested), visitor).location.toString(), kept);
    }

    void posTourOpensOnceAndLeavesAPlainAddress()
    {
        // tour=1 sets openTour and is taken out of the address. tour=2 does not set it.
        const Resolution tour = ui::shell::resolveLocation(Location::parse(QStringLiteral("/pos?tour=1")),
                                                           visitorAs(QStringLiteral("staff")));
        QVERIFY(tour.openTour);
        QCOMPARE(tour.location.toString(), QStringLiteral("/pos"));
        // The POS address resolves to a route with the POS layout.
        QCOMPARE(tour.route->layout, ui::shell::Layout::Pos);
        QVERIFY(!ui::shell::resolveLocation(Location::parse(QStringLiteral("/pos?tour=2")),
                                            visitorAs(QStringLiteral("owner")))
                     .openTour);
    }

    void keepsHistoryAndBuildsRegisteredScreens()
    {
        ui::shell::Router router;
        router.setVisitor([] { return visitorAs(QStringLiteral("owner")); });
        // Only /items gets a factory, so /customers must have no screen even after it was visited.
        router.registerScreen(QStringLiteral("/items"), [](const Location&) { return new QWidget; });
        QSignalSpy navigated(&router, &ui::shell::Router::navigated);
        router.navigate(QStringLiteral("/items"));
        router.navigate(QStringLiteral("/customers?new=1"));
        // Each navigate call emits navigated once.
        QCOMPARE(navigated.count(), 2);
        QVERIFY(router.screenFor(ui::shell::findRoute(QStringLiteral("/items"))));
        QVERIFY(!router.screenFor(ui::shell::findRoute(QStringLiteral("/customers"))));
        QVERIFY(router.canGoBack());
        // Going back moves to /items, the first entry, after which there is nothing left to go
        // back to.
        router.back();
        QCOMPARE(router.current().path, QStringLiteral("/items"));
        QVERIFY(!router.canGoBack());
        router.back(); // nothing before the first place
        QCOMPARE(router.current().path, QStringLiteral("/items"));
    }

    void sidebarShowsWhatTheMemberMaySee_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("owner sees everything") << "owner" << QStringList();
        QTest::newRow("staff") << "staff"
                               << QStringList({"dashboard", "reports", "bank-accounts", "cheques", "loans",
                                               "purchase-returns"});
        QTest::newRow("bound manager")
            << "bound-manager" << QStringList({"bank-accounts", "cheques", "loans"});
    }
    void sidebarShowsWhatTheMemberMaySee()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, hidden);
        // Flattens the tree depth-first into a list of ids. walk is a std::function captured by
        // reference, so the lambda can call itself for each entry's children.
        auto ids = [](const QList<ui::shell::SidebarEntry>& entries) {
            QStringList all;
            std::function<void(const QList<ui::shell::SidebarEntry>&)> walk = [&](const auto& list) {
                for (const auto& entry : list) {
                    all.append(entry.id);
                    walk(entry.children);
                }
            };
            walk(entries);
            return all;
        };
        const QStringList everything = ids(ui::shell::mainSidebarEntries());
        const QStringList visible =
            ids(ui::shell::visibleEntries(ui::shell::mainSidebarEntries(), visitorAs(role).can));
        // The ids in the full tree but not in the visible one. Both lists are sorted so order
        // plays no part in the comparison.
        QStringList missing;
        for (const QString& id : everything) {
            if (!visible.contains(id))
                missing.append(id);
        }
        missing.sort();
        hidden.sort();
        QCOMPARE(missing, hidden);
        // A parent keeps its remaining children: cash-bank stays for staff with cash in hand.
        QVERIFY(visible.contains(QStringLiteral("cash-bank")));
        QVERIFY(visible.contains(QStringLiteral("cash-in-hand")));
        // A nested path maps to the child entry "loans", not its parent "cash-bank", and "/" maps
        // to "dashboard".
        QCOMPARE(ui::shell::activeEntryId(ui::shell::mainSidebarEntries(), QStringLiteral("/")),
                 QStringLiteral("dashboard"));
        QCOMPARE(
            ui::shell::activeEntryId(ui::shell::mainSidebarEntries(), QStringLiteral("/cash-bank/loans")),
            QStringLiteral("loans"));
    }
};

// QTEST_MAIN is used because the router test builds QWidget screens.
QTEST_MAIN(TestRouter)
#include "tst_router.moc"

/*
 * Runs the whole application window against a temporary database and drives it with keys and
 * clicks as a person would. It covers first-run account setup, sign-in and sign-out, branches and
 * staff roles, the collapsed sidebar and its flyouts, placeholder screens, toasts over dialogs,
 * the unsaved-changes question and the startup error screen. Each test gets a fresh database in
 * init and builds its window through start(). createAccount and skipBusinessSetup carry a new
 * window from the setup page to the signed-in layout by polling the current path with long
 * timeouts. Screenshots are written only when the screenshot folder variable is set.
 */
#include "core/data/adapter.h"
#include "core/identity/auth_store.h"
#include "core/identity/branches.h"
#include "core/identity/organisation_context.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/auth/sign_in_page.h"
#include "ui/inventory/item_form_dialog.h"
#include "ui/inventory/items_page.h"
#include "ui/settings/business_setup_page.h"
#include "ui/settings/company_settings_page.h"
#include "ui/settings/team_settings_page.h"
#include "ui/shell/app_root.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/splash_screen.h"
#include "ui/shell/startup_error_page.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/unsaved_changes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using ui::shell::AppRoot;

// The interface from the first pixel to the first screen, as a person drives it.
class TestAppRoot : public QObject
{
    Q_OBJECT

private:
    // A temporary database and device, replaced in init and dropped in cleanup, so every test
    // begins as a first run unless it writes to the database itself.
    std::unique_ptr<support::TempDatabase> m_fixture;

    // Builds and shows a window on the fixture's database. The last argument supplies the location
    // for the safety copy, Downloads/copy.db inside the fixture, which
    // aFailedStartShowsTheErrorScreen blocks. Calling this twice on one fixture stands for a
    // restart.
    std::unique_ptr<AppRoot> start()
    {
        const QString copies = m_fixture->file(QStringLiteral("Downloads/copy.db"));
        auto root = std::make_unique<AppRoot>(m_fixture->db(), m_fixture->device(), nullptr,
                                              [copies] { return copies; });
        root->resize(900, 640);
        root->show();
        return root;
    }

    // Fills the first-run form the way a person would and waits for the home screen.
    static bool createAccount(AppRoot& root)
    {
        // Returns false instead of failing so the caller's QVERIFY reports it; the setup page is
        // given up to 20 seconds to appear.
        if (!QTest::qWaitFor([&] { return root.currentPath() == QLatin1String("/setup"); }, 20000))
            return false;
        auto* setup = qobject_cast<ui::auth::SetupPage*>(root.currentPage());
        setup->nameField()->setText(QStringLiteral("Ravi Hardware"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        // Success needs both the move to / within 30 seconds and a finished business-setup skip;
        // && stops at the first failure.
        return QTest::qWaitFor([&] { return root.currentPath() == QLatin1String("/"); }, 30000) &&
               skipBusinessSetup(root);
    }

    // A new owner is first asked what kind of business this is; these tests answer "Skip for now".
    static bool skipBusinessSetup(AppRoot& root)
    {
        auto* form = qobject_cast<ui::settings::BusinessSetupPage*>(root.currentPage());
        // When no business form is showing there is nothing to skip, and that counts as success.
        if (!form)
            return true;
        QTest::mouseClick(form->skipButton(), Qt::LeftButton);
        // Done once the signed-in layout exists and another page has replaced the form, within 5
        // seconds.
        return QTest::qWaitFor([&] { return root.mainLayout() && root.currentPage() != form; }, 5000);
    }

    static void shoot(QWidget* widget, const QString& name)
    {
        // With the variable unset or empty the grab is skipped, so screenshots never change a
        // test's result.
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (!folder.isEmpty())
            widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    // Applies the default theme once; tests that switch themes restore it with the same call.
    void initTestCase() { ui::shell::applyTheme(*qApp); }
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void firstRunSignInAndSignOut()
    {
        auto root = start();
        // The splash is visible straight after show, before preparation has finished.
        QVERIFY(root->splash()->isVisible());
        shoot(root.get(), QStringLiteral("splash"));
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/setup"), 20000);

        auto* setup = qobject_cast<ui::auth::SetupPage*>(root->currentPage());
        QVERIFY(setup);
        // Focus starts in the name field, and each Tab moves it on to the password and then the
        // confirm field, so focusWidget always names the field being typed into.
        QTRY_COMPARE(QApplication::focusWidget(), setup->nameField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Asha General Store"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Three characters are one short of the four-character minimum, so the form stays on setup
        // and shows this error.
        QCOMPARE(setup->errorText(), QStringLiteral("Password must be at least 4 characters"));
        shoot(root.get(), QStringLiteral("setup-error"));
        setup->passwordField()->setText(QStringLiteral("abcd"));
        setup->confirmField()->setText(QStringLiteral("abcd"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/"), 30000);
        // The welcome message sits in the toast overlay's message list after the move to /.
        QVERIFY(root->toasts()->messages().contains(QStringLiteral("Account created! Welcome to Korvane.")));
        QVERIFY(skipBusinessSetup(*root));
        auto* greeting = root->currentPage()->findChild<QLabel*>(QStringLiteral("pageTitle"));
        QCOMPARE(greeting->text(), QStringLiteral("Signed in as Asha General Store"));
        shoot(root.get(), QStringLiteral("home"));

        // A restart opens signed in.
        root.reset();
        // The old window is destroyed before a new one is built on the same database, so landing
        // on / shows that the signed-in state was stored.
        root = start();
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/"), 20000);

        // Sign out, then the password alone signs in again.
        QVERIFY(root->mainLayout());
        // Signing out removes the signed-in layout at once and leaves the person on /login with a
        // toast.
        root->mainLayout()->sidebar()->findChild<QPushButton*>(QStringLiteral("sidebarSignOut"))->click();
        QVERIFY(!root->mainLayout());
        QCOMPARE(root->currentPath(), QStringLiteral("/login"));
        QVERIFY(root->toasts()->messages().contains(QStringLiteral("Signed out successfully")));
        auto* signIn = qobject_cast<ui::auth::SignInPage*>(root->currentPage());
        QVERIFY(signIn);
        // Signing in again asks only for the password, and that field gets focus.
        QTRY_COMPARE(QApplication::focusWidget(), signIn->passwordField());
        // "abce" differs from the "abcd" set above, so the sign-in is refused.
        QTest::keyClicks(signIn->passwordField(), QStringLiteral("abce"));
        QTest::keyClick(signIn->passwordField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(signIn->errorText(), QStringLiteral("Invalid password"), 30000);
        shoot(root.get(), QStringLiteral("sign-in-error"));
        signIn->passwordField()->setText(QStringLiteral("abcd"));
        QTest::keyClick(signIn->passwordField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/"), 30000);
        QVERIFY(root->toasts()->messages().contains(QStringLiteral("Welcome back!")));

        // Guards: a signed-in visitor of /login lands on /.
        root->navigate(QStringLiteral("/login"));
        // A signed-in visit to /login is turned back to / without showing the sign-in page.
        QCOMPARE(root->currentPath(), QStringLiteral("/"));
    }

    void ownerManagesBranchesAndStaffSeesLess()
    {
        auto root = start();
        QVERIFY(createAccount(*root));
        ui::shell::Sidebar* sidebar = root->mainLayout()->sidebar();
        QCOMPARE(sidebar->activeId(), QStringLiteral("dashboard"));
        // With only the main branch, the selector stays hidden.
        QVERIFY(!sidebar->branchSelector()->isVisible());

        // Team page: a branch typed in lower case is stored in capitals, then the selector appears.
        sidebar->entryButton(QStringLiteral("settings"))->click();
        QCOMPARE(root->currentPath(), QStringLiteral("/settings"));
        // The team settings page is opened by path rather than from the settings screen.
        root->navigate(QStringLiteral("/settings/team"));
        auto* team = qobject_cast<ui::settings::TeamSettingsPage*>(root->currentPage());
        QVERIFY(team);
        // Submit is disabled while the branch fields are empty.
        QVERIFY(!team->submitButton()->isEnabled());
        QTest::keyClicks(team->nameField(), QStringLiteral("North"));
        QTest::keyClicks(team->codeField(), QStringLiteral("n1"));
        // The code field upper-cases as it is typed, so "n1" reads "N1".
        QCOMPARE(team->codeField()->text(), QStringLiteral("N1"));
        QVERIFY(team->submitButton()->isEnabled());
        QTest::keyClick(team->codeField(), Qt::Key_Return);
        QVERIFY(root->toasts()->messages().contains(QStringLiteral("Branch added")));
        // Two rows: the main branch made with the account, listed first, then the new one.
        QCOMPARE(team->branchList()->count(), 2);
        QCOMPARE(team->branchList()->item(0)->text(), QStringLiteral("Main (MAIN)"));
        QCOMPARE(team->branchList()->item(1)->text(), QStringLiteral("North (N1)"));
        QTRY_VERIFY(sidebar->branchSelector()->isVisible());
        // Three entries: All branches at index 0, followed by the two branches.
        QCOMPARE(sidebar->branchSelector()->count(), 3);
        QCOMPARE(sidebar->branchSelector()->itemText(0), QStringLiteral("All branches"));
        shoot(root.get(), QStringLiteral("team"));

        // Choosing the main branch stamps new records with no branch.
        sidebar->branchSelector()->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so it is emitted by hand for the sidebar
        // to react; index 1 is the main branch.
        Q_EMIT sidebar->branchSelector()->activated(1);
        // For the main branch, the active branch id equals the organisation id and writeBranch
        // gives nothing, which is what leaves new records without a branch.
        QCOMPARE(root->organisation()->activeBranchId(), root->organisation()->organisationId());
        QVERIFY(!root->organisation()->writeBranch());

        // A staff member: fewer entries, and / leads to the sale invoices.
        core::identity::Member staff = *root->organisation()->member();
        // A copy of the current member with only the role changed; passing it to setMember
        // triggers a rebuild of the layout.
        staff.role = QStringLiteral("staff");
        root->organisation()->setMember(staff);
        // The rebuilt layout has a new sidebar, so the old pointer is stale. The test waits for a
        // different sidebar and fetches it again.
        QTRY_VERIFY(root->mainLayout() && root->mainLayout()->sidebar() != sidebar);
        sidebar = root->mainLayout()->sidebar();
        QVERIFY(!sidebar->entryButton(QStringLiteral("dashboard")));
        QVERIFY(!sidebar->entryButton(QStringLiteral("loans")));
        QVERIFY(sidebar->entryButton(QStringLiteral("cash-in-hand")));
        root->navigate(QStringLiteral("/"));
        // For staff, / redirects to sale invoices, and so does a screen they may not see, such as
        // loans.
        QCOMPARE(root->currentPath(), QStringLiteral("/sale/invoices"));
        root->navigate(QStringLiteral("/cash-bank/loans"));
        QCOMPARE(root->currentPath(), QStringLiteral("/sale/invoices"));
        // The sale invoices screen stands there.
        QCOMPARE(root->currentPage()->objectName(), QStringLiteral("invoicesPage"));
    }

    void layoutsLookRight_data()
    {
        // Each row gives a theme name, a window size and whether to collapse the sidebar by hand.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("light-800") << "light" << QSize(800, 600) << false;
        QTest::newRow("dark-800") << "dark" << QSize(800, 600) << false;
        QTest::newRow("light-1366") << "light" << QSize(1366, 800) << false;
        QTest::newRow("dark-1366-collapsed") << "dark" << QSize(1366, 800) << true;
        QTest::newRow("light-hd") << "light" << QSize(1920, 1080) << false;
        QTest::newRow("dark-hd-collapsed") << "dark" << QSize(1920, 1080) << true;
        // 760 is within the 767-pixel limit, so this row checks the automatic collapse.
        QTest::newRow("narrow") << "light" << QSize(760, 600) << false;
    }
    void layoutsLookRight()
    {
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        QFETCH(bool, collapsed);
        ui::shell::applyTheme(*qApp, ui::shell::themeFor(theme));
        auto root = start();
        // Resized before the account is made, so the layout is first built at this size.
        root->resize(size);
        QVERIFY(createAccount(*root));
        ui::shell::Sidebar* sidebar = root->mainLayout()->sidebar();
        // A window 767 pixels wide or narrower keeps the sidebar collapsed.
        QCOMPARE(sidebar->isCollapsed(), size.width() <= 767);
        // Rows that ask for a collapsed sidebar at a wide size collapse it by hand after the
        // automatic check.
        if (collapsed)
            sidebar->setCollapsed(true);
        sidebar->entryButton(QStringLiteral("sale"))->click();
        // When expanded, clicking sale must show its invoices entry; a collapsed sidebar is exempt
        // from this check.
        QVERIFY(sidebar->visibleIds().contains(QStringLiteral("sale-invoices")) || sidebar->isCollapsed());
        shoot(root.get(), QStringLiteral("layout-") + QString::fromLatin1(QTest::currentDataTag()));
        // The not-found page with its focused main button, which keeps its fill.
        root->navigate(QStringLiteral("/no/such/page"));
        // Focusing the home button puts its focused look into the screenshot, and processEvents
        // lets the repaint happen before the grab.
        if (auto* home = root->currentPage()->findChild<QPushButton*>(QStringLiteral("home")))
            home->setFocus();
        QApplication::processEvents();
        shoot(root.get(), QStringLiteral("notfound-") + QString::fromLatin1(QTest::currentDataTag()));
        // The branch selector's list, open: readable in either theme.
        if (!sidebar->isCollapsed()) {
            // Adds a second branch directly through the data layer so that the selector becomes
            // visible.
            QVERIFY(core::identity::branches::create(*root->adapter(), root->organisation()->organisationId(),
                                                     QStringLiteral("North"), QStringLiteral("N1"))
                        .ok());
            QComboBox* selector = sidebar->branchSelector();
            // This block runs only with an expanded sidebar; it waits for the selector to appear
            // after the new branch.
            QTRY_VERIFY(selector->isVisible());
            selector->showPopup();
            QTRY_VERIFY(selector->view()->isVisible());
            QApplication::processEvents();
            const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
            if (!folder.isEmpty()) {
                // The open list is its own top-level window, so the grab comes from the view's
                // window rather than the main window.
                selector->view()->window()->grab().save(folder + QStringLiteral("/branch-popup-") +
                                                        QString::fromLatin1(QTest::currentDataTag()) +
                                                        QStringLiteral(".png"));
            }
            // The list's text stands out from its background.
            const QPalette colours = selector->view()->palette();
            // QColor lightness runs from 0 to 255, and a gap of more than 100 between text and
            // base passes. For example, white text (255) on a base of lightness 40 gives 215. The
            // failure message prints the gap.
            const int contrast =
                qAbs(colours.color(QPalette::Text).lightness() - colours.color(QPalette::Base).lightness());
            QVERIFY2(contrast > 100, qPrintable(QString::number(contrast)));
            selector->hidePopup();
        }
        // Restores the default theme so later rows and tests do not inherit this row's theme.
        ui::shell::applyTheme(*qApp);
    }

    void aFailedStartShowsTheErrorScreen()
    {
        // An old file that needs a safety copy, and nowhere to put it.
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("CREATE TABLE customers (id TEXT PRIMARY KEY NOT NULL)"));
        // A plain file named Downloads occupies the name start() needs as a folder for the safety
        // copy, so the copy cannot be written.
        QFile blocker(m_fixture->file(QStringLiteral("Downloads")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        auto root = start();
        // Records the reload request that Try again should emit.
        QSignalSpy reload(root.get(), &AppRoot::reloadRequested);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ui::shell::StartupErrorPage*>(root->currentPage()), 20000);
        auto* page = qobject_cast<ui::shell::StartupErrorPage*>(root->currentPage());
        // The error names the failed copy, and there is no sign-out button because no one is
        // signed in.
        QVERIFY(page->message().startsWith(QStringLiteral("Korvane could not save a copy of your data")));
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(),
                 QStringLiteral("Initialization Error"));
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("signOut")));
        shoot(root.get(), QStringLiteral("startup-error"));

        // The file opened, so the data can be copied out: to a folder that does not exist, refused...
        QVERIFY(page->exportButton());
        // The file picker is replaced by a function that returns a path, so no file dialog opens.
        page->setFilePicker([this] { return m_fixture->file(QStringLiteral("no/such/folder/data.db")); });
        page->exportButton()->click();
        // A target folder that does not exist is refused with advice to pick another place.
        QCOMPARE(page->exportStatus(),
                 QStringLiteral(
                     "Your data could not be saved. Try another folder, such as Documents or a USB drive."));
        // ...then to a real place, whole and readable.
        const QString target = m_fixture->file(QStringLiteral("rescued.db"));
        page->setFilePicker([target] { return target; });
        page->exportButton()->click();
        // The success message shows the path with the platform's native separators.
        QCOMPARE(page->exportStatus(),
                 QStringLiteral("Your data was saved to ") + QDir::toNativeSeparators(target));
        {
            // Opens the exported file from a folder function and a file name; the enclosing block
            // closes it again before the test goes on.
            host::Database rescued([folder = QFileInfo(target).absolutePath()](QString*) { return folder; },
                                   QStringLiteral("rescued.db"));
            // The rescued copy holds the customers table made before start: one match in
            // sqlite_master.
            QCOMPARE(support::mustQuery(
                         rescued, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'customers'"))
                         .size(),
                     1);
        }

        // Return on Try again emits reloadRequested exactly once.
        QTest::keyClick(page->findChild<QPushButton*>(QStringLiteral("tryAgain")), Qt::Key_Return);
        QCOMPARE(reload.count(), 1);
    }

    void aFileThatCannotOpenOffersNoExport()
    {
        // The folder function reports an error and returns an empty path, so the database never
        // opens and there is nothing to export.
        host::Database unopenable([](QString* error) {
            *error = QStringLiteral("The data folder cannot be made");
            return QString();
        });
        // The window is built on the stack with the failing database and the fixture's device.
        AppRoot root(unopenable, m_fixture->device());
        root.show();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ui::shell::StartupErrorPage*>(root.currentPage()), 20000);
        auto* page = qobject_cast<ui::shell::StartupErrorPage*>(root.currentPage());
        // Neither the accessor nor a button with that object name exists on this page.
        QVERIFY(!page->exportButton());
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("exportData")));
    }

    // A failed account check at start leaves the person signed out, on the sign-in page with the reason.
    void aFailedAccountCheckShowsTheSignInPage()
    {
        {
            // The first window signs up and is destroyed at the end of this block, leaving a
            // stored account.
            auto root = start();
            QVERIFY(createAccount(*root));
        }
        // Reading an account now fails: a column that cannot be computed.
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("ALTER TABLE local_users ADD COLUMN unreadable AS (json_extract('{', '$'))"));
        // A new window now fails while reading the account, because every read of the new
        // generated column evaluates json_extract on malformed JSON.
        auto root = start();
        // The failure does not stop start-up; it ends on /login.
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/login"), 20000);
        auto* signIn = qobject_cast<ui::auth::SignInPage*>(root->currentPage());
        QVERIFY(signIn);
        auto* error = signIn->findChild<QLabel*>(QStringLiteral("errorBox"));
        QVERIFY(error && error->isVisibleTo(signIn));
        // The visible error box passes on the database's message, which mentions JSON from the bad
        // column.
        QVERIFY(error->text().contains(QStringLiteral("JSON"), Qt::CaseInsensitive));
    }

    // The window's first picture is the splash: a database that is ready before anything was drawn still
    // leaves the first screen until the splash is on screen, and the splash then gives way as before.
    void theSplashIsDrawnBeforeTheFirstScreen()
    {
        // Counts the paint events that reach the splash; returning false lets every paint go
        // through.
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } splashPaints;
        auto root = start();
        root->splash()->installEventFilter(&splashPaints);
        // findChild returns the first future watcher under the window, which this test uses as the
        // start-up preparation.
        auto* preparation = root->findChild<QFutureWatcherBase*>();
        QVERIFY(preparation);
        preparation->waitForFinished(); // ready before the event loop has drawn anything
        // -1 means that no navigation has happened yet. The first navigated signal records how
        // many times the splash had painted by then, and later signals leave the count alone.
        int paintsBeforeFirstScreen = -1;
        connect(root.get(), &AppRoot::navigated, this, [&] {
            if (paintsBeforeFirstScreen < 0)
                paintsBeforeFirstScreen = splashPaints.paints;
        });
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/setup"), 20000);
        // A count of zero would mean that the first screen was built before the splash was ever
        // painted.
        QVERIFY2(paintsBeforeFirstScreen > 0, "the first screen was built before the splash was drawn");
        QVERIFY(!root->splash()->isVisible());
    }

    // While the business questions are pending they stand in for every signed-in screen, the point of
    // sale too.
    void theBusinessSetUpCoversThePointOfSale()
    {
        auto root = start();
        // Same steps as createAccount, stopping before the business form is skipped.
        QVERIFY(QTest::qWaitFor([&] { return root->currentPath() == QLatin1String("/setup"); }, 20000));
        auto* setup = qobject_cast<ui::auth::SetupPage*>(root->currentPage());
        setup->nameField()->setText(QStringLiteral("Ravi Hardware"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ui::settings::BusinessSetupPage*>(root->currentPage()), 30000);
        // The name given for the account is offered as the business name.
        auto* form = qobject_cast<ui::settings::BusinessSetupPage*>(root->currentPage());
        // The form's name field is prefilled with the name given on the setup page.
        QCOMPARE(form->nameField()->text(), QStringLiteral("Ravi Hardware"));
        // The address changes to /pos, but the business form remains the page.
        root->navigate(QStringLiteral("/pos"));
        QCOMPARE(root->currentPath(), QStringLiteral("/pos"));
        QVERIFY(qobject_cast<ui::settings::BusinessSetupPage*>(root->currentPage()));
    }

    // Collapsed, the sidebar is a column of icons named by their tooltips; a group opens beside it.
    void theCollapsedSidebarShowsIconsAndFlyouts()
    {
        auto root = start();
        root->resize(1200, 800);
        QVERIFY(createAccount(*root));
        ui::shell::Sidebar* sidebar = root->mainLayout()->sidebar();
        sidebar->setCollapsed(true);
        // Every visible entry must lose its text and keep an icon and a tooltip; the entry's id
        // names it in a failure message.
        for (const QString& id : sidebar->visibleIds()) {
            QPushButton* button = sidebar->entryButton(id);
            QVERIFY2(button->text().isEmpty(), qPrintable(id));
            QVERIFY2(!button->icon().isNull(), qPrintable(id));
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(id));
        }
        // The tooltip carries the label that the collapsed button no longer shows.
        QCOMPARE(sidebar->entryButton(QStringLiteral("items"))->toolTip(), QStringLiteral("Items"));
        QVERIFY(!sidebar->collapseButton()->icon().isNull());

        sidebar->entryButton(QStringLiteral("sale"))->click();
        // Clicking a group while collapsed opens a flyout menu beside the sidebar instead of
        // expanding the group.
        QTRY_VERIFY(sidebar->flyout() && sidebar->flyout()->isVisible());
        QStringList children;
        for (QAction* action : sidebar->flyout()->actions()) {
            // Actions without an object name are left out, so only the group's entries are
            // compared, in order.
            if (!action->objectName().isEmpty())
                children << action->objectName();
        }
        QCOMPARE(children,
                 QStringList({QStringLiteral("sale-invoices"), QStringLiteral("sale-estimates"),
                              QStringLiteral("sale-payment-in"), QStringLiteral("sale-credit-notes")}));
        shoot(root.get(), QStringLiteral("sidebar-flyout"));
        // Triggering an entry from the flyout navigates and leaves the sidebar collapsed.
        sidebar->flyout()->findChild<QAction*>(QStringLiteral("sale-estimates"))->trigger();
        QCOMPARE(root->currentPath(), QStringLiteral("/sale/estimates"));
        QVERIFY(sidebar->isCollapsed());
    }

    // A sidebar entry whose screen is not built yet opens a calm page inside the layout, the sidebar
    // beside it, so the person goes on with a click; the point of sale too.
    void screensNotBuiltYetWaitInTheLayout_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("credit notes") << "sale"
                                      << "sale-credit-notes"
                                      << "/sale/credit-notes"
                                      << "Credit Notes is coming soon";
        // An empty group marks a top-level entry that needs no group opened first.
        QTest::newRow("utilities") << ""
                                   << "utilities"
                                   << "/utilities"
                                   << "Utilities is coming soon";
        QTest::newRow("point of sale") << ""
                                       << "pos"
                                       << "/pos"
                                       << "POS is coming soon";
    }
    void screensNotBuiltYetWaitInTheLayout()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QString, path);
        QFETCH(QString, title);
        auto root = start();
        root->resize(1366, 768);
        QVERIFY(createAccount(*root));
        ui::shell::Sidebar* sidebar = root->mainLayout()->sidebar();
        // The group is clicked open only when the entry is not already showing.
        if (!group.isEmpty() && !sidebar->entryButton(entry)->isVisible())
            QTest::mouseClick(sidebar->entryButton(group), Qt::LeftButton);
        QTRY_VERIFY(sidebar->entryButton(entry)->isVisible());
        // Clicking the entry leads to its path even though no real screen exists there yet.
        QTest::mouseClick(sidebar->entryButton(entry), Qt::LeftButton);
        QCOMPARE(root->currentPath(), path);

        QWidget* page = root->currentPage();
        QCOMPARE(page->objectName(), QStringLiteral("comingSoon"));
        // The placeholder has no bigCode label, and its title names the entry.
        QVERIFY(!page->findChild<QLabel*>(QStringLiteral("bigCode")));
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), title);
        // Inside the layout: the sidebar is there and marks the entry.
        QVERIFY(root->mainLayout() && root->mainLayout()->isVisible());
        // The layout and its sidebar stay the same objects, and the sidebar highlights the entry.
        QCOMPARE(root->mainLayout()->sidebar(), sidebar);
        QVERIFY(sidebar->isVisible());
        QCOMPARE(sidebar->activeId(), entry);
        // Shoots the placeholder in both themes, then restores the default theme.
        for (const char* theme : {"light", "dark"}) {
            ui::shell::applyTheme(*qApp, ui::shell::themeFor(QLatin1String(theme)));
            QApplication::processEvents();
            shoot(root.get(), QStringLiteral("coming-%1-%2").arg(entry, QLatin1String(theme)));
        }
        ui::shell::applyTheme(*qApp);

        // Its button leads home; the sidebar leads anywhere.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("home")), Qt::LeftButton);
        // The placeholder's home button goes to /.
        QCOMPARE(root->currentPath(), QStringLiteral("/"));
        // Back on the placeholder, a sidebar entry still navigates elsewhere.
        root->navigate(path);
        QTest::mouseClick(sidebar->entryButton(QStringLiteral("items")), Qt::LeftButton);
        QCOMPARE(root->currentPath(), QStringLiteral("/items"));
        // An address nobody leads to is still not found.
        root->navigate(QStringLiteral("/no/such/page"));
        // An unknown address still reaches the notFound page, not the placeholder.
        QCOMPARE(root->currentPage()->objectName(), QStringLiteral("notFound"));
    }

    // An error toast raised while a form is open shows on the form, not hidden behind it.
    void toastsShowAboveAnOpenDialog()
    {
        auto root = start();
        root->resize(1366, 768);
        QVERIFY(createAccount(*root));
        // The items page is opened by path once the account exists.
        root->navigate(QStringLiteral("/items"));
        auto* page = qobject_cast<ui::inventory::ItemsPage*>(root->currentPage());
        QVERIFY(page);
        QString shownOnForm;
        bool inView = false;
        // openForm runs the form as a modal dialog and returns only after it closes. This
        // zero-delay timer therefore fires inside the dialog's loop, where the checks run, and the
        // results are read after openForm returns.
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<ui::inventory::ItemFormDialog*>(QApplication::activeModalWidget());
            if (!form)
                return;
            QVERIFY(!form->submit()); // no name: refused with an error toast
            // For each visible toast label on the form, keeps its text and whether its rectangle,
            // mapped into the form's coordinates, lies wholly inside the form.
            for (QLabel* toast : form->findChildren<QLabel*>(QStringLiteral("toast"))) {
                if (toast->isVisible()) {
                    shownOnForm = toast->text();
                    inView = form->rect().contains(QRect(toast->mapTo(form, QPoint()), toast->size()));
                }
            }
            for (const char* theme : {"dark", "light"}) {
                ui::shell::applyTheme(*qApp, ui::shell::themeFor(QLatin1String(theme)));
                QApplication::processEvents();
                shoot(form, QStringLiteral("toast-on-dialog-") + QLatin1String(theme));
            }
            // Closing the form lets openForm return to the checks below.
            form->done(QDialog::Rejected);
        });
        page->openForm(false);
        // An empty text would mean the timer found no form or no visible toast on it.
        QVERIFY(!shownOnForm.isEmpty());
        QVERIFY(inView);
        // The same message also reached the window's toast list; joining with | allows one
        // substring check across all messages.
        QVERIFY(root->toasts()->messages().join(QLatin1Char('|')).contains(shownOnForm));
    }

    // Leaving a page with unsaved edits asks; Cancel stays, Save writes and goes on.
    void leavingUnsavedEditsAsks()
    {
        auto root = start();
        root->resize(1200, 800);
        QVERIFY(createAccount(*root));
        root->navigate(QStringLiteral("/settings/company"));
        auto* company = qobject_cast<ui::settings::CompanySettingsPage*>(root->currentPage());
        QVERIFY(company);
        // Waits until Save is enabled before navigating away.
        QTRY_VERIFY(company->saveButton()->isEnabled());
        // Nothing typed: no question.
        root->navigate(QStringLiteral("/settings"));
        // With nothing edited, leaving goes ahead without a question.
        QCOMPARE(root->currentPath(), QStringLiteral("/settings"));
        root->navigate(QStringLiteral("/settings/company"));
        // Coming back builds a new page, so the pointer is fetched again before the city is typed.
        company = qobject_cast<ui::settings::CompanySettingsPage*>(root->currentPage());
        QTRY_VERIFY(company->saveButton()->isEnabled());
        company->field(QStringLiteral("addressCity"))->setText(QStringLiteral("Multan"));

        // Schedules a click on the named button of the unsaved-changes dialog. The zero-delay
        // timer fires once that dialog's modal loop is running, so answer is called before the
        // click that raises the question.
        const auto answer = [this](const QString& button) {
            QTimer::singleShot(0, this, [button] {
                if (auto* dialog =
                        qobject_cast<ui::widgets::UnsavedChangesDialog*>(QApplication::activeModalWidget()))
                    dialog->findChild<QPushButton*>(button)->click();
            });
        };
        ui::shell::Sidebar* sidebar = root->mainLayout()->sidebar();
        const QString activeBefore = sidebar->activeId();
        // The active sidebar entry is noted first so it can be compared after the cancelled move.
        answer(QStringLiteral("unsavedCancel"));
        sidebar->entryButton(QStringLiteral("items"))->click();
        // Cancel keeps the path, the same page object, the typed city and the highlighted sidebar
        // entry.
        QCOMPARE(root->currentPath(), QStringLiteral("/settings/company"));
        QCOMPARE(root->currentPage(), company);
        QCOMPARE(company->field(QStringLiteral("addressCity"))->text(), QStringLiteral("Multan"));
        QCOMPARE(sidebar->activeId(), activeBefore);

        // Save writes the edit to company_settings and then lets the move to /items go on.
        answer(QStringLiteral("unsavedSave"));
        sidebar->entryButton(QStringLiteral("items"))->click();
        // Reading the table directly shows that the city was written, not just kept in the form.
        QCOMPARE(root->currentPath(), QStringLiteral("/items"));
        QCOMPARE(
            support::mustQuery(m_fixture->db(), QStringLiteral("SELECT address_city FROM company_settings"))
                .first()
                .value(u"address_city")
                .toString(),
            QStringLiteral("Multan"));
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"

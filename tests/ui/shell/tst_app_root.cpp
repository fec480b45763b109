#include "core/data/adapter.h"
#include "core/identity/auth_store.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/auth/sign_in_page.h"
#include "ui/shell/app_root.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/splash_screen.h"
#include "ui/shell/startup_error_page.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using ui::shell::AppRoot;

// The interface from the first pixel to the first screen, as a person drives it.
class TestAppRoot : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::TempDatabase> m_fixture;

    std::unique_ptr<AppRoot> start()
    {
        const QString copies = m_fixture->file(QStringLiteral("Downloads/copy.db"));
        auto root = std::make_unique<AppRoot>(m_fixture->db(), m_fixture->device(), nullptr,
                                              [copies] { return copies; });
        root->resize(900, 640);
        root->show();
        return root;
    }

    static void shoot(QWidget* widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (!folder.isEmpty())
            widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void firstRunSignInAndSignOut()
    {
        auto root = start();
        QVERIFY(root->splash()->isVisible());
        shoot(root.get(), QStringLiteral("splash"));
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/setup"), 20000);

        auto* setup = qobject_cast<ui::auth::SetupPage*>(root->currentPage());
        QVERIFY(setup);
        QTRY_COMPARE(QApplication::focusWidget(), setup->nameField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Asha General Store"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(setup->errorText(), QStringLiteral("Password must be at least 4 characters"));
        shoot(root.get(), QStringLiteral("setup-error"));
        setup->passwordField()->setText(QStringLiteral("abcd"));
        setup->confirmField()->setText(QStringLiteral("abcd"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/"), 30000);
        QVERIFY(root->toasts()->messages().contains(QStringLiteral("Account created! Welcome to Korvane.")));
        auto* greeting = root->currentPage()->findChild<QLabel*>(QStringLiteral("pageTitle"));
        QCOMPARE(greeting->text(), QStringLiteral("Signed in as Asha General Store"));
        shoot(root.get(), QStringLiteral("home"));

        // A restart opens signed in.
        root.reset();
        root = start();
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), QStringLiteral("/"), 20000);

        // Sign out, then the password alone signs in again.
        QVERIFY(root->mainLayout());
        root->mainLayout()->sidebar()->findChild<QPushButton*>(QStringLiteral("sidebarSignOut"))->click();
        QVERIFY(!root->mainLayout());
        QCOMPARE(root->currentPath(), QStringLiteral("/login"));
        QVERIFY(root->toasts()->messages().contains(QStringLiteral("Signed out successfully")));
        auto* signIn = qobject_cast<ui::auth::SignInPage*>(root->currentPage());
        QVERIFY(signIn);
        QTRY_COMPARE(QApplication::focusWidget(), signIn->passwordField());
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
        QCOMPARE(root->currentPath(), QStringLiteral("/"));
    }

    void aFailedStartShowsTheErrorScreen()
    {
        // An old file that needs a safety copy, and nowhere to put it.
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("CREATE TABLE customers (id TEXT PRIMARY KEY NOT NULL)"));
        QFile blocker(m_fixture->file(QStringLiteral("Downloads")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        auto root = start();
        QSignalSpy reload(root.get(), &AppRoot::reloadRequested);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ui::shell::StartupErrorPage*>(root->currentPage()), 20000);
        auto* page = qobject_cast<ui::shell::StartupErrorPage*>(root->currentPage());
        QVERIFY(page->message().startsWith(QStringLiteral("Korvane could not save a copy of your data")));
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(),
                 QStringLiteral("Initialization Error"));
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("signOut")));
        shoot(root.get(), QStringLiteral("startup-error"));
        QTest::keyClick(page->findChild<QPushButton*>(QStringLiteral("tryAgain")), Qt::Key_Return);
        QCOMPARE(reload.count(), 1);
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"

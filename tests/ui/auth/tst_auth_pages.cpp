/*
 * Drives the setup and sign-in pages with simulated keys and clicks against an auth store over a
 * fresh schema database. It checks the error text each check shows, the busy label and disabled
 * button while a request runs, and the rows left in local_users. Account creation and sign-in
 * finish later, so their results are polled for with a 30-second limit.
 */
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/auth_store.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/auth/sign_in_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestAuthPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;
    std::unique_ptr<core::identity::AuthStore> m_auth;

    // Counts accounts straight from the table. count(*) yields one row even on an empty table, so
    // first() always has a row, and a failed query stops the program through mustQuery.
    int accounts()
    {
        return support::mustQuery(m_fixture->db(), QStringLiteral("SELECT count(*) FROM local_users"))
            .first()
            .at(0)
            .toInt();
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<support::SchemaDatabase>();
        m_auth = std::make_unique<core::identity::AuthStore>(m_fixture->adapter(), m_fixture->device());
        m_auth->initialize();
    }
    void cleanup()
    {
        // The store goes first because it was built over the fixture's adapter and device store,
        // which the fixture owns.
        m_auth.reset();
        m_fixture.reset();
    }

    void setupChecksTheFieldsInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        // Each row makes only one check fail, in the page's order. Here the blank name is reported
        // although the password is also empty and the confirmation differs.
        QTest::newRow("blank name first") << "   "
                                          << ""
                                          << "x"
                                          << "Display name is required";
        QTest::newRow("no password") << "Asha"
                                     << ""
                                     << ""
                                     << "Password is required";
        // Three characters are refused while the next test accepts four, so the minimum length is
        // four.
        QTest::newRow("three characters") << "Asha"
                                          << "abc"
                                          << "abc"
                                          << "Password must be at least 4 characters";
        QTest::newRow("confirmation differs") << "Asha"
                                              << "abcd"
                                              << "abce"
                                              << "Passwords do not match";
    }
    void setupChecksTheFieldsInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        ui::auth::SetupPage page(*m_auth);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The form opens with focus in the name field, and Tab moves it to password, then
        // confirmation, so the keys reach each field as a person's would.
        QCOMPARE(QApplication::focusWidget(), page.nameField());
        QTest::keyClicks(page.nameField(), name);
        QTest::keyClick(page.nameField(), Qt::Key_Tab);
        QTest::keyClicks(page.passwordField(), password);
        QTest::keyClick(page.passwordField(), Qt::Key_Tab);
        QTest::keyClicks(page.confirmField(), confirm);
        QTest::keyClick(page.confirmField(), Qt::Key_Return);
        QCOMPARE(page.errorText(), message);
        // A short wait lets queued work run, so an account created despite the error would show in
        // the count.
        QTest::qWait(50);
        QCOMPARE(accounts(), 0);
    }

    void setupWithFourCharactersCreatesTheAccount()
    {
        ui::auth::SetupPage page(*m_auth);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy created(&page, &ui::auth::SetupPage::accountCreated);
        QTest::keyClicks(page.nameField(), QStringLiteral("Asha Stores"));
        QTest::keyClicks(page.passwordField(), QStringLiteral("abcd"));
        QTest::keyClicks(page.confirmField(), QStringLiteral("abcd"));
        QTest::keyClick(page.confirmField(), Qt::Key_Return);
        // Right after Return the request is still running, so the button is busy and disabled; it
        // gets its label back once accountCreated has fired.
        QCOMPARE(page.submitButton()->text(), QStringLiteral("Creating account..."));
        QVERIFY(!page.submitButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(created.count(), 1, 30000);
        QCOMPARE(page.submitButton()->text(), QStringLiteral("Create Account"));
        QCOMPARE(accounts(), 1);
        QCOMPARE(m_auth->state().user->fullName, QStringLiteral("Asha Stores"));
    }

    void signInRefusesEmptyAndWrongPasswords()
    {
        // The account is made through the store directly and then signed out, so the sign-in page
        // has a password to check against.
        QFuture<core::Status> created =
            m_auth->signUp(QString(), QStringLiteral("right"), QStringLiteral("Owner"));
        QTRY_VERIFY_WITH_TIMEOUT(created.isFinished(), 30000);
        m_auth->signOut();

        ui::auth::SignInPage page(*m_auth);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(QApplication::focusWidget(), page.passwordField());
        QSignalSpy signedIn(&page, &ui::auth::SignInPage::signedIn);

        // An empty password is refused at once, without the busy label.
        QTest::keyClick(page.passwordField(), Qt::Key_Return);
        QCOMPARE(page.errorText(), QStringLiteral("Password is required"));

        QTest::keyClicks(page.passwordField(), QStringLiteral("wrong"));
        QTest::keyClick(page.passwordField(), Qt::Key_Return);
        QCOMPARE(page.submitButton()->text(), QStringLiteral("Signing in..."));
        QTRY_COMPARE_WITH_TIMEOUT(page.errorText(), QStringLiteral("Invalid password"), 30000);
        QCOMPARE(signedIn.count(), 0);

        // keyClicks appends, so the wrong password is cleared first; a click on the button submits
        // as Return does.
        page.passwordField()->clear();
        QTest::keyClicks(page.passwordField(), QStringLiteral("right"));
        QTest::mouseClick(page.submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(signedIn.count(), 1, 30000);
        QVERIFY(m_auth->state().isAuthenticated());
        QVERIFY(page.errorText().isEmpty());
    }
};

QTEST_MAIN(TestAuthPages)
#include "tst_auth_pages.moc"

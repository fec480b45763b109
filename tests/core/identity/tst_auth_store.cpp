/*
 * Tests AuthStore against a fresh schema database for each test function. Each test builds stores
 * through newStore and drives the asynchronous operations through await. Calling newStore again
 * over the same fixture behaves like an app restart, because the rows and the remembered-account
 * key written by an earlier store stay in place. The tests cover sign-up, restoring a session on
 * restart, sign-out clearing caches, choosing an account by password alone, changing the password,
 * a broken table and the cloud-only calls.
 */
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/auth_store.h"
#include "core/identity/password_verifier.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QTest>

using core::Status;
using core::identity::AuthStore;

class TestAuthStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    // Construction and initialize happen together, the way a restart does, so a second store sees
    // what the first one persisted.
    std::unique_ptr<AuthStore> newStore()
    {
        auto store = std::make_unique<AuthStore>(m_fixture->adapter(), m_fixture->device());
        store->initialize();
        return store;
    }

    // qWaitFor keeps the event loop running for up to 30000 ms so the future can finish. A timeout
    // becomes an Error status, so a hung operation fails its own check instead of blocking the
    // run.
    static Status await(QFuture<Status> future)
    {
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000))
            return core::Error{QStringLiteral("timed out")};
        return future.result();
    }

    // Seeds a row directly, bypassing AuthStore, so tests can store any verifier, including legacy
    // ones, and pass is_active 0 for a disabled account. Role is always admin and the timestamps
    // are the literal 'now'.
    void insertAccount(const QString& id, const QString& name, const QString& verifier, int active = 1)
    {
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("INSERT INTO local_users (id, display_name, password_hash, role, is_active, "
                           "created_at, updated_at) VALUES (?, ?, ?, 'admin', ?, 'now', 'now')"),
            {id, name, verifier, active});
    }

private Q_SLOTS:
    // Each test function gets a new database; cleanup discards it so no accounts or remembered ids
    // leak between tests.
    void init() { m_fixture = std::make_unique<support::SchemaDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void firstRunCreatesAndRemembersTheAccount()
    {
        auto store = newStore();
        QVERIFY(store->state().isInitialized);
        QVERIFY(!store->state().isAuthenticated());

        // No account id is passed. The display name's surrounding spaces are trimmed, as the
        // checks below show.
        QVERIFY(
            await(store->signUp(QString(), QStringLiteral("1234"), QStringLiteral("  Asha Stores "))).ok());
        QVERIFY(store->state().isAuthenticated());
        const auto& user = *store->state().user;
        QCOMPARE(user.fullName, QStringLiteral("Asha Stores"));
        // The user's email reports the display name even though the row's email column stays null.
        QCOMPARE(user.email, QStringLiteral("Asha Stores"));
        QCOMPARE(user.accountRole, QStringLiteral("admin"));
        QCOMPARE(store->state().session->user, user);
        QCOMPARE(store->state().session->tokenType, QStringLiteral("bearer"));
        // Sign-up records the user id under the remembered key; that is what lets the restart
        // below open already authenticated.
        QCOMPARE(m_fixture->device().text(AuthStore::rememberedAccountKey()), user.id);

        const host::Row row =
            support::mustQuery(m_fixture->db(), QStringLiteral("SELECT * FROM local_users")).first();
        QCOMPARE(row.value(u"display_name").toString(), QStringLiteral("Asha Stores"));
        QCOMPARE(row.value(u"role").toString(), QStringLiteral("admin"));
        QCOMPARE(row.value(u"is_active").toInt(), 1);
        QVERIFY(row.value(u"email").isNull());
        // The password is stored as a verifier with a "pbkdf2:" prefix, not as typed.
        QVERIFY(row.value(u"password_hash").toString().startsWith(QStringLiteral("pbkdf2:")));

        // The next start opens signed in, without a password.
        auto restarted = newStore();
        QVERIFY(restarted->state().isAuthenticated());
        QCOMPARE(restarted->state().user->id, user.id);
    }

    void signOutThenSignInWithThePassword()
    {
        auto store = newStore();
        QVERIFY(await(store->signUp(QString(), QStringLiteral("secret"), QStringLiteral("Owner"))).ok());
        // Seeds an empty cache entry so the check below can show that signOut clears the adapter's
        // cached rows.
        m_fixture->adapter().storeRows(QStringLiteral("key"), {});
        store->signOut();
        QVERIFY(!store->state().isAuthenticated());
        QVERIFY(!m_fixture->adapter().cachedRows(QStringLiteral("key")));
        // The remembered key is removed, not blanked, so a fresh store starts signed out.
        QVERIFY(m_fixture->device().value(AuthStore::rememberedAccountKey()).isUndefined());
        QVERIFY(!newStore()->state().isAuthenticated());

        // Comparison is case sensitive. A failure is reported both in the returned status and in
        // state().error.
        const Status wrong = await(store->signIn(QString(), QStringLiteral("Secret")));
        QCOMPARE(wrong.message(), QStringLiteral("Invalid password"));
        QCOMPARE(store->state().error->message, QStringLiteral("Invalid password"));
        QVERIFY(!store->state().isAuthenticated());

        QVERIFY(await(store->signIn(QString(), QStringLiteral("secret"))).ok());
        QVERIFY(store->state().isAuthenticated());
        // A successful sign-in clears the earlier error.
        QVERIFY(!store->state().error);
    }

    void passwordAloneChoosesTheAccount()
    {
        // A legacy verifier is a bare SHA-256 hex digest with no prefix; signIn still accepts it.
        const QString legacy =
            QString::fromLatin1(QCryptographicHash::hash("old-pass", QCryptographicHash::Sha256).toHex());
        insertAccount(QStringLiteral("a"), QStringLiteral("First"),
                      core::identity::createPasswordVerifier(QStringLiteral("one")));
        insertAccount(QStringLiteral("b"), QStringLiteral("Legacy"), legacy);
        insertAccount(QStringLiteral("c"), QStringLiteral("Disabled"),
                      core::identity::createPasswordVerifier(QStringLiteral("three")), 0);
        auto store = newStore();
        // With no account id, the password alone selects the account: "old-pass" matches only
        // account b.
        QVERIFY(await(store->signIn(QString(), QStringLiteral("old-pass"))).ok());
        QCOMPARE(store->state().user->id, QStringLiteral("b"));
        store->signOut();
        // The password is right for c, but c is inactive, so the result is the same as a wrong
        // password.
        QCOMPARE(await(store->signIn(QString(), QStringLiteral("three"))).message(),
                 QStringLiteral("Invalid password"));
    }

    void aRememberedAccountThatIsGoneOrDisabledIsIgnored()
    {
        insertAccount(QStringLiteral("a"), QStringLiteral("Owner"),
                      core::identity::createPasswordVerifier(QStringLiteral("pw")));
        // A remembered id that matches no row gives a signed-out start.
        m_fixture->device().set(AuthStore::rememberedAccountKey(), QStringLiteral("missing"));
        QVERIFY(!newStore()->state().isAuthenticated());
        m_fixture->device().set(AuthStore::rememberedAccountKey(), QStringLiteral("a"));
        QVERIFY(newStore()->state().isAuthenticated());
        // Activity is checked on every start, so deactivating the remembered account signs it out
        // next time.
        support::mustQuery(m_fixture->db(), QStringLiteral("UPDATE local_users SET is_active = 0"));
        QVERIFY(!newStore()->state().isAuthenticated());
    }

    void changingThePasswordChecksTheCurrentOne()
    {
        auto store = newStore();
        // Before anyone signs in, updatePassword refuses.
        QCOMPARE(await(store->updatePassword(QStringLiteral("x"), QStringLiteral("y"))).message(),
                 QStringLiteral("No user logged in"));
        QVERIFY(await(store->signUp(QString(), QStringLiteral("first"), QStringLiteral("Owner"))).ok());
        QCOMPARE(await(store->updatePassword(QStringLiteral("wrong"), QStringLiteral("second"))).message(),
                 QStringLiteral("Current password is incorrect"));
        QVERIFY(await(store->updatePassword(QStringLiteral("first"), QStringLiteral("second"))).ok());
        store->signOut();
        // After the change, the old password no longer works.
        QCOMPARE(await(store->signIn(QString(), QStringLiteral("first"))).message(),
                 QStringLiteral("Invalid password"));
        QVERIFY(await(store->signIn(QString(), QStringLiteral("second"))).ok());
    }

    void aBrokenDatabaseLeavesTheUserSignedOutWithTheReason()
    {
        // Without the table, initialize still marks the store initialized, but it stays signed out
        // and the error names the table.
        support::mustQuery(m_fixture->db(), QStringLiteral("DROP TABLE local_users"));
        auto store = newStore();
        QVERIFY(store->state().isInitialized);
        QVERIFY(!store->state().isAuthenticated());
        QVERIFY2(store->state().error->message.contains(QStringLiteral("local_users")),
                 qPrintable(store->state().error->message));
    }

    void cloudOnlyOperationsSaySo()
    {
        auto store = newStore();
        // These calls return a status directly rather than a future; clearError leaves state()
        // with no error.
        QCOMPARE(store->signInWithGoogle().message(),
                 QStringLiteral("Google sign-in is not available in offline mode"));
        QCOMPARE(store->resetPassword().message(),
                 QStringLiteral("Password reset is not available in offline mode"));
        store->clearError();
        QVERIFY(!store->state().error);
    }
};

QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_auth_store.moc"

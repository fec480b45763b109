/*
 * Exercises readUserProfile, updateUserProfile and updateNotifications against a fresh schema
 * database for each test, seeded with two accounts. Until a user has a user_profiles row, a read
 * builds the names from the account's display name and fills everything else from defaults. The
 * first save inserts the row, and each later save rewrites only the fields it carries. The row and
 * read helpers go straight to the table and to the reader, so each test can check both the stored
 * columns and what callers see. Every test relies on init having run, because the accounts and the
 * fixture's clock come from there.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/settings/user_profile.h"
#include "support/test_support.h"

#include <QTest>

using namespace core::settings;

namespace {

// Id of the account whose profile each test reads and writes by default.
const QString kUser = QStringLiteral("6f1d2c3b-4a59-4e8f-9d0c-1b2a3c4d5e6f");
// Id of a second account, used to show that one user's saves and logins never reach the other's
// profile.
const QString kOther = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

} // namespace

// The user profile: read from the account until the first save, then from its one row, written in parts.
class TestUserProfile : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so no row and no fixed clock carry over from one
    // test to the next.
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    // The password hash is a placeholder and the role is 'admin'. created_at and updated_at share
    // the given time, and created_at is what a profile reports as accountCreatedAt.
    void addAccount(const QString& id, const QString& name, const QString& createdAt)
    {
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("INSERT INTO local_users (id, display_name, password_hash, role, "
                           "is_active, created_at, updated_at) VALUES (?, ?, 'x', 'admin', 1, ?, ?)"),
            {id, name, createdAt, createdAt});
    }

    // Each login gets a random 32-hex-digit id, so the same user and time can be added twice
    // without a key clash. Only successful logins are written.
    void addLogin(const QString& user, const QString& at)
    {
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("INSERT INTO login_history (id, user_id, timestamp, success) "
                                          "VALUES (lower(hex(randomblob(16))), ?, ?, 1)"),
                           {user, at});
    }

    // Fails the test unless the user has exactly one profile row. After a failure it still returns
    // rows.value(0), which is an empty row, so callers never index out of range.
    host::Row row(const QString& user = kUser)
    {
        const host::Rows rows = support::mustQuery(
            m_fixture->db(), QStringLiteral("SELECT * FROM user_profiles WHERE user_id = ?"), {user});
        if (rows.size() != 1)
            QTest::qFail("expected exactly one profile row", __FILE__, __LINE__);
        return rows.value(0);
    }

    // Reads through the same call the application uses. On an error the test fails with the
    // error's message and a default UserProfile comes back.
    UserProfile read(const QString& user = kUser)
    {
        const core::Result<UserProfile> profile = readUserProfile(m_fixture->adapter(), user);
        if (!profile)
            QTest::qFail(qPrintable(profile.error().message), __FILE__, __LINE__);
        return profile ? *profile : UserProfile();
    }

private Q_SLOTS:
    void init()
    {
        // Saves stamp this time until a test fixes the clock again, as the created_at check in
        // partialSavesInsertThenUpdate shows.
        m_fixture =
            std::make_unique<support::SchemaDatabase>(QDateTime(QDate(2026, 11, 2), QTime(10, 0), Qt::UTC));
        // This account's created_at is what accountCreatedAt must echo while no profile row
        // exists.
        addAccount(kUser, QStringLiteral("Mary Ann Lee"), QStringLiteral("2026-10-20T08:00:00.000Z"));
        // Another person on the same computer, signed in more recently.
        addAccount(kOther, QStringLiteral("Omar Haddad"), QStringLiteral("2026-10-21T08:00:00.000Z"));
    }
    void cleanup() { m_fixture.reset(); }

    // Each row gives a display name and the split that a read must produce. Runs of blanks or tabs
    // collapse, the first word becomes the first name, and the rest, joined by single spaces,
    // becomes the last name. A single word leaves the last name empty, and an all-blank name
    // leaves both names empty.
    void namesFromTheAccountWithoutARow_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("three words") << "Mary Ann Lee"
                                     << "Mary"
                                     << "Ann Lee";
        QTest::newRow("extra blanks") << "  Asha   General\tStore "
                                      << "Asha"
                                      << "General Store";
        QTest::newRow("one word") << "Admin"
                                  << "Admin"
                                  << "";
        QTest::newRow("blank") << "   "
                               << ""
                               << "";
    }
    // Without a row the names come from the account's display name, and everything else from the defaults.
    void namesFromTheAccountWithoutARow()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Only the display name changes, and the account still has no profile row, so read() takes
        // the names from it.
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("UPDATE local_users SET display_name = ? WHERE id = ?"),
                           {fullName, kUser});
        const UserProfile profile = read();
        QVERIFY(!profile.stored);
        QCOMPARE(profile.firstName, first);
        QCOMPARE(profile.lastName, last);
        // The profile role defaults to owner even though addAccount gave the account the admin
        // role, so the role is not copied from the account.
        QCOMPARE(profile.role, QStringLiteral("owner"));
        QCOMPARE(profile.language, QStringLiteral("en"));
        // The expected defaults are a default-constructed NotificationSettings with only sms
        // turned off.
        NotificationSettings allButSms;
        allButSms.sms = false;
        QCOMPARE(profile.notifications, allButSms);
        // These flags are also checked one by one, so a change to the struct's own defaults cannot
        // move both sides of the comparison together unnoticed.
        QVERIFY(profile.notifications.email && profile.notifications.push &&
                profile.notifications.stockExpiring);
        QCOMPARE(profile.accountCreatedAt, QStringLiteral("2026-10-20T08:00:00.000Z"));
    }

    // The last login is the user's own newest sign-in, never another user's; without one there is none.
    void lastLoginIsTheUsersNewest()
    {
        QVERIFY(!read().lastLoginAt);
        // The user's logins go in out of order, and the other account's login is newest of all.
        // Neither insertion order nor another user's sign-in can therefore yield the expected
        // middle entry.
        addLogin(kUser, QStringLiteral("2026-10-25T09:00:00.000Z"));
        addLogin(kUser, QStringLiteral("2026-10-30T07:30:00.000Z"));
        addLogin(kUser, QStringLiteral("2026-10-28T12:00:00.000Z"));
        addLogin(kOther, QStringLiteral("2026-11-01T12:00:00.000Z"));
        QCOMPARE(read().lastLoginAt, std::optional<QString>(QStringLiteral("2026-10-30T07:30:00.000Z")));
    }

    // The first partial save inserts the row with the defaults for what was not given; later saves change
    // only what they give; another user's row is never touched.
    void partialSavesInsertThenUpdate()
    {
        // The other account is saved first, so the end of the test can show that the default
        // user's saves left its row alone.
        ProfileChanges other;
        other.firstName = QStringLiteral("Omar");
        other.lastName = QStringLiteral("Haddad");
        QVERIFY(updateUserProfile(m_fixture->adapter(), kOther, other).ok());

        ProfileChanges first;
        // Only the phone is given, so every other column must come from the insert's defaults.
        first.phone = QStringLiteral("+254 700 000 111");
        QVERIFY(updateUserProfile(m_fixture->adapter(), kUser, first).ok());
        host::Row stored = row();
        QCOMPARE(stored.value(u"phone").toString(), QStringLiteral("+254 700 000 111"));
        // The names stay empty in the row: the first save does not copy the account's display
        // name.
        QCOMPARE(stored.value(u"first_name").toString(), QString());
        QCOMPARE(stored.value(u"last_name").toString(), QString());
        QCOMPARE(stored.value(u"role").toString(), QStringLiteral("owner"));
        QCOMPARE(stored.value(u"language").toString(), QStringLiteral("en"));
        // Each of the four stock alert columns is stored as 1 on insert.
        for (const char* alert : {"notification_stock_below_zero", "notification_stock_low",
                                  "notification_stock_adjusted", "notification_stock_expiring"})
            QCOMPARE(stored.value(QString::fromLatin1(alert)).toLongLong(), 1);
        // created_at is the fixture's time from init.
        QCOMPARE(stored.value(u"created_at").toString(), QStringLiteral("2026-11-02T10:00:00.000Z"));
        // The row now speaks for itself: the names no longer come from the account.
        QVERIFY(read().stored);
        // Once a row exists, its empty first name wins over the account's display name.
        QCOMPARE(read().firstName, QString());

        // Moving the clock a day shows that updated_at follows each save while the phone from the
        // earlier save stays.
        core::Clock::fix(QDateTime(QDate(2026, 11, 3), QTime(9, 0), Qt::UTC));
        ProfileChanges names;
        names.firstName = QStringLiteral("Mary");
        names.lastName = QStringLiteral("Ann Lee");
        QVERIFY(updateUserProfile(m_fixture->adapter(), kUser, names).ok());
        stored = row();
        QCOMPARE(stored.value(u"first_name").toString(), QStringLiteral("Mary"));
        QCOMPARE(stored.value(u"last_name").toString(), QStringLiteral("Ann Lee"));
        QCOMPARE(stored.value(u"phone").toString(), QStringLiteral("+254 700 000 111"));
        QCOMPARE(stored.value(u"updated_at").toString(), QStringLiteral("2026-11-03T09:00:00.000Z"));

        QCOMPARE(row(kOther).value(u"first_name").toString(), QStringLiteral("Omar"));
        // The other row never got a phone, so the column is NULL rather than empty text.
        QVERIFY(row(kOther).value(u"phone").isNull());
    }

    // Giving notification settings writes all seven flags; updateNotifications writes only those given.
    void notificationFlags()
    {
        // Three flags differ from the defaults. Giving the whole struct writes all seven flags, so
        // read returns exactly this set.
        NotificationSettings chosen;
        chosen.email = false;
        chosen.sms = true;
        chosen.stockLow = false;
        ProfileChanges changes;
        changes.notifications = chosen;
        QVERIFY(updateUserProfile(m_fixture->adapter(), kUser, changes).ok());
        QCOMPARE(read().notifications, chosen);

        // Only stockExpiring is set, so the other six flags must keep the values just saved.
        NotificationChanges one;
        one.stockExpiring = false;
        QVERIFY(updateNotifications(m_fixture->adapter(), kUser, one).ok());
        chosen.stockExpiring = false;
        QCOMPARE(read().notifications, chosen);

        // Without a row, one flag inserts the row with the alert defaults around it.
        NotificationChanges belowZero;
        // The other account has no row yet, so this call must insert one.
        belowZero.stockBelowZero = false;
        QVERIFY(updateNotifications(m_fixture->adapter(), kOther, belowZero).ok());
        const NotificationSettings other = read(kOther).notifications;
        QVERIFY(!other.stockBelowZero);
        QVERIFY(other.stockLow && other.stockAdjusted && other.stockExpiring);
    }

    // A stored row with NULL flags: alerts read on (anything but 0), channels read off (only 1 is on), and a
    // blank role or language reads as the default.
    void nullColumnsOfAStoredRow()
    {
        // role is empty text and language is NULL, and no flag column is given, so every flag is
        // NULL in the stored row.
        support::mustQuery(
            m_fixture->db(),
            QStringLiteral("INSERT INTO user_profiles (id, user_id, first_name, role, language, "
                           "created_at, updated_at) VALUES ('p1', ?, 'Mary', '', NULL, 'a', 'a')"),
            {kUser});
        const UserProfile profile = read();
        QVERIFY(profile.stored);
        QCOMPARE(profile.firstName, QStringLiteral("Mary"));
        QCOMPARE(profile.lastName, QString());
        QCOMPARE(profile.role, QStringLiteral("owner"));
        QCOMPARE(profile.language, QStringLiteral("en"));
        const NotificationSettings flags = profile.notifications;
        // NULL channel flags read as off, while NULL alert flags read as on.
        QVERIFY(!flags.email && !flags.push && !flags.sms);
        QVERIFY(flags.stockBelowZero && flags.stockLow && flags.stockAdjusted && flags.stockExpiring);
    }

    // An empty user id is refused before anything is written.
    void refusedWithoutAUser()
    {
        ProfileChanges changes;
        changes.firstName = QStringLiteral("X");
        const core::Status refused = updateUserProfile(m_fixture->adapter(), QString(), changes);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.message(), QStringLiteral("Authenticated user required to update your profile"));
        // The refused call inserted no row for anyone.
        QCOMPARE(support::mustQuery(m_fixture->db(), QStringLiteral("SELECT COUNT(*) FROM user_profiles"))
                     .first()
                     .at(0)
                     .toLongLong(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_user_profile.moc"

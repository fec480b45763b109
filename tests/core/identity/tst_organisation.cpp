/*
 * Tests the permission table, OrganisationContext and the branches functions over a fresh schema
 * database and an initialized AuthStore per test. A data-driven test checks every permission key
 * against five fixed members, against no member and against near-miss role names. Another test
 * checks the permission key list. followsTheSignedInUser shows the context tracking AuthStore
 * sign-up and sign-out without being told. The branch tests check which branch is written and
 * read, the SQL filter the context builds, the branch code rule, renaming, archived branches and
 * isolation between organisations.
 */
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/auth_store.h"
#include "core/identity/branches.h"
#include "core/identity/member.h"
#include "core/identity/organisation_context.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

using core::identity::Member;

namespace {

// kOrg serves as organisation id, user id and id of the main branch; kBranch is a second branch
// that members can be bound to.
const QString kOrg = QStringLiteral("5b0c7f9e-2a61-4d3b-9a8e-1f2c3d4e5f60");
const QString kBranch = QStringLiteral("8d6e4c2a-0b1f-4e3d-8c7b-6a5f4e3d2c1b");

// Builds a member of kOrg with kOrg in both leading fields, an empty third field and the given
// role. The member is bound to kBranch only when bound is true.
Member member(const char* role, bool bound)
{
    return Member{kOrg, kOrg, QString(), QLatin1String(role),
                  bound ? std::optional<QString>(kBranch) : std::nullopt};
}

} // namespace

class TestOrganisation : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;
    std::unique_ptr<core::identity::AuthStore> m_auth;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<support::SchemaDatabase>();
        m_auth = std::make_unique<core::identity::AuthStore>(m_fixture->adapter(), m_fixture->device());
        m_auth->initialize();
    }
    void cleanup()
    {
        // The store was built over the fixture's adapter and device, so it is released first.
        m_auth.reset();
        m_fixture.reset();
    }

    // The fixed table, key by key: o owner, m manager, M manager bound to a branch, s staff, S bound staff.
    void permissionTable_data()
    {
        // granted holds the letters of the members who have the key; an empty string means nobody
        // does.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("granted");
        const char* const notStaff[] = {"dashboard.totals", "reports.view",   "documents.delete",
                                        "customers.delete", "items.manage",   "stock.adjust",
                                        "cash.adjust",      "credit.override", "trash.manage"};
        // These nine keys go to the owner and to both managers, bound or not, but never to staff.
        for (const char* key : notStaff)
            QTest::newRow(key) << QString::fromLatin1(key) << QStringLiteral("omM");
        QTest::newRow("banking.view") << "banking.view" << "om";
        QTest::newRow("settings.business") << "settings.business" << "om";
        // Unbound staff may see all branches, but a bound member, even a manager, may not.
        QTest::newRow("branches.all") << "branches.all" << "oms";
        QTest::newRow("branches.manage") << "branches.manage" << "o";
        QTest::newRow("team.manage") << "team.manage" << "o";
        QTest::newRow("data.manage") << "data.manage" << "o";
        // An unknown key is refused to everyone, the owner included.
        QTest::newRow("unknown key") << "anything.else" << "";
    }
    void permissionTable()
    {
        QFETCH(QString, key);
        QFETCH(QString, granted);
        const QList<std::pair<QChar, Member>> members = {{QLatin1Char('o'), member("owner", false)},
                                                         {QLatin1Char('m'), member("manager", false)},
                                                         {QLatin1Char('M'), member("manager", true)},
                                                         {QLatin1Char('s'), member("staff", false)},
                                                         {QLatin1Char('S'), member("staff", true)}};
        // Each member is checked separately, and the failure message names its letter.
        for (const auto& [letter, who] : members)
            QVERIFY2(core::identity::hasPermission(who, key) == granted.contains(letter),
                     qPrintable(QString(letter)));
        // Nobody: as an owner with no branch.
        QCOMPARE(core::identity::hasPermission(std::nullopt, key), granted.contains(QLatin1Char('o')));
        // Any other role, however close to a real one, has staff's rights and no more.
        for (const char* role : {"Owner", "admin", "", " owner", "manager "}) {
            // Role matching is exact and case sensitive, so each variant is compared with the
            // bound and unbound staff columns.
            QVERIFY2(core::identity::hasPermission(member(role, false), key) == granted.contains(QLatin1Char('s')),
                     role);
            QVERIFY2(core::identity::hasPermission(member(role, true), key) == granted.contains(QLatin1Char('S')),
                     role);
        }
    }

    // Every key of the table is known, and no other.
    void permissionKeysAreTheTable()
    {
        // 15 is the nine shared keys plus the six single rows; the unknown key is not in the list.
        // Having no member grants every listed key, as the owner has them all.
        QCOMPARE(core::identity::permissionKeys().size(), 15);
        for (const QString& key : core::identity::permissionKeys())
            QVERIFY2(core::identity::hasPermission(std::nullopt, key), qPrintable(key));
    }

    void followsTheSignedInUser()
    {
        core::identity::OrganisationContext context(*m_auth);
        QVERIFY(!context.member());
        // With nobody signed in, authorStamp returns an error instead of a stamp.
        QCOMPARE(context.authorStamp().error().message, QStringLiteral("Authenticated user required"));

        QFuture<core::Status> created =
            m_auth->signUp(QString(), QStringLiteral("pass"), QStringLiteral("Asha"));
        // QTRY polls while running the event loop, so the sign-up can finish and the context can
        // see it.
        QTRY_VERIFY_WITH_TIMEOUT(created.isFinished(), 30000);
        const QString userId = m_auth->state().user->id;
        // The context picked up the sign-in itself: the new owner's organisation is their own user
        // id, with no branch binding.
        QCOMPARE(context.member()->organisationId, userId);
        QCOMPARE(context.member()->role, QStringLiteral("owner"));
        QVERIFY(!context.member()->branchId);
        const auto stamp = context.authorStamp();
        // The stamp carries the user id twice, followed by the display name.
        QCOMPARE(*stamp, (core::identity::AuthorStamp{userId, userId, QStringLiteral("Asha")}));

        m_auth->signOut();
        // Sign-out clears the member again.
        QVERIFY(!context.member());
    }

    void branchesForWritingAndReading()
    {
        core::identity::OrganisationContext context(*m_auth);
        context.setMember(member("owner", false));
        // An owner with no active branch writes to no branch, and the read branch is empty.
        QVERIFY(!context.writeBranch());
        QVERIFY(context.readBranch().isEmpty());

        context.setActiveBranchId(kBranch);
        QCOMPARE(context.writeBranch().value(), kBranch);
        QCOMPARE(context.readBranch(), kBranch);
        // Rows of alias x match on branch_id, or on user_id when branch_id is null.
        QVERIFY(context.ownerCondition(QStringLiteral("x"))
                    .sql.contains(QStringLiteral("COALESCE(x.branch_id, x.user_id) = ?")));

        // Choosing the main branch stamps nothing, and lists keep only the main branch's rows.
        context.setActiveBranchId(kOrg);
        QVERIFY(!context.writeBranch());
        // The default condition gets the organisation id for both placeholders.
        QCOMPARE(context.ownerCondition().params, (QJsonArray{kOrg, kOrg}));

        // A member bound to a branch works there whatever is chosen.
        context.setMember(member("manager", true));
        // An empty selection is ignored for a bound member; their own branch is used for both
        // writing and reading.
        context.setActiveBranchId(QString());
        QCOMPARE(context.writeBranch().value(), kBranch);
        QCOMPARE(context.readBranch(), kBranch);
        // A bound manager lacks banking.view, matching the table above.
        QVERIFY(!context.can(QStringLiteral("banking.view")));
    }

    void branchCodeRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        // Codes are uppercased and must be 1 to 6 ASCII letters or digits. Blanks, punctuation,
        // longer codes and accented letters are refused.
        QTest::newRow("lower case is raised") << "ab1"
                                              << "AB1";
        QTest::newRow("six characters") << "ABCDEF"
                                        << "ABCDEF";
        QTest::newRow("seven characters") << "ABCDEFG"
                                          << "";
        QTest::newRow("blank") << "  "
                               << "";
        QTest::newRow("punctuation") << "N-1"
                                     << "";
        QTest::newRow("accented letter") << "\u00c9"
                                         << "";
    }
    void branchCodeRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The name's surrounding spaces are trimmed, so it lists as "North".
        const auto created =
            core::identity::branches::create(m_fixture->adapter(), kOrg, QStringLiteral(" North "), typed);
        if (stored.isEmpty()) {
            QCOMPARE(created.error().message,
                     QStringLiteral("Code must be 1 to 6 capital letters or digits"));
            // A refused create writes no row at all.
            QCOMPARE(support::mustQuery(m_fixture->db(), QStringLiteral("SELECT count(*) FROM branches"))
                         .first()
                         .at(0)
                         .toInt(),
                     0);
            return;
        }
        QVERIFY(created.ok());
        const auto listed = core::identity::branches::list(m_fixture->adapter(), kOrg);
        // The list puts the main branch first, with id kOrg, then the new branch.
        QCOMPARE(listed->size(), 2);
        QCOMPARE(listed->at(0).isMain, true);
        QCOMPARE(listed->at(0).id, kOrg);
        QCOMPARE(listed->at(1).name, QStringLiteral("North"));
        QCOMPARE(listed->at(1).code, stored);
    }

    void renameAndArchivedBranches()
    {
        const auto north = core::identity::branches::create(m_fixture->adapter(), kOrg,
                                                            QStringLiteral("North"), QStringLiteral("N1"));
        const auto east = core::identity::branches::create(m_fixture->adapter(), kOrg, QStringLiteral("East"),
                                                           QStringLiteral("E1"));
        // rename applies the same code rule, so "z9" is stored as Z9.
        QVERIFY(core::identity::branches::rename(m_fixture->adapter(), kOrg, north->id,
                                                 QStringLiteral("Zeta"), QStringLiteral("z9"))
                    .ok());
        QCOMPARE(core::identity::branches::rename(m_fixture->adapter(), kOrg, north->id,
                                                  QStringLiteral("Zeta"), QStringLiteral("toolong"))
                     .message(),
                 QStringLiteral("Code must be 1 to 6 capital letters or digits"));
        // Archived directly in SQL; the list then drops east, leaving the main branch and Zeta.
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("UPDATE branches SET archived_at = 'x' WHERE id = ?"), {east->id});
        const auto listed = core::identity::branches::list(m_fixture->adapter(), kOrg);
        QCOMPARE(listed->size(), 2);
        QCOMPARE(listed->at(1).name, QStringLiteral("Zeta"));
        QCOMPARE(listed->at(1).code, QStringLiteral("Z9"));
        // Another business's branches are not listed or renamed; a branch that is gone is not found.
        const QString kOtherOrg = QStringLiteral("0f1e2d3c-4b5a-4968-8776-655443322110");
        const auto theirs = core::identity::branches::create(m_fixture->adapter(), kOtherOrg,
                                                             QStringLiteral("Theirs"), QStringLiteral("T1"));
        // Listing under an id that is not an organisation returns nothing, not even a main branch.
        QVERIFY(core::identity::branches::list(m_fixture->adapter(), kBranch)->isEmpty());
        // A foreign branch, an archived branch and a missing id all give NotFound.
        for (const QString& id : {theirs->id, east->id, QStringLiteral("gone")}) {
            const core::Status renamed = core::identity::branches::rename(m_fixture->adapter(), kOrg, id,
                                                                          QStringLiteral("Mine"), QStringLiteral("M1"));
            QCOMPARE(renamed.code(), QString::fromLatin1(core::ErrorCode::NotFound));
        }
        // The other organisation's branch kept its name after the attempted rename.
        QCOMPARE(core::identity::branches::list(m_fixture->adapter(), kOtherOrg)->at(1).name, QStringLiteral("Theirs"));
    }
};

QTEST_GUILESS_MAIN(TestOrganisation)
#include "tst_organisation.moc"

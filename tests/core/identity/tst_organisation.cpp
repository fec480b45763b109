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

const QString kOrg = QStringLiteral("5b0c7f9e-2a61-4d3b-9a8e-1f2c3d4e5f60");
const QString kBranch = QStringLiteral("8d6e4c2a-0b1f-4e3d-8c7b-6a5f4e3d2c1b");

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
        m_auth.reset();
        m_fixture.reset();
    }

    void permissionTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>(
            "granted"); // roles that have it: o owner, m manager, M bound manager, s staff, S bound staff
        QTest::newRow("dashboard") << "dashboard.totals"
                                   << "omM";
        QTest::newRow("stock") << "stock.adjust"
                               << "omM";
        QTest::newRow("trash") << "trash.manage"
                               << "omM";
        QTest::newRow("banking") << "banking.view"
                                 << "om";
        QTest::newRow("business settings") << "settings.business"
                                           << "om";
        QTest::newRow("all branches") << "branches.all"
                                      << "oms";
        QTest::newRow("branches") << "branches.manage"
                                  << "o";
        QTest::newRow("team") << "team.manage"
                              << "o";
        QTest::newRow("data") << "data.manage"
                              << "o";
        QTest::newRow("unknown key") << "anything.else"
                                     << "";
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
        for (const auto& [letter, who] : members)
            QVERIFY2(core::identity::hasPermission(who, key) == granted.contains(letter),
                     qPrintable(QString(letter)));
        // Nobody: as an owner with no branch.
        QCOMPARE(core::identity::hasPermission(std::nullopt, key), granted.contains(QLatin1Char('o')));
    }

    void followsTheSignedInUser()
    {
        core::identity::OrganisationContext context(*m_auth);
        QVERIFY(!context.member());
        QCOMPARE(context.authorStamp().error().message, QStringLiteral("Authenticated user required"));

        QFuture<core::Status> created =
            m_auth->signUp(QString(), QStringLiteral("pass"), QStringLiteral("Asha"));
        QTRY_VERIFY_WITH_TIMEOUT(created.isFinished(), 30000);
        const QString userId = m_auth->state().user->id;
        QCOMPARE(context.member()->organisationId, userId);
        QCOMPARE(context.member()->role, QStringLiteral("owner"));
        QVERIFY(!context.member()->branchId);
        const auto stamp = context.authorStamp();
        QCOMPARE(*stamp, (core::identity::AuthorStamp{userId, userId, QStringLiteral("Asha")}));

        m_auth->signOut();
        QVERIFY(!context.member());
    }

    void branchesForWritingAndReading()
    {
        core::identity::OrganisationContext context(*m_auth);
        context.setMember(member("owner", false));
        QVERIFY(!context.writeBranch());
        QVERIFY(context.readBranch().isEmpty());

        context.setActiveBranchId(kBranch);
        QCOMPARE(context.writeBranch().value(), kBranch);
        QCOMPARE(context.readBranch(), kBranch);
        QVERIFY(context.ownerCondition(QStringLiteral("x"))
                    .sql.contains(QStringLiteral("COALESCE(x.branch_id, x.user_id) = ?")));

        // Choosing the main branch stamps nothing, and lists keep only the main branch's rows.
        context.setActiveBranchId(kOrg);
        QVERIFY(!context.writeBranch());
        QCOMPARE(context.ownerCondition().params, (QJsonArray{kOrg, kOrg}));

        // A member bound to a branch works there whatever is chosen.
        context.setMember(member("manager", true));
        context.setActiveBranchId(QString());
        QCOMPARE(context.writeBranch().value(), kBranch);
        QCOMPARE(context.readBranch(), kBranch);
        QVERIFY(!context.can(QStringLiteral("banking.view")));
    }

    void branchCodeRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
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
        const auto created =
            core::identity::branches::create(m_fixture->adapter(), kOrg, QStringLiteral(" North "), typed);
        if (stored.isEmpty()) {
            QCOMPARE(created.error().message,
                     QStringLiteral("Code must be 1 to 6 capital letters or digits"));
            QCOMPARE(support::mustQuery(m_fixture->db(), QStringLiteral("SELECT count(*) FROM branches"))
                         .first()
                         .at(0)
                         .toInt(),
                     0);
            return;
        }
        QVERIFY(created.ok());
        const auto listed = core::identity::branches::list(m_fixture->adapter(), kOrg);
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
        QVERIFY(core::identity::branches::rename(m_fixture->adapter(), kOrg, north->id,
                                                 QStringLiteral("Zeta"), QStringLiteral("z9"))
                    .ok());
        QCOMPARE(core::identity::branches::rename(m_fixture->adapter(), kOrg, north->id,
                                                  QStringLiteral("Zeta"), QStringLiteral("toolong"))
                     .message(),
                 QStringLiteral("Code must be 1 to 6 capital letters or digits"));
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("UPDATE branches SET archived_at = 'x' WHERE id = ?"), {east->id});
        const auto listed = core::identity::branches::list(m_fixture->adapter(), kOrg);
        QCOMPARE(listed->size(), 2);
        QCOMPARE(listed->at(1).name, QStringLiteral("Zeta"));
        QCOMPARE(listed->at(1).code, QStringLiteral("Z9"));
        // Another business's branches are not listed or renamed.
        QVERIFY(core::identity::branches::list(m_fixture->adapter(), kBranch)->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOrganisation)
#include "tst_organisation.moc"

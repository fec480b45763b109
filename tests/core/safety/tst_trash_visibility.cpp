// Which trash entries each member sees, through the one visibility condition, on real rows.

#include "core/identity/member.h"
#include "core/safety/trash_visibility.h"
#include "trash_fixture.h"

#include <QTest>

using core::identity::Member;

namespace {

// Business of z-theirs, the only entry outside TrashFixture::kBusiness.
const QString kOther = QStringLiteral("9f9f9f9f-0000-4000-8000-00000000000f");
// A second branch besides TrashFixture::kBranch; g-own-deletion-north and h-invoice-north are in
// it.
const QString kNorth = QStringLiteral("a1a1a1a1-0000-4000-8000-000000000002");

} // namespace

class TestTrashVisibility : public QObject
{
    Q_OBJECT

private:
    // Built in init with nine entries and destroyed in cleanup.
    std::unique_ptr<TrashFixture> m_f;

    // Inserts an entry whose record_id equals its id. An empty branch is stored as JSON null,
    // which makes an entry that belongs to no branch.
    void entry(const char* id, const char* kind, const QString& branch, const char* deletedBy,
               const QString& business = TrashFixture::kBusiness)
    {
        m_f->insert(QStringLiteral("trash"), {{"id", id},
                                               {"user_id", business},
                                               {"entity_type", kind},
                                               {"record_id", id},
                                               {"branch_id", branch.isEmpty() ? QJsonValue() : QJsonValue(branch)},
                                               {"deleted_by", deletedBy},
                                               {"deleted_at", "2024-05-01T10:00:00.000Z"}});
    }

    // Builds the condition for the member against alias t and runs it with its parameters. Returns
    // the matching ids in id order, joined by spaces, so each expectation is one string.
    QString visible(const Member& member)
    {
        const core::data::SqlCondition condition = core::safety::trashVisibilityCondition(member, QStringLiteral("t"));
        return m_f->ids(QStringLiteral("SELECT t.id FROM trash t WHERE ") + condition.sql + QStringLiteral(" ORDER BY t.id"),
                        condition.params)
            .join(QLatin1Char(' '));
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<TrashFixture>();
        QCOMPARE(m_f->schemaError(), QString());
        // The letter prefixes make ORDER BY id produce the order used in the expected strings.
        entry("a-invoice-main", "sale_invoice", {}, "owner-1");
        entry("b-invoice-branch", "sale_invoice", TrashFixture::kBranch, "owner-1");
        entry("c-cash-branch", "cash_transaction", TrashFixture::kBranch, "owner-1");
        entry("d-bank-branch", "bank_account", TrashFixture::kBranch, "owner-1");
        entry("e-tax", "tax_rate", {}, "owner-1");
        entry("f-branch", "branch", {}, "owner-1");
        entry("g-own-deletion-north", "item", kNorth, "clerk-1");
        entry("h-invoice-north", "sale_invoice", kNorth, "owner-1");
        entry("z-theirs", "sale_invoice", {}, "owner-2", kOther);
    }
    void cleanup() { m_f.reset(); }

    void eachMemberSeesWhatTheirRoleAndBranchAllow_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("seen");
        const QString all = QStringLiteral("a-invoice-main b-invoice-branch c-cash-branch d-bank-branch e-tax f-branch "
                                           "g-own-deletion-north h-invoice-north");
        // An owner sees every entry of its own business, but not z-theirs.
        QTest::newRow("owner") << "owner" << QString() << all;
        QTest::newRow("owner bound to a branch sees all") << "owner" << TrashFixture::kBranch << all;
        // Only f-branch, the branch kind, is hidden from a manager with no branch.
        QTest::newRow("manager, no branch: no branches kind")
            << "manager" << QString()
            << "a-invoice-main b-invoice-branch c-cash-branch d-bank-branch e-tax g-own-deletion-north h-invoice-north";
        // With kBranch, the bank account entry is hidden, and a-invoice-main and e-tax have no
        // branch. g is seen only because clerk-1 deleted it, while h in the same branch is not.
        QTest::newRow("manager bound: own branch and own deletions, no banking or settings")
            << "manager" << TrashFixture::kBranch << "b-invoice-branch c-cash-branch g-own-deletion-north";
        // Staff and a role the condition does not know both get a condition that matches no row.
        QTest::newRow("staff sees nothing") << "staff" << QString() << "";
        QTest::newRow("an unknown role sees nothing") << "admin" << QString() << "";
    }
    void eachMemberSeesWhatTheirRoleAndBranchAllow()
    {
        QFETCH(QString, role);
        QFETCH(QString, branch);
        QFETCH(QString, seen);
        // The member's user id is the one that deleted "g-own-deletion-north".
        const Member member{QStringLiteral("clerk-1"), TrashFixture::kBusiness, QString(), role,
                            branch.isEmpty() ? std::nullopt : std::optional<QString>(branch)};
        // The member is clerk-1 in TrashFixture::kBusiness with the row's role, and has no branch
        // when the branch column is empty.
        QCOMPARE(visible(member), seen);
    }

    // An owner of kOther sees z-theirs and none of the eight entries of TrashFixture::kBusiness.
    void anotherBusinessSeesOnlyItsOwn()
    {
        const Member member{QStringLiteral("owner-2"), kOther, QString(), QStringLiteral("owner"), std::nullopt};
        QCOMPARE(visible(member), QStringLiteral("z-theirs"));
    }
};

QTEST_GUILESS_MAIN(TestTrashVisibility)
#include "tst_trash_visibility.moc"

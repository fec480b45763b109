/*
 * Tests archiveBranch against a TrashFixture database that init seeds with four branches: the main
 * one, a live one, one already archived, and one under a different user_id. Each test freezes
 * core::Clock so the timestamps it writes can be compared as exact strings, and cleanup drops the
 * fixture and unfreezes the clock so no state carries into the next test. The success test checks
 * three things: the row's new timestamps, a single trash entry whose snapshot holds the row as it
 * was, and that branches::list then shows only the main branch. The data-driven test checks that
 * every refusal leaves the trash empty and the archived rows unchanged.
 */
#include "core/clock.h"
#include "core/identity/branches.h"
#include "core/safety/branch_archive.h"
#include "trash_fixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace core::safety;

namespace {

// Converts a UTF-8 literal to QString so the test can pass plain C strings wherever a QString is
// expected.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Archiving a branch keeps it in the trash and takes it off the lists, in one go.
class TestBranchArchive : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so each test function starts from a freshly seeded
    // database.
    std::unique_ptr<TrashFixture> m_f;

private Q_SLOTS:
    void init()
    {
        // Freezing the clock before any write makes archived_at and updated_at equal this instant,
        // which the success test compares as text.
        core::Clock::fix(QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
        m_f = std::make_unique<TrashFixture>();
        QCOMPARE(m_f->schemaError(), QString());
        // The main branch uses TrashFixture::kBusiness as its id, and archiveBranch refuses it
        // with its own message.
        m_f->insert(s("branches"), {{"id", TrashFixture::kBusiness}, {"name", "Main"}, {"code", "MAIN"}});
        m_f->insert(s("branches"), {{"id", "branch-north"},
                                    {"name", "North"},
                                    {"code", "N1"},
                                    {"created_at", "2024-01-01T08:00:00.000Z"}});
        // Already archived, so it must report not found, and it is the only row the refusal test
        // expects to be archived afterwards.
        m_f->insert(s("branches"), {{"id", "branch-old"},
                                    {"name", "Old"},
                                    {"code", "OLD"},
                                    {"archived_at", "2024-02-01T08:00:00.000Z"}});
        // A different user_id puts this branch outside the fixture's business, so archiving it
        // must fail as not found.
        m_f->insert(s("branches"), {{"id", "branch-theirs"},
                                    {"user_id", "5d1c2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f"},
                                    {"name", "Elsewhere"},
                                    {"code", "E1"}});
    }
    void cleanup()
    {
        m_f.reset();
        core::Clock::reset();
    }

    void archivingKeepsTheBranchInTheTrash()
    {
        // On failure the returned Status carries a message, which QVERIFY2 prints.
        const core::Status archived =
            archiveBranch(m_f->adapter(), TrashFixture::author(), s("branch-north"));
        QVERIFY2(archived.ok(), qPrintable(archived.message()));

        const host::Row branch = m_f->query(s("SELECT * FROM branches WHERE id = 'branch-north'")).first();
        // The fixed clock time in UTC with milliseconds, the same format the seeded rows use.
        QCOMPARE(branch.value(u"archived_at").toString(), s("2024-06-01T09:00:00.000Z"));
        QCOMPARE(branch.value(u"updated_at").toString(), s("2024-06-01T09:00:00.000Z"));

        const host::Rows trash = m_f->trash();
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"entity_type").toString(), s("branch"));
        QCOMPARE(trash.first().value(u"record_id").toString(), s("branch-north"));
        QCOMPARE(trash.first().value(u"label").toString(), s("North"));
        // The entry holds the branch as it was before archiving, so restoring brings it back unarchived.
        const QJsonArray kept = TrashFixture::snapshotOf(trash.first())
                                    .value(QStringLiteral("rows"))
                                    .toObject()
                                    .value(QStringLiteral("branches"))
                                    .toArray();
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().toObject().value(QStringLiteral("archived_at")).isNull());
        QCOMPARE(kept.first().toObject().value(QStringLiteral("name")).toString(), s("North"));

        // With North now archived, Old archived already and Elsewhere under another user, only
        // Main is left to list for kBusiness.
        const auto listed = core::identity::branches::list(m_f->adapter(), TrashFixture::kBusiness);
        QVERIFY(listed.ok());
        QCOMPARE(listed->size(), 1);
        QVERIFY(listed->first().isMain);
    }

    void refusedOrFailedArchivingWritesNothing_data()
    {
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<QString>("message");
        // Each row pairs a branch id with the exact message the refusal must carry.
        QTest::newRow("the main branch")
            << TrashFixture::kBusiness << s("The Main branch cannot be archived");
        // A branch that cannot be archived here says it was not found, never an empty failure.
        const QString gone = s("This branch no longer exists. It may have been archived or removed.");
        QTest::newRow("already archived") << s("branch-old") << gone;
        QTest::newRow("another business's") << s("branch-theirs") << gone;
        QTest::newRow("no such branch") << s("branch-none") << gone;
    }
    void refusedOrFailedArchivingWritesNothing()
    {
        QFETCH(QString, branchId);
        QFETCH(QString, message);
        // Every case except the main branch must log a warning matching this pattern;
        // ignoreMessage keeps it out of the output and fails the test if it never comes.
        if (branchId != TrashFixture::kBusiness)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("no unarchived branch")));
        const core::Status archived = archiveBranch(m_f->adapter(), TrashFixture::author(), branchId);
        QVERIFY(!archived.ok());
        QCOMPARE(archived.message(), message);
        // An empty trash and only the seeded archived row show that the refusal wrote nothing.
        QCOMPARE(m_f->count(s("trash")), 0);
        QCOMPARE(m_f->ids(s("SELECT id FROM branches WHERE archived_at IS NOT NULL")),
                 QStringList{s("branch-old")});
    }
};

// Runs the test slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestBranchArchive)
#include "tst_branch_archive.moc"

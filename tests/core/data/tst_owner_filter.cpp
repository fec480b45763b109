/*
 * Checks isUuid and ownerBranchCondition. ownerBranchCondition builds a SQL WHERE fragment plus
 * bound parameters that limit rows to one owner and, if given, one branch. The branch test creates
 * the schema in a fresh temporary folder, inserts three invoices and runs the fragment inside a
 * query that joins the matching invoice numbers into one string.
 */
#include "core/data/owner_filter.h"
#include "core/data/schema.h"
#include "support/test_support.h"

#include <QTest>

using support::mustQuery;

namespace {

// Fixed ids for the organisation, one of its branches and a second owner whose rows must never
// appear.
const QString kOrg = QStringLiteral("5b0c7f9e-2a61-4d3b-9a8e-1f2c3d4e5f60");
const QString kBranch = QStringLiteral("8d6e4c2a-0b1f-4e3d-8c7b-6a5f4e3d2c1b");
const QString kOtherOrg = QStringLiteral("00000000-0000-4000-8000-000000000001");

} // namespace

class TestOwnerFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognisesUuids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("uuid");
        QTest::newRow("lower case v4") << kOrg << true;
        QTest::newRow("upper case") << kOrg.toUpper() << true;
        QTest::newRow("empty") << "" << false;
        // Only the bare dashed form passes, in either case. Braces, a missing dash or a non-hex
        // digit make it fail.
        QTest::newRow("braces") << "{" + kOrg + "}" << false;
        QTest::newRow("missing dash") << QString(kOrg).remove(8, 1) << false;
        QTest::newRow("not hex") << QString(kOrg).replace(0, 1, QStringLiteral("g")) << false;
        // Text that looks like SQL must not be accepted as an id.
        QTest::newRow("sql text") << "' OR 1=1 --                         " << false;
    }
    void recognisesUuids()
    {
        QFETCH(QString, text);
        QFETCH(bool, uuid);
        QCOMPARE(core::data::isUuid(text), uuid);
    }

    void listsRowsOfTheChosenBranch_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("expected");
        // The expected column lists the matching invoice numbers, sorted and joined with commas.
        QTest::newRow("no branch chosen: every branch of the owner") << ""
                                                                     << "main,north";
        // The organisation's own rows have a null branch_id, so passing the organisation id as the
        // branch selects only those rows.
        QTest::newRow("main branch is the organisation itself") << kOrg << "main";
        QTest::newRow("a branch") << kBranch << "north";
        // No row matches, so the coalesce in the query turns the null result into an empty string.
        QTest::newRow("unknown branch") << kOtherOrg << "";
        // A non-UUID branch is ignored, so the filter falls back to all branches of the owner.
        QTest::newRow("a branch id that is not a uuid adds no condition") << "main' OR '1'='1"
                                                                          << "main,north";
    }
    void listsRowsOfTheChosenBranch()
    {
        QFETCH(QString, branch);
        QFETCH(QString, expected);
        support::TempFolder folder;
        auto db = support::databaseIn(folder.path());
        QCOMPARE(core::data::createSchema(*db), QString());
        const QString insert = QStringLiteral(
            "INSERT INTO sale_invoices (id, user_id, branch_id, invoice_number) VALUES (?, ?, ?, ?)");
        // Invoice "main" has no branch, "north" belongs to the branch, and "foreign" belongs to
        // another owner and must never be listed.
        mustQuery(*db, insert, {QStringLiteral("1"), kOrg, QJsonValue::Null, QStringLiteral("main")});
        mustQuery(*db, insert, {QStringLiteral("2"), kOrg, kBranch, QStringLiteral("north")});
        mustQuery(*db, insert, {QStringLiteral("3"), kOtherOrg, QJsonValue::Null, QStringLiteral("foreign")});

        // The "si" alias must match the table alias in the SELECT below.
        const core::data::SqlCondition condition =
            core::data::ownerBranchCondition(kOrg, branch, QStringLiteral("si"));
        // The branch text must never be pasted into the SQL itself. A non-empty value may reach
        // the query only as a bound parameter.
        QVERIFY(!condition.sql.contains(branch) || branch.isEmpty());
        // The inner ORDER BY sorts the invoice numbers before group_concat joins them into the
        // single compared string.
        const host::Rows rows =
            mustQuery(*db,
                      QStringLiteral("SELECT coalesce(group_concat(invoice_number), '') FROM "
                                     "(SELECT si.invoice_number FROM sale_invoices si WHERE ") +
                          condition.sql + QStringLiteral(" ORDER BY si.invoice_number)"),
                      condition.params);
        QCOMPARE(rows.first().jsonAt(0).toString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestOwnerFilter)
#include "tst_owner_filter.moc"

/*
 * Exercises the cash ledger through a trash fixture whose clock is fixed at 09:00 UTC on the test
 * day, and a fresh fixture is built for each test function. The post and remove helpers each run
 * one ledger call inside a single adapter write, and a failed Result becomes the Status of that
 * write. checkChains and balances read cash_transactions back in created_at order and recompute
 * running balances per scope. A scope is a business (user_id) plus its branch. Tests post entries
 * and then compare stored balances, history rows, trash rows and list queries against worked
 * figures.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/money/cash_book.h"
#include "core/money/cash_ledger.h"
#include "core/safety/trash_fixture.h"
#include "core/safety/trash_writer.h"

#include <QJsonDocument>
#include <QTest>

using core::Error;
using core::Result;
using core::Status;
using core::data::Executor;
using namespace core::money;

namespace {

// Turns UTF-8 literal text into a QString, so helper arguments and expected values stay short.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A second business id, used to show that rows of one business are neither changed nor reachable
// from the other.
const QString kOtherBusiness = s("9c9c9c9c-1111-4222-8333-444455556666");

// Builds the ledger context from an author of business, user id and display name, plus an optional
// branch. Posts made with nullopt land in the main cash of the business, as branchScopesAddUp
// shows.
LedgerContext context(std::optional<QString> branch = std::nullopt,
                      const QString& business = TrashFixture::kBusiness)
{
    return {{business, s("user-1"), s("Asha Rao")}, std::move(branch)};
}

// Makes an entry of the given type and amount on the test day. Tests set the id, the branch or the
// related fields afterwards when they need them.
CashEntry entry(CashType type, double amount, const QString& description = s("Counter"))
{
    CashEntry e;
    e.date = s("2024-06-01");
    e.type = type;
    e.amount = amount;
    e.description = description;
    return e;
}

} // namespace

// The cash ledger: posting at the end of a scope, removing from the middle, and the running balance
// that must equal its formula after every change.
class TestCashLedger : public QObject
{
    Q_OBJECT

private:
    // Created in init and dropped in cleanup, so no rows carry over between test functions.
    std::unique_ptr<TrashFixture> m_f;

    // Posts one entry in its own adapter write and returns the new id or the first error. A
    // failure inside the lambda is handed back as the write's Status, so the caller sees one
    // outcome.
    Result<QString> post(const CashEntry& e, const LedgerContext& c = context())
    {
        // Starts as an error, so if the lambda never runs the caller still gets a failure and not
        // an empty id.
        Result<QString> id = Error{};
        const Status status = m_f->adapter().write([&](Executor& tx) -> Status {
            id = postCashTransaction(tx, c, e);
            return id ? Status() : Status(id.error());
        });
        // A failed write takes precedence over id, which covers failures raised outside the lambda
        // too.
        if (!status)
            return status.error();
        return id;
    }

    // Removes the rows of a business whose column equals value and returns how many went. Either a
    // failed removal or a failed write gives -1, which matches none of the counts the tests
    // expect.
    int remove(CashColumn column, const QString& value, const QString& business = TrashFixture::kBusiness)
    {
        int removed = -1;
        const Status status = m_f->adapter().write([&](Executor& tx) -> Status {
            const Result<int> done = removeCashTransactions(tx, business, column, value);
            removed = done ? *done : -1;
            return done ? Status() : Status(done.error());
        });
        return status ? removed : -1;
    }

    // Every row's balance must follow from the rows before it in its scope.
    void checkChains()
    {
        // Holds one running balance per scope. operator[] starts each new scope at 0.
        QHash<QString, double> running;
        for (const host::Row& row :
             m_f->query(s("SELECT * FROM cash_transactions ORDER BY user_id, created_at"))) {
            // The key joins the user id and the branch with a slash. A null branch leaves the part
            // after the slash empty, which keeps main cash apart from every branch.
            const QString scope =
                row.value(u"user_id").toString() + QLatin1Char('/') +
                (row.value(u"branch_id").isNull() ? QString() : row.value(u"branch_id").toString());
            const QString type = row.value(u"type").toString();
            const double amount = row.value(u"amount").toDouble();
            double& balance = running[scope];
            // An in adds, an out subtracts, and any other type (an adjustment) sets the balance
            // outright. For example, in 100, out 30.25 and adjustment 500 give 100, 69.75 and 500.
            balance = type == QLatin1String("in")    ? balance + amount
                      : type == QLatin1String("out") ? balance - amount
                                                     : amount;
            // A half-cent tolerance absorbs double rounding. On failure the message names the row,
            // its stored balance and the expected one.
            QVERIFY2(qAbs(row.value(u"balance").toDouble() - balance) < 0.005,
                     qPrintable(row.value(u"id").toString() + s(" balance ") +
                                row.value(u"balance").toString() + s(" expected ") +
                                QString::number(balance)));
        }
    }

    // Reads balances across every business and branch in creation order. It is therefore compared
    // only in tests that post into a single scope.
    QList<double> balances()
    {
        QList<double> found;
        for (const host::Row& row :
             m_f->query(s("SELECT balance FROM cash_transactions ORDER BY created_at")))
            found << row.value(u"balance").toDouble();
        return found;
    }

private Q_SLOTS:
    void init()
    {
        // A fixed clock makes created_at predictable: the first post is stamped 09:00:00.000Z.
        core::Clock::fix(QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
        m_f = std::make_unique<TrashFixture>();
        // An empty schema error means the fixture built its tables.
        QCOMPARE(m_f->schemaError(), QString());
    }
    void cleanup()
    {
        m_f.reset();
        // The clock is unfixed only after the fixture is gone, so nothing stamps rows with real
        // time during teardown.
        core::Clock::reset();
    }

    // With the clock standing still, each post lands one millisecond after the last and chains on it.
    void postsInTheSameMillisecondChain()
    {
        QVERIFY(post(entry(CashType::In, 100)));
        QVERIFY(post(entry(CashType::Out, 30.25)));
        CashEntry adjustment = entry(CashType::Adjustment, 500);
        QVERIFY(post(adjustment));
        QVERIFY(post(entry(CashType::In, 0.1)));
        // created_at rises by one millisecond per post while the clock stands still, so the four
        // rows keep a strict order.
        const host::Rows rows =
            m_f->query(s("SELECT created_at, balance FROM cash_transactions ORDER BY created_at"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].value(u"created_at").toString(), s("2024-06-01T09:00:00.000Z"));
        QCOMPARE(rows[1].value(u"created_at").toString(), s("2024-06-01T09:00:00.001Z"));
        QCOMPARE(rows[3].value(u"created_at").toString(), s("2024-06-01T09:00:00.003Z"));
        // 100; then 100 - 30.25 = 69.75; the adjustment sets 500; then 500 + 0.1 = 500.1.
        QCOMPARE(balances(), (QList<double>{100, 69.75, 500, 500.1}));
        checkChains();

        const host::Rows history = m_f->query(
            s("SELECT * FROM transaction_history WHERE transaction_type = 'cash' ORDER BY created_at"));
        QCOMPARE(history.size(), 4);
        // Each history row carries its cash row's timestamp. Its description gives the type and
        // amount before the entry's own text.
        QCOMPARE(history[1].value(u"description").toString(), s("Cash out of 30.25 - Counter"));
        QCOMPARE(history[1].value(u"created_at").toString(), s("2024-06-01T09:00:00.001Z"));
        // new_values stores the posted row as JSON text, including the balance worked out when it
        // was posted.
        const QJsonObject values =
            QJsonDocument::fromJson(history[1].value(u"new_values").toString().toUtf8()).object();
        QCOMPARE(values.value(s("balance")).toDouble(), 69.75);
        QCOMPARE(values.value(s("type")).toString(), s("out"));
    }

    // A clock behind the newest row still appends after it; the business date plays no part.
    void aClockBehindTheNewestRowStillAppends()
    {
        // Inserted directly, bypassing the ledger, with a created_at on a later day than the fixed
        // clock reads.
        m_f->insert(s("cash_transactions"), {{"id", "late"},
                                             {"type", "in"},
                                             {"amount", 10},
                                             {"balance", 10},
                                             {"date", "2024-06-09"},
                                             {"created_at", "2024-06-09T00:00:00.000Z"}});
        CashEntry lastMonth = entry(CashType::In, 5);
        lastMonth.date = s("2024-05-01");
        const Result<QString> id = post(lastMonth);
        QVERIFY(id);
        const host::Row row = m_f->query(s("SELECT * FROM cash_transactions WHERE id = ?"), {*id}).first();
        // The new row is stamped one millisecond after that newest row, not at the clock's time,
        // and chains on its 10 to make 15.
        QCOMPARE(row.value(u"created_at").toString(), s("2024-06-09T00:00:00.001Z"));
        QCOMPARE(row.value(u"balance").toDouble(), 15.0);
        // The list still shows it under its own date, after the newer-dated row.
        const auto query = cashEntriesQuery(TrashFixture::kBusiness, {});
        // The list query is built with a default filter, so every listed row of the business can
        // come back.
        const host::Rows listed = m_f->query(query.sql, query.params);
        QCOMPARE(listed.last().value(u"id").toString(), *id);
    }

    void refusesAmountsThatAreNotPositive_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("amount");
        QTest::newRow("zero in") << int(CashType::In) << 0.0;
        QTest::newRow("negative out") << int(CashType::Out) << -5.0;
        // An amount under a cent is refused in the same way as zero.
        QTest::newRow("under a cent") << int(CashType::In) << 0.004;
        // NaN must be refused as well, because it compares false against any bound.
        QTest::newRow("not a number") << int(CashType::In) << std::nan("");
    }
    void refusesAmountsThatAreNotPositive()
    {
        QFETCH(int, type);
        QFETCH(double, amount);
        const Result<QString> id = post(entry(CashType(type), amount));
        QVERIFY(!id);
        QVERIFY(id.error().is(core::ErrorCode::Invalid));
        // A refused post leaves neither a cash row nor a history row.
        QCOMPARE(m_f->count(s("cash_transactions")), 0);
        QCOMPARE(m_f->count(s("transaction_history")), 0);
    }

    // Removing rows from the middle moves every later balance of the scope and nothing before or elsewhere.
    void removalsInTheMiddleShiftLaterRows_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QList<double>>("expected");
        // a in 100, b in 50, c out 20, d adjustment 200, e in 10: 100, 150, 130, 200, 210
        QTest::newRow("an in") << QStringList{s("b")} << QList<double>{100, 80, 200, 210};
        QTest::newRow("an out") << QStringList{s("c")} << QList<double>{100, 150, 200, 210};
        // Without a, b opens at 50 and c takes it to 30. The adjustment then resets the chain, so
        // the later rows keep their values.
        QTest::newRow("the first") << QStringList{s("a")} << QList<double>{50, 30, 200, 210};
        QTest::newRow("an adjustment") << QStringList{s("d")} << QList<double>{100, 150, 130, 210};
        QTest::newRow("the last") << QStringList{s("e")} << QList<double>{100, 150, 130, 200};
        // Without a and c, b opens at 50, then the adjustment sets 200 and e makes 210.
        QTest::newRow("two at once") << QStringList{s("a"), s("c")} << QList<double>{50, 200, 210};
    }
    void removalsInTheMiddleShiftLaterRows()
    {
        QFETCH(QStringList, removed);
        QFETCH(QList<double>, expected);
        const char* names[] = {"a", "b", "c", "d", "e"};
        const CashEntry entries[] = {entry(CashType::In, 100), entry(CashType::In, 50),
                                     entry(CashType::Out, 20), entry(CashType::Adjustment, 200),
                                     entry(CashType::In, 10)};
        for (int i = 0; i < 5; ++i) {
            CashEntry e = entries[i];
            e.id = s(names[i]);
            // Only multi-row cases tag their rows with one invoice id, so that a single removal by
            // related invoice takes both rows together.
            e.relatedInvoiceId = removed.contains(e.id) && removed.size() > 1 ? s("inv-1") : QString();
            QVERIFY(post(e));
        }
        // Another branch and another business keep their rows whatever is removed here.
        QVERIFY(post(entry(CashType::In, 7), context(TrashFixture::kBranch)));
        QVERIFY(post(entry(CashType::In, 9), context(std::nullopt, kOtherBusiness)));

        // A single row is removed by id and must remove exactly one. A pair is removed by related
        // invoice and must remove two.
        if (removed.size() == 1)
            QCOMPARE(remove(CashColumn::Id, removed.first()), 1);
        else
            QCOMPARE(remove(CashColumn::RelatedInvoiceId, s("inv-1")), 2);

        QList<double> mainScope;
        for (const host::Row& row :
             m_f->query(s("SELECT balance FROM cash_transactions WHERE user_id = ? AND "
                          "branch_id IS NULL ORDER BY created_at"),
                        {TrashFixture::kBusiness}))
            mainScope << row.value(u"balance").toDouble();
        QCOMPARE(mainScope, expected);
        // The branch's only row still reads 7 after the main-scope removal.
        QCOMPARE(m_f->query(s("SELECT balance FROM cash_transactions WHERE branch_id = ?"),
                            {TrashFixture::kBranch})
                     .first()
                     .value(u"balance")
                     .toDouble(),
                 7.0);
        // With d gone, e keeps its stored 210, which no longer follows from c's 130, so the chain
        // check runs only for the other cases.
        if (!removed.contains(s("d")))
            checkChains();
    }

    // A business cannot remove another business's cash rows, whatever id it names.
    void removalIsScopedToTheBusiness()
    {
        CashEntry mine = entry(CashType::In, 40);
        mine.id = s("shared-id");
        QVERIFY(post(mine));
        // The same id named by another business matches nothing: zero rows are removed and the row
        // stays.
        QCOMPARE(remove(CashColumn::Id, s("shared-id"), kOtherBusiness), 0);
        QCOMPARE(m_f->count(s("cash_transactions")), 1);
    }

    // Branches hold their own cash; the all-branches figure adds up each scope's newest balance.
    void branchScopesAddUp()
    {
        QVERIFY(post(entry(CashType::In, 60)));
        QVERIFY(post(entry(CashType::In, 50), context(TrashFixture::kBranch)));
        QVERIFY(post(entry(CashType::In, 40)));
        // An explicit main-branch choice from a branch context lands in the main cash.
        CashEntry main = entry(CashType::Out, 0.5);
        // An engaged but empty branchId sends the entry to main cash even from a branch context.
        // Entries left at nullopt follow the context's branch, as the post of 50 shows.
        main.branchId = std::optional<QString>(QString());
        QVERIFY(post(main, context(TrashFixture::kBranch)));
        CashEntry back = entry(CashType::In, 0.5);
        QVERIFY(post(back));
        QVERIFY(post(entry(CashType::In, 999), context(std::nullopt, kOtherBusiness)));

        auto balance = [&](const QString& branch) {
            const Result<double> found = readCashBalance(m_f->adapter(), TrashFixture::kBusiness, branch);
            return found ? *found : -1.0;
        };
        // Main cash is 60 + 40 - 0.5 + 0.5 = 100. Naming the business id as the branch reads that
        // main scope.
        QCOMPARE(balance(TrashFixture::kBusiness), 100.0);
        QCOMPARE(balance(TrashFixture::kBranch), 50.0);
        // An empty branch adds each scope's newest balance, 100 + 50. The other business's 999
        // stays out.
        QCOMPARE(balance(QString()), 150.0);
        // A branch with no rows reads 0 rather than failing.
        QCOMPARE(balance(s("b0000000-0000-4000-8000-00000000000f")), 0.0);
        checkChains();

        const auto branchList = cashEntriesQuery(TrashFixture::kBusiness, {TrashFixture::kBranch});
        // Filtering by the branch lists only its single row.
        QCOMPARE(m_f->query(branchList.sql, branchList.params).size(), 1);
    }

    void entriesFilterBySearchAndType()
    {
        CashEntry sale = entry(CashType::In, 10, s("Payment received for INV-7"));
        QVERIFY(post(sale));
        CashEntry fromParty = entry(CashType::In, 20, s("Advance"));
        fromParty.relatedCustomerName = s("Bala Stores");
        QVERIFY(post(fromParty));
        QVERIFY(post(entry(CashType::Out, 5, s("Tea"))));

        auto ids = [&](const CashFilter& filter) {
            const auto query = cashEntriesQuery(TrashFixture::kBusiness, filter);
            QStringList found;
            for (const host::Row& row : m_f->query(query.sql, query.params))
                found << row.value(u"description").toString();
            return found;
        };
        // Search ignores case and matches inside the description.
        QCOMPARE(ids({{}, s("inv-7")}), QStringList{s("Payment received for INV-7")});
        // Search also matches the related customer name, since the matched row's description is
        // only "Advance".
        QCOMPARE(ids({{}, s("bala")}), QStringList{s("Advance")});
        // A type-only filter returns just the out entry.
        QCOMPARE(ids({{}, {}, CashType::Out}), QStringList{s("Tea")});
        // A literal percent sign matches nothing, so it is not taken as a wildcard.
        QCOMPARE(ids({{}, s("%")}), QStringList());
    }

    // Deleting one entry: a document's own posting is refused; a manual entry goes to the trash.
    void deletingAnEntry()
    {
        // A payment_outs row with the same id as a cash entry marks that entry as the payment's
        // own posting.
        m_f->insert(s("payment_outs"), {{"id", "pout-1"}, {"payment_number", "PO-0001"}});
        CashEntry a = entry(CashType::In, 100);
        a.id = s("a");
        QVERIFY(post(a));
        CashEntry owned = entry(CashType::Out, 30, s("Payment for PUR-1"));
        owned.id = s("pout-1");
        QVERIFY(post(owned));
        CashEntry manual = entry(CashType::In, 25, s("Float"));
        manual.id = s("manual");
        QVERIFY(post(manual));
        QVERIFY(post(entry(CashType::Out, 5)));

        const Status refused = deleteCashTransaction(m_f->adapter(), context(), s("pout-1"));
        QVERIFY(!refused);
        QVERIFY(refused.error().is(core::ErrorCode::Refused));
        // The refusal names the payment's number, and recordKind names its table kind.
        QCOMPARE(refused.message(), s("This entry belongs to Payment out PO-0001. Delete it there."));
        QCOMPARE(refused.error().recordKind, s("payment_out"));
        // The refused delete removes nothing and writes nothing to the trash.
        QCOMPARE(m_f->count(s("cash_transactions")), 4);
        QCOMPARE(m_f->count(s("trash")), 0);

        // Another business cannot see the entry, so it gets NotFound rather than Refused.
        QVERIFY(deleteCashTransaction(m_f->adapter(), context(std::nullopt, kOtherBusiness), s("manual"))
                    .error()
                    .is(core::ErrorCode::NotFound));

        QVERIFY(deleteCashTransaction(m_f->adapter(), context(), s("manual")));
        // Before the delete the balances were 100, 70, 95 and 90. Dropping the in of 25 leaves
        // 100, 70, and the out of 5 now makes 65.
        QCOMPARE(balances(), (QList<double>{100, 70, 65}));
        checkChains();
        const host::Rows trash = m_f->trash();
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"entity_type").toString(), s("cash_transaction"));
        QCOMPARE(trash.first().value(u"record_id").toString(), s("manual"));
        // Only the deletion writes a history row with action deleted, worded with its type and
        // amount.
        const host::Rows history =
            m_f->query(s("SELECT * FROM transaction_history WHERE action = 'deleted'"));
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().value(u"description").toString(), s("Deleted cash in of 25"));
    }

    // The page's adjustment posts with a new id, and its history row tells who did it.
    void createTransactionPostsWithANewId()
    {
        CashEntry given = entry(CashType::In, 12.5, s("Opening float"));
        given.id = s("ignored");
        // The given id is ignored, and the entry is posted under a new one.
        const Result<QString> id = createCashTransaction(m_f->adapter(), context(), given);
        QVERIFY(id);
        QVERIFY(*id != s("ignored"));
        // The history row records the display name from the context's author.
        QCOMPARE(
            m_f->query(s("SELECT user_name FROM transaction_history")).first().value(u"user_name").toString(),
            s("Asha Rao"));
    }
};

// Runs the tests without a GUI application object. The moc include supplies the meta-object code
// for a Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestCashLedger)
#include "tst_cash_ledger.moc"

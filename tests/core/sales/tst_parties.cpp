/*
 * Exercises the party operations against a fresh fixture database in each test: creating and
 * editing customers and suppliers, validation messages, the list, count and totals queries, the
 * cached balance against its formula, the credit-limit check, the transaction history and
 * deletion. Parties are made through createCustomer, but documents are inserted straight through
 * the fixture, so each test sets only the columns the code under test reads. Most tests also check
 * that a second business cannot see, change or count the first business's parties. The clock is
 * fixed in init and the stock-recompute hook is cleared in cleanup, so each test starts from the
 * same state.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/money/cash_ledger.h"
#include "core/safety/trash_fixture.h"
#include "core/sales/credit_limit.h"
#include "core/sales/customer_operations.h"
#include "core/sales/item_stock_hook.h"
#include "core/sales/party_balance.h"
#include "core/sales/party_history.h"
#include "core/sales/party_queries.h"

#include <QTest>

using core::Error;
using core::Result;
using core::Status;
using core::data::Executor;
using namespace core::sales;

namespace {

// Converts a UTF-8 literal to QString; most text values the tests pass or compare go through it.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The fixture's own business, so parties made here and rows the fixture inserts without a user_id
// count for the same business, which the foreign-document checks below rely on.
const QString kBusiness = TrashFixture::kBusiness;
// A second business used only to prove isolation: its parties and documents must never show up in,
// or be changed through, calls made for kBusiness.
const QString kOtherBusiness = s("9c9c9c9c-1111-4222-8333-444455556666");

// Author stamp passed to deleteCustomer: business, user id and display name; the business defaults
// to kBusiness so deletes act as that business.
core::identity::AuthorStamp author(const QString& business = kBusiness)
{
    return {business, s("user-1"), s("Asha Rao")};
}

// Sets only name, type and the optional opening balance; an unset opening balance stays nullopt
// rather than 0, and every other field keeps the NewParty default.
NewParty party(const char* name, const char* type = "customer", std::optional<double> opening = std::nullopt)
{
    NewParty p;
    p.fields.name = s(name);
    p.fields.type = s(type);
    p.openingBalance = opening;
    return p;
}

} // namespace

// Customers and suppliers: records, lists, the balance formula, the credit check, the history and deletion.
class TestParties : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TrashFixture> m_f;

    // Returns the new id, or an empty string on failure; the error message is logged so a failing
    // QVERIFY(!id.isEmpty()) shows why.
    QString create(const NewParty& p, const QString& business = kBusiness)
    {
        const Result<QString> id = createCustomer(m_f->adapter(), business, p);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    // Reads the stored customers row directly by id, so checks see the raw columns, NULLs
    // included, rather than anything the query helpers produce.
    host::Row partyRow(const QString& id)
    {
        return m_f->query(s("SELECT * FROM customers WHERE id = ?"), {id}).value(0);
    }

    // Runs the SQL and parameters the list query builds and collects names in the order returned,
    // so the QCOMPARE calls below check order as well as membership.
    QStringList names(const PartyFilter& filter, const QString& business = kBusiness)
    {
        const auto query = customersQuery(business, filter);
        QStringList found;
        for (const host::Row& row : m_f->query(query.sql, query.params))
            found << row.value(u"name").toString();
        return found;
    }

    // A document row as the document operations would write it, and the increment they apply.
    void document(const char* table, const char* id, const QString& customer, double total,
                  const char* status = "", const char* date = "2024-05-01", double increment = 0)
    {
        // Only id, customer_id and date are always set; user_id is left to the fixture, so the row
        // counts for kBusiness.
        QJsonObject row{{"id", id}, {"customer_id", customer}, {"date", date}};
        // Payment tables keep their figure in amount, every other document table in total,
        // matching the columns the balance formula reads.
        const bool isPayment = QLatin1String(table) == QLatin1String("payment_ins") ||
                               QLatin1String(table) == QLatin1String("payment_outs");
        row.insert(isPayment ? s("amount") : s("total"), total);
        // An empty status leaves the column unset; s4 relies on this to show that a sale with no
        // status is counted.
        if (*status)
            row.insert(s("status"), s(status));
        m_f->insert(s(table), row);
        // The cache change is applied separately, inside its own write, as a document operation
        // would; an increment of 0 skips it, so documents the formula must ignore leave the cache
        // alone and any disagreement shows up between cache and formula.
        if (increment != 0) {
            QVERIFY(m_f->adapter().write(
                [&](Executor& tx) { return updateCustomerBalance(tx, kBusiness, customer, increment); }));
        }
    }

private Q_SLOTS:
    // Fixing the clock makes the timestamps written by the operations and by Clock::timestamp()
    // repeat across runs; a schema error would spoil every later query, so it fails here first.
    void init()
    {
        core::Clock::fix(QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
        m_f = std::make_unique<TrashFixture>();
        QCOMPARE(m_f->schemaError(), QString());
    }
    // A failed test can leave behind a hook set in deletingAParty that captures the test's locals
    // by reference, so it is cleared before anything else; the fixture goes before the clock is
    // released.
    void cleanup()
    {
        setItemStockRecompute({});
        m_f.reset();
        core::Clock::reset();
    }

    // A new party gets its trimmed name, a current balance equal to the opening balance, and NULL
    // for an empty email, an absent credit limit and a shelf life of 0; an update changes only the
    // fields it sets and neither balance.
    void createAndUpdateLeaveBalancesAlone()
    {
        // The padded name tests trimming; the negative opening balance is an amount owed to the
        // supplier, as the ToPay filter in listFiltersAndTotals shows.
        NewParty p = party("  Bala Stores ", "supplier", -500);
        p.fields.phone = s("98450 12345");
        p.fields.email = s("");
        p.fields.minShelfLifeMonths = 0;
        const QString id = create(p);
        QVERIFY(!id.isEmpty());
        host::Row row = partyRow(id);
        QCOMPARE(row.value(u"name").toString(), s("Bala Stores"));
        QCOMPARE(row.value(u"opening_balance").toDouble(), -500.0);
        QCOMPARE(row.value(u"current_balance").toDouble(), -500.0);
        QCOMPARE(row.value(u"is_active").toInt(), 1);
        QVERIFY(row.value(u"email").isNull());
        QVERIFY(row.value(u"credit_limit").isNull());
        QVERIFY(row.value(u"min_shelf_life_months").isNull()); // 0 is no rule

        // Only name, credit limit and credit days are set, so phone, which the update leaves
        // alone, must still read as created.
        PartyChanges changes;
        changes.name = s("Bala Wholesale");
        changes.creditLimit = std::optional<double>(2500);
        changes.creditDays = std::optional<int>(30);
        QVERIFY(updateCustomer(m_f->adapter(), kBusiness, id, changes));
        row = partyRow(id);
        QCOMPARE(row.value(u"name").toString(), s("Bala Wholesale"));
        QCOMPARE(row.value(u"phone").toString(), s("98450 12345"));
        QCOMPARE(row.value(u"credit_limit").toDouble(), 2500.0);
        QCOMPARE(row.value(u"current_balance").toDouble(), -500.0);
        QCOMPARE(row.value(u"opening_balance").toDouble(), -500.0);

        // Another business can neither change nor switch it off.
        QVERIFY(updateCustomer(m_f->adapter(), kOtherBusiness, id, changes)
                    .error()
                    .is(core::ErrorCode::NotFound));
        QVERIFY(toggleCustomerActive(m_f->adapter(), kOtherBusiness, id, false)
                    .error()
                    .is(core::ErrorCode::NotFound));
        QVERIFY(toggleCustomerActive(m_f->adapter(), kBusiness, id, false));
        QCOMPARE(partyRow(id).value(u"is_active").toInt(), 0);
    }

    // Each row breaks one field of an otherwise valid party, and message is the exact text shown
    // to the user. A name of spaces only is refused as empty after trimming; 101, 11, 366 and 121
    // each lie one past an upper edge, and -1 lies one below the lowest allowed limit.
    void validation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << s("name") << s("   ") << s("Customer name is required");
        QTest::newRow("long name") << s("name") << QString(101, QLatin1Char('n'))
                                   << s("Name can have at most 100 characters");
        QTest::newRow("bad email") << s("email") << s("asha@") << s("Invalid email");
        QTest::newRow("bad type") << s("type") << s("vendor") << s("Choose a type");
        QTest::newRow("long zip") << s("zip") << s("12345678901")
                                  << s("ZIP Code can have at most 10 characters");
        QTest::newRow("credit days") << s("days") << s("366")
                                     << s("Credit days must be a whole number from 0 to 365");
        QTest::newRow("shelf life") << s("shelf") << s("121")
                                    << s("Enter whole months from 1 to 120, or leave empty.");
        QTest::newRow("negative limit") << s("limit") << s("-1") << s("Credit limit must be 0 or more");
    }
    void validation()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        NewParty p = party("Asha");
        if (field == QLatin1String("name"))
            p.fields.name = value;
        else if (field == QLatin1String("email"))
            p.fields.email = value;
        else if (field == QLatin1String("type"))
            p.fields.type = value;
        else if (field == QLatin1String("zip"))
            p.fields.zipCode = value;
        else if (field == QLatin1String("days"))
            p.fields.creditDays = value.toInt();
        else if (field == QLatin1String("shelf"))
            p.fields.minShelfLifeMonths = value.toInt();
        else if (field == QLatin1String("limit"))
            p.fields.creditLimit = value.toDouble();
        const Result<QString> id = createCustomer(m_f->adapter(), kBusiness, p);
        QVERIFY(!id);
        QVERIFY(id.error().is(core::ErrorCode::Invalid));
        QCOMPARE(id.error().message, message);
        // A refused create must write nothing, not even a partial row.
        QCOMPARE(m_f->count(s("customers")), 0);
    }

    // Four parties of kBusiness, one switched off, and one in another business. As the calls below
    // use it, the braced PartyFilter holds type, active flag, search text and balance side in that
    // order; an empty filter lists inactive parties too, and the both-type party matches the
    // customer and supplier filters.
    void listFiltersAndTotals()
    {
        create(party("Asha Traders", "customer", 250));
        create(party("Bala Stores", "supplier", -500));
        create(party("Chitra & Sons", "both", 0));
        // The name holds a literal percent sign so the searches below can tell a literal match
        // from a LIKE wildcard.
        const QString inactive = create(party("Dev 100% Mart", "customer", 40));
        QVERIFY(toggleCustomerActive(m_f->adapter(), kBusiness, inactive, false));
        create(party("Asha Elsewhere", "customer", 999), kOtherBusiness);

        using B = PartyFilter::Balance;
        QCOMPARE(names({}),
                 (QStringList{s("Asha Traders"), s("Bala Stores"), s("Chitra & Sons"), s("Dev 100% Mart")}));
        QCOMPARE(names({s("customer")}),
                 (QStringList{s("Asha Traders"), s("Chitra & Sons"), s("Dev 100% Mart")}));
        QCOMPARE(names({s("supplier")}), (QStringList{s("Bala Stores"), s("Chitra & Sons")}));
        QCOMPARE(names({s("both")}), QStringList{s("Chitra & Sons")});
        QCOMPARE(names({{}, true}), (QStringList{s("Asha Traders"), s("Bala Stores"), s("Chitra & Sons")}));
        QCOMPARE(names({{}, false}), QStringList{s("Dev 100% Mart")});
        // Search ignores case, and the other business's party with the same first word stays out.
        QCOMPARE(names({{}, {}, s("asha")}), QStringList{s("Asha Traders")});
        QCOMPARE(names({{}, {}, s("100%")}), QStringList{s("Dev 100% Mart")});
        // A bare % finds only the name containing it, so the search text is matched literally, not
        // as a wildcard that would list every party.
        QCOMPARE(names({{}, {}, s("%")}), QStringList{s("Dev 100% Mart")});
        // ToReceive keeps positive balances, 250 and the inactive party's 40; the both-type
        // party's 0 falls on neither side.
        QCOMPARE(names({{}, {}, {}, B::ToReceive}), (QStringList{s("Asha Traders"), s("Dev 100% Mart")}));
        QCOMPARE(names({{}, {}, {}, B::ToPay}), QStringList{s("Bala Stores")});

        // Customer type with ToReceive leaves the 250 and 40 parties, so 2.
        const auto count = customersCountQuery(kBusiness, {s("customer"), {}, {}, B::ToReceive});
        QCOMPARE(m_f->query(count.sql, count.params).first().value(u"count").toInt(), 2);

        // Totals follow type and search only: inactive parties and the balance choice do not narrow them.
        const auto totals = partyTotalsQuery(kBusiness, {{}, true, {}, B::ToPay});
        const host::Row sums = m_f->query(totals.sql, totals.params).first();
        // 290 = 250 + 40, the inactive party included; 500 is the supplier's -500 given as a
        // positive amount owed.
        QCOMPARE(sums.value(u"to_receive").toDouble(), 290.0);
        QCOMPARE(sums.value(u"to_pay").toDouble(), 500.0);
        // The supplier filter covers the -500 supplier and the 0 both-type party, neither
        // positive, so nothing to receive.
        const auto suppliers = partyTotalsQuery(kBusiness, {s("supplier")});
        QCOMPARE(m_f->query(suppliers.sql, suppliers.params).first().value(u"to_receive").toDouble(), 0.0);
    }

    // The cached balance after the documents' increments equals the formula, and the recompute writes it.
    void balanceFormulaMatchesTheCache()
    {
        // A both-type party with opening 100, so sales and purchases move one balance; each
        // document call passes the increment the formula would count, or none when the formula
        // must skip it.
        const QString c = create(party("Asha Traders", "both", 100));
        const QString other = create(party("Asha Elsewhere", "customer", 0), kOtherBusiness);
        document("sale_invoices", "s1", c, 500, "unpaid", "2024-05-01", 500);
        document("sale_invoices", "s2", c, 80, "cancelled"); // never counted
        // A returned sale gets no increment and no term in expected, so it is left out like the
        // cancelled one.
        document("sale_invoices", "s3", c, 70, "returned");
        document("sale_invoices", "s4", c, 30, "", "2024-05-02", 30); // no status: counted
        // Credit notes, payments in and counted purchases lower the balance; payments out and
        // purchase returns raise it.
        document("credit_notes", "cn1", c, 45.5, "", "2024-05-03", -45.5);
        document("payment_ins", "pi1", c, 200.25, "", "2024-05-04", -200.25);
        document("purchase_invoices", "p1", c, 300, "received", "2024-05-05", -300);
        document("purchase_invoices", "p2", c, 999, "ordered"); // not yet owed
        // A partial purchase is owed, unlike the ordered one above, so its 20 counts.
        document("purchase_invoices", "p3", c, 20, "partial", "2024-05-06", -20);
        document("payment_outs", "po1", c, 150, "", "2024-05-07", 150);
        document("purchase_returns", "pr1", c, 12.1, "", "2024-05-08", 12.1);
        // A document of another business naming the same party id does not count.
        m_f->insert(s("sale_invoices"),
                    {{"id", "foreign"}, {"customer_id", c}, {"total", 10000}, {"user_id", kOtherBusiness}});

        // 100 + 500 + 30 - 45.5 - 200.25 - 300 - 20 + 150 + 12.1 = 226.35: the opening balance
        // plus every counted document, with nothing from s2, s3, p2 or the foreign invoice.
        const double expected = 100 + 500 + 30 - 45.5 - 200.25 - 300 - 20 + 150 + 12.1;
        QCOMPARE(partyRow(c).value(u"current_balance").toDouble(), expected);
        // Starts as an error so the QVERIFY below fails if the lambda never runs; formulaBalance
        // needs an Executor, so it is called inside a write that reports success.
        Result<double> formula = Error{};
        QVERIFY(m_f->adapter().write([&](Executor& tx) -> Status {
            formula = formulaBalance(tx, kBusiness, c);
            return {};
        }));
        QVERIFY(formula);
        QCOMPARE(*formula, expected);

        // A wrong cache is put right; ids of another business and blanks are ignored.
        m_f->query(s("UPDATE customers SET current_balance = 1"));
        // The list repeats c and adds a blank and the other business's id; only c is rewritten,
        // and the other party, also set to 1 by the UPDATE above, must stay at 1.
        QVERIFY(m_f->adapter().write([&](Executor& tx) {
            return recomputeCustomerBalance(tx, kBusiness, {c, c, QString(), other},
                                            core::Clock::timestamp());
        }));
        QCOMPARE(partyRow(c).value(u"current_balance").toDouble(), expected);
        QCOMPARE(partyRow(other).value(u"current_balance").toDouble(), 1.0);
    }

    // Each row gives the limit, the party's balance, the sale's total and paid amount, which
    // stored invoice is being edited, and how far past the limit the check should report. 900 +
    // 100.004 - 1000 is under half a cent and no breach, while 900 + 100.01 - 1000 = 0.01 is one.
    // Paying 200 of a 300 sale lands exactly on 1000, which is not a breach, and a limit of 0
    // means no limit.
    void creditLimit_data()
    {
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("edited"); // "", "same", "other", "returned"
        QTest::addColumn<double>("over");    // 0: no breach
        QTest::newRow("a sale under half a cent over") << 1000.0 << 900.0 << 100.004 << 0.0 << s("") << 0.0;
        QTest::newRow("one cent over") << 1000.0 << 900.0 << 100.01 << 0.0 << s("") << 0.01;
        QTest::newRow("paid at saving") << 1000.0 << 900.0 << 300.0 << 200.0 << s("") << 0.0;
        QTest::newRow("no limit") << 0.0 << 900.0 << 5000.0 << 0.0 << s("") << 0.0;
        // Against a stored invoice of 500 with 100 paid: raising it to 520 adds 20 to a balance
        // already at the limit, and lowering it to 400 is no breach though the balance is over.
        // For the other-party row the expected 420 equals 1000 + 520 - 100 - 1000, the 100 being
        // the stored invoice's paid amount.
        QTest::newRow("edit raises by 20 at the limit")
            << 1000.0 << 1000.0 << 520.0 << 0.0 << s("same") << 20.0;
        QTest::newRow("edit lowers the total") << 1000.0 << 1500.0 << 400.0 << 0.0 << s("same") << 0.0;
        QTest::newRow("edit moves to another party")
            << 1000.0 << 1000.0 << 520.0 << 0.0 << s("other") << 420.0;
        QTest::newRow("stored invoice returned") << 1000.0 << 1000.0 << 900.0 << 0.0 << s("returned") << 0.0;
    }
    void creditLimit()
    {
        QFETCH(double, limit);
        QFETCH(double, balance);
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(QString, edited);
        QFETCH(double, over);
        // The opening balance is the row's balance, so with no stored invoice the party's balance
        // is exactly that figure.
        NewParty p = party("Asha Traders", "customer", balance);
        p.fields.creditLimit = limit;
        const QString c = create(p);
        const QString someoneElse = create(party("Bala", "customer", 0));
        CreditCheck check{c, total, paid};
        if (!edited.isEmpty()) {
            // The stored invoice: 500 with 100 paid, counted in the balance unless returned.
            const QString owner = edited == QLatin1String("other") ? someoneElse : c;
            m_f->insert(s("sale_invoices"),
                        {{"id", "inv-1"},
                         {"customer_id", owner},
                         {"total", 500},
                         {"amount_paid", 100},
                         {"status", edited == QLatin1String("returned") ? "returned" : "unpaid"}});
            // The stored 500 would add to the party's balance, so the opening balance drops by 500
            // to keep the balance at the row's figure, which the breach reports below; a returned
            // invoice or one of another party adds nothing here and needs no adjustment.
            if (owner == c && edited != QLatin1String("returned"))
                m_f->query(s("UPDATE customers SET opening_balance = opening_balance - 500 WHERE id = ?"),
                           {c});
            check.editedInvoiceId = s("inv-1");
        }
        // Starts as an error so the QVERIFY fails if the lambda never ran.
        Result<std::optional<CreditBreach>> breach = Error{};
        QVERIFY(m_f->adapter().write([&](Executor& tx) -> Status {
            breach = checkCreditLimit(tx, kBusiness, check);
            return {};
        }));
        QVERIFY(breach);
        // A breach is reported exactly when the row expects a positive excess; its name, balance
        // and limit are the party's.
        QCOMPARE(breach->has_value(), over > 0);
        if (over > 0) {
            QCOMPARE((*breach)->name, s("Asha Traders"));
            QCOMPARE((*breach)->balance, balance);
            QCOMPARE((*breach)->limit, limit);
            QCOMPARE((*breach)->over, over);
        }
        // The check of another business never sees this party.
        QVERIFY(m_f->adapter().write([&](Executor& tx) -> Status {
            // Even an enormous sale is no breach when the business does not own the party: the
            // check succeeds with no breach rather than failing.
            breach = checkCreditLimit(tx, kOtherBusiness, {c, 1e9, 0});
            return {};
        }));
        QVERIFY(breach && !breach->has_value());
    }

    // Documents of all four kinds for one both-type party, plus a cancelled sale and another
    // business's sale. The balance runs from oldest to newest and rows come back newest first; on
    // a shared date the sale comes before the payment in and the purchase before the payment out,
    // giving 500, 100, 180, 130 and 150 in date order.
    void historyRunsAndMarksOverdue()
    {
        const QString c = create(party("Asha Traders", "both", 1000));
        m_f->insert(s("sale_invoices"), {{"id", "s1"},
                                         {"customer_id", c},
                                         {"invoice_number", "INV-1"},
                                         {"total", 500},
                                         {"date", "2024-05-01"},
                                         {"due_date", "2024-05-20"},
                                         {"status", "partial"},
                                         {"amount_due", 100}});
        m_f->insert(s("sale_invoices"), {{"id", "s2"},
                                         {"customer_id", c},
                                         {"invoice_number", "INV-2"},
                                         {"total", 80},
                                         {"date", "2024-05-03"},
                                         {"status", "cancelled"},
                                         {"amount_due", 80}});
        // An empty reference number leaves the receipt number as the shown reference; the payment
        // out below has one, and UTR-77 is shown in place of PO-1.
        m_f->insert(s("payment_ins"), {{"id", "pi1"},
                                       {"customer_id", c},
                                       {"receipt_number", "RCPT-1"},
                                       {"reference_number", ""},
                                       {"amount", 400},
                                       {"date", "2024-05-01"}});
        m_f->insert(s("purchase_invoices"), {{"id", "p1"},
                                             {"customer_id", c},
                                             {"invoice_number", "PUR-1"},
                                             {"total", 50},
                                             {"date", "2024-05-31"},
                                             {"status", "unpaid"},
                                             {"amount_due", 50}});
        m_f->insert(s("payment_outs"), {{"id", "po1"},
                                        {"customer_id", c},
                                        {"payment_number", "PO-1"},
                                        {"reference_number", "UTR-77"},
                                        {"amount", 20},
                                        {"date", "2024-05-31"}});
        // Same party id under another business: it must neither appear in the history nor move the
        // running balance.
        m_f->insert(s("sale_invoices"), {{"id", "theirs"},
                                         {"customer_id", c},
                                         {"total", 1},
                                         {"user_id", kOtherBusiness},
                                         {"date", "2024-05-02"}});

        // The day passed in decides what is overdue: INV-1 still owes 100 after its due date and
        // PUR-1 has its 50 unpaid, while the cancelled INV-2 is never marked.
        const auto history = partyTransactionHistory(m_f->adapter(), kBusiness, c, QDate(2024, 6, 1));
        QVERIFY(history);
        QStringList seen;
        // Each row is flattened to kind, reference, running balance and an overdue marker, so one
        // list compare checks order, balances and flags together.
        for (const PartyHistoryRow& row : *history)
            seen << row.kind + QLatin1Char(' ') + row.reference + QLatin1Char(' ') +
                        QString::number(row.balance) + (row.overdue ? s(" overdue") : QString());
        // The cancelled sale still counts in the running balance; the opening balance does not.
        QCOMPARE(seen,
                 (QStringList{s("payment-out UTR-77 150"), s("purchase PUR-1 130 overdue"),
                              s("sale INV-2 180"), s("payment-in RCPT-1 100"), s("sale INV-1 500 overdue")}));
    }

    // Covers the refusal for another business, a plain delete into the trash, the refusal when
    // entries exist, a cascading delete that repairs the cash chain and asks for stock, and the
    // rollback when that stock recompute fails.
    void deletingAParty()
    {
        const QString plain = create(party("Plain Party"));
        const QString c = create(party("Asha Traders"));
        const QString theirs = create(party("Asha Elsewhere"), kOtherBusiness);

        // Another business's party is neither counted, read nor deleted.
        QVERIFY(customerEntryCount(m_f->adapter(), kBusiness, theirs).error().is(core::ErrorCode::NotFound));
        QVERIFY(deleteCustomer(m_f->adapter(), author(), theirs, true).error().is(core::ErrorCode::NotFound));
        QCOMPARE(m_f->query(s("SELECT COUNT(*) AS n FROM customers WHERE id = ?"), {theirs})
                     .first()
                     .value(u"n")
                     .toInt(),
                 1);

        // Without entries: into the trash on its own.
        QVERIFY(deleteCustomer(m_f->adapter(), author(), plain, false));
        // The trash row records the kind of entity removed; this is the only delete so far, so it
        // is the first row.
        QCOMPARE(m_f->trash().first().value(u"entity_type").toString(), s("customer"));

        // One cash payment in with a sale line: a plain delete is refused ...
        m_f->insert(s("sale_invoices"), {{"id", "inv-1"}, {"customer_id", c}, {"total", 100}});
        // The sale line names item-9, the item whose stock the cascading delete must ask to
        // recompute.
        m_f->insert(s("sale_invoice_items"),
                    {{"id", "line-1"}, {"invoice_id", "inv-1"}, {"item_id", "item-9"}});
        // The payment row shares its id with the cash entry posted below.
        m_f->insert(s("payment_ins"), {{"id", "pay-1"}, {"customer_id", c}, {"amount", 60}});
        const core::money::LedgerContext ledger{author(), std::nullopt};
        // Three cash entries in order: a 10 float in, the 60 payment linked to the party, then 5
        // out, so running balances go 10, 70, 65. Any posting error aborts the whole write.
        QVERIFY(m_f->adapter().write([&](Executor& tx) -> Status {
            core::money::CashEntry before;
            before.type = core::money::CashType::In;
            before.amount = 10;
            before.description = s("Float");
            core::money::CashEntry payment = before;
            payment.id = s("pay-1");
            payment.amount = 60;
            payment.relatedCustomerId = c;
            core::money::CashEntry after = before;
            after.type = core::money::CashType::Out;
            after.amount = 5;
            for (const auto& e : {before, payment, after}) {
                const auto posted = core::money::postCashTransaction(tx, ledger, e);
                if (!posted)
                    return posted.error();
            }
            return {};
        }));
        const Result<int> entries = customerEntryCount(m_f->adapter(), kBusiness, c);
        QVERIFY(entries);
        // The plain delete refuses and repeats this count in its message.
        QCOMPARE(*entries, 3);
        const Status refused = deleteCustomer(m_f->adapter(), author(), c, false);
        QVERIFY(refused.error().is(core::ErrorCode::Refused));
        QCOMPARE(refused.message(), s("Asha Traders has 3 entries."));

        // ... and with its documents everything goes, the cash chain is put right and stock is asked for.
        QStringList recomputed;
        // Records the items the deletion asks to recompute, for kBusiness only; returning success
        // lets the deletion go on.
        setItemStockRecompute([&](Executor&, const QString& business, const QStringList& items) -> Status {
            if (business == kBusiness)
                recomputed = items;
            return {};
        });
        QVERIFY(deleteCustomer(m_f->adapter(), author(), c, true));
        // Only item-9, from the deleted sale line, is asked for.
        QCOMPARE(recomputed, QStringList{s("item-9")});
        QCOMPARE(m_f->count(s("payment_ins")), 0);
        QCOMPARE(m_f->count(s("sale_invoices")), 0);
        // With the 60 payment gone the chain is rebuilt from what is left: 10 in, then 5 out
        // leaves 5 instead of the old 65.
        QList<double> balances;
        for (const host::Row& row :
             m_f->query(s("SELECT balance FROM cash_transactions ORDER BY created_at")))
            balances << row.value(u"balance").toDouble();
        QCOMPARE(balances, (QList<double>{10, 5}));

        // A failing stock recompute rolls the whole deletion back.
        const QString d = create(party("Dev Mart"));
        m_f->insert(s("sale_invoices"), {{"id", "inv-2"}, {"customer_id", d}, {"total", 10}});
        m_f->insert(s("sale_invoice_items"),
                    {{"id", "line-2"}, {"invoice_id", "inv-2"}, {"item_id", "item-1"}});
        // The failing hook replaces the recording one; inv-2's line gives the deletion an item, so
        // the hook is reached and its error must undo everything done before it in the same write.
        setItemStockRecompute(
            [](Executor&, const QString&, const QStringList&) -> Status { return Error{s("stock")}; });
        QVERIFY(!deleteCustomer(m_f->adapter(), author(), d, true));
        QCOMPARE(m_f->query(s("SELECT COUNT(*) AS n FROM customers WHERE id = ?"), {d})
                     .first()
                     .value(u"n")
                     .toInt(),
                 1);
        QCOMPARE(m_f->query(s("SELECT COUNT(*) AS n FROM sale_invoices WHERE id = 'inv-2'"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 1);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestParties)
#include "tst_parties.moc"

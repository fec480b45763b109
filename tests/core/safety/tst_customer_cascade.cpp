/*
 * Tests trashCustomerWithEntries, which inside one write transaction turns a party and the
 * documents recorded with it into trash entries that share a group id. It then deletes those rows
 * and recomputes the cash and bank balances that remain. Most tests build rows directly with the
 * TrashFixture helpers below, run cascade, and read the group back through groupEntries;
 * checkCashBalances and checkBankBalances then recompute every ledger from scratch.
 * aMovedInvoiceStaysWhole instead drives the sales operations on a SalesFixture and ends with
 * deleteCustomer. init seeds two parties and freezes the clock; cleanup releases both.
 */
#include "core/clock.h"
#include "core/safety/customer_cascade.h"
#include "core/sales/sales_fixture.h"
#include "trash_fixture.h"

#include <QTest>

using core::Error;
using core::Result;
using core::Status;
using core::data::Executor;
using namespace core::safety;

namespace {

// Converts a UTF-8 literal to QString so the helpers and expectations can use plain C strings.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives a timestamp at the given minute of one fixed hour, zero-padded, so at(3) ends in
// "10:03:00.000Z"; ordering by created_at then follows the minute argument.
QString at(int minute)
{
    return QStringLiteral("2024-05-01T10:%1:00.000Z").arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace

// Deleting a party with everything recorded with it: grouped entries, ledgers put right, rows gone.
class TestCustomerCascade : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and destroyed by cleanup, so every test starts from an empty database
    // holding only the two seeded parties.
    std::unique_ptr<TrashFixture> m_f;

    // Runs the cascade as the fixture author in its own write transaction. The lambda turns a
    // failed Result into an error Status, so the transaction fails and, as
    // tooLargeStopsTheCascadeUnlessForGood checks, nothing stays written. group starts as an error
    // and is overwritten inside the lambda; on success it holds the group id, which is empty when
    // the party is not found.
    Result<QString> cascade(const QString& customerId)
    {
        Result<QString> group = Error{};
        const Status status = m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            group = trashCustomerWithEntries(db, customerId, TrashContext{TrashFixture::author()});
            return group ? Status() : Status(group.error());
        });
        // A failed transaction returns its own error rather than whatever group holds.
        if (!status)
            return status.error();
        return group;
    }

    // The caller supplies the stored balance, so a test can set up a ledger that the cascade must
    // recompute. An empty branch is stored as JSON null in branch_id, which checkCashBalances then
    // groups under the row's user_id. related_customer_id defaults to an empty string, not null.
    void cash(const char* id, const char* type, double amount, double balance, int minute,
              const QString& branch = {}, const char* customer = "")
    {
        m_f->insert(s("cash_transactions"),
                    {{"id", id},
                     {"type", type},
                     {"amount", amount},
                     {"balance", balance},
                     {"created_at", at(minute)},
                     {"branch_id", branch.isEmpty() ? QJsonValue() : QJsonValue(branch)},
                     {"related_customer_id", customer}});
    }

    // Bank rows carry no balance of their own; checkBankBalances compares each account's
    // current_balance against its rows instead.
    void bank(const char* id, const char* account, const char* type, double amount, const char* customer = "")
    {
        m_f->insert(s("bank_transactions"), {{"id", id},
                                             {"account_id", account},
                                             {"type", type},
                                             {"amount", amount},
                                             {"related_customer_id", customer}});
    }

    // Adds the invoice, `lines` item rows with ids "<id>-line-<i>", and one sale history row
    // "h-<id>". For example, invoice("inv-1", ..., 2) adds inv-1-line-0 and inv-1-line-1.
    void invoice(const char* id, const char* number, const char* customer, int lines = 1)
    {
        m_f->insert(s("sale_invoices"), {{"id", id},
                                         {"invoice_number", number},
                                         {"customer_id", customer},
                                         {"customer_name", "Asha Traders"},
                                         {"date", "2024-05-01"},
                                         {"total", 100.0}});
        // With lines set to 0 the invoice would have no items; callers pass 1 or more.
        for (int i = 0; i < lines; ++i) {
            m_f->insert(
                s("sale_invoice_items"),
                {{"id", QStringLiteral("%1-line-%2").arg(QLatin1String(id)).arg(i)}, {"invoice_id", id}});
        }
        m_f->insert(s("invoice_history"),
                    {{"id", QString(s("h-") + s(id))}, {"invoice_id", id}, {"invoice_type", "sale"}});
    }

    // Adds a receipt with history rows "h-<id>" and "ph-<id>". Tests insert the matching cash or
    // bank row with the same id as the payment, and the expected entries list that row under the
    // payment's invoice.
    void paymentIn(const char* id, const char* invoiceId, const char* customer, const char* mode,
                   double amount)
    {
        m_f->insert(s("payment_ins"), {{"id", id},
                                       {"receipt_number", QString(s("REC-") + s(id))},
                                       {"customer_id", customer},
                                       {"invoice_id", invoiceId},
                                       {"payment_mode", mode},
                                       {"amount", amount}});
        m_f->insert(s("invoice_history"),
                    {{"id", QString(s("h-") + s(id))}, {"invoice_id", id}, {"invoice_type", "payment_in"}});
        m_f->insert(s("payment_history"),
                    {{"id", QString(s("ph-") + s(id))}, {"payment_id", id}, {"payment_type", "payment_in"}});
    }

    // The balance each cash row should carry, from the formula over the rows left in its scope.
    void checkCashBalances()
    {
        // Running balance per scope: the branch_id when set, otherwise the user_id. After the
        // first test's cascade the main scope runs 500, 450, 470 while the branch runs 30 on its
        // own.
        QHash<QString, double> running;
        for (const host::Row& row : m_f->query(s("SELECT * FROM cash_transactions ORDER BY created_at"))) {
            const QString scope = row.value(u"branch_id").isNull() ? row.value(u"user_id").toString()
                                                                   : row.value(u"branch_id").toString();
            const double amount = row.value(u"amount").toDouble();
            running[scope] += row.value(u"type").toString() == QLatin1String("in") ? amount : -amount;
            // Tolerance of half a cent, to absorb floating-point error in the summed amounts.
            QVERIFY2(qAbs(row.value(u"balance").toDouble() - running[scope]) < 0.005,
                     qPrintable(row.value(u"id").toString()));
        }
    }

    // Each account's balance against its opening balance and the rows left on it.
    void checkBankBalances()
    {
        // Starts each account at opening_balance, adds deposits and subtracts every other type.
        // For acct-1 in the first test, 1000 minus the surviving 20 withdrawal gives 980.
        for (const host::Row& account : m_f->query(s("SELECT * FROM bank_accounts"))) {
            double expected = account.value(u"opening_balance").toDouble();
            for (const host::Row& row : m_f->query(s("SELECT * FROM bank_transactions WHERE account_id = ?"),
                                                   {account.value(u"id").toString()})) {
                const double amount = row.value(u"amount").toDouble();
                expected += row.value(u"type").toString() == QLatin1String("deposit") ? amount : -amount;
            }
            QVERIFY2(qAbs(account.value(u"current_balance").toDouble() - expected) < 0.005,
                     qPrintable(account.value(u"id").toString()));
        }
    }

    // Entry record id -> "kind|table=ids;...", for every entry of the group.
    QMap<QString, QString> groupEntries(const QString& groupId)
    {
        // QMap keeps the record ids sorted, which is why the tests compare keys() against
        // alphabetical lists.
        QMap<QString, QString> entries;
        for (const host::Row& entry : m_f->query(s("SELECT * FROM trash WHERE group_id = ?"), {groupId})) {
            const QJsonObject snapshot = TrashFixture::snapshotOf(entry);
            QStringList tables;
            const QJsonObject rows = snapshot.value(QStringLiteral("rows")).toObject();
            // QJsonObject keys come out sorted, so the tables in each expected string appear
            // alphabetically.
            for (const QString& table : rows.keys())
                tables << table + QLatin1Char('=') +
                              TrashFixture::snapshotIds(snapshot, table).join(QLatin1Char(','));
            // Example value: "customer|customers=cust-1" is the entity type, then each snapshot
            // table with its ids joined by commas.
            entries.insert(entry.value(u"record_id").toString(), entry.value(u"entity_type").toString() +
                                                                     QLatin1Char('|') +
                                                                     tables.join(QLatin1Char(';')));
        }
        return entries;
    }

private Q_SLOTS:
    void init()
    {
        // A fixed clock keeps any timestamps the cascade writes the same on every run.
        core::Clock::fix(QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
        m_f = std::make_unique<TrashFixture>();
        QCOMPARE(m_f->schemaError(), QString());
        // cust-1 is the party most tests delete; cust-2 owns the rows that must survive.
        m_f->insert(s("customers"), {{"id", "cust-1"}, {"name", "Asha Traders"}});
        m_f->insert(s("customers"), {{"id", "cust-2"}, {"name", "Bala Stores"}});
    }
    void cleanup()
    {
        m_f.reset();
        core::Clock::reset();
    }

    // Two invoices, each with a payment: three entries in one group, the money taken back out.
    void twoPaidInvoicesMakeThreeEntries()
    {
        // 1040 is the opening 1000 plus the 60 deposit of pay-2 minus the 20 withdrawal w-1.
        m_f->insert(s("bank_accounts"), {{"id", "acct-1"},
                                         {"name", "Current"},
                                         {"opening_balance", 1000.0},
                                         {"current_balance", 1040.0}});
        invoice("inv-1", "INV-0001", "cust-1", 2);
        invoice("inv-2", "INV-0002", "cust-1");
        paymentIn("pay-1", "inv-1", "cust-1", "cash", 100);
        paymentIn("pay-2", "inv-2", "cust-1", "bank", 60);
        // Cash of the main scope around the payment, and of another branch after it.
        cash("c-early", "in", 500, 500, 1, {}, "cust-2");
        cash("pay-1", "in", 100, 600, 2, {}, "cust-1");
        cash("c-mid", "out", 50, 550, 3);
        cash("c-late", "in", 20, 570, 4);
        // A branch scope keeps its own running balance, so deleting a main-scope payment must
        // leave this row at 30.
        cash("c-branch", "in", 30, 30, 5, TrashFixture::kBranch);
        // The bank row shares the payment's id, which is what ties it to pay-2 and so to inv-2's
        // entry.
        bank("pay-2", "acct-1", "deposit", 60, "cust-1");
        bank("w-1", "acct-1", "withdrawal", 20, "cust-2");
        // The other party's invoice and payment stay.
        invoice("inv-9", "INV-0009", "cust-2");
        paymentIn("pay-9", "inv-9", "cust-2", "card", 5);

        const Result<QString> group = cascade(s("cust-1"));
        QVERIFY2(group.ok(), qPrintable(group.error().message));
        // A party that is found yields a non-empty group id; compare
        // aPartyThatIsGoneChangesNothing.
        QVERIFY(!group->isEmpty());

        const QMap<QString, QString> entries = groupEntries(*group);
        // Payments do not get entries of their own here: each joins the entry of the invoice it
        // pays.
        QCOMPARE(entries.keys(), (QStringList{s("cust-1"), s("inv-1"), s("inv-2")}));
        QCOMPARE(entries.value(s("inv-1")),
                 s("sale_invoice|cash_transactions=pay-1;invoice_history=h-inv-1,h-pay-1;"
                   "payment_history=ph-pay-1;payment_ins=pay-1;"
                   "sale_invoice_items=inv-1-line-0,inv-1-line-1;sale_invoices=inv-1"));
        QCOMPARE(entries.value(s("inv-2")),
                 s("sale_invoice|bank_transactions=pay-2;invoice_history=h-inv-2,h-pay-2;"
                   "payment_history=ph-pay-2;payment_ins=pay-2;"
                   "sale_invoice_items=inv-2-line-0;sale_invoices=inv-2"));
        QCOMPARE(entries.value(s("cust-1")), s("customer|customers=cust-1"));
        QCOMPARE(m_f->count(s("trash")), 3);
        const host::Row party = m_f->query(s("SELECT * FROM trash WHERE record_id = 'cust-1'")).first();
        QCOMPARE(party.value(u"label").toString(), s("Asha Traders"));
        // The author passed in through TrashContext is recorded on the party's entry.
        QCOMPARE(party.value(u"deleted_by").toString(), s("user-1"));

        // Everything of the party is gone; the other party's rows are all there.
        QCOMPARE(m_f->ids(s("SELECT id FROM customers")), QStringList{s("cust-2")});
        QCOMPARE(m_f->ids(s("SELECT id FROM sale_invoices")), QStringList{s("inv-9")});
        QCOMPARE(m_f->ids(s("SELECT id FROM sale_invoice_items")), QStringList{s("inv-9-line-0")});
        QCOMPARE(m_f->ids(s("SELECT id FROM payment_ins")), QStringList{s("pay-9")});
        QCOMPARE(m_f->ids(s("SELECT id FROM invoice_history ORDER BY id")),
                 (QStringList{s("h-inv-9"), s("h-pay-9")}));
        QCOMPARE(m_f->ids(s("SELECT id FROM payment_history")), QStringList{s("ph-pay-9")});
        QCOMPARE(m_f->ids(s("SELECT id FROM bank_transactions")), QStringList{s("w-1")});

        // Later cash rows of the main scope lost the payment; the earlier row and the branch did not.
        const QStringList balances = [this] {
            QStringList found;
            for (const host::Row& row :
                 m_f->query(s("SELECT id, balance FROM cash_transactions ORDER BY created_at")))
                found << row.value(u"id").toString() + QLatin1Char('=') +
                             QString::number(row.value(u"balance").toDouble());
            return found;
        }();
        // Removing pay-1's 100 turns 550 into 450 and 570 into 470; c-early precedes it and
        // c-branch is in another scope.
        QCOMPARE(balances,
                 (QStringList{s("c-early=500"), s("c-mid=450"), s("c-late=470"), s("c-branch=30")}));
        checkCashBalances();
        // 1040 minus the deleted 60 deposit; w-1 belongs to cust-2 and stays.
        QCOMPARE(m_f->query(s("SELECT current_balance FROM bank_accounts"))
                     .first()
                     .value(u"current_balance")
                     .toDouble(),
                 980.0);
        checkBankBalances();
    }

    // Every kind of document finds its entry: by its own link, by a placed row's id, or the party's.
    void everyRowFindsItsEntry()
    {
        // 4550 is the deposits 5000 and 70 minus the withdrawals 300, 200 and 20 that follow.
        m_f->insert(
            s("bank_accounts"),
            {{"id", "acct-1"}, {"name", "Current"}, {"opening_balance", 0.0}, {"current_balance", 4550.0}});
        invoice("inv-1", "INV-0001", "cust-1");
        // An empty invoice_id makes the receipt an on-account payment, so it gets its own
        // payment_in entry instead of joining an invoice.
        paymentIn("pay-adv", "", "cust-1", "cash", 40); // on account: an entry of its own
        cash("pay-adv", "in", 40, 40, 1, {}, "cust-1");
        // A credit note against the invoice joins the invoice's entry.
        m_f->insert(s("credit_notes"), {{"id", "cn-1"},
                                        {"credit_note_number", "CN-0001"},
                                        {"customer_id", "cust-1"},
                                        {"invoice_id", "inv-1"}});
        m_f->insert(s("credit_note_items"), {{"id", "cn-1-line"}, {"credit_note_id", "cn-1"}});
        m_f->insert(s("estimates"),
                    {{"id", "est-1"}, {"estimate_number", "EST-0001"}, {"customer_id", "cust-1"}});
        m_f->insert(s("estimate_items"), {{"id", "est-1-line"}, {"estimate_id", "est-1"}});
        // A purchase from the same party, paid by bank, with a return.
        m_f->insert(s("purchase_invoices"),
                    {{"id", "pur-1"}, {"invoice_number", "PUR-0001"}, {"customer_id", "cust-1"}});
        m_f->insert(s("purchase_invoice_items"), {{"id", "pur-1-line"}, {"invoice_id", "pur-1"}});
        m_f->insert(s("payment_outs"),
                    {{"id", "pout-1"}, {"customer_id", "cust-1"}, {"invoice_id", "pur-1"}});
        bank("pout-1", "acct-1", "withdrawal", 300, "cust-1");
        m_f->insert(s("purchase_returns"), {{"id", "ret-1"},
                                            {"return_number", "DN-0001"},
                                            {"customer_id", "cust-1"},
                                            {"purchase_invoice_id", "pur-1"}});
        m_f->insert(s("purchase_return_items"), {{"id", "ret-1-line"}, {"return_id", "ret-1"}});
        // A loan from the party, paid out into the bank, with one instalment in cash.
        m_f->insert(s("loans"), {{"id", "loan-1"}, {"name", "Van loan"}, {"customer_id", "cust-1"}});
        // This bank row names no customer; only its id, equal to the loan's, ties it to loan-1's
        // entry.
        bank("loan-1", "acct-1", "deposit", 5000);
        m_f->insert(s("loan_payments"), {{"id", "lp-1"}, {"loan_id", "loan-1"}});
        // Stored balance -210 is the 40 from pay-adv minus this 250.
        cash("lp-1", "out", 250, -210, 2);
        // A cleared cheque, an expense paid by bank, and a manual bank row naming the party.
        m_f->insert(s("cheques"), {{"id", "chq-1"}, {"cheque_number", "000777"}, {"customer_id", "cust-1"}});
        bank("chq-1", "acct-1", "deposit", 70, "cust-1");
        m_f->insert(s("expenses"),
                    {{"id", "exp-1"}, {"expense_number", "EXP-0001"}, {"customer_id", "cust-1"}});
        // Like the loan row, this withdrawal is found only through its id matching exp-1.
        bank("exp-1", "acct-1", "withdrawal", 200);
        // Names the party but belongs to no document, so it lands in the party's own entry.
        bank("manual-1", "acct-1", "withdrawal", 20, "cust-1");
        // Belongs to cust-2 and stays. Once pay-adv and lp-1 are gone its balance must become 10,
        // which checkCashBalances confirms.
        cash("c-after", "in", 10, -200, 3, {}, "cust-2");

        const Result<QString> group = cascade(s("cust-1"));
        QVERIFY2(group.ok(), qPrintable(group.error().message));
        const QMap<QString, QString> entries = groupEntries(*group);
        // Nine entries: one per top-level document plus the party. The credit note, payment out,
        // return items and loan payment join their parent's entry.
        QCOMPARE(entries.keys(), (QStringList{s("chq-1"), s("cust-1"), s("est-1"), s("exp-1"), s("inv-1"),
                                              s("loan-1"), s("pay-adv"), s("pur-1"), s("ret-1")}));
        QCOMPARE(entries.value(s("inv-1")),
                 s("sale_invoice|credit_note_items=cn-1-line;credit_notes=cn-1;"
                   "invoice_history=h-inv-1;sale_invoice_items=inv-1-line-0;sale_invoices=inv-1"));
        QCOMPARE(entries.value(s("pay-adv")),
                 s("payment_in|cash_transactions=pay-adv;invoice_history=h-pay-adv;"
                   "payment_history=ph-pay-adv;payment_ins=pay-adv"));
        QCOMPARE(entries.value(s("pur-1")), s("purchase_invoice|bank_transactions=pout-1;payment_outs=pout-1;"
                                              "purchase_invoice_items=pur-1-line;purchase_invoices=pur-1"));
        QCOMPARE(entries.value(s("ret-1")),
                 s("purchase_return|purchase_return_items=ret-1-line;purchase_returns=ret-1"));
        QCOMPARE(entries.value(s("est-1")), s("estimate|estimate_items=est-1-line;estimates=est-1"));
        QCOMPARE(entries.value(s("loan-1")),
                 s("loan|bank_transactions=loan-1;cash_transactions=lp-1;loan_payments=lp-1;loans=loan-1"));
        QCOMPARE(entries.value(s("chq-1")), s("cheque|bank_transactions=chq-1;cheques=chq-1"));
        QCOMPARE(entries.value(s("exp-1")), s("expense|bank_transactions=exp-1;expenses=exp-1"));
        QCOMPARE(entries.value(s("cust-1")), s("customer|bank_transactions=manual-1;customers=cust-1"));

        // Every bank row here belonged to the party, so the account must fall back to its opening
        // balance of 0.
        QCOMPARE(m_f->count(s("bank_transactions")), 0);
        QCOMPARE(m_f->ids(s("SELECT id FROM cash_transactions")), QStringList{s("c-after")});
        for (const char* table :
             {"sale_invoices", "credit_notes", "credit_note_items", "estimates", "estimate_items",
              "purchase_invoices", "purchase_invoice_items", "payment_outs", "purchase_returns",
              "purchase_return_items", "loans", "loan_payments", "cheques", "expenses"}) {
            QVERIFY2(m_f->count(s(table)) == 0, table);
        }
        checkCashBalances();
        checkBankBalances();
    }

    // Deletes run 500 ids at a time: a party with 1,201 invoice lines loses all of them.
    void manyRowsGoInGroups()
    {
        // All 1,201 item ids must both leave the table and appear in the one invoice entry's
        // snapshot.
        invoice("inv-1", "INV-0001", "cust-1", 1201);
        const Result<QString> group = cascade(s("cust-1"));
        QVERIFY2(group.ok(), qPrintable(group.error().message));
        QCOMPARE(m_f->count(s("sale_invoice_items")), 0);
        const host::Row entry = m_f->query(s("SELECT * FROM trash WHERE record_id = 'inv-1'")).first();
        QCOMPARE(TrashFixture::snapshotIds(TrashFixture::snapshotOf(entry), s("sale_invoice_items")).size(),
                 1201);
    }

    // Another party's invoice keeps its money even where a payment of it still names the deleted party
    // (an invoice moved before its payments moved with it): the payment, its ledger row or cheque and their
    // history stay.
    void anotherPartysInvoiceKeepsItsMoney_data()
    {
        // The mode string is both the payment_mode and the choice of which money row to seed.
        QTest::addColumn<QString>("mode");
        QTest::newRow("cash") << "cash";
        QTest::newRow("bank") << "bank";
        QTest::newRow("cheque") << "cheque";
    }

    void anotherPartysInvoiceKeepsItsMoney()
    {
        QFETCH(QString, mode);
        invoice("inv-1", "INV-0001", "cust-1");
        invoice("inv-2", "INV-0002", "cust-2");
        // The receipt names cust-1 but pays inv-2, which belongs to cust-2.
        paymentIn("pay-1", "inv-2", "cust-1", qPrintable(mode), 40);
        if (mode == QLatin1String("cash")) {
            // related_invoice_id points the cash row at the surviving invoice, so it counts as
            // that invoice's money.
            m_f->insert(s("cash_transactions"), {{"id", "pay-1"},
                                                 {"type", "in"},
                                                 {"amount", 40.0},
                                                 {"balance", 40.0},
                                                 {"created_at", at(1)},
                                                 {"related_customer_id", "cust-1"},
                                                 {"related_invoice_id", "inv-2"}});
        } else if (mode == QLatin1String("bank")) {
            m_f->insert(s("bank_accounts"),
                        {{"id", "acct-1"}, {"opening_balance", 0.0}, {"current_balance", 40.0}});
            m_f->insert(s("bank_transactions"), {{"id", "pay-1"},
                                                 {"account_id", "acct-1"},
                                                 {"type", "deposit"},
                                                 {"amount", 40.0},
                                                 {"related_customer_id", "cust-1"},
                                                 {"related_invoice_id", "inv-2"}});
        } else {
            // A pending received cheque, again tied to inv-2 through related_invoice_id.
            m_f->insert(s("cheques"), {{"id", "chq-1"},
                                       {"type", "received"},
                                       {"status", "pending"},
                                       {"cheque_number", "77"},
                                       {"amount", 40.0},
                                       {"customer_id", "cust-1"},
                                       {"related_invoice_id", "inv-2"}});
        }

        const Result<QString> group = cascade(s("cust-1"));
        QVERIFY2(group.ok(), qPrintable(group.error().message));
        // Only the party and its own invoice get entries; the receipt paying inv-2 is left alone.
        QCOMPARE(groupEntries(*group).keys(), (QStringList{s("cust-1"), s("inv-1")}));
        QCOMPARE(m_f->ids(s("SELECT id FROM sale_invoices")), QStringList{s("inv-2")});
        QCOMPARE(m_f->ids(s("SELECT id FROM payment_ins")), QStringList{s("pay-1")});
        QCOMPARE(m_f->ids(s("SELECT id FROM invoice_history ORDER BY id")),
                 (QStringList{s("h-inv-2"), s("h-pay-1")}));
        QCOMPARE(m_f->ids(s("SELECT id FROM payment_history")), QStringList{s("ph-pay-1")});
        // Exactly one money row was seeded for the chosen mode, and it must still be there.
        QCOMPARE(m_f->count(s("cash_transactions")) + m_f->count(s("bank_transactions")) +
                     m_f->count(s("cheques")),
                 1);
        checkCashBalances();
        checkBankBalances();
    }

    // Through the operations: an invoice moved to another party takes its payment along, so deleting the
    // first party with its documents leaves the moved invoice paid as it was.
    void aMovedInvoiceStaysWhole_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("cash") << "cash";
        QTest::newRow("bank") << "bank";
        QTest::newRow("cheque") << "cheque";
    }

    void aMovedInvoiceStaysWhole()
    {
        QFETCH(QString, mode);
        using namespace core::sales;
        // A separate fixture with the sales schema, independent of m_f.
        SalesFixture f;
        const SaleContext context = SalesFixture::context();
        const QString asha = f.party(s("Asha Traders"));
        const QString bala = f.party(s("Bala Stores"));
        f.party(s("Asha Traders"), 0, SalesFixture::kOther);
        const QString account = f.account(s("Current"), 0);
        const QString tea = f.product(s("Tea"), 50);
        SaleInvoiceInput input = f.invoice(asha, {SalesFixture::line(tea, 10, 10)});
        // The invoice totals 100 and this part payment is 40, which leaves 60 due, as checked
        // below.
        input.payment = {s("partial"), 40, mode, account, s("501")};
        const Result<QString> moved = createInvoice(f.adapter(), context, input);
        QVERIFY(moved.ok());
        // Moving the invoice to the second party is expected to move its payment too, as the
        // payment_ins check further down requires.
        input.customerId = bala;
        QVERIFY(updateInvoice(f.adapter(), context, *moved, input).ok());
        // A second invoice that stays with the first party, so deleteCustomer has a document to
        // take along.
        QVERIFY(createInvoice(f.adapter(), context, f.invoice(asha, {SalesFixture::line(tea, 1, 5)})).ok());

        QVERIFY(deleteCustomer(f.adapter(), context.author, asha, true).ok());
        // Only the moved invoice remains for the business.
        QCOMPARE(
            f.count(s("SELECT COUNT(*) FROM sale_invoices WHERE user_id = ?"), {SalesFixture::kBusiness}), 1);
        QCOMPARE(f.count(s("SELECT COUNT(*) FROM payment_ins WHERE invoice_id = ? AND customer_id = ?"),
                         {*moved, bala}),
                 1);
        // The moved invoice keeps its 40 payment, so 60 is still due and becomes the second
        // party's balance.
        QCOMPARE(f.row(s("sale_invoices"), *moved).value(u"amount_due").toDouble(), 60.0);
        QCOMPARE(f.balance(bala), 60.0);
        // The 40 stays wherever the chosen mode put it: in cash, in the account, or as a pending
        // cheque.
        QCOMPARE(f.cashBalance(), mode == QLatin1String("cash") ? 40.0 : 0.0);
        QCOMPARE(f.accountBalance(account), mode == QLatin1String("bank") ? 40.0 : 0.0);
        QCOMPARE(
            f.count(s("SELECT COUNT(*) FROM cheques WHERE customer_id = ? AND status = 'pending'"), {bala}),
            mode == QLatin1String("cheque") ? 1 : 0);
        // The expected 40 counts only the 10 units on the surviving invoice against 50, so the
        // deleted invoice's unit no longer counts.
        QCOMPARE(f.stock(tea), 40.0);
        VERIFY_BOOKS(f);
    }

    void aPartyThatIsGoneChangesNothing()
    {
        // No customers row has this id, so even an invoice naming it must be left in place.
        invoice("inv-1", "INV-0001", "cust-gone");
        const Result<QString> group = cascade(s("cust-gone"));
        QVERIFY(group.ok());
        // A party that is not found still returns success, but with an empty group id.
        QCOMPARE(*group, QString());
        QCOMPARE(m_f->count(s("trash")), 0);
        QCOMPARE(m_f->count(s("sale_invoices")), 1);
    }

    // A party of another business is not found: nothing of it or of its documents goes, and the cash and
    // bank rows of that business are not touched.
    void anotherBusinessesPartyIsNotFound()
    {
        // A business id other than the fixture's, so every row below lies outside the cascade's
        // reach.
        const QString other = s("9f9f9f9f-0000-4000-8000-00000000000f");
        m_f->insert(s("customers"), {{"id", "cust-theirs"}, {"user_id", other}, {"name", "Theirs"}});
        m_f->insert(s("sale_invoices"),
                    {{"id", "inv-theirs"}, {"user_id", other}, {"customer_id", "cust-theirs"}});
        m_f->insert(s("bank_accounts"),
                    {{"id", "acc-theirs"}, {"user_id", other}, {"current_balance", 500.0}});
        m_f->insert(s("bank_transactions"), {{"id", "bt-theirs"},
                                             {"user_id", other},
                                             {"account_id", "acc-theirs"},
                                             {"type", "deposit"},
                                             {"amount", 500.0},
                                             {"related_customer_id", "cust-theirs"}});
        // Counts taken before the cascade, so the comparisons below prove that nothing of either
        // business changed.
        const int customers = m_f->count(s("customers"));
        const int invoices = m_f->count(s("sale_invoices"));
        const int bankRows = m_f->count(s("bank_transactions"));
        const Result<QString> group = cascade(s("cust-theirs"));
        QVERIFY(group.ok());
        QCOMPARE(*group, QString());
        QCOMPARE(m_f->count(s("trash")), 0);
        QCOMPARE(m_f->count(s("customers")), customers);
        QCOMPARE(m_f->count(s("sale_invoices")), invoices);
        QCOMPARE(m_f->count(s("bank_transactions")), bankRows);
        // The account keeps its balance, so no recomputation touched the other business's ledger.
        QCOMPARE(m_f->query(s("SELECT current_balance FROM bank_accounts WHERE id = 'acc-theirs'"))
                     .first()
                     .at(0)
                     .toDouble(),
                 500.0);
    }

    // An entry too large for the trash stops the whole cascade, unless the person agreed to lose it.
    void tooLargeStopsTheCascadeUnlessForGood()
    {
        invoice("inv-1", "INV-0001", "cust-1");
        invoice("inv-2", "INV-0002", "cust-1");
        // Notes of kTrashSnapshotLimit characters push inv-1's snapshot past what the trash
        // accepts.
        m_f->query(s("UPDATE sale_invoices SET notes = ? WHERE id = 'inv-1'"),
                   {QString(int(kTrashSnapshotLimit), QLatin1Char('n'))});

        // One oversized entry fails the whole cascade: inv-2 would fit, yet it is not written
        // either.
        const Result<QString> refused = cascade(s("cust-1"));
        QVERIFY(!refused.ok());
        QVERIFY(isTooLargeForTrash(refused.error()));
        QCOMPARE(m_f->count(s("trash")), 0);
        QCOMPARE(m_f->count(s("sale_invoices")), 2);

        Result<QString> group = Error{};
        QVERIFY(m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            // The second TrashContext field set to true lets the cascade go ahead; inv-1 is
            // deleted without an entry, while inv-2 and the party still get theirs.
            group = trashCustomerWithEntries(db, s("cust-1"), TrashContext{TrashFixture::author(), true});
            return group ? Status() : Status(group.error());
        }));
        QCOMPARE(groupEntries(*group).keys(), (QStringList{s("cust-1"), s("inv-2")}));
        QCOMPARE(m_f->count(s("sale_invoices")), 0);
        // The one remaining customer is cust-2, the seeded second party.
        QCOMPARE(m_f->count(s("customers")), 1);
    }
};

// Runs the test slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCustomerCascade)
#include "tst_customer_cascade.moc"

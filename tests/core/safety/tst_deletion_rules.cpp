/*
 * Checks the deletion guards against one seeded database. Each of the five checks runs inside a
 * write transaction for a given id. refuseIf turns its answer into a Status, and a marker row is
 * written to trash only when nothing refused. A refusal must carry the expected message, an
 * optional kind and id to open, and the Refused error code, and a refused transaction must leave
 * the trash count unchanged. init gives every test a fresh TrashFixture, including a second
 * business whose rows reuse this business's ids and must never count.
 */
#include "core/safety/deletion_rules.h"
#include "trash_fixture.h"

#include <QTest>

using core::Error;
using core::Status;
using core::data::Executor;
using namespace core::safety;

namespace {

// Turns a UTF-8 literal into a QString, so seed rows and expected messages read as plain text.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Picks which of the five deletion checks a refusals row runs; the switch in refusals maps each
// value to one check function.
enum class Check { SaleInvoice, Purchase, Customer, BankAccount, LedgerRow };

// Written as user_id on every row of the second business, while the checks are always given
// TrashFixture::kBusiness, so those rows must be left out.
const QString kOther = QStringLiteral("e7e7e7e7-2222-4333-8444-555566667777");

} // namespace

// Registers Check with Qt's metatype system, which QTest::addColumn<Check> and QFETCH need to hold
// it in the data table.
Q_DECLARE_METATYPE(Check)

// The refusals the deleting screens share: each names what stands in the way, in the catalog's words, and
// sees only the acting business (a second business's rows point at the same ids).
class TestDeletionRules : public QObject
{
    Q_OBJECT

private:
    // Built by init and destroyed by cleanup, so each data row starts from a fresh database with
    // the same seed.
    std::unique_ptr<TrashFixture> m_f;

    // The messages, open targets and counts expected in refusals_data and in the entry-count test
    // depend on exactly these rows.
    void seed()
    {
        TrashFixture& f = *m_f;
        // Sale invoices: one with two credit notes against it (the older one is named), one with none.
        f.insert(s("sale_invoices"),
                 {{"id", "inv-1"}, {"invoice_number", "INV-0001"}, {"customer_id", "cust-1"}});
        // inv-2 has no credit note of this business; only the second business's cn-other points at
        // it, so its deletion must be allowed.
        f.insert(s("sale_invoices"), {{"id", "inv-2"}, {"invoice_number", "INV-0002"}});
        // Inserted before cn-1 although its created_at is later, so naming CN-0001 cannot come
        // from insertion order.
        f.insert(s("credit_notes"), {{"id", "cn-2"},
                                     {"credit_note_number", "CN-0002"},
                                     {"invoice_id", "inv-1"},
                                     {"created_at", "2024-05-02T10:00:00.000Z"}});
        f.insert(s("credit_notes"), {{"id", "cn-1"},
                                     {"credit_note_number", "CN-0001"},
                                     {"invoice_id", "inv-1"},
                                     {"created_at", "2024-05-01T10:00:00.000Z"}});
        // Purchases: one with a return against it.
        f.insert(s("purchase_invoices"), {{"id", "pur-1"}, {"invoice_number", "PUR-0001"}});
        // Only the second business's return points at pur-2, so it may be deleted.
        f.insert(s("purchase_invoices"), {{"id", "pur-2"}, {"invoice_number", "PUR-0002"}});
        // ret-1 has no created_at, while the second business's DN-0001 against pur-1 has one; the
        // refusal must still name DN-0004.
        f.insert(s("purchase_returns"),
                 {{"id", "ret-1"}, {"return_number", "DN-0004"}, {"purchase_invoice_id", "pur-1"}});

        // Parties: one with a single sale, one whose entries are spread over documents and ledgers.
        f.insert(s("customers"), {{"id", "cust-1"}, {"name", "Asha Traders"}});
        // cust-2 is named by the four rows below (payment out, cheque, loan, cash row), which
        // gives "Bala Stores has 4 entries."
        f.insert(s("customers"), {{"id", "cust-2"}, {"name", "Bala Stores"}});
        // cust-3 is named only by the second business's rows, so it counts 0 entries and may be
        // deleted.
        f.insert(s("customers"), {{"id", "cust-3"}, {"name", "Chitra"}});
        f.insert(s("payment_outs"),
                 {{"id", "pout-1"}, {"payment_number", "PAY-0007"}, {"customer_id", "cust-2"}});
        f.insert(s("cheques"), {{"id", "chq-1"}, {"cheque_number", "000555"}, {"customer_id", "cust-2"}});
        f.insert(s("loans"), {{"id", "loan-1"}, {"name", "Van loan"}, {"customer_id", "cust-2"}});
        // The cash row names its party through related_customer_id rather than customer_id, and it
        // still counts.
        f.insert(s("cash_transactions"),
                 {{"id", "cash-1"}, {"type", "in"}, {"related_customer_id", "cust-2"}});

        // Bank accounts and their uses.
        for (const char* account : {"acct-free", "acct-pay", "acct-loan", "acct-transfer", "acct-deposit"})
            f.insert(s("bank_accounts"),
                     {{"id", account}, {"name", QString(s("Account ") + s(account).mid(5))}});
        // The loop above names each account "Account " plus its id from the sixth character, so
        // acct-pay becomes "Account pay", the name the bank refusals show. No document of this
        // business has the id manual-1, so this row is a manual one.
        f.insert(s("bank_transactions"),
                 {{"id", "manual-1"}, {"account_id", "acct-free"}, {"type", "deposit"}});
        // This bank row has the same id as payment out pout-1, which is what makes acct-pay count
        // as used by a payment.
        f.insert(s("bank_transactions"),
                 {{"id", "pout-1"}, {"account_id", "acct-pay"}, {"type", "withdrawal"}});
        // acct-loan gets two uses: this loan links the account, and the bank row below carries the
        // loan's id. Its expected refusal lists two parts.
        f.insert(s("loans"),
                 {{"id", "loan-2"}, {"name", "Shop loan"}, {"linked_bank_account_id", "acct-loan"}});
        f.insert(s("bank_transactions"),
                 {{"id", "loan-2"}, {"account_id", "acct-loan"}, {"type", "deposit"}});
        // A transfer from acct-transfer to acct-deposit: both sides are uses.
        f.insert(s("bank_transactions"), {{"id", "trf-out"},
                                          {"account_id", "acct-transfer"},
                                          {"type", "transfer"},
                                          {"amount", 40.0},
                                          {"date", "2024-05-01"},
                                          {"reference_number", "TRF-AB12CD34"}});
        // The receiving side matches trf-out in amount, date and reference, and that is what makes
        // acct-deposit count as used by transfers.
        f.insert(s("bank_transactions"), {{"id", "trf-in"},
                                          {"account_id", "acct-deposit"},
                                          {"type", "deposit"},
                                          {"amount", 40.0},
                                          {"date", "2024-05-01"},
                                          {"reference_number", "TRF-AB12CD34"}});
        // A deposit of a thousandth more, same reference and day: a three-decimal currency's other amount.
        f.insert(s("bank_accounts"), {{"id", "acct-near"}, {"name", "Account near"}});
        // 40.001 against 40.0 must not match, so the transfer match tells amounts apart at a
        // thousandth, and acct-near may be deleted.
        f.insert(s("bank_transactions"), {{"id", "dep-near"},
                                          {"account_id", "acct-near"},
                                          {"type", "deposit"},
                                          {"amount", 40.001},
                                          {"date", "2024-05-01"},
                                          {"reference_number", "TRF-AB12CD34"}});
        // A deposit that only looks like one: same reference, another day.
        f.insert(s("bank_transactions"), {{"id", "dep-lookalike"},
                                          {"account_id", "acct-free"},
                                          {"type", "deposit"},
                                          {"amount", 40.0},
                                          {"date", "2024-05-02"},
                                          {"reference_number", "TRF-AB12CD34"}});

        // Ledger rows owned by documents.
        f.insert(s("payment_ins"), {{"id", "pin-1"}, {"receipt_number", "REC-0009"}});
        f.insert(s("expenses"), {{"id", "exp-1"}, {"expense_number", "EXP-0002"}});
        // A loan payment's row has no refusal of its own in the table below, so lp-1 may be
        // deleted.
        f.insert(s("loan_payments"), {{"id", "lp-1"}, {"loan_id", "loan-1"}});

        // Added last, so every expectation must hold while the second business's conflicting rows
        // are present.
        seedOtherBusiness();
    }

    // A second business whose rows point at this business's ids (as a restored or merged file may leave
    // them): none of it may count, stand in the way, or show its numbers in this business's refusals.
    void seedOtherBusiness()
    {
        TrashFixture& f = *m_f;
        // Every row below carries this value as user_id. It is the only thing that sets these rows
        // apart from this business's rows with the same ids.
        const QJsonValue other = kOther;
        f.insert(s("credit_notes"), {{"id", "cn-other"},
                                     {"credit_note_number", "CN-9999"},
                                     {"invoice_id", "inv-2"},
                                     {"created_at", "2024-04-01T10:00:00.000Z"},
                                     {"user_id", other}});
        // Older than cn-1 and against inv-1: if the check ignored the business, CN-9998 would be
        // the note named.
        f.insert(s("credit_notes"), {{"id", "cn-other-older"},
                                     {"credit_note_number", "CN-9998"},
                                     {"invoice_id", "inv-1"},
                                     {"created_at", "2024-01-01T10:00:00.000Z"},
                                     {"user_id", other}});
        f.insert(s("purchase_returns"), {{"id", "ret-other"},
                                         {"return_number", "DN-9999"},
                                         {"purchase_invoice_id", "pur-2"},
                                         {"user_id", other}});
        // Against pur-1 with an early created_at and a lower number than DN-0004, so a check that
        // ignored the business could name DN-0001 instead.
        f.insert(s("purchase_returns"), {{"id", "ret-other-older"},
                                         {"return_number", "DN-0001"},
                                         {"purchase_invoice_id", "pur-1"},
                                         {"created_at", "2020-01-01T10:00:00.000Z"},
                                         {"user_id", other}});
        // Adds one row per table naming cust-3, with ids such as sale_invoices-other; none of them
        // may count for this business.
        for (const char* table : {"sale_invoices", "payment_ins", "cheques", "expenses"})
            f.insert(
                s(table),
                {{"id", QString(s(table) + s("-other"))}, {"customer_id", "cust-3"}, {"user_id", other}});
        f.insert(s("cash_transactions"),
                 {{"id", "cash-other"}, {"related_customer_id", "cust-3"}, {"user_id", other}});
        f.insert(s("customers"), {{"id", "cust-other"}, {"name", "Their Customer"}, {"user_id", other}});
        // Their payment's row, their transfer and their loan on this business's unused account.
        f.insert(s("payment_outs"),
                 {{"id", "pout-other"}, {"payment_number", "PAY-9999"}, {"user_id", other}});
        // A withdrawal on acct-free whose id matches their payment out: the same shape that makes
        // this business's pout-1 row mark acct-pay as used.
        f.insert(
            s("bank_transactions"),
            {{"id", "pout-other"}, {"account_id", "acct-free"}, {"type", "withdrawal"}, {"user_id", other}});
        f.insert(
            s("bank_transactions"),
            {{"id", "trf-other"}, {"account_id", "acct-free"}, {"type", "transfer"}, {"user_id", other}});
        // Neither their transfer above nor this loan may make acct-free count as used.
        f.insert(s("loans"), {{"id", "loan-other"},
                              {"name", "Their loan"},
                              {"linked_bank_account_id", "acct-free"},
                              {"user_id", other}});
        // Their expense whose id is that of this business's manual bank row.
        f.insert(s("expenses"), {{"id", "manual-1"}, {"expense_number", "EXP-9999"}, {"user_id", other}});
    }

    // Runs countCustomerEntries for this business inside a write transaction and returns the
    // count. It returns -1 when the count failed or the lambda never ran. The lambda always
    // returns success, so the transaction itself never refuses.
    int entriesOf(const QString& customerId)
    {
        int counted = -1;
        m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            const auto entries = countCustomerEntries(db, TrashFixture::kBusiness, customerId);
            counted = entries.ok() ? *entries : -1;
            return {};
        });
        return counted;
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<TrashFixture>();
        // Fails at once when the schema did not load, before any seed row is inserted.
        QCOMPARE(m_f->schemaError(), QString());
        seed();
    }
    void cleanup() { m_f.reset(); }

    // Each row gives a check, an id and the expected outcome. open is the trash kind's key, a
    // colon and the id, for example credit_note:cn-1.
    void refusals_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message"); // empty: the deletion may go ahead
        QTest::addColumn<QString>("open");    // kind and id to open instead, "kind:id"

        QTest::newRow("invoice with credit notes")
            << Check::SaleInvoice << s("inv-1")
            << s("Credit note CN-0001 is against this invoice. Delete it first.") << s("credit_note:cn-1");
        QTest::newRow("invoice without") << Check::SaleInvoice << s("inv-2") << s("") << s("");
        QTest::newRow("purchase with a return")
            << Check::Purchase << s("pur-1") << s("Return DN-0004 is against this purchase. Delete it first.")
            << s("purchase_return:ret-1");
        QTest::newRow("purchase without") << Check::Purchase << s("pur-2") << s("") << s("");

        QTest::newRow("party with one entry")
            << Check::Customer << s("cust-1") << s("Asha Traders has 1 entry.") << s("");
        // Four entries: one each from payment_outs, cheques, loans and cash_transactions.
        QTest::newRow("party with entries everywhere")
            << Check::Customer << s("cust-2") << s("Bala Stores has 4 entries.") << s("");
        QTest::newRow("party without entries, the other business's naming it")
            << Check::Customer << s("cust-3") << s("") << s("");
        // cust-other belongs to the second business, so this business's check finds nothing to
        // refuse.
        QTest::newRow("another business's party") << Check::Customer << s("cust-other") << s("") << s("");

        // Holds a manual deposit, a same-reference deposit on another day, and the second
        // business's payment row, transfer and loan; none of them block it.
        QTest::newRow("account with manual rows only")
            << Check::BankAccount << s("acct-free") << s("") << s("");
        QTest::newRow("account used by a payment")
            << Check::BankAccount << s("acct-pay")
            << s("Account pay is used by payments, expenses, cheques or loans. Deactivate it instead.")
            << s("");
        // Both uses of acct-loan appear in one message, joined by a comma.
        QTest::newRow("account used by a loan") << Check::BankAccount << s("acct-loan")
                                                << s("Account loan is used by payments, expenses, cheques or "
                                                     "loans, a loan. Deactivate it instead.")
                                                << s("");
        QTest::newRow("account a transfer left")
            << Check::BankAccount << s("acct-transfer")
            << s("Account transfer is used by transfers. Deactivate it instead.") << s("");
        QTest::newRow("account with a deposit a thousandth off a transfer")
            << Check::BankAccount << s("acct-near") << s("") << s("");
        // Only the deposit received from trf-out marks acct-deposit as used.
        QTest::newRow("account a transfer reached")
            << Check::BankAccount << s("acct-deposit")
            << s("Account deposit is used by transfers. Deactivate it instead.") << s("");

        QTest::newRow("row of a payment in")
            << Check::LedgerRow << s("pin-1")
            << s("This entry belongs to Payment in REC-0009. Delete it there.") << s("payment_in:pin-1");
        QTest::newRow("row of a payment out")
            << Check::LedgerRow << s("pout-1")
            << s("This entry belongs to Payment out PAY-0007. Delete it there.") << s("payment_out:pout-1");
        QTest::newRow("row of an expense")
            << Check::LedgerRow << s("exp-1") << s("This entry belongs to Expense EXP-0002. Delete it there.")
            << s("expense:exp-1");
        QTest::newRow("row of a cheque")
            << Check::LedgerRow << s("chq-1") << s("This entry belongs to Cheque 000555. Delete it there.")
            << s("cheque:chq-1");
        QTest::newRow("row of a loan")
            << Check::LedgerRow << s("loan-1") << s("This entry belongs to Loan Van loan. Delete it there.")
            << s("loan:loan-1");
        QTest::newRow("row of a loan payment may go") << Check::LedgerRow << s("lp-1") << s("") << s("");
        // manual-1 shares its id with the second business's expense EXP-9999, which must not claim
        // the row.
        QTest::newRow("manual row may go") << Check::LedgerRow << s("manual-1") << s("") << s("");
    }
    // Runs the chosen check as a deleting operation would, then compares the Status, the refusal
    // itself and the trash count with the row's expectations.
    void refusals()
    {
        QFETCH(Check, check);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QFETCH(QString, open);

        // Starts as an error, so a lambda that never ran fails the QVERIFY2 below with "not run".
        RefusalCheck answer = Error{s("not run")};
        // Taken before the transaction, so the later comparison shows whether the marker row was
        // written.
        const int trashBefore = m_f->count(s("trash"));
        // As a deleting operation runs it: inside its transaction, before it writes.
        const Status status = m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            switch (check) {
            case Check::SaleInvoice:
                answer = checkSaleInvoiceDeletion(db, TrashFixture::kBusiness, id);
                break;
            case Check::Purchase:
                answer = checkPurchaseDeletion(db, TrashFixture::kBusiness, id);
                break;
            case Check::Customer:
                answer = checkCustomerDeletion(db, TrashFixture::kBusiness, id);
                break;
            case Check::BankAccount:
                answer = checkBankAccountDeletion(db, TrashFixture::kBusiness, id);
                break;
            case Check::LedgerRow:
                answer = checkLedgerRowDeletion(db, TrashFixture::kBusiness, id);
                break;
            }
            // refuseIf makes a refusal into an error Status; returning it skips the INSERT, so a
            // refused row must leave the trash count unchanged.
            const Status refused = refuseIf(answer);
            if (!refused)
                return refused;
            // The marker row represents the deletion's own write and is counted after the
            // transaction.
            return Status(db.execute(s("INSERT INTO trash (id, entity_type) VALUES ('deleted', 'test')"))
                              ? Status()
                              : Status(Error{s("insert failed")}));
        });
        QVERIFY2(answer.ok(), qPrintable(answer.error().message));
        // An allowed check gives an empty message, so this one comparison covers both outcomes.
        QCOMPARE(status.message(), message);
        QCOMPARE(answer->has_value(), !message.isEmpty());
        // A refusal ends the transaction with nothing written; otherwise the deletion went ahead.
        QCOMPARE(m_f->count(s("trash")), trashBefore + (message.isEmpty() ? 1 : 0));
        // Only a refusal has an open target and an error code to compare.
        if (*answer) {
            const DeletionRefusal& refusal = **answer;
            QCOMPARE(refusal.message, message);
            // Built as key:id only when the refusal names a kind, and empty otherwise, to match
            // the open column.
            const QString opened = refusal.openKind
                                       ? trashKind(*refusal.openKind).key + QLatin1Char(':') + refusal.openId
                                       : QString();
            QCOMPARE(opened, open);
            // The error says it is a refusal, and names the record to open, by its code and fields.
            QCOMPARE(status.code(), QString::fromLatin1(core::ErrorCode::Refused));
            // Adds the colon only when a kind is set, so a refusal without a record compares equal
            // to an empty open column.
            QCOMPARE(status.error().recordKind +
                         (status.error().recordKind.isEmpty() ? QString() : QStringLiteral(":")) +
                         status.error().recordId,
                     open);
        }
    }

    // Adds one row of each remaining kind that names cust-2 and expects the count to rise by
    // exactly one per row.
    void theEntryCountCoversEveryKindOfReference()
    {
        // cust-2: a payment out, a cheque, a loan and a cash row; then one of each other kind.
        QCOMPARE(entriesOf(s("cust-2")), 4);
        for (const char* table : {"sale_invoices", "purchase_invoices", "estimates", "credit_notes",
                                  "purchase_returns", "payment_ins", "expenses"}) {
            m_f->insert(s(table), {{"id", QString(s(table) + s("-of-cust-2"))}, {"customer_id", "cust-2"}});
        }
        m_f->insert(s("bank_transactions"), {{"id", "bank-of-cust-2"}, {"related_customer_id", "cust-2"}});
        // The 4 seeded entries, plus 7 tables, plus the bank row give 12.
        QCOMPARE(entriesOf(s("cust-2")), 12);
        // Still 0: the second business's rows naming cust-3 do not count for this business.
        QCOMPARE(entriesOf(s("cust-3")), 0);
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestDeletionRules)
#include "tst_deletion_rules.moc"

/*
 * Exercises payments received against sale invoices through createPayment, updatePayment and
 * deletePayment, checking the invoice's status and amount due, the party balance, where each mode
 * posts the money, the history and ledger texts, the cheque lock and the refusals. init builds a
 * fresh SalesFixture with one party, an empty bank account, a product and one unpaid invoice of
 * 100, plus a party in another business. payment() and record() build and post inputs numbered
 * REC-1, REC-2 and so on, so tests can name earlier payments by number. Most tests end with
 * VERIFY_BOOKS on the fixture.
 */
#include "core/money/cheques.h"
#include "core/sales/payments_in.h"
#include "sales_fixture.h"

using core::Result;
using core::Status;
using namespace core::sales;

// Payments in: their effect on the invoice and the party, the postings of each mode, edits that change the
// mode, the cheque rules, deletion and the refusals.
class TestPaymentsIn : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test in init, so no rows carry over between tests.
    std::unique_ptr<SalesFixture> f;
    QString m_party;
    QString m_invoice; // total 100, unpaid
    QString m_bank;
    // Counter behind receipt and cheque numbers; reset in init so each test's first payment is
    // REC-1, which the edit tests reuse to keep the receipt number unchanged.
    int m_receipts = 0;

    // Each call takes the next number even if the input is later changed or discarded, and a
    // cheque number, when set, shares n with REC-n. A bank account is filled in only for bank
    // mode, and an empty invoice id records the payment on account.
    PaymentInInput payment(double amount, const QString& mode = QStringLiteral("cash"),
                           const QString& invoice = {})
    {
        PaymentInInput p;
        p.receiptNumber = QStringLiteral("REC-%1").arg(++m_receipts);
        p.customerId = m_party;
        p.date = SalesFixture::kToday;
        p.amount = amount;
        p.mode = mode;
        p.invoiceId = invoice;
        p.bankAccountId = mode == QLatin1String("bank") ? m_bank : QString();
        if (mode == QLatin1String("cheque"))
            p.chequeNumber = QStringLiteral("CHQ-%1").arg(m_receipts);
        return p;
    }

    // Posts with the fixture's business context, logging the error and returning an empty id on
    // failure.
    QString record(const PaymentInInput& p)
    {
        const Result<QString> id = createPayment(f->adapter(), SalesFixture::context(), p);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    QString status()
    {
        return f->row(QStringLiteral("sale_invoices"), m_invoice).value(u"status").toString();
    }

private Q_SLOTS:
    // The invoice made here becomes INV-0001, so the next invoice a test creates is INV-0002.
    void init()
    {
        f = std::make_unique<SalesFixture>();
        m_receipts = 0;
        m_party = f->party(QStringLiteral("Meera Stores"));
        m_bank = f->account(QStringLiteral("Current"), 0);
        const QString item = f->product(QStringLiteral("Tea"), 50);
        m_invoice = *createInvoice(f->adapter(), SalesFixture::context(),
                                   f->invoice(m_party, {SalesFixture::line(item, 10, 10)}));
        // A customer of the other business, looked up by refusals to try a party the payment's
        // business does not own.
        f->party(QStringLiteral("Other customer"), 0, SalesFixture::kOther);
    }

    void cleanup() { f.reset(); }

    // Paying the whole 100 marks the invoice paid, clears the party's 100 and puts 100 in cash;
    // the payment row also keeps copies of the invoice number and party name. Deleting reverses
    // each effect and leaves one payment_in entry in the trash.
    void exactAmountPaysAndDeletingUnpays()
    {
        const QString id = record(payment(100, QStringLiteral("cash"), m_invoice));
        QVERIFY(!id.isEmpty());
        QCOMPARE(status(), QStringLiteral("paid"));
        QCOMPARE(f->balance(m_party), 0.0);
        QCOMPARE(f->cashBalance(), 100.0);
        const host::Row row = f->row(QStringLiteral("payment_ins"), id);
        QCOMPARE(row.value(u"invoice_number").toString(), QStringLiteral("INV-0001"));
        QCOMPARE(row.value(u"customer_name").toString(), QStringLiteral("Meera Stores"));
        QCOMPARE(
            f->value(QStringLiteral("SELECT description FROM payment_history WHERE payment_id = ?"), {id})
                .toString(),
            QStringLiteral("Received payment REC-1 - 100"));
        QCOMPARE(f->value(QStringLiteral("SELECT description FROM cash_transactions WHERE id = ?"), {id})
                     .toString(),
                 QStringLiteral("Payment received for INV-0001"));
        VERIFY_BOOKS(*f);

        QVERIFY(deletePayment(f->adapter(), SalesFixture::context(), id).ok());
        QCOMPARE(status(), QStringLiteral("unpaid"));
        QCOMPARE(f->balance(m_party), 100.0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cash_transactions")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM trash WHERE entity_type = 'payment_in'")), 1);
        QCOMPARE(
            f->value(
                 QStringLiteral(
                     "SELECT description FROM invoice_history WHERE invoice_id = ? AND action = 'deleted'"),
                 {id})
                .toString(),
            QStringLiteral("Deleted payment REC-1"));
        VERIFY_BOOKS(*f);
    }

    // Each mode pays 40 of the invoice: only cash and bank move a balance, a cheque instead
    // creates one pending received cheque tied to the invoice, and card, ach and other post to
    // neither.
    void eachModePostsWhereTheMoneyWent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("bank");
        QTest::addColumn<int>("cheques");
        QTest::newRow("cash") << "cash" << 40.0 << 0.0 << 0;
        QTest::newRow("bank") << "bank" << 0.0 << 40.0 << 0;
        QTest::newRow("cheque") << "cheque" << 0.0 << 0.0 << 1;
        QTest::newRow("card") << "card" << 0.0 << 0.0 << 0;
        QTest::newRow("ach") << "ach" << 0.0 << 0.0 << 0;
        QTest::newRow("other") << "other" << 0.0 << 0.0 << 0;
    }

    // Whatever the mode, the invoice goes partial and the party owes 60; QTEST compares each
    // figure with the row's column of the same name.
    void eachModePostsWhereTheMoneyWent()
    {
        QFETCH(QString, mode);
        QVERIFY(!record(payment(40, mode, m_invoice)).isEmpty());
        QCOMPARE(status(), QStringLiteral("partial"));
        QCOMPARE(f->balance(m_party), 60.0);
        QTEST(f->cashBalance(), "cash");
        QTEST(f->accountBalance(m_bank), "bank");
        QTEST(f->count(QStringLiteral(
                           "SELECT COUNT(*) FROM cheques WHERE status = 'pending' AND type = 'received' AND "
                           "related_invoice_id = ?"),
                       {m_invoice}),
              "cheques");
        VERIFY_BOOKS(*f);
    }

    // A 25 advance names the party in its cash text. Cancelling the invoice takes its 100 off the
    // balance (75 becomes -25), a 30 payment against the cancelled invoice is still taken without
    // changing its status, and the party ends at -55.
    void onAccountAndAgainstACancelledInvoice()
    {
        const QString advance = record(payment(25));
        QVERIFY(!advance.isEmpty());
        QCOMPARE(f->value(QStringLiteral("SELECT description FROM cash_transactions WHERE id = ?"), {advance})
                     .toString(),
                 QStringLiteral("Payment REC-1 from Meera Stores"));
        QVERIFY(
            updateInvoiceStatus(f->adapter(), SalesFixture::context(), m_invoice, QStringLiteral("cancelled"))
                .ok());
        QVERIFY(!record(payment(30, QStringLiteral("cash"), m_invoice)).isEmpty());
        QCOMPARE(status(), QStringLiteral("cancelled"));
        QCOMPARE(f->balance(m_party), -55.0);
        VERIFY_BOOKS(*f);
    }

    // kind picks the one change the switch in refusals makes to a valid 10 cash payment; code and
    // message are the expected error. The amount due is 100, so 100.01 is refused; receipt numbers
    // clash regardless of case and the message repeats the number as typed, while the cheque
    // number is trimmed before it clashes with CHQ-1.
    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no party") << 0 << "invalid"
                                  << "Please select a customer";
        QTest::newRow("zero") << 1 << "invalid"
                              << "Payment amount must be greater than zero";
        QTest::newRow("bank without account") << 2 << "invalid"
                                              << "Select the bank account this payment went into";
        QTest::newRow("over the amount due") << 3 << "invalid"
                                             << "Amount exceeds balance due (100.00)";
        QTest::newRow("receipt number in use") << 4 << "duplicate"
                                               << "Receipt number \"rec-1\" already exists";
        QTest::newRow("cheque number in use") << 5 << "duplicate"
                                              << "cheque number \"CHQ-1\" already exists";
        QTest::newRow("party of another business") << 6 << "not_found"
                                                   << "Customer not found";
        QTest::newRow("invoice of another business") << 7 << "not_found"
                                                     << "Invoice not found";
    }

    void refusals()
    {
        QFETCH(int, kind);
        QVERIFY(!record(payment(1, QStringLiteral("cheque"))).isEmpty()); // REC-1 with cheque CHQ-1
        // Taken after the setup payment; a refused create must leave both unchanged.
        const int payments = f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins"));
        const double balance = f->balance(m_party);
        PaymentInInput p = payment(10, QStringLiteral("cash"), m_invoice);
        switch (kind) {
        case 0:
            p.customerId.clear();
            break;
        case 1:
            p.amount = 0;
            break;
        case 2:
            // payment() built this input as cash, so no bank account is filled in.
            p.mode = QStringLiteral("bank");
            break;
        case 3:
            p.amount = 100.01;
            break;
        case 4:
            p.receiptNumber = QStringLiteral("rec-1");
            break;
        case 5:
            p.mode = QStringLiteral("cheque");
            p.chequeNumber = QStringLiteral(" CHQ-1");
            break;
        case 6:
            // The other business's customer, found by its user_id.
            p.customerId =
                f->value(QStringLiteral("SELECT id FROM customers WHERE user_id = ?"), {SalesFixture::kOther})
                    .toString();
            break;
        case 7: {
            // An invoice created in the other business with no party, so a lookup for kBusiness
            // cannot find it.
            const QString item = f->product(QStringLiteral("Rice"), 5, {}, SalesFixture::kOther);
            p.invoiceId = *createInvoice(f->adapter(), SalesFixture::context(SalesFixture::kOther),
                                         f->invoice(QString(), {SalesFixture::line(item, 1, 10)}));
            break;
        }
        }
        const Result<QString> result = createPayment(f->adapter(), SalesFixture::context(), p);
        QVERIFY(!result);
        QTEST(result.error().code, "code");
        QTEST(result.error().message, "message");
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins")), payments);
        QCOMPARE(f->balance(m_party), balance);
        VERIFY_BOOKS(*f);
    }

    // A payment settles only an invoice of its own party, when recorded and when edited.
    void anotherCustomersInvoiceIsRefused_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("moveParty");
        QTest::newRow("recorded against it") << false << false;
        QTest::newRow("edited onto it") << true << false;
        QTest::newRow("edited to another party, invoice kept") << true << true;
    }

    // The second party's invoice is 30 and becomes INV-0002. When editing, a 20 payment is first
    // recorded on account, or against m_invoice when the party moves, then edited keeping REC-1.
    // The refusal names the invoice and the party the payment would belong to, and nothing moves:
    // m_party owes 80 after the first 20 and 100 otherwise, and m_invoice is due 80 only when the
    // 20 went against it.
    void anotherCustomersInvoiceIsRefused()
    {
        QFETCH(bool, editing);
        QFETCH(bool, moveParty);
        const QString ravi = f->party(QStringLiteral("Ravi Traders"));
        // Reuses the product made in init rather than adding one.
        const QString item =
            f->value(QStringLiteral("SELECT id FROM items WHERE user_id = ?"), {SalesFixture::kBusiness})
                .toString();
        const QString ravisInvoice = *createInvoice(f->adapter(), SalesFixture::context(),
                                                    f->invoice(ravi, {SalesFixture::line(item, 1, 30)}));
        QString id;
        PaymentInInput p = payment(20, QStringLiteral("cash"), ravisInvoice);
        if (editing) {
            id = record(payment(20, QStringLiteral("cash"), moveParty ? m_invoice : QString()));
            QVERIFY(!id.isEmpty());
            p = payment(20, QStringLiteral("cash"), moveParty ? m_invoice : ravisInvoice);
            p.receiptNumber = QStringLiteral("REC-1");
            if (moveParty)
                p.customerId = ravi;
        }
        const QString invoiceNumber = moveParty ? QStringLiteral("INV-0001") : QStringLiteral("INV-0002");
        const QString partyName = moveParty ? QStringLiteral("Ravi Traders") : QStringLiteral("Meera Stores");
        // createPayment's error is wrapped in a Status so both paths are checked with the same
        // code and message comparisons.
        const Status result = editing
                                  ? updatePayment(f->adapter(), SalesFixture::context(), id, p)
                                  : Status(createPayment(f->adapter(), SalesFixture::context(), p).error());
        QCOMPARE(result.code(), QStringLiteral("invalid"));
        QCOMPARE(result.message(),
                 QStringLiteral("Invoice %1 is not %2's. Choose one of their own invoices, or "
                                "record the payment for the invoice's customer.")
                     .arg(invoiceNumber, partyName));
        // Neither invoice nor balance moved.
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), ravisInvoice).value(u"amount_due").toDouble(), 30.0);
        QCOMPARE(f->balance(ravi), 30.0);
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), m_invoice).value(u"amount_due").toDouble(),
                 moveParty ? 80.0 : 100.0);
        QCOMPARE(f->balance(m_party), editing ? 80.0 : 100.0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins WHERE customer_id = ?"), {ravi}),
                 0);
        VERIFY_BOOKS(*f);
    }

    // Editing a 40 cash payment into 60 by bank keeps the payment id: the cash entry goes, a bank
    // deposit with that id appears, the invoice owes 40 and the history records the amount change.
    void editingFromCashToBank()
    {
        const QString id = record(payment(40, QStringLiteral("cash"), m_invoice));
        PaymentInInput p = payment(60, QStringLiteral("bank"), m_invoice);
        p.receiptNumber = QStringLiteral("REC-1");
        QVERIFY(updatePayment(f->adapter(), SalesFixture::context(), id, p).ok());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cash_transactions WHERE id = ?"), {id}), 0);
        QCOMPARE(f->count(QStringLiteral(
                              "SELECT COUNT(*) FROM bank_transactions WHERE id = ? AND type = 'deposit'"),
                          {id}),
                 1);
        QCOMPARE(f->accountBalance(m_bank), 60.0);
        QCOMPARE(f->cashBalance(), 0.0);
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), m_invoice).value(u"amount_due").toDouble(), 40.0);
        QCOMPARE(f->balance(m_party), 40.0);
        QCOMPARE(
            f->value(
                 QStringLiteral(
                     "SELECT description FROM payment_history WHERE payment_id = ? AND action = 'updated'"),
                 {id})
                .toString(),
            QStringLiteral("Updated payment REC-1 - 40 -> 60"));
        // The whole amount due, counting this payment's own amount, is allowed; a cent more is not.
        p.amount = 100;
        // The 40 still due plus this payment's own 60 makes 100.
        QVERIFY(updatePayment(f->adapter(), SalesFixture::context(), id, p).ok());
        p.amount = 100.01;
        QCOMPARE(updatePayment(f->adapter(), SalesFixture::context(), id, p).code(),
                 QStringLiteral("invalid"));
        // Keeping bank without naming the account again uses the one it went into.
        p.amount = 50;
        p.bankAccountId.clear();
        QVERIFY(updatePayment(f->adapter(), SalesFixture::context(), id, p).ok());
        QCOMPARE(f->accountBalance(m_bank), 50.0);
        VERIFY_BOOKS(*f);
    }

    // The edit takes the next number, CHQ-2, and 45; the same pending cheque row, found by its id,
    // is updated rather than replaced.
    void editingAChequePayment()
    {
        const QString id = record(payment(40, QStringLiteral("cheque"), m_invoice));
        const QString cheque = f->value(QStringLiteral("SELECT id FROM cheques")).toString();
        // A new number and amount follow into the pending cheque.
        PaymentInInput p = payment(45, QStringLiteral("cheque"), m_invoice);
        p.receiptNumber = QStringLiteral("REC-1");
        QVERIFY(updatePayment(f->adapter(), SalesFixture::context(), id, p).ok());
        host::Row row = f->row(QStringLiteral("cheques"), cheque);
        QCOMPARE(row.value(u"cheque_number").toString(), p.chequeNumber);
        QCOMPARE(row.value(u"amount").toDouble(), 45.0);

        // Once cleared, the payment is locked.
        const core::money::LedgerContext ledger = SalesFixture::context().ledger();
        // The cheque is cleared into the bank account through the cheque operations, not through
        // the payment.
        QVERIFY(
            core::money::changeChequeStatus(f->adapter(), ledger, cheque, QStringLiteral("cleared"), m_bank)
                .ok());
        p.mode = QStringLiteral("cash");
        const Status locked = updatePayment(f->adapter(), SalesFixture::context(), id, p);
        // While cleared, both the edit and the delete are refused; the message names the cheque
        // number.
        QCOMPARE(locked.code(), QStringLiteral("refused"));
        QCOMPARE(locked.message(),
                 QStringLiteral("Cheque %1 has cleared into the bank. Use Mark Pending on the Cheques page "
                                "first, then change this payment.")
                     .arg(row.value(u"cheque_number").toString()));
        QCOMPARE(deletePayment(f->adapter(), SalesFixture::context(), id).code(), QStringLiteral("refused"));

        // Pending again: moving to cash cancels the cheque.
        QVERIFY(
            core::money::changeChequeStatus(f->adapter(), ledger, cheque, QStringLiteral("pending")).ok());
        QVERIFY(updatePayment(f->adapter(), SalesFixture::context(), id, p).ok());
        QCOMPARE(f->row(QStringLiteral("cheques"), cheque).value(u"status").toString(),
                 QStringLiteral("cancelled"));
        // The cash holds 45, the payment's current amount.
        QCOMPARE(f->cashBalance(), 45.0);
        VERIFY_BOOKS(*f);
    }

    // Update and delete from the other business find nothing and leave the amount at 10; the other
    // business's list is empty, while kBusiness finds its one REC cash payment by search and mode
    // together.
    void anotherBusinessCannotReachThePayment()
    {
        const QString id = record(payment(10, QStringLiteral("cash"), m_invoice));
        const SaleContext other = SalesFixture::context(SalesFixture::kOther);
        PaymentInInput p = payment(1);
        QCOMPARE(updatePayment(f->adapter(), other, id, p).code(), QStringLiteral("not_found"));
        QCOMPARE(deletePayment(f->adapter(), other, id).code(), QStringLiteral("not_found"));
        QCOMPARE(f->row(QStringLiteral("payment_ins"), id).value(u"amount").toDouble(), 10.0);
        const auto list = paymentListQuery(SalesFixture::kOther, {});
        QCOMPARE(support::mustQuery(f->db(), list.sql, list.params).size(), 0);
        PaymentFilter filter;
        filter.search = QStringLiteral("REC");
        filter.paymentMode = QStringLiteral("cash");
        const auto mine = paymentListQuery(SalesFixture::kBusiness, filter);
        QCOMPARE(support::mustQuery(f->db(), mine.sql, mine.params).size(), 1);
    }
};

// Runs without a GUI application; the moc include builds the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestPaymentsIn)
#include "tst_payments_in.moc"

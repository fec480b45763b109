/*
 * Exercises the sale-invoice operations end to end against a new SalesFixture for each test.
 * createInvoice, updateInvoice, updateInvoiceStatus, updateInvoiceDetails and deleteInvoice are
 * called through the fixture's adapter. Their effects are read back as stored rows, stock, party
 * balances, cash and bank balances, cheques, history entries and trash. Qt Test runs init before
 * each slot and cleanup after it, so every test starts from the same parties, items and account,
 * plus a second business holding look-alike records. Data-driven slots pair an _data table with a
 * body that reads its columns through QFETCH and QTEST, and most tests end with VERIFY_BOOKS on
 * the fixture.
 */
#include "core/money/cheques.h"
#include "core/sales/payments_in.h"
#include "core/sales/sale_invoice_queries.h"
#include "sales_fixture.h"

using core::Result;
using core::Status;
using namespace core::sales;

// Sale invoices: creation with its arithmetic, stock and payment; edits, status changes and deletion; the
// list with its effective status; the figures of the detail.
class TestSaleInvoices : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and released in cleanup, so no rows, stock or balances carry over from one
    // test slot to the next.
    std::unique_ptr<SalesFixture> f;
    // Created with no opening balance, so its balance reads 0 before any sale, which the payment
    // refusals check directly.
    QString m_party;
    QString m_soap; // 10 in stock, no batch tracking
    QString m_tea;  // 20 in stock
    QString m_rice; // 30 in stock
    QString m_bank; // balance 100

    // Creates an invoice under the given context and returns its id, or an empty string after
    // logging the error's message, so callers test failure with isEmpty and the reason still shows
    // in the test log.
    QString create(SaleInvoiceInput input, const SaleContext& context = SalesFixture::context())
    {
        const Result<QString> id = createInvoice(f->adapter(), context, input);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    // The worked example: 2 x 10.00 (10 % off, 5 % tax), 1 x 5.55 (12 % tax), 3 x 0.99, bill discount 10 %.
    SaleInvoiceInput example()
    {
        // The nets these lines carry: soap 20.00 less 10 % is 18.00 (plus 0.90 tax), tea 5.55
        // (plus 0.67 tax, 6.22), rice 2.97 untaxed; the nets sum to 26.52.
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_soap, 2, 10.00, 10, 5),
                                                      SalesFixture::line(m_tea, 1, 5.55, 0, 12),
                                                      SalesFixture::line(m_rice, 3, 0.99)});
        // The 10 % comes off the nets after the line discounts: 26.52 x 10 % = 2.65, and tax is
        // then charged on the reduced nets, which brings the total to 25.28.
        input.discount = core::documents::DocumentDiscount::ofPercent(10);
        return input;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SalesFixture>();
        m_party = f->party(QStringLiteral("Meera Stores"));
        m_soap = f->product(QStringLiteral("Soap"), 10);
        m_tea = f->product(QStringLiteral("Tea"), 20);
        m_rice = f->product(QStringLiteral("Rice"), 30);
        // The account starts at 100, so a bank receipt of the example's whole total reads 125.28
        // in the payment tests.
        m_bank = f->account(QStringLiteral("Current"), 100);
        // The second business: a party and an item of the same names, never touched by the first.
        f->party(QStringLiteral("Meera Stores"), 0, SalesFixture::kOther);
        f->product(QStringLiteral("Soap"), 10, {}, SalesFixture::kOther);
    }

    // Dropping the fixture after each slot means nothing it holds is seen by the next slot, which
    // gets a fresh one from init.
    void cleanup() { f.reset(); }

    void createStoresTheDocumentArithmetic()
    {
        // The example input is created with the default context, so it belongs to the first
        // business and takes the first invoice number.
        const QString id = create(example());
        QVERIFY(!id.isEmpty());
        const host::Row header = f->row(QStringLiteral("sale_invoices"), id);
        // Subtotal is the gross before any discount or tax: 20.00 + 5.55 + 2.97 = 28.52.
        QCOMPARE(header.value(u"subtotal").toDouble(), 28.52);
        // The discount amount adds item and bill discounts: 2.00 off the soap plus 10 % of the
        // 26.52 nets (2.65) = 4.65.
        QCOMPARE(header.value(u"discount_amount").toDouble(), 4.65);
        // Tax is charged after the bill discount: 5 % of 16.20 is 0.81 and 12 % of 4.995 is 0.60,
        // giving 1.41 rather than the 1.57 the undiscounted nets would give.
        QCOMPARE(header.value(u"tax_amount").toDouble(), 1.41);
        // 28.52 - 4.65 + 1.41 = 25.28; with no payment in the input, the whole of it stays due.
        QCOMPARE(header.value(u"total").toDouble(), 25.28);
        QCOMPARE(header.value(u"amount_due").toDouble(), 25.28);
        QCOMPARE(header.value(u"bill_discount_percent").toDouble(), 10.0);
        // No payment was given, so the stored status is unpaid and the due date defaults to the
        // fixture's today.
        QCOMPARE(header.value(u"status").toString(), QStringLiteral("unpaid"));
        QCOMPARE(header.value(u"due_date").toString(), SalesFixture::kToday);
        // The invoice is stored with no branch.
        QVERIFY(header.value(u"branch_id").isNull());
        // The customer's name is copied onto the header; moving the invoice to another party
        // rewrites it, as movingAnInvoiceToAnotherParty checks.
        QCOMPARE(header.value(u"customer_name").toString(), QStringLiteral("Meera Stores"));
        const host::Rows lines = support::mustQuery(
            f->db(),
            QStringLiteral(
                "SELECT item_name, unit, amount FROM sale_invoice_items WHERE invoice_id = ? ORDER BY rowid"),
            {id});
        QCOMPARE(lines.size(), 3);
        // Each line amount includes its tax and its share of the bill discount: 18.90 x 0.9 =
        // 17.01, 6.22 x 0.9 = 5.598 -> 5.60, 2.97 x 0.9 = 2.673 -> 2.67, adding up to the 25.28
        // total.
        QCOMPARE(lines.at(0).value(u"amount").toDouble(), 17.01);
        QCOMPARE(lines.at(1).value(u"amount").toDouble(), 5.60);
        QCOMPARE(lines.at(2).value(u"amount").toDouble(), 2.67);
        // Item name and unit are copied from the product onto the line.
        QCOMPARE(lines.at(0).value(u"item_name").toString(), QStringLiteral("Soap"));
        QCOMPARE(lines.at(0).value(u"unit").toString(), QStringLiteral("pcs"));
        // Stock falls by the quantities sold: soap 10 - 2, rice 30 - 3.
        QCOMPARE(f->stock(m_soap), 8.0);
        QCOMPARE(f->stock(m_rice), 27.0);
        // The unpaid total lands on the customer's balance.
        QCOMPARE(f->balance(m_party), 25.28);
        // Numbering starts at INV-0001 in a fresh fixture, and the created entry names both the
        // number and the customer.
        QCOMPARE(
            f->value(
                 QStringLiteral(
                     "SELECT description FROM invoice_history WHERE invoice_id = ? AND action = 'created'"),
                 {id})
                .toString(),
            QStringLiteral("Invoice INV-0001 created for Meera Stores"));
        VERIFY_BOOKS(*f);
    }

    void billDiscountIsCappedAtTheNets()
    {
        // Nets are 20 and 2 x 5 = 10, so the 1000 discount can take at most 30.
        SaleInvoiceInput input = f->invoice(
            m_party, {SalesFixture::line(m_soap, 1, 20, 0, 18), SalesFixture::line(m_tea, 2, 5, 0, 5)});
        input.discount = core::documents::DocumentDiscount::ofAmount(1000);
        const QString id = create(input);
        QVERIFY(!id.isEmpty());
        const host::Row header = f->row(QStringLiteral("sale_invoices"), id);
        // With the whole net discounted away there is nothing left to tax, so tax and total come
        // to 0 instead of going negative.
        QCOMPARE(header.value(u"total").toDouble(), 0.0);
        QCOMPARE(header.value(u"tax_amount").toDouble(), 0.0);
        QCOMPARE(header.value(u"discount_amount").toDouble(), 30.0);
        // A discount given as an amount stores no percentage.
        QVERIFY(header.value(u"bill_discount_percent").isNull());
        VERIFY_BOOKS(*f);
    }

    void initialPayment_data()
    {
        // The first three columns go into the input's payment; the rest are what the header,
        // payment rows, cash and bank balances and pending cheques must show afterwards.
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("paid");
        QTest::addColumn<int>("payments");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("bank");
        QTest::addColumn<int>("cheques");
        // The example's total is 25.28.
        QTest::newRow("partial 0 is unpaid") << "partial" << 0.0 << "cash"
                                             << "unpaid" << 0.0 << 0 << 0.0 << 100.0 << 0;
        // An unpaid status drops the 10 given as the amount: no payment row and no cash.
        QTest::newRow("unpaid ignores an amount") << "unpaid" << 10.0 << "cash"
                                                  << "unpaid" << 0.0 << 0 << 0.0 << 100.0 << 0;
        QTest::newRow("partial") << "partial" << 10.0 << "cash"
                                 << "partial" << 10.0 << 1 << 10.0 << 100.0 << 0;
        // A partial payment of the whole total makes the invoice paid.
        QTest::newRow("partial of the total is paid") << "partial" << 25.28 << "cash"
                                                      << "paid" << 25.28 << 1 << 25.28 << 100.0 << 0;
        // Paid with amount 0 takes the full 25.28.
        QTest::newRow("paid takes the total") << "paid" << 0.0 << "cash"
                                              << "paid" << 25.28 << 1 << 25.28 << 100.0 << 0;
        // A bank payment raises the account from 100 to 125.28 and leaves cash untouched.
        QTest::newRow("bank") << "paid" << 0.0 << "bank"
                              << "paid" << 25.28 << 1 << 0.0 << 125.28 << 0;
        // A cheque counts as paid on the invoice at once but moves no cash or bank money until it
        // clears; it leaves one pending cheque.
        QTest::newRow("cheque waits for clearing") << "partial" << 20.0 << "cheque"
                                                   << "partial" << 20.0 << 1 << 0.0 << 100.0 << 1;
        // Card records the payment but posts to neither cash nor the bank account.
        QTest::newRow("card posts nothing") << "paid" << 0.0 << "card"
                                            << "paid" << 25.28 << 1 << 0.0 << 100.0 << 0;
    }

    void initialPayment()
    {
        QFETCH(QString, paymentStatus);
        QFETCH(double, amount);
        QFETCH(QString, mode);
        SaleInvoiceInput input = example();
        input.payment.status = paymentStatus;
        input.payment.amount = amount;
        input.payment.mode = mode;
        // Account and cheque details are set on every row; the cash rows' unchanged bank balance
        // shows that modes not using them ignore them.
        input.payment.bankAccountId = m_bank;
        input.payment.chequeNumber = QStringLiteral("000123");
        input.payment.chequeDate = QStringLiteral("2026-09-15");
        const QString id = create(input);
        QVERIFY(!id.isEmpty());
        const host::Row header = f->row(QStringLiteral("sale_invoices"), id);
        QTEST(header.value(u"status").toString(), "status");
        QTEST(header.value(u"amount_paid").toDouble(), "paid");
        QTEST(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins WHERE invoice_id = ?"), {id}),
              "payments");
        QTEST(f->cashBalance(), "cash");
        QTEST(f->accountBalance(m_bank), "bank");
        // The cheque takes its due date from the cheque date, and with no bank name given it is
        // stored as Unknown Bank.
        QTEST(f->count(QStringLiteral(
                           "SELECT COUNT(*) FROM cheques WHERE related_invoice_id = ? AND status = 'pending' "
                           "AND due_date = '2026-09-15' AND bank_name = 'Unknown Bank'"),
                       {id}),
              "cheques");
        QFETCH(double, paid);
        // The customer owes whatever the initial payment did not cover.
        QCOMPARE(f->balance(m_party), 25.28 - paid);
        // Only rows that took money have a receipt and a payment_recorded entry; receipts start at
        // REC-1001 in a fresh fixture.
        if (paid > 0) {
            QCOMPARE(
                f->value(QStringLiteral("SELECT receipt_number FROM payment_ins WHERE invoice_id = ?"), {id})
                    .toString(),
                QStringLiteral("REC-1001"));
            QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM invoice_history WHERE invoice_id = ? "
                                             "AND action = 'payment_recorded'"),
                              {id}),
                     1);
        }
        VERIFY_BOOKS(*f);
    }

    void refusalsWriteNothing_data()
    {
        // kind picks the one fault the test body adds to an otherwise valid soap sale.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Invoice numbers are matched without regard to case, so inv-0001 collides with INV-0001.
        QTest::newRow("number in use, other case") << 0 << "duplicate"
                                                   << "Invoice number \"inv-0001\" already exists";
        // Stock is checked line by line: the added 11 soap exceeds the 10 on its own, and the
        // message reports that line's 11, not the 13 across both lines.
        QTest::newRow("short stock") << 1 << "refused"
                                     << "Insufficient stock for \"Soap\". Available: 10, Requested: 11";
        // Expiry 2026-08-30 is before the sale's date, so the item is refused.
        QTest::newRow("expired item")
            << 2 << "refused"
            << "Item \"Old Syrup\" has expired (Expiry: 2026-08-30). Cannot sell expired items.";
        // A customer of the other business is reported as not found.
        QTest::newRow("party of another business") << 3 << "not_found"
                                                   << "Customer not found";
        // Limited starts at 0 with a limit of 50; a sale of 100 puts them 50 over.
        QTest::newRow("over the credit limit")
            << 4 << "refused"
            << "Limited owes 0.00. Their credit limit is 50.00, and this sale takes "
               "them 50.00 over it. Ask an owner or manager to save this sale.";
        // Cheque numbers are compared after trimming, so " 777 " collides with the 777 already
        // taken.
        QTest::newRow("taken cheque number") << 5 << "duplicate"
                                             << "cheque number \"777\" already exists";
    }

    void refusalsWriteNothing()
    {
        QFETCH(int, kind);
        // This invoice takes INV-0001, the number kind 0 reuses in lower case.
        QVERIFY(!create(f->invoice(m_party, {SalesFixture::line(m_tea, 1, 5)})).isEmpty()); // INV-0001
        SaleInvoiceInput first = f->invoice(m_party, {SalesFixture::line(m_tea, 1, 5)});
        // The second invoice takes cheque 777 for kind 5 to collide with.
        first.payment = {QStringLiteral("paid"), 0, QStringLiteral("cheque"), {}, QStringLiteral("777")};
        QVERIFY(!create(first).isEmpty());
        // 5 in stock with an expiry of 2026-08-30, so only its date can refuse a sale of it.
        const QString syrup = f->product(QStringLiteral("Old Syrup"), 5,
                                         {{QStringLiteral("expiryDate"), QStringLiteral("2026-08-30")}});
        const QString limited = f->party(QStringLiteral("Limited"), 0, SalesFixture::kBusiness, 50);
        // Counts, stock and balance are taken after every setup sale, so only the refused call is
        // compared.
        const int invoices = f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices"));
        const QStringList before =
            QStringList{QString::number(f->stock(m_soap)), QString::number(f->balance(m_party))};

        // The base sale, 2 soap at 5, passes every rule on its own.
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_soap, 2, 5)});
        switch (kind) {
        case 0:
            input.invoiceNumber = QStringLiteral("inv-0001");
            break;
        case 1:
            // Asks 11 soap against 10 in stock.
            input.lines.append(SalesFixture::line(m_soap, 11, 1));
            break;
        case 2:
            input.lines.append(SalesFixture::line(syrup, 1, 1));
            break;
        case 3:
            // The other business's customer, created in init under the same name.
            input.customerId =
                f->value(QStringLiteral("SELECT id FROM customers WHERE user_id = ?"), {SalesFixture::kOther})
                    .toString();
            break;
        case 4:
            input.customerId = limited;
            // 10 tea at 10 makes 100 against Limited's limit of 50.
            input.lines = {SalesFixture::line(m_tea, 10, 10)};
            break;
        case 5:
            // The taken number, padded with spaces.
            input.payment = {
                QStringLiteral("paid"), 0, QStringLiteral("cheque"), {}, QStringLiteral(" 777 ")};
            break;
        }
        const Result<QString> result = createInvoice(f->adapter(), SalesFixture::context(), input);
        QVERIFY(!result);
        QTEST(result.error().code, "code");
        QTEST(result.error().message, "message");
        // A refusal writes no invoice and leaves stock and balance as they were.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")), invoices);
        QCOMPARE((QStringList{QString::number(f->stock(m_soap)), QString::number(f->balance(m_party))}),
                 before);
        // With creditOverride set on the context, the same over-limit sale is saved.
        if (kind == 4) {
            SaleContext manager = SalesFixture::context();
            manager.creditOverride = true;
            QVERIFY(createInvoice(f->adapter(), manager, input).ok());
        }
        VERIFY_BOOKS(*f);
    }

    // The payment taken with a new invoice passes the rules of any payment in; a refusal writes nothing.
    void initialPaymentRefusals_data()
    {
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<QString>("chequeNumber");
        QTest::addColumn<QString>("message");
        // The example's total is 25.28.
        QTest::newRow("a cent over the total") << "partial" << 25.29 << "cash" << false << ""
                                               << "Amount exceeds balance due (25.28)";
        // A negative amount is refused even with a partial status.
        QTest::newRow("negative") << "partial" << -5.0 << "cash" << false << ""
                                  << "Payment amount must be greater than zero";
        // A mode outside the known ones is refused.
        QTest::newRow("unknown mode") << "paid" << 0.0 << "wire" << false << ""
                                      << "Choose how the payment was made";
        // A cheque number of spaces only counts as no number.
        QTest::newRow("cheque without number") << "paid" << 0.0 << "cheque" << false << "  "
                                               << "Enter the cheque number";
        // withAccount is false, so a bank payment has no account to go into.
        QTest::newRow("bank without account") << "partial" << 10.0 << "bank" << false << ""
                                              << "Select the bank account this payment went into";
        // The payment status must be one the invoice can have.
        QTest::newRow("unknown payment status") << "half" << 10.0 << "cash" << false << ""
                                                << "That is not a status an invoice can have.";
    }

    void initialPaymentRefusals()
    {
        QFETCH(QString, paymentStatus);
        QFETCH(double, amount);
        QFETCH(QString, mode);
        QFETCH(bool, withAccount);
        QFETCH(QString, chequeNumber);
        SaleInvoiceInput input = example();
        // Status, amount, mode, account and cheque number, in the order the input's payment takes
        // them.
        input.payment = {paymentStatus, amount, mode, withAccount ? m_bank : QString(), chequeNumber};
        const Result<QString> result = createInvoice(f->adapter(), SalesFixture::context(), input);
        QVERIFY(!result);
        QCOMPARE(result.error().code, QStringLiteral("invalid"));
        QTEST(result.error().message, "message");
        // A fresh fixture has no rows in these four tables, so a sum of zero means the refused
        // invoice wrote no header, payment, cheque or cash entry.
        QCOMPARE(
            f->count(QStringLiteral("SELECT (SELECT COUNT(*) FROM sale_invoices) + (SELECT COUNT(*) FROM "
                                    "payment_ins) + (SELECT COUNT(*) FROM cheques) + (SELECT COUNT(*) "
                                    "FROM cash_transactions)")),
            0);
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        QCOMPARE(f->balance(m_party), 0.0);
        QCOMPARE(f->stock(m_soap), 10.0);
        // The same payment within the total, with what its mode needs, is taken.
        input.payment = {QStringLiteral("partial"), 25.28, QStringLiteral("cheque"), m_bank,
                         QStringLiteral("42")};
        QVERIFY(createInvoice(f->adapter(), SalesFixture::context(), input).ok());
        VERIFY_BOOKS(*f);
    }

    void twoLinesOverStockAreBothAccepted()
    {
        // Two soap lines of 6 each need 12 of 10, but each line alone fits, so the sale is taken
        // and stock goes to -2.
        const QString id =
            create(f->invoice(m_party, {SalesFixture::line(m_soap, 6, 1), SalesFixture::line(m_soap, 6, 1)}));
        QVERIFY(!id.isEmpty());
        QCOMPARE(f->stock(m_soap), -2.0);
        VERIFY_BOOKS(*f);
    }

    void batchesAreTakenFirstExpiryFirst()
    {
        // Its stock comes from the two batches added next: 5 + 3 = 8.
        const QString item = f->trackedProduct(QStringLiteral("Amoxicillin"));
        // The later-expiring batch is added first, so it is the expiry date, not insertion order,
        // that puts B-EARLY on the first line.
        const QString late =
            f->addBatch(item, QStringLiteral("B-LATE"), QStringLiteral("2027-12-31"), 5, 12.5);
        const QString early =
            f->addBatch(item, QStringLiteral("B-EARLY"), QStringLiteral("2027-01-31"), 3, 11.0);
        // Selling 6 splits into two lines: all 3 of B-EARLY, then 3 of B-LATE.
        const QString id = create(f->invoice(m_party, {SalesFixture::line(item, 6, 10)}));
        QVERIFY(!id.isEmpty());
        const host::Rows lines = support::mustQuery(
            f->db(),
            QStringLiteral("SELECT batch_id, batch_number, quantity, amount, mrp, expiry_date FROM "
                           "sale_invoice_items WHERE invoice_id = ? ORDER BY rowid"),
            {id});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).value(u"batch_id").toString(), early);
        QCOMPARE(lines.at(0).value(u"batch_number").toString(), QStringLiteral("B-EARLY"));
        QCOMPARE(lines.at(0).value(u"quantity").toDouble(), 3.0);
        // mrp comes from the batch's 11.0, not from the line's price of 10.
        QCOMPARE(lines.at(0).value(u"mrp").toDouble(), 11.0);
        // The line's expiry_date stays NULL although the batch has one.
        QVERIFY(lines.at(0).value(u"expiry_date").isNull());
        QCOMPARE(lines.at(1).value(u"batch_id").toString(), late);
        // The split lines keep the original price: 3 x 10 + 3 x 10 = 60.
        QCOMPARE(lines.at(0).value(u"amount").toDouble() + lines.at(1).value(u"amount").toDouble(), 60.0);
        // 8 in the batches less the 6 sold.
        QCOMPARE(f->stock(item), 2.0);

        // Editing keeps what the invoice already holds: the same 6 again fit although only 2 are left.
        SaleInvoiceInput edit = f->invoice(m_party, {SalesFixture::line(item, 6, 10)});
        // The invoice's own 6 count as available: 2 left + 6 held = 8, so 6 fits and stock does
        // not move.
        QVERIFY(updateInvoice(f->adapter(), SalesFixture::context(), id, edit).ok());
        QCOMPARE(f->stock(item), 2.0);
        // 9 exceeds those 8, so the edit is refused and stock stays at 2.
        edit.lines = {SalesFixture::line(item, 9, 10)};
        const Status over = updateInvoice(f->adapter(), SalesFixture::context(), id, edit);
        QVERIFY(!over.ok());
        QVERIFY2(over.message().startsWith(QStringLiteral("Insufficient")), qPrintable(over.message()));
        QCOMPARE(f->stock(item), 2.0);
        VERIFY_BOOKS(*f);
    }

    void editingAPaidInvoiceToAHigherTotal()
    {
        // 2 tea at 10: total 20, paid in full.
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_tea, 2, 10)});
        input.payment.status = QStringLiteral("paid");
        const QString id = create(input);
        QCOMPARE(f->balance(m_party), 0.0);
        input.lines = {SalesFixture::line(m_tea, 3, 10)};
        input.dueDate = SalesFixture::kToday;
        input.notes = QStringLiteral("Deliver before noon");
        // The new total of 30 leaves 10 due, so the status follows the amounts to partial and the
        // customer owes 10.
        QVERIFY(updateInvoice(f->adapter(), SalesFixture::context(), id, input).ok());
        const host::Row header = f->row(QStringLiteral("sale_invoices"), id);
        QCOMPARE(header.value(u"status").toString(), QStringLiteral("partial"));
        QCOMPARE(header.value(u"amount_due").toDouble(), 10.0);
        QCOMPARE(f->balance(m_party), 10.0);
        // Stock follows the new quantity: 20 - 3, not 20 - 2 - 3.
        QCOMPARE(f->stock(m_tea), 17.0);
        // The due date set to today equals the default, so history lists only the changed total
        // and notes.
        QCOMPARE(
            f->value(
                 QStringLiteral(
                     "SELECT description FROM invoice_history WHERE invoice_id = ? AND action = 'updated'"),
                 {id})
                .toString(),
            QStringLiteral("Updated: Total: 20 -> 30, Notes: none -> Deliver before noon"));
        // Back down to what was paid: paid again.
        input.lines = {SalesFixture::line(m_tea, 1, 20)};
        // 1 x 20 brings the total back to the 20 paid.
        QVERIFY(updateInvoice(f->adapter(), SalesFixture::context(), id, input).ok());
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), id).value(u"status").toString(),
                 QStringLiteral("paid"));
        VERIFY_BOOKS(*f);
    }

    // The invoice takes its money along: only the unpaid amount moves between the balances, and nothing of
    // it is left naming the first party.
    void movingAnInvoiceToAnotherParty_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cash") << "cash" << false;
        QTest::newRow("bank") << "bank" << false;
        QTest::newRow("pending cheque") << "cheque" << false;
        // The cheque is cleared into the bank before the move, so its posted bank entry must move
        // as well.
        QTest::newRow("cleared cheque") << "cheque" << true;
        QTest::newRow("card") << "card" << false;
    }

    void movingAnInvoiceToAnotherParty()
    {
        QFETCH(QString, mode);
        QFETCH(bool, cleared);
        // The new party starts at 5.
        const QString other = f->party(QStringLiteral("Ravi Traders"), 5);
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_tea, 4, 10)});
        // 40 total with 15 paid leaves 25 owing; account and cheque number are given whatever the
        // mode.
        input.payment = {QStringLiteral("partial"), 15, mode, m_bank, QStringLiteral("901")};
        const QString id = create(input);
        QCOMPARE(f->balance(m_party), 25.0);
        if (cleared) {
            const QString cheque = f->value(QStringLiteral("SELECT id FROM cheques")).toString();
            QVERIFY(core::money::changeChequeStatus(f->adapter(), SalesFixture::context().ledger(), cheque,
                                                    QStringLiteral("cleared"), m_bank)
                        .ok());
        }
        input.customerId = other;
        QVERIFY(updateInvoice(f->adapter(), SalesFixture::context(), id, input).ok());
        QCOMPARE(f->balance(m_party), 0.0);
        // Only the unpaid 25 moves: the first party drops to 0 and the new one reaches 5 + 25 =
        // 30.
        QCOMPARE(f->balance(other), 30.0);
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), id).value(u"customer_name").toString(),
                 QStringLiteral("Ravi Traders"));
        // The payment row follows the invoice, taking the new customer's id and name.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins WHERE invoice_id = ? AND "
                                         "customer_id = ? AND customer_name = 'Ravi Traders'"),
                          {id, other}),
                 1);
        // Adds up every kind of row that could still name the first party.
        const QString leftBehind = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM cheques WHERE customer_id = ?1) + (SELECT COUNT(*) FROM "
            "cash_transactions WHERE related_customer_id = ?1) + (SELECT COUNT(*) FROM bank_transactions "
            "WHERE related_customer_id = ?1) + (SELECT COUNT(*) FROM payment_ins WHERE customer_id = ?1)");
        QCOMPARE(f->count(leftBehind, {m_party}), 0);
        // Only the cheque modes created a cheque, and it now names the new party.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques WHERE customer_id = ?"), {other}),
                 mode == QLatin1String("cheque") ? 1 : 0);
        VERIFY_BOOKS(*f);
    }

    // The new party's credit is charged with what is still unpaid, which is what its balance takes on.
    void movingChecksTheUnpaidPartAgainstTheCreditLimit_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("balance");
        // Limit 100; the invoice of 100 with 40 paid moves 60: 30 + 60 = 90.
        QTest::newRow("within the limit") << 30.0 << true << 90.0;
        // 40 + 60 = 100 reaches the limit exactly and is allowed.
        QTest::newRow("up to the limit") << 40.0 << true << 100.0;
        // 50 + 60 = 110 is 10 over, so the move is refused and Limited keeps its 50.
        QTest::newRow("over the limit") << 50.0 << false << 50.0;
    }

    void movingChecksTheUnpaidPartAgainstTheCreditLimit()
    {
        QFETCH(double, opening);
        // Limited starts at the row's opening with a credit limit of 100.
        const QString limited = f->party(QStringLiteral("Limited"), opening, SalesFixture::kBusiness, 100);
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_tea, 10, 10)});
        input.payment = {QStringLiteral("partial"), 40};
        const QString id = create(input);
        input.customerId = limited;
        const Status moved = updateInvoice(f->adapter(), SalesFixture::context(), id, input);
        QTEST(moved.ok(), "saved");
        if (!moved.ok())
            QCOMPARE(moved.message(),
                     QStringLiteral("Limited owes 50.00. Their credit limit is 100.00, and this "
                                    "sale takes them 10.00 over it. Ask an owner or manager "
                                    "to save this sale."));
        QTEST(f->balance(limited), "balance");
        // No row leaves the balance above the limit.
        QVERIFY(f->balance(limited) <= 100.0);
        VERIFY_BOOKS(*f);
    }

    void cancellingGivesStockBackAndKeepsTheCredit()
    {
        // 4 soap at 10: total 40, 15 paid, stock 10 - 4 = 6.
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_soap, 4, 10)});
        input.payment = {QStringLiteral("partial"), 15};
        const QString id = create(input);
        QCOMPARE(f->stock(m_soap), 6.0);
        QVERIFY(updateInvoiceStatus(f->adapter(), SalesFixture::context(), id, QStringLiteral("cancelled"),
                                    QStringLiteral("Wrong order"))
                    .ok());
        // Cancelling returns the 4 to stock.
        QCOMPARE(f->stock(m_soap), 10.0);
        // The 40 charge is removed but the 15 received stays, leaving the customer 15 in credit.
        QCOMPARE(f->balance(m_party), -15.0);
        QCOMPARE(f->value(QStringLiteral("SELECT description FROM invoice_history WHERE invoice_id = ? AND "
                                         "action = 'status_changed'"),
                          {id})
                     .toString(),
                 QStringLiteral("Status changed from partial to cancelled. Reason: Wrong order"));
        // Final: no other status, and an edit keeps it.
        const Status reopen =
            updateInvoiceStatus(f->adapter(), SalesFixture::context(), id, QStringLiteral("unpaid"));
        // Cancelled is final, so asking for unpaid is refused.
        QCOMPARE(reopen.code(), QStringLiteral("refused"));
        // Editing a cancelled invoice keeps its status and takes no stock, though its lines still
        // hold 4 soap.
        QVERIFY(updateInvoice(f->adapter(), SalesFixture::context(), id, input).ok());
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), id).value(u"status").toString(),
                 QStringLiteral("cancelled"));
        QCOMPARE(f->stock(m_soap), 10.0);
        VERIFY_BOOKS(*f);
    }

    // Paid, partial and unpaid are what the amounts say: the status menu cannot set them otherwise.
    void paymentStatusesFollowTheAmounts_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("accepted");
        // The invoice's total is 100.
        QTest::newRow("unpaid to paid") << 0.0 << "paid"
                                        << "unpaid" << false;
        QTest::newRow("unpaid to partial") << 0.0 << "partial"
                                           << "unpaid" << false;
        QTest::newRow("partial to unpaid") << 40.0 << "unpaid"
                                           << "partial" << false;
        QTest::newRow("partial to paid") << 40.0 << "paid"
                                         << "partial" << false;
        QTest::newRow("paid to unpaid") << 100.0 << "unpaid"
                                        << "paid" << false;
        QTest::newRow("paid to partial") << 100.0 << "partial"
                                         << "paid" << false;
        // Asking for the status the amounts already give is accepted.
        QTest::newRow("unpaid as the amounts say") << 0.0 << "unpaid"
                                                   << "unpaid" << true;
        QTest::newRow("partial as the amounts say") << 40.0 << "partial"
                                                    << "partial" << true;
        // Overdue and cancelled do not come from the amounts, so the menu may store them.
        QTest::newRow("overdue is stored") << 40.0 << "overdue"
                                           << "overdue" << true;
        QTest::newRow("cancelled is stored") << 40.0 << "cancelled"
                                             << "cancelled" << true;
    }

    void paymentStatusesFollowTheAmounts()
    {
        QFETCH(double, paid);
        QFETCH(QString, asked);
        QFETCH(QString, stored);
        // 10 tea at 10 gives the total of 100.
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_tea, 10, 10)});
        input.payment = {QStringLiteral("partial"), paid};
        const QString id = create(input);
        // The status before the change is what the refusal message names.
        const QString before = f->row(QStringLiteral("sale_invoices"), id).value(u"status").toString();
        const Status changed = updateInvoiceStatus(f->adapter(), SalesFixture::context(), id, asked);
        QTEST(changed.ok(), "accepted");
        if (!changed.ok()) {
            QCOMPARE(changed.code(), QStringLiteral("refused"));
            QCOMPARE(
                changed.message(),
                QStringLiteral("Paid, partial and unpaid follow the payments received: this invoice is %1. "
                               "Record or delete a payment to change it.")
                    .arg(before));
        }
        const host::Row header = f->row(QStringLiteral("sale_invoices"), id);
        QTEST(header.value(u"status").toString(), "stored");
        // In every row the amount due stays 100 less what was paid.
        QCOMPARE(header.value(u"amount_due").toDouble(), 100.0 - paid);
        VERIFY_BOOKS(*f);
    }

    void deleting()
    {
        SaleInvoiceInput input =
            f->invoice(m_party, {SalesFixture::line(m_soap, 2, 10), SalesFixture::line(m_tea, 1, 5)});
        input.payment = {QStringLiteral("partial"), 10};
        const QString id = create(input);
        // A second receipt of 5 into the bank against the same invoice, raising the account to
        // 105.
        QVERIFY(createPayment(f->adapter(), SalesFixture::context(),
                              {QStringLiteral("REC-9001"),
                               m_party,
                               SalesFixture::kToday,
                               5,
                               QStringLiteral("bank"),
                               {},
                               id,
                               {},
                               {},
                               {},
                               {},
                               {},
                               m_bank})
                    .ok());
        QCOMPARE(f->cashBalance(), 10.0);
        QCOMPARE(f->accountBalance(m_bank), 105.0);
        // Deleting removes the header, its lines, both payments and the cash entry, and reverses
        // stock, the party balance and the bank account.
        QVERIFY(deleteInvoice(f->adapter(), SalesFixture::context(), id).ok());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoice_items")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cash_transactions")), 0);
        QCOMPARE(f->stock(m_soap), 10.0);
        QCOMPARE(f->balance(m_party), 0.0);
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        // A copy of the invoice goes to trash under its id.
        QCOMPARE(
            f->count(QStringLiteral(
                         "SELECT COUNT(*) FROM trash WHERE entity_type = 'sale_invoice' AND record_id = ?"),
                     {id}),
            1);
        VERIFY_BOOKS(*f);
    }

    void deletingWithACheque()
    {
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_tea, 5, 10)});
        // 5 tea at 10, paid by cheque 555.
        input.payment = {QStringLiteral("paid"), 0, QStringLiteral("cheque"), {}, QStringLiteral("555")};
        const QString id = create(input);
        const QString cheque = f->value(QStringLiteral("SELECT id FROM cheques")).toString();
        const core::money::LedgerContext ledger = SalesFixture::context().ledger();
        // Clearing the cheque posts its money into the bank account.
        QVERIFY(
            core::money::changeChequeStatus(f->adapter(), ledger, cheque, QStringLiteral("cleared"), m_bank)
                .ok());
        // A cleared cheque blocks deletion, and the invoice stays.
        const Status refused = deleteInvoice(f->adapter(), SalesFixture::context(), id);
        QCOMPARE(refused.code(), QStringLiteral("refused"));
        QCOMPARE(refused.message(),
                 QStringLiteral("Cheque 555 has cleared into the bank. Use Mark Pending on the Cheques "
                                "page first, then change this payment."));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")), 1);
        // Pending again: the cheque goes with the invoice.
        QVERIFY(
            core::money::changeChequeStatus(f->adapter(), ledger, cheque, QStringLiteral("pending")).ok());
        // With the cheque pending again, deleting takes the cheque with it and the bank is back at
        // 100.
        QVERIFY(deleteInvoice(f->adapter(), SalesFixture::context(), id).ok());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques")), 0);
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        VERIFY_BOOKS(*f);
    }

    void deletingRefusedByACreditNote()
    {
        const QString id = create(f->invoice(m_party, {SalesFixture::line(m_tea, 1, 10)}));
        // A credit note naming the invoice is inserted directly.
        support::mustQuery(
            f->db(),
            QStringLiteral("INSERT INTO credit_notes (id, user_id, credit_note_number, invoice_id, "
                           "created_at) VALUES ('cn-1', ?, 'CN-1001', ?, '2026-08-31T10:00:00.000Z')"),
            {SalesFixture::kBusiness, id});
        const Status refused = deleteInvoice(f->adapter(), SalesFixture::context(), id);
        QCOMPARE(refused.code(), QStringLiteral("refused"));
        QCOMPARE(refused.message(),
                 QStringLiteral("Credit note CN-1001 is against this invoice. Delete it first."));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")), 1);
    }

    void anotherBusinessCannotReachTheInvoice()
    {
        const QString id = create(f->invoice(m_party, {SalesFixture::line(m_tea, 1, 10)}));
        // A context for the second business; every call through it must fail to find the first
        // business's invoice.
        const SaleContext other = SalesFixture::context(SalesFixture::kOther);
        QCOMPARE(
            updateInvoice(f->adapter(), other, id, f->invoice(QString(), {SalesFixture::line(m_tea, 1, 99)}))
                .code(),
            QStringLiteral("not_found"));
        QCOMPARE(updateInvoiceStatus(f->adapter(), other, id, QStringLiteral("cancelled")).code(),
                 QStringLiteral("not_found"));
        QCOMPARE(updateInvoiceDetails(f->adapter(), other, id, QStringLiteral("x"), std::nullopt).code(),
                 QStringLiteral("not_found"));
        QCOMPARE(deleteInvoice(f->adapter(), other, id).code(), QStringLiteral("not_found"));
        // loadInvoice takes the business id rather than a context.
        QCOMPARE(loadInvoice(f->adapter(), SalesFixture::kOther, id).error().code,
                 QStringLiteral("not_found"));
        // Its items are unknown to the other business: the line is kept, without the item, and no stock
        // moves.
        const Result<QString> walkIn =
            createInvoice(f->adapter(), other, f->invoice(QString(), {SalesFixture::line(m_tea, 1, 4)}));
        QVERIFY(walkIn.ok());
        QVERIFY(
            f->value(QStringLiteral("SELECT item_id FROM sale_invoice_items WHERE invoice_id = ?"), {*walkIn})
                .isNull());
        // Only the first business's own sale took stock: 20 - 1.
        QCOMPARE(f->stock(m_tea), 19.0);
        // The refused update left the first invoice's total at 10, not 99.
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), id).value(u"total").toDouble(), 10.0);
        VERIFY_BOOKS(*f);
    }

    void detailsChangeNameAndDate()
    {
        const QString id = create(f->invoice(m_party, {SalesFixture::line(m_tea, 1, 10)}));
        QVERIFY(updateInvoiceDetails(f->adapter(), SalesFixture::context(), id,
                                     QStringLiteral("Wedding order"), QStringLiteral("2026-08-30"))
                    .ok());
        const host::Row header = f->row(QStringLiteral("sale_invoices"), id);
        QCOMPARE(header.value(u"invoice_name").toString(), QStringLiteral("Wedding order"));
        QCOMPARE(header.value(u"date").toString(), QStringLiteral("2026-08-30"));
        // History gives old and new values: the name was empty before, shown as none, and the
        // first date was the fixture's today.
        QCOMPARE(
            f->value(
                 QStringLiteral(
                     "SELECT description FROM invoice_history WHERE invoice_id = ? AND action = 'updated'"),
                 {id})
                .toString(),
            QStringLiteral("Updated: Name: none -> Wedding order, Date: 2026-08-31 -> 2026-08-30"));
    }

    void listShowsTheEffectiveStatus()
    {
        // Dated 2026-08-01 and due 2026-08-15, so by 2026-08-31 it is late.
        SaleInvoiceInput late = f->invoice(m_party, {SalesFixture::line(m_tea, 1, 10)});
        late.date = QStringLiteral("2026-08-01");
        late.dueDate = QStringLiteral("2026-08-15");
        const QString overdue = create(late);
        // 30, paid in full, dated 2026-07-01.
        SaleInvoiceInput paid = f->invoice(m_party, {SalesFixture::line(m_tea, 1, 30)});
        paid.date = QStringLiteral("2026-07-01");
        paid.payment.status = QStringLiteral("paid");
        const QString settled = create(paid);
        // 5, on the default date and due date.
        const QString current = create(f->invoice(m_party, {SalesFixture::line(m_tea, 1, 5)}));
        // 7, dated 2026-08-30 and cancelled next.
        SaleInvoiceInput dropped = f->invoice(m_party, {SalesFixture::line(m_tea, 1, 7)});
        dropped.date = QStringLiteral("2026-08-30");
        const QString cancelled = create(dropped);
        QVERIFY(
            updateInvoiceStatus(f->adapter(), SalesFixture::context(), cancelled, QStringLiteral("cancelled"))
                .ok());
        // A stored overdue that is no longer late reads as its amounts say.
        QVERIFY(updateInvoiceStatus(f->adapter(), SalesFixture::context(), current, QStringLiteral("overdue"))
                    .ok());
        // The effective status is worked out against this date, which is passed to each query
        // rather than read from the clock.
        const QDate today(2026, 8, 31);

        const auto list = invoiceListQuery(SalesFixture::kBusiness, {}, today);
        QStringList seen;
        for (const host::Row& row : support::mustQuery(f->db(), list.sql, list.params))
            seen << row.value(u"effective_status").toString();
        // Rows come newest date first: today's unpaid invoice that is stored as overdue, the
        // cancelled one of 08-30, the late one of 08-01 and the paid one of 07-01.
        QCOMPARE(seen, (QStringList{"unpaid", "cancelled", "overdue", "paid"}));

        InvoiceFilter filter;
        // The filter matches the effective status, so the invoice stored as overdue but not late
        // is left out.
        filter.status = QStringLiteral("overdue");
        const auto overdueOnly = invoiceListQuery(SalesFixture::kBusiness, filter, today);
        const host::Rows rows = support::mustQuery(f->db(), overdueOnly.sql, overdueOnly.params);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"id").toString(), overdue);
        // The count query applies the same filter and gives the same single match.
        const auto count = invoiceCountQuery(SalesFixture::kBusiness, filter, today);
        QCOMPARE(support::mustQuery(f->db(), count.sql, count.params).first().value(u"count").toInt(), 1);

        const auto totals = invoiceTotalsQuery(SalesFixture::kBusiness, {}, today);
        const host::Row sums = support::mustQuery(f->db(), totals.sql, totals.params).first();
        // Revenue leaves out the cancelled 7: 10 + 30 + 5 = 45, of which 30 is paid and 10 + 5
        // unpaid.
        QCOMPARE(sums.value(u"revenue").toDouble(), 45.0);
        QCOMPARE(sums.value(u"paid").toDouble(), 30.0);
        QCOMPARE(sums.value(u"unpaid").toDouble(), 15.0);
        QVERIFY(!settled.isEmpty());

        // A paged query returns two of the four rows.
        const auto page = invoiceListQuery(SalesFixture::kBusiness, {}, today, 2, 1);
        QCOMPARE(support::mustQuery(f->db(), page.sql, page.params).size(), 2);
        // The other business sees none of these invoices.
        const auto other = invoiceListQuery(SalesFixture::kOther, {}, today);
        QCOMPARE(support::mustQuery(f->db(), other.sql, other.params).size(), 0);
    }

    void detailFigures_data()
    {
        QTest::addColumn<bool>("excludeTax");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("itemDiscounts");
        QTest::addColumn<double>("billDiscount");
        QTest::addColumn<double>("firstAmount");
        // Gross with tax: 21.00 + 6.22 + 2.97 = 30.19; amounts 18.90 + 6.22 + 2.97 = 28.09.
        QTest::newRow("lines include tax") << false << 30.19 << 2.10 << 2.81 << 18.90;
        // Without tax: 28.52 gross, 2.00 item discount, 10 % of 26.52 = 2.65, and the first line
        // at 18.00.
        QTest::newRow("lines exclude tax") << true << 28.52 << 2.00 << 2.65 << 18.00;
    }

    void detailFigures()
    {
        QFETCH(bool, excludeTax);
        const QString id = create(example());
        const Result<InvoiceWithLines> loaded = loadInvoice(f->adapter(), SalesFixture::kBusiness, id);
        QVERIFY(loaded.ok());
        // The figures are derived from the stored header and lines; the flag chooses whether they
        // include tax.
        const InvoiceFigures figures = invoiceFigures(loaded->header, loaded->lines, excludeTax);
        QTEST(figures.subtotal, "subtotal");
        QTEST(figures.itemDiscounts, "itemDiscounts");
        QTEST(figures.billDiscount, "billDiscount");
        QTEST(figures.lines.first().amount, "firstAmount");
        // The total is the same either way.
        QCOMPARE(figures.total, 25.28);
        QCOMPARE(figures.billDiscountPercent.value_or(0), 10.0);

        // Reopening restores the bill discount: the percentage, or the amount beyond the lines' own.
        QCOMPARE(restoredBillDiscount(loaded->header, loaded->lines).percent, 10.0);
        SaleInvoiceInput byAmount = example();
        // By amount this time: with no percentage stored, restoredBillDiscount gives back the 3.5
        // as an amount and a zero percent.
        byAmount.discount = core::documents::DocumentDiscount::ofAmount(3.5);
        const QString second = create(byAmount);
        const Result<InvoiceWithLines> reopened = loadInvoice(f->adapter(), SalesFixture::kBusiness, second);
        const core::documents::DocumentDiscount restored =
            restoredBillDiscount(reopened->header, reopened->lines);
        QCOMPARE(restored.percent, 0.0);
        QCOMPARE(restored.amount, 3.5);
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestSaleInvoices)
#include "tst_sale_invoices.moc"

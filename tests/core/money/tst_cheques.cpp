/*
 * Tests the cheque register on a SalesFixture with one party and one account that opens at 100. A
 * cheque is made either by createCheque alone or, through linked(), by a sale payment in or
 * purchase payment out paid by cheque. In the linked case the cheque row is written by the payment
 * and looked up afterwards by its number. Tests then call changeChequeStatus, updateCheque and
 * deleteCheque. They compare the cheque row, the account balance, the payment table, the paid
 * document and the party's current_balance against worked figures, and most end with VERIFY_BOOKS
 * on the fixture.
 */
#include "core/money/bank_book.h"
#include "core/money/cash_book.h"
#include "core/money/cheques.h"
#include "core/purchases/purchase_operations.h"
#include "core/purchases/purchase_payments.h"
#include "core/sales/payments_in.h"
#include "core/sales/sales_fixture.h"
#include "core/settings/company_settings.h"

#include <QJsonArray>
#include <QJsonDocument>

using core::Result;
using core::Status;
using namespace core::money;

// The cheque register: the status table, clearing into an account and back, bouncing that reverses the
// payment, edits of a cleared cheque, deletion and the business boundary.
class TestCheques : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test function starts from a fresh fixture.
    std::unique_ptr<SalesFixture> f;
    // Id of the party that most cheques name; set in init.
    QString m_party;
    QString m_bank; // balance 100
    // Ledger context from the fixture's default context, used for every cheque call made on the
    // main business.
    LedgerContext m_ledger = SalesFixture::context().ledger();

    // Builds the input for a cheque to or from m_party, dated today. The type defaults to
    // received. It reads m_party at call time, so it must run after init.
    ChequeInput cheque(const QString& number, double amount, const QString& type = QStringLiteral("received"))
    {
        ChequeInput c;
        c.chequeNumber = number;
        c.type = type;
        c.customerId = m_party;
        c.customerName = QStringLiteral("Meera Stores");
        c.bankName = QStringLiteral("State Bank");
        c.date = SalesFixture::kToday;
        c.amount = amount;
        return c;
    }

    // Creates the cheque and returns its id. On failure it logs the error and returns an empty
    // string, which tests check with isEmpty.
    QString create(const ChequeInput& c)
    {
        const Result<QString> id = createCheque(f->adapter(), m_ledger, c);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    QString status(const QString& id)
    {
        // Reads the status straight from the stored row, independent of any value the register
        // calls return.
        return f->row(QStringLiteral("cheques"), id).value(u"status").toString();
    }

    // A cheque recorded with its payment: a received cheque paying an invoice of 50 (payment in REC-0001),
    // or an issued cheque paying a purchase of 40 (a payment out).
    struct Linked
    {
        QString cheque;
        QString payment;
        QString paymentNumber;
        QString party;
        QString document;
        // Table names used to count the payment rows and to read the document's paid and due
        // amounts.
        QString paymentTable;
        QString documentTable;
        double amount = 0;
        double owedBeforePayment = 0; // the party's balance once the document was written, before its payment
    };

    // Reads current_balance from customers. Suppliers are created through createCustomer with type
    // supplier, so their balance is read here too.
    double partyBalance(const QString& party)
    {
        return f->value(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {party})
            .toDouble();
    }

    // Writes a document and pays it in full by cheque, so the payment itself writes the cheque
    // row. Received means an invoice of 5 × 10 = 50 paid by receipt REC-0001 with cheque 321.
    // Issued means a supplier order of 4 × 10 = 40 paid with cheque 654. Failures are logged and
    // leave empty ids, which callers verify.
    Linked linked(const QString& type)
    {
        Linked l;
        if (type == QLatin1String("received")) {
            const QString item = f->product(QStringLiteral("Tea"), 50);
            const QString invoice =
                *core::sales::createInvoice(f->adapter(), SalesFixture::context(),
                                            f->invoice(m_party, {SalesFixture::line(item, 5, 10)}));
            // Read after the invoice and before its payment, so it holds what the invoice alone
            // made the party owe.
            l.owedBeforePayment = partyBalance(m_party);
            core::sales::PaymentInInput payment;
            payment.receiptNumber = QStringLiteral("REC-0001");
            payment.customerId = m_party;
            payment.date = SalesFixture::kToday;
            payment.amount = 50;
            payment.mode = QStringLiteral("cheque");
            payment.invoiceId = invoice;
            payment.chequeNumber = QStringLiteral("321");
            payment.bankName = QStringLiteral("State Bank");
            const Result<QString> paid =
                core::sales::createPayment(f->adapter(), SalesFixture::context(), payment);
            if (!paid)
                qWarning() << paid.error().message;
            l.payment = paid ? *paid : QString();
            l.paymentNumber = QStringLiteral("REC-0001");
            l.party = m_party;
            l.document = invoice;
            l.paymentTable = QStringLiteral("payment_ins");
            l.documentTable = QStringLiteral("sale_invoices");
            l.amount = 50;
        } else {
            core::sales::NewParty supplier;
            supplier.fields.name = QStringLiteral("Hill Mills");
            supplier.fields.type = QStringLiteral("supplier");
            const QString party =
                *core::sales::createCustomer(f->adapter(), SalesFixture::kBusiness, supplier);
            const core::purchases::PurchaseContext buyer{SalesFixture::context().author, QString()};
            core::purchases::PurchaseHeaderInput header;
            header.supplierId = party;
            header.date = SalesFixture::kToday;
            // The order stays at ordered, the status the purchase returns to once its payment
            // leaves.
            header.status = QStringLiteral("ordered");
            core::purchases::PurchaseLineInput line;
            line.itemId = f->product(QStringLiteral("Flour"), 0);
            line.itemName = QStringLiteral("Flour");
            line.quantity = 4;
            line.unitPrice = 10;
            const auto purchase = core::purchases::createOrder(f->adapter(), buyer, header, {line});
            if (!purchase)
                qWarning() << purchase.error().message;
            // Read once the order exists and before it is paid, matching the received path.
            l.owedBeforePayment = partyBalance(party);
            core::purchases::PurchasePaymentInput payment;
            payment.purchaseId = purchase ? purchase->id : QString();
            payment.amount = 40;
            payment.date = SalesFixture::kToday;
            payment.mode = QStringLiteral("cheque");
            payment.chequeNumber = QStringLiteral("654");
            const Result<QString> paid = core::purchases::recordPurchasePayment(f->adapter(), buyer, payment);
            if (!paid)
                qWarning() << paid.error().message;
            l.payment = paid ? *paid : QString();
            l.party = party;
            l.document = payment.purchaseId;
            l.paymentTable = QStringLiteral("payment_outs");
            l.documentTable = QStringLiteral("purchase_invoices");
            l.amount = 40;
            // No number is given for the payment out, so the number it got is read back.
            l.paymentNumber =
                f->value(QStringLiteral("SELECT payment_number FROM payment_outs WHERE id = ?"), {l.payment})
                    .toString();
        }
        // Both paths' cheque numbers are listed. Type and business narrow the result to the single
        // cheque just written.
        l.cheque = f->value(QStringLiteral("SELECT id FROM cheques WHERE type = ? AND user_id = ? AND "
                                           "cheque_number IN ('321', '654')"),
                            {type, SalesFixture::kBusiness})
                       .toString();
        return l;
    }

    // Rebuilds an input from the stored row, so an edit changes only the field a test sets. Fields
    // not copied here, such as relatedInvoiceId, keep their defaults.
    ChequeInput asStored(const QString& id)
    {
        const host::Row row = f->row(QStringLiteral("cheques"), id);
        ChequeInput c;
        c.chequeNumber = row.value(u"cheque_number").toString();
        c.type = row.value(u"type").toString();
        c.customerId = row.value(u"customer_id").toString();
        c.customerName = row.value(u"customer_name").toString();
        c.bankName = row.value(u"bank_name").toString();
        c.date = row.value(u"date").toString();
        c.dueDate = row.value(u"due_date").toString();
        c.amount = row.value(u"amount").toDouble();
        c.notes = row.value(u"notes").toString();
        return c;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SalesFixture>();
        m_party = f->party(QStringLiteral("Meera Stores"));
        // The Current account opens at 100, the figure that every bank balance below is worked
        // from.
        m_bank = f->account(QStringLiteral("Current"), 100);
    }

    void cleanup() { f.reset(); }

    // Builds every ordered pair of the four statuses except a status to itself: 12 rows, of which
    // the 5 listed are allowed.
    void statusTable_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        const QStringList statuses{"pending", "cleared", "bounced", "cancelled"};
        const QStringList allowed{"pending>cleared", "pending>bounced", "pending>cancelled",
                                  "cleared>pending", "cleared>bounced"};
        for (const QString& from : statuses) {
            for (const QString& to : statuses) {
                if (from != to)
                    QTest::newRow(qPrintable(from + QLatin1Char('>') + to))
                        << from << to << allowed.contains(from + QLatin1Char('>') + to);
            }
        }
    }

    void statusTable()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        const QString id = create(cheque(QStringLiteral("100"), 10));
        // A cleared start goes through a real clearing, so its deposit exists. Other starts are
        // forced with SQL and have no postings behind them.
        if (from == QLatin1String("cleared")) // a cleared cheque has its deposit
            QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        else
            support::mustQuery(f->db(), QStringLiteral("UPDATE cheques SET status = ? WHERE id = ?"),
                               {from, id});
        // The account is passed for every row so that the cleared target is not refused for
        // lacking one.
        const Result<bool> changed = changeChequeStatus(f->adapter(), m_ledger, id, to, m_bank);
        QCOMPARE(changed.ok(), allowed);
        // A refused change leaves the stored status as it was, and its message names both
        // statuses.
        QCOMPARE(status(id), allowed ? to : from);
        if (!allowed)
            QCOMPARE(changed.error().message,
                     QStringLiteral("A %1 cheque cannot be marked %2").arg(from, to));
        VERIFY_BOOKS(*f);
    }

    void clearingAndMarkingPendingAgain()
    {
        const QString id = create(cheque(QStringLiteral("500"), 500));
        // Clearing without an account is refused by name and leaves the cheque pending.
        QCOMPARE(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared")).error().message,
                 QStringLiteral("No bank account picked"));
        QCOMPARE(status(id), QStringLiteral("pending"));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank,
                                   QStringLiteral("2026-08-30"))
                    .ok());
        // The deposit adds the received 500: 100 + 500 = 600.
        QCOMPARE(f->accountBalance(m_bank), 600.0);
        host::Row row = f->row(QStringLiteral("cheques"), id);
        QCOMPARE(row.value(u"cleared_date").toString(), QStringLiteral("2026-08-30"));
        // The deposit row shares the cheque's id, and its description gives the number and the
        // party.
        QCOMPARE(f->value(QStringLiteral("SELECT description FROM bank_transactions WHERE id = ?"), {id})
                     .toString(),
                 QStringLiteral("Cheque 500 from Meera Stores"));
        // The same status again changes nothing.
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        QCOMPARE(f->accountBalance(m_bank), 600.0);
        // Editing the amount re-posts the deposit on the same account and date.
        ChequeInput edited = cheque(QStringLiteral("500"), 450);
        // Editing the amount to 450 replaces the 500 deposit: 100 + 450 = 550, still dated on the
        // clearing date.
        QVERIFY(updateCheque(f->adapter(), m_ledger, id, edited).ok());
        QCOMPARE(f->accountBalance(m_bank), 550.0);
        QCOMPARE(f->value(QStringLiteral("SELECT date FROM bank_transactions WHERE id = ?"), {id}).toString(),
                 QStringLiteral("2026-08-30"));
        // Back to pending, the deposit is gone (100 again) and cleared_date is null.
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("pending")).ok());
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        QVERIFY(f->row(QStringLiteral("cheques"), id).value(u"cleared_date").isNull());
        VERIFY_BOOKS(*f);
    }

    void anIssuedChequeObeysTheOverdraftRule()
    {
        // An issued cheque of 150 against 100 is refused. The available amount is shown with two
        // decimals, and neither the status nor the account moves.
        const QString id = create(cheque(QStringLiteral("900"), 150, QStringLiteral("issued")));
        const Result<bool> refused =
            changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank);
        QVERIFY(!refused);
        QCOMPARE(refused.error().message, QStringLiteral("Insufficient balance: available 100.00"));
        QCOMPARE(status(id), QStringLiteral("pending"));
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        // A credit account opened at 0 takes the issued 150 and goes to -150. The balance refusal
        // does not stop it.
        const QString card = f->account(QStringLiteral("Card"), 0, QStringLiteral("credit"));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), card).ok());
        QCOMPARE(f->accountBalance(card), -150.0);
        VERIFY_BOOKS(*f);
    }

    void bouncingAClearedChequeReversesItsPayment()
    {
        const QString item = f->product(QStringLiteral("Tea"), 50);
        core::sales::SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(item, 5, 10)});
        // A paid invoice with cheque 321 writes the only cheque row here, so it is read back
        // without a filter.
        input.payment = {QStringLiteral("paid"), 0, QStringLiteral("cheque"), {}, QStringLiteral("321")};
        const QString invoice = *core::sales::createInvoice(f->adapter(), SalesFixture::context(), input);
        const QString id = f->value(QStringLiteral("SELECT id FROM cheques")).toString();
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        // Clearing adds the 50 (150 in all), and the party owes nothing.
        QCOMPARE(f->accountBalance(m_bank), 150.0);
        QCOMPARE(f->balance(m_party), 0.0);

        // Bouncing needs no account: it takes back the existing deposit.
        const Result<bool> reversed =
            changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("bounced"));
        QVERIFY(reversed.ok());
        // true reports that a payment was reversed along with the cheque.
        QVERIFY(*reversed);
        QCOMPARE(status(id), QStringLiteral("bounced"));
        // The deposit is out (100), the payment in is gone, the invoice is unpaid with 50 due and
        // the party owes 50 again.
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins")), 0);
        const host::Row header = f->row(QStringLiteral("sale_invoices"), invoice);
        QCOMPARE(header.value(u"status").toString(), QStringLiteral("unpaid"));
        QCOMPARE(header.value(u"amount_due").toDouble(), 50.0);
        QCOMPARE(f->balance(m_party), 50.0);
        VERIFY_BOOKS(*f);

        // A cheque without a payment bounces alone.
        const QString loose = create(cheque(QStringLiteral("322"), 5));
        const Result<bool> alone =
            changeChequeStatus(f->adapter(), m_ledger, loose, QStringLiteral("bounced"));
        QVERIFY(alone.ok());
        // false: the cheque bounced but there was no payment to reverse.
        QVERIFY(!*alone);
    }

    void numbersAndInputs()
    {
        QVERIFY(!create(cheque(QStringLiteral("42"), 10)).isEmpty());
        // The number is trimmed before the duplicate check, so " 42 " clashes with 42 and the
        // message quotes the trimmed number.
        const Result<QString> duplicate =
            createCheque(f->adapter(), m_ledger, cheque(QStringLiteral(" 42 "), 10));
        QCOMPARE(duplicate.error().code, QStringLiteral("duplicate"));
        QCOMPARE(duplicate.error().message, QStringLiteral("cheque number \"42\" already exists"));
        // A zero amount and an unknown type are both refused as invalid.
        QCOMPARE(createCheque(f->adapter(), m_ledger, cheque(QStringLiteral("43"), 0)).error().code,
                 QStringLiteral("invalid"));
        QCOMPARE(createCheque(f->adapter(), m_ledger, cheque(QStringLiteral("43"), 5, QStringLiteral("lost")))
                     .error()
                     .code,
                 QStringLiteral("invalid"));
        // Only the first 42 was stored, and the business's list query returns that one row.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques")), 1);
        const auto list = chequeListQuery(SalesFixture::kBusiness);
        QCOMPARE(support::mustQuery(f->db(), list.sql, list.params).size(), 1);
    }

    // A cheque recorded with a payment keeps the payment's number, party, amount and type, pending or
    // cleared: an edit that would cut it loose is refused, naming the payment, and changes nothing.
    void editsOfALinkedCheque_data()
    {
        // Builds 2 types × 2 states × 5 changes = 20 rows. Every change except bank, dates and
        // notes is refused.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("refused");
        for (const char* type : {"received", "issued"}) {
            for (bool cleared : {false, true}) {
                for (const char* change : {"number", "party", "amount", "type", "bank, dates and notes"}) {
                    const bool refused = QLatin1String(change) != QLatin1String("bank, dates and notes");
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2, %3")
                                       .arg(QLatin1String(type),
                                            cleared ? QStringLiteral("cleared") : QStringLiteral("pending"),
                                            QLatin1String(change))))
                        << QString::fromLatin1(type) << QString::fromLatin1(change) << cleared << refused;
                }
            }
        }
    }

    void editsOfALinkedCheque()
    {
        QFETCH(QString, type);
        QFETCH(QString, change);
        QFETCH(bool, cleared);
        QFETCH(bool, refused);
        const Linked l = linked(type);
        QVERIFY(!l.cheque.isEmpty() && !l.payment.isEmpty());
        // Cleared cases clear into m_bank first, so the bank already holds the payment's amount
        // before the edit.
        if (cleared)
            QVERIFY(
                changeChequeStatus(f->adapter(), m_ledger, l.cheque, QStringLiteral("cleared"), m_bank).ok());
        // Snapshots of the bank and the row before the edit, to show that a refused edit moves
        // neither.
        const double bankBefore = f->accountBalance(m_bank);
        const host::Row before = f->row(QStringLiteral("cheques"), l.cheque);

        ChequeInput edit = asStored(l.cheque);
        if (change == QLatin1String("number")) {
            edit.chequeNumber = QStringLiteral("999");
        } else if (change == QLatin1String("party")) {
            edit.customerId = f->party(QStringLiteral("Ravi Kiosk"));
            edit.customerName = QStringLiteral("Ravi Kiosk");
        } else if (change == QLatin1String("amount")) {
            // 100 more than the payment, a change its payment does not carry.
            edit.amount = l.amount + 100;
        } else if (change == QLatin1String("type")) {
            edit.type =
                type == QLatin1String("received") ? QStringLiteral("issued") : QStringLiteral("received");
        } else {
            edit.bankName = QStringLiteral("Hill Bank");
            edit.dueDate = QStringLiteral("2026-09-30");
            edit.notes = QStringLiteral("Post-dated");
        }
        const Status updated = updateCheque(f->adapter(), m_ledger, l.cheque, edit);
        const host::Row after = f->row(QStringLiteral("cheques"), l.cheque);
        if (refused) {
            // A refusal has code Refused and a message naming the payment kind and number.
            // recordId points at the payment, and the row is identical field by field.
            QCOMPARE(updated.code(), QString::fromLatin1(core::ErrorCode::Refused));
            QCOMPARE(updated.message(),
                     QStringLiteral("This cheque belongs to %1 %2. Its number, party, amount and type change "
                                    "only with that payment.")
                         .arg(type == QLatin1String("received") ? QStringLiteral("Payment in")
                                                                : QStringLiteral("Payment out"),
                              l.paymentNumber));
            QCOMPARE(updated.error().recordId, l.payment);
            QCOMPARE(after.toJsonObject(), before.toJsonObject());
        } else {
            // An allowed edit saves the new bank name and notes; the other fields come from the
            // stored row.
            QVERIFY2(updated.ok(), qPrintable(updated.message()));
            QCOMPARE(after.value(u"bank_name").toString(), QStringLiteral("Hill Bank"));
            QCOMPARE(after.value(u"notes").toString(), QStringLiteral("Post-dated"));
        }
        // The payment and the bank still hold what the payment says.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM ") + l.paymentTable), 1);
        QCOMPARE(f->accountBalance(m_bank), bankBefore);
        QCOMPARE(after.value(u"amount").toDouble(), l.amount);
        VERIFY_BOOKS(*f);
    }

    // In a three-decimal currency a thousandth is an amount of its own: changing a linked cheque by it is a
    // change of its amount, refused like any other.
    void aThousandthOfADinarIsAChangeOfAmount()
    {
        // Sets the business currency to a three-decimal code before any document is written.
        const Status set = core::settings::updateCompanySettings(
            f->adapter(), SalesFixture::kBusiness, {{QStringLiteral("currency"), QStringLiteral("KWD")}});
        QVERIFY2(set.ok(), qPrintable(set.message()));
        const Linked l = linked(QStringLiteral("received"));
        QVERIFY(!l.cheque.isEmpty());
        ChequeInput edit = asStored(l.cheque);
        // 0.003 is below a cent but a whole unit of the currency's third decimal, so it counts as
        // a change of amount.
        edit.amount = l.amount + 0.003;
        QCOMPARE(updateCheque(f->adapter(), m_ledger, l.cheque, edit).code(),
                 QString::fromLatin1(core::ErrorCode::Refused));
        QCOMPARE(f->row(QStringLiteral("cheques"), l.cheque).value(u"amount").toDouble(), l.amount);
        VERIFY_BOOKS(*f);
    }

    // Cancelling or deleting a cheque recorded with a payment takes the payment with it in the same write:
    // the invoice or purchase is owed again and the party's balance is back.
    void aLinkedChequeLeavingTakesItsPayment_data()
    {
        // Builds 2 types × 3 ways of leaving = 6 rows.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("action");
        for (const char* type : {"received", "issued"}) {
            for (const char* action : {"cancel", "delete pending", "delete cleared"})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(type), QLatin1String(action))))
                    << QString::fromLatin1(type) << QString::fromLatin1(action);
        }
    }

    void aLinkedChequeLeavingTakesItsPayment()
    {
        QFETCH(QString, type);
        QFETCH(QString, action);
        const Linked l = linked(type);
        QVERIFY(!l.cheque.isEmpty() && !l.payment.isEmpty());
        if (type == QLatin1String("received")) // a supplier's paid purchase and its payment cancel out
            QCOMPARE(partyBalance(l.party), l.owedBeforePayment - l.amount);
        // Before leaving, the document is fully paid.
        QCOMPARE(f->row(l.documentTable, l.document).value(u"amount_due").toDouble(), 0.0);
        // The cleared case clears into m_bank first, so deletion must also take back a deposit.
        if (action == QLatin1String("delete cleared"))
            QVERIFY(
                changeChequeStatus(f->adapter(), m_ledger, l.cheque, QStringLiteral("cleared"), m_bank).ok());

        if (action == QLatin1String("cancel")) {
            const Result<bool> reversed =
                changeChequeStatus(f->adapter(), m_ledger, l.cheque, QStringLiteral("cancelled"));
            QVERIFY2(reversed.ok(), qPrintable(reversed.ok() ? QString() : reversed.error().message));
            // true reports that cancelling took the payment along.
            QVERIFY(*reversed);
            QCOMPARE(status(l.cheque), QStringLiteral("cancelled"));
        } else {
            const Status deleted = deleteCheque(f->adapter(), m_ledger, l.cheque);
            QVERIFY2(deleted.ok(), qPrintable(deleted.message()));
            QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques WHERE id = ?"), {l.cheque}), 0);
            // One trash entry holds the cheque and the payment it took along.
            const QString snapshot =
                f->value(QStringLiteral(
                             "SELECT snapshot FROM trash WHERE entity_type = 'cheque' AND record_id = ?"),
                         {l.cheque})
                    .toString();
            // The snapshot's rows object is keyed by table name, each holding an array of the
            // removed rows.
            const QJsonObject rows =
                QJsonDocument::fromJson(snapshot.toUtf8()).object().value(u"rows").toObject();
            QCOMPARE(rows.value(l.paymentTable).toArray().size(), 1);
            QCOMPARE(rows.value(l.paymentTable).toArray().first().toObject().value(u"id").toString(),
                     l.payment);
            QCOMPARE(rows.value(u"cheques").toArray().size(), 1);
        }
        // The payment is gone, and the document shows nothing paid with its full amount due. The
        // invoice is unpaid and the purchase is ordered again.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM ") + l.paymentTable), 0);
        const host::Row document = f->row(l.documentTable, l.document);
        QCOMPARE(document.value(u"amount_paid").toDouble(), 0.0);
        QCOMPARE(document.value(u"amount_due").toDouble(), l.amount);
        QCOMPARE(document.value(u"status").toString(),
                 type == QLatin1String("received") ? QStringLiteral("unpaid") : QStringLiteral("ordered"));
        // The party's balance and the bank are back to their values before the payment, including
        // after a cleared deletion.
        QCOMPARE(partyBalance(l.party), l.owedBeforePayment);
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        VERIFY_BOOKS(*f);
    }

    // A cancelled cheque holds no number: a new cheque or a new payment may use it. A live one still does.
    void aCancelledChequeFreesItsNumber()
    {
        const QString first = create(cheque(QStringLiteral("42"), 10));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, first, QStringLiteral("cancelled")).ok());
        const QString second = create(cheque(QStringLiteral("42"), 12));
        QVERIFY(!second.isEmpty());
        // A third 42 clashes with the live second cheque.
        QCOMPARE(createCheque(f->adapter(), m_ledger, cheque(QStringLiteral("42"), 10)).error().code,
                 QStringLiteral("duplicate"));
        // Updating the cancelled cheque with 42 is refused too, because the live one holds that
        // number.
        QVERIFY(!updateCheque(f->adapter(), m_ledger, first, cheque(QStringLiteral("42"), 10)).ok());

        // The number of a payment's cancelled cheque goes to the next payment, with a cheque of its own.
        const Linked l = linked(QStringLiteral("received"));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, l.cheque, QStringLiteral("cancelled")).ok());
        // A second receipt for the same invoice with cheque 321 gets a pending cheque of its own,
        // while the cancelled one stays.
        core::sales::PaymentInInput again;
        again.receiptNumber = QStringLiteral("REC-0002");
        again.customerId = m_party;
        again.date = SalesFixture::kToday;
        again.amount = 50;
        again.mode = QStringLiteral("cheque");
        again.invoiceId = l.document;
        again.chequeNumber = QStringLiteral("321");
        const Result<QString> paid = core::sales::createPayment(f->adapter(), SalesFixture::context(), again);
        QVERIFY2(paid.ok(), qPrintable(paid.ok() ? QString() : paid.error().message));
        // Exactly one pending 321 exists, and it pays the invoice in full again.
        QCOMPARE(
            f->count(QStringLiteral("SELECT COUNT(*) FROM cheques WHERE cheque_number = '321' AND status = "
                                    "'pending'")),
            1);
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), l.document).value(u"status").toString(),
                 QStringLiteral("paid"));
        VERIFY_BOOKS(*f);
    }

    // A payment whose cheque was cancelled when it turned to cash, and that turns back to the same cheque
    // number, has a new cheque; later edits of the payment move that live cheque, never the cancelled one.
    void aReusedNumberFollowsItsPayment()
    {
        const Linked l = linked(QStringLiteral("received"));
        core::sales::PaymentInInput payment;
        payment.receiptNumber = l.paymentNumber;
        payment.customerId = m_party;
        payment.date = SalesFixture::kToday;
        payment.amount = 50;
        payment.mode = QStringLiteral("cash");
        payment.invoiceId = l.document;
        // Switching the payment to cash cancels its cheque.
        QVERIFY(core::sales::updatePayment(f->adapter(), SalesFixture::context(), l.payment, payment).ok());
        QCOMPARE(status(l.cheque), QStringLiteral("cancelled"));
        payment.mode = QStringLiteral("cheque");
        payment.chequeNumber = QStringLiteral("321");
        // Back to cheque 321, the payment gets a new pending cheque rather than reviving the
        // cancelled one.
        QVERIFY(core::sales::updatePayment(f->adapter(), SalesFixture::context(), l.payment, payment).ok());
        payment.amount = 40;
        const Status edited =
            core::sales::updatePayment(f->adapter(), SalesFixture::context(), l.payment, payment);
        QVERIFY2(edited.ok(), qPrintable(edited.message()));
        // The 40 edit reaches only the live cheque. The cancelled one keeps its 50.
        QCOMPARE(
            f->value(QStringLiteral("SELECT amount FROM cheques WHERE cheque_number = '321' AND status = "
                                    "'pending'"))
                .toDouble(),
            40.0);
        QCOMPARE(f->row(QStringLiteral("cheques"), l.cheque).value(u"amount").toDouble(), 50.0);
        VERIFY_BOOKS(*f);
    }

    // A cheque names only the business's own party and document; another business's are not found, and
    // that business keeps the right to delete its own customer.
    void aChequeNamesOnlyTheBusinessParties_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("reference"); // what of the other business the cheque names
        QTest::newRow("create, their customer") << QStringLiteral("create") << QStringLiteral("party");
        QTest::newRow("create, their invoice") << QStringLiteral("create") << QStringLiteral("invoice");
        QTest::newRow("update, their customer") << QStringLiteral("update") << QStringLiteral("party");
    }

    void aChequeNamesOnlyTheBusinessParties()
    {
        QFETCH(QString, operation);
        QFETCH(QString, reference);
        // A party, a product and an invoice of the other business, none of which our cheques may
        // name.
        const QString theirs = f->party(QStringLiteral("Their Customer"), 0, SalesFixture::kOther);
        const QString theirItem = f->product(QStringLiteral("Salt"), 10, {}, SalesFixture::kOther);
        const QString theirInvoice =
            *core::sales::createInvoice(f->adapter(), SalesFixture::context(SalesFixture::kOther),
                                        f->invoice(theirs, {SalesFixture::line(theirItem, 1, 10)}));
        // Our own cheque is the target of the update case and the baseline for the counts.
        const QString mine = create(cheque(QStringLiteral("500"), 20));
        QVERIFY(!mine.isEmpty());
        const host::Row before = f->row(QStringLiteral("cheques"), mine);

        ChequeInput c = cheque(QStringLiteral("501"), 20);
        if (reference == QLatin1String("party")) {
            c.customerId = theirs;
            c.customerName = QStringLiteral("Their Customer");
        } else {
            c.relatedInvoiceId = theirInvoice;
        }
        Status done;
        if (operation == QLatin1String("create")) {
            const Result<QString> created = createCheque(f->adapter(), m_ledger, c);
            done = created ? Status() : Status(created.error());
        } else {
            done = updateCheque(f->adapter(), m_ledger, mine, c);
        }
        // Each case fails with not_found, adds no cheque and leaves ours unchanged, and no cheque
        // names their customer.
        QCOMPARE(done.code(), QStringLiteral("not_found"));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques")), 1);
        QCOMPARE(f->row(QStringLiteral("cheques"), mine).toJsonObject(), before.toJsonObject());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques WHERE customer_id = ?"), {theirs}), 0);
        if (reference == QLatin1String("party")) {
            // Their customer has no entry of ours in the way.
            QVERIFY(core::sales::deleteInvoice(f->adapter(), SalesFixture::context(SalesFixture::kOther),
                                               theirInvoice)
                        .ok());
            const Status gone = core::sales::deleteCustomer(
                f->adapter(), SalesFixture::context(SalesFixture::kOther).author, theirs, false);
            QVERIFY2(gone.ok(), qPrintable(gone.message()));
        }
        VERIFY_BOOKS(*f);
    }

    void deletingGoesToTheTrashWithItsDeposit()
    {
        // Cleared into m_bank, so deletion must also remove a 30 deposit.
        const QString id = create(cheque(QStringLiteral("77"), 30));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        const LedgerContext other = SalesFixture::context(SalesFixture::kOther).ledger();
        // Another business gets not_found for delete, status change and update alike.
        QCOMPARE(deleteCheque(f->adapter(), other, id).code(), QStringLiteral("not_found"));
        QCOMPARE(changeChequeStatus(f->adapter(), other, id, QStringLiteral("bounced")).error().code,
                 QStringLiteral("not_found"));
        QCOMPARE(updateCheque(f->adapter(), other, id, cheque(QStringLiteral("77"), 1)).code(),
                 QStringLiteral("not_found"));
        // The owner's delete removes the cheque and its deposit (100 again) and writes one trash
        // row.
        QVERIFY(deleteCheque(f->adapter(), m_ledger, id).ok());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques")), 0);
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        QCOMPARE(f->count(QStringLiteral(
                              "SELECT COUNT(*) FROM trash WHERE entity_type = 'cheque' AND record_id = ?"),
                          {id}),
                 1);
        VERIFY_BOOKS(*f);
    }

    // Cash and bank entries and cheques take their dates as real year-month-day days only: a date in
    // another form would sort and compare as text, so it is refused and nothing is written.
    void manualEntriesTakeRealDatesOnly_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a day") << QStringLiteral("2026-09-01") << true;
        // 2024 is a leap year, so the 29th of February is a real day.
        QTest::newRow("leap day") << QStringLiteral("2024-02-29") << true;
        QTest::newRow("slashes") << QStringLiteral("2026/09/01") << false;
        // February has no 30th, so this date is refused even though its form is right.
        QTest::newRow("no such day") << QStringLiteral("2026-02-30") << false;
        // A month without a leading zero is refused.
        QTest::newRow("short month") << QStringLiteral("2026-9-01") << false;
        // A leading space is refused and not trimmed.
        QTest::newRow("padded") << QStringLiteral(" 2026-09-01") << false;
    }
    void manualEntriesTakeRealDatesOnly()
    {
        QFETCH(QString, date);
        QFETCH(bool, taken);
        const auto rows = [&] {
            // Sums the rows of the three tables, so one before-and-after difference covers every
            // write below.
            return f->count(QStringLiteral("SELECT (SELECT COUNT(*) FROM cash_transactions) + "
                                           "(SELECT COUNT(*) FROM bank_transactions) + "
                                           "(SELECT COUNT(*) FROM cheques)"));
        };
        const int before = rows();

        CashEntry cash;
        cash.date = date;
        cash.type = CashType::In;
        cash.amount = 5;
        cash.description = QStringLiteral("Float");
        QCOMPARE(bool(createCashTransaction(f->adapter(), m_ledger, cash)), taken);

        ManualBankEntry bank;
        bank.accountId = m_bank;
        bank.date = date;
        bank.amount = 5;
        bank.description = QStringLiteral("Deposit");
        QCOMPARE(bool(createBankTransaction(f->adapter(), m_ledger, bank)), taken);

        ChequeInput dated = cheque(QStringLiteral("D-1"), 5);
        dated.date = date;
        QCOMPARE(bool(createCheque(f->adapter(), m_ledger, dated)), taken);
        ChequeInput due = cheque(QStringLiteral("D-2"), 5);
        due.dueDate = date;
        // A due date is checked like the cheque's own date.
        QCOMPARE(bool(createCheque(f->adapter(), m_ledger, due)), taken);

        // Clearing on a date: a refused date leaves the cheque pending.
        const QString pending = create(cheque(QStringLiteral("D-3"), 5));
        QCOMPARE(bool(changeChequeStatus(f->adapter(), m_ledger, pending, QStringLiteral("cleared"), m_bank,
                                         date)),
                 taken);
        QCOMPARE(status(pending), taken ? QStringLiteral("cleared") : QStringLiteral("pending"));

        // Taken: a cash row, a bank row, three cheques and the clearing row; refused: the third cheque only.
        QCOMPARE(rows() - before, taken ? 6 : 1);
        VERIFY_BOOKS(*f);
    }
};

// Runs the tests without a GUI application object. The moc include supplies the meta-object code
// for the Q_OBJECT class in this .cpp.
QTEST_GUILESS_MAIN(TestCheques)
#include "tst_cheques.moc"

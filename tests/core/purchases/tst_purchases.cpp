// Purchase orders and invoices: creation with its payment, edits, status changes, deletion, the list's
// queries, and the refusals that must leave nothing written.

#include "core/money/bank_ledger.h"
#include "core/money/cheques.h"
#include "core/purchases/purchase_payments.h"
#include "core/purchases/purchase_queries.h"
#include "core/safety/deletion_rules.h"
#include "purchases_fixture.h"

#include <QTest>

using namespace core::purchases;

// Qt Test class for the purchase workflow. Each private slot is one test, and the _data slots feed
// rows to the slot of the same name.
class TstPurchases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test builds its own PurchasesFixture, so no state is shared between slots.
    void paidPurchaseIsReceivedAtOnce();
    void partlyPaidPurchaseCountsInBalanceButNotInStock();
    void refusedCreationWritesNothing_data();
    void refusedCreationWritesNothing();
    void numbersAreUniquePerBusinessIgnoringCase();
    void anotherBusinessesPurchaseIsNotFound();
    void statusChangesFollowTheirRules();
    void cancelledPurchaseCountsForNothing();
    void editRederivesStatusAndRebooksAReceivedPurchase();
    void movingAPurchaseTakesItsMoney_data();
    void movingAPurchaseTakesItsMoney();
    void deleteReversesEverythingThroughTheTrash();
    void deleteIsRefusedWithAReturnAgainstIt();
    void deleteRecomputesTheSupplierAPaymentNames();
    void laterPaymentMovesPurchaseBalanceAndCash();
    void chequePaymentAtCreationIsAnIssuedCheque();
    void bouncedPurchaseChequeReversesOnlyItsPayment();
    void displayStatus_data();
    void displayStatus();
    void listFiltersAndFigures();
};

// A purchase created paid and paid in full is received at once: its stock, batch, supplier
// balance, cash and history are all checked in one go.
void TstPurchases::paidPurchaseIsReceivedAtOnce()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    // Tracking mode none makes this line's goods go to stock without a batch, unlike the
    // batch-tracked first item.
    const QString plain =
        f.product(QStringLiteral("Bandage"), {{QStringLiteral("trackingMode"), QStringLiteral("none")}});
    // The header's status is paid, and the initial payment status is set to paid as well, so the
    // whole total is paid at creation.
    PurchaseHeaderInput header = f.header(supplier, QStringLiteral("paid"));
    header.initialPaymentStatus = QStringLiteral("paid");
    // A 5 discount on the whole document, shared across the lines in proportion to their amounts.
    header.discountAmount = 5;
    // 10 × 12.5 = 125 for this line, with batch B-1 and an expiry date; the tax and the bonus
    // below apply to this line only.
    auto first = f.line(item, 10, 12.5, QStringLiteral("B-1"), QStringLiteral("2028-03-31"));
    first.taxPercent = 5;
    first.bonusQuantity = 2;
    const CreatedPurchase created = f.create(header, {first, f.line(plain, 4, 20)});

    // No invoice number was typed, so one is drawn, and it starts with PUR-.
    QVERIFY(created.invoiceNumber.startsWith(QStringLiteral("PUR-")));
    const host::Row row = f.purchase(created.id);
    QCOMPARE(row.value(u"status").toString(), QStringLiteral("paid"));
    QVERIFY(!row.value(u"received_at").toString().isEmpty());
    // A stock_on_receipt of 1 is stored on a purchase received at creation.
    QCOMPARE(row.value(u"stock_on_receipt").toInt(), 1);
    // 125 + 80 = 205 net, 5 off shared 125:80 (3.05 and 1.95), tax 5% on 121.95 = 6.10.
    QCOMPARE(row.value(u"total").toDouble(), 206.10);
    // Paid equals the total, so the amount due below is 0.
    QCOMPARE(row.value(u"amount_paid").toDouble(), 206.10);
    QCOMPARE(row.value(u"amount_due").toDouble(), 0.0);
    QCOMPARE(f.stock(item), 12.0); // 10 + the bonus
    QCOMPARE(f.stock(plain), 4.0);
    // The batch is found by item and batch number; an empty id would mean no batch row was made.
    const QString batch = f.batchId(item, QStringLiteral("B-1"));
    QVERIFY(!batch.isEmpty());
    // onHand maps batch id to quantity, and all 12 units, bonus included, sit in batch B-1.
    QCOMPARE(f.onHand(item).value(batch), 12.0);
    QCOMPARE(f.value(QStringLiteral("SELECT expiry_date FROM item_batches WHERE id = ?"), {batch}).toString(),
             QStringLiteral("2028-03-31"));
    // The bonus is stored as its own item row, flagged is_bonus with an amount of 0, in the same
    // batch as the paid units.
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT COUNT(*) FROM purchase_invoice_items WHERE invoice_id = ? AND is_bonus = 1 "
                         "AND batch_id = ? AND amount = 0"),
                     {created.id, batch})
                 .toInt(),
             1);
    QCOMPARE(f.balance(supplier), 0.0); // -206.10 + 206.10
    // The full 206.10 went out of cash.
    QCOMPARE(f.cash(), -206.10);
    // The cash row's description is built as "Payment paid for " followed by the drawn invoice
    // number.
    QCOMPARE(f.value(QStringLiteral("SELECT description FROM cash_transactions")).toString(),
             QStringLiteral("Payment paid for ") + created.invoiceNumber);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM payment_outs WHERE invoice_id = ?"), {created.id})
                 .toInt(),
             1);
    // Ordering by rowid keeps insertion order, so the joined actions read "created" first and then
    // "payment_recorded".
    QCOMPARE(
        f.value(QStringLiteral("SELECT group_concat(action, ',') FROM (SELECT action FROM invoice_history "
                               "WHERE invoice_id = ? ORDER BY rowid)"),
                {created.id})
            .toString(),
        QStringLiteral("created,payment_recorded"));
    QCOMPARE(f.booksBreach(), QString());
}

// An order paid in part is not received, so it adds no stock, but it does count in the supplier's
// balance.
void TstPurchases::partlyPaidPurchaseCountsInBalanceButNotInStock()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    // The account starts at 500; paying 40 from it leaves 460.
    const QString account = f.bankAccount(QStringLiteral("Current"), 500);
    PurchaseHeaderInput header = f.header(supplier);
    header.initialPaymentStatus = QStringLiteral("partial");
    header.initialAmountPaid = 40;
    header.initialPaymentMode = QStringLiteral("bank");
    header.initialBankAccountId = account;
    const CreatedPurchase created = f.create(header, {f.line(item, 10, 10)});

    const host::Row row = f.purchase(created.id);
    QCOMPARE(row.value(u"status").toString(), QStringLiteral("partial"));
    // received_at stays null because the purchase has not been received.
    QVERIFY(row.value(u"received_at").isNull());
    QCOMPARE(row.value(u"amount_due").toDouble(), 60.0);
    QCOMPARE(f.stock(item), 0.0);
    QCOMPARE(f.balance(supplier), -60.0); // -100 + 40
    QCOMPARE(f.bank(account), 460.0);
    QCOMPARE(f.booksBreach(), QString());
}

void TstPurchases::refusedCreationWritesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("code");
    // A cheque payment without a number is refused as invalid.
    QTest::newRow("cheque without number") << "cheque" << 50.0 << QString(core::ErrorCode::Invalid);
    // 150 from an account holding 100 is refused; that row is checked through
    // isInsufficientBalance rather than by its code.
    QTest::newRow("bank overdraft") << "bank" << 150.0 << QString(core::ErrorCode::Refused);
    // "bank-none" is only a row token: the test turns it into mode bank with no account id.
    QTest::newRow("bank without account") << "bank-none" << 50.0 << QString(core::ErrorCode::Invalid);
}

void TstPurchases::refusedCreationWritesNothing()
{
    QFETCH(QString, mode);
    QFETCH(double, amount);
    QFETCH(QString, code);
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    // The account holds 100: enough for 50, not for 150.
    const QString account = f.bankAccount(QStringLiteral("Current"), 100);
    PurchaseHeaderInput header = f.header(supplier, QStringLiteral("paid"));
    header.initialPaymentStatus = QStringLiteral("partial");
    header.initialAmountPaid = amount;
    // Maps the row token: "bank-none" becomes bank, and every other mode is passed as it stands.
    header.initialPaymentMode = mode == QLatin1String("bank-none") ? QStringLiteral("bank") : mode;
    // Only the "bank" row gets the account; "bank-none" and "cheque" go without one.
    header.initialBankAccountId = mode == QLatin1String("bank") ? account : QString();
    // The line is 10 × 20 = 200, so 150 is under the total and only the account's balance can
    // refuse it.
    const auto created = createOrder(f.adapter(), f.context(), header, {f.line(item, 10, 20)});
    // The result converts to false when the call failed.
    QVERIFY(!created);
    if (code == QLatin1String(core::ErrorCode::Refused))
        QVERIFY(core::money::isInsufficientBalance(created.error()));
    else
        QCOMPARE(created.error().code, code);
    // Whatever the reason for the refusal, no purchase, no batch, no stock, no bank movement and
    // no balance change is left behind.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM purchase_invoices")).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_batches")).toInt(), 0);
    QCOMPARE(f.stock(item), 0.0);
    QCOMPARE(f.bank(account), 100.0);
    QCOMPARE(f.balance(supplier), 0.0);
}

// Typed invoice numbers must be unique within one business, ignoring case. Another business may
// reuse them, and drawn numbers step past a typed one.
void TstPurchases::numbersAreUniquePerBusinessIgnoringCase()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString other = f.supplier(QStringLiteral("Medline"), PurchasesFixture::kOther);
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const QString otherItem = f.product(QStringLiteral("Paracetamol"), {}, PurchasesFixture::kOther);
    PurchaseHeaderInput header = f.header(supplier);
    header.invoiceNumber = QStringLiteral("SUP-7");
    f.create(header, {f.line(item, 1, 1)});
    // The same number in lower case is refused as a duplicate, and the message quotes the number
    // as it was typed.
    header.invoiceNumber = QStringLiteral("sup-7");
    const auto again = createOrder(f.adapter(), f.context(), header, {f.line(item, 1, 1)});
    QVERIFY(!again);
    QCOMPARE(again.error().code, QString(core::ErrorCode::Duplicate));
    QCOMPARE(again.error().message, QStringLiteral("Purchase invoice number \"sup-7\" already exists"));
    PurchaseHeaderInput theirs = f.header(other);
    theirs.invoiceNumber = QStringLiteral("SUP-7");
    // The other business creates SUP-7 under its own context, and it is accepted.
    QVERIFY(createOrder(f.adapter(), f.context(PurchasesFixture::kOther), theirs, {f.line(otherItem, 1, 1)}));
    // Drawn numbers skip one typed by hand.
    header.invoiceNumber = QStringLiteral("PUR-1001");
    // PUR-1001 is typed by hand, in the same form drawn numbers take.
    f.create(header, {f.line(item, 1, 1)});
    header.invoiceNumber.clear();
    // With the number cleared one is drawn, and it comes out as PUR-1002, past the typed PUR-1001.
    QCOMPARE(f.create(header, {f.line(item, 1, 1)}).invoiceNumber, QStringLiteral("PUR-1002"));
}

// Ids that belong to the other business are not found through our context, so none of our calls
// can change them.
void TstPurchases::anotherBusinessesPurchaseIsNotFound()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString theirSupplier = f.supplier(QStringLiteral("Theirs"), PurchasesFixture::kOther);
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const QString theirItem = f.product(QStringLiteral("Theirs"), {}, PurchasesFixture::kOther);
    const CreatedPurchase theirs = f.create(f.header(theirSupplier, QStringLiteral("received")),
                                            {f.line(theirItem, 5, 2)}, PurchasesFixture::kOther);
    // The context of the default business, used for every call below.
    const auto ours = f.context();
    const QString notFound = QString(core::ErrorCode::NotFound);
    // updateInvoiceStatus and recordPurchasePayment return a result read through error();
    // updateInvoice and deleteInvoice return a core::Status read through code(). All four give
    // NotFound here.
    QCOMPARE(updateInvoiceStatus(f.adapter(), ours, theirs.id, QStringLiteral("cancelled")).error().code,
             notFound);
    QCOMPARE(updateInvoice(f.adapter(), ours, theirs.id, f.header(supplier), {f.line(item, 1, 1)}).code(),
             notFound);
    QCOMPARE(deleteInvoice(f.adapter(), ours, theirs.id).code(), notFound);
    QCOMPARE(recordPurchasePayment(f.adapter(), ours, {theirs.id, 5}).error().code, notFound);
    // Their supplier or item on our purchase.
    QCOMPARE(createOrder(f.adapter(), ours, f.header(theirSupplier), {f.line(item, 1, 1)}).error().code,
             notFound);
    // Our supplier with their item is not found either; the check covers each line's item, not
    // only the header.
    QCOMPARE(createOrder(f.adapter(), ours, f.header(supplier), {f.line(theirItem, 1, 1)}).error().code,
             notFound);
    // Their purchase is still received and their item's stock is still the 5 it got, so none of
    // the refused calls wrote anything.
    QCOMPARE(f.purchase(theirs.id).value(u"status").toString(), QStringLiteral("received"));
    QCOMPARE(f.value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {theirItem}).toDouble(),
             5.0);
    QCOMPARE(f.booksBreach(PurchasesFixture::kOther), QString());
}

// Walks a draft through ordered and received, then checks a partly paid order on receipt, an
// unknown status, and the history left by status changes.
void TstPurchases::statusChangesFollowTheirRules()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const CreatedPurchase draft =
        f.create(f.header(supplier, QStringLiteral("draft")), {f.line(item, 10, 10)});
    // A draft does not count in the supplier's balance.
    QCOMPARE(f.balance(supplier), 0.0);

    // StatusOptions carries the expected delivery date along with the change to ordered.
    StatusOptions confirm;
    confirm.expectedDeliveryDate = QStringLiteral("2026-09-30");
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), draft.id, QStringLiteral("ordered"), confirm));
    QCOMPARE(f.purchase(draft.id).value(u"expected_delivery_date").toString(), QStringLiteral("2026-09-30"));
    // An ordered purchase adds no stock.
    QCOMPARE(f.stock(item), 0.0);

    // Received without a plan: every line in full, the first receipt sets received_at.
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), draft.id, QStringLiteral("received")));
    // With no receipt plan given, receiving takes every line in full.
    QCOMPARE(f.purchase(draft.id).value(u"status").toString(), QStringLiteral("received"));
    QVERIFY(!f.purchase(draft.id).value(u"received_at").isNull());
    QCOMPARE(f.stock(item), 10.0);
    // 10 × 10 = 100 received and unpaid, so the supplier's balance is -100.
    QCOMPARE(f.balance(supplier), -100.0);

    // A partly paid order keeps its payment status when it is received.
    PurchaseHeaderInput paidPart = f.header(supplier);
    // 5 paid of 2 × 10 = 20.
    paidPart.initialPaymentStatus = QStringLiteral("partial");
    paidPart.initialAmountPaid = 5;
    const CreatedPurchase partial = f.create(paidPart, {f.line(item, 2, 10)});
    // Receiving keeps the status partial instead of setting it to received.
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), partial.id, QStringLiteral("received")));
    QCOMPARE(f.purchase(partial.id).value(u"status").toString(), QStringLiteral("partial"));
    // 10 from the first purchase plus the 2 received now.
    QCOMPARE(f.stock(item), 12.0);

    // An unknown status is refused as invalid.
    QCOMPARE(updateInvoiceStatus(f.adapter(), f.context(), draft.id, QStringLiteral("lost")).error().code,
             QString(core::ErrorCode::Invalid));
    // The latest status_changed entry is still the one for received, so the refused change left no
    // history.
    QCOMPARE(
        f.value(QStringLiteral("SELECT description FROM invoice_history WHERE invoice_id = ? AND action = "
                               "'status_changed' ORDER BY rowid DESC LIMIT 1"),
                {draft.id})
            .toString(),
        QStringLiteral("Status changed to received"));
    QCOMPARE(f.booksBreach(), QString());
}

// Cancelling a received purchase takes back its stock, its effect on the balance and its batch
// quantity.
void TstPurchases::cancelledPurchaseCountsForNothing()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const CreatedPurchase created =
        f.create(f.header(supplier, QStringLiteral("received")), {f.line(item, 6, 10, QStringLiteral("L1"))});
    QCOMPARE(f.stock(item), 6.0);
    QCOMPARE(f.balance(supplier), -60.0);
    // After the cancel, stock, balance and the L1 batch are all back to 0.
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), created.id, QStringLiteral("cancelled")));
    QCOMPARE(f.stock(item), 0.0);
    QCOMPARE(f.balance(supplier), 0.0);
    QCOMPARE(f.onHand(item).value(f.batchId(item, QStringLiteral("L1"))), 0.0);
    QCOMPARE(f.booksBreach(), QString());
}

// Editing a paid purchase: the status follows from the new amounts, and the goods and the payment
// follow the new lines and supplier.
void TstPurchases::editRederivesStatusAndRebooksAReceivedPurchase()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString other = f.supplier(QStringLiteral("Pharmco"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    PurchaseHeaderInput header = f.header(supplier, QStringLiteral("paid"));
    header.initialPaymentStatus = QStringLiteral("paid");
    // 10 × 10 = 100 paid in full, in batch A.
    const CreatedPurchase created = f.create(header, {f.line(item, 10, 10, QStringLiteral("A"))});
    QCOMPARE(f.purchase(created.id).value(u"amount_paid").toDouble(), 100.0);

    // The total grows past what was paid: partial; the goods follow the new quantity and batch.
    header.supplierId = other;
    // Status paid is asked for, but the edit derives it again: the new total of 12 × 10 = 120
    // against 100 paid gives partial with 20 due.
    header.status = QStringLiteral("paid");
    header.notes = QStringLiteral("recounted");
    // 12 units plus 1 bonus, now in batch B instead of A.
    auto changed = f.line(item, 12, 10, QStringLiteral("B"));
    changed.bonusQuantity = 1;
    QVERIFY(updateInvoice(f.adapter(), f.context(), created.id, header, {changed}));
    const host::Row row = f.purchase(created.id);
    QCOMPARE(row.value(u"status").toString(), QStringLiteral("partial"));
    QCOMPARE(row.value(u"amount_due").toDouble(), 20.0);
    // 12 + 1 bonus = 13, all in batch B; batch A is emptied.
    QCOMPARE(f.stock(item), 13.0);
    QCOMPARE(f.onHand(item).value(f.batchId(item, QStringLiteral("B"))), 13.0);
    QCOMPARE(f.onHand(item).value(f.batchId(item, QStringLiteral("A"))), 0.0);
    // Its payment moves with it: the first supplier is square, the new one is owed what is unpaid.
    QCOMPARE(f.balance(supplier), 0.0);
    // The new supplier is owed the 20 that is still unpaid.
    QCOMPARE(f.balance(other), -20.0);
    // The history entry lists each changed field as old -> new: supplier names, status, totals
    // with two decimals, and an empty note shown as none.
    QCOMPARE(
        f.value(QStringLiteral(
                    "SELECT description FROM invoice_history WHERE invoice_id = ? AND action = 'updated'"),
                {created.id})
            .toString(),
        QStringLiteral(
            "Updated: Supplier: Medline -> Pharmco, Status: paid -> partial, Total: 100.00 -> 120.00, "
            "Notes: none -> recounted"));
    QCOMPARE(f.booksBreach(), QString());
}

// Deleting a received purchase with a cash payment and a bank payment removes its rows, gives back
// the money and the stock, and leaves a trash record and a history entry.
void TstPurchases::deleteReversesEverythingThroughTheTrash()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const QString account = f.bankAccount(QStringLiteral("Current"), 1000);
    PurchaseHeaderInput header = f.header(supplier, QStringLiteral("received"));
    const CreatedPurchase created = f.create(header, {f.line(item, 10, 10, QStringLiteral("A"))});
    // 30 in cash; the third member of the payment input is left empty.
    QVERIFY(recordPurchasePayment(f.adapter(), f.context(), {created.id, 30, {}, QStringLiteral("cash")}));
    // 20 from the bank account, which has to be set separately.
    PurchasePaymentInput byBank{created.id, 20, {}, QStringLiteral("bank")};
    byBank.bankAccountId = account;
    QVERIFY(recordPurchasePayment(f.adapter(), f.context(), byBank));
    // 1000 - 20 = 980 in the bank and -30 in cash before the delete.
    QCOMPARE(f.bank(account), 980.0);
    QCOMPARE(f.cash(), -30.0);

    QVERIFY(deleteInvoice(f.adapter(), f.context(), created.id));
    // The purchase, its items, its payments and its cash rows are gone.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM purchase_invoices")).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM purchase_invoice_items")).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM payment_outs")).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM cash_transactions")).toInt(), 0);
    // The bank's 20 comes back and the stock of 10 is taken out again.
    QCOMPARE(f.bank(account), 1000.0);
    QCOMPARE(f.stock(item), 0.0);
    QCOMPARE(f.balance(supplier), 0.0);
    // The deleted purchase is kept in trash as a purchase_invoice record.
    QCOMPARE(
        f.value(QStringLiteral("SELECT entity_type FROM trash WHERE record_id = ?"), {created.id}).toString(),
        QStringLiteral("purchase_invoice"));
    // The history row for the delete remains after the purchase itself is removed.
    QCOMPARE(f.value(QStringLiteral("SELECT description FROM invoice_history WHERE action = 'deleted'"))
                 .toString(),
             QStringLiteral("Deleted purchase invoice ") + created.invoiceNumber);
    QCOMPARE(f.booksBreach(), QString());
}

// A purchase return that points at the purchase blocks its delete.
void TstPurchases::deleteIsRefusedWithAReturnAgainstIt()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const CreatedPurchase created =
        f.create(f.header(supplier, QStringLiteral("received")), {f.line(item, 10, 10)});
    // The return row is inserted straight into the table, so only the link to the purchase matters
    // here.
    f.query(QStringLiteral(
                "INSERT INTO purchase_returns (id, user_id, return_number, purchase_invoice_id, created_at) "
                "VALUES ('r1', ?, 'DN-1001', ?, '2026-09-15T10:00:00.000Z')"),
            {PurchasesFixture::kBusiness, created.id});
    // Refused, and the message names the return by its number.
    const core::Status refused = deleteInvoice(f.adapter(), f.context(), created.id);
    QCOMPARE(refused.code(), QString(core::ErrorCode::Refused));
    QCOMPARE(refused.message(), QStringLiteral("Return DN-1001 is against this purchase. Delete it first."));
    // The purchase stays, nothing goes to trash, and the stock is kept.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM purchase_invoices")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM trash")).toInt(), 0);
    QCOMPARE(f.stock(item), 10.0);
}

void TstPurchases::deleteRecomputesTheSupplierAPaymentNames()
{
    // A payment made before the supplier was changed on the purchase moves with it to the new supplier;
    // deleting the purchase deletes the payment, and both suppliers end square.
    PurchasesFixture f;
    const QString first = f.supplier(QStringLiteral("Medline"));
    const QString second = f.supplier(QStringLiteral("Pharmco"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    // 4 × 10 = 40 received from the first supplier.
    const CreatedPurchase created =
        f.create(f.header(first, QStringLiteral("received")), {f.line(item, 4, 10)});
    // 15 paid while the first supplier is still on the purchase.
    QVERIFY(recordPurchasePayment(f.adapter(), f.context(), {created.id, 15}));
    QVERIFY(updateInvoice(f.adapter(), f.context(), created.id, f.header(second, QStringLiteral("partial")),
                          {f.line(item, 4, 10)}));
    QCOMPARE(f.balance(first), 0.0);
    // -40 + 15 = -25 for the second supplier after the move; the first is square.
    QCOMPARE(f.balance(second), -25.0);
    // The delete also removes the moved payment, so both balances return to 0.
    QVERIFY(deleteInvoice(f.adapter(), f.context(), created.id));
    QCOMPARE(f.balance(first), 0.0);
    QCOMPARE(f.balance(second), 0.0);
    QCOMPARE(f.booksBreach(), QString());
}

// Payments after creation change the status, the supplier balance and cash; payments of zero and
// payments on a cancelled purchase are refused.
void TstPurchases::laterPaymentMovesPurchaseBalanceAndCash()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const CreatedPurchase draft =
        f.create(f.header(supplier, QStringLiteral("draft")), {f.line(item, 5, 10)});
    // Paying 20 of 50 on a draft makes it partial.
    QVERIFY(recordPurchasePayment(f.adapter(), f.context(), {draft.id, 20}));
    QCOMPARE(f.purchase(draft.id).value(u"status").toString(), QStringLiteral("partial"));
    QCOMPARE(f.balance(supplier), -30.0); // partly paid counts: -50 + 20
    QVERIFY(recordPurchasePayment(f.adapter(), f.context(), {draft.id, 30}));
    // The second payment of 30 reaches the 50 total, so the status becomes paid.
    QCOMPARE(f.purchase(draft.id).value(u"status").toString(), QStringLiteral("paid"));
    QCOMPARE(f.purchase(draft.id).value(u"amount_due").toDouble(), 0.0);
    QCOMPARE(f.balance(supplier), 0.0); // the purchase now counts: -50 + 50
    QCOMPARE(f.cash(), -50.0);
    // Cash payments to a supplier are filed under the category "Supplier Payment".
    QCOMPARE(f.value(QStringLiteral("SELECT category FROM cash_transactions LIMIT 1")).toString(),
             QStringLiteral("Supplier Payment"));
    // A payment of 0 is invalid.
    QCOMPARE(recordPurchasePayment(f.adapter(), f.context(), {draft.id, 0}).error().code,
             QString(core::ErrorCode::Invalid));
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), draft.id, QStringLiteral("cancelled")));
    // On a cancelled purchase even 1 is refused, with the code Refused rather than Invalid.
    QCOMPARE(recordPurchasePayment(f.adapter(), f.context(), {draft.id, 1}).error().code,
             QString(core::ErrorCode::Refused));
    QCOMPARE(f.booksBreach(), QString());
}

// A purchase paid by cheque at creation moves no money until the cheque clears: the payment out keeps the
// cheque's details and a pending issued cheque names the purchase; clearing it withdraws from the account.
void TstPurchases::movingAPurchaseTakesItsMoney_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("clear"); // a cheque cleared before the move
    // Cash and bank rows move the money at creation; the cheque rows test a cheque that is still
    // pending and one that was cleared before the move.
    QTest::newRow("cash") << QStringLiteral("cash") << false;
    QTest::newRow("bank") << QStringLiteral("bank") << false;
    QTest::newRow("pending cheque") << QStringLiteral("cheque") << false;
    QTest::newRow("cleared cheque") << QStringLiteral("cheque") << true;
}

// A purchase paid 40 of 100, moved to another supplier: its payment, its cheque and their cash or bank
// rows name the new supplier, so the first is square and the second is owed the 60 still due. The other
// business's purchase from a supplier with the same name is not touched.
void TstPurchases::movingAPurchaseTakesItsMoney()
{
    QFETCH(QString, mode);
    QFETCH(bool, clear);
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString other = f.supplier(QStringLiteral("Pharmco"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const QString account = f.bankAccount(QStringLiteral("Current"), 500);
    // The other business has a supplier with the same name, to show that the move does not reach
    // its records.
    const QString elsewhere = f.supplier(QStringLiteral("Medline"), PurchasesFixture::kOther);
    const QString elsewhereItem = f.product(QStringLiteral("Paracetamol"), {}, PurchasesFixture::kOther);
    PurchaseHeaderInput theirs = f.header(elsewhere, QStringLiteral("received"));
    theirs.initialPaymentStatus = QStringLiteral("partial");
    theirs.initialAmountPaid = 40;
    f.create(theirs, {f.line(elsewhereItem, 10, 10)}, PurchasesFixture::kOther);

    PurchaseHeaderInput header = f.header(supplier, QStringLiteral("received"));
    header.initialPaymentStatus = QStringLiteral("partial");
    header.initialAmountPaid = 40;
    header.initialPaymentMode = mode;
    // Only the bank row gets the account; the cheque fields below are set on every row.
    header.initialBankAccountId = mode == QLatin1String("bank") ? account : QString();
    header.initialChequeNumber = QStringLiteral("7001");
    header.initialChequeBankName = QStringLiteral("State Bank");
    header.initialChequeDueDate = QStringLiteral("2026-09-20");
    const CreatedPurchase created = f.create(header, {f.line(item, 10, 10)});
    // Clearing the cheque before the move adds a cleared cheque's bank row to what the move must
    // carry.
    if (clear) {
        const QString cheque = f.value(QStringLiteral("SELECT id FROM cheques")).toString();
        QVERIFY(core::money::changeChequeStatus(f.adapter(), f.ledger(), cheque, QStringLiteral("cleared"),
                                                account, QStringLiteral("2026-09-20")));
    }
    // 100 received with 40 paid leaves the supplier at -60.
    QCOMPARE(f.balance(supplier), -60.0);

    // The same header is sent again with only the supplier changed.
    header.supplierId = other;
    QVERIFY(updateInvoice(f.adapter(), f.context(), created.id, header, {f.line(item, 10, 10)}));
    QCOMPARE(f.balance(supplier), 0.0);
    QCOMPARE(f.balance(other), -60.0);
    // payment_outs stores the supplier in customer_id; our business's payment now names the new
    // supplier.
    QCOMPARE(f.value(QStringLiteral("SELECT customer_id FROM payment_outs WHERE user_id = ?"),
                     {PurchasesFixture::kBusiness})
                 .toString(),
             other);
    // IS NOT also counts NULL, so a cheque with no supplier at all would fail this check as well.
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM cheques WHERE customer_id IS NOT ?"), {other}).toInt(),
        0);
    // Counts cash rows and bank rows of our business that name anyone other than the new supplier.
    // Cash rows with no supplier are counted; bank rows with no supplier are left out by the IS
    // NOT NULL test.
    QCOMPARE(
        f.value(QStringLiteral("SELECT (SELECT COUNT(*) FROM cash_transactions WHERE user_id = ?1 AND "
                               "related_customer_id IS NOT ?2) + (SELECT COUNT(*) FROM bank_transactions "
                               "WHERE user_id = ?1 AND related_customer_id IS NOT NULL AND "
                               "related_customer_id IS NOT ?2)"),
                {PurchasesFixture::kBusiness, other})
            .toInt(),
        0);
    // The other business's purchase, with the same supplier name, is still owed 60.
    QCOMPARE(f.balance(elsewhere), -60.0);
    QCOMPARE(f.value(QStringLiteral("SELECT customer_id FROM payment_outs WHERE user_id = ?"),
                     {PurchasesFixture::kOther})
                 .toString(),
             elsewhere);
    QCOMPARE(f.booksBreach(), QString());
    QCOMPARE(f.booksBreach(PurchasesFixture::kOther), QString());
}

// A cheque payment at creation makes a pending issued cheque. Money moves only when it clears, and
// a cleared cheque blocks the purchase's delete.
void TstPurchases::chequePaymentAtCreationIsAnIssuedCheque()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const QString account = f.bankAccount(QStringLiteral("Current"), 500);
    PurchaseHeaderInput header = f.header(supplier, QStringLiteral("paid"));
    header.initialPaymentStatus = QStringLiteral("paid");
    header.initialPaymentMode = QStringLiteral("cheque");
    // The number is typed with spaces around it; the stored values are trimmed and keep their
    // leading zeros.
    header.initialChequeNumber = QStringLiteral(" 004512 ");
    header.initialChequeBankName = QStringLiteral("State Bank");
    header.initialChequeDueDate = QStringLiteral("2026-09-30");
    const CreatedPurchase created = f.create(header, {f.line(item, 10, 20)});

    const host::Rows payments = f.query(QStringLiteral("SELECT * FROM payment_outs"));
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments.first().value(u"payment_mode").toString(), QStringLiteral("cheque"));
    QCOMPARE(payments.first().value(u"cheque_number").toString(), QStringLiteral("004512"));
    QCOMPARE(payments.first().value(u"cheque_date").toString(), QStringLiteral("2026-09-30"));
    const host::Rows cheques = f.query(QStringLiteral("SELECT * FROM cheques"));
    QCOMPARE(cheques.size(), 1);
    const host::Row& cheque = cheques.first();
    QCOMPARE(cheque.value(u"type").toString(), QStringLiteral("issued"));
    QCOMPARE(cheque.value(u"status").toString(), QStringLiteral("pending"));
    QCOMPARE(cheque.value(u"cheque_number").toString(), QStringLiteral("004512"));
    QCOMPARE(cheque.value(u"customer_id").toString(), supplier);
    QCOMPARE(cheque.value(u"bank_name").toString(), QStringLiteral("State Bank"));
    QCOMPARE(cheque.value(u"date").toString(), QStringLiteral("2026-09-15"));
    QCOMPARE(cheque.value(u"due_date").toString(), QStringLiteral("2026-09-30"));
    // 10 × 20 = 200, the whole total, because the purchase is created paid.
    QCOMPARE(cheque.value(u"amount").toDouble(), 200.0);
    // The cheque points back at the purchase through related_invoice_id.
    QCOMPARE(cheque.value(u"related_invoice_id").toString(), created.id);
    QCOMPARE(cheque.value(u"user_id").toString(), PurchasesFixture::kBusiness);
    QCOMPARE(f.purchase(created.id).value(u"status").toString(), QStringLiteral("paid"));
    QCOMPARE(f.bank(account), 500.0); // nothing moves before the cheque clears
    QCOMPARE(f.cash(), 0.0);
    QCOMPARE(f.booksBreach(), QString());

    const QString chequeId = cheque.value(u"id").toString();
    // Clearing withdraws the 200 from the account: 500 → 300.
    QVERIFY(core::money::changeChequeStatus(f.adapter(), f.ledger(), chequeId, QStringLiteral("cleared"),
                                            account, QStringLiteral("2026-09-30")));
    QCOMPARE(f.bank(account), 300.0);
    QCOMPARE(f.booksBreach(), QString());
    // The payment is now held by its cleared cheque: the purchase cannot be deleted.
    QCOMPARE(deleteInvoice(f.adapter(), f.context(), created.id).error().code,
             QString(core::ErrorCode::Refused));
    // Setting the cheque back to pending puts the 200 back.
    QVERIFY(core::money::changeChequeStatus(f.adapter(), f.ledger(), chequeId, QStringLiteral("pending")));
    QCOMPARE(f.bank(account), 500.0);

    // An issued cheque bigger than a savings account holds is refused when it clears, and stays pending.
    const QString savings = f.bankAccount(QStringLiteral("Savings"), 50);
    // The savings account holds 50, less than the 200 cheque, so clearing against it is refused.
    const auto overdrawn = core::money::changeChequeStatus(f.adapter(), f.ledger(), chequeId,
                                                           QStringLiteral("cleared"), savings);
    QVERIFY(!overdrawn);
    QVERIFY(core::money::isInsufficientBalance(overdrawn.error()));
    // The refused clear leaves the cheque pending and the savings account at 50.
    QCOMPARE(f.value(QStringLiteral("SELECT status FROM cheques")).toString(), QStringLiteral("pending"));
    QCOMPARE(f.bank(savings), 50.0);
    QCOMPARE(f.booksBreach(), QString());
}

// Two cheque payments to one supplier with the same number, for two purchases: bouncing the cheque of one
// purchase deletes only that purchase's payment, which is owed again; the supplier's balance follows.
void TstPurchases::bouncedPurchaseChequeReversesOnlyItsPayment()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const QString account = f.bankAccount(QStringLiteral("Current"), 1000);
    // First purchase 5 × 10 = 50 and second 3 × 10 = 30, both received from the same supplier.
    const CreatedPurchase first =
        f.create(f.header(supplier, QStringLiteral("received")), {f.line(item, 5, 10)});
    const CreatedPurchase second =
        f.create(f.header(supplier, QStringLiteral("received")), {f.line(item, 3, 10)});
    // Later balances are checked as offsets from this starting value.
    const double before = f.balance(supplier);
    // A cheque of 50 numbered 123 pays the first purchase in full.
    PurchasePaymentInput payment{first.id, 50};
    payment.mode = QStringLiteral("cheque");
    payment.chequeNumber = QStringLiteral("123");
    payment.chequeDate = QStringLiteral("2026-09-20");
    QVERIFY(recordPurchasePayment(f.adapter(), f.context(), payment));
    // The same input is reused for the second purchase with 30, so both cheques share the number
    // and the due date.
    payment.purchaseId = second.id;
    payment.amount = 30;
    QVERIFY(recordPurchasePayment(f.adapter(), f.context(), payment));
    QCOMPARE(f.purchase(first.id).value(u"status").toString(), QStringLiteral("paid"));
    // Both payments count at once: the balance rises by 50 + 30 = 80, though no bank money has
    // moved.
    QCOMPARE(f.balance(supplier), before + 80);
    QCOMPARE(f.bank(account), 1000.0);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM cheques WHERE type = 'issued' AND due_date = "
                                    "'2026-09-20'"))
                 .toInt(),
             2);

    // Since the numbers are the same, the cheque is chosen by the purchase it points to.
    const QString chequeOfFirst =
        f.value(QStringLiteral("SELECT id FROM cheques WHERE related_invoice_id = ?"), {first.id}).toString();
    // Clearing takes 50 from the account: 1000 → 950.
    QVERIFY(core::money::changeChequeStatus(f.adapter(), f.ledger(), chequeOfFirst, QStringLiteral("cleared"),
                                            account));
    QCOMPARE(f.bank(account), 950.0);
    // A bounce returns a result whose value is true when a payment was reversed.
    const auto bounced =
        core::money::changeChequeStatus(f.adapter(), f.ledger(), chequeOfFirst, QStringLiteral("bounced"));
    QVERIFY(bounced);
    QVERIFY(*bounced); // a payment was reversed
    QCOMPARE(f.bank(account), 1000.0);
    const host::Row owed = f.purchase(first.id);
    // The first purchase goes back to received with all 50 due and nothing paid.
    QCOMPARE(owed.value(u"amount_due").toDouble(), 50.0);
    QCOMPARE(owed.value(u"amount_paid").toDouble(), 0.0);
    QCOMPARE(owed.value(u"status").toString(), QStringLiteral("received"));
    QCOMPARE(f.purchase(second.id).value(u"status").toString(), QStringLiteral("paid"));
    // Only the second purchase's payment is left, and the balance keeps its 30.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM payment_outs")).toInt(), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT invoice_id FROM payment_outs")).toString(), second.id);
    QCOMPARE(f.balance(supplier), before + 30);
    QCOMPARE(f.booksBreach(), QString());
}

void TstPurchases::displayStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("dueDate");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("due");
    QTest::addColumn<QString>("shown");
    // Received with 0.01 still due and a due date the day before today: shown overdue.
    QTest::newRow("received, a cent due yesterday") << "received"
                                                    << "2026-09-14" << 0.0 << 0.01 << "overdue";
    // Ordered and draft purchases are never shown overdue, even long past their due date.
    QTest::newRow("ordered never overdue") << "ordered"
                                           << "2026-09-01" << 0.0 << 50.0 << "ordered";
    QTest::newRow("draft never overdue") << "draft"
                                         << "2026-09-01" << 0.0 << 50.0 << "draft";
    // A due date equal to today is not yet overdue.
    QTest::newRow("due today is not overdue") << "received"
                                              << "2026-09-15" << 0.0 << 50.0 << "received";
    // 0.004 due counts as nothing due, so a past due date does not make this overdue.
    QTest::newRow("half a cent is nothing due") << "partial"
                                                << "2026-09-01" << 10.0 << 0.004 << "partial";
    // An empty due date falls back to the purchase's own date, which is before today, so it is
    // overdue.
    QTest::newRow("empty due date uses the date") << "partial"
                                                  << "" << 10.0 << 5.0 << "overdue";
    // A stored status of overdue is worked out again from the amounts: 0 due gives paid, some paid
    // gives partial, nothing paid gives unpaid.
    QTest::newRow("stored overdue, settled") << "overdue"
                                             << "2026-09-20" << 10.0 << 0.0 << "paid";
    QTest::newRow("stored overdue, part paid") << "overdue"
                                               << "2026-09-20" << 10.0 << 5.0 << "partial";
    QTest::newRow("stored overdue, unpaid") << "overdue"
                                            << "2026-09-20" << 0.0 << 5.0 << "unpaid";
}

// The same row must get the same display status from the C++ function, from the SQL of the
// single-purchase query, and from the count query's filter.
void TstPurchases::displayStatus()
{
    QFETCH(QString, status);
    QFETCH(QString, dueDate);
    QFETCH(double, paid);
    QFETCH(double, due);
    QFETCH(QString, shown);
    PurchasesFixture f;
    // The row is inserted directly so that the status and amounts can be any pair, even ones the
    // core would not produce.
    f.query(
        QStringLiteral(
            "INSERT INTO purchase_invoices (id, user_id, invoice_number, date, due_date, status, "
            "amount_paid, amount_due, created_at) VALUES ('p1', ?, 'PUR-1', '2026-09-10', ?, ?, ?, ?, '')"),
        {PurchasesFixture::kBusiness, dueDate, status, paid, due});
    // A fixed today keeps the overdue rule independent of the clock.
    const QDate today(2026, 9, 15);
    QCOMPARE(core::purchases::displayStatus(f.purchase(QStringLiteral("p1")), today), shown);
    const auto query = purchaseQuery(PurchasesFixture::kBusiness, QStringLiteral("p1"), today);
    // display_status computed in SQL must equal the C++ result above.
    QCOMPARE(f.query(query.sql, query.params).value(0).value(u"display_status").toString(), shown);
    PurchaseFilter filter;
    // Filtering by the shown status finds the row, so the filter uses the derived status rather
    // than the stored one.
    filter.status = shown;
    const auto count = purchaseCountQuery(PurchasesFixture::kBusiness, filter, today);
    QCOMPARE(f.value(count.sql, count.params).toInt(), 1);
}

// The list query's order, search, supplier and date filters, its paging, and the totals shown over
// it.
void TstPurchases::listFiltersAndFigures()
{
    PurchasesFixture f;
    const QString medline = f.supplier(QStringLiteral("Medline"));
    // The underscore in this name is what the search below must match literally.
    const QString pharmco = f.supplier(QStringLiteral("Pharm_co"));
    const QString theirs = f.supplier(QStringLiteral("Medline"), PurchasesFixture::kOther);
    const QString item = f.product(QStringLiteral("Paracetamol"));
    const QString theirItem = f.product(QStringLiteral("Paracetamol"), {}, PurchasesFixture::kOther);
    // a: 10 × 10 = 100 received from the first supplier, with the fixture's default date.
    PurchaseHeaderInput header = f.header(medline, QStringLiteral("received"));
    const CreatedPurchase a = f.create(header, {f.line(item, 10, 10)});
    // b: an earlier date, the second supplier, 5 × 10 = 50, then marked returned.
    header.date = QStringLiteral("2026-09-01");
    header.supplierId = pharmco;
    const CreatedPurchase b = f.create(header, {f.line(item, 5, 10)});
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), b.id, QStringLiteral("returned")));
    // The other business's purchase of 999 must not appear in our list or our figures.
    f.create(f.header(theirs, QStringLiteral("received")), {f.line(theirItem, 1, 999)},
             PurchasesFixture::kOther);
    const QDate today(2026, 9, 15);

    // Runs the list query for our business with the given filter and returns the ids in order.
    auto ids = [&](const PurchaseFilter& filter) {
        const auto query = purchaseListQuery(PurchasesFixture::kBusiness, filter, today);
        QStringList found;
        for (const host::Row& row : f.query(query.sql, query.params))
            found << row.value(u"id").toString();
        return found;
    };
    QCOMPARE(ids({}), (QStringList{a.id, b.id})); // newest date first, other business left out
    PurchaseFilter filter;
    filter.search = QStringLiteral("m_c"); // an underscore is a letter, not a wildcard
    QCOMPARE(ids(filter), (QStringList{b.id}));
    filter = {};
    filter.supplierId = medline;
    // The supplier filter leaves only a.
    QCOMPARE(ids(filter), (QStringList{a.id}));
    filter = {};
    filter.dateTo = QStringLiteral("2026-09-10");
    // dateTo leaves only b, so a's date is after the bound.
    QCOMPARE(ids(filter), (QStringList{b.id}));
    const auto figures = purchaseFiguresQuery(PurchasesFixture::kBusiness, {}, today);
    const host::Row row = f.query(figures.sql, figures.params).value(0);
    // The total is 100 + 50 = 150 and includes the returned purchase; pending is a's unpaid 100,
    // and returned is b's 50.
    QCOMPARE(row.value(u"total").toDouble(), 150.0);
    QCOMPARE(row.value(u"pending").toDouble(), 100.0);
    QCOMPARE(row.value(u"returned").toDouble(), 50.0);
    // With the last two arguments set to 1 and 1, the window holds b, which is the second row in
    // newest-first order.
    const auto window = purchaseListQuery(PurchasesFixture::kBusiness, {}, today, 1, 1);
    QCOMPARE(f.query(window.sql, window.params).value(0).value(u"id").toString(), b.id);
}

// Creates a QCoreApplication without a GUI and runs every private slot of TstPurchases.
QTEST_GUILESS_MAIN(TstPurchases)
#include "tst_purchases.moc"

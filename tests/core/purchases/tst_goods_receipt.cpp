// Goods receipt: full and partial receipts into batches, price and discount changes on receipt, bonuses,
// suggested MRPs, closing the rest, and the refusals of a receipt plan.

#include "core/purchases/close_rest.h"
#include "core/purchases/purchase_queries.h"
#include "core/purchases/receipt_plan.h"
#include "purchases_fixture.h"

#include <QTest>

using namespace core::purchases;

namespace {

// Builds a receipt part from just a quantity, batch number and expiry text. Batch and expiry
// default to empty, so calls such as part(2) or part(5) ask for a receipt with no batch. Tests set
// price, bonus, MRP or discount on the returned value afterwards.
ReceiptPart part(double quantity, const QString& batch = {}, const QString& expiry = {})
{
    ReceiptPart p;
    p.quantity = quantity;
    p.batchNumber = batch;
    p.expiryDate = expiry;
    return p;
}

// Runs the listing query that purchaseQuery builds for the business, dated in September 2026, and
// returns its first row. If the query finds nothing, value(0) yields an empty row. The tests read
// the partly_received flag from this row, as the purchase list shows it.
host::Row purchaseQueryRow(PurchasesFixture& f, const QString& id)
{
    const auto query = purchaseQuery(PurchasesFixture::kBusiness, id, QDate(2026, 9, 15));
    return f.query(query.sql, query.params).value(0);
}

} // namespace

// Every slot builds its own PurchasesFixture, so no database state carries from one test to the
// next. Each slot ending in _data feeds the slot of the same name one row at a time.
class TstGoodsReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partialReceiptCountsOnlyWhatArrived();
    void secondReceiptInTheSameBatchDoesNotSplit();
    void exactPlanBooksInFullWithoutReceivedQuantities();
    void priceChangeFlowsToTotalAndBalance_data();
    void priceChangeFlowsToTotalAndBalance();
    void bonusArrivesFreeInTheSameBatch();
    void suggestedMrpAloneNamesNoBatch();
    void closingTheRestCutsLinesAndScalesTheDiscount();
    void closingIsRefusedWhenNothingIsOpen();
    void refusedPlansWriteNothing_data();
    void refusedPlansWriteNothing();
    void editingWhilePartlyReceivedIsRefused();
};

// Ten are ordered at 10.00. First 6 arrive in batch A1, then the other 4 arrive in A2. The test
// checks state after each step: while the order is partly received and after it completes.
void TstGoodsReceipt::partialReceiptCountsOnlyWhatArrived()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const CreatedPurchase order = f.create(f.header(supplier), {f.line(item, 10, 10)});
    const QString lineId = f.lines(order.id).value(0).value(u"id").toString();

    StatusOptions first;
    first.receipt = ReceiptPlan{{lineId, {part(6, QStringLiteral("A1"), QStringLiteral("2027-06-30"))}}};
    const auto booked =
        updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), first);
    QVERIFY(booked);
    // The outer check is the call's success. The inner value is the booking result. complete is
    // false because 4 are still to come.
    QVERIFY(booked->has_value() && !(*booked)->complete);
    QCOMPARE((*booked)->arrivedPerItem.value(item), 6.0);
    // The line records what has arrived so far in received_quantity, and stock counts only those
    // 6.
    QCOMPARE(f.lines(order.id).value(0).value(u"received_quantity").toDouble(), 6.0);
    QCOMPARE(f.stock(item), 6.0);
    QCOMPARE(f.balance(supplier), -100.0); // the whole ordered total counts once received
    const QString a1 = f.batchId(item, QStringLiteral("A1"));
    QCOMPARE(f.onHand(item).value(a1), 6.0);
    const auto listed = purchaseQueryRow(f, order.id);
    // The listing marks the order as partly received while any of it is still to come.
    QCOMPARE(listed.value(u"partly_received").toInt(), 1);

    StatusOptions rest;
    rest.receipt = ReceiptPlan{{lineId, {part(4, QStringLiteral("A2"), QStringLiteral("2027-12-31"))}}};
    const auto second =
        updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), rest);
    QVERIFY(second && second->has_value() && (*second)->complete);
    const host::Rows lines = f.lines(order.id);
    // Once the order is complete, the line splits by batch into 6 and 4. The two amounts together
    // still make the ordered 100.00.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).value(u"quantity").toDouble(), 6.0);
    QCOMPARE(lines.at(1).value(u"quantity").toDouble(), 4.0);
    QCOMPARE(lines.at(0).value(u"amount").toDouble() + lines.at(1).value(u"amount").toDouble(), 100.0);
    // With the order complete, received_quantity is cleared on both lines. Each line's quantity is
    // then what arrived.
    QVERIFY(lines.at(0).value(u"received_quantity").isNull() &&
            lines.at(1).value(u"received_quantity").isNull());
    QCOMPARE(f.onHand(item).value(f.batchId(item, QStringLiteral("A2"))), 4.0);
    QCOMPARE(f.stock(item), 10.0);
    QCOMPARE(purchaseQueryRow(f, order.id).value(u"partly_received").toInt(), 0);
    // booksBreach returns an empty string when the fixture finds stock, balances and cash agreeing
    // with their formulas.
    QCOMPARE(f.booksBreach(), QString());
}

// Receives 6 into A1, then 3 into "a1 ". Because the second batch name differs only in case and a
// trailing space, it matches A1. The 3 add to the same line, making received_quantity 9, and the
// line does not split.
void TstGoodsReceipt::secondReceiptInTheSameBatchDoesNotSplit()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const CreatedPurchase order = f.create(f.header(supplier), {f.line(item, 10, 10)});
    const QString lineId = f.lines(order.id).value(0).value(u"id").toString();
    StatusOptions options;
    options.receipt = ReceiptPlan{{lineId, {part(6, QStringLiteral("A1"))}}};
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options));
    options.receipt = ReceiptPlan{{lineId, {part(3, QStringLiteral("a1 "))}}}; // the same batch, as typed
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options));
    const host::Rows lines = f.lines(order.id);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).value(u"received_quantity").toDouble(), 9.0);
    QCOMPARE(f.stock(item), 9.0);
    QCOMPARE(f.booksBreach(), QString());
}

// The plan covers every ordered unit. Ten of the tracked item come in as 7 in batch X and 3 in Y.
// The 2 of Gauze, which has trackingMode none, come with no batch. The order books complete in one
// call.
void TstGoodsReceipt::exactPlanBooksInFullWithoutReceivedQuantities()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const QString plain =
        f.product(QStringLiteral("Gauze"), {{QStringLiteral("trackingMode"), QStringLiteral("none")}});
    const CreatedPurchase order = f.create(f.header(supplier), {f.line(item, 10, 3), f.line(plain, 2, 5)});
    const host::Rows before = f.lines(order.id);
    StatusOptions options;
    options.receipt = ReceiptPlan{
        {before.at(0).value(u"id").toString(), {part(7, QStringLiteral("X")), part(3, QStringLiteral("Y"))}},
        {before.at(1).value(u"id").toString(), {part(2)}}};
    const auto booked =
        updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options);
    QVERIFY(booked && (*booked)->complete);
    const host::Rows lines = f.lines(order.id);
    QCOMPARE(lines.size(), 3);
    // A fully booked order leaves no line with received_quantity set.
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT COUNT(*) FROM purchase_invoice_items WHERE received_quantity IS NOT NULL"))
                 .toInt(),
             0);
    // 30.00 split 7:3 by cents.
    QCOMPARE(lines.at(0).value(u"amount").toDouble(), 21.0);
    // The Y split is added after the Gauze line, so it sits at index 2. The X part stays on the
    // original line at index 0.
    QCOMPARE(lines.at(2).value(u"amount").toDouble(), 9.0);
    QCOMPARE(f.onHand(item).value(f.batchId(item, QStringLiteral("X"))), 7.0);
    QCOMPARE(f.onHand(item).value(f.batchId(item, QStringLiteral("Y"))), 3.0);
    QCOMPARE(f.stock(plain), 2.0);
    // The total stays at 30.00 for the item plus 2 × 5.00 = 10.00 for Gauze.
    QCOMPARE(f.purchase(order.id).value(u"total").toDouble(), 40.0);
    QCOMPARE(f.booksBreach(), QString());
}

// Each row gives the unit price typed at receipt, then the expected status and total. Cheaper: 10
// × 9.00 − 10.00 = 80.00, which is covered by the 90.00 paid. Dearer: 10 × 11.00 − 10.00 = 100.00,
// which leaves 10.00 due.
void TstGoodsReceipt::priceChangeFlowsToTotalAndBalance_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("total");
    // 10 at 10.00 with 10.00 off the document; paid 90.00 at creation.
    QTest::newRow("cheaper: stays paid") << 9.0 << "paid" << 80.0;
    QTest::newRow("dearer: becomes partial") << 11.0 << "partial" << 100.0;
}

void TstGoodsReceipt::priceChangeFlowsToTotalAndBalance()
{
    QFETCH(double, price);
    QFETCH(QString, status);
    QFETCH(double, total);
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    PurchaseHeaderInput header = f.header(supplier);
    header.discountAmount = 10;
    header.initialPaymentStatus = QStringLiteral("partial");
    header.initialAmountPaid = 90;
    const CreatedPurchase order = f.create(header, {f.line(item, 10, 10)});
    // The order total is 100.00 − 10.00 = 90.00, and 90.00 is paid at creation. The requested
    // partial status is therefore stored as paid, and nothing has been received yet.
    QCOMPARE(f.purchase(order.id).value(u"status").toString(), QStringLiteral("paid"));
    QVERIFY(f.purchase(order.id).value(u"received_at").isNull());

    ReceiptPart changed = part(10, QStringLiteral("P1"));
    // A unitPrice on the part overrides the ordered price for that part. booked reports this
    // change as priceChanged.
    changed.unitPrice = price;
    StatusOptions options;
    options.receipt = ReceiptPlan{{f.lines(order.id).value(0).value(u"id").toString(), {changed}}};
    const auto booked =
        updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options);
    QVERIFY(booked && (*booked)->priceChanged);
    const host::Row row = f.purchase(order.id);
    QCOMPARE(row.value(u"total").toDouble(), total);
    QCOMPARE(row.value(u"discount_amount").toDouble(), 10.0); // the document discount stays
    QCOMPARE(row.value(u"status").toString(), status);
    // amount_due is total minus the 90.00 already paid. For the cheaper row that is −10.00.
    QCOMPARE(row.value(u"amount_due").toDouble(), total - 90);
    QCOMPARE(f.lines(order.id).value(0).value(u"unit_price").toDouble(), price);
    // The supplier balance is paid minus total. That gives +10.00 for the cheaper row and −10.00
    // for the dearer one.
    QCOMPARE(f.balance(supplier), 90 - total);
    QCOMPARE(f.stock(item), 10.0);
    QCOMPARE(f.booksBreach(), QString());
}

void TstGoodsReceipt::bonusArrivesFreeInTheSameBatch()
{
    // Ten units at 5.00 with 2 free spread 50.00 over 12 units. Rounded to four places, that is
    // 4.1667 per unit. With the second argument zero, the call returns no cost.
    QCOMPARE(partCostPerUnit(10, 5, 0, 2), std::optional<double>(4.1667));
    QCOMPARE(partCostPerUnit(10, 0, 0, 2), std::optional<double>());
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const CreatedPurchase order = f.create(f.header(supplier), {f.line(item, 10, 5)});
    ReceiptPart withBonus = part(10, QStringLiteral("BN"));
    // Two free units come with the 10 bought, in the same batch BN.
    withBonus.bonusQuantity = 2;
    StatusOptions options;
    options.receipt = ReceiptPlan{{f.lines(order.id).value(0).value(u"id").toString(), {withBonus}}};
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options));
    const QString batch = f.batchId(item, QStringLiteral("BN"));
    const host::Rows lines = f.lines(order.id);
    QCOMPARE(lines.size(), 2);
    // The bonus becomes a second line: marked is_bonus, quantity 2, unit price 0, and the same
    // batch id. BN holds 12 units, while the total stays 50.00.
    QCOMPARE(lines.at(1).value(u"is_bonus").toInt(), 1);
    QCOMPARE(lines.at(1).value(u"quantity").toDouble(), 2.0);
    QCOMPARE(lines.at(1).value(u"unit_price").toDouble(), 0.0);
    QCOMPARE(lines.at(1).value(u"batch_id").toString(), batch);
    QCOMPARE(f.onHand(item).value(batch), 12.0);
    QCOMPARE(f.purchase(order.id).value(u"total").toDouble(), 50.0);
    const auto rows = core::inventory::loadBatchStock(f.adapter(), PurchasesFixture::kBusiness, {item});
    // Only the BN batch's row is checked. Its unit cost must equal the 4.1667 from
    // partCostPerUnit.
    for (const core::inventory::BatchStockRow& row : *rows) {
        if (row.batchId == batch)
            QCOMPARE(row.unitCost, 4.1667);
    }
    QCOMPARE(f.booksBreach(), QString());
}

// An MRP that was only suggested (mrpTyped false) on a part with no batch number creates no batch.
// The line keeps a null batch_id, and the 5 units land with no batch. The same MRP marked as typed
// does create a batch.
void TstGoodsReceipt::suggestedMrpAloneNamesNoBatch()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const CreatedPurchase order = f.create(f.header(supplier), {f.line(item, 5, 5)});
    ReceiptPart suggested = part(5);
    suggested.mrp = 9.5;
    suggested.mrpTyped = false;
    StatusOptions options;
    options.receipt = ReceiptPlan{{f.lines(order.id).value(0).value(u"id").toString(), {suggested}}};
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_batches")).toInt(), 0);
    QVERIFY(f.lines(order.id).value(0).value(u"batch_id").isNull());
    QCOMPARE(f.onHand(item).value(QString()), 5.0);

    // Typed, the same MRP names a batch.
    const CreatedPurchase second = f.create(f.header(supplier), {f.line(item, 5, 5)});
    suggested.mrpTyped = true;
    options.receipt = ReceiptPlan{{f.lines(second.id).value(0).value(u"id").toString(), {suggested}}};
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), second.id, QStringLiteral("received"), options));
    // The first receipt made no batch, so this reads the single batch the typed MRP created.
    QCOMPARE(f.value(QStringLiteral("SELECT mrp FROM item_batches")).toDouble(), 9.5);
    QCOMPARE(f.booksBreach(), QString());
}

// Two lines of 10 × 10.00 make a net of 200.00. With 20.00 off, the total is 180.00. Only 6 of the
// first item arrive. Closing the rest keeps those 6, drops the Syrup line, and scales the document
// discount to the part kept.
void TstGoodsReceipt::closingTheRestCutsLinesAndScalesTheDiscount()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const QString never = f.product(QStringLiteral("Syrup"));
    PurchaseHeaderInput header = f.header(supplier);
    header.discountAmount = 20;
    const CreatedPurchase order = f.create(header, {f.line(item, 10, 10), f.line(never, 10, 10)});
    StatusOptions options;
    options.receipt =
        ReceiptPlan{{f.lines(order.id).value(0).value(u"id").toString(), {part(6, QStringLiteral("C"))}}};
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options));
    QCOMPARE(f.stock(item), 6.0);

    const auto preview = previewCloseRest(f.adapter(), PurchasesFixture::kBusiness, order.id);
    // 20.00 × 60/200 = 6.00, which is 600 cents. The total is then 60.00 − 6.00 = 54.00.
    QVERIFY(preview);
    // Net 200, kept 60: the 20.00 discount scales to 6.00; total 54.00.
    QCOMPARE(preview->documentDiscountCents, 600);
    QCOMPARE(preview->total, 54.0);
    QVERIFY(closeRest(f.adapter(), f.context(), order.id));
    const host::Rows lines = f.lines(order.id);
    // Closing removes the line that never arrived and cuts the other to its 6. received_quantity
    // is cleared, as on a complete order.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).value(u"quantity").toDouble(), 6.0);
    QVERIFY(lines.at(0).value(u"received_quantity").isNull());
    const host::Row row = f.purchase(order.id);
    QCOMPARE(row.value(u"total").toDouble(), 54.0);
    QCOMPARE(row.value(u"discount_amount").toDouble(), 6.0);
    QCOMPARE(row.value(u"amount_due").toDouble(), 54.0);
    QCOMPARE(f.stock(item), 6.0);
    QCOMPARE(f.stock(never), 0.0);
    // With nothing paid, the supplier is owed the new total, 54.00.
    QCOMPARE(f.balance(supplier), -54.0);
    // The history entry records the total before and after closing.
    QCOMPARE(f.value(QStringLiteral("SELECT description FROM invoice_history WHERE action = 'updated'"))
                 .toString(),
             QStringLiteral("Closed the rest: Total: 180.00 -> 54.00"));
    QCOMPARE(f.booksBreach(), QString());
}

// A purchase created already received has nothing open, so closeRest refuses it. An id that
// matches no purchase returns NotFound instead.
void TstGoodsReceipt::closingIsRefusedWhenNothingIsOpen()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const CreatedPurchase received =
        f.create(f.header(supplier, QStringLiteral("received")), {f.line(item, 1, 1)});
    const core::Status refused = closeRest(f.adapter(), f.context(), received.id);
    QCOMPARE(refused.code(), QString(core::ErrorCode::Refused));
    QCOMPARE(refused.message(), QStringLiteral("This purchase has nothing left to close. Open it again."));
    QCOMPARE(closeRest(f.adapter(), f.context(), QStringLiteral("gone")).code(),
             QString(core::ErrorCode::NotFound));
}

// kind picks how the test slot spoils a one-part plan. message is the exact refusal text expected.
void TstGoodsReceipt::refusedPlansWriteNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // After 6 of the 10 arrive, 4 remain, so a part of 5 is refused.
    QTest::newRow("more than still to come") << 0 << "Amoxicillin: 5 is more than the 4 still to come.";
    QTest::newRow("negative bonus") << 1 << "Amoxicillin: a bonus quantity cannot be negative.";
    QTest::newRow("not a calendar date")
        << 2 << "Amoxicillin: read the dates as month and year, for example 03/2028.";
    QTest::newRow("discount above 100") << 3 << "Amoxicillin: the discount must be between 0 and 100.";
    // A plan that names the same line twice gets the message for a line that no longer exists.
    QTest::newRow("line listed twice")
        << 4 << "A line of this purchase is no longer there. Open the purchase again.";
    QTest::newRow("nothing arrives") << 5 << "Enter what arrived for at least one item.";
    QTest::newRow("zero quantity") << 6 << "Amoxicillin: every batch needs a quantity above zero.";
}

// First books 6 into R1. The spoiled plan is then checked against the 4 still to come, with one
// batch already present. Each refusal must leave the lines, the batch count and the stock exactly
// as they were.
void TstGoodsReceipt::refusedPlansWriteNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    auto orderLine = f.line(item, 10, 10);
    // The item name is set on the line so refusal messages begin with "Amoxicillin:".
    orderLine.itemName = QStringLiteral("Amoxicillin");
    const CreatedPurchase order = f.create(f.header(supplier), {orderLine});
    const QString lineId = f.lines(order.id).value(0).value(u"id").toString();
    StatusOptions options;
    options.receipt = ReceiptPlan{{lineId, {part(6, QStringLiteral("R1"))}}};
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options));
    const host::Rows before = f.lines(order.id);

    ReceiptPart bad = part(1, QStringLiteral("R2"));
    ReceiptPlan plan{{lineId, {bad}}};
    switch (kind) {
    case 0:
        plan[0].parts[0].quantity = 5;
        break;
    case 1:
        plan[0].parts[0].bonusQuantity = -1;
        break;
    case 2:
        // The text has the shape of a date, but 30 February is not on the calendar.
        plan[0].parts[0].expiryDate = QStringLiteral("2027-02-30");
        break;
    case 3:
        plan[0].parts[0].discountPercent = 101;
        break;
    case 4:
        // Appends a copy of the plan's only entry, so the same line id appears twice.
        plan << plan.first();
        break;
    case 5:
        // A line with no parts means nothing arrives anywhere.
        plan[0].parts.clear();
        break;
    case 6:
        plan[0].parts[0].quantity = 0;
        break;
    }
    options.receipt = plan;
    const auto refused =
        updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options);
    QVERIFY(!refused);
    QCOMPARE(refused.error().message, message);
    QCOMPARE(f.lines(order.id), before);
    // R2 is never created, so R1 stays the only batch.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_batches")).toInt(), 1);
    QCOMPARE(f.stock(item), 6.0);
}

// Once 2 of the 10 have arrived, updateInvoice refuses any edit. The ordered quantity stays 10,
// not the 3 requested.
void TstGoodsReceipt::editingWhilePartlyReceivedIsRefused()
{
    PurchasesFixture f;
    const QString supplier = f.supplier(QStringLiteral("Medline"));
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const CreatedPurchase order = f.create(f.header(supplier), {f.line(item, 10, 10)});
    StatusOptions options;
    options.receipt = ReceiptPlan{{f.lines(order.id).value(0).value(u"id").toString(), {part(2)}}};
    QVERIFY(updateInvoiceStatus(f.adapter(), f.context(), order.id, QStringLiteral("received"), options));
    const core::Status refused =
        updateInvoice(f.adapter(), f.context(), order.id, f.header(supplier), {f.line(item, 3, 10)});
    QCOMPARE(refused.code(), QString(core::ErrorCode::Refused));
    QCOMPARE(refused.message(),
             QStringLiteral("Receive the rest of this order, or close it, before editing it."));
    QCOMPARE(f.lines(order.id).value(0).value(u"quantity").toDouble(), 10.0);
}

// The class is declared inside this .cpp, so the moc output for it is included right after the
// test main.
QTEST_GUILESS_MAIN(TstGoodsReceipt)
#include "tst_goods_receipt.moc"

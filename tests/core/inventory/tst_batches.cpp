/*
 * Tests batch-level stock: how batches are identified and found again, and how per-batch on-hand
 * and unit cost are read for one item or a whole business. It also tests how a sale line is
 * planned and allocated across batches by expiry, shelf life, held quantities and chosen batches.
 * Finally it tests when adjustments, moves, write-offs, fixes, corrections and deletions are
 * refused or applied. Database tests build state with InventoryFixture: received purchase lines
 * put stock in, sale lines take it out, and recompute runs before any read. Planning tests use
 * in-memory rows from the row helper, and most database tests end by checking invariantBreach.
 */
#include "core/documents/document_totals.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_allocation.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/batch_identity.h"
#include "core/inventory/batch_plan.h"
#include "core/inventory/batch_records.h"
#include "core/settings/month_year_date.h"
#include "inventory_fixture.h"

#include <QTest>

using namespace core::inventory;

namespace {

// A batch of the item, found or created from its details.
QString batchOf(InventoryFixture& f, const QString& item, const QString& number, const QString& expiry,
                std::optional<double> mrp = std::nullopt,
                const QString& business = InventoryFixture::kBusiness)
{
    // The lookup runs inside a write transaction. The batch id leaves the lambda through the
    // captured variable, and an error returned from the lambda makes the write fail.
    QString id;
    const core::Status status = f.adapter().write([&](core::data::Executor& tx) -> core::Status {
        auto found =
            findOrCreateBatch(tx, business, item, {number, {}, expiry, mrp}, core::Clock::timestamp());
        if (!found)
            return found.error();
        id = found->id;
        return {};
    });
    // qFatal stops the whole test run, so a batch that cannot be made ends every remaining test.
    if (!status)
        qFatal("findOrCreateBatch failed: %s", qPrintable(status.message()));
    return id;
}

// Puts stock into a batch with a received purchase, and brings the item's cached stock up to date.
void receive(InventoryFixture& f, const QString& item, const QString& batch, double quantity,
             double price = 0)
{
    // A received purchase with no received quantity, receipt time or stock-on-receipt, only the
    // line quantity and its unit price.
    f.purchaseLine(item, quantity, QStringLiteral("received"), batch, QJsonValue::Null, QJsonValue::Null,
                   QJsonValue::Null, price);
    // QVERIFY in a helper returns only from the helper, so a failed recompute is recorded but the
    // calling test carries on.
    QVERIFY(f.recompute({item}).ok());
}

BatchStockRow row(const QString& batch, const QString& expiry, double onHand,
                  const QString& created = QStringLiteral("2026-01-01"))
{
    // Builds an in-memory row for the planning tests. The batch number copies the id, so order
    // checks and messages can use either, and every row has the same item id.
    BatchStockRow r;
    r.itemId = QStringLiteral("item");
    r.batchId = batch;
    r.batchNumber = batch;
    r.expiryDate = expiry;
    r.onHand = onHand;
    // An empty batch id makes this the No batch row, which gets no creation time.
    r.createdAt = batch.isEmpty() ? QString() : created;
    return r;
}

QList<BatchStockRow> stockOf(InventoryFixture& f, const QString& item)
{
    return *loadBatchStock(f.adapter(), InventoryFixture::kBusiness, {item});
}

double onHand(InventoryFixture& f, const QString& item, const QString& batch)
{
    for (const BatchStockRow& r : stockOf(f, item)) {
        if (r.batchId == batch)
            return r.onHand;
    }
    // -999 stands for no such row, so a missing batch fails any on-hand comparison instead of
    // reading as zero.
    return -999;
}

} // namespace

// Each slot builds its own fixture or rows, so no test depends on another.
class TstBatches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameLotIsOneBatch();
    void batchStockRowsAndUnitCost();
    void businessReadMatchesItemRead();
    void firstExpiryOrder();
    void shelfLifeMinimum_data();
    void shelfLifeMinimum();
    void planWithChosenBatch();
    void shelfLifePlans();
    void allocationRefusalsAndSplit();
    void allocationKeepsPreviousLinesAndHolds();
    void lenientAllocationReportsShortfall();
    void actionRefusals_data();
    void actionRefusals();
    void moveWriteOffFixAndMoveAll();
    void assignOpeningStockOnCreate();
    void correctionRulesAndLineMrp();
    void deleteBatchWithMovementsIsRefused();
    void expiryListsAndLatestMrp();
};

void TstBatches::sameLotIsOneBatch()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const QString first = batchOf(f, item, QStringLiteral("B1"), QStringLiteral("2027-03-31"), 12.5);
    QCOMPARE(batchOf(f, item, QStringLiteral("B1"), QStringLiteral("2027-03-31"), 12.5), first);
    // The typed month and year parse to the month's last day, which matches the first batch's
    // expiry.
    const QString typed =
        *core::settings::parseMonthYearDate(QStringLiteral("03/2027"), core::settings::MonthDay::Last);
    // A lower-case number with a trailing space and an MRP written as 12.50 still find the first
    // batch, so numbers are trimmed and case-folded and MRPs are compared as numbers.
    QCOMPARE(batchOf(f, item, QStringLiteral("b1 "), typed, 12.50), first);
    // An MRP 0.01 lower is a different lot; it is the second of the two rows counted below.
    const QString other = batchOf(f, item, QStringLiteral("B1"), QStringLiteral("2027-03-31"), 12.49);
    QVERIFY(other != first);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_batches")).toInt(), 2);

    // The id is the version-5 UUID of the identity key, so another device computes the same one.
    const QString key = batchIdentityKey(item, QStringLiteral("B1"), QStringLiteral("2027-03-31"), 12.5);
    // The key joins the item id, the lower-cased batch number, the expiry and the MRP with two
    // decimals, separated by bars.
    QCOMPARE(key, item + QStringLiteral("|b1|2027-03-31|12.50"));
    QCOMPARE(first, QUuid::createUuidV5(QUuid(QStringLiteral("6f0f3c1e-2b7a-4d52-9a58-0c4b8e1d7a33")), key)
                        .toString(QUuid::WithoutBraces));
    // An empty number, an empty expiry and an MRP of 0 leave all three parts empty.
    QCOMPARE(batchIdentityKey(item, {}, {}, 0), item + QStringLiteral("|||"));

    // Another item with a batch whose deterministic id is taken gets a random id instead.
    support::mustQuery(f.db(), QStringLiteral("UPDATE item_batches SET item_id = 'moved' WHERE id = ?"),
                       {first});
    const QString again = batchOf(f, item, QStringLiteral("B1"), QStringLiteral("2027-03-31"), 12.5);
    QVERIFY(again != first);
    // Only the date in the second field is set. hasDetails needs a number, an expiry or an MRP,
    // the same three the refusal message in actionRefusals asks for.
    const BatchDetails madeOnly{QString(), QStringLiteral("2026-01-01"), QString(), 0};
    QVERIFY(!madeOnly.hasDetails());
}

void TstBatches::batchStockRowsAndUnitCost()
{
    InventoryFixture f;
    // The opening 4 at purchase price 2 goes into No batch.
    const QString item = f.product(QStringLiteral("Syrup"), 4, {{QStringLiteral("purchasePrice"), 2}});
    const QString a = batchOf(f, item, QStringLiteral("A"), QStringLiteral("2027-01-31"));
    const QString foreign =
        batchOf(f, f.product(QStringLiteral("Other")), QStringLiteral("X"), QStringLiteral("2027-01-31"));
    // Receipts of 10 at 3 and 10 at 5 give batch A 20 units at an average cost of 4.
    receive(f, item, a, 10, 3);
    receive(f, item, a, 10, 5);
    f.saleLine(item, 6, QStringLiteral("paid"), a);
    f.saleLine(item, 1, QStringLiteral("paid"), foreign); // another item's batch counts for No batch
    QVERIFY(f.recompute({item}).ok());
    const QList<BatchStockRow> rows = stockOf(f, item);
    // Two rows, batch A and then No batch; the other item's batch gets no row for this item.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).batchId, a);
    // 20 received minus 6 sold is 14.
    QCOMPARE(rows.at(0).onHand, 14.0);
    QCOMPARE(rows.at(0).unitCost, 4.0);
    QVERIFY(rows.at(1).isNoBatch());
    // 4 opening minus the 1 sold against the other item's batch is 3, costed at the item's
    // purchase price of 2.
    QCOMPARE(rows.at(1).onHand, 3.0);
    QCOMPARE(rows.at(1).unitCost, 2.0);
    // 14 + 3 = 17 must equal the cached item stock.
    QCOMPARE(totalOnHand(rows), f.cachedStock(item));
    QCOMPARE(f.invariantBreach(), QString());
}

// The whole-business read puts its rows together outside SQL; it must give exactly what the per-item
// read gives, in the same order, and leave out services and the other business.
void TstBatches::businessReadMatchesItemRead()
{
    InventoryFixture f;
    const QString zinc = f.product(QStringLiteral("Zinc"), 3, {{QStringLiteral("purchasePrice"), 1.5}});
    const QString aspirin = f.product(QStringLiteral("Aspirin"), 0, {{QStringLiteral("mrp"), 12}});
    const QString twin = f.product(QStringLiteral("Aspirin"), 2); // same name: ordered by id
    const QString service =
        f.product(QStringLiteral("Delivery"), 0, {{QStringLiteral("type"), QStringLiteral("service")}});
    const QString theirs = f.product(QStringLiteral("Aardvark"), 7, {}, InventoryFixture::kOther);

    // Z1 has MRP 20 and the later expiry, and Z2 expires first.
    const QString z1 = batchOf(f, zinc, QStringLiteral("Z1"), QStringLiteral("2027-03-31"), 20);
    const QString z2 = batchOf(f, zinc, QStringLiteral("Z2"), QStringLiteral("2027-01-31"));
    const QString a1 = batchOf(f, aspirin, QStringLiteral("A1"), QStringLiteral("2028-01-31"));
    batchOf(f, theirs, QStringLiteral("T1"), QStringLiteral("2027-01-31"), std::nullopt,
            InventoryFixture::kOther);
    // Equal creation times sort by batch id.
    f.query(QStringLiteral("UPDATE item_batches SET created_at = '2026-05-01' WHERE id IN (?, ?)"), {z1, z2});

    // Z1 gets 10 units at 4 and Z2 gets 5 at 2.
    receive(f, zinc, z1, 10, 4);
    receive(f, zinc, z2, 5, 2);
    f.purchaseLine(zinc, 2, QStringLiteral("received"), z1); // price 0 lowers the unit cost
    f.saleLine(zinc, 4, QStringLiteral("paid"), z1);
    f.saleLine(zinc, 1, QStringLiteral("paid"), a1);      // another item's batch: No batch
    f.saleLine(zinc, 9, QStringLiteral("cancelled"), z2); // does not count
    // A customer credit with reason "return" adds 2 to A1, and the purchase return then takes 1
    // back out.
    f.creditLine(aspirin, 2, QStringLiteral("return"), a1);
    f.returnLine(aspirin, 1, a1);
    // The twin's only stock is its opening 2 in No batch, which this unpaid sale draws on.
    f.saleLine(twin, 1, QStringLiteral("unpaid"));
    // A sale in the other business, which must not reach this business's read.
    f.saleLine(theirs, 3, QStringLiteral("paid"), {}, InventoryFixture::kOther);
    QVERIFY(f.recompute({zinc, aspirin, twin}).ok());
    // Each business is recomputed under its own id.
    QVERIFY(f.recompute({theirs}, InventoryFixture::kOther).ok());

    const QList<BatchStockRow> whole = *loadBusinessBatchStock(f.adapter(), InventoryFixture::kBusiness);
    const QList<BatchStockRow> perItem =
        *loadBatchStock(f.adapter(), InventoryFixture::kBusiness, {zinc, twin, aspirin, service, theirs});
    QCOMPARE(whole.size(), perItem.size());
    // Rows are compared field by field, position by position, so both reads must also sort the
    // same way.
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const BatchStockRow& a = whole.at(i);
        const BatchStockRow& b = perItem.at(i);
        const QString at = QStringLiteral("row %1").arg(i);
        QVERIFY2(a.itemId == b.itemId && a.batchId == b.batchId, qPrintable(at));
        QVERIFY2(a.itemName == b.itemName && a.unit == b.unit && a.trackingMode == b.trackingMode,
                 qPrintable(at));
        QVERIFY2(a.batchNumber == b.batchNumber && a.expiryDate == b.expiryDate &&
                     a.manufactureDate == b.manufactureDate && a.createdAt == b.createdAt && a.mrp == b.mrp,
                 qPrintable(at));
        // Adding 1 before qFuzzyCompare keeps the check working at zero, where qFuzzyCompare fails
        // even for equal values, as with an emptied No batch row.
        QVERIFY2(qFuzzyCompare(1 + a.onHand, 1 + b.onHand) && qFuzzyCompare(1 + a.unitCost, 1 + b.unitCost),
                 qPrintable(at));
    }

    // Aspirin (two items, by id), then Zinc; batches before No batch; no service, nothing of the other shop.
    QStringList order;
    for (const BatchStockRow& r : whole)
        order << (r.itemName + QLatin1Char('/') + (r.isNoBatch() ? QStringLiteral("-") : r.batchNumber));
    // Both Aspirin items share a name and sort by id, so the expected list depends on which random
    // id is smaller.
    const QString firstAspirin = qMin(aspirin, twin);
    QStringList expected = firstAspirin == aspirin
                               ? QStringList{QStringLiteral("Aspirin/A1"), QStringLiteral("Aspirin/-"),
                                             QStringLiteral("Aspirin/-")}
                               : QStringList{QStringLiteral("Aspirin/-"), QStringLiteral("Aspirin/A1"),
                                             QStringLiteral("Aspirin/-")};
    // Z1 and Z2 were given equal creation times, so they sort by batch id here, not by expiry.
    const QString firstZinc = qMin(z1, z2) == z1 ? QStringLiteral("Zinc/Z1") : QStringLiteral("Zinc/Z2");
    const QString secondZinc =
        firstZinc == QLatin1String("Zinc/Z1") ? QStringLiteral("Zinc/Z2") : QStringLiteral("Zinc/Z1");
    // No batch comes after all of an item's batches.
    expected << firstZinc << secondZinc << QStringLiteral("Zinc/-");
    QCOMPARE(order, expected);

    QCOMPARE(onHand(f, zinc, z1), 8.0);        // 10 + 2 - 4
    QCOMPARE(onHand(f, zinc, z2), 5.0);        // the cancelled sale does not count
    QCOMPARE(onHand(f, zinc, QString()), 2.0); // 3 opening - 1 sold on another item's batch
    QCOMPARE(onHand(f, aspirin, a1), 1.0);     // 2 returned by the customer - 1 back to the supplier
    for (const BatchStockRow& r : whole) {
        if (r.batchId == z1)
            QCOMPARE(r.unitCost, 3.3333); // 40 over 12 units
    }
    // Both businesses must still have cached stock, formula and row sums in agreement.
    QCOMPARE(f.invariantBreach(), QString());
    QCOMPARE(f.invariantBreach(InventoryFixture::kOther), QString());
}

void TstBatches::firstExpiryOrder()
{
    // No batch without an expiry comes first, then dated batches by earliest expiry, and undated
    // batches come last.
    const QList<BatchStockRow> ordered = inFirstExpiryOrder(
        {row(QStringLiteral("undated"), {}, 1), row(QStringLiteral("late"), QStringLiteral("2027-06-30"), 1),
         row(QStringLiteral("early"), QStringLiteral("2027-01-31"), 1), row({}, {}, 1)});
    QStringList ids;
    for (const BatchStockRow& r : ordered)
        ids << (r.batchId.isEmpty() ? QStringLiteral("none") : r.batchId);
    QCOMPARE(ids, (QStringList{QStringLiteral("none"), QStringLiteral("early"), QStringLiteral("late"),
                               QStringLiteral("undated")}));

    // No batch with an expiry sorts among dated rows, before a batch of the same expiry.
    const QList<BatchStockRow> dated =
        inFirstExpiryOrder({row(QStringLiteral("same"), QStringLiteral("2027-06-30"), 1),
                            row(QStringLiteral("early"), QStringLiteral("2027-01-31"), 1),
                            row({}, QStringLiteral("2027-06-30"), 1)});
    QCOMPARE(dated.at(0).batchId, QStringLiteral("early"));
    QVERIFY(dated.at(1).isNoBatch());
    QCOMPARE(dated.at(2).batchId, QStringLiteral("same"));
}

void TstBatches::shelfLifeMinimum_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("months");
    QTest::addColumn<QString>("minimum");
    // The fixture day is a month's last day; six months on, the result is clamped to the last day
    // of that shorter month.
    QTest::newRow("6 months from Aug 31") << "pharmacy" << QVariant(6) << "2027-02-28";
    // One month on gives the last day of the next month.
    QTest::newRow("1 month") << "pharmacy" << QVariant(1) << "2026-09-30";
    // Only the pharmacy type gets a minimum. An empty string here means no minimum.
    QTest::newRow("not a pharmacy") << "grocery" << QVariant(6) << "";
    // 0 and 121 months, a fraction such as 1.5 and a null setting all give no minimum.
    QTest::newRow("0 months") << "pharmacy" << QVariant(0) << "";
    QTest::newRow("121 months") << "pharmacy" << QVariant(121) << "";
    QTest::newRow("fraction") << "pharmacy" << QVariant(1.5) << "";
    QTest::newRow("null") << "pharmacy" << QVariant() << "";
}

void TstBatches::shelfLifeMinimum()
{
    QFETCH(QString, type);
    QFETCH(QVariant, months);
    QFETCH(QString, minimum);
    // value_or turns "no minimum" into an empty string so it can be compared with the column.
    QCOMPARE(core::inventory::shelfLifeMinimum(type, months, QDate(2026, 8, 31)).value_or(QString()),
             minimum);
    // An empty expiry never meets a minimum, while an expiry equal to it does, so the bound is
    // inclusive. These two checks repeat on every data row.
    QVERIFY(!meetsMinimum(QString(), QStringLiteral("2027-02-28")));
    QVERIFY(meetsMinimum(QStringLiteral("2027-02-28"), QStringLiteral("2027-02-28")));
}

void TstBatches::planWithChosenBatch()
{
    const QDate today(2026, 8, 31);
    // A has 5 and B 20; "old" holds 4 and expired the day before today; No batch is empty.
    const QList<BatchStockRow> rows{row(QStringLiteral("A"), QStringLiteral("2027-01-31"), 5),
                                    row(QStringLiteral("B"), QStringLiteral("2027-06-30"), 20),
                                    row(QStringLiteral("old"), QStringLiteral("2026-08-30"), 4),
                                    row({}, {}, 0)};
    LinePlanOptions options;
    options.today = today;
    options.chosenBatch = QStringLiteral("A");
    // A chosen batch takes the whole quantity in one part, even past its 5 on hand, and the part
    // is not flagged short-dated.
    LinePlan plan = planLine(rows, 10, options);
    QVERIFY(!plan.refused());
    QCOMPARE(plan.parts, (QList<PlanPart>{{QStringLiteral("A"), 10, false}}));

    options.chosenBatch = QStringLiteral("old");
    // Choosing an expired batch is refused outright, whatever the quantity.
    QCOMPARE(planLine(rows, 1, options).refusal.kind, PlanRefusal::Kind::ExpiredChoice);
    options.chosenBatch = QString(); // No batch, chosen explicitly
    // No batch takes all 3 although it holds 0, just as a chosen batch does.
    QCOMPARE(planLine(rows, 3, options).parts, (QList<PlanPart>{{QString(), 3, false}}));
    // A zero quantity gives no parts at all.
    QVERIFY(planLine(rows, 0, options).parts.isEmpty());

    // reset leaves no choice, unlike the empty string above, so the plan picks the batches itself.
    options.chosenBatch.reset();
    // held marks 2 of A as already taken by other lines.
    options.held = {{QStringLiteral("A"), 2}};
    plan = planLine(rows, 10, options);
    // A offers 5 - 2 = 3 first because it expires first, and B supplies the other 7.
    QCOMPARE(plan.parts, (QList<PlanPart>{{QStringLiteral("A"), 3, false}, {QStringLiteral("B"), 7, false}}));
    plan = planLine(rows, 30, options);
    QCOMPARE(plan.refusal.kind, PlanRefusal::Kind::Short);
    // Sellable is A's 3 plus B's 20 = 23. The expired row is not counted but is reported with the
    // refusal.
    QCOMPARE(plan.refusal.sellable, 23.0);
    QCOMPARE(plan.refusal.expiredRows.size(), 1);
}

void TstBatches::shelfLifePlans()
{
    // "short" expires before the minimum and "long" after it; No batch is empty.
    const QList<BatchStockRow> rows{row(QStringLiteral("short"), QStringLiteral("2026-12-31"), 4),
                                    row(QStringLiteral("long"), QStringLiteral("2027-12-31"), 5),
                                    row({}, {}, 0)};
    LinePlanOptions options;
    options.today = QDate(2026, 8, 31);
    options.minimum = QStringLiteral("2027-02-28");
    options.minimumMonths = 6;
    // 8 are asked for but only long's 5 meet the minimum, so short's 4 are reported as
    // short-dated.
    LinePlan plan = planLine(rows, 8, options);
    QCOMPARE(plan.refusal.kind, PlanRefusal::Kind::ShelfLife);
    QCOMPARE(plan.refusal.sellable, 5.0);
    QCOMPARE(plan.refusal.shortDated, 4.0);

    options.allowShortDated = true;
    plan = planLine(rows, 8, options);
    QVERIFY(!plan.refused());
    // Stock that meets the minimum is used first even though short expires earlier, and short's
    // part is flagged.
    QCOMPARE(plan.parts,
             (QList<PlanPart>{{QStringLiteral("long"), 5, false}, {QStringLiteral("short"), 3, true}}));
    QCOMPARE(planLine(rows, 10, options).refusal.kind, PlanRefusal::Kind::Short); // strict: 9 is all there is

    options.mode = AllocationMode::Lenient;
    plan = planLine(rows, 10, options);
    // Lenient mode does not refuse: 10 against 9 gives a shortfall of 1, carried by the last part
    // as short's 4 plus 1 = 5.
    QCOMPARE(plan.shortfall, 1.0);
    QCOMPARE(plan.parts.last(), (PlanPart{QStringLiteral("short"), 5, true}));
}

void TstBatches::allocationRefusalsAndSplit()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    // L1 has 5 units with MRP 15, S1 4 with MRP 12, and E1 2 already expired.
    const QString longB = batchOf(f, item, QStringLiteral("L1"), QStringLiteral("2027-12-31"), 15);
    const QString shortB = batchOf(f, item, QStringLiteral("S1"), QStringLiteral("2026-12-31"), 12);
    const QString expired = batchOf(f, item, QStringLiteral("E1"), QStringLiteral("2026-07-31"));
    receive(f, item, longB, 5);
    receive(f, item, shortB, 4);
    receive(f, item, expired, 2);
    const QString plainItem =
        f.product(QStringLiteral("Untracked"), 1, {{QStringLiteral("trackingMode"), QStringLiteral("none")}});

    AllocationOptions options;
    options.today = core::Clock::today();
    options.batchesModuleOn = true;
    // The lambda returns success to write, so allocation errors come back through result, and only
    // a failed write replaces it with the write's error.
    auto allocate = [&](const QList<SaleLine>& lines) {
        core::Result<Allocation> result = Allocation{};
        const core::Status job = f.adapter().write([&](core::data::Executor& tx) -> core::Status {
            result = allocateBatches(tx, InventoryFixture::kBusiness, lines, options);
            return {};
        });
        return job.ok() ? result : core::Result<Allocation>(job.error());
    };

    SaleLine line;
    line.itemId = item;
    line.itemName = QStringLiteral("Amoxicillin");
    line.quantity = 8;
    // 17.01 has an odd number of cents, which shows how the split rounds.
    line.amount = 17.01;
    // The typed batch number and MRP 99 are replaced by the chosen batch's own values.
    line.batchNumber = QStringLiteral("typed");
    line.mrp = 99;
    SaleLine untracked;
    untracked.itemId = plainItem;
    untracked.quantity = 50; // passes unchanged: stock checks for untracked items are the document's own
    core::Result<Allocation> result = allocate({untracked, line});
    QVERIFY(result.ok());
    // Three lines: the untracked line, then the tracked line split into 4 from S1 and 4 from L1.
    QCOMPARE(result->lines.size(), 3);
    QCOMPARE(result->lines.at(0).quantity, 50.0);
    QCOMPARE(*result->lines.at(1).batchId, shortB); // first expiry first
    QCOMPARE(result->lines.at(1).quantity, 4.0);
    // The split part takes S1's number and MRP instead of the typed ones.
    QCOMPARE(result->lines.at(1).batchNumber, QStringLiteral("S1"));
    QCOMPARE(*result->lines.at(1).mrp, 12.0);
    // The split amounts add back to 1701 cents, with 851 in the first part and 850 in the second.
    QCOMPARE(core::documents::toCents(result->lines.at(1).amount) +
                 core::documents::toCents(result->lines.at(2).amount),
             1701);
    QCOMPARE(result->lines.at(1).amount, 8.51);

    options.minimum = QStringLiteral("2027-02-28");
    options.minimumMonths = 6;
    result = allocate({line});
    // With a minimum, only L1's 5 qualify and S1's 4 fall short, so the whole allocation is
    // refused with the shelf-life code.
    QCOMPARE(result.error().code, QString::fromLatin1(kShelfLifeErrorCode));
    QCOMPARE(
        result.error().message,
        QStringLiteral(
            "Only 5 of Amoxicillin have 6+ months left for this customer. 4 more are in shorter batches."));
    // Allowing short-dated stock takes L1's 5 first, then 3 from S1 flagged short-dated.
    options.allowShortDated = true;
    result = allocate({line});
    QVERIFY(result.ok());
    QCOMPARE(*result->lines.at(0).batchId, longB);
    QCOMPARE(result->lines.at(0).quantity, 5.0);
    QCOMPARE(result->lines.at(1).quantity, 3.0);
    QVERIFY(result->lines.at(1).shortDated);

    options.minimum.reset();
    line.quantity = 12;
    result = allocate({line});
    // 12 against 9 sellable (5 + 4); E1 is named with its 2 units and its expiry month.
    QCOMPARE(result.error().message,
             QStringLiteral("Insufficient sellable stock for \"Amoxicillin\". Sellable: 9, Requested: 12. "
                            "Expired and not sold: E1 (2, expired 07/2026)."));
    // Naming the expired batch is refused even though it still has stock.
    line.batchId = expired;
    result = allocate({line});
    QCOMPARE(result.error().message,
             QStringLiteral(
                 "Batch E1 of \"Amoxicillin\" has expired (Expiry: 2026-07-31). Cannot sell expired items."));
    line.batchId.reset();
    line.quantity = 0;
    line.itemName.clear();
    // The line's item name is cleared, yet the message still names Amoxicillin, so the name does
    // not come from the line.
    result = allocate({line});
    QCOMPARE(result.error().message,
             QStringLiteral("Quantity for \"Amoxicillin\" must be greater than zero."));

    options.batchesModuleOn = false; // the module off: every line passes unchanged
    line.quantity = 100;
    // With the module off, 100 units come back as one unchanged line.
    result = allocate({line});
    QVERIFY(result.ok());
    QCOMPARE(result->lines.size(), 1);
}

void TstBatches::allocationKeepsPreviousLinesAndHolds()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Drops"));
    const QString a = batchOf(f, item, QStringLiteral("A"), QStringLiteral("2026-12-31"));
    const QString b = batchOf(f, item, QStringLiteral("B"), QStringLiteral("2027-12-31"));
    receive(f, item, a, 5);
    receive(f, item, b, 5);
    f.saleLine(item, 3, QStringLiteral("paid"), a); // the saved sale being edited

    AllocationOptions options;
    options.today = core::Clock::today();
    options.batchesModuleOn = true;
    // previousLines records what the saved sale took: 3 from A.
    options.previousLines = {{item, a, 3}};
    // A expired since the sale was saved: keeping the line's quantity still saves, raising it does not.
    support::mustQuery(
        f.db(), QStringLiteral("UPDATE item_batches SET expiry_date = '2026-08-01' WHERE id = ?"), {a});
    SaleLine kept;
    kept.itemId = item;
    kept.quantity = 3;
    kept.batchId = a;
    SaleLine automatic;
    automatic.itemId = item;
    automatic.quantity = 4;
    core::Result<Allocation> result = Allocation{};
    QVERIFY(f.adapter()
                .write([&](core::data::Executor& tx) -> core::Status {
                    // A is expired, so both automatic lines go to B's 5: the first takes 4 and
                    // leaves 1 for the second.
                    result = allocateBatches(tx, InventoryFixture::kBusiness, {kept, automatic, automatic},
                                             options);
                    return {};
                })
                .ok());
    QVERIFY2(!result.ok(), "the second automatic line must find B used up by the first");
    QVERIFY(result.error().message.contains(QStringLiteral("Sellable: 1, Requested: 4")));

    QVERIFY(f.adapter()
                .write([&](core::data::Executor& tx) -> core::Status {
                    // Without the duplicate line the sale saves: the kept line stays on A and the
                    // automatic one goes to B.
                    result = allocateBatches(tx, InventoryFixture::kBusiness, {kept, automatic}, options);
                    return {};
                })
                .ok());
    QVERIFY(result.ok());
    QCOMPARE(*result->lines.at(0).batchId, a);
    QCOMPARE(*result->lines.at(1).batchId, b);

    // Raising the kept line to 4 asks for more than the saved sale held on A, so the expired batch
    // is refused.
    kept.quantity = 4;
    QVERIFY(f.adapter()
                .write([&](core::data::Executor& tx) -> core::Status {
                    result = allocateBatches(tx, InventoryFixture::kBusiness, {kept}, options);
                    return {};
                })
                .ok());
    QVERIFY(result.error().message.contains(QStringLiteral("has expired")));
}

void TstBatches::lenientAllocationReportsShortfall()
{
    InventoryFixture f;
    // Gel's opening 2 is all in No batch.
    const QString item = f.product(QStringLiteral("Gel"), 2);
    AllocationOptions options;
    options.mode = AllocationMode::Lenient;
    options.today = core::Clock::today();
    options.batchesModuleOn = true;
    SaleLine line;
    line.itemId = item;
    line.itemName = QStringLiteral("Gel");
    line.quantity = 5;
    core::Result<Allocation> result = Allocation{};
    QVERIFY(f.adapter()
                .write([&](core::data::Executor& tx) -> core::Status {
                    // Two lines of 5 ask for 10 against the 2 on hand.
                    result = allocateBatches(tx, InventoryFixture::kBusiness, {line, line}, options);
                    return {};
                })
                .ok());
    QVERIFY(result.ok());
    // The two lines' shortfalls merge into one entry of 10 - 2 = 8.
    QCOMPARE(result->shortfalls.size(), 1);
    QCOMPARE(result->shortfalls.first().quantity, 8.0);
    // In lenient mode each line keeps its full quantity.
    QCOMPARE(result->lines.first().quantity, 5.0);
}

void TstBatches::actionRefusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    // Each row names a scripted action that must be refused and the exact message shown for it.
    QTest::newRow("adjust by 0") << "adjust-zero"
                                 << "Enter a quantity.";
    QTest::newRow("new batch loses stock") << "adjust-new-negative"
                                           << "A new batch can only receive stock.";
    QTest::newRow("new batch without details") << "adjust-new-bare"
                                               << "Enter a batch number, an expiry date or an MRP.";
    QTest::newRow("adjust below zero") << "adjust-too-much"
                                       << "Only 5 in this batch.";
    QTest::newRow("adjust another business") << "adjust-other"
                                             << "That item no longer exists.";
    QTest::newRow("adjust unknown batch") << "adjust-unknown"
                                          << "That batch no longer exists.";
    QTest::newRow("move into expired") << "move-into-expired"
                                       << "Stock cannot be moved into an expired batch.";
    QTest::newRow("move nothing") << "move-zero"
                                  << "Enter a quantity.";
    QTest::newRow("move to itself") << "move-same"
                                    << "Choose a different batch.";
    QTest::newRow("move expired stock") << "move-expired"
                                        << "Expired stock cannot be moved.";
    QTest::newRow("move too much") << "move-too-much"
                                   << "Only 5 in this batch.";
    QTest::newRow("assign without details") << "assign-bare"
                                            << "Enter a batch number, an expiry date or an MRP.";
    QTest::newRow("assign nothing") << "assign-zero"
                                    << "Enter a quantity.";
    QTest::newRow("assign too much") << "assign-too-much"
                                     << "Only 2 in this batch.";
    QTest::newRow("write off empty") << "writeoff-empty"
                                     << "Nothing to write off.";
    QTest::newRow("write off fresh") << "writeoff-fresh"
                                     << "Only expired stock can be written off.";
    QTest::newRow("fix a positive row") << "fix-positive"
                                        << "This batch is not below zero.";
    QTest::newRow("fix with only expired stock")
        << "fix-nothing"
        << "No unexpired stock to take from. Correct it with an adjustment.";
}

void TstBatches::actionRefusals()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    InventoryFixture f;
    const auto ctx = f.context();
    // Cream has 2 opening in No batch, F 5 unexpired, O 3 expired, and Z expired and empty.
    const QString item = f.product(QStringLiteral("Cream"), 2);
    const QString fresh = batchOf(f, item, QStringLiteral("F"), QStringLiteral("2027-05-31"));
    const QString old = batchOf(f, item, QStringLiteral("O"), QStringLiteral("2026-05-31"));
    const QString empty = batchOf(f, item, QStringLiteral("Z"), QStringLiteral("2026-01-31"));
    receive(f, item, fresh, 5);
    receive(f, item, old, 3);
    const QString theirs = f.product(QStringLiteral("Theirs"), 2, {}, InventoryFixture::kOther);
    // The history count before the action, to show that a refused action writes nothing.
    const int historyBefore = f.value(QStringLiteral("SELECT COUNT(*) FROM item_history")).toInt();

    core::Status status;
    auto adjustment = [&](const QString& batch, double delta) {
        BatchAdjustment a;
        a.itemId = item;
        a.batchId = batch;
        a.delta = delta;
        return a;
    };
    // Each branch turns a Result into a Status, so all cases end in the same checks.
    if (action == QLatin1String("adjust-zero")) {
        const auto r = adjustBatch(f.adapter(), ctx, adjustment(fresh, 0));
        status = r ? core::Status() : core::Status(r.error());
    } else if (action.startsWith(QLatin1String("adjust-new"))) {
        // "adjust-new-negative" makes a new batch with a number and a delta of -1;
        // "adjust-new-bare" gives +1 with empty details.
        BatchAdjustment a = adjustment({}, action.endsWith(QLatin1String("negative")) ? -1 : 1);
        a.newBatch = action.endsWith(QLatin1String("negative"))
                         ? BatchDetails{QStringLiteral("N"), {}, {}, {}}
                         : BatchDetails{};
        const auto r = adjustBatch(f.adapter(), ctx, a);
        status = r ? core::Status() : core::Status(r.error());
    } else if (action == QLatin1String("adjust-too-much")) {
        // -6 against F's 5.
        const auto r = adjustBatch(f.adapter(), ctx, adjustment(fresh, -6));
        status = r ? core::Status() : core::Status(r.error());
    } else if (action == QLatin1String("adjust-other")) {
        // theirs belongs to kOther while the context is kBusiness.
        BatchAdjustment a = adjustment({}, 1);
        a.itemId = theirs;
        const auto r = adjustBatch(f.adapter(), ctx, a);
        status = r ? core::Status() : core::Status(r.error());
    } else if (action == QLatin1String("adjust-unknown")) {
        // A fresh random id names no batch.
        const auto r = adjustBatch(f.adapter(), ctx, adjustment(InventoryFixture::newId(), 1));
        status = r ? core::Status() : core::Status(r.error());
    } else if (action == QLatin1String("move-into-expired")) {
        status = moveBatchStock(f.adapter(), ctx, item, fresh, old, 1);
    } else if (action == QLatin1String("move-zero")) {
        // An empty target means No batch.
        status = moveBatchStock(f.adapter(), ctx, item, fresh, QString(), 0);
    } else if (action == QLatin1String("move-same")) {
        status = moveBatchStock(f.adapter(), ctx, item, fresh, fresh, 1);
    } else if (action == QLatin1String("move-expired")) {
        status = moveBatchStock(f.adapter(), ctx, item, old, fresh, 1);
    } else if (action == QLatin1String("move-too-much")) {
        // 5.5 against F's 5.
        status = moveBatchStock(f.adapter(), ctx, item, fresh, QString(), 5.5);
    } else if (action.startsWith(QLatin1String("assign"))) {
        const BatchDetails details = action.endsWith(QLatin1String("bare"))
                                         ? BatchDetails{}
                                         : BatchDetails{QStringLiteral("N"), {}, {}, {}};
        // 3 against No batch's 2 opening units, which the refusal reports as "Only 2".
        const auto r =
            assignToBatch(f.adapter(), ctx, item, action.endsWith(QLatin1String("zero")) ? 0 : 3, details);
        status = r ? core::Status() : core::Status(r.error());
    } else if (action.startsWith(QLatin1String("writeoff"))) {
        const auto r =
            writeOffBatch(f.adapter(), ctx, item, action.endsWith(QLatin1String("empty")) ? empty : fresh);
        status = r ? core::Status() : core::Status(r.error());
    } else if (action == QLatin1String("fix-positive")) {
        const auto r = fixBatch(f.adapter(), ctx, item, fresh);
        status = r ? core::Status() : core::Status(r.error());
    } else if (action == QLatin1String("fix-nothing")) {
        // Empty the fresh batch and No batch, then push Z below zero: only expired stock is left.
        f.saleLine(item, 5, QStringLiteral("paid"), fresh);
        // This unbatched sale empties No batch's 2.
        f.saleLine(item, 2, QStringLiteral("paid"));
        // Z goes to -1, leaving only O's expired 3.
        f.saleLine(item, 1, QStringLiteral("paid"), empty);
        QVERIFY(f.recompute({item}).ok());
        const auto r = fixBatch(f.adapter(), ctx, item, empty);
        status = r ? core::Status() : core::Status(r.error());
    }
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), message);
    // A refused action must add no history row.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_history")).toInt(), historyBefore);
    QCOMPARE(f.invariantBreach(), QString());
}

void TstBatches::moveWriteOffFixAndMoveAll()
{
    InventoryFixture f;
    const auto ctx = f.context();
    const QString item = f.product(QStringLiteral("Cream"), 2);
    const QString fresh = batchOf(f, item, QStringLiteral("F"), QStringLiteral("2027-05-31"));
    const QString later = batchOf(f, item, QStringLiteral("L"), QStringLiteral("2027-09-30"));
    const QString old = batchOf(f, item, QStringLiteral("O"), QStringLiteral("2026-05-31"));
    // F has 5 at 4, L 6, and O 3 at 2.5 that has expired, on top of the 2 opening units in No
    // batch.
    receive(f, item, fresh, 5, 4);
    receive(f, item, later, 6);
    receive(f, item, old, 3, 2.5);

    // Moving 2 from F to L leaves 3 and 8.
    QVERIFY(moveBatchStock(f.adapter(), ctx, item, fresh, later, 2).ok());
    QCOMPARE(onHand(f, item, fresh), 3.0);
    QCOMPARE(onHand(f, item, later), 8.0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT description FROM item_history WHERE action = 'batch_moved' LIMIT 1"))
            .toString(),
        QStringLiteral("Moved 2 from F to L"));

    // Answers the quantity written off, all of O's 3.
    const auto written = writeOffBatch(f.adapter(), ctx, item, old);
    QVERIFY(written.ok());
    QCOMPARE(*written, 3.0);
    QCOMPARE(onHand(f, item, old), 0.0);
    const QJsonObject values =
        QJsonDocument::fromJson(
            f.value(QStringLiteral("SELECT new_values FROM item_history WHERE action = 'stock_adjusted'"))
                .toByteArray())
            .object();
    QCOMPARE(values.value(QStringLiteral("reason")).toString(), QStringLiteral("expired"));
    // The recorded cost is O's own 2.5.
    QCOMPARE(values.value(QStringLiteral("unitCost")).toDouble(), 2.5);
    QCOMPARE(values.value(QStringLiteral("adjustment")).toDouble(), -3.0);
    // The item total drops from 2 + 3 + 8 + 3 = 16 to 13.
    QCOMPARE(f.value(QStringLiteral("SELECT description FROM item_history WHERE action = 'stock_adjusted'"))
                 .toString(),
             QStringLiteral("Stock adjusted for \"Cream\" (O): 16 -> 13 (-3)"));

    // A chosen batch with 3 sells 7: the batch goes to -4 and can be fixed from No batch and L.
    f.saleLine(item, 7, QStringLiteral("unpaid"), fresh);
    QVERIFY(f.recompute({item}).ok());
    // Only F, now at -4, is listed, and it is marked fixable.
    const auto attention =
        rowsNeedingAttention(f.adapter(), InventoryFixture::kBusiness, core::Clock::today());
    QVERIFY(attention.ok());
    QCOMPARE(attention->size(), 1);
    QCOMPARE(attention->first().row.batchId, fresh);
    QCOMPARE(attention->first().kind(), QStringLiteral("negative_batch"));
    QVERIFY(attention->first().fixable);
    const auto fixed = fixBatch(f.adapter(), ctx, item, fresh);
    QVERIFY(fixed.ok());
    // Answers 4, taken as No batch's 2 and then 2 from L.
    QCOMPARE(*fixed, 4.0);
    QCOMPARE(onHand(f, item, fresh), 0.0);
    QCOMPARE(onHand(f, item, QString()), 0.0); // No batch (2) first, then 2 from L
    QCOMPARE(onHand(f, item, later), 6.0);
    QVERIFY(rowsNeedingAttention(f.adapter(), InventoryFixture::kBusiness, core::Clock::today())->isEmpty());

    // Answers 1 here, with L the only batch still holding stock; its 6 end up in No batch.
    const auto moved = moveAllToNoBatch(f.adapter(), ctx, item);
    QVERIFY(moved.ok());
    QCOMPARE(*moved, 1);
    QCOMPARE(onHand(f, item, QString()), 6.0);
    QCOMPARE(f.cachedStock(item), 6.0);
    QCOMPARE(f.invariantBreach(), QString());
}

void TstBatches::assignOpeningStockOnCreate()
{
    InventoryFixture f;
    // Opening 7 with a batch number, an expiry and assignOpening set.
    const QString item = f.product(QStringLiteral("Balm"), 7,
                                   {{QStringLiteral("batchNumber"), QStringLiteral("OB-1")},
                                    {QStringLiteral("expiryDate"), QStringLiteral("2026-01-31")}},
                                   InventoryFixture::kBusiness, true);
    const QList<BatchStockRow> rows = stockOf(f, item);
    // Two rows: OB-1 with all 7, then the emptied No batch.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().batchNumber, QStringLiteral("OB-1"));
    QCOMPARE(rows.first().onHand, 7.0); // assigning into an expired batch is allowed
    QCOMPARE(rows.last().onHand, 0.0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM item_history WHERE action = 'batch_moved'")).toInt(), 2);
    QCOMPARE(f.cachedStock(item), 7.0);

    // assignOpening with no batch details leaves only the No batch row.
    const QString plain = f.product(QStringLiteral("Plain"), 7, {}, InventoryFixture::kBusiness, true);
    QCOMPARE(stockOf(f, plain).size(), 1); // no details: the stock stays in No batch
    QCOMPARE(f.invariantBreach(), QString());
}

void TstBatches::correctionRulesAndLineMrp()
{
    InventoryFixture f;
    const auto ctx = f.context();
    const QString item = f.product(QStringLiteral("Tabs"));
    const QString b = batchOf(f, item, QStringLiteral("B1"), QStringLiteral("2027-03-31"), 12.5);
    const QString other = batchOf(f, item, QStringLiteral("B2"), QStringLiteral("2027-03-31"), 13);
    // "carried" will hold the batch's own MRP, and "typed" a different one.
    const QString carried = f.saleLine(item, 1, QStringLiteral("paid"), b);
    const QString typed = f.saleLine(item, 1, QStringLiteral("paid"), b);
    const QString purchase = f.purchaseLine(item, 5, QStringLiteral("received"), b);
    support::mustQuery(f.db(), QStringLiteral("UPDATE sale_invoice_items SET mrp = 12.50 WHERE id = ?"),
                       {carried});
    support::mustQuery(f.db(), QStringLiteral("UPDATE sale_invoice_items SET mrp = 11 WHERE id = ?"),
                       {typed});
    support::mustQuery(f.db(), QStringLiteral("UPDATE purchase_invoice_items SET mrp = 12.5 WHERE id = ?"),
                       {purchase});

    BatchCorrection toOther;
    // Trimmed and case-folded, " b2 " with MRP 13 matches B2's details.
    toOther.batchNumber = QStringLiteral(" b2 ");
    toOther.mrp = std::optional<double>(13.0);
    core::Status status = correctBatch(f.adapter(), ctx, b, toOther);
    QCOMPARE(status.message(),
             QStringLiteral("Another batch of this item already has these details. Move the stock instead."));
    QVERIFY(status.error().is(core::ErrorCode::Duplicate));

    BatchCorrection badDate;
    // A day that does not exist in its month is refused with the month-and-year hint.
    badDate.expiryDate = QStringLiteral("2027-02-30");
    QCOMPARE(correctBatch(f.adapter(), ctx, b, badDate).message(),
             QStringLiteral("Read the dates as month and year, for example 03/2028."));
    // From the other business, B1 is not found.
    QVERIFY(correctBatch(f.adapter(), f.context(InventoryFixture::kOther), b, toOther)
                .error()
                .is(core::ErrorCode::NotFound));

    BatchCorrection mrp;
    mrp.mrp = std::optional<double>(13.0);
    mrp.batchNumber = QStringLiteral("B1-A ");
    // The new MRP 13 reaches the lines that held the old 12.5, the carried sale line and the
    // purchase line, while the typed line keeps 11.
    QVERIFY(correctBatch(f.adapter(), ctx, b, mrp).ok());
    QCOMPARE(f.value(QStringLiteral("SELECT mrp FROM sale_invoice_items WHERE id = ?"), {carried}).toDouble(),
             13.0);
    QCOMPARE(f.value(QStringLiteral("SELECT mrp FROM sale_invoice_items WHERE id = ?"), {typed}).toDouble(),
             11.0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT mrp FROM purchase_invoice_items WHERE id = ?"), {purchase}).toDouble(),
        13.0);
    // The trimmed batch number is written to the lines even where the MRP differed.
    QCOMPARE(f.value(QStringLiteral("SELECT batch_number FROM sale_invoice_items WHERE id = ?"), {typed})
                 .toString(),
             QStringLiteral("B1-A"));
    // SQLite renders the stored REAL MRP with one decimal when concatenated.
    QCOMPARE(f.value(QStringLiteral("SELECT batch_number || '/' || mrp FROM item_batches WHERE id = ?"), {b})
                 .toString(),
             QStringLiteral("B1-A/13.0"));
    QVERIFY(other != b);
}

void TstBatches::deleteBatchWithMovementsIsRefused()
{
    InventoryFixture f;
    const auto ctx = f.context();
    const QString item = f.product(QStringLiteral("Tabs"));
    // A batch with a number but no expiry.
    const QString counted = batchOf(f, item, QStringLiteral("C1"), {});
    BatchAdjustment count;
    count.itemId = item;
    count.batchId = counted;
    count.delta = 3;
    count.reason = QStringLiteral("count");
    // A count adjustment of +3 is a movement.
    QVERIFY(adjustBatch(f.adapter(), ctx, count).ok());
    const core::Status refused = deleteBatch(f.adapter(), ctx, counted, false);
    QCOMPARE(refused.message(), QStringLiteral("This batch has movements and cannot be deleted."));

    const QString unused = batchOf(f, item, QStringLiteral("U1"), {});
    // From kOther the batch is not found.
    QVERIFY(deleteBatch(f.adapter(), f.context(InventoryFixture::kOther), unused, false)
                .error()
                .is(core::ErrorCode::NotFound));
    // An unused batch is removed from item_batches and a trash entry of type item_batch is written
    // for it.
    QVERIFY(deleteBatch(f.adapter(), ctx, unused, false).ok());
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_batches WHERE id = ?"), {unused}).toInt(), 0);
    QCOMPARE(
        f.value(QStringLiteral("SELECT entity_type FROM trash WHERE record_id = ?"), {unused}).toString(),
        QStringLiteral("item_batch"));
}

void TstBatches::expiryListsAndLatestMrp()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Tabs"), 0, {{QStringLiteral("mrp"), 9}});
    // Before any batch exists, the latest MRP is the item's own 9.
    QCOMPARE(*latestMrp(f.adapter(), InventoryFixture::kBusiness, item), std::optional<double>(9.0));
    // S expires 30 days after the fixture day with MRP 10, G expired the day before, and F is far
    // off.
    const QString soon = batchOf(f, item, QStringLiteral("S"), QStringLiteral("2026-09-30"), 10);
    const QString gone = batchOf(f, item, QStringLiteral("G"), QStringLiteral("2026-08-30"));
    const QString far = batchOf(f, item, QStringLiteral("F"), QStringLiteral("2028-01-31"));
    receive(f, item, soon, 2, 3);
    receive(f, item, gone, 1);
    receive(f, item, far, 1);
    // The latest MRP becomes 10, from S, the only batch with an MRP.
    QCOMPARE(*latestMrp(f.adapter(), InventoryFixture::kBusiness, item), std::optional<double>(10.0));

    // With a 90-day window, only S is unexpired and inside it.
    const auto expiring = expiringStock(f.adapter(), InventoryFixture::kBusiness, core::Clock::today(), 90);
    QCOMPARE(expiring->size(), 1);
    QCOMPARE(expiring->first().row.batchId, soon);
    QCOMPARE(*expiring->first().daysLeft, 30);
    // The value is S's 2 units times their cost of 3, which is 6.
    QCOMPARE(expiring->first().value, 6.0);
    const auto expired = expiredStock(f.adapter(), InventoryFixture::kBusiness, core::Clock::today());
    QCOMPARE(expired->size(), 1);
    QCOMPARE(expired->first().row.batchId, gone);
    // Exactly 30 days left is Near and 31 is Ok, so the window includes its last day.
    QCOMPARE(expiryState(QStringLiteral("2026-09-30"), QDate(2026, 8, 31), 30), ExpiryState::Near);
    QCOMPARE(expiryState(QStringLiteral("2026-10-01"), QDate(2026, 8, 31), 30), ExpiryState::Ok);
    // " s " finds S, so the number lookup trims and ignores case.
    QCOMPARE(batchesWithNumber(f.adapter(), InventoryFixture::kBusiness, item, QStringLiteral(" s "))->size(),
             1);
}

QTEST_GUILESS_MAIN(TstBatches)
#include "tst_batches.moc"

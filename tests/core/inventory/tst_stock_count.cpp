/*
 * Tests the stock count and the stock ledger on an InventoryFixture database. The helpers create
 * batches inside a write job, receive stock through a received purchase line and a recompute, find
 * a count line by item and batch, and count the history rows a count correction leaves. Each test
 * builds items and documents, then calls loadCountLines, correctionFor, applyStockCount or
 * loadStockLedger and checks the cached stock, the history rows and the fixture's invariantBreach.
 * Cached stock reflects fixture lines only after a recompute, so every helper that writes lines
 * recomputes before the test reads stock.
 */
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_identity.h"
#include "core/inventory/stock_count.h"
#include "core/inventory/stock_ledger.h"
#include "inventory_fixture.h"

using namespace core::inventory;

namespace {

// Returns the id of the batch found or created for this number and expiry in the fixture's
// business. It returns an empty string when the write job fails.
QString batchOf(InventoryFixture& f, const QString& item, const QString& number, const QString& expiry = {})
{
    QString id;
    // Returning found.error() from the job makes done false, which is why id is only trusted when
    // done holds.
    const core::Status done = f.adapter().write([&](core::data::Executor& tx) -> core::Status {
        const core::Result<FoundBatch> found = findOrCreateBatch(tx, InventoryFixture::kBusiness, item,
                                                                 {number, {}, expiry, std::nullopt},
                                                                 core::Clock::timestamp());
        if (!found)
            return found.error();
        id = found->id;
        return {};
    });
    return done ? id : QString();
}

// QVERIFY only returns from this helper when it fails, so the calling test runs on, and its later
// checks report the missing stock.
void receive(InventoryFixture& f, const QString& item, const QString& batch, double quantity)
{
    f.purchaseLine(item, quantity, QStringLiteral("received"), batch);
    QVERIFY(f.recompute({item}));
}

// The pointer points into lines and is valid only while that list lives. An empty batch selects
// the item's No batch line, and nullptr means no line matched.
const CountLine* lineOf(const QList<CountLine>& lines, const QString& item, const QString& batch = {})
{
    for (const CountLine& line : lines) {
        if (line.itemId == item && line.batchId == batch)
            return &line;
    }
    return nullptr;
}

// Only adjustments whose reason is 'count' are counted, so other stock adjustments of the item do
// not change this number.
int adjustments(InventoryFixture& f, const QString& item)
{
    return f.value(QStringLiteral("SELECT count(*) FROM item_history WHERE item_id = ? AND action = "
                                  "'stock_adjusted' AND json_extract(new_values, '$.reason') = 'count'"),
                   {item})
        .toInt();
}

} // namespace

// The stock count: its lines, the corrections typed counts make, and saving them in one transaction; and
// the stock ledger, whose newest balance is the stock.
class TstStockCount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesPerBatchOrPerItem();
    void typedCounts_data();
    void typedCounts();
    void savingWritesTheDifferences();
    void foundBatchCountsAgainstAnExistingOne();
    void aRefusalWritesNothing();
    void ledgerBalanceIsTheStock();
};

// With the first flag true there is one line per batch holding stock, and an item with no batches
// gets its No batch line. With the flag false, a tracked item collapses into one line. Inactive
// items and other businesses never appear.
void TstStockCount::linesPerBatchOrPerItem()
{
    InventoryFixture f;
    const QString tracked = f.product(QStringLiteral("Amoxicillin"));
    // The second argument is the opening stock: Bandage starts with 4 and Dropper with 2.
    const QString plain = f.product(QStringLiteral("Bandage"), 4);
    const QString unused = f.product(QStringLiteral("Cotton"));
    const QString inactive = f.product(QStringLiteral("Dropper"), 2);
    QVERIFY(toggleItemActive(f.adapter(), f.context(), inactive, false));
    // This product belongs to the other business. Its id is not kept, so the loop below looks for
    // it by name.
    f.product(QStringLiteral("Elsewhere"), 9, {}, InventoryFixture::kOther);
    const QString a = batchOf(f, tracked, QStringLiteral("A1"), QStringLiteral("2027-01-31"));
    const QString empty = batchOf(f, tracked, QStringLiteral("B2"));
    receive(f, tracked, a, 5);
    Q_UNUSED(empty);
    // A plain item's batch stock adds to its one line.
    receive(f, plain, batchOf(f, plain, QStringLiteral("P")), 3);

    const core::Result<QList<CountLine>> on = loadCountLines(f.adapter(), InventoryFixture::kBusiness, true);
    QVERIFY(on);
    QVERIFY(lineOf(*on, tracked, a));
    QCOMPARE(lineOf(*on, tracked, a)->system, 5.0);
    QVERIFY(!lineOf(*on, tracked, empty));   // a batch with nothing on hand
    QVERIFY(!lineOf(*on, tracked, QString())); // No batch holds 0 and the item has batches
    QVERIFY(lineOf(*on, unused));              // no batches at all: its No batch line
    // Dropper has stock but was made inactive, so it has no line.
    QVERIFY(!lineOf(*on, inactive));
    for (const CountLine& line : *on)
        QVERIFY(line.itemName != QLatin1String("Elsewhere"));

    // With the flag off, the 5 received into A1 shows on the item's single line with an empty
    // batch, and that line is marked not tracked.
    const core::Result<QList<CountLine>> off = loadCountLines(f.adapter(), InventoryFixture::kBusiness, false);
    QVERIFY(off);
    QVERIFY(lineOf(*off, tracked));
    QCOMPARE(lineOf(*off, tracked)->system, 5.0);
    QVERIFY(!lineOf(*off, tracked)->tracked);
}

// The system quantity is 5 in every row, and delta is typed minus system: "3" gives -2, "0" gives
// -5 and "5.25" gives 0.25. Empty text, the same quantity, a negative number and text that is not
// a number all give no correction.
void TstStockCount::typedCounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("corrects");
    QTest::addColumn<double>("delta");
    QTest::newRow("empty is not counted") << "" << false << 0.0;
    QTest::newRow("the system quantity") << "5" << false << 0.0;
    QTest::newRow("fewer") << "3" << true << -2.0;
    QTest::newRow("zero") << "0" << true << -5.0;
    QTest::newRow("fraction") << "5.25" << true << 0.25;
    QTest::newRow("negative is not a count") << "-1" << false << 0.0;
    QTest::newRow("not a number") << "five" << false << 0.0;
}

void TstStockCount::typedCounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, corrects);
    QFETCH(double, delta);
    // Only the item and the system quantity are set, so the result depends on these and the typed
    // text alone.
    CountLine line;
    line.itemId = QStringLiteral("item");
    line.system = 5;
    const std::optional<CountCorrection> correction = correctionFor(line, typed);
    QCOMPARE(correction.has_value(), corrects);
    // An exact comparison works here because 0.25, 2 and 5 are exact in binary floating point.
    if (correction)
        QCOMPARE(correction->delta, delta);
}

void TstStockCount::savingWritesTheDifferences()
{
    InventoryFixture f;
    const QString tracked = f.product(QStringLiteral("Amoxicillin"));
    const QString a = batchOf(f, tracked, QStringLiteral("A1"));
    receive(f, tracked, a, 5);
    const QString plain = f.product(QStringLiteral("Bandage"));
    // A paid sale with nothing received drives Bandage to -3, so a count of 2 must record an
    // adjustment of +5.
    f.saleLine(plain, 3, QStringLiteral("paid"));
    QVERIFY(f.recompute({plain}));
    QCOMPARE(f.cachedStock(plain), -3.0);
    const QString same = f.product(QStringLiteral("Cotton"), 7);

    // Each line gives the item, the batch, the counted quantity, the delta and optional
    // found-batch details. Amoxicillin counts 0 against 5 (-5), Bandage counts 2 against -3 (+5),
    // and Cotton counts 7 against 7 (0).
    const core::Result<int> saved =
        applyStockCount(f.adapter(), f.context(), true,
                        {{tracked, a, 0, -5, std::nullopt}, {plain, {}, 2, 5, std::nullopt},
                         {same, {}, 7, 0, std::nullopt}});
    QVERIFY2(saved, qPrintable(saved ? QString() : saved.error().message));
    // Two lines have a nonzero delta and are saved. Cotton's zero line writes nothing, as its zero
    // adjustments below confirm.
    QCOMPARE(*saved, 2);
    QCOMPARE(f.cachedStock(tracked), 0.0);
    QCOMPARE(f.cachedStock(plain), 2.0);
    QCOMPARE(f.cachedStock(same), 7.0);
    QCOMPARE(adjustments(f, tracked), 1);
    QCOMPARE(adjustments(f, same), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT json_extract(new_values, '$.adjustment') FROM item_history WHERE "
                                    "item_id = ? AND action = 'stock_adjusted'"),
                     {plain})
                 .toDouble(),
             5.0);
    QCOMPARE(f.value(QStringLiteral("SELECT json_extract(new_values, '$.counted') FROM item_history WHERE "
                                    "item_id = ? AND action = 'stock_adjusted'"),
                     {tracked})
                 .toDouble(),
             0.0);
    // An empty breach means the fixture found no item whose stock disagrees with its documents
    // after the save.
    QCOMPARE(f.invariantBreach(), QString());
}

void TstStockCount::foundBatchCountsAgainstAnExistingOne()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Amoxicillin"));
    const QString a = batchOf(f, item, QStringLiteral("A1"), QStringLiteral("2027-01-31"));
    receive(f, item, a, 4);
    // " a1 " with A1's expiry resolves to the existing batch despite the spaces and the case. The
    // row count of 2 below shows that no duplicate batch is made.
    BatchDetails same{QStringLiteral(" a1 "), {}, QStringLiteral("2027-01-31"), std::nullopt};
    BatchDetails fresh{QStringLiteral("N9"), {}, QStringLiteral("2028-03-31"), std::nullopt};
    // For a found batch, the line's delta of 6 is not applied as given. A1 held 4, so counting 6
    // raises it by 2, and the new N9 receives 3, for 4 + 2 + 3 = 9.
    const core::Result<int> saved =
        applyStockCount(f.adapter(), f.context(), true, {{item, {}, 6, 6, same}, {item, {}, 3, 3, fresh}});
    QVERIFY2(saved, qPrintable(saved ? QString() : saved.error().message));
    QCOMPARE(*saved, 2);
    QCOMPARE(f.cachedStock(item), 9.0); // A1 counted 6 (from 4), N9 received 3
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM item_batches WHERE item_id = ?"), {item}).toInt(), 2);
    QCOMPARE(f.invariantBreach(), QString());
}

// Each count is saved as a whole. One bad line, either an item of another business or a found
// batch on an untracked item, fails the call, and the good Bandage line in the same call is not
// written either.
void TstStockCount::aRefusalWritesNothing()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Bandage"), 5);
    const QString untracked = f.product(QStringLiteral("Gauze"), 1, {{QStringLiteral("trackingMode"), "none"}});
    const QString foreign = f.product(QStringLiteral("Elsewhere"), 2, {}, InventoryFixture::kOther);
    const BatchDetails details{QStringLiteral("X"), {}, {}, std::nullopt};

    // Another business's item is "gone"; a found batch of an untracked item is refused: nothing is written.
    const core::Result<int> foreignCount =
        applyStockCount(f.adapter(), f.context(), true, {{item, {}, 1, -4, std::nullopt}, {foreign, {}, 0, -2, std::nullopt}});
    QVERIFY(!foreignCount);
    QCOMPARE(foreignCount.error().code, QString::fromLatin1(core::ErrorCode::NotFound));
    const core::Result<int> untrackedCount =
        applyStockCount(f.adapter(), f.context(), true, {{item, {}, 1, -4, std::nullopt}, {untracked, {}, 3, 3, details}});
    QVERIFY(!untrackedCount);
    QCOMPARE(untrackedCount.error().message, QStringLiteral("This item is not tracked by batch."));
    QCOMPARE(f.cachedStock(item), 5.0);
    QCOMPARE(adjustments(f, item), 0);
    // The other business's item keeps its opening 2, read straight from the items table.
    QCOMPARE(f.value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {foreign}).toDouble(), 2.0);
}

// The ledger lists entries newest first and ends with the opening entry. Only entries that change
// stock are counted, and only those carry a balance, which runs up to the item's stock.
void TstStockCount::ledgerBalanceIsTheStock()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Amoxicillin"), 10);
    const QString a = batchOf(f, item, QStringLiteral("A1"));
    f.purchaseLine(item, 6, QStringLiteral("received"), a, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, 2.5);
    f.purchaseLine(item, 4, QStringLiteral("ordered")); // not received: listed, not counted
    f.saleLine(item, 3, QStringLiteral("paid"));
    f.saleLine(item, 2, QStringLiteral("cancelled"));
    f.creditLine(item, 1, QStringLiteral("return"));
    f.creditLine(item, 5, QStringLiteral("discount")); // not a return: not listed
    f.returnLine(item, 2);
    // Gives every document in all four tables one fixed date before the recompute. The table names
    // are fixed literals spliced in with %1.
    for (const char* table : {"purchase_invoices", "sale_invoices", "credit_notes", "purchase_returns"})
        f.query(QStringLiteral("UPDATE %1 SET date = '2026-08-31'").arg(QLatin1String(table)));
    QVERIFY(f.recompute({item}));
    QVERIFY(adjustStock(f.adapter(), f.context(), item, -1));
    // A move from A1 to No batch adds two entries, one per side, and neither is counted because
    // the item's total does not change.
    QVERIFY(moveBatchStock(f.adapter(), f.context(), item, a, QString(), 2));
    f.product(QStringLiteral("Other business"), 50, {}, InventoryFixture::kOther);

    const core::Result<QList<LedgerEntry>> ledger = loadStockLedger(f.adapter(), InventoryFixture::kBusiness, item);
    QVERIFY(ledger);
    // The cancelled sale and the ordered purchase are listed, and the discount credit note is not.
    // Of the ten entries, six are counted: opening, received purchase, paid sale, return credit,
    // supplier return and the adjustment.
    QCOMPARE(ledger->size(), 10); // opening, 2 purchases, 2 sales, 1 return, 1 supplier return, 1 adj, 2 moves
    QCOMPARE(ledger->last().kind, LedgerEntry::Kind::Opening);
    std::optional<double> newest;
    int counted = 0;
    for (const LedgerEntry& entry : *ledger) {
        // Because the list runs newest first, the first counted entry met holds the newest
        // balance.
        if (entry.counted && !newest)
            newest = entry.balance;
        counted += entry.counted ? 1 : 0;
        QCOMPARE(entry.balance.has_value(), entry.counted);
        if (entry.kind == LedgerEntry::Kind::Moved)
            QVERIFY(!entry.counted);
    }
    QCOMPARE(counted, 6);
    QVERIFY(newest);
    QCOMPARE(*newest, f.cachedStock(item));
    QCOMPARE(*newest, 11.0); // 10 + 6 - 3 + 1 - 2 - 1

    // Another business reads no entries of this item.
    const core::Result<QList<LedgerEntry>> foreign = loadStockLedger(f.adapter(), InventoryFixture::kOther, item);
    QVERIFY(foreign);
    QVERIFY(foreign->isEmpty());
}

QTEST_GUILESS_MAIN(TstStockCount)
#include "tst_stock_count.moc"

// Random sequences of inventory operations from a seed. After every step each item's cached stock must
// equal its formula, and its stock rows must add up to it. The seed is printed with every failure; set
// KORVANE_SEED to replay one.

#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_allocation.h"
#include "core/inventory/item_operations.h"
#include "inventory_fixture.h"

#include <QRandomGenerator>
#include <QTest>

using namespace core::inventory;

// A single data-driven test. Each row's seed drives 120 random inventory operations and checks the
// fixture's invariant after every one.
class TstStockInvariant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomOperationsKeepStockOnItsFormula_data();
    void randomOperationsKeepStockOnItsFormula();
};

// When KORVANE_SEED is set there is one row with that seed, and toUInt gives 0 for text that is
// not a number. Otherwise there are three consecutive seeds from a random base, and the sum wraps
// harmlessly near the top of quint32 because it is unsigned.
void TstStockInvariant::randomOperationsKeepStockOnItsFormula_data()
{
    QTest::addColumn<quint32>("seed");
    const QByteArray fixed = qgetenv("KORVANE_SEED");
    if (!fixed.isEmpty()) {
        QTest::newRow("given seed") << fixed.toUInt();
        return;
    }
    const quint32 base = QRandomGenerator::global()->generate();
    for (quint32 i = 0; i < 3; ++i)
        QTest::addRow("seed %u", base + i) << base + i;
}

void TstStockInvariant::randomOperationsKeepStockOnItsFormula()
{
    QFETCH(quint32, seed);
    // Every choice below comes from this generator, so a seed replays the same run only while the
    // calls to pick keep their order. Adding, removing or reordering one pick changes every later
    // choice.
    QRandomGenerator random(seed);
    InventoryFixture f;
    const auto ctx = f.context();
    auto pick = [&](int n) { return static_cast<int>(random.bounded(n)); };
    // pick(40) gives 0 to 39, so quantities run in quarter steps: 0 gives 0.25 and 39 gives 10,
    // all exact in binary.
    auto quantity = [&]() { return (1 + pick(40)) / 4.0; }; // 0.25 .. 10

    QStringList items;
    QStringList services;
    // Items 0, 2 and 4 get an opening batch number and true for createItem's last argument. Items
    // 1 and 3 do not, and item 5 is set to tracking mode none.
    for (int i = 0; i < 6; ++i) {
        QJsonObject fields{{QStringLiteral("name"), QStringLiteral("Item %1").arg(i)},
                           {QStringLiteral("openingStock"), pick(20)}};
        if (i == 5)
            fields.insert(QStringLiteral("trackingMode"), QStringLiteral("none"));
        if (i % 2 == 0)
            fields.insert(QStringLiteral("batchNumber"), QStringLiteral("OPEN-%1").arg(i));
        items << *createItem(f.adapter(), ctx, fields, i % 2 == 0);
    }
    // A service item. About one step in twelve targets it, and its cached stock must still be 0 at
    // the end.
    services << *createItem(f.adapter(), ctx,
                            {{QStringLiteral("name"), QStringLiteral("Service")},
                             {QStringLiteral("type"), QStringLiteral("service")}},
                            false);
    f.product(QStringLiteral("Other business"), 5, {}, InventoryFixture::kOther);
    // The empty expiry is one of the choices, so batches without an expiry are exercised too.
    const QStringList expiries{QString(), QStringLiteral("2026-06-30"), QStringLiteral("2026-12-31"),
                               QStringLiteral("2027-06-30"), QStringLiteral("2028-01-31")};

    // The list starts with an empty id standing for No batch. Ordering by id keeps the list, and
    // so each pick from it, the same for a given seed.
    auto batchesOf = [&](const QString& item) {
        QStringList ids{QString()};
        for (const host::Row& row :
             f.query(QStringLiteral("SELECT id FROM item_batches WHERE item_id = ? ORDER BY id"), {item}))
            ids << row.value(u"id").toString();
        return ids;
    };

    QStringList trail;
    for (int step = 0; step < 120; ++step) {
        const QString item = pick(12) == 0 ? services.first() : items.at(pick(items.size()));
        const QStringList batches = batchesOf(item);
        const QString batch = batches.at(pick(batches.size()));
        // other may equal batch, and either may be No batch, so moves to the same place and moves
        // from No batch are exercised as well.
        const QString other = batches.at(pick(batches.size()));
        const int op = pick(11);
        QString what;
        switch (op) {
        case 0: {
            BatchAdjustment a;
            a.itemId = item;
            // Numbers are drawn from only four (B0 to B3), so later steps often name a batch that
            // already exists. The last field is either 10 to 12 or empty.
            a.newBatch = BatchDetails{QStringLiteral("B%1").arg(pick(4)),
                                      {},
                                      expiries.at(pick(expiries.size())),
                                      pick(2) ? std::optional<double>(10 + pick(3)) : std::nullopt};
            a.delta = quantity();
            what = QStringLiteral("adjust new batch +%1").arg(a.delta);
            (void)adjustBatch(f.adapter(), ctx, a);
            break;
        }
        case 1: {
            BatchAdjustment a;
            a.itemId = item;
            a.batchId = batch;
            a.delta = pick(2) ? quantity() : -quantity();
            // About one adjustment in three may take the batch below zero.
            a.allowBelowZero = pick(3) == 0;
            what = QStringLiteral("adjust %1 by %2").arg(batch).arg(a.delta);
            (void)adjustBatch(f.adapter(), ctx, a);
            break;
        }
        case 2:
            what = QStringLiteral("adjustStock");
            (void)adjustStock(f.adapter(), ctx, item, pick(2) ? quantity() : -quantity(),
                              QStringLiteral("random"));
            break;
        case 3:
            what = QStringLiteral("move %1 -> %2").arg(batch, other);
            (void)moveBatchStock(f.adapter(), ctx, item, batch, other, quantity());
            break;
        case 4:
            what = QStringLiteral("assign");
            (void)assignToBatch(
                f.adapter(), ctx, item, quantity(),
                BatchDetails{QStringLiteral("A%1").arg(pick(3)), {}, expiries.at(pick(expiries.size())), {}});
            break;
        case 5:
            what = QStringLiteral("write off %1").arg(batch);
            (void)writeOffBatch(f.adapter(), ctx, item, batch);
            break;
        case 6:
            what = QStringLiteral("fix %1").arg(batch);
            (void)fixBatch(f.adapter(), ctx, item, batch);
            break;
        case 7:
            what = QStringLiteral("move all");
            (void)moveAllToNoBatch(f.adapter(), ctx, item);
            break;
        case 8: {
            // A sale saved the way the sale operation will: allocation, lines and recompute in one job.
            AllocationOptions options;
            options.mode = pick(2) ? AllocationMode::Strict : AllocationMode::Lenient;
            options.today = core::Clock::today();
            options.batchesModuleOn = true;
            SaleLine line;
            line.itemId = item;
            line.quantity = quantity();
            line.amount = line.quantity * 3.3;
            if (pick(3) == 0)
                line.batchId = batch;
            what = QStringLiteral("sale of %1").arg(line.quantity);
            (void)f.adapter().write([&](core::data::Executor& tx) -> core::Status {
                const core::Result<Allocation> split =
                    allocateBatches(tx, InventoryFixture::kBusiness, {line, line}, options);
                if (!split)
                    return split.error();
                const QString invoice = InventoryFixture::newId();
                // Invoices are saved unpaid so that case 10 has sales it can cancel later.
                core::Result<host::Rows> done = tx.execute(
                    QStringLiteral("INSERT INTO sale_invoices (id, user_id, status) VALUES (?, ?, 'unpaid')"),
                    {invoice, InventoryFixture::kBusiness});
                if (!done)
                    return done.error();
                for (const SaleLine& part : split->lines) {
                    done = tx.execute(QStringLiteral("INSERT INTO sale_invoice_items (id, user_id, "
                                                     "invoice_id, item_id, quantity, amount, batch_id) "
                                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                      {InventoryFixture::newId(), InventoryFixture::kBusiness, invoice,
                                       part.itemId, part.quantity, part.amount,
                                       part.batchId && !part.batchId->isEmpty() ? QJsonValue(*part.batchId)
                                                                                : QJsonValue()});
                    if (!done)
                        return done.error();
                }
                return recomputeItemStock(tx, InventoryFixture::kBusiness, {item}, core::Clock::timestamp());
            });
            break;
        }
        case 9: {
            what = QStringLiteral("purchase into %1").arg(batch);
            // About three purchases in four are received, and the rest are ordered.
            f.purchaseLine(item, quantity(), pick(4) ? QStringLiteral("received") : QStringLiteral("ordered"),
                           batch);
            QVERIFY(f.recompute({item}).ok());
            break;
        }
        case 10: {
            what = QStringLiteral("cancel a sale");
            const QVariant invoice =
                f.value(QStringLiteral("SELECT id FROM sale_invoices WHERE status = 'unpaid' LIMIT 1"));
            if (!invoice.isNull()) {
                support::mustQuery(
                    f.db(), QStringLiteral("UPDATE sale_invoices SET status = 'cancelled' WHERE id = ?"),
                    {invoice.toString()});
                // The cancelled invoice's lines are not looked up, so every item and the service
                // are recomputed.
                QVERIFY(f.recompute(items + services).ok());
            }
            break;
        }
        }
        trail << QStringLiteral("%1: %2 on %3").arg(step).arg(what, item.left(8));
        const QString breach = f.invariantBreach();
        // A failure message carries the seed, the failing step, the breach and the last eight
        // steps, which is enough to replay the run with KORVANE_SEED.
        QVERIFY2(breach.isEmpty(),
                 qPrintable(
                     QStringLiteral("seed %1, after %2: %3\n%4")
                         .arg(seed)
                         .arg(trail.last(), breach,
                              trail.mid(std::max<qsizetype>(0, trail.size() - 8)).join(QLatin1Char('\n')))));
    }
    QCOMPARE(f.cachedStock(services.first()), 0.0);
    // Fails a run in which no adjustment or move was ever written, for example if every such
    // operation had been refused, since the invariant would then have been checked against
    // untouched stock.
    QVERIFY2(
        f.value(QStringLiteral(
                    "SELECT COUNT(*) FROM item_history WHERE action IN ('stock_adjusted', 'batch_moved')"))
                .toInt() > 0,
        qPrintable(QStringLiteral("seed %1: no stock movement was written").arg(seed)));
}

QTEST_GUILESS_MAIN(TstStockInvariant)
#include "tst_stock_invariant.moc"

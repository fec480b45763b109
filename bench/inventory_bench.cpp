// The inventory's set-based reads and writes on a large shop: 20,000 items (400 of them services),
// 10,000 batches and 200,000 document lines (sales, purchases, credit notes, purchase returns) plus
// 20,000 stock adjustments. Compares:
// - recomputeItemStock over every item id, and the business-wide recompute, with the plain SQL aggregate
//   of the same formula (one GROUP BY over all movements, read only);
// - loadBusinessBatchStock with the plain per-batch aggregate over all movements, and with the raw read
//   of the same items, batches and movement totals it reads;
// - both recomputes with the raw UPDATE from the movement totals;
// - findItemByCode with a raw indexed barcode lookup through the same adapter.
// Prints the sizes and the ratios (goals: 1.3 for the first two, 1.5 for the lookup).

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/item_queries.h"
#include "core/inventory/stock_formula.h"
#include "host/database.h"
#include "time_collector.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Number of seeded items, ids item-00000 to item-19999. It is also the modulus of every item_id
// expression in the seed, so every line, batch and adjustment points at an existing item.
// BM_BatchStock_Load requires at least this many rows.
constexpr int kItems = 20000;
// Batch x belongs to item (2x) % 20000, so the 10,000 batches sit on the even-numbered items only,
// one each.
constexpr int kBatches = 10000;
// Together with the three counts below, these make the 200,000 document lines that main prints;
// each count is also the row count of the matching seed statement.
constexpr int kSaleLines = 100000;
constexpr int kPurchaseLines = 60000;
constexpr int kCreditLines = 20000;
constexpr int kReturnLines = 20000;
constexpr int kAdjustments = 20000;
// The user_id of every seeded row and the value bound to every ? in the benchmarks' statements.
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");

// The numbers 0 .. n-1 as a CTE named n(x).
QString numbers(int n)
{
    // Counts from 0 while x < n-1, so n rows result. For example, numbers(3) yields 0, 1 and 2.
    // The base row 0 is always present, so n of 0 or less still yields one row.
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ")
        .arg(n - 1);
}

// Seeded database shared by every benchmark through shop(). Members are destroyed in reverse order
// (adapter, db, dir), so the temporary folder outlives the database opened in it.
struct Shop
{
    QTemporaryDir dir;
    // Opened on the temporary folder, which the lambda returns by value.
    std::unique_ptr<host::Database> db;
    // Adapter over the same database. The core functions go through it, while the plain baselines
    // call db->query directly.
    std::unique_ptr<core::data::Adapter> adapter;
    // Every item id, in the seed's zero-padded form, passed whole to recomputeItemStock.
    QStringList itemIds;

    Shop()
    {
        const QString folder = dir.path();
        db = std::make_unique<host::Database>([folder](QString*) { return folder; });
        // An empty string means the schema was created; any text is fatal, so nothing is seeded
        // into a half-built schema.
        const QString error = core::data::createSchema(*db);
        if (!error.isEmpty())
            qFatal("schema: %s", qPrintable(error));
        adapter = std::make_unique<core::data::Adapter>(*db);
        // Each seed statement has exactly one ?, the user_id, so this one-element array serves all
        // of them.
        const QJsonArray business{kBusiness};
        // Any failed statement is fatal, so no benchmark ever runs on partially seeded data.
        auto run = [&](const QString& sql) {
            const host::QueryOutcome outcome = db->query(sql, business);
            if (!outcome.ok())
                qFatal("seed: %s", qPrintable(outcome.error));
        };
        // All inserts run in one transaction, committed once after the last insert.
        run(QStringLiteral("BEGIN"));
        // Every 50th item (x % 50 = 0) is a service, giving 400. opening_stock cycles 0..6 and
        // stock_quantity starts at 0. The barcode is 89 followed by x padded to 11 digits, the
        // form codeOf builds. The name number is (x * 7919) % 20000, so x = 1 is named Item 07919
        // and names do not follow id order.
        run(numbers(kItems) +
            QStringLiteral(
                "INSERT INTO items (id, user_id, name, type, opening_stock, stock_quantity, barcode, sku, "
                "is_active, "
                "purchase_price, low_stock_alert) SELECT printf('item-%05d', x), ?, printf('Item %05d', (x * "
                "7919) % 20000), "
                "CASE WHEN x % 50 = 0 THEN 'service' ELSE 'product' END, x % 7, 0, printf('89%011d', x), "
                "printf('SKU-%05d', x), 1, 1.5, 5 FROM n"));
        // batch_number repeats every 97 batches and expiry months run 1..12, so number and expiry
        // together do not identify a batch.
        run(numbers(kBatches) +
            QStringLiteral(
                "INSERT INTO item_batches (id, user_id, item_id, batch_number, expiry_date, mrp, created_at) "
                "SELECT printf('batch-%05d', x), ?, printf('item-%05d', (x * 2) % 20000), printf('B%d', x % "
                "97), "
                "printf('2027-%02d-28', 1 + x % 12), 10 + x % 5, '2026-01-01T00:00:00.000Z' FROM n"));
        // Every 20th sale invoice is cancelled, and movementsSql drops the lines of cancelled
        // invoices.
        run(numbers(20000) +
            QStringLiteral("INSERT INTO sale_invoices (id, user_id, status) SELECT printf('si-%05d', x), ?, "
                           "CASE WHEN x % 20 = 0 THEN 'cancelled' ELSE 'unpaid' END FROM n"));
        // Five lines per invoice (x % 20000), quantities 1..3. Every third line names batch ((item
        // number) / 2); for an even item number this is that item's own batch, e.g. x = 6 gives
        // item-00078 and batch-00039.
        run(numbers(kSaleLines) + QStringLiteral("INSERT INTO sale_invoice_items (id, user_id, invoice_id, "
                                                 "item_id, quantity, amount, batch_id) "
                                                 "SELECT printf('sl-%06d', x), ?, printf('si-%05d', x % "
                                                 "20000), printf('item-%05d', (x * 13) % 20000), "
                                                 "1 + x % 3, 10, CASE WHEN x % 3 = 0 THEN "
                                                 "printf('batch-%05d', ((x * 13) % 20000) / 2) END FROM n"));
        // Every tenth purchase is 'ordered'. Whether a purchase counts is left to
        // purchaseCountsCondition in movementsSql.
        run(numbers(10000) +
            QStringLiteral("INSERT INTO purchase_invoices (id, user_id, status, received_at) SELECT "
                           "printf('pi-%05d', x), ?, "
                           "CASE WHEN x % 10 = 0 THEN 'ordered' ELSE 'received' END, NULL FROM n"));
        // Six lines per purchase, quantity 5. Every ninth line has received_quantity 3, which the
        // movement read prefers over quantity through COALESCE. Even lines carry a batch.
        run(numbers(kPurchaseLines) +
            QStringLiteral(
                "INSERT INTO purchase_invoice_items (id, user_id, invoice_id, item_id, quantity, "
                "received_quantity, "
                "unit_price, discount_percent, batch_id) SELECT printf('pl-%06d', x), ?, printf('pi-%05d', x "
                "% 10000), "
                "printf('item-%05d', (x * 17) % 20000), 5, CASE WHEN x % 9 = 0 THEN 3 END, 2.5, 5, "
                "CASE WHEN x % 2 = 0 THEN printf('batch-%05d', ((x * 17) % 20000) / 2) END FROM n"));
        // Half the credit notes have reason 'return', and only those lines count as movements.
        run(numbers(5000) +
            QStringLiteral("INSERT INTO credit_notes (id, user_id, reason) SELECT printf('cn-%05d', x), ?, "
                           "CASE WHEN x % 2 = 0 THEN 'return' ELSE 'discount' END FROM n"));
        // Four lines per credit note, none with a batch.
        run(numbers(kCreditLines) +
            QStringLiteral(
                "INSERT INTO credit_note_items (id, user_id, credit_note_id, item_id, quantity, batch_id) "
                "SELECT printf('cl-%06d', x), ?, printf('cn-%05d', x % 5000), printf('item-%05d', (x * 19) % "
                "20000), 1, NULL FROM n"));
        run(numbers(5000) +
            QStringLiteral(
                "INSERT INTO purchase_returns (id, user_id) SELECT printf('pr-%05d', x), ? FROM n"));
        // Four lines per return, each subtracting 1 from its item.
        run(numbers(kReturnLines) +
            QStringLiteral(
                "INSERT INTO purchase_return_items (id, user_id, return_id, item_id, quantity, batch_id) "
                "SELECT printf('rl-%06d', x), ?, printf('pr-%05d', x % 5000), printf('item-%05d', (x * 23) % "
                "20000), 1, NULL FROM n"));
        // The stored adjustment is x % 5 - 2, in the range -2..2, read back by json_extract in
        // movementsSql.
        run(numbers(kAdjustments) +
            QStringLiteral(
                "INSERT INTO item_history (id, user_id, item_id, action, new_values, batch_id) "
                "SELECT printf('h-%06d', x), ?, printf('item-%05d', (x * 29) % 20000), 'stock_adjusted', "
                "'{\"adjustment\": ' || (x % 5 - 2) || '}', NULL FROM n"));
        run(QStringLiteral("COMMIT"));
        // Gathers table and index statistics after the load, so the query planner sees the seeded
        // sizes.
        run(QStringLiteral("ANALYZE"));
        // arg(i, 5, 10, '0') pads like printf('item-%05d'). For example, 7 becomes item-00007.
        for (int i = 0; i < kItems; ++i)
            itemIds << QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0'));
    }
};

// The function-local static seeds on first call. Every benchmark calls this before its timed loop,
// so the seeding is never timed, and all benchmarks share and change the same rows.
Shop& shop()
{
    static Shop instance;
    return instance;
}

// The movements of the formula, one row per line or adjustment: item_id, batch_id, qty.
QString movementsSql()
{
    // The purchase condition is built for alias d, the purchase header joined below.
    const QString counted = core::inventory::purchaseCountsCondition(QStringLiteral("d"));
    // Five UNION ALL branches with one ? each, so callers bind the business five times. Purchases
    // add, sales and purchase returns subtract, return credit notes add, and adjustments add their
    // signed value. json_valid keeps rows with malformed JSON out of json_extract.
    return QStringLiteral("SELECT l.item_id, l.batch_id, COALESCE(l.received_quantity, l.quantity) AS qty "
                          "FROM purchase_invoice_items l "
                          "JOIN purchase_invoices d ON d.id = l.invoice_id WHERE l.user_id = ? AND %1 "
                          "UNION ALL SELECT l.item_id, l.batch_id, -l.quantity FROM sale_invoice_items l "
                          "JOIN sale_invoices d ON d.id = l.invoice_id "
                          "WHERE l.user_id = ? AND d.status NOT IN ('cancelled', 'returned') "
                          "UNION ALL SELECT l.item_id, l.batch_id, l.quantity FROM credit_note_items l JOIN "
                          "credit_notes d ON d.id = l.credit_note_id "
                          "WHERE l.user_id = ? AND d.reason = 'return' "
                          "UNION ALL SELECT l.item_id, l.batch_id, -l.quantity FROM purchase_return_items l "
                          "WHERE l.user_id = ? "
                          "UNION ALL SELECT h.item_id, h.batch_id, json_extract(h.new_values, "
                          "'$.adjustment') FROM item_history h "
                          "WHERE h.user_id = ? AND h.action = 'stock_adjusted' AND json_valid(h.new_values)")
        .arg(counted);
}

// Read-only baseline: movement sums per item, with neither the opening stock nor any write.
void BM_Recompute_PlainAggregate(benchmark::State& state)
{
    Shop& s = shop();
    const QString sql =
        QStringLiteral("SELECT item_id, SUM(qty) AS stock FROM (%1) GROUP BY item_id").arg(movementsSql());
    for (auto _ : state) {
        const host::QueryOutcome outcome =
            s.db->query(sql, {kBusiness, kBusiness, kBusiness, kBusiness, kBusiness});
        // An empty result counts as a failure too, since the seed guarantees movements.
        if (!outcome.ok() || outcome.rows.isEmpty())
            state.SkipWithError("aggregate failed");
        benchmark::DoNotOptimize(outcome);
    }
}

// Passes all 20,000 ids, so it does the same work as the business-wide recompute but goes through
// the id-list path.
void BM_Recompute_ItemIds(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        // A false status skips the benchmark with the returned message. A fresh timestamp is taken
        // each iteration.
        const core::Status status = s.adapter->write([&](core::data::Executor& tx) {
            return core::inventory::recomputeItemStock(tx, kBusiness, s.itemIds, core::Clock::timestamp());
        });
        if (!status)
            state.SkipWithError(qPrintable(status.message()));
    }
}

void BM_Recompute_Business(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        const core::Status status = s.adapter->write([&](core::data::Executor& tx) {
            return core::inventory::recomputeBusinessStock(tx, kBusiness, core::Clock::timestamp());
        });
        if (!status)
            state.SkipWithError(qPrintable(status.message()));
    }
}

// GROUP BY treats NULL batch ids as equal, so each item's lines without a batch form one group.
void BM_BatchStock_PlainAggregate(benchmark::State& state)
{
    Shop& s = shop();
    const QString sql =
        QStringLiteral("SELECT item_id, batch_id, SUM(qty) AS on_hand FROM (%1) GROUP BY item_id, batch_id")
            .arg(movementsSql());
    for (auto _ : state) {
        const host::QueryOutcome outcome =
            s.db->query(sql, {kBusiness, kBusiness, kBusiness, kBusiness, kBusiness});
        if (!outcome.ok() || outcome.rows.isEmpty())
            state.SkipWithError("aggregate failed");
        benchmark::DoNotOptimize(outcome);
    }
}

// The raw form of what loadBusinessBatchStock reads: the business's items, batches and movement totals in
// one plain statement straight through the database service, rows left as they come.
void BM_BatchStock_RawTotals(benchmark::State& state)
{
    Shop& s = shop();
    // The three reads are tagged 1, 2 and 3 in kind and padded with NULL to eleven columns, so the
    // UNION ALL branches line up. Services are left out as in the recompute. There are three ? and
    // three bindings.
    const QString sql = QStringLiteral(
        "SELECT 1 AS kind, i.id AS c1, i.name AS c2, i.unit AS c3, i.tracking_mode AS c4, i.opening_stock AS "
        "c5, "
        "i.purchase_price AS c6, i.batch_number AS c7, i.manufacture_date AS c8, i.expiry_date AS c9, i.mrp "
        "AS "
        "c10 FROM items i WHERE i.user_id = ? AND COALESCE(i.type, '') <> 'service' "
        "UNION ALL SELECT 2, b.id, b.item_id, b.batch_number, b.manufacture_date, b.expiry_date, b.mrp, "
        "b.created_at, NULL, NULL, NULL FROM item_batches b WHERE b.user_id = ? "
        "UNION ALL SELECT 3, t.item_id, t.batch_id, t.quantity, t.purchase_value, t.purchase_quantity, NULL, "
        "NULL, NULL, NULL, NULL FROM stock_movement_totals t WHERE t.user_id = ?");
    for (auto _ : state) {
        const host::QueryOutcome outcome = s.db->query(sql, {kBusiness, kBusiness, kBusiness});
        if (!outcome.ok() || outcome.rows.isEmpty())
            state.SkipWithError("raw read failed");
        benchmark::DoNotOptimize(outcome);
    }
}

// The raw form of the recompute: one UPDATE of every product from its movement totals.
void BM_Recompute_RawTotals(benchmark::State& state)
{
    Shop& s = shop();
    // Stock is the opening stock plus the sum of quantity minus moved over the item's totals,
    // rounded to 3 decimals. A missing total counts as 0 and services are skipped. The bindings
    // follow placeholder order: timestamp, then business.
    const QString sql = QStringLiteral(
        "UPDATE items AS i SET stock_quantity = ROUND(COALESCE(i.opening_stock, 0) + COALESCE((SELECT "
        "SUM(t.quantity - t.moved) FROM stock_movement_totals t WHERE t.user_id = i.user_id AND t.item_id = "
        "i.id), 0), 3), updated_at = ? WHERE i.user_id = ? AND COALESCE(i.type, '') <> 'service'");
    for (auto _ : state) {
        // The update and its commit are timed together in a transaction that takes the write lock
        // at once.
        s.db->query(QStringLiteral("BEGIN IMMEDIATE"));
        const host::QueryOutcome outcome = s.db->query(sql, {core::Clock::timestamp(), kBusiness});
        s.db->query(QStringLiteral("COMMIT"));
        if (!outcome.ok())
            state.SkipWithError("raw recompute failed");
    }
}

void BM_BatchStock_Load(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        auto rows = core::inventory::loadBusinessBatchStock(*s.adapter, kBusiness);
        // Fewer rows than there are items counts as a failed load.
        if (!rows || rows->size() < kItems)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(rows);
    }
}

// Each timed iteration does this many lookups, so the reported time is for 1000 codes.
constexpr int kLookups = 1000;

QString codeOf(int i)
{
    // Takes (i * 7) % 20000 padded to 11 digits after 89. For example, i = 3 gives 8900000000021,
    // the barcode of item-00021, so every lookup should find a row.
    return QStringLiteral("89%1").arg((i * 7) % kItems, 11, 10, QLatin1Char('0'));
}

void BM_Lookup_RawIndexed(benchmark::State& state)
{
    Shop& s = shop();
    // Raw baseline through the same adapter, so the ratio shows only the cost added by
    // findItemByCode.
    const QString sql = QStringLiteral("SELECT * FROM items WHERE user_id = ? AND barcode = ? LIMIT 1");
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            auto row = s.adapter->get(sql, {kBusiness, codeOf(i)});
            // Both a failed query and a missing row stop the benchmark.
            if (!row || !*row)
                state.SkipWithError("lookup failed");
            benchmark::DoNotOptimize(row);
        }
    }
}

void BM_Lookup_FindItemByCode(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            auto row = core::inventory::findItemByCode(*s.adapter, kBusiness, codeOf(i));
            if (!row || !*row)
                state.SkipWithError("lookup failed");
            benchmark::DoNotOptimize(row);
        }
    }
}

// Without interleaving the benchmarks run in this order, each for at least 2 seconds. The
// recomputes rewrite stock_quantity, but none of the reads here depend on it.
BENCHMARK(BM_Recompute_PlainAggregate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Recompute_ItemIds)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Recompute_Business)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BatchStock_PlainAggregate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BatchStock_Load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BatchStock_RawTotals)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Recompute_RawTotals)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Lookup_RawIndexed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Lookup_FindItemByCode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Consumes the benchmark flags from argc/argv before the run.
    benchmark::Initialize(&argc, argv);
    // Collects each benchmark's time by name, which main then looks up for the ratios.
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The document line total is the sum of the four line counts, 200,000.
    std::printf("Sizes: %d items, %d batches, %d document lines (%d sale, %d purchase, %d credit note, %d "
                "purchase return), "
                "%d adjustments\n",
                kItems, kBatches, kSaleLines + kPurchaseLines + kCreditLines + kReturnLines, kSaleLines,
                kPurchaseLines, kCreditLines, kReturnLines, kAdjustments);
    // Prints nothing when either side is missing (e.g. filtered out on the command line) or the
    // base time is not positive, which also rules out division by zero. For example, 13 ms against
    // 10 ms prints ratio 1.30.
    const auto ratio = [&](const char* what, const char* ours, const char* base, double goal) {
        const auto a = reporter.times.find(ours);
        const auto b = reporter.times.find(base);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            return;
        std::printf("%s: %.2f ms against %.2f ms, ratio %.2f (goal %.1f)\n", what, a->second, b->second,
                    a->second / b->second, goal);
    };
    // The id-list and business-wide recomputes are both set against the read-only aggregate. They
    // also write, so this ratio includes the write cost.
    ratio("recomputeItemStock, all item ids", "BM_Recompute_ItemIds", "BM_Recompute_PlainAggregate", 1.3);
    ratio("recompute, whole business", "BM_Recompute_Business", "BM_Recompute_PlainAggregate", 1.3);
    ratio("loadBatchStock, whole business", "BM_BatchStock_Load", "BM_BatchStock_PlainAggregate", 1.3);
    // The same recomputes against a raw UPDATE, which also writes.
    ratio("recomputeItemStock, all item ids, against the raw UPDATE from the totals", "BM_Recompute_ItemIds",
          "BM_Recompute_RawTotals", 1.3);
    ratio("recompute, whole business, against the raw UPDATE from the totals", "BM_Recompute_Business",
          "BM_Recompute_RawTotals", 1.3);
    ratio("loadBatchStock, whole business, against the raw read of the totals", "BM_BatchStock_Load",
          "BM_BatchStock_RawTotals", 1.3);
    // The lookup has a looser goal, 1.5.
    ratio("findItemByCode, 1000 codes", "BM_Lookup_FindItemByCode", "BM_Lookup_RawIndexed", 1.5);
    return 0;
}

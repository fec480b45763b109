// The items list of a shop with 100,000 active items (and a second business of 20,000 that shares the
// file), read the way the list reads it: a window of 50 rows at row 0 and at row 99,000.
// - ItemWindow_First: the first window (no key needed).
// - ItemWindow_DeepByKey: the window at row 99,000, starting at its anchor key (by key).
// - ItemWindow_DeepByOffset: the same window by LIMIT/OFFSET, the old way, for comparison.
// - ItemList_Anchors / ItemList_Count: what one run of the list costs before any window is read (the
//   anchors only when a window is reached by a jump).
// Prints the sizes and the ratio of the deep keyed window to the first (goal 1.2).

#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/inventory/item_queries.h"
#include "host/database.h"
#include "time_collector.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kItems = 100000;
constexpr int kOtherItems = 20000;
constexpr int kWindow = 50;
constexpr int kDeepRow = 99000;
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");
const QString kOther = QStringLiteral("9f1d2e3c-4b5a-4c6d-8e7f-0a1b2c3d4e5f");

struct Shop
{
    QTemporaryDir dir;
    std::unique_ptr<host::Database> db;
    std::unique_ptr<core::data::Adapter> adapter;
    core::data::KeyedListQuery list;
    QVariantList deepAnchor;

    Shop()
    {
        const QString folder = dir.path();
        db = std::make_unique<host::Database>([folder](QString*) { return folder; });
        const QString error = core::data::createSchema(*db);
        if (!error.isEmpty())
            qFatal("schema: %s", qPrintable(error));
        adapter = std::make_unique<core::data::Adapter>(*db);
        auto run = [&](const QString& sql, const QJsonArray& params = {}) {
            const host::QueryOutcome outcome = db->query(sql, params);
            if (!outcome.ok())
                qFatal("seed: %s", qPrintable(outcome.error));
            return outcome;
        };
        // Names in an order unrelated to the rows' storage order; every tenth name is shared by two
        // items, so the id has to break ties.
        const QString insert = QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
            "INSERT INTO items (id, user_id, name, sku, type, unit, sale_price, stock_quantity, "
            "low_stock_alert, "
            "opening_stock, is_active, created_at, updated_at) "
            "SELECT lower(hex(randomblob(16))), ?, printf('Item %06d', ((x * 7919) % ?) / "
            "CASE WHEN x % 10 = 0 THEN 2 ELSE 1 END), printf('SKU-%06d', x), "
            "CASE WHEN x % 50 = 0 THEN 'service' ELSE 'product' END, 'pcs', 9.5, x % 40, 5, 0, 1, "
            "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM n");
        run(QStringLiteral("BEGIN"));
        run(insert, {kItems - 1, kBusiness, kItems});
        run(insert, {kOtherItems - 1, kOther, kOtherItems});
        run(QStringLiteral("COMMIT"));
        run(QStringLiteral("ANALYZE"));

        core::inventory::ItemFilter filter;
        filter.isActive = true;
        list = core::inventory::itemListKeyedQuery(kBusiness, filter);
        const core::data::SqlQuery anchors = list.anchors(kWindow);
        const host::QueryOutcome read = run(anchors.sql, anchors.params);
        if (read.rows.size() <= kDeepRow / kWindow)
            qFatal("too few anchors");
        deepAnchor = list.keyOf(read.rows.at(kDeepRow / kWindow));
    }
};

Shop& shop()
{
    static Shop instance;
    return instance;
}

void readWindow(benchmark::State& state, const core::data::SqlQuery& query)
{
    Shop& s = shop();
    for (auto _ : state) {
        core::Result<host::Rows> rows = s.adapter->getAll(query.sql, query.params);
        if (!rows || rows->size() != kWindow)
            state.SkipWithError("window failed");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_ItemWindow_First(benchmark::State& state)
{
    readWindow(state, shop().list.offsetWindow(kWindow, 0));
}

void BM_ItemWindow_DeepByKey(benchmark::State& state)
{
    readWindow(state, shop().list.windowFrom(shop().deepAnchor, true, kWindow));
}

void BM_ItemWindow_DeepByOffset(benchmark::State& state)
{
    readWindow(state, shop().list.offsetWindow(kWindow, kDeepRow));
}

void BM_ItemList_Anchors(benchmark::State& state)
{
    Shop& s = shop();
    const core::data::SqlQuery query = s.list.anchors(kWindow);
    for (auto _ : state) {
        core::Result<host::Rows> rows = s.adapter->getAll(query.sql, query.params);
        if (!rows || rows->size() != kItems / kWindow)
            state.SkipWithError("anchors failed");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_ItemList_Count(benchmark::State& state)
{
    Shop& s = shop();
    const core::data::SqlQuery query = s.list.count();
    for (auto _ : state) {
        auto row = s.adapter->get(query.sql, query.params);
        if (!row || !*row || (**row).value(u"count").toInt() != kItems)
            state.SkipWithError("count failed");
        benchmark::DoNotOptimize(row);
    }
}

BENCHMARK(BM_ItemWindow_First)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ItemWindow_DeepByKey)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ItemWindow_DeepByOffset)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ItemList_Anchors)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ItemList_Count)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("Sizes: %d active items of the business (window %d rows at row 0 and row %d), %d items of a "
                "second business\n",
                kItems, kWindow, kDeepRow, kOtherItems);
    const auto ratio = [&](const char* what, const char* ours, const char* base, double goal) {
        const auto a = reporter.times.find(ours);
        const auto b = reporter.times.find(base);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            return;
        std::printf(
            "%s: %.1f us against %.1f us, ratio %.2f%s\n", what, a->second, b->second, a->second / b->second,
            goal > 0 ? (std::string(" (goal ") + std::to_string(goal).substr(0, 3) + ")").c_str() : "");
    };
    ratio("window at row 99,000 by key / window at row 0", "BM_ItemWindow_DeepByKey", "BM_ItemWindow_First",
          1.2);
    ratio("window at row 99,000 by OFFSET / window at row 0", "BM_ItemWindow_DeepByOffset",
          "BM_ItemWindow_First", 0);
    return 0;
}

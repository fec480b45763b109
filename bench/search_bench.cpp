// What the search rule costs: every search folds the stored text through search_fold() (ICU for text that
// is not plain ASCII) where the older searches compared the raw column with LIKE.
// A shop with 100,000 parties (a third with names in Cyrillic, a third with accents) and a second business
// of 20,000 sharing the file; each search reads the whole filtered list.
// - PartySearch_Rule: the party list's search by the rule (customersQuery).
// - PartySearch_RawLike: the same list by `name LIKE ?` on the raw column, the older way, for comparison.
// - ItemSearch_StoredKey / ItemSearch_FoldEveryRow: the item list's search over 100,000 items through the
//   folded name stored on each item, against folding every name while searching.
// Prints the ratios.

#include "core/data/schema.h"
#include "core/i18n/search_fold.h"
#include "core/inventory/item_queries.h"
#include "core/sales/party_queries.h"
#include "host/database.h"
#include "time_collector.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kOtherRows = 20000;
const QString kBusiness = QStringLiteral("2c4e6a8b-0d1f-4a3c-9e5b-7d9f1b3d5f7a");
const QString kOther = QStringLiteral("6e8a0c2e-4f6b-4d8f-8a1c-3e5a7c9e1b3d");
const QString kTyped = QStringLiteral("КЛИЕНТ 0042"); // finds Cyrillic names holding "0042"

struct Shop
{
    QTemporaryDir dir;
    std::unique_ptr<host::Database> db;
    int found = 0; // how many parties (and items) the typed text finds

    Shop()
    {
        const QString folder = dir.path();
        db = std::make_unique<host::Database>([folder](QString*) { return folder; });
        const QString error = core::data::createSchema(*db);
        if (!error.isEmpty())
            qFatal("schema: %s", qPrintable(error));
        auto run = [&](const QString& sql, const QJsonArray& params = {}) {
            const host::QueryOutcome outcome = db->query(sql, params);
            if (!outcome.ok())
                qFatal("seed: %s", qPrintable(outcome.error));
            return outcome;
        };
        const QString name = QStringLiteral("CASE x % 3 WHEN 0 THEN printf('Customer %06d', x) "
                                            "WHEN 1 THEN printf('Клиент %06d', x) "
                                            "ELSE printf('Café Société %06d', x) END");
        const QString parties =
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                           "INSERT INTO customers (id, user_id, name, type, is_active, current_balance) "
                           "SELECT lower(hex(randomblob(16))), ?, %1, 'customer', 1, 0 FROM n")
                .arg(name);
        const QString items =
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                           "INSERT INTO items (id, user_id, name, name_fold, type, is_active) "
                           "SELECT lower(hex(randomblob(16))), ?, %1, search_fold(%1), 'product', 1 FROM n")
                .arg(name);
        run(QStringLiteral("BEGIN"));
        run(parties, {kRows - 1, kBusiness});
        run(parties, {kOtherRows - 1, kOther});
        run(items, {kRows - 1, kBusiness});
        run(QStringLiteral("COMMIT"));
        run(QStringLiteral("ANALYZE"));
        found = run(QStringLiteral("SELECT COUNT(*) AS n FROM customers WHERE user_id = ? AND name LIKE ?"),
                    {kBusiness, QStringLiteral("%Клиент 0042%")})
                    .rows.value(0)
                    .value(u"n")
                    .toInt();
        if (found == 0)
            qFatal("the typed text finds nothing");
    }
};

Shop& shop()
{
    static Shop instance;
    return instance;
}

void readAll(benchmark::State& state, const QString& sql, const QJsonArray& params)
{
    Shop& s = shop();
    for (auto _ : state) {
        const host::QueryOutcome rows = s.db->query(sql, params);
        if (!rows.ok() || rows.rows.size() != s.found)
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_PartySearch_Rule(benchmark::State& state)
{
    const core::data::SqlQuery query = core::sales::customersQuery(kBusiness, {.search = kTyped});
    readAll(state, query.sql, query.params);
}

void BM_PartySearch_RawLike(benchmark::State& state)
{
    // The raw column matched by LIKE finds the same rows only because the pattern is typed as stored.
    readAll(state,
            QStringLiteral("SELECT * FROM customers WHERE user_id = ? AND name LIKE ? ESCAPE '\\' "
                           "ORDER BY name, id"),
            {kBusiness, QStringLiteral("%Клиент 0042%")});
}

void BM_ItemSearch_StoredKey(benchmark::State& state)
{
    core::inventory::ItemFilter filter;
    filter.search = kTyped;
    const core::data::SqlQuery query = core::inventory::itemListQuery(kBusiness, filter);
    readAll(state, query.sql, query.params);
}

void BM_ItemSearch_FoldEveryRow(benchmark::State& state)
{
    readAll(state,
            QStringLiteral("SELECT * FROM items i WHERE i.user_id = ? AND search_fold(i.name) LIKE ? "
                           "ORDER BY i.name, i.id"),
            {kBusiness, core::i18n::containsPattern(kTyped)});
}

BENCHMARK(BM_PartySearch_Rule)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PartySearch_RawLike)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ItemSearch_StoredKey)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ItemSearch_FoldEveryRow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("Sizes: %d parties and %d items of the business, %d parties of a second business; the search "
                "finds %d of each\n",
                kRows, kRows, kOtherRows, shop().found);
    const auto ratio = [&](const char* what, const char* ours, const char* base) {
        const auto a = reporter.times.find(ours);
        const auto b = reporter.times.find(base);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            return;
        std::printf("%s: %.2f ms against %.2f ms, ratio %.2f\n", what, a->second, b->second,
                    a->second / b->second);
    };
    ratio("party search by the rule / raw LIKE", "BM_PartySearch_Rule", "BM_PartySearch_RawLike");
    ratio("item search by the stored key / folding every name", "BM_ItemSearch_StoredKey",
          "BM_ItemSearch_FoldEveryRow");
    return 0;
}

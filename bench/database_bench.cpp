// The database service against raw sqlite3 calls doing the same work on the same kind of file: insert
// 10,000 invoice-line rows in one transaction, then read them all back as rows. Prints both figures and
// the service's cost as a ratio of the raw one.

#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "host/database.h"
#include "time_collector.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <vector>

namespace {

// Row count for every table fill below; the select benchmarks check the read-back count against
// it, and main prints it beside the insert and select times.
constexpr int kRows = 10000;

// Sixteen placeholders in column order. rawInsert binds positionally in this order, and each
// lineParams array lists its values in the same order, so quantity is the eighth value on both
// paths.
const char* const kInsert =
    "INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_id, item_name, description, batch_number, "
    "quantity, unit, unit_price, mrp, discount_percent, tax_percent, amount, batch_id, expiry_date) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Ordering by rowid returns rows in insertion order, so both select paths read the same rows in
// the same sequence.
const char* const kSelect = "SELECT * FROM sale_invoice_items ORDER BY rowid";

// One row kept as plain strings and doubles, so the raw path binds values with no conversion
// during the timed loop.
struct Line
{
    // All rows share one user; id, invoice, item and batchId are fresh UUIDs per row, so they
    // differ between processes but stay fixed within one run.
    std::string id, user, invoice, item, name, description, batch, unit, batchId, expiry;
    double quantity, price, mrp, discount, tax, amount;
};

const std::vector<Line>& lines()
{
    // Built once on first call and reused by every benchmark. For i = 100: name suffix 100 % 97 =
    // 3, batch B1000, expiry 2027-02-15, quantity 3, discount 0, and an empty description because
    // 100 % 3 is 1.
    static const std::vector<Line> all = [] {
        std::vector<Line> v;
        v.reserve(kRows);
        const std::string user = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); };
        char name[64];
        char batch[16];
        char expiry[16];
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(name, sizeof name, "Paracetamol 500 mg tablets %d", i % 97);
            std::snprintf(batch, sizeof batch, "B%d", 1000 + i % 50);
            std::snprintf(expiry, sizeof expiry, "2027-%02d-15", 1 + i % 9);
            Line line;
            line.id = uuid();
            line.user = user;
            line.invoice = uuid();
            line.item = uuid();
            line.name = name;
            line.description = i % 3 ? "" : "Strip of 10";
            line.batch = batch;
            line.unit = "strip";
            line.batchId = uuid();
            line.expiry = expiry;
            line.quantity = 1 + i % 7;
            line.price = 12.5 + i % 40;
            line.mrp = 15.0 + i % 40;
            line.discount = (i % 4) * 2.5;
            line.tax = 12.0;
            line.amount = 37.25 + i;
            v.push_back(std::move(line));
        }
        return v;
    }();
    return all;
}

const std::vector<QJsonArray>& lineParams()
{
    // The same lines converted once into JSON arrays in kInsert's column order. The service
    // benchmarks call this before timing, so this conversion is never measured.
    static const std::vector<QJsonArray> all = [] {
        std::vector<QJsonArray> v;
        v.reserve(kRows);
        auto s = [](const std::string& text) { return QString::fromStdString(text); };
        for (const Line& l : lines()) {
            v.push_back(QJsonArray{s(l.id), s(l.user), s(l.invoice), s(l.item), s(l.name), s(l.description),
                                   s(l.batch), l.quantity, s(l.unit), l.price, l.mrp, l.discount, l.tax,
                                   l.amount, s(l.batchId), s(l.expiry)});
        }
        return v;
    }();
    return all;
}

// A fresh file with the application's schema, opened with the service's connection settings.
struct Fixture
{
    QTemporaryDir dir;
    // Declared after dir so dir is built first; the lambda reads dir.path(). In reverse order, the
    // service is destroyed before the directory is removed.
    host::Database service{[this](QString*) { return dir.path(); }};

    // Each fixture starts from a fresh temporary directory with empty tables.
    Fixture() { core::data::createSchema(service); }
    // The raw connection opens this file. BM_Select_Raw fills it through the service and reads it
    // raw, so its row-count check fails if the two do not reach the same file.
    std::string path() const { return QDir(dir.path()).filePath(QStringLiteral("korvane.db")).toStdString(); }
};

sqlite3* openRaw(const std::string& path)
{
    sqlite3* db = nullptr;
    // NOMUTEX: the connection is used from one thread only. No return value here or below is
    // checked.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Waits up to 5000 ms on a locked database instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;", nullptr,
                 nullptr, nullptr);
    return db;
}

void rawInsert(sqlite3* db)
{
    // BEGIN IMMEDIATE takes the write lock at the start, so all 10,000 rows go in one transaction
    // with one commit.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    for (const Line& l : lines()) {
        // Restarts at 0 for each row. Each text or real call pre-increments it, so binds land on
        // parameters 1 to 16 in the order written. The built-in comma operator sequences the calls
        // left to right, so this order must match kInsert.
        int i = 0;
        auto text = [&](const std::string& v) {
            // SQLITE_TRANSIENT makes sqlite3 copy each string during bind.
            sqlite3_bind_text(st, ++i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        };
        auto real = [&](double v) { sqlite3_bind_double(st, ++i, v); };
        text(l.id), text(l.user), text(l.invoice), text(l.item), text(l.name), text(l.description),
            text(l.batch);
        real(l.quantity), text(l.unit), real(l.price), real(l.mrp), real(l.discount), real(l.tax),
            real(l.amount);
        text(l.batchId), text(l.expiry);
        sqlite3_step(st);
        // Reset readies the statement for the next row; the old bindings stay but are all
        // overwritten.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// What raw code would hold a row in: column names and typed values.
using RawValue = std::variant<std::monostate, sqlite3_int64, double, std::string>;
struct RawRow
{
    // One column-name list shared by every row, so each row adds only a pointer copy, not its own
    // names.
    std::shared_ptr<const std::vector<std::string>> names;
    std::vector<RawValue> values;
};

std::vector<RawRow> rawSelect(sqlite3* db)
{
    std::vector<RawRow> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    auto names = std::make_shared<std::vector<std::string>>();
    for (int c = 0; c < columns; ++c)
        names->emplace_back(sqlite3_column_name(st, c));
    while (sqlite3_step(st) == SQLITE_ROW) {
        RawRow row{names, {}};
        row.values.reserve(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            // The type is taken per value, so one column can yield different alternatives in
            // different rows. NULL and BLOB both fall to the empty alternative.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row.values.emplace_back(sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                row.values.emplace_back(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                // Copied with the explicit byte count from sqlite3_column_bytes, not read up to a
                // terminator.
                row.values.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                    std::size_t(sqlite3_column_bytes(st, c))));
                break;
            default:
                row.values.emplace_back();
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

void serviceInsert(host::Database& db)
{
    // Lives until the function returns, spanning BEGIN through COMMIT.
    host::Database::WriteTurn turn(db);
    db.query(QStringLiteral("BEGIN IMMEDIATE"));
    const QString insert = QString::fromLatin1(kInsert);
    for (const QJsonArray& params : lineParams())
        db.query(insert, params);
    db.query(QStringLiteral("COMMIT"));
}

void BM_Insert_Raw(benchmark::State& state)
{
    // Builds the static rows before the first timed iteration.
    lines();
    for (auto _ : state) {
        // Creating the fixture and opening the connection are untimed, as are closing and deleting
        // afterwards. Only the 10,000 inserts and the commit are measured.
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        sqlite3* db = openRaw(fixture->path());
        state.ResumeTiming();
        rawInsert(db);
        state.PauseTiming();
        sqlite3_close_v2(db);
        fixture.reset();
        state.ResumeTiming();
    }
}

void BM_Insert_Service(benchmark::State& state)
{
    // Builds the JSON parameters before timing, so the timed part is the service's own per-row
    // work.
    lineParams();
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<Fixture>();
        state.ResumeTiming();
        serviceInsert(fixture->service);
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
    }
}

void BM_Select_Raw(benchmark::State& state)
{
    Fixture fixture;
    // Filled once, outside the loop; every iteration rereads the same 10,000 rows.
    serviceInsert(fixture.service);
    sqlite3* db = openRaw(fixture.path());
    for (auto _ : state) {
        auto rows = rawSelect(db);
        // A wrong count marks the run as failed, but the loop still completes.
        if (rows.size() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close_v2(db);
}

void BM_Select_Service(benchmark::State& state)
{
    Fixture fixture;
    serviceInsert(fixture.service);
    const QString select = QString::fromLatin1(kSelect);
    for (auto _ : state) {
        host::QueryOutcome outcome = fixture.service.query(select);
        if (outcome.rows.size() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(outcome);
    }
}

// One business operation's worth of work, as a sale would do it: read a figure, write 20 lines and
// update the figure, in one transaction. Through the shared write routine, and through raw sqlite3.
constexpr int kJobLines = 20;
// The key is both id and user_id; the jobs use the seeded item 'i' of user 'u'.
const char* const kJobRead = "SELECT stock_quantity FROM items WHERE id = ? AND user_id = ?";
const char* const kJobUpdate = "UPDATE items SET stock_quantity = ? WHERE id = ? AND user_id = ?";

void BM_Job_Raw(benchmark::State& state)
{
    Fixture fixture;
    // The seeded stock starts at 0, and each iteration writes stock − 20, so it goes 0, −20, −40
    // and so on.
    fixture.service.query(QStringLiteral("INSERT INTO items (id, user_id, name, stock_quantity) VALUES ('i', 'u', 'Tea', 0)"));
    sqlite3* db = openRaw(fixture.path());
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    // All three statements are prepared once, outside the timed loop; each iteration only binds,
    // steps and resets.
    sqlite3_prepare_v3(db, kJobRead, -1, SQLITE_PREPARE_PERSISTENT, &read, nullptr);
    sqlite3_prepare_v3(db, kJobUpdate, -1, SQLITE_PREPARE_PERSISTENT, &update, nullptr);
    sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr);
    std::size_t next = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(read, 1, "i", 1, SQLITE_STATIC);
        sqlite3_bind_text(read, 2, "u", 1, SQLITE_STATIC);
        sqlite3_step(read);
        const double stock = sqlite3_column_double(read, 0);
        sqlite3_reset(read);
        for (int k = 0; k < kJobLines; ++k) {
            // next carries on across iterations, so the source lines cycle through all 10,000 and
            // wrap.
            const Line& l = lines()[next++ % lines().size()];
            // Adds the running count to the id. The first insert uses lines()[0].id + "1", the
            // 21st uses lines()[20].id + "21", and after wrapping the growing suffix keeps each id
            // distinct.
            const std::string id = l.id + std::to_string(next);
            int i = 0;
            auto text = [&](const std::string& v) { sqlite3_bind_text(insert, ++i, v.data(), int(v.size()), SQLITE_TRANSIENT); };
            auto real = [&](double v) { sqlite3_bind_double(insert, ++i, v); };
            text(id), text(l.user), text(l.invoice), text(l.item), text(l.name), text(l.description), text(l.batch);
            real(l.quantity), text(l.unit), real(l.price), real(l.mrp), real(l.discount), real(l.tax), real(l.amount);
            text(l.batchId), text(l.expiry);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_bind_double(update, 1, stock - kJobLines);
        sqlite3_bind_text(update, 2, "i", 1, SQLITE_STATIC);
        sqlite3_bind_text(update, 3, "u", 1, SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
}

void BM_Job_Service(benchmark::State& state)
{
    Fixture fixture;
    fixture.service.query(QStringLiteral("INSERT INTO items (id, user_id, name, stock_quantity) VALUES ('i', 'u', 'Tea', 0)"));
    core::data::Adapter adapter(fixture.service);
    const QString read = QString::fromLatin1(kJobRead);
    const QString update = QString::fromLatin1(kJobUpdate);
    const QString insert = QString::fromLatin1(kInsert);
    const QJsonArray key{QStringLiteral("i"), QStringLiteral("u")};
    std::size_t next = 0;
    for (auto _ : state) {
        // The read, 20 inserts and update run inside one adapter.write callback. Any Error
        // returned ends the callback early and comes back as done.
        const core::Status done = adapter.write([&](core::data::Executor& tx) -> core::Status {
            const auto row = tx.get(read, key);
            // Fails if the query errs or finds no row.
            if (!row || !row->has_value())
                return core::Error{QStringLiteral("no item")};
            const double stock = (*row)->at(0).toDouble();
            for (int k = 0; k < kJobLines; ++k) {
                // Copied, so the shared parameter array stays unchanged; the id scheme matches the
                // raw job's.
                QJsonArray params = lineParams()[next % lineParams().size()];
                params[0] = QString(params[0].toString() + QString::number(++next));
                if (!tx.execute(insert, params))
                    return core::Error{QStringLiteral("insert failed")};
            }
            return tx.execute(update, {stock - kJobLines, QStringLiteral("i"), QStringLiteral("u")})
                       ? core::Status()
                       : core::Status(core::Error{QStringLiteral("update failed")});
        });
        // Records an error but keeps iterating.
        if (!done)
            state.SkipWithError(qPrintable(done.message()));
    }
}

// The latency of a small read (p95 of many), idle and while a long write job holds the write turn.
struct ReadLatency
{
    // Both values are in microseconds.
    double idleP95 = 0;
    double busyP95 = 0;
};

// Takes the samples by value, so sorting does not reorder the caller's vector.
double p95(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    // Index floor((n − 1) × 0.95). For 2000 samples, 1999 × 0.95 = 1899.05 gives index 1899, the
    // 1900th smallest. An empty set gives 0.
    return samples.empty() ? 0 : samples[std::size_t(double(samples.size() - 1) * 0.95)];
}

ReadLatency measureReadLatency()
{
    // With 10,000 rows loaded, the reads use the ids of the first 2000 lines, since i % 10000
    // never wraps here.
    constexpr int kReads = 2000;
    Fixture fixture;
    serviceInsert(fixture.service);
    core::data::Adapter adapter(fixture.service);
    const QString read = QStringLiteral("SELECT quantity, amount FROM sale_invoice_items WHERE id = ?");
    const auto sample = [&] {
        std::vector<double> took;
        took.reserve(kReads);
        for (int i = 0; i < kReads; ++i) {
            const QString id = QString::fromStdString(lines()[std::size_t(i) % lines().size()].id);
            const auto start = std::chrono::steady_clock::now();
            const auto rows = adapter.getAll(read, {id});
            // Each read is timed on its own with the steady clock, in microseconds.
            took.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            benchmark::DoNotOptimize(rows);
        }
        return took;
    };
    ReadLatency latency;
    latency.idleP95 = p95(sample());

    std::atomic<bool> inside = false;
    std::atomic<bool> stop = false;
    // The writer stays inside one write callback, inserting rows with ids 'long-0', 'long-1' and
    // so on until stop. Insert results are ignored.
    std::thread writer([&] {
        adapter.write([&](core::data::Executor& tx) -> core::Status {
            inside = true;
            const QString insert = QString::fromLatin1(kInsert);
            for (std::size_t n = 0; !stop; ++n) {
                QJsonArray params = lineParams()[n % lineParams().size()];
                params[0] = QString(QStringLiteral("long-") + QString::number(n));
                tx.execute(insert, params);
            }
            return core::Status();
        });
    });
    // The busy sample starts only once the writer is inside its callback.
    while (!inside)
        std::this_thread::yield();
    latency.busyP95 = p95(sample());
    // After sampling, stop lets the writer's loop end so its callback returns; join waits for the
    // thread.
    stop = true;
    writer.join();
    return latency;
}

// Each benchmark runs for at least 2 seconds of measured time; the job benchmarks run first.
BENCHMARK(BM_Job_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Job_Service)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Insert_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Insert_Service)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Select_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Select_Service)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Gathers each benchmark's time by name, which main reads after the run.
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* work : {"Insert", "Select"}) {
        const auto raw = reporter.times.find(std::string("BM_") + work + "_Raw");
        const auto service = reporter.times.find(std::string("BM_") + work + "_Service");
        // Skips a pair when either side did not run, for example when excluded by a filter, or
        // when the raw time is not positive.
        if (raw == reporter.times.end() || service == reporter.times.end() || raw->second <= 0)
            continue;
        std::printf("%s %d rows: raw %.2f ms, service %.2f ms, ratio %.2f\n", work, kRows, raw->second,
                    service->second, service->second / raw->second);
    }
    // Sums insert and select time for one kind; a benchmark that did not run counts as 0.
    const auto total = [&](const char* kind) {
        double sum = 0;
        for (const char* work : {"Insert", "Select"}) {
            const auto it = reporter.times.find(std::string("BM_") + work + "_" + kind);
            sum += it == reporter.times.end() ? 0 : it->second;
        }
        return sum;
    };
    if (total("Raw") > 0)
        std::printf("Insert then select: raw %.2f ms, service %.2f ms, ratio %.2f\n", total("Raw"),
                    total("Service"), total("Service") / total("Raw"));
    const auto rawJob = reporter.times.find("BM_Job_Raw");
    const auto serviceJob = reporter.times.find("BM_Job_Service");
    if (rawJob != reporter.times.end() && serviceJob != reporter.times.end() && rawJob->second > 0)
        std::printf("Write job (1 read, %d inserts, 1 update): raw %.3f ms, shared routine %.3f ms, ratio %.2f "
                    "(goal <= 1.2)\n",
                    kJobLines, rawJob->second, serviceJob->second, serviceJob->second / rawJob->second);
    // Runs after the benchmarks and outside the framework, so it runs regardless of any benchmark
    // filter. The ratio prints as 0 when the idle p95 is 0.
    const ReadLatency latency = measureReadLatency();
    std::printf("Read p95: idle %.1f us, during a long write job %.1f us, ratio %.2f (goal <= 2)\n", latency.idleP95,
                latency.busyP95, latency.idleP95 > 0 ? latency.busyP95 / latency.idleP95 : 0.0);
    return 0;
}

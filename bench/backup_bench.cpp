// Backup and restore of a database with 1,000,000 invoice lines. The floor is raw sqlite3 copying the
// same rows to a file as JSON-like text (no escaping, no indentation); the backup is measured against it
// in MB/s of file written, and the restore in MB/s of file read back. The peak memory the backup adds is
// measured for a tenth of the rows and for all of them: a streaming writer adds the same amount to both.

#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/safety/backup_restore.h"
#include "core/safety/backup_writer.h"
#include "host/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

constexpr int kLines = 1000000;
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");

// The resident memory of this process, in kilobytes.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Samples the resident memory while `work` runs; answers the most it rose above the start.
template <typename Work> long peakGrowthKb(Work work)
{
    const long base = residentKb();
    std::atomic<bool> done{false};
    std::atomic<long> peak{base};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), residentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    work();
    done = true;
    sampler.join();
    return std::max(0L, peak.load() - base);
}

struct Database
{
    QTemporaryDir dir;
    host::Database service{[this](QString*) { return dir.path(); }};
    std::unique_ptr<core::data::Adapter> adapter;

    explicit Database(int lines)
    {
        core::data::createSchema(service);
        adapter = std::make_unique<core::data::Adapter>(service);
        sqlite3* db = nullptr;
        sqlite3_open(path().c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_id, item_name, description, "
            "batch_number, quantity, unit, unit_price, mrp, discount_percent, tax_percent, amount, "
            "batch_id, expiry_date) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            -1, &st, nullptr);
        const std::string user = kBusiness.toStdString();
        char text[96];
        for (int i = 0; i < lines; ++i) {
            auto bindText = [&](int column, const std::string& value) {
                sqlite3_bind_text(st, column, value.data(), int(value.size()), SQLITE_TRANSIENT);
            };
            bindText(1, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
            bindText(2, user);
            std::snprintf(text, sizeof text, "inv-%08d", i / 5);
            bindText(3, text);
            std::snprintf(text, sizeof text, "item-%05d", i % 5000);
            bindText(4, text);
            std::snprintf(text, sizeof text, "Paracetamol 500 mg tablets %d", i % 97);
            bindText(5, text);
            bindText(6, i % 3 ? "" : "Strip of 10, \"cool\" place");
            std::snprintf(text, sizeof text, "B%d", 1000 + i % 50);
            bindText(7, text);
            sqlite3_bind_double(st, 8, 1 + i % 7);
            bindText(9, "strip");
            sqlite3_bind_double(st, 10, 12.5 + i % 40);
            sqlite3_bind_double(st, 11, 15.0 + i % 40);
            sqlite3_bind_double(st, 12, (i % 4) * 2.5);
            sqlite3_bind_double(st, 13, 12.0);
            sqlite3_bind_double(st, 14, 37.25 + i);
            std::snprintf(text, sizeof text, "batch-%05d", i % 5000);
            bindText(15, text);
            std::snprintf(text, sizeof text, "2027-%02d-15", 1 + i % 9);
            bindText(16, text);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::string path() const { return QDir(dir.path()).filePath(QStringLiteral("korvane.db")).toStdString(); }
    QString file(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
};

// The floor: every row of the table, each value as sqlite3 gives it, written out as simple JSON-like text.
qint64 rawCopy(const std::string& databasePath, const QString& out)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM sale_invoice_items WHERE user_id = ?", -1, &st, nullptr);
    const std::string user = kBusiness.toStdString();
    sqlite3_bind_text(st, 1, user.data(), int(user.size()), SQLITE_STATIC);
    std::FILE* file = std::fopen(QFile::encodeName(out).constData(), "wb");
    std::vector<char> buffer(1 << 16);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    const int columns = sqlite3_column_count(st);
    std::fputs("[", file);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::fputs("{", file);
        for (int c = 0; c < columns; ++c) {
            std::fprintf(file, "\"%s\":", sqlite3_column_name(st, c));
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                std::fputs("null", file);
                break;
            case SQLITE_TEXT:
                std::fputc('"', file);
                std::fwrite(sqlite3_column_text(st, c), 1, size_t(sqlite3_column_bytes(st, c)), file);
                std::fputc('"', file);
                break;
            default:
                std::fputs(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), file);
            }
            std::fputc(c + 1 < columns ? ',' : '}', file);
        }
        std::fputs(",\n", file);
    }
    std::fputs("]\n", file);
    std::fclose(file);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return QFileInfo(out).size();
}

// The size of the big database: a million invoice lines, or KORVANE_BENCH_LINES for a quick profile.
int bigLines()
{
    const int lines = qEnvironmentVariableIntValue("KORVANE_BENCH_LINES");
    return lines > 0 ? lines : kLines;
}

Database& big()
{
    static Database database(bigLines());
    return database;
}

void setRate(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_RawCopyFloor(benchmark::State& state)
{
    big(); // the million lines are written before the clock starts
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = rawCopy(big().path(), big().file("raw.json"));
    setRate(state, bytes);
}

void BM_Backup(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const core::Result<qint64> written = core::safety::writeBackupFile(
            QString::fromStdString(big().path()), kBusiness, big().file("backup.json"));
        if (!written) {
            state.SkipWithError(qPrintable(written.error().message));
            return;
        }
        bytes = *written;
    }
    setRate(state, bytes);
}

void BM_Restore(benchmark::State& state)
{
    const QString file = big().file("backup.json");
    if (!QFile::exists(file))
        (void)core::safety::writeBackupFile(QString::fromStdString(big().path()), kBusiness, file);
    for (auto _ : state) {
        const core::Result<QString> restored = core::safety::restoreBackup(*big().adapter, file, kBusiness);
        if (!restored) {
            state.SkipWithError(qPrintable(restored.error().message));
            return;
        }
    }
    setRate(state, QFileInfo(file).size());
}

void BM_BackupPeakMemory(benchmark::State& state)
{
    const int lines = int(state.range(0));
    Database small(lines / 10);
    long smallKb = 0;
    long bigKb = 0;
    for (auto _ : state) {
        smallKb = peakGrowthKb([&] {
            (void)core::safety::writeBackupFile(QString::fromStdString(small.path()), kBusiness,
                                                small.file("b.json"));
        });
        bigKb = peakGrowthKb([&] {
            (void)core::safety::writeBackupFile(QString::fromStdString(big().path()), kBusiness,
                                                big().file("m.json"));
        });
    }
    state.counters["peak_KB_100k_lines"] = double(smallKb);
    state.counters["peak_KB_1M_lines"] = double(bigKb);
}

} // namespace

// Rates are per CPU second of the thread doing the work: on a shared machine the wall clock mostly measures
// the other processes. Each run prints both times.
BENCHMARK(BM_RawCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BackupPeakMemory)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Saving a sale: a 20-line invoice (10 lines of batch-tracked items, split over batches) with a cash payment,
// through createInvoice, on a shop that already holds 200,000 invoices (400,000 lines, 200,000 payments and
// cash rows). Compares:
// - createInvoice with the same writes sent straight through sqlite3 in one transaction (prepared
//   statements, no checks): goal 1.3;
// - createInvoice on the big shop with createInvoice on a shop that holds no invoice yet (the 200,000th
//   sale against the 1st): goal 1.2.
// Prints the sizes and the ratios.

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/inventory/stock_formula.h"
#include "core/sales/sale_invoices.h"
#include "host/database.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kInvoices = 200000;
constexpr int kParties = 1000;
constexpr int kPlainItems = 500;
constexpr int kTrackedItems = 100;
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");

QString numbers(int n)
{
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ")
        .arg(n - 1);
}

struct Shop
{
    QTemporaryDir dir;
    std::unique_ptr<host::Database> db;
    std::unique_ptr<core::data::Adapter> adapter;
    int sales = 0;

    explicit Shop(int invoices)
    {
        const QString folder = dir.path();
        if (qEnvironmentVariableIsSet("KORVANE_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("database folder: %s\n", qPrintable(folder));
        }
        db = std::make_unique<host::Database>([folder](QString*) { return folder; });
        const QString error = core::data::createSchema(*db);
        if (!error.isEmpty())
            qFatal("schema: %s", qPrintable(error));
        adapter = std::make_unique<core::data::Adapter>(*db);
        const QJsonArray business{kBusiness};
        auto run = [&](const QString& sql) {
            const host::QueryOutcome outcome = db->query(sql, business);
            if (!outcome.ok())
                qFatal("seed: %s\n%s", qPrintable(outcome.error), qPrintable(sql));
        };
        run(QStringLiteral("BEGIN"));
        run(numbers(kParties) +
            QStringLiteral("INSERT INTO customers (id, user_id, name, type, opening_balance, "
                           "current_balance, is_active) SELECT printf('party-%04d', x), ?, "
                           "printf('Party %04d', x), 'customer', 0, 0, 1 FROM n"));
        run(numbers(kPlainItems + kTrackedItems) +
            QStringLiteral(
                "INSERT INTO items (id, user_id, name, type, unit, opening_stock, stock_quantity, "
                "tracking_mode, is_active) SELECT printf('item-%04d', x), ?, printf('Item %04d', x), "
                "'product', 'pcs', CASE WHEN x < %1 THEN 100000000 ELSE 0 END, 0, "
                "CASE WHEN x < %1 THEN 'none' ELSE 'batch' END, 1 FROM n")
                .arg(kPlainItems));
        // Three batches per tracked item, each with stock from an adjustment.
        run(numbers(kTrackedItems * 3) +
            QStringLiteral(
                "INSERT INTO item_batches (id, user_id, item_id, batch_number, expiry_date, mrp, created_at) "
                "SELECT printf('batch-%04d', x), ?, printf('item-%04d', %1 + x / 3), printf('L%d', x), "
                "printf('2031-%02d-28', 1 + x % 3), 50, '2026-01-01T00:00:00.000Z' FROM n")
                .arg(kPlainItems));
        run(numbers(kTrackedItems * 3) +
            QStringLiteral(
                "INSERT INTO item_history (id, user_id, item_id, batch_id, action, description, new_values, "
                "created_at) SELECT printf('h-%04d', x), ?, printf('item-%04d', %1 + x / 3), "
                "printf('batch-%04d', x), 'stock_adjusted', 'seed', '{\"adjustment\": 100000000}', "
                "'2026-01-01T00:00:00.000Z' FROM n")
                .arg(kPlainItems));
        if (invoices > 0) {
            run(numbers(invoices) +
                QStringLiteral("INSERT INTO sale_invoices (id, user_id, invoice_number, customer_id, "
                               "customer_name, date, due_date, "
                               "status, subtotal, tax_amount, discount_amount, total, amount_paid, "
                               "amount_due, created_at, "
                               "updated_at) SELECT printf('si-%06d', x), ?, printf('S-%06d', x), "
                               "printf('party-%04d', x % %1), "
                               "'Party', printf('2025-%02d-%02d', 1 + x % 12, 1 + x % 28), NULL, 'paid', 20, "
                               "0, 0, 20, 20, 0, "
                               "printf('2025-01-01T00:00:%06dZ', x), '2025-01-01T00:00:00.000Z' FROM n")
                    .arg(kParties));
            // Two lines each, one of them from a tracked item's batch.
            run(numbers(invoices * 2) +
                QStringLiteral(
                    "INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_id, item_name, quantity, "
                    "unit, unit_price, amount, batch_id) SELECT printf('sl-%07d', x), ?, "
                    "printf('si-%06d', x / 2), CASE WHEN x % 2 = 0 THEN printf('item-%04d', (x / 2) % %1) "
                    "ELSE printf('item-%04d', %1 + (x / 2) % %2) END, 'Item', 1, 'pcs', 10, 10, "
                    "CASE WHEN x % 2 = 1 THEN printf('batch-%04d', ((x / 2) % %2) * 3 + (x / 2) % 3) END "
                    "FROM n")
                    .arg(kPlainItems)
                    .arg(kTrackedItems));
            run(numbers(invoices) +
                QStringLiteral(
                    "INSERT INTO payment_ins (id, user_id, receipt_number, customer_id, customer_name, date, "
                    "amount, payment_mode, invoice_id, invoice_number, created_at, updated_at) "
                    "SELECT printf('pay-%06d', x), ?, printf('R-%06d', x), printf('party-%04d', x % %1), "
                    "'Party', '2025-01-01', 20, 'cash', printf('si-%06d', x), printf('S-%06d', x), "
                    "printf('2025-01-01T00:00:%06dZ', x), '2025-01-01T00:00:00.000Z' FROM n")
                    .arg(kParties));
            run(numbers(invoices) +
                QStringLiteral(
                    "INSERT INTO cash_transactions (id, user_id, date, type, amount, description, category, "
                    "balance, created_at, updated_at) SELECT printf('pay-%06d', x), ?, '2025-01-01', 'in', "
                    "20, 'Payment', 'Invoice Payment', (x + 1) * 20, "
                    "printf('2025-01-01T00:00:%06dZ', x), '2025-01-01T00:00:00.000Z' FROM n"));
            run(numbers(invoices) +
                QStringLiteral(
                    "INSERT INTO invoice_history (id, invoice_id, invoice_type, action, description, "
                    "user_id, user_name, created_at) SELECT printf('ih-%06d', x), printf('si-%06d', x), "
                    "'sale', 'created', 'Invoice created', ?, 'Seed', '2025-01-01T00:00:00.000Z' FROM n"));
        }
        run(QStringLiteral("COMMIT"));
        const core::Status stock = adapter->write([&](core::data::Executor& tx) {
            return core::inventory::recomputeBusinessStock(tx, kBusiness, core::Clock::timestamp());
        });
        if (!stock)
            qFatal("stock: %s", qPrintable(stock.message()));
    }

    // Lines 10..19 take batch-tracked items unless `tracked` is false (then every line is a plain item).
    core::sales::SaleInvoiceInput nextSale(bool tracked = true)
    {
        ++sales;
        core::sales::SaleInvoiceInput input;
        input.invoiceNumber = QStringLiteral("B-%1").arg(sales, 7, 10, QLatin1Char('0'));
        input.customerId = QStringLiteral("party-%1").arg(sales % kParties, 4, 10, QLatin1Char('0'));
        input.date = QStringLiteral("2026-08-31");
        for (int i = 0; i < 20; ++i) {
            core::sales::SaleLineInput line;
            const int item = i < 10 || !tracked ? (sales * 7 + i) % kPlainItems
                                                : kPlainItems + (sales * 3 + i) % kTrackedItems;
            line.itemId = QStringLiteral("item-%1").arg(item, 4, 10, QLatin1Char('0'));
            line.quantity = 1 + i % 3;
            line.unitPrice = 10 + i;
            line.taxPercent = i % 2 == 0 ? 5 : 0;
            input.lines << line;
        }
        input.payment.status = QStringLiteral("paid");
        input.payment.mode = QStringLiteral("cash");
        return input;
    }
};

core::sales::SaleContext context()
{
    core::sales::SaleContext context;
    context.author = {kBusiness, QStringLiteral("user-1"), QStringLiteral("Bench")};
    context.batchesModuleOn = true;
    return context;
}

Shop& bigShop()
{
    static Shop shop(kInvoices);
    return shop;
}

Shop& emptyShop()
{
    static Shop shop(0);
    return shop;
}

void saveSale(benchmark::State& state, Shop& shop, bool tracked = true)
{
    const core::sales::SaleContext ctx = context();
    for (auto _ : state) {
        state.PauseTiming();
        const core::sales::SaleInvoiceInput input = shop.nextSale(tracked);
        state.ResumeTiming();
        const core::Result<QString> id = core::sales::createInvoice(*shop.adapter, ctx, input);
        if (!id)
            state.SkipWithError(qPrintable(id.error().message));
    }
}

void BM_Sale_Big(benchmark::State& state)
{
    saveSale(state, bigShop());
}

void BM_Sale_First(benchmark::State& state)
{
    saveSale(state, emptyShop());
}

// The same without batch-tracked lines: what the sale itself costs, without deriving batch stock.
void BM_SalePlain_Big(benchmark::State& state)
{
    saveSale(state, bigShop(), false);
}

void BM_SalePlain_First(benchmark::State& state)
{
    saveSale(state, emptyShop(), false);
}

// The same writes through sqlite3 itself: one transaction of prepared statements (header, 30 lines as the
// batch split gives them, stock, balance, history, payment, counter, cash row after reading the newest).
void BM_Sale_RawSqlite(benchmark::State& state)
{
    Shop& shop = bigShop();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(shop.dir.filePath(QStringLiteral("korvane.db")));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("open: %s", sqlite3_errmsg(db));
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            qFatal("prepare: %s", sqlite3_errmsg(db));
        return statement;
    };
    sqlite3_stmt* header = prepare("INSERT INTO sale_invoices (id, user_id, invoice_number, customer_id, "
                                   "customer_name, date, due_date, status, "
                                   "subtotal, tax_amount, discount_amount, total, amount_paid, amount_due, "
                                   "branch_id, created_at, updated_at) "
                                   "VALUES (?, ?, ?, ?, 'Party', '2026-08-31', '2026-08-31', 'paid', 400, "
                                   "10, 0, 410, 410, 0, NULL, ?, ?)");
    sqlite3_stmt* line =
        prepare("INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_id, item_name, quantity, "
                "unit, unit_price, discount_percent, tax_percent, amount, batch_id) "
                "VALUES (?, ?, ?, ?, 'Item', 1, 'pcs', 10, 0, 5, 10.5, ?)");
    sqlite3_stmt* stock =
        prepare("UPDATE items SET stock_quantity = ROUND(stock_quantity - ?, 3), updated_at = ? "
                "WHERE id = ? AND user_id = ?");
    sqlite3_stmt* balance = prepare("UPDATE customers SET current_balance = ROUND(current_balance + ?, 2) "
                                    "WHERE id = ? AND user_id = ?");
    sqlite3_stmt* history =
        prepare("INSERT INTO invoice_history (id, invoice_id, invoice_type, action, description, "
                "new_values, user_id, user_name, created_at) VALUES (?, ?, 'sale', 'created', "
                "'Invoice created', '{}', ?, 'Bench', ?)");
    sqlite3_stmt* payment =
        prepare("INSERT INTO payment_ins (id, user_id, receipt_number, customer_id, customer_name, "
                "date, amount, payment_mode, invoice_id, invoice_number, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, 'Party', '2026-08-31', 410, 'cash', ?, ?, ?, ?)");
    sqlite3_stmt* newest = prepare("SELECT balance, created_at FROM cash_transactions WHERE user_id = ? "
                                   "ORDER BY created_at DESC LIMIT 1");
    sqlite3_stmt* cash =
        prepare("INSERT INTO cash_transactions (id, user_id, date, type, amount, description, category, "
                "balance, created_at, updated_at) VALUES (?, ?, '2026-08-31', 'in', 410, 'Payment', "
                "'Invoice Payment', ?, ?, ?)");
    const QByteArray business = kBusiness.toUtf8();
    auto text = [](sqlite3_stmt* s, int i, const QByteArray& value) {
        sqlite3_bind_text(s, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    };
    auto step = [&](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            qFatal("step: %s", sqlite3_errmsg(db));
        sqlite3_reset(s);
    };
    int n = 0;
    for (auto _ : state) {
        ++n;
        const QByteArray invoice = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QByteArray now = core::Clock::timestamp().toUtf8();
        const QByteArray party =
            QStringLiteral("party-%1").arg(n % kParties, 4, 10, QLatin1Char('0')).toUtf8();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        text(header, 1, invoice);
        text(header, 2, business);
        text(header, 3, QByteArray("RAW-") + QByteArray::number(n));
        text(header, 4, party);
        text(header, 5, now);
        text(header, 6, now);
        step(header);
        for (int i = 0; i < 30; ++i) {
            const int item = i < 10 ? (n * 7 + i) % kPlainItems : kPlainItems + (n * 3 + i) % kTrackedItems;
            const QByteArray itemId = QStringLiteral("item-%1").arg(item, 4, 10, QLatin1Char('0')).toUtf8();
            text(line, 1, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
            text(line, 2, business);
            text(line, 3, invoice);
            text(line, 4, itemId);
            if (i < 10)
                sqlite3_bind_null(line, 5);
            else
                text(line, 5,
                     QStringLiteral("batch-%1")
                         .arg((item - kPlainItems) * 3, 4, 10, QLatin1Char('0'))
                         .toUtf8());
            step(line);
            sqlite3_clear_bindings(line);
            if (i < 20) {
                sqlite3_bind_double(stock, 1, 1);
                text(stock, 2, now);
                text(stock, 3, itemId);
                text(stock, 4, business);
                step(stock);
            }
        }
        for (double amount : {410.0, -410.0}) {
            sqlite3_bind_double(balance, 1, amount);
            text(balance, 2, party);
            text(balance, 3, business);
            step(balance);
        }
        text(history, 1, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
        text(history, 2, invoice);
        text(history, 3, business);
        text(history, 4, now);
        step(history);
        const QByteArray paymentId = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        text(payment, 1, paymentId);
        text(payment, 2, business);
        text(payment, 3, QByteArray("RAWREC-") + QByteArray::number(n));
        text(payment, 4, party);
        text(payment, 5, invoice);
        text(payment, 6, QByteArray("RAW-") + QByteArray::number(n));
        text(payment, 7, now);
        text(payment, 8, now);
        step(payment);
        text(newest, 1, business);
        double last = 0;
        if (sqlite3_step(newest) == SQLITE_ROW)
            last = sqlite3_column_double(newest, 0);
        sqlite3_reset(newest);
        text(cash, 1, paymentId);
        text(cash, 2, business);
        sqlite3_bind_double(cash, 3, last + 410);
        text(cash, 4, now);
        text(cash, 5, now);
        step(cash);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* s : {header, line, stock, balance, history, payment, newest, cash})
        sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

BENCHMARK(BM_Sale_First)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Sale_Big)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Sale_RawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalePlain_First)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalePlain_Big)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> millis;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            millis[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf(
        "Sizes: %d invoices, %d lines, %d payments and cash rows, %d parties, %d items (%d batch-tracked)\n",
        kInvoices, kInvoices * 2, kInvoices, kParties, kPlainItems + kTrackedItems, kTrackedItems);
    const auto ratio = [&](const char* what, const char* ours, const char* base, double goal) {
        const auto a = reporter.millis.find(ours);
        const auto b = reporter.millis.find(base);
        if (a == reporter.millis.end() || b == reporter.millis.end() || b->second <= 0)
            return;
        std::printf("%s: %.3f ms against %.3f ms, ratio %.2f (goal %.1f)\n", what, a->second, b->second,
                    a->second / b->second, goal);
    };
    ratio("createInvoice against raw sqlite3, 200,000 invoices", "BM_Sale_Big", "BM_Sale_RawSqlite", 1.3);
    ratio("the 200,000th sale against the 1st", "BM_Sale_Big", "BM_Sale_First", 1.2);
    ratio("without batch-tracked lines: createInvoice against raw sqlite3", "BM_SalePlain_Big",
          "BM_Sale_RawSqlite", 1.3);
    ratio("without batch-tracked lines: the 200,000th sale against the 1st", "BM_SalePlain_Big",
          "BM_SalePlain_First", 1.2);
    return 0;
}

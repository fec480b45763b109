// Saving a sale: a 20-line invoice (10 lines of batch-tracked items, split over batches) with a cash payment,
// through createInvoice, on a shop that already holds 200,000 invoices (400,000 lines, 200,000 payments and
// cash rows). Compares:
// - createInvoice with the same statements (reads and writes) sent straight through sqlite3 in one
//   transaction of prepared statements: goal 1.3;
// - createInvoice on the big shop with createInvoice on a shop that holds no invoice yet (the 200,000th
//   sale against the 1st): goal 1.2.
// Prints the sizes and the ratios.

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/data/schema.h"
#include "core/inventory/stock_formula.h"
#include "core/sales/sale_invoices.h"
#include "host/database.h"
#include "interleaved.h"
#include "time_collector.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

// Seed size of the big shop, also printed by main. The seed writes two lines, one payment, one
// cash row and one history row per invoice, so 200,000 invoices give 400,000 lines.
constexpr int kInvoices = 200000;
// Customers are party-0000 to party-0999. Seeded invoices, payments and new sales all pick a party
// as a counter modulo this count, so invoice 1234 goes to party-0234.
constexpr int kParties = 1000;
// Items item-0000 to item-0499 are plain, each seeded with an opening stock of 100000000 so no
// sale runs out.
constexpr int kPlainItems = 500;
// Items item-0500 to item-0599 are batch-tracked with opening stock 0. Each gets three batches, so
// the seed holds 300 batch rows.
constexpr int kTrackedItems = 100;
// The one business id. It is bound as user_id in every seed statement, every raw statement and the
// sale context's author.
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");

// Returns a recursive CTE prefix that yields x from 0 to n - 1, to be followed by an INSERT ...
// SELECT ... FROM n. For example, numbers(3) yields 0, 1 and 2: the recursion stops once x reaches
// 2. For n of 0 it would still yield the anchor row 0, so callers skip the call instead of passing
// 0.
QString numbers(int n)
{
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ")
        .arg(n - 1);
}

// A seeded database in a temporary folder, the adapter that createInvoice writes through, and a
// counter that makes each generated sale distinct. Members are destroyed in reverse order: the
// adapter first, then the database it was built on, then the folder.
struct Shop
{
    // Holds the database files. It is removed on destruction unless the environment variable
    // tested in the constructor is set.
    QTemporaryDir dir;
    std::unique_ptr<host::Database> db;
    // Built on *db, and declared after it, so it never outlives the database.
    std::unique_ptr<core::data::Adapter> adapter;
    // Sales made through nextSale on this shop. Each shop counts on its own, so both shops issue
    // B-0000001 in their own files.
    int sales = 0;

    // Seeds the given number of invoices in one transaction, then derives stock, then flushes
    // everything to disk. Any failure here stops the program through qFatal instead of timing a
    // half-built shop.
    explicit Shop(int invoices)
    {
        const QString folder = dir.path();
        // Setting this variable keeps the folder after the run and prints its path, so the
        // database can be inspected.
        if (qEnvironmentVariableIsSet("KORVANE_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("database folder: %s\n", qPrintable(folder));
        }
        // The path callback ignores its QString* argument and always returns the temporary folder.
        db = std::make_unique<host::Database>([folder](QString*) { return folder; });
        // An empty string means success. Any message is fatal.
        const QString error = core::data::createSchema(*db);
        if (!error.isEmpty())
            qFatal("schema: %s", qPrintable(error));
        adapter = std::make_unique<core::data::Adapter>(*db);
        // Each seed INSERT has exactly one placeholder, the user_id, and this array supplies it.
        // BEGIN, COMMIT and the checkpoint have none.
        const QJsonArray business{kBusiness};
        // Runs one seed statement. On failure it prints the error and the SQL, then aborts.
        auto run = [&](const QString& sql) {
            const host::QueryOutcome outcome = db->query(sql, business);
            if (!outcome.ok())
                qFatal("seed: %s\n%s", qPrintable(outcome.error), qPrintable(sql));
        };
        // All seed inserts share one transaction, so the 200,000-row inserts are committed once
        // instead of row by row.
        run(QStringLiteral("BEGIN"));
        // Creates 1000 active customers with zero opening and current balance.
        run(numbers(kParties) +
            QStringLiteral("INSERT INTO customers (id, user_id, name, type, opening_balance, "
                           "current_balance, is_active) SELECT printf('party-%04d', x), ?, "
                           "printf('Party %04d', x), 'customer', 0, 0, 1 FROM n"));
        // Creates 600 items. When x < 500 (the %1), the item is plain with opening stock
        // 100000000. From x = 500 on, it is batch-tracked with opening stock 0. stock_quantity
        // starts at 0 for all of them and is set by the recompute after COMMIT.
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
        // One stock_adjusted history row per batch, with the same x as the batch. For example, x =
        // 7 gives batch-0007 on item-0502 (500 + 7 / 3).
        run(numbers(kTrackedItems * 3) +
            QStringLiteral(
                "INSERT INTO item_history (id, user_id, item_id, batch_id, action, description, new_values, "
                "created_at) SELECT printf('h-%04d', x), ?, printf('item-%04d', %1 + x / 3), "
                "printf('batch-%04d', x), 'stock_adjusted', 'seed', '{\"adjustment\": 100000000}', "
                "'2026-01-01T00:00:00.000Z' FROM n")
                .arg(kPlainItems));
        // Skipped for the empty shop, because numbers(0) would still produce one row.
        if (invoices > 0) {
            // Every seeded invoice is paid, with total 20 and nothing due. Dates spread over 12
            // months and 28 days. created_at embeds x zero-padded, so string order follows x.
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
            // One cash payment of 20 per invoice, with the same x. It links the invoice by id and
            // number, so the seeded amounts agree with the invoice totals.
            run(numbers(invoices) +
                QStringLiteral(
                    "INSERT INTO payment_ins (id, user_id, receipt_number, customer_id, customer_name, date, "
                    "amount, payment_mode, invoice_id, invoice_number, created_at, updated_at) "
                    "SELECT printf('pay-%06d', x), ?, printf('R-%06d', x), printf('party-%04d', x % %1), "
                    "'Party', '2025-01-01', 20, 'cash', printf('si-%06d', x), printf('S-%06d', x), "
                    "printf('2025-01-01T00:00:%06dZ', x), '2025-01-01T00:00:00.000Z' FROM n")
                    .arg(kParties));
            // Cash rows reuse the payment ids. balance is a running total of (x + 1) * 20, so the
            // seeded row with the largest x carries 4,000,000.
            run(numbers(invoices) +
                QStringLiteral(
                    "INSERT INTO cash_transactions (id, user_id, date, type, amount, description, category, "
                    "balance, created_at, updated_at) SELECT printf('pay-%06d', x), ?, '2025-01-01', 'in', "
                    "20, 'Payment', 'Invoice Payment', (x + 1) * 20, "
                    "printf('2025-01-01T00:00:%06dZ', x), '2025-01-01T00:00:00.000Z' FROM n"));
            // One 'created' history row per invoice.
            run(numbers(invoices) +
                QStringLiteral(
                    "INSERT INTO invoice_history (id, invoice_id, invoice_type, action, description, "
                    "user_id, user_name, created_at) SELECT printf('ih-%06d', x), printf('si-%06d', x), "
                    "'sale', 'created', 'Invoice created', ?, 'Seed', '2025-01-01T00:00:00.000Z' FROM n"));
        }
        run(QStringLiteral("COMMIT"));
        // Items were seeded with stock_quantity 0. This write transaction derives the business's
        // stock from the seeded rows before any sale reads it. A false status is fatal.
        const core::Status stock = adapter->write([&](core::data::Executor& tx) {
            return core::inventory::recomputeBusinessStock(tx, kBusiness, core::Clock::timestamp());
        });
        if (!stock)
            qFatal("stock: %s", qPrintable(stock.message()));
        // The seed's pages go into the file and onto the disk before anything is timed, so the sales are
        // not measured against the system writing back a freshly made history.
        run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        ::sync();
    }

    // Lines 10..19 take batch-tracked items unless `tracked` is false (then every line is a plain item).
    core::sales::SaleInvoiceInput nextSale(bool tracked = true)
    {
        // Incremented first, so the first sale is number 1.
        ++sales;
        core::sales::SaleInvoiceInput input;
        // Seven-digit, zero-padded numbers: sale 42 becomes B-0000042. A new number each call, so
        // the duplicate-number check never finds a match in the service's own sales.
        input.invoiceNumber = QStringLiteral("B-%1").arg(sales, 7, 10, QLatin1Char('0'));
        // For example, sale 1001 goes to party-0001.
        input.customerId = QStringLiteral("party-%1").arg(sales % kParties, 4, 10, QLatin1Char('0'));
        input.date = QStringLiteral("2026-08-31");
        for (int i = 0; i < 20; ++i) {
            core::sales::SaleLineInput line;
            const int item = i < 10 || !tracked ? (sales * 7 + i) % kPlainItems
                                                : kPlainItems + (sales * 3 + i) % kTrackedItems;
            line.itemId = QStringLiteral("item-%1").arg(item, 4, 10, QLatin1Char('0'));
            // Quantities cycle 1, 2, 3, prices run 10 to 29, and even lines carry 5 percent tax.
            line.quantity = 1 + i % 3;
            line.unitPrice = 10 + i;
            line.taxPercent = i % 2 == 0 ? 5 : 0;
            input.lines << line;
        }
        // Paid in full in cash. The raw benchmark mirrors this with a payment row, a cash row and
        // their history rows.
        input.payment.status = QStringLiteral("paid");
        input.payment.mode = QStringLiteral("cash");
        return input;
    }
};

// Every benchmark uses the same author, bound to kBusiness, and runs with the batches module on,
// for plain sales too.
core::sales::SaleContext context()
{
    core::sales::SaleContext context;
    context.author = {kBusiness, QStringLiteral("user-1"), QStringLiteral("Bench")};
    context.batchesModuleOn = true;
    return context;
}

// A function-local static, so the 200,000-invoice seed is built once, on the first call. saveSale
// and BM_Sale_RawSqlite call this before their timing loops, so seeding is never timed. All Big
// benchmarks and the raw one add their sales to this same database.
Shop& bigShop()
{
    static Shop shop(kInvoices);
    return shop;
}

// Starts with no invoices. It then holds the sales made by earlier iterations and repetitions of
// both First benchmarks.
Shop& emptyShop()
{
    static Shop shop(0);
    return shop;
}

// Only createInvoice is timed. Building the next input happens with the timer paused.
void saveSale(benchmark::State& state, Shop& shop, bool tracked = true)
{
    const core::sales::SaleContext ctx = context();
    for (auto _ : state) {
        state.PauseTiming();
        const core::sales::SaleInvoiceInput input = shop.nextSale(tracked);
        state.ResumeTiming();
        const core::Result<QString> id = core::sales::createInvoice(*shop.adapter, ctx, input);
        // A failed Result ends this benchmark with the service's error message instead of aborting
        // the program.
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

// The same statements through sqlite3 itself, in one transaction of prepared statements, in the order and
// shapes createInvoice sends them: the party and credit read, the items read, the shelf-life read, the
// tracked items and their stock rows (items, batches and movement totals), the number check, one stock
// update for the 20 items, the header, the 20 lines in one INSERT (the triggers keep the movement totals on
// both sides), the balance, the history row, the receipt number drawn and checked, the payment, the newest
// cash row, the cash row, its history row, the payment's invoice history row and the balance again.
void BM_Sale_RawSqlite(benchmark::State& state)
{
    // Opens a second connection to the big shop's file, so the raw statements run against the same
    // 200,000-invoice data and its growth.
    Shop& shop = bigShop();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(shop.dir.filePath(QStringLiteral("korvane.db")));
    // Opened without SQLITE_OPEN_CREATE, so the file must already exist. bigShop() made it.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("open: %s", sqlite3_errmsg(db));
    // WAL journal and full sync, so each COMMIT below waits for the log to reach the disk.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    // Prepares once, before the timing loop, with the persistent flag. Any prepare error is fatal
    // and prints the SQL.
    auto prepare = [&](const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK)
            qFatal("prepare: %s\n%s", sqlite3_errmsg(db), text.constData());
        return statement;
    };
    // Joins n copies with commas: marks(3, "?") gives "?,?,?".
    auto marks = [](int n, const char* one) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << QLatin1String(one);
        return list.join(QLatin1Char(','));
    };
    // Adds the counter row that raw receipt numbers draw from. OR IGNORE keeps an existing row
    // when the benchmark runs again on the same file.
    sqlite3_exec(
        db,
        "INSERT OR IGNORE INTO sequence_counters (id, prefix, next_number, padding, updated_at, user_id) "
        "VALUES ('raw_payment_in', 'RAWREC-', 1, 0, '2026-01-01', NULL)",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* party =
        prepare(QStringLiteral("SELECT name, credit_limit FROM customers WHERE id = ? AND user_id = ?"));
    // Takes 21 parameters: the business at 1, then the 20 item ids.
    sqlite3_stmt* items =
        prepare(QStringLiteral("SELECT id, name, unit, type, tracking_mode, stock_quantity, "
                               "expiry_date FROM items WHERE user_id = ? AND id IN (") +
                marks(20, "?") + QLatin1Char(')'));
    sqlite3_stmt* shelfLife =
        prepare(QStringLiteral("SELECT min_shelf_life_months FROM customers WHERE id = ? AND user_id = ?"));
    // Same 21 parameters. It returns only items that are not services and whose tracking mode is
    // empty or 'batch', so plain items with 'none' drop out.
    sqlite3_stmt* tracked =
        prepare(QStringLiteral("SELECT id, name FROM items WHERE user_id = ? AND id IN (") + marks(20, "?") +
                QStringLiteral(") AND COALESCE(type, '') <> 'service' AND "
                               "COALESCE(tracking_mode, '') IN ('', 'batch')"));
    const QString ten = marks(10, "?");
    // Three SELECTs joined by UNION ALL, tagged by kind: 1 for items, 2 for batches, 3 for
    // movement totals. Each is padded with NULLs to 11 columns so the shapes line up. Each part
    // takes the business plus the 10 tracked ids, 33 parameters in all.
    sqlite3_stmt* stockRows = prepare(
        QStringLiteral(
            "SELECT 1 AS kind, i.id AS c1, i.name AS c2, i.unit AS c3, i.tracking_mode AS c4, "
            "i.opening_stock "
            "AS c5, i.purchase_price AS c6, i.batch_number AS c7, i.manufacture_date AS c8, i.expiry_date AS "
            "c9, i.mrp AS c10 FROM items i WHERE i.user_id = ? AND i.id IN (%1) AND COALESCE(i.type, '') <> "
            "'service' UNION ALL SELECT 2, b.id, b.item_id, b.batch_number, b.manufacture_date, "
            "b.expiry_date, "
            "b.mrp, b.created_at, NULL, NULL, NULL FROM item_batches b WHERE b.user_id = ? AND b.item_id IN "
            "(%1) UNION ALL SELECT 3, t.item_id, t.batch_id, t.quantity, t.purchase_value, "
            "t.purchase_quantity, "
            "NULL, NULL, NULL, NULL, NULL FROM stock_movement_totals t WHERE t.user_id = ? AND t.item_id IN "
            "(%1)")
            .arg(ten));
    // LOWER on both sides makes the check case-insensitive.
    sqlite3_stmt* numberFree = prepare(QStringLiteral(
        "SELECT id FROM sale_invoices WHERE user_id = ? AND LOWER(invoice_number) = LOWER(?) LIMIT 1"));
    // Commas are stripped from the joined pairs, giving " WHEN ? THEN ? WHEN ? THEN ?...".
    // Parameters 1 to 40 are id and quantity pairs, 41 is updated_at, 42 is the business and 43 to
    // 62 are the ids. The result is rounded to 3 decimals.
    sqlite3_stmt* stock = prepare(
        QStringLiteral("UPDATE items SET stock_quantity = ROUND(COALESCE(stock_quantity, 0) - CASE id") +
        marks(20, " WHEN ? THEN ?").remove(QLatin1Char(',')) +
        QStringLiteral(" ELSE 0 END, 3), updated_at = ? WHERE user_id = ? AND COALESCE(type, '') <> "
                       "'service' AND id IN (") +
        marks(20, "?") + QLatin1Char(')'));
    // Six parameters: id, user_id, invoice_number, customer_id, created_at and updated_at. The
    // figures are fixed: subtotal 400, tax 10, total 410.
    sqlite3_stmt* header = prepare(QStringLiteral(
        "INSERT INTO sale_invoices (id, user_id, invoice_number, invoice_name, customer_id, customer_name, "
        "date, "
        "due_date, status, subtotal, tax_amount, discount_amount, bill_discount_percent, total, amount_paid, "
        "amount_due, notes, terms, transport_name, delivery_date, delivery_location, patient_name, "
        "doctor_name, "
        "prescription_number, branch_id, created_at, updated_at) VALUES (?, ?, ?, NULL, ?, 'Party', "
        "'2026-08-31', '2026-08-31', 'paid', 400, 10, 0, 0, 410, 410, 0, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, ?, ?)"));
    // Twenty tuples of six parameters each, 120 in all. Price, tax and amount are fixed literals.
    sqlite3_stmt* lines = prepare(
        QStringLiteral(
            "INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_id, item_name, description, "
            "batch_number, quantity, unit, unit_price, mrp, discount_percent, tax_percent, amount, "
            "batch_id, expiry_date) VALUES ") +
        marks(20, "(?, ?, ?, ?, 'Item', NULL, NULL, ?, 'pcs', 10, NULL, 0, 5, 10.5, ?, NULL)"));
    // RETURNING makes the update yield a row, which step reads like a query result. Used twice per
    // sale, +410 and then -410.
    sqlite3_stmt* balance = prepare(QStringLiteral(
        "UPDATE customers SET current_balance = ROUND(COALESCE(current_balance, 0) + ?, 2) WHERE id = ? AND "
        "user_id = ? RETURNING id"));
    sqlite3_stmt* history = prepare(QStringLiteral(
        "INSERT INTO invoice_history (id, invoice_id, invoice_type, action, description, old_values, "
        "new_values, user_id, user_name, created_at) VALUES (?, ?, 'sale', 'created', 'Invoice created', "
        "NULL, "
        "'{}', ?, 'Bench', ?)"));
    // Increments and returns the number just issued: a next_number of 1 becomes 2, and issued is
    // 1. The first parameter is used only when next_number is NULL.
    sqlite3_stmt* counter = prepare(QStringLiteral(
        "UPDATE sequence_counters SET next_number = COALESCE(next_number, ?) + 1, updated_at = ? WHERE id = "
        "'raw_payment_in' RETURNING prefix, next_number - 1 AS issued, padding"));
    sqlite3_stmt* receiptFree = prepare(QStringLiteral(
        "SELECT id FROM payment_ins WHERE user_id = ? AND LOWER(receipt_number) = LOWER(?) LIMIT 1"));
    sqlite3_stmt* payment = prepare(QStringLiteral(
        "INSERT INTO payment_ins (id, user_id, receipt_number, customer_id, customer_name, date, amount, "
        "payment_mode, reference_number, invoice_id, invoice_number, notes, cheque_number, cheque_date, "
        "bank_name, bank_account_number, card_number, branch_id, created_at, updated_at) VALUES (?, ?, ?, ?, "
        "'Party', '2026-08-31', 410, 'cash', NULL, ?, ?, NULL, NULL, NULL, NULL, NULL, NULL, NULL, ?, ?)"));
    // Both parameters are the business: branch_id is NULL in these rows, so COALESCE falls back to
    // user_id.
    sqlite3_stmt* newest = prepare(QStringLiteral("SELECT balance, created_at FROM cash_transactions WHERE "
                                                  "user_id = ? AND COALESCE(branch_id, user_id) "
                                                  "= ? ORDER BY created_at DESC LIMIT 1"));
    sqlite3_stmt* cash = prepare(QStringLiteral(
        "INSERT INTO cash_transactions (id, user_id, date, type, amount, description, category, "
        "related_customer_id, related_customer_name, related_invoice_id, related_invoice_number, balance, "
        "branch_id, created_at, updated_at) VALUES (?, ?, '2026-08-31', 'in', 410, 'Payment', 'Invoice "
        "Payment', "
        "?, 'Party', ?, ?, ?, NULL, ?, ?)"));
    sqlite3_stmt* cashHistory = prepare(QStringLiteral("INSERT INTO transaction_history (id, transaction_id, "
                                                       "transaction_type, action, description, old_values, "
                                                       "new_values, user_id, user_name, created_at) VALUES "
                                                       "(?, ?, 'cash', 'created', 'in of 410', NULL, '{}', "
                                                       "?, 'Bench', ?)"));
    const QByteArray business = kBusiness.toUtf8();
    // SQLITE_TRANSIENT makes sqlite copy the bytes, so temporaries such as a fresh uuid() can be
    // bound and then destroyed.
    auto text = [](sqlite3_stmt* s, int i, const QByteArray& value) {
        sqlite3_bind_text(s, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    };
    // Steps a statement through all its rows, reading each column as the service's reader would.
    auto step = [&](sqlite3_stmt* s) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(s); c < n; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        }
        // Anything other than SQLITE_DONE after the rows is fatal.
        if (rc != SQLITE_DONE)
            qFatal("step: %s", sqlite3_errmsg(db));
        // Reset and clear bindings, so the next use starts with NULL parameters and every needed
        // one must be bound again.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    };
    auto uuid = [] { return core::data::newRecordId().toUtf8(); };
    // The iteration counter, kept apart from Shop::sales. It numbers raw invoices RAW-1, RAW-2 and
    // so on, which never match B- or S- numbers.
    int n = 0;
    for (auto _ : state) {
        ++n;
        const QByteArray invoice = uuid();
        const QByteArray now = core::Clock::timestamp().toUtf8();
        const QByteArray party_ =
            QStringLiteral("party-%1").arg(n % kParties, 4, 10, QLatin1Char('0')).toUtf8();
        const QByteArray number = QByteArray("RAW-") + QByteArray::number(n);
        QList<QByteArray> itemIds;
        for (int i = 0; i < 20; ++i) {
            // The same item choice as nextSale, with n in place of sales.
            const int item = i < 10 ? (n * 7 + i) % kPlainItems : kPlainItems + (n * 3 + i) % kTrackedItems;
            itemIds << QStringLiteral("item-%1").arg(item, 4, 10, QLatin1Char('0')).toUtf8();
        }
        // Binds count ids starting at itemIds[from] to positions from first on. (stockRows, 13,
        // 10, 10) binds items 10 to 19 at positions 13 to 22.
        auto bindItems = [&](sqlite3_stmt* s, int first, int from, int count) {
            for (int i = 0; i < count; ++i)
                text(s, first + i, itemIds.at(from + i));
        };
        // IMMEDIATE takes the write lock up front. The whole sale is one transaction, committed at
        // the end of the iteration.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        text(party, 1, party_);
        text(party, 2, business);
        step(party);
        text(items, 1, business);
        bindItems(items, 2, 0, 20);
        step(items);
        text(shelfLife, 1, party_);
        text(shelfLife, 2, business);
        step(shelfLife);
        text(tracked, 1, business);
        bindItems(tracked, 2, 0, 20);
        step(tracked);
        // Part 0 uses parameters 1 to 11, part 1 uses 12 to 22, part 2 uses 23 to 33.
        for (int part = 0; part < 3; ++part) {
            text(stockRows, 1 + part * 11, business);
            bindItems(stockRows, 2 + part * 11, 10, 10);
        }
        step(stockRows);
        text(numberFree, 1, business);
        text(numberFree, 2, number);
        step(numberFree);
        // Item i sits at 1 + 2i and its quantity at 2 + 2i, so the last pair ends at 40.
        for (int i = 0; i < 20; ++i) {
            text(stock, 1 + i * 2, itemIds.at(i));
            sqlite3_bind_double(stock, 2 + i * 2, 1 + i % 3);
        }
        text(stock, 41, now);
        text(stock, 42, business);
        bindItems(stock, 43, 0, 20);
        step(stock);
        text(header, 1, invoice);
        text(header, 2, business);
        text(header, 3, number);
        text(header, 4, party_);
        text(header, 5, now);
        text(header, 6, now);
        step(header);
        for (int i = 0; i < 20; ++i) {
            const int base = i * 6;
            text(lines, base + 1, uuid());
            text(lines, base + 2, business);
            text(lines, base + 3, invoice);
            text(lines, base + 4, itemIds.at(i));
            sqlite3_bind_double(lines, base + 5, 1 + i % 3);
            // Plain lines carry no batch. A tracked line takes the first of its item's three
            // batches: mid(5) drops "item-", so item-0513 gives 513, then (513 - 500) * 3 = 39,
            // which is batch-0039.
            if (i < 10)
                sqlite3_bind_null(lines, base + 6);
            else
                text(lines, base + 6,
                     QStringLiteral("batch-%1")
                         .arg((itemIds.at(i).mid(5).toInt() - kPlainItems) * 3, 4, 10, QLatin1Char('0'))
                         .toUtf8());
        }
        step(lines);
        // The invoice total goes onto the party's balance. The matching -410 after the payment
        // leaves it unchanged per sale.
        sqlite3_bind_double(balance, 1, 410);
        text(balance, 2, party_);
        text(balance, 3, business);
        step(balance);
        text(history, 1, uuid());
        text(history, 2, invoice);
        text(history, 3, business);
        text(history, 4, now);
        step(history);
        sqlite3_bind_double(counter, 1, 1);
        text(counter, 2, now);
        step(counter);
        // Built from n. The row the counter returned is read and discarded by step.
        const QByteArray receipt = QByteArray("RAWREC-") + QByteArray::number(n);
        text(receiptFree, 1, business);
        text(receiptFree, 2, receipt);
        step(receiptFree);
        // Reused as the cash row's id, as in the seed, where cash ids equal payment ids.
        const QByteArray paymentId = uuid();
        text(payment, 1, paymentId);
        text(payment, 2, business);
        text(payment, 3, receipt);
        text(payment, 4, party_);
        text(payment, 5, invoice);
        text(payment, 6, number);
        text(payment, 7, now);
        text(payment, 8, now);
        step(payment);
        text(newest, 1, business);
        text(newest, 2, business);
        // Stepped by hand because the balance value is needed. It stays 0 when no cash row exists.
        double last = 0;
        if (sqlite3_step(newest) == SQLITE_ROW)
            last = sqlite3_column_double(newest, 0);
        sqlite3_reset(newest);
        sqlite3_clear_bindings(newest);
        text(cash, 1, paymentId);
        text(cash, 2, business);
        text(cash, 3, party_);
        text(cash, 4, invoice);
        text(cash, 5, number);
        // The new running balance, mirroring the seed's running total.
        sqlite3_bind_double(cash, 6, last + 410);
        text(cash, 7, now);
        text(cash, 8, now);
        step(cash);
        text(cashHistory, 1, uuid());
        text(cashHistory, 2, paymentId);
        text(cashHistory, 3, business);
        text(cashHistory, 4, now);
        step(cashHistory);
        // The history statement is reused for the payment's invoice history row, the second per
        // sale.
        text(history, 1, uuid());
        text(history, 2, invoice);
        text(history, 3, business);
        text(history, 4, now);
        step(history);
        sqlite3_bind_double(balance, 1, -410);
        text(balance, 2, party_);
        text(balance, 3, business);
        step(balance);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalizes all 17 prepared statements before closing the connection.
    for (sqlite3_stmt* s : {party, items, shelfLife, tracked, stockRows, numberFree, stock, header, lines,
                            balance, history, counter, receiptFree, payment, newest, cash, cashHistory})
        sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

// Disk flushes make single runs noisy: each benchmark runs five times, the runs of all of them interleaved in
// random order (so a slow minute of the machine falls on all sides alike), and the medians are compared.
BENCHMARK(BM_Sale_First)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Apply(bench::medianOf<5>);
BENCHMARK(BM_Sale_Big)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Apply(bench::medianOf<5>);
// The base of both comparisons against raw sqlite3 in main.
BENCHMARK(BM_Sale_RawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Apply(bench::medianOf<5>);
BENCHMARK(BM_SalePlain_First)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Apply(bench::medianOf<5>);
BENCHMARK(BM_SalePlain_Big)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Apply(bench::medianOf<5>);

} // namespace

int main(int argc, char** argv)
{
    // Receives the command-line arguments before the run, so the five runs of each benchmark can
    // be interleaved.
    bench::initializeInterleaved(argc, argv);
    // Collects each benchmark's time under its bare registered name, which ratio looks up.
    bench::TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf(
        "Sizes: %d invoices, %d lines, %d payments and cash rows, %d parties, %d items (%d batch-tracked)\n",
        kInvoices, kInvoices * 2, kInvoices, kParties, kPlainItems + kTrackedItems, kTrackedItems);
    // Prints nothing when either benchmark did not run or the base time is not positive, so there
    // is no division by zero. For example, 6.0 ms against 5.0 ms prints a ratio of 1.20.
    const auto ratio = [&](const char* what, const char* ours, const char* base, double goal) {
        const auto a = reporter.times.find(ours);
        const auto b = reporter.times.find(base);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            return;
        std::printf("%s: %.3f ms against %.3f ms, ratio %.2f (goal %.1f)\n", what, a->second, b->second,
                    a->second / b->second, goal);
    };
    // The first two compare the full 20-line sale, with tracked lines. The last two compare the
    // plain sales.
    ratio("createInvoice against raw sqlite3, 200,000 invoices", "BM_Sale_Big", "BM_Sale_RawSqlite", 1.3);
    ratio("the 200,000th sale against the 1st", "BM_Sale_Big", "BM_Sale_First", 1.2);
    ratio("without batch-tracked lines: createInvoice against raw sqlite3", "BM_SalePlain_Big",
          "BM_Sale_RawSqlite", 1.3);
    ratio("without batch-tracked lines: the 200,000th sale against the 1st", "BM_SalePlain_Big",
          "BM_SalePlain_First", 1.2);
    return 0;
}

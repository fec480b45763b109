// Receiving a 50-line purchase into batches: updateInvoiceStatus with a receipt plan (each line into a
// batch of its own, with a number and an expiry) against the same statements run by hand on a raw sqlite3
// connection in one transaction, prepared once and bound directly: the reads of the purchase and its lines
// (as often as the operation reads them), the profile and the tracked items, per line the batch lookup,
// the id check and the batch insert and the line's rewrite, the status, the stock of the 50 items and the
// supplier's balance with the same formulas, and the history row. A new ordered purchase is created before
// every timed run, outside the timing, each over the next 50 of 2,000 items so that both sides meet tables of
// the same size. Prints the ratio (goal at most 1.3).

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/data/schema.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/stock_formula.h"
#include "core/purchases/purchase_operations.h"
#include "core/sales/customer_operations.h"
#include "core/sales/party_balance.h"
#include "core/settings/business_profile_store.h"
#include "host/database.h"
#include "interleaved.h"
#include "time_collector.h"

#include <QDir>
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

// Lines per purchase, and also the number of ? marks in rawReceive's IN lists. The plan must
// therefore cover exactly 50 lines with distinct items.
constexpr int kLines = 50;
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");

// Seeded shop shared by both benchmarks: the database and adapter, a second raw sqlite3 connection
// on the same file, the supplier, 2,000 item ids and counters for purchases and batch numbers.
struct Shop
{
    QTemporaryDir dir;
    std::unique_ptr<host::Database> db;
    std::unique_ptr<core::data::Adapter> adapter;
    // Raw connection, opened only after seeding, that rawReceive writes through.
    sqlite3* raw = nullptr;
    QString supplier;
    QStringList items;
    // Incremented by each plan, so each receipt uses a batch number (L1, L2, …) not used before.
    // Batch lookups therefore never match an existing batch, and both sides insert 50 batches per
    // run.
    int serial = 0;
    // Purchases created so far, which sets where the next 50-item slice starts.
    int rotation = 0;
    // The author (business, user id, user name) used for creating and receiving purchases;
    // rawReceive writes the same name into its history row.
    core::purchases::PurchaseContext context{{kBusiness, QStringLiteral("user-1"), QStringLiteral("Owner")},
                                             {}};

    Shop()
    {
        const QString folder = dir.path();
        db = std::make_unique<host::Database>([folder](QString*) { return folder; });
        const QString error = core::data::createSchema(*db);
        if (!error.isEmpty())
            qFatal("schema: %s", qPrintable(error));
        adapter = std::make_unique<core::data::Adapter>(*db);
        // Business profile with the batches module switched on in its settings JSON, read by
        // companyProfileQuery on the raw side.
        db->query(QStringLiteral("INSERT INTO company_settings (id, user_id, name, profile_settings) VALUES "
                                 "('cs', ?, 'Shop', '{\"modules\":{\"batches\":true}}')"),
                  {kBusiness});
        core::sales::NewParty party;
        party.fields.name = QStringLiteral("Medline");
        party.fields.type = QStringLiteral("supplier");
        // The supplier is created through the customer operation with type supplier, and its id
        // becomes the purchase's supplier.
        supplier = *core::sales::createCustomer(*adapter, kBusiness, party);
        const core::inventory::InventoryContext inventory{context.author, {}};
        for (int i = 0; i < 2000; ++i) {
            const auto id = core::inventory::createItem(
                *adapter, inventory, {{QStringLiteral("name"), QStringLiteral("Item %1").arg(i)}}, false);
            items << *id;
        }
        // Some history: 200 received purchases of the same items.
        for (int i = 0; i < 200; ++i)
            order(QStringLiteral("received"));
        // Reset after the 200 received purchases, so the timed purchases start again at item 0.
        rotation = 0;
        // The file host::Database keeps in the folder; the raw connection opens the same file.
        const std::string path = QDir(folder).filePath(QStringLiteral("korvane.db")).toStdString();
        // Without SQLITE_OPEN_CREATE this opens only an existing file, which the seeding above has
        // written.
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // Waits up to 5 seconds for a lock held by the other connection instead of failing at once
        // with SQLITE_BUSY.
        sqlite3_busy_timeout(raw, 5000);
        // synchronous applies to this connection only, so its commits sync to disk in full. WAL
        // journal mode is stored in the file itself.
        sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    }

    QString order(const QString& status = QStringLiteral("ordered"))
    {
        core::purchases::PurchaseHeaderInput header;
        header.supplierId = supplier;
        header.date = QStringLiteral("2026-09-15");
        header.status = status;
        // Each purchase takes the next 50 items, so every run meets batch and line tables of the same size.
        QList<core::purchases::PurchaseLineInput> lines;
        // 2000 is a multiple of 50, so every slice is full and the start wraps every 40 purchases.
        // For example, rotation 40 starts again at item 0.
        const qsizetype from = (rotation++ * kLines) % items.size();
        for (const QString& item : items.mid(from, kLines)) {
            core::purchases::PurchaseLineInput line;
            line.itemId = item;
            line.itemName = QStringLiteral("Item");
            // Quantity 10 at 2.5 with 5% tax, values the raw side writes back literally.
            line.quantity = 10;
            line.unitPrice = 2.5;
            line.taxPercent = 5;
            lines << line;
        }
        const auto created = core::purchases::createOrder(*adapter, context, header, lines);
        if (!created)
            qFatal("order: %s", qPrintable(created.error().message));
        return created->id;
    }

    // One plan line per purchase line in rowid order, each receiving the full quantity 10 into one
    // batch named L<serial> with a fixed expiry.
    core::purchases::ReceiptPlan plan(const QString& purchase)
    {
        ++serial;
        core::purchases::ReceiptPlan result;
        const host::QueryOutcome lines = db->query(
            QStringLiteral("SELECT id FROM purchase_invoice_items WHERE invoice_id = ? ORDER BY rowid"),
            {purchase});
        for (const host::Row& row : lines.rows) {
            core::purchases::ReceiptPart part;
            part.quantity = 10;
            part.batchNumber = QStringLiteral("L%1").arg(serial);
            part.expiryDate = QStringLiteral("2028-03-31");
            result.append({row.value(u"id").toString(), {part}});
        }
        return result;
    }
};

Shop& shop()
{
    static Shop instance;
    return instance;
}

// Prepared statement owned for its lifetime. index counts the parameters bound so far, so the text
// and real calls bind positions 1, 2, … in call order.
struct Statement
{
    sqlite3_stmt* st = nullptr;
    int index = 0;
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        // A statement that fails to prepare is fatal, so the raw side never runs with a statement
        // missing.
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            qFatal("prepare: %s", sqlite3_errmsg(db));
    }
    // Finalized on destruction. The temporaries in rawReceive are finalized at the end of their
    // full expression, after run.
    ~Statement() { sqlite3_finalize(st); }
    Statement& text(const QString& value)
    {
        const QByteArray bytes = value.toUtf8();
        // SQLITE_TRANSIENT has SQLite copy the bytes, because bytes is destroyed when this method
        // returns.
        sqlite3_bind_text(st, ++index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& real(double value)
    {
        sqlite3_bind_double(st, ++index, value);
        return *this;
    }
    // Steps through every row, calling `row` for each.
    template <typename F> void run(F row)
    {
        // Stops at the first step result that is not a row, whether the statement is done or
        // failed.
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        // Reset, cleared bindings and index 0 let the same statement be bound and run again, as
        // readHeader and readLines do.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        index = 0;
    }
    void run()
    {
        run([](sqlite3_stmt*) {});
    }
};

QString column(sqlite3_stmt* st, int i)
{
    // A NULL column has no text pointer and comes back as an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
}

// The receipt written by hand: the statements updateInvoiceStatus runs, once each.
void rawReceive(sqlite3* db, const QString& purchase, const core::purchases::ReceiptPlan& plan)
{
    // One timestamp serves every updated_at, created_at and received_at of the receipt.
    const QString now = core::Clock::timestamp();
    // Takes the write lock before the first read, so the whole receipt holds it until COMMIT.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    QString supplier;
    std::map<QString, QString> itemOfLine;
    // Column 4 of SELECT * is taken as the supplier id, so this relies on the table's column
    // order.
    Statement header(db, QStringLiteral("SELECT * FROM purchase_invoices WHERE id = ? AND user_id = ?"));
    Statement lines(
        db, QStringLiteral("SELECT * FROM purchase_invoice_items WHERE invoice_id = ? AND user_id = ? "
                           "ORDER BY rowid"));
    const auto readHeader = [&] {
        header.text(purchase).text(kBusiness).run([&](sqlite3_stmt* st) { supplier = column(st, 4); });
    };
    const auto readLines = [&] {
        lines.text(purchase).text(kBusiness).run(
            [&](sqlite3_stmt* st) { itemOfLine[column(st, 0)] = column(st, 3); });
    };
    // 50 comma-joined ? marks, one per item, for the IN lists below.
    QStringList marks;
    for (int i = 0; i < kLines; ++i)
        marks << QStringLiteral("?");
    const core::data::SqlQuery profileQuery = core::settings::companyProfileQuery(kBusiness);
    Statement profile(db, profileQuery.sql);
    // Binds the business and then the 50 items from itemOfLine. The map's line-id order does not
    // matter for IN.
    Statement tracked(db, QStringLiteral("SELECT id FROM items WHERE user_id = ? AND id IN (%1) AND "
                                         "COALESCE(type, '') <> 'service' AND COALESCE(tracking_mode, '') "
                                         "IN ('', 'batch')")
                              .arg(marks.join(QLatin1Char(','))));
    const auto readTracked = [&] {
        profile.text(kBusiness).run();
        tracked.text(kBusiness);
        for (const auto& [line, item] : itemOfLine)
            tracked.text(item);
        tracked.run();
    };
    // updateInvoiceStatus and receivePurchase each read what they need.
    readHeader();
    readLines();
    readHeader();
    readLines();
    readTracked();
    // Every batch of the item, read in full. The loop below keeps the last row that matches both
    // number and expiry.
    Statement batches(db, QStringLiteral("SELECT id, batch_number, expiry_date, mrp FROM item_batches WHERE "
                                         "user_id = ? AND item_id = ? ORDER BY created_at, rowid"));
    Statement taken(db, QStringLiteral("SELECT id FROM item_batches WHERE id = ?"));
    Statement insertBatch(db,
                          QStringLiteral("INSERT INTO item_batches (id, user_id, item_id, batch_number, "
                                         "manufacture_date, expiry_date, mrp, created_at, updated_at) VALUES "
                                         "(?, ?, ?, ?, NULL, ?, NULL, ?, ?)"));
    Statement updateLine(db,
                         QStringLiteral("UPDATE purchase_invoice_items SET quantity = ?, unit_price = ?, "
                                        "discount_percent = ?, amount = ?, batch_id = ?, batch_number = ?, "
                                        "mrp = NULL, received_quantity = NULL WHERE id = ? AND user_id = ?"));
    for (const core::purchases::ReceiptPlanLine& line : plan) {
        // Only the first part is used, since plan() gives each line exactly one.
        const core::purchases::ReceiptPart& part = line.parts.first();
        const QString item = itemOfLine[line.lineId];
        QString found;
        batches.text(kBusiness).text(item).run([&](sqlite3_stmt* st) {
            if (column(st, 1) == part.batchNumber && column(st, 2) == part.expiryDate)
                found = column(st, 0);
        });
        if (found.isEmpty()) {
            // The service names a new batch by a name-based UUID of its identity: as scattered as a random
            // one.
            found = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // The id check runs before the insert, as the service does.
            taken.text(found).run();
            insertBatch.text(found)
                .text(kBusiness)
                .text(item)
                .text(part.batchNumber)
                .text(part.expiryDate)
                .text(now)
                .text(now)
                .run();
        }
        // Binds in placeholder order: quantity, unit price, discount, amount, batch id, batch
        // number, line id, business. The amount 26.25 is 10 × 2.5 × 1.05.
        updateLine.real(part.quantity)
            .real(2.5)
            .real(0)
            .real(26.25)
            .text(found)
            .text(part.batchNumber)
            .text(line.lineId)
            .text(kBusiness)
            .run();
    }
    Statement(db, QStringLiteral(
                      "UPDATE purchase_invoices SET status = 'received', updated_at = ?, received_at = ? "
                      "WHERE id = ? AND user_id = ?"))
        .text(now)
        .text(now)
        .text(purchase)
        .text(kBusiness)
        .run();
    {
        // One UPDATE sets all 50 items from totalsStockExpression. The bindings are the timestamp,
        // the business and then the 50 items.
        Statement stock(db,
                        QStringLiteral("UPDATE items AS i SET stock_quantity = %1, updated_at = ? WHERE "
                                       "i.user_id = ? AND i.id IN (%2) AND COALESCE(i.type, '') <> 'service'")
                            .arg(core::inventory::totalsStockExpression(), marks.join(QLatin1Char(','))));
        stock.text(now).text(kBusiness);
        for (const auto& [line, item] : itemOfLine)
            stock.text(item);
        stock.run();
        // Services among the 50 are zeroed, but only where their stock is not already 0.
        Statement(db, QStringLiteral(
                          "UPDATE items AS i SET stock_quantity = 0, updated_at = ? WHERE i.user_id = ? "
                          "AND i.id IN (%1) AND i.type = 'service' AND COALESCE(i.stock_quantity, 1) <> 0")
                          .arg(marks.join(QLatin1Char(','))))
            .text(now)
            .text(kBusiness)
            .run();
    }
    // Rounds the supplier's balance to 2 decimals. The three bindings fill updated_at, user_id and
    // the single IN slot.
    Statement(db, QStringLiteral("UPDATE customers SET current_balance = ROUND(") +
                      core::sales::partyBalanceExpression(QStringLiteral("customers")) +
                      QStringLiteral(", 2), updated_at = ? WHERE user_id = ? AND id IN (?)"))
        .text(now)
        .text(kBusiness)
        .text(supplier)
        .run();
    // The history row records the change from ordered to received under a new record id.
    Statement(db, QStringLiteral(
                      "INSERT INTO invoice_history (id, invoice_id, invoice_type, action, description, "
                      "old_values, new_values, user_id, user_name, created_at) VALUES (?, ?, 'purchase', "
                      "'status_changed', 'Status changed to received', '{\"status\":\"ordered\"}', "
                      "'{\"status\":\"received\"}', ?, 'Owner', ?)"))
        .text(core::data::newRecordId())
        .text(purchase)
        .text(kBusiness)
        .text(now)
        .run();
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Receive_Raw(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        // Creating the purchase and its plan is kept out of the timing, so only the receipt is
        // measured.
        state.PauseTiming();
        const QString purchase = s.order();
        const core::purchases::ReceiptPlan plan = s.plan(purchase);
        state.ResumeTiming();
        rawReceive(s.raw, purchase, plan);
    }
}

void BM_Receive_UpdateInvoiceStatus(benchmark::State& state)
{
    Shop& s = shop();
    for (auto _ : state) {
        state.PauseTiming();
        const QString purchase = s.order();
        core::purchases::StatusOptions options;
        // Gets the same plan shape as the raw side, with its own new batch number.
        options.receipt = s.plan(purchase);
        state.ResumeTiming();
        const auto done = core::purchases::updateInvoiceStatus(*s.adapter, s.context, purchase,
                                                               QStringLiteral("received"), options);
        // Fails on an error result, an empty result, or a receipt not reported complete.
        if (!done || !*done || !(*done)->complete)
            state.SkipWithError("receipt failed");
    }
}

// Each side runs five times, the runs of both interleaved in random order (so a slow minute of the machine
// or a grown file falls on both alike), and the median counts.
BENCHMARK(BM_Receive_Raw)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Apply(bench::medianOf<5>);
// medianOf<5> reports only aggregates, and their runs interleave with the raw side's.
BENCHMARK(BM_Receive_UpdateInvoiceStatus)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Apply(bench::medianOf<5>);

} // namespace

int main(int argc, char** argv)
{
    // Adds the random interleaving flag before the command-line flags.
    bench::initializeInterleaved(argc, argv);
    bench::TimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // The reported names carry suffixes after the benchmark name, so entries are matched by
    // prefix. The first match in the collector's iteration order is used.
    const auto find = [&](const std::string& prefix) {
        for (auto it = collector.times.begin(); it != collector.times.end(); ++it) {
            // rfind at position 0 tests whether the name starts with prefix.
            if (it->first.rfind(prefix, 0) == 0)
                return it;
        }
        return collector.times.end();
    };
    const auto ours = find("BM_Receive_UpdateInvoiceStatus");
    const auto raw = find("BM_Receive_Raw");
    // The ratio is printed only when both sides reported a time.
    if (ours != collector.times.end() && raw != collector.times.end())
        std::printf(
            "Receiving a %d-line purchase into batches: %.2f ms against %.2f ms raw, ratio %.2f (goal 1.3)\n",
            kLines, ours->second, raw->second, ours->second / raw->second);
    return 0;
}

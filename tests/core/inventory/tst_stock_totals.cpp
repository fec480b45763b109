// The stock movement totals kept by triggers: after any sequence of writes to lines, their documents and
// item history (in any order, by any path, in either business), the totals equal the same sums made from
// the documents, the stock rows read from them equal the formula, and a restore or an upgrade leaves them
// right and still kept.

#include "core/data/schema_upgrade.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/stock_movement_totals.h"
#include "core/safety/backup_restore.h"
#include "core/safety/backup_settings.h"
#include "core/safety/backup_writer.h"
#include "inventory_fixture.h"
#include "support/books_check.h"

#include <QTest>
#include <functional>

namespace {

// What a sequence works with: the fixture, two products of the business (the first with two batches)
// and one of the other business.
struct Shop
{
    // Fixture whose database every Shop helper reads and writes.
    InventoryFixture f;
    QString pills;
    QString syrup;
    QString theirs;
    // early and late are the two batches of pills, and syrupBatch is the one batch of syrup.
    QString early; // batches of pills
    QString late;
    QString syrupBatch;

    // Pills opens with 5 at purchase price 2, which is the unit cost the cost test falls back to.
    // Syrup opens with 0, and Theirs opens with 7 in the other business.
    Shop()
    {
        pills = f.product(QStringLiteral("Pills"), 5, {{QStringLiteral("purchasePrice"), 2}});
        syrup = f.product(QStringLiteral("Syrup"), 0);
        theirs = f.product(QStringLiteral("Theirs"), 7, {}, InventoryFixture::kOther);
        early = batch(pills, QStringLiteral("E1"), QStringLiteral("2027-01-31"));
        late = batch(pills, QStringLiteral("L1"), QStringLiteral("2028-01-31"));
        syrupBatch = batch(syrup, QStringLiteral("S1"), QStringLiteral("2027-06-30"));
    }

    // Inserts the batch row directly rather than through a batch action. The day of created_at is
    // the length of the number, so E1, L1 and S1 all get 2026-01-02.
    QString batch(const QString& item, const QString& number, const QString& expiry)
    {
        const QString id = InventoryFixture::newId();
        f.insert(
            QStringLiteral("item_batches"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("item_id"), item},
             {QStringLiteral("batch_number"), number},
             {QStringLiteral("expiry_date"), expiry},
             {QStringLiteral("created_at"), QStringLiteral("2026-01-0%1T00:00:00.000Z").arg(number.size())}});
        return id;
    }

    void run(const QString& sql, const QJsonArray& params = {}) { f.query(sql, params); }

    // column and table are spliced into the SQL text, so only fixed names are passed.
    QString parentOf(const QString& table, const QString& column, const QString& line)
    {
        return f.value(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table), {line})
            .toString();
    }

    // On hand of one stock row of an item (batch id empty for No batch).
    double onHand(const QString& item, const QString& batch = {})
    {
        // When the item has no row for that batch this returns NaN, and since NaN compares unequal
        // to every number, a QCOMPARE on a missing row fails.
        const auto rows = core::inventory::loadBatchStock(f.adapter(), InventoryFixture::kBusiness, {item});
        for (const core::inventory::BatchStockRow& row : *rows) {
            if (row.batchId == batch)
                return row.onHand;
        }
        return qQNaN();
    }

    double unitCost(const QString& item, const QString& batch)
    {
        const auto rows = core::inventory::loadBatchStock(f.adapter(), InventoryFixture::kBusiness, {item});
        for (const core::inventory::BatchStockRow& row : *rows) {
            if (row.batchId == batch)
                return row.unitCost;
        }
        return qQNaN();
    }

    // Writes a raw history row, so only the database's own triggers react to it. An empty batch is
    // stored as NULL.
    void history(const QString& item, const QString& batch, const QString& action, const QString& values,
                 const QString& business = InventoryFixture::kBusiness)
    {
        f.insert(QStringLiteral("item_history"),
                 {{QStringLiteral("item_id"), item},
                  {QStringLiteral("user_id"), business},
                  {QStringLiteral("batch_id"), batch.isEmpty() ? QJsonValue() : QJsonValue(batch)},
                  {QStringLiteral("action"), action},
                  {QStringLiteral("new_values"), values}});
    }

    // Every difference between the totals (and what is read from them) and the documents, in both
    // businesses, after recomputing every item from the totals.
    QStringList problems()
    {
        // For each business it recomputes every item from the totals, then collects the
        // movement-totals check, the fixture's invariant breach and the "batch on hand" books
        // check. Failures from any of these are collected, and an empty list means no problem.
        QStringList found;
        for (const QString& business : {InventoryFixture::kBusiness, InventoryFixture::kOther}) {
            QStringList ids;
            for (const host::Row& row :
                 f.query(QStringLiteral("SELECT id FROM items WHERE user_id = ?"), {business}))
                ids << row.value(u"id").toString();
            if (const core::Status done = f.recompute(ids, business); !done)
                found << done.message();
            found << support::checkMovementTotals(f.adapter(), business);
            if (const QString breach = f.invariantBreach(business); !breach.isEmpty())
                found << breach;
            for (const support::BooksCheck& check : support::booksChecks()) {
                if (check.name == QLatin1String("batch on hand"))
                    found << check.run(f.adapter(), business);
            }
        }
        return found;
    }
};

using Steps = std::function<void(Shop&)>;

} // namespace

// Registers the std::function type so it can be a QTest data column.
Q_DECLARE_METATYPE(Steps)

class TstStockTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequencesKeepTheTotals_data();
    void sequencesKeepTheTotals();
    void readsCountOnlyBatchesOfTheSameItem();
    void unitCostComesFromCountedPurchases();
    void restoreRefillsTheTotalsAndKeepsThemKept();
    void aFailedRestoreKeepsTheTriggers();
    void deletingAllDataEmptiesTheBusinessTotalsOnly();
    void upgradeFillsTheTotalsOfAnOlderFile();
};

void TstStockTotals::sequencesKeepTheTotals_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<double>("pillsStock"); // the formula stock of pills afterwards

    // The paid sale of 3 ends paid again after cancelled, returned and partial, so pills ends at 5
    // - 3 = 2.
    QTest::newRow("sale cancelled, returned, reopened") << Steps([](Shop& s) {
        const QString line = s.f.saleLine(s.pills, 3, QStringLiteral("paid"), s.early);
        const QString invoice =
            s.parentOf(QStringLiteral("sale_invoice_items"), QStringLiteral("invoice_id"), line);
        for (const char* status : {"cancelled", "returned", "partial", "paid"})
            s.run(QStringLiteral("UPDATE sale_invoices SET status = ? WHERE id = ?"),
                  {QLatin1String(status), invoice});
    }) << 2.0;
    // After the last step the purchase is partial, and its received quantity of 6 counts, so pills
    // ends at 5 + 6 = 11.
    QTest::newRow("purchase counted by status, receipt and stock on receipt") << Steps([](Shop& s) {
        const QString line = s.f.purchaseLine(s.pills, 10, QStringLiteral("ordered"), s.late);
        const QString purchase =
            s.parentOf(QStringLiteral("purchase_invoice_items"), QStringLiteral("invoice_id"), line);
        auto set = [&](const QString& assignments, const QJsonArray& values) {
            QJsonArray params = values;
            params.append(purchase);
            s.run(QStringLiteral("UPDATE purchase_invoices SET %1 WHERE id = ?").arg(assignments), params);
        };
        set(QStringLiteral("status = 'received'"), {});  // counts
        set(QStringLiteral("stock_on_receipt = 1"), {}); // waits for a receipt
        set(QStringLiteral("received_at = ?"), {QStringLiteral("2026-08-31T10:00:00.000Z")}); // counts
        s.run(QStringLiteral("UPDATE purchase_invoice_items SET received_quantity = 6 WHERE id = ?"), {line});
        set(QStringLiteral("status = 'cancelled'"), {}); // nothing
        set(QStringLiteral("status = 'partial'"), {});   // 6 again
    }) << 11.0;
    QTest::newRow("received quantity set and cleared") << Steps([](Shop& s) {
        // Judging by the next step, the fifth argument is the received quantity of 3. Once it is
        // cleared, the line's quantity of 4 counts, giving 5 + 4 = 9.
        const QString line = s.f.purchaseLine(s.pills, 10, QStringLiteral("received"), s.early, 3);
        s.run(QStringLiteral("UPDATE purchase_invoice_items SET received_quantity = NULL WHERE id = ?"),
              {line});
        s.run(QStringLiteral("UPDATE purchase_invoice_items SET quantity = 4 WHERE id = ?"), {line});
    }) << 9.0;
    // A discount credit note does not count. The reason ends on 'return', so the 2 come back: 5 +
    // 2 = 7.
    QTest::newRow("credit note reason flips") << Steps([](Shop& s) {
        const QString line = s.f.creditLine(s.pills, 2, QStringLiteral("discount"), s.early);
        const QString note =
            s.parentOf(QStringLiteral("credit_note_items"), QStringLiteral("credit_note_id"), line);
        s.run(QStringLiteral("UPDATE credit_notes SET reason = 'return' WHERE id = ?"), {note});
        s.run(QStringLiteral("UPDATE credit_notes SET reason = NULL WHERE id = ?"), {note});
        s.run(QStringLiteral("UPDATE credit_notes SET reason = 'return' WHERE id = ?"), {note});
    }) << 7.0;
    // The return line still counts after its return is deleted. It is then changed to 1.5 out of
    // the early batch, leaving 5 - 1.5 = 3.5.
    QTest::newRow("purchase return lines count without their return") << Steps([](Shop& s) {
        const QString line = s.f.returnLine(s.pills, 2, s.late);
        s.run(QStringLiteral("DELETE FROM purchase_returns WHERE id = ?"),
              {s.parentOf(QStringLiteral("purchase_return_items"), QStringLiteral("return_id"), line)});
        s.run(QStringLiteral("UPDATE purchase_return_items SET quantity = 1.5, batch_id = ? WHERE id = ?"),
              {s.early, line});
    }) << 3.5;
    // The line passes through syrup and a cancelled invoice. It ends on pills with no batch, and
    // its invoice is then marked paid, so 5 - 4 = 1.
    QTest::newRow("line moved to another item, batch and document") << Steps([](Shop& s) {
        const QString line = s.f.saleLine(s.pills, 4, QStringLiteral("unpaid"), s.early);
        s.run(QStringLiteral("UPDATE sale_invoice_items SET item_id = ?, batch_id = ? WHERE id = ?"),
              {s.syrup, s.syrupBatch, line});
        const QString cancelled =
            s.parentOf(QStringLiteral("sale_invoice_items"), QStringLiteral("invoice_id"),
                       s.f.saleLine(s.syrup, 1, QStringLiteral("cancelled")));
        s.run(QStringLiteral("UPDATE sale_invoice_items SET invoice_id = ? WHERE id = ?"), {cancelled, line});
        s.run(QStringLiteral("UPDATE sale_invoice_items SET item_id = ?, batch_id = NULL WHERE id = ?"),
              {s.pills, line});
        s.run(QStringLiteral("UPDATE sale_invoices SET status = 'paid' WHERE id = ?"), {cancelled});
    }) << 1.0;
    // Once the line belongs to Theirs in the other business, pills keeps its 5.
    QTest::newRow("line moved to the other business") << Steps([](Shop& s) {
        const QString line = s.f.saleLine(s.pills, 2, QStringLiteral("unpaid"), s.late);
        s.run(QStringLiteral("UPDATE sale_invoice_items SET user_id = ?, item_id = ? WHERE id = ?"),
              {InventoryFixture::kOther, s.theirs, line});
    }) << 5.0;
    // A line whose invoice is gone can still be edited and then deleted, and pills ends back at 5.
    QTest::newRow("document deleted before its lines") << Steps([](Shop& s) {
        const QString line = s.f.saleLine(s.pills, 3, QStringLiteral("unpaid"), s.early);
        const QString invoice =
            s.parentOf(QStringLiteral("sale_invoice_items"), QStringLiteral("invoice_id"), line);
        s.run(QStringLiteral("DELETE FROM sale_invoices WHERE id = ?"), {invoice});
        s.run(QStringLiteral("UPDATE sale_invoice_items SET quantity = 9 WHERE id = ?"), {line});
        s.run(QStringLiteral("DELETE FROM sale_invoice_items WHERE id = ?"), {line});
    }) << 5.0;
    QTest::newRow("document deleted after its lines") << Steps([](Shop& s) {
        const QString line = s.f.purchaseLine(s.pills, 8, QStringLiteral("received"), s.late, {}, {}, {}, 3);
        const QString purchase =
            s.parentOf(QStringLiteral("purchase_invoice_items"), QStringLiteral("invoice_id"), line);
        s.run(QStringLiteral("DELETE FROM purchase_invoice_items WHERE id = ?"), {line});
        s.run(QStringLiteral("DELETE FROM purchase_invoices WHERE id = ?"), {purchase});
    }) << 5.0;
    // The lines are inserted before their invoice exists. They are then deleted and reinserted
    // after the invoice comes back as paid, giving 5 - 1 - 2.5 = 1.5.
    QTest::newRow("lines written before their document, then the document comes back") << Steps([](Shop& s) {
        const QString invoice = InventoryFixture::newId();
        for (double quantity : {1.0, 2.5})
            s.f.insert(QStringLiteral("sale_invoice_items"), {{QStringLiteral("invoice_id"), invoice},
                                                              {QStringLiteral("item_id"), s.pills},
                                                              {QStringLiteral("batch_id"), s.early},
                                                              {QStringLiteral("quantity"), quantity}});
        s.f.insert(QStringLiteral("sale_invoices"),
                   {{QStringLiteral("id"), invoice}, {QStringLiteral("status"), QStringLiteral("unpaid")}});
        // As a trash restore does: gone, and back in the other order.
        const host::Rows lines =
            s.f.query(QStringLiteral("SELECT * FROM sale_invoice_items WHERE invoice_id = ?"), {invoice});
        s.run(QStringLiteral("DELETE FROM sale_invoices WHERE id = ?"), {invoice});
        s.run(QStringLiteral("DELETE FROM sale_invoice_items WHERE invoice_id = ?"), {invoice});
        s.f.insert(QStringLiteral("sale_invoices"),
                   {{QStringLiteral("id"), invoice}, {QStringLiteral("status"), QStringLiteral("paid")}});
        for (const host::Row& line : lines)
            s.f.insert(QStringLiteral("sale_invoice_items"), line.toJsonObject());
    }) << 1.5;
    // Renaming the invoice id and then moving the invoice to the other business leaves the line
    // out of pills' stock, which stays at 5.
    QTest::newRow("document id and business changed") << Steps([](Shop& s) {
        const QString line = s.f.saleLine(s.pills, 2, QStringLiteral("unpaid"), s.early);
        const QString invoice =
            s.parentOf(QStringLiteral("sale_invoice_items"), QStringLiteral("invoice_id"), line);
        s.run(QStringLiteral("UPDATE sale_invoices SET id = 'renamed' WHERE id = ?"), {invoice});
        s.run(QStringLiteral("UPDATE sale_invoice_items SET invoice_id = 'renamed' WHERE id = ?"), {line});
        s.run(QStringLiteral("UPDATE sale_invoices SET user_id = ? WHERE id = 'renamed'"),
              {InventoryFixture::kOther});
    }) << 5.0;
    // Pills gets +4, moves of -3 and +3, the unreadable row later read as +1, and the 'updated'
    // row later turned into +100: 5 + 4 - 3 + 3 + 1 + 100 = 110. The +2 belongs to the other
    // business.
    QTest::newRow("adjustments, moves and unreadable history") << Steps([](Shop& s) {
        s.history(s.pills, s.early, QStringLiteral("stock_adjusted"), QStringLiteral(R"({"adjustment": 4})"));
        s.history(s.pills, s.early, QStringLiteral("batch_moved"), QStringLiteral(R"({"adjustment": -3})"));
        s.history(s.pills, s.late, QStringLiteral("batch_moved"), QStringLiteral(R"({"adjustment": 3})"));
        s.history(s.pills, {}, QStringLiteral("stock_adjusted"), QStringLiteral("not json"));
        s.history(s.pills, {}, QStringLiteral("updated"), QStringLiteral(R"({"adjustment": 100})"));
        s.history(s.theirs, {}, QStringLiteral("stock_adjusted"), QStringLiteral(R"({"adjustment": 2})"),
                  InventoryFixture::kOther);
        s.run(QStringLiteral("UPDATE item_history SET action = 'stock_adjusted' WHERE action = 'updated'"));
        s.run(QStringLiteral("UPDATE item_history SET new_values = '{\"adjustment\": 1}' "
                             "WHERE new_values = 'not json'"));
    }) << 110.0;
    // Assigning to E1 and moving from early to late only redistribute pills, so its stock stays 5.
    // The syrup lines are left behind when syrup is deleted.
    QTest::newRow("batch actions and an item deleted") << Steps([](Shop& s) {
        const auto ctx = InventoryFixture::context();
        QVERIFY(core::inventory::assignToBatch(s.f.adapter(), ctx, s.pills, 4,
                                               {QStringLiteral("E1"), {}, QStringLiteral("2027-01-31"), {}}));
        QVERIFY(core::inventory::moveBatchStock(s.f.adapter(), ctx, s.pills, s.early, s.late, 2));
        s.f.saleLine(s.syrup, 2, QStringLiteral("unpaid"), s.syrupBatch);
        s.f.purchaseLine(s.syrup, 5, QStringLiteral("received"), s.syrupBatch, {}, {}, {}, 4);
        QVERIFY(core::inventory::deleteItem(s.f.adapter(), ctx, s.syrup, true));
    }) << 5.0;
}

void TstStockTotals::sequencesKeepTheTotals()
{
    QFETCH(Steps, steps);
    QFETCH(double, pillsStock);
    Shop s;
    // The other business has stock of its own throughout.
    s.f.saleLine(s.theirs, 1, QStringLiteral("unpaid"), {}, InventoryFixture::kOther);
    steps(s);
    const QStringList problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QCOMPARE(s.f.cachedStock(s.pills), pillsStock);
}

void TstStockTotals::readsCountOnlyBatchesOfTheSameItem()
{
    Shop s;
    // A line of pills naming syrup's batch counts for pills' No batch; syrup's batch does not see it.
    s.f.saleLine(s.pills, 2, QStringLiteral("unpaid"), s.syrupBatch);
    s.f.saleLine(s.pills, 1, QStringLiteral("unpaid"), QStringLiteral("no-such-batch"));
    QCOMPARE(s.onHand(s.pills), 2.0);
    QCOMPARE(s.onHand(s.syrup, s.syrupBatch), 0.0);
    // A batch created later for a total that named it already takes it over, as the formula does.
    s.f.saleLine(s.pills, 1, QStringLiteral("unpaid"), QStringLiteral("later-batch"));
    QCOMPARE(s.onHand(s.pills), 1.0);
    s.f.insert(QStringLiteral("item_batches"),
               {{QStringLiteral("id"), QStringLiteral("later-batch")},
                {QStringLiteral("item_id"), s.pills},
                {QStringLiteral("created_at"), QStringLiteral("2026-02-01")}});
    // The new batch takes over the earlier sale of 1, so No batch returns to 2 and the batch shows
    // -1.
    QCOMPARE(s.onHand(s.pills), 2.0);
    QCOMPARE(s.onHand(s.pills, QStringLiteral("later-batch")), -1.0);
    // And gives it back to No batch when the batch goes.
    s.run(QStringLiteral("DELETE FROM item_batches WHERE id = 'later-batch'"));
    QCOMPARE(s.onHand(s.pills), 1.0);
    const QStringList problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstStockTotals::unitCostComesFromCountedPurchases()
{
    // Only counted purchases enter the cost. Counted value divided by counted quantity gives the
    // unit cost, and bonus quantity adds units at no cost.
    Shop s;
    // 10 at 3 less 10 %, 5 bonus (free), and 4 at 9 on an ordered purchase that does not count yet.
    const QString line = s.f.purchaseLine(s.pills, 10, QStringLiteral("received"), s.early, {}, {}, {}, 3);
    s.run(QStringLiteral("UPDATE purchase_invoice_items SET discount_percent = 10 WHERE id = ?"), {line});
    const QString bonus = s.f.purchaseLine(s.pills, 5, QStringLiteral("received"), s.early, {}, {}, {}, 3);
    s.run(QStringLiteral("UPDATE purchase_invoice_items SET is_bonus = 1 WHERE id = ?"), {bonus});
    const QString ordered = s.f.purchaseLine(s.pills, 4, QStringLiteral("ordered"), s.early, {}, {}, {}, 9);
    // 10 at 3 less 10 % is 27, spread over 10 + 5 bonus units.
    QCOMPARE(s.unitCost(s.pills, s.early), 1.8); // 27 / 15
    s.run(QStringLiteral("UPDATE purchase_invoices SET status = 'received' WHERE id = ?"),
          {s.parentOf(QStringLiteral("purchase_invoice_items"), QStringLiteral("invoice_id"), ordered)});
    // Received, the ordered 4 at 9 adds 36: 63 / 19, compared here at four decimals.
    QCOMPARE(s.unitCost(s.pills, s.early), 3.3158); // 63 / 19
    // Once every purchase is gone the item's purchase price is used again, not what rounding left over.
    s.run(QStringLiteral("DELETE FROM purchase_invoice_items WHERE item_id = ?"), {s.pills});
    // 2 is the purchase price given to pills in Shop. The early batch also holds nothing once its
    // purchases are deleted.
    QCOMPARE(s.unitCost(s.pills, s.early), 2.0);
    QCOMPARE(s.onHand(s.pills, s.early), 0.0);
}

namespace {

// A backup of the business written to a file, then more writes, then the backup restored.
QString backupOf(InventoryFixture& f, const QString& folder)
{
    // A failed backup stops the whole test run through qFatal, since every caller needs the file.
    const QString path = folder + QStringLiteral("/backup.json");
    const auto written = core::safety::writeBackupFile(core::safety::databaseFileOf(f.adapter()),
                                                       InventoryFixture::kBusiness, path);
    if (!written)
        qFatal("backup failed: %s", qPrintable(written.error().message));
    return path;
}

// Counts the triggers whose names match the totals trigger pattern by LIKE. Comparing this with
// the size of stockTotalsTriggerNames checks that the full set is present.
int triggerCount(InventoryFixture& f)
{
    return f
        .value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
               {core::inventory::stockTotalsTriggerPattern()})
        .toInt();
}

} // namespace

void TstStockTotals::restoreRefillsTheTotalsAndKeepsThemKept()
{
    Shop s;
    support::TempFolder folder;
    s.f.saleLine(s.pills, 2, QStringLiteral("unpaid"), s.early);
    s.f.purchaseLine(s.pills, 6, QStringLiteral("received"), s.late, {}, {}, {}, 2.5);
    s.f.saleLine(s.theirs, 3, QStringLiteral("unpaid"), {}, InventoryFixture::kOther);
    const QString path = backupOf(s.f, folder.path());
    // After the backup: more sales, and a purchase the backup does not have.
    s.f.saleLine(s.pills, 1, QStringLiteral("paid"), s.late);
    s.f.purchaseLine(s.syrup, 4, QStringLiteral("received"), s.syrupBatch);

    const auto restored = core::safety::restoreBackup(s.f.adapter(), path, InventoryFixture::kBusiness);
    QVERIFY2(restored.ok(), qPrintable(restored.error().message));
    QCOMPARE(triggerCount(s.f), core::inventory::stockTotalsTriggerNames().size());
    // The late batch holds what the backup had: 6 received, with the later paid sale of 1 undone.
    QCOMPARE(s.onHand(s.pills, s.late), 6.0);
    QCOMPARE(s.onHand(s.syrup, s.syrupBatch), 0.0);
    QStringList problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // Writes after the restore are kept by the triggers again.
    s.f.saleLine(s.pills, 1.5, QStringLiteral("unpaid"), s.late);
    // 6 - 1.5 = 4.5 shows the triggers keep the totals again after the restore.
    QCOMPARE(s.onHand(s.pills, s.late), 4.5);
    problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstStockTotals::aFailedRestoreKeepsTheTriggers()
{
    Shop s;
    support::TempFolder folder;
    s.f.saleLine(s.pills, 2, QStringLiteral("unpaid"), s.early);
    const QString path = backupOf(s.f, folder.path());
    // A row id the other business already holds makes the restore fail half-way.
    const QString taken = s.f.value(QStringLiteral("SELECT id FROM sale_invoice_items LIMIT 1")).toString();
    s.run(QStringLiteral("UPDATE sale_invoice_items SET user_id = ? WHERE id = ?"),
          {InventoryFixture::kOther, taken});
    const auto restored = core::safety::restoreBackup(s.f.adapter(), path, InventoryFixture::kBusiness);
    QVERIFY(!restored.ok());
    // Even after the failed restore, the full set of totals triggers is present and keeps later
    // writes.
    QCOMPARE(triggerCount(s.f), core::inventory::stockTotalsTriggerNames().size());
    s.f.saleLine(s.pills, 1, QStringLiteral("unpaid"), s.early);
    const QStringList problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstStockTotals::deletingAllDataEmptiesTheBusinessTotalsOnly()
{
    Shop s;
    s.f.saleLine(s.pills, 2, QStringLiteral("unpaid"), s.early);
    s.f.saleLine(s.theirs, 3, QStringLiteral("unpaid"), {}, InventoryFixture::kOther);
    QVERIFY(core::safety::deleteAllBusinessData(s.f.adapter(), InventoryFixture::kBusiness));
    QCOMPARE(s.f.value(QStringLiteral("SELECT count(*) FROM stock_movement_totals WHERE user_id = ?"),
                       {InventoryFixture::kBusiness})
                 .toInt(),
             0);
    QCOMPARE(triggerCount(s.f), core::inventory::stockTotalsTriggerNames().size());
    const QStringList problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The other business keeps its totals: Theirs' opening 7 less its sale of 3 is 4.
    QCOMPARE(s.f.cachedStock(s.theirs), 4.0);
}

void TstStockTotals::upgradeFillsTheTotalsOfAnOlderFile()
{
    Shop s;
    s.f.saleLine(s.pills, 2, QStringLiteral("unpaid"), s.early);
    s.f.purchaseLine(s.pills, 6, QStringLiteral("received"), s.late, {}, {}, {}, 2.5);
    // A file from before the totals: no table, no triggers; then rows written without them, and a trigger
    // of older rules left behind.
    for (const host::Row& row :
         s.f.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
                   {core::inventory::stockTotalsTriggerPattern()}))
        s.run(QStringLiteral("DROP TRIGGER ") + row.at(0).toString());
    s.run(QStringLiteral("DROP TABLE stock_movement_totals"));
    s.f.saleLine(s.pills, 1, QStringLiteral("unpaid"), s.late);
    s.f.saleLine(s.theirs, 3, QStringLiteral("unpaid"), {}, InventoryFixture::kOther);
    // A stray trigger of older rules on sale lines.
    s.run(QStringLiteral("CREATE TRIGGER stock_totals_v0_sale_line_insert AFTER INSERT ON sale_invoice_items "
                         "BEGIN SELECT 1; END"));

    const auto report = core::data::upgradeSchema(s.f.db(), {});
    QVERIFY2(report.ok(), qPrintable(report.error().message));
    QVERIFY(report->stockTotalsFilled);
    // After the upgrade, the count of matching triggers is exactly the current set, so the stray
    // one is not counted on top.
    QCOMPARE(triggerCount(s.f), core::inventory::stockTotalsTriggerNames().size());
    // The totals are refilled from the documents, including the sale written while no triggers
    // ran: late is 6 - 1 = 5.
    QCOMPARE(s.onHand(s.pills, s.late), 5.0);
    QStringList problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // An up-to-date file is left alone.
    const auto again = core::data::upgradeSchema(s.f.db(), {});
    QVERIFY(again.ok());
    // A second upgrade of the same file reports that no totals were filled, and the triggers still
    // track the next sale: 5 - 1 = 4.
    QVERIFY(!again->stockTotalsFilled);
    s.f.saleLine(s.pills, 1, QStringLiteral("unpaid"), s.late);
    QCOMPARE(s.onHand(s.pills, s.late), 4.0);
    problems = s.problems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TstStockTotals)
#include "tst_stock_totals.moc"

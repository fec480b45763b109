/*
 * Qt Test suite for the inventory core. Each slot builds a fresh InventoryFixture database that
 * holds the business under test and a second business (kOther). It seeds items and document lines
 * through fixture helpers or raw SQL, calls one inventory function or query builder, then reads
 * the tables back to check cached stock, history rows, trash entries and returned statuses. Stock
 * checks follow one pattern: seed, recompute, compare the cached stock_quantity with the expected
 * figure, and expect an empty string from invariantBreach(). Query builders are checked by running
 * the SQL and parameters they return against the fixture database, so row order and business
 * separation are tested on real results.
 */
#include "core/inventory/categories.h"
#include "core/inventory/item_bulk_update.h"
#include "core/inventory/item_queries.h"
#include "core/inventory/substitutes.h"
#include "inventory_fixture.h"

#include <QTest>

using namespace core::inventory;

// QTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name without that suffix, and QTest runs that slot once per row.
class TstItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stockFormulaPerDocumentKind_data();
    void stockFormulaPerDocumentKind();
    void serviceNeverHoldsStock();
    void recomputeIgnoresOtherBusinesses();
    void recomputeOfManyItemsUsesTheSameFormula();
    void updateWritesTheChangeList();
    void updateWithoutChangeWritesNothing();
    void updateKeepsStockOnItsFormula();
    void updateRefusesBrokenRecords_data();
    void updateRefusesBrokenRecords();
    void deleteKeepsDocumentLines();
    void anotherBusinessItemIsNotFound();
    void adjustStockRecordsTheChange();
    void searchTreatsPercentAsWildcardExceptInGenericName();
    void pagesByKeyMatchPagesByOffset();
    void keyedWindowsMatchOffsetWindows_data();
    void keyedWindowsMatchOffsetWindows();
    void ownFieldSearchAndMissingDetails();
    void findItemByCode();
    void genericNameSuggestions();
    void substitutesMatchNormalisedNames();
    void bulkPercentStoresUnroundedProduct();
    void bulkReportsItemsItCouldNotUpdate();
    void deletingCategoryUnlinksItsItems();
};

// Each row names a document kind, which the test slot below maps to one fixture call, and the
// stock expected afterwards.
void TstItems::stockFormulaPerDocumentKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("expected"); // the item starts with an opening stock of 10

    // Received and paid purchases of 5 both count as stock in: 10 + 5 = 15.
    QTest::newRow("received purchase") << "purchase received" << 15.0;
    QTest::newRow("paid purchase") << "purchase paid" << 15.0;
    // An ordered purchase adds nothing, so the stock stays at the opening 10.
    QTest::newRow("ordered purchase") << "purchase ordered" << 10.0;
    // A set received-at timestamp does not count a cancelled purchase, but it does count an
    // ordered one, as the next row expects 15.
    QTest::newRow("cancelled purchase, received at set") << "purchase cancelled-received-at" << 10.0;
    QTest::newRow("ordered purchase with received at") << "purchase ordered-received-at" << 15.0;
    // This purchase is marked received but has its last fixture argument set to 1, and the row
    // expects it to add nothing yet.
    QTest::newRow("received purchase waiting for receipt") << "purchase received-on-receipt" << 10.0;
    // The line is for 10 units, but only the 3 passed as received quantity count: 10 + 3 = 13.
    QTest::newRow("partly received purchase") << "purchase partial-3" << 13.0;
    // An unpaid sale still takes stock out: 10 − 5 = 5. The cancelled and returned rows that
    // follow take nothing.
    QTest::newRow("unpaid sale") << "sale unpaid" << 5.0;
    QTest::newRow("cancelled sale") << "sale cancelled" << 10.0;
    QTest::newRow("returned sale") << "sale returned" << 10.0;
    // A return credit note puts the 5 units back (15), while a discount credit note leaves the
    // stock alone.
    QTest::newRow("return credit note") << "credit return" << 15.0;
    QTest::newRow("discount credit note") << "credit discount" << 10.0;
    // A return to the supplier takes the 5 units out: 10 − 5 = 5.
    QTest::newRow("purchase return") << "purchase-return" << 5.0;
    QTest::newRow("estimate") << "estimate" << 10.0;
    // The sale line is booked under the other business, so it must not reduce this business's
    // item.
    QTest::newRow("sale line of another business") << "sale other-business" << 10.0;
    // The new_values JSON lacks its closing brace, and an adjustment that cannot be parsed must
    // add nothing.
    QTest::newRow("adjustment with broken JSON") << "history broken" << 10.0;
    // The two batch_moved rows carry +5 and −5. The expected 10 therefore holds whether or not
    // batch moves enter the formula.
    QTest::newRow("batch move") << "history moved" << 10.0;
}

// Creates an item with opening stock 10, books the row's document against it, then recomputes
// twice: once by id list and once for the whole business. Both must give the row's expected
// figure.
void TstItems::stockFormulaPerDocumentKind()
{
    QFETCH(QString, kind);
    QFETCH(double, expected);
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Soap"), 10);

    // kind.mid(5) and kind.mid(7) strip the "sale " and "credit " prefixes and pass the rest on as
    // the status or credit kind. The "sale other" test must come before the general "sale "
    // branch, or that branch would catch it.
    if (kind == QLatin1String("purchase received"))
        f.purchaseLine(item, 5, QStringLiteral("received"));
    else if (kind == QLatin1String("purchase paid"))
        f.purchaseLine(item, 5, QStringLiteral("paid"));
    else if (kind == QLatin1String("purchase ordered"))
        f.purchaseLine(item, 5, QStringLiteral("ordered"));
    else if (kind == QLatin1String("purchase cancelled-received-at"))
        f.purchaseLine(item, 5, QStringLiteral("cancelled"), {}, QJsonValue::Null,
                       QStringLiteral("2026-08-01T00:00:00.000Z"));
    else if (kind == QLatin1String("purchase ordered-received-at"))
        f.purchaseLine(item, 5, QStringLiteral("ordered"), {}, QJsonValue::Null,
                       QStringLiteral("2026-08-01T00:00:00.000Z"));
    else if (kind == QLatin1String("purchase received-on-receipt"))
        f.purchaseLine(item, 5, QStringLiteral("received"), {}, QJsonValue::Null, QJsonValue::Null, 1);
    else if (kind == QLatin1String("purchase partial-3"))
        f.purchaseLine(item, 10, QStringLiteral("partial"), {}, 3);
    else if (kind.startsWith(QLatin1String("sale other")))
        f.saleLine(item, 5, QStringLiteral("unpaid"), {}, InventoryFixture::kOther);
    else if (kind.startsWith(QLatin1String("sale ")))
        f.saleLine(item, 5, kind.mid(5));
    else if (kind.startsWith(QLatin1String("credit ")))
        f.creditLine(item, 5, kind.mid(7));
    else if (kind == QLatin1String("purchase-return"))
        f.returnLine(item, 5);
    else if (kind == QLatin1String("estimate"))
        f.estimateLine(item, 5);
    else if (kind == QLatin1String("history broken"))
        f.insert(QStringLiteral("item_history"),
                 {{QStringLiteral("item_id"), item},
                  {QStringLiteral("action"), QStringLiteral("stock_adjusted")},
                  {QStringLiteral("new_values"), QStringLiteral("{\"adjustment\": 5")}});
    else if (kind == QLatin1String("history moved"))
        for (const char* values : {"{\"adjustment\": 5}", "{\"adjustment\": -5}"})
            f.insert(QStringLiteral("item_history"),
                     {{QStringLiteral("item_id"), item},
                      {QStringLiteral("action"), QStringLiteral("batch_moved")},
                      {QStringLiteral("new_values"), QLatin1String(values)}});

    // The id list repeats the item and adds an empty string, and recompute is expected to accept
    // both and still succeed.
    QVERIFY(f.recompute({item, item, QString()}).ok());
    QCOMPARE(f.cachedStock(item), expected);
    // An empty string from invariantBreach is the passing result.
    QCOMPARE(f.invariantBreach(), QString());

    // The whole-business form gives the same figure.
    support::mustQuery(f.db(), QStringLiteral("UPDATE items SET stock_quantity = 999"));
    // Every cached stock is first overwritten with 999, so the expected figure can only come from
    // the business-wide recompute, not from the per-item run above.
    QVERIFY(f.adapter()
                .write([&](core::data::Executor& tx) -> core::Status {
                    // recomputeBusinessStock runs inside the adapter's write callback, on its
                    // Executor, and is given the current Clock timestamp.
                    return recomputeBusinessStock(tx, InventoryFixture::kBusiness, core::Clock::timestamp());
                })
                .ok());
    QCOMPARE(f.cachedStock(item), expected);
}

// A service item holds 0 from creation despite its opening stock of 4. After a sale and a direct
// SQL overwrite to 7, recompute brings it back to 0.
void TstItems::serviceNeverHoldsStock()
{
    InventoryFixture f;
    const QString service =
        f.product(QStringLiteral("Repair"), 4, {{QStringLiteral("type"), QStringLiteral("service")}});
    QCOMPARE(f.cachedStock(service), 0.0);
    f.saleLine(service, 2);
    // This raw UPDATE goes around the inventory functions, so only the recompute on the next line
    // can restore the 0.
    support::mustQuery(f.db(), QStringLiteral("UPDATE items SET stock_quantity = 7 WHERE id = ?"), {service});
    QVERIFY(f.recompute({service}).ok());
    QCOMPARE(f.cachedStock(service), 0.0);
}

void TstItems::recomputeIgnoresOtherBusinesses()
{
    InventoryFixture f;
    const QString mine = f.product(QStringLiteral("Mine"), 3);
    const QString theirs = f.product(QStringLiteral("Theirs"), 8, {}, InventoryFixture::kOther);
    // Both items are set to 100 so that an untouched cache is easy to recognise. The assertions
    // then show that only this business's item returns to its opening stock of 3.
    support::mustQuery(f.db(), QStringLiteral("UPDATE items SET stock_quantity = 100"));
    QVERIFY(f.recompute({mine, theirs}).ok());
    QCOMPARE(f.cachedStock(mine), 3.0);
    QCOMPARE(f.cachedStock(theirs), 100.0); // another business's item is not touched
}

// Checks that recomputing a long id list gives the same results as the per-item cases:
// per-document formulas, services at zero and other businesses left alone.
void TstItems::recomputeOfManyItemsUsesTheSameFormula()
{
    InventoryFixture f;
    // The recursive CTE inserts 600 items, item-000 to item-599. Every hundredth (x % 100 = 0) is
    // a service, the opening stock is x % 7, and the cached stock is 999 so that stale values
    // stand out.
    support::mustQuery(
        f.db(),
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 599) "
                       "INSERT INTO items (id, user_id, name, type, opening_stock, stock_quantity) "
                       "SELECT printf('item-%03d', x), ?, 'Item', CASE WHEN x % 100 = 0 THEN 'service' "
                       "ELSE 'product' END, x % 7, 999 FROM n"),
        {InventoryFixture::kBusiness});
    QStringList ids;
    // arg(i, 3, 10, '0') pads to three digits, the same as printf's %03d in the SQL. For example,
    // i = 5 gives "item-005".
    for (int i = 0; i < 600; ++i)
        ids << QStringLiteral("item-%1").arg(i, 3, 10, QLatin1Char('0'));
    // Each document kind touches a different item between 5 and 15, so the long-list path must
    // apply every formula.
    f.saleLine(ids.at(5), 2);
    f.saleLine(ids.at(7), 1, QStringLiteral("cancelled"));
    f.purchaseLine(ids.at(9), 4, QStringLiteral("received"), {}, 3);
    f.creditLine(ids.at(11), 2, QStringLiteral("return"));
    f.returnLine(ids.at(13), 1);
    // The adjustment is made before the 999 overwrite, so after the recompute only its history row
    // can carry it.
    QVERIFY(adjustStock(f.adapter(), f.context(), ids.at(15), 2.5).ok());
    const QString theirs = f.product(QStringLiteral("Theirs"), 8, {}, InventoryFixture::kOther);
    support::mustQuery(f.db(), QStringLiteral("UPDATE items SET stock_quantity = 999"));

    QVERIFY(f.recompute(ids + QStringList{theirs}).ok()); // over 500 ids: the aggregate form
    QCOMPARE(f.invariantBreach(), QString());
    // item-005 has opening stock 5 % 7 = 5, and the sale of 2 leaves 3.
    QCOMPARE(f.cachedStock(ids.at(5)), 3.0);
    // item-000 is a service (0 % 100 = 0), so it must hold 0.
    QCOMPARE(f.cachedStock(ids.at(0)), 0.0);
    // The other business's item, included in the id list, keeps the 999 it was overwritten with.
    QCOMPARE(f.cachedStock(theirs), 999.0);
}

// One updateItem call mixes changed text, cleared, null, padded and numeric values. The single
// 'updated' history row must describe each change in order and record the new values as JSON.
void TstItems::updateWritesTheChangeList()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Soap"), 0,
                                   {{QStringLiteral("sku"), QStringLiteral("S-1")},
                                    {QStringLiteral("salePrice"), 10},
                                    {QStringLiteral("taxRate"), QJsonValue::Null}});
    // Clears the SKU with an empty string, pads the brand with spaces, and nulls the purchase
    // price, among other changes.
    QVERIFY(updateItem(f.adapter(), f.context(), item,
                       {{QStringLiteral("name"), QStringLiteral("Soap bar")},
                        {QStringLiteral("sku"), QStringLiteral("")},
                        {QStringLiteral("description"), QStringLiteral("Lavender")},
                        {QStringLiteral("salePrice"), 12.5},
                        {QStringLiteral("purchasePrice"), QJsonValue::Null},
                        {QStringLiteral("taxRate"), 5},
                        {QStringLiteral("brand"), QStringLiteral("  Acme ")},
                        {QStringLiteral("trackingMode"), QStringLiteral("none")},
                        {QStringLiteral("unit"), QStringLiteral("pcs")}})
                .ok());
    const host::Rows rows =
        f.query(QStringLiteral("SELECT description, old_values, new_values FROM item_history "
                               "WHERE item_id = ? AND action = 'updated'"),
                {item});
    QCOMPARE(rows.size(), 1);
    // In the expected text, the blank SKU reads "none", the null purchase price reads "0 -> 0",
    // the description only says "updated", trackingMode "none" reads as its label, and unit does
    // not appear.
    QCOMPARE(rows.first().value(u"description").toString(),
             QStringLiteral(
                 "Name: 'Soap' -> 'Soap bar', SKU: S-1 -> none, Description updated, Sale Price: 10 -> 12.5, "
                 "Purchase Price: 0 -> 0, Tax Rate: 0% -> 5%, Brand: none -> Acme, "
                 "Batch tracking: Same as the business -> Do not track batches"));
    const QJsonObject newValues =
        QJsonDocument::fromJson(rows.first().value(u"new_values").toByteArray()).object();
    QCOMPARE(newValues.value(QStringLiteral("salePrice")).toDouble(), 12.5);
    // The cleared SKU is stored in new_values as JSON null, not as an empty string.
    QVERIFY(newValues.value(QStringLiteral("sku")).isNull());
    QVERIFY(!newValues.contains(QStringLiteral("unit")));
    // The brand "  Acme " is stored trimmed.
    QCOMPARE(f.value(QStringLiteral("SELECT brand FROM items WHERE id = ?"), {item}).toString(),
             QStringLiteral("Acme"));
}

// Sends values that equal the stored ones once normalised. The test expects no history row and an
// unchanged updated_at.
void TstItems::updateWithoutChangeWritesNothing()
{
    InventoryFixture f;
    const QString item =
        f.product(QStringLiteral("Soap"), 0,
                  {{QStringLiteral("salePrice"), 10}, {QStringLiteral("brand"), QStringLiteral("Acme")}});
    // updated_at is read before the clock is pinned, so any write would stamp a different, known
    // time and fail the comparison.
    const QVariant updatedAt = f.value(QStringLiteral("SELECT updated_at FROM items WHERE id = ?"), {item});
    core::Clock::fix(QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC));
    // Price arrives as the string "10", barcode as empty, mrp as null, brand with a trailing
    // space, and customFields as an empty object. The test expects each of these to count as no
    // change.
    QVERIFY(updateItem(f.adapter(), f.context(), item,
                       {{QStringLiteral("name"), QStringLiteral("Soap")},
                        {QStringLiteral("salePrice"), QStringLiteral("10")},
                        {QStringLiteral("barcode"), QStringLiteral("")},
                        {QStringLiteral("mrp"), QJsonValue::Null},
                        {QStringLiteral("brand"), QStringLiteral("Acme ")},
                        {QStringLiteral("customFields"), QJsonObject{}}})
                .ok());
    QCOMPARE(
        f.value(QStringLiteral("SELECT COUNT(*) FROM item_history WHERE item_id = ? AND action = 'updated'"),
                {item})
            .toInt(),
        0);
    QCOMPARE(f.value(QStringLiteral("SELECT updated_at FROM items WHERE id = ?"), {item}), updatedAt);
    // A gone item: nothing happens and nothing is reported.
    QVERIFY(updateItem(f.adapter(), f.context(), InventoryFixture::newId(),
                       {{QStringLiteral("name"), QStringLiteral("X")}})
                .ok());
}

// Setting stockQuantity to 8 on an item with opening stock 5 must leave the item in a state that
// recompute reproduces. So the cache still reads 8 afterwards, and the history records "Stock: 5
// -> 8".
void TstItems::updateKeepsStockOnItsFormula()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Soap"), 5);
    QVERIFY(updateItem(f.adapter(), f.context(), item, {{QStringLiteral("stockQuantity"), 8}}).ok());
    QCOMPARE(f.cachedStock(item), 8.0);
    // Recomputing from the documents and history must give the same 8 that the update stored.
    QVERIFY(f.recompute({item}).ok());
    QCOMPARE(f.cachedStock(item), 8.0);
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT description FROM item_history WHERE item_id = ? AND action = 'updated'"),
                     {item})
                 .toString(),
             QStringLiteral("Stock: 5 -> 8"));
    QCOMPARE(f.invariantBreach(), QString());
}

// Each row is a single invalid field and the exact message updateItem must return for it.
void TstItems::updateRefusesBrokenRecords_data()
{
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("message");
    // A name of only a space counts as empty.
    QTest::newRow("empty name") << QJsonObject{{QStringLiteral("name"), QStringLiteral(" ")}}
                                << QStringLiteral("Item name is required");
    QTest::newRow("negative price") << QJsonObject{{QStringLiteral("salePrice"), -1}}
                                    << QStringLiteral("Sale price must be positive");
    QTest::newRow("pack name as unit") << QJsonObject{{QStringLiteral("packUnit"), QStringLiteral("pcs")}}
                                       << QStringLiteral("The pack name must differ from the item's unit");
    // 201 characters is one more than the 200 allowed in the message.
    QTest::newRow("long own text") << QJsonObject{{QStringLiteral("customFields"),
                                                   QJsonObject{{QStringLiteral("f1"),
                                                                QString(201, QLatin1Char('x'))}}}}
                                   << QStringLiteral("A text value is up to 200 characters.");
    // The category exists, but it belongs to the other business, so it is reported as no longer
    // existing.
    QTest::newRow("category of another business")
        << QJsonObject{{QStringLiteral("categoryId"), QStringLiteral("cat-other")}}
        << QStringLiteral("That category no longer exists.");
}

// A refused update must leave the item as created and write no history row.
void TstItems::updateRefusesBrokenRecords()
{
    QFETCH(QJsonObject, fields);
    QFETCH(QString, message);
    InventoryFixture f;
    f.insert(QStringLiteral("categories"), {{QStringLiteral("id"), QStringLiteral("cat-other")},
                                            {QStringLiteral("user_id"), InventoryFixture::kOther},
                                            {QStringLiteral("name"), QStringLiteral("Theirs")}});
    const QString item = f.product(QStringLiteral("Soap"));
    const core::Status status = updateItem(f.adapter(), f.context(), item, fields);
    QVERIFY(!status.ok());
    QCOMPARE(status.message(), message);
    // Name and sale price read back as "Soap/0.0", so none of the row's fields were saved.
    QCOMPARE(f.value(QStringLiteral("SELECT name || '/' || sale_price FROM items WHERE id = ?"), {item})
                 .toString(),
             QStringLiteral("Soap/0.0"));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_history WHERE action = 'updated'")).toInt(),
             0);
}

// Deleting an item keeps its sale and estimate lines with item_id set to null, removes the item
// row, leaves one 'deleted' history row and puts an 'item' entry in trash.
void TstItems::deleteKeepsDocumentLines()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Soap"), 10);
    const QString sale = f.saleLine(item, 2);
    const QString estimate = f.estimateLine(item, 1);
    QVERIFY(deleteItem(f.adapter(), f.context(), item, false).ok());

    // The sale line still has its item name and an amount of 4.0, so the document can still show
    // what was sold.
    const host::Rows lines = f.query(
        QStringLiteral("SELECT item_id, item_name, amount FROM sale_invoice_items WHERE id = ?"), {sale});
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().value(u"item_id").isNull());
    QCOMPARE(lines.first().value(u"amount").toDouble(), 4.0);
    QVERIFY(!lines.first().value(u"item_name").toString().isEmpty());
    QVERIFY(f.value(QStringLiteral("SELECT item_id FROM estimate_items WHERE id = ?"), {estimate}).isNull());
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM items")).toInt(), 0);
    const host::Rows history =
        f.query(QStringLiteral("SELECT action FROM item_history WHERE item_id = ?"), {item});
    // Exactly one history row remains for the id, and its action is 'deleted'.
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().value(u"action").toString(), QStringLiteral("deleted"));
    QCOMPARE(f.value(QStringLiteral("SELECT entity_type FROM trash WHERE record_id = ?"), {item}).toString(),
             QStringLiteral("item"));
}

// Against the other business's item, delete, deactivate and adjust report NotFound. updateItem
// instead returns success.
void TstItems::anotherBusinessItemIsNotFound()
{
    InventoryFixture f;
    const QString theirs = f.product(QStringLiteral("Theirs"), 8, {}, InventoryFixture::kOther);
    QVERIFY(deleteItem(f.adapter(), f.context(), theirs, false).error().is(core::ErrorCode::NotFound));
    QVERIFY(toggleItemActive(f.adapter(), f.context(), theirs, false).error().is(core::ErrorCode::NotFound));
    QVERIFY(adjustStock(f.adapter(), f.context(), theirs, 5).error().is(core::ErrorCode::NotFound));
    QVERIFY(
        updateItem(f.adapter(), f.context(), theirs, {{QStringLiteral("name"), QStringLiteral("Mine now")}})
            .ok());
    // The read-back "Theirs/1/8.0" shows that the foreign item's name, active flag and stock are
    // all unchanged, including after the successful update call.
    QCOMPARE(f.value(QStringLiteral(
                         "SELECT name || '/' || is_active || '/' || stock_quantity FROM items WHERE id = ?"),
                     {theirs})
                 .toString(),
             QStringLiteral("Theirs/1/8.0"));
}

void TstItems::adjustStockRecordsTheChange()
{
    InventoryFixture f;
    const QString item = f.product(QStringLiteral("Soap"), 3);
    // Adjusts by +2.5 with the reason "found". The result holds the stock after the change: 3 +
    // 2.5 = 5.5.
    const core::Result<double> after =
        adjustStock(f.adapter(), f.context(), item, 2.5, QStringLiteral("found"));
    QVERIFY(after.ok());
    QCOMPARE(*after, 5.5);
    const host::Rows rows = f.query(
        QStringLiteral("SELECT description, new_values FROM item_history WHERE action = 'stock_adjusted'"));
    QCOMPARE(rows.size(), 1);
    // The description quotes the item name and joins old and new stock with a Unicode arrow, then
    // gives the signed change.
    QCOMPARE(rows.first().value(u"description").toString(),
             QString::fromUtf8("Stock adjusted for \"Soap\": 3 \u2192 5.5 (+2.5)"));
    const QJsonObject values =
        QJsonDocument::fromJson(rows.first().value(u"new_values").toByteArray()).object();
    QCOMPARE(values.value(QStringLiteral("adjustment")).toDouble(), 2.5);
    QCOMPARE(values.value(QStringLiteral("reason")).toString(), QStringLiteral("found"));
    // A zero adjustment is refused, and the invariant check still passes afterwards.
    QVERIFY(!adjustStock(f.adapter(), f.context(), item, 0).ok());
    QCOMPARE(f.invariantBreach(), QString());
}

// Runs item searches through the SQL that itemListQuery and itemCountQuery build, and checks which
// of this business's items match.
void TstItems::searchTreatsPercentAsWildcardExceptInGenericName()
{
    InventoryFixture f;
    const QString wildcard = f.product(QStringLiteral("Cream 50 ml"));
    const QString generic = f.product(QStringLiteral("Tonic"), 0,
                                      {{QStringLiteral("genericName"), QStringLiteral("Cocoa 50% extract")}});
    f.product(QStringLiteral("Soap 5"));
    f.product(QStringLiteral("Cream 50 ml"), 0, {}, InventoryFixture::kOther);

    // With search "50%" and generic-name search on, the % acts as a wildcard in the name, so
    // "Cream 50 ml" matches. In the generic name it is literal, so "Cocoa 50% extract" matches.
    // "Soap 5" and the other business's "Cream 50 ml" do not.
    ItemFilter filter;
    filter.search = QStringLiteral("50%");
    filter.searchGenericName = true;
    const core::data::SqlQuery q = itemListQuery(InventoryFixture::kBusiness, filter);
    QStringList ids;
    for (const host::Row& row : f.query(q.sql, q.params))
        ids << row.value(u"id").toString();
    QCOMPARE(ids, (QStringList{wildcard, generic}));

    // Same flag, with a search containing "_", to show that the underscore is treated literally in
    // the generic name.
    filter.search = QStringLiteral("a_50");
    filter.searchGenericName = true;
    const core::data::SqlQuery literal = itemListQuery(InventoryFixture::kBusiness, filter);
    QCOMPARE(f.query(literal.sql, literal.params).size(),
             0); // "_" is literal in the generic name, and no name has "a?50"
    // The count with an empty filter covers only this business: four products were created, one
    // belongs to kOther, so 3.
    const core::data::SqlQuery count = itemCountQuery(InventoryFixture::kBusiness, ItemFilter{});
    QCOMPARE(f.query(count.sql, count.params).first().value(u"count").toInt(), 3);
}

// Seven items share three names. Reading pages of 3 by the last row's (name, id) key must give
// exactly the unpaged list order, and offset paging must agree.
void TstItems::pagesByKeyMatchPagesByOffset()
{
    InventoryFixture f;
    for (int i = 0; i < 7; ++i)
        f.product(QStringLiteral("Item %1").arg(i % 3)); // repeated names: the id breaks the tie
    ItemFilter filter;
    const core::data::SqlQuery all = itemListQuery(InventoryFixture::kBusiness, filter);
    const host::Rows whole = f.query(all.sql, all.params);
    QCOMPARE(whole.size(), 7);
    QStringList byKey;
    // Empty name and id ask for the first page. After each page, the last row's name and id become
    // the key for the next page.
    QString name, id;
    for (;;) {
        const core::data::SqlQuery page =
            itemPageAfterQuery(InventoryFixture::kBusiness, filter, name, id, 3);
        const host::Rows rows = f.query(page.sql, page.params);
        // The loop ends on the first empty page. With 7 rows that is after pages of 3, 3 and 1.
        if (rows.isEmpty())
            break;
        for (const host::Row& row : rows)
            byKey << row.value(u"id").toString();
        name = rows.last().value(u"name").toString();
        id = rows.last().value(u"id").toString();
    }
    QStringList expected;
    for (const host::Row& row : whole)
        expected << row.value(u"id").toString();
    QCOMPARE(byKey, expected);
    // Both extra arguments are 3, so the first row of this offset page must be the fourth row of
    // the full list.
    const core::data::SqlQuery second = itemListQuery(InventoryFixture::kBusiness, filter, 3, 3);
    QCOMPARE(f.query(second.sql, second.params).first().value(u"id").toString(), expected.at(3));
}

// Window sizes 4 and 1 over the whole list, and 3 over a searched list.
void TstItems::keyedWindowsMatchOffsetWindows_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("window");
    QTest::newRow("all, windows of 4") << QString() << 4;
    QTest::newRow("all, windows of 1") << QString() << 1;
    QTest::newRow("searched, windows of 3") << QStringLiteral("Tea") << 3;
}

// The list read window by window from its anchors, or after the previous window's last row, gives
// exactly the rows OFFSET gives: equal names (told apart by id), names differing only in case, and a
// second business with the same names that never shows up.
void TstItems::keyedWindowsMatchOffsetWindows()
{
    QFETCH(QString, search);
    QFETCH(int, window);
    InventoryFixture f;
    // "Tea" and "tea" differ only in case, "Apple" appears twice, and "Tea bags" contains "Tea".
    const QStringList names{QStringLiteral("Tea"),      QStringLiteral("tea"),  QStringLiteral("Apple"),
                            QStringLiteral("Tea bags"), QStringLiteral("Zinc"), QStringLiteral("Apple")};
    // Three rounds of six names for each business give 18 rows per business.
    for (int round = 0; round < 3; ++round) {
        for (const QString& name : names) {
            f.product(name);
            f.product(name, 0, {}, InventoryFixture::kOther);
        }
    }
    ItemFilter filter;
    filter.isActive = true;
    filter.search = search;
    const core::data::KeyedListQuery keyed = itemListKeyedQuery(InventoryFixture::kBusiness, filter);
    const core::data::SqlQuery whole = keyed.whole();
    const host::Rows all = f.query(whole.sql, whole.params);
    // Search "Tea" matches Tea, tea and Tea bags in each round, giving 3 × 3 = 9. This means the
    // search ignores case and matches within names.
    QCOMPARE(all.size(), search.isEmpty() ? 18 : 9);
    for (const host::Row& row : all)
        QCOMPARE(row.value(u"user_id").toString(), InventoryFixture::kBusiness);

    // anchors(window) returns the rows where each window starts.
    const core::data::SqlQuery anchorsQuery = keyed.anchors(window);
    const host::Rows anchors = f.query(anchorsQuery.sql, anchorsQuery.params);
    // Ceiling division: 18 rows in windows of 4 give (18 + 3) / 4 = 5 anchors.
    QCOMPARE(anchors.size(), (all.size() + window - 1) / window);
    QVariantList previousLast;
    for (int start = 0; start < all.size(); start += window) {
        const core::data::SqlQuery plain = keyed.offsetWindow(window, start);
        const core::data::SqlQuery fromAnchor =
            keyed.windowFrom(keyed.keyOf(anchors.at(start / window)), true, window);
        QStringList expected, atAnchor;
        for (const host::Row& row : f.query(plain.sql, plain.params))
            expected << row.value(u"id").toString();
        for (const host::Row& row : f.query(fromAnchor.sql, fromAnchor.params))
            atAnchor << row.value(u"id").toString();
        QCOMPARE(atAnchor, expected);
        if (!previousLast.isEmpty()) {
            const core::data::SqlQuery after = keyed.windowFrom(previousLast, false, window);
            QStringList afterPrevious;
            for (const host::Row& row : f.query(after.sql, after.params))
                afterPrevious << row.value(u"id").toString();
            QCOMPARE(afterPrevious, expected);
        }
        // The key of this window's last row is clamped to the end of the list. For example, start
        // 16 with window 4 gives min(20, 18) − 1 = 17.
        previousLast = keyed.keyOf(all.at(std::min<qsizetype>(start + window, all.size()) - 1));
    }
    const core::data::SqlQuery counted = keyed.count();
    // The count query built from the same filter must equal the number of rows the whole query
    // returned.
    QCOMPARE(f.query(counted.sql, counted.params).first().value(u"count").toInt(), int(all.size()));
}

// Checks two uses of an own (custom) field: searching its value inside customFields, and listing
// items that lack a required value.
void TstItems::ownFieldSearchAndMissingDetails()
{
    InventoryFixture f;
    // The shelf field is marked searchable, which the text search uses, and Required, which the
    // missing-details filter uses.
    core::settings::OwnField shelf;
    shelf.id = QStringLiteral("shelf");
    shelf.name = QStringLiteral("Shelf");
    shelf.search = true;
    shelf.state = core::settings::FieldState::Required;
    const QString onShelf = f.product(QStringLiteral("Rice"), 0,
                                      {{QStringLiteral("customFields"),
                                        QJsonObject{{QStringLiteral("shelf"), QStringLiteral("Aisle 7")}}}});
    const QString bare = f.product(QStringLiteral("Beans"));

    ItemFilter filter;
    // Lowercase "aisle" finds "Aisle 7", so the own-field search ignores case.
    filter.search = QStringLiteral("aisle");
    filter.ownSearch = {shelf};
    core::data::SqlQuery q = itemListQuery(InventoryFixture::kBusiness, filter);
    host::Rows rows = f.query(q.sql, q.params);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(u"id").toString(), onShelf);

    ItemFilter missing;
    // Only "Beans" lacks the required shelf value, so it is the one item listed.
    missing.missingDetails = true;
    missing.ownFields = {shelf};
    q = itemListQuery(InventoryFixture::kBusiness, missing);
    rows = f.query(q.sql, q.params);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(u"id").toString(), bare);
    missing.ownFields.clear(); // nothing required: nothing is missing
    q = itemListQuery(InventoryFixture::kBusiness, missing);
    QCOMPARE(f.query(q.sql, q.params).size(), 0);
}

// Looks items up by scanned code, checking trimming, case, the inactive flag, business separation,
// and which index each lookup query uses.
void TstItems::findItemByCode()
{
    InventoryFixture f;
    const QString bySku =
        f.product(QStringLiteral("By SKU"), 0, {{QStringLiteral("sku"), QStringLiteral("AB-12")}});
    const QString byBarcode =
        f.product(QStringLiteral("By barcode"), 0, {{QStringLiteral("barcode"), QStringLiteral("ab-12")}});
    const QString inactive =
        f.product(QStringLiteral("Old"), 0, {{QStringLiteral("barcode"), QStringLiteral("999")}});
    QVERIFY(toggleItemActive(f.adapter(), f.context(), inactive, false).ok());
    f.product(QStringLiteral("Theirs"), 0, {{QStringLiteral("barcode"), QStringLiteral("777")}},
              InventoryFixture::kOther);

    // Returns the found item's id, or an empty string when the lookup fails or finds no row.
    auto found = [&](const QString& code) {
        const auto row = core::inventory::findItemByCode(f.adapter(), InventoryFixture::kBusiness, code);
        return row.ok() && *row ? (**row).value(u"id").toString() : QString();
    };
    // The trimmed " ab-12 " equals the barcode exactly and finds the barcode item. "AB-12" equals
    // the SKU. "Ab-12" matches neither exactly and still finds the SKU item.
    QCOMPARE(found(QStringLiteral(" ab-12 ")), byBarcode);
    QCOMPARE(found(QStringLiteral("AB-12")), bySku);
    QCOMPARE(found(QStringLiteral("Ab-12")), bySku);
    // The deactivated item, the other business's item and a blank code all find nothing.
    QCOMPARE(found(QStringLiteral("999")), QString());
    QCOMPARE(found(QStringLiteral("777")), QString());
    QCOMPARE(found(QStringLiteral("  ")), QString());

    // A scan is answered from the index of the code it names, not by walking the business's active items
    // (an index with the same number of equal terms) to the one scanned.
    const auto queries =
        core::inventory::itemByCodeQueries(InventoryFixture::kBusiness, QStringLiteral("ab-12"));
    // Three lookup queries are built for a code. The first two are checked against named indexes.
    QCOMPARE(queries.size(), 3);
    const struct
    {
        int lookup;
        const char* index;
    } indexed[] = {{0, "idx_items_by_barcode"}, {1, "idx_items_by_sku"}};
    for (const auto& expected : indexed) {
        const core::data::SqlQuery& q = queries.at(expected.lookup);
        QStringList plan;
        // EXPLAIN QUERY PLAN is put in front of the lookup's own SQL and run with the same
        // parameters. Each row's detail column describes one step of the plan.
        for (const host::Row& step : f.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params))
            plan << step.value(u"detail").toString();
        // On failure, QVERIFY2 prints the whole plan, joined with semicolons.
        QVERIFY2(plan.join(QLatin1Char(' ')).contains(QLatin1String(expected.index)),
                 qPrintable(plan.join(QStringLiteral("; "))));
    }
    // A blank code builds no queries at all.
    QVERIFY(core::inventory::itemByCodeQueries(InventoryFixture::kBusiness, QStringLiteral(" ")).isEmpty());
}

// Suggests generic names by prefix.
void TstItems::genericNameSuggestions()
{
    InventoryFixture f;
    // Two items share "Paracetamol", and "para_x" contains an underscore.
    for (const char* name : {"Paracetamol", "Paracetamol", "Pantoprazole", "para_x", "Ibuprofen"})
        f.product(QStringLiteral("P"), 0, {{QStringLiteral("genericName"), QLatin1String(name)}});
    auto suggest = [&](const QString& text) {
        return *core::inventory::genericNameSuggestions(f.adapter(), InventoryFixture::kBusiness, text);
    };
    // "pa" returns each matching generic name once, in this order. "para_" treats the underscore
    // literally and returns only para_x. The exact name "Paracetamol" and an empty text return
    // nothing.
    QCOMPARE(suggest(QStringLiteral("pa")),
             (QStringList{QStringLiteral("Pantoprazole"), QStringLiteral("Paracetamol"),
                          QStringLiteral("para_x")}));
    QCOMPARE(suggest(QStringLiteral("para_")), QStringList{QStringLiteral("para_x")});
    QCOMPARE(suggest(QStringLiteral("Paracetamol")), QStringList());
    QCOMPARE(suggest(QString()), QStringList());
}

void TstItems::substitutesMatchNormalisedNames()
{
    InventoryFixture f;
    // Creates a product with a generic name and a strength at the given opening stock.
    auto med = [&](const QString& name, const QString& generic, const QString& strength, double stock) {
        return f.product(name, stock,
                         {{QStringLiteral("genericName"), generic}, {QStringLiteral("strength"), strength}});
    };
    const QString asked =
        med(QStringLiteral("Calpol"), QStringLiteral("Paracetamol"), QStringLiteral("500 mg"), 0);
    const QString out =
        med(QStringLiteral("A-Para"), QStringLiteral("PARA CETAMOL"), QStringLiteral("500 MG"), 0);
    const QString in =
        med(QStringLiteral("Z-Para"), QStringLiteral("paracetamol"), QStringLiteral("500mg"), 3);
    // "Strong" differs in strength and "Gone" is deactivated, so the test expects neither as a
    // substitute.
    med(QStringLiteral("Strong"), QStringLiteral("paracetamol"), QStringLiteral("650 mg"), 3);
    const QString gone =
        med(QStringLiteral("Gone"), QStringLiteral("paracetamol"), QStringLiteral("500mg"), 3);
    QVERIFY(toggleItemActive(f.adapter(), f.context(), gone, false).ok());

    const core::data::SqlQuery q = substitutesQuery(InventoryFixture::kBusiness, asked,
                                                    QStringLiteral("Paracetamol"), QStringLiteral("500 mg"));
    QStringList ids;
    for (const host::Row& row : f.query(q.sql, q.params))
        ids << row.value(u"id").toString();
    // Matching ignores case and spaces, so "PARA CETAMOL" and "500 MG" match, and the asked item
    // is excluded. Z-Para, in stock, comes before A-Para, out of stock, even though A-Para sorts
    // first by name.
    QCOMPARE(ids, (QStringList{in, out}));
    // A blank generic name yields an empty SQL string rather than a query.
    QVERIFY(substitutesQuery(InventoryFixture::kBusiness, asked, QStringLiteral("  "), {}).sql.isEmpty());

    const QString plain = med(QStringLiteral("Plain"), QStringLiteral("Zinc"), QString(), 0);
    const QString plain2 = med(QStringLiteral("Plain 2"), QStringLiteral("zinc"), QString(), 0);
    med(QStringLiteral("Dosed"), QStringLiteral("zinc"), QStringLiteral("10 mg"), 0);
    // With no strength given, only items that also have no strength match. "Plain 2" matches,
    // "Dosed" (10 mg) does not, and "Plain" itself is excluded.
    const core::data::SqlQuery z =
        substitutesQuery(InventoryFixture::kBusiness, plain, QStringLiteral("Zinc"), QString());
    const host::Rows zinc = f.query(z.sql, z.params);
    QCOMPARE(zinc.size(), 1);
    QCOMPARE(zinc.first().value(u"id").toString(), plain2);
}

// Changes prices in bulk, by a percentage and then by a fixed amount, and checks that a zero
// change is refused.
void TstItems::bulkPercentStoresUnroundedProduct()
{
    InventoryFixture f;
    const QString item =
        f.product(QStringLiteral("Soap"), 0,
                  {{QStringLiteral("salePrice"), 9.99}, {QStringLiteral("purchasePrice"), 5}});
    BulkItemUpdate update;
    update.priceTarget = BulkItemUpdate::PriceTarget::SalePrice;
    // priceChange is left at its default here. A value of 10 then raises the sale price by 10
    // percent: 9.99 × 1.1 = 10.989, stored without rounding, while the purchase price stays 5.
    update.value = 10;
    const auto result = bulkUpdateItems(f.adapter(), f.context(), {item}, update);
    QVERIFY(result.ok());
    QCOMPARE(result->updated, 1);
    QCOMPARE(f.value(QStringLiteral("SELECT sale_price FROM items WHERE id = ?"), {item}).toDouble(),
             9.99 * (1 + 10 / 100.0));
    QCOMPARE(f.value(QStringLiteral("SELECT purchase_price FROM items WHERE id = ?"), {item}).toDouble(),
             5.0);

    // A fixed −6 on both prices gives 5 − 6 = −1 for purchase, which the test expects stored as
    // 0.0, and 10.989 − 6 = 4.989 for sale.
    update.priceChange = BulkItemUpdate::PriceChange::FixedAmount;
    update.priceTarget = BulkItemUpdate::PriceTarget::Both;
    update.value = -6;
    QVERIFY(bulkUpdateItems(f.adapter(), f.context(), {item}, update).ok());
    QCOMPARE(f.value(QStringLiteral("SELECT purchase_price FROM items WHERE id = ?"), {item}).toDouble(),
             0.0);
    QVERIFY(std::abs(f.value(QStringLiteral("SELECT sale_price FROM items WHERE id = ?"), {item}).toDouble() -
                     4.989) < 1e-9);
    update.value = 0;
    // A change of 0 is refused with ErrorCode::Invalid.
    QVERIFY(bulkUpdateItems(f.adapter(), f.context(), {item}, update).error().is(core::ErrorCode::Invalid));
}

// Deactivates a list of 205 of this business's items plus one of the other business's, and expects
// a partial success.
void TstItems::bulkReportsItemsItCouldNotUpdate()
{
    InventoryFixture f;
    QStringList ids;
    for (int i = 0; i < 205; ++i)
        ids << f.product(QStringLiteral("Item %1").arg(i));
    const QString theirs = f.product(QStringLiteral("Theirs"), 0, {}, InventoryFixture::kOther);
    BulkItemUpdate update;
    update.operation = BulkItemUpdate::Operation::Status;
    update.active = false;
    // The foreign id at the end of the list does not fail the whole call.
    const auto result = bulkUpdateItems(f.adapter(), f.context(), ids + QStringList{theirs}, update);
    QVERIFY(result.ok());
    // All 205 own items are updated, and the single failure names the foreign id.
    QCOMPARE(result->updated, 205);
    QCOMPARE(result->failures.size(), 1);
    QCOMPARE(result->failures.first().itemId, theirs);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM items WHERE is_active = 0")).toInt(), 205);
    // The status change leaves no history rows other than the 'created' ones.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM item_history WHERE action <> 'created'")).toInt(),
             0);
}

// Manages a category: create with trimming, refuse a blank name, rename, refuse deletion from the
// other business, then delete it and check that its item is unlinked and that the category is in
// trash.
void TstItems::deletingCategoryUnlinksItsItems()
{
    InventoryFixture f;
    // " Soaps " is accepted. The blank name on the next line is refused.
    const auto category = createCategory(f.adapter(), f.context(), QStringLiteral(" Soaps "));
    QVERIFY(category.ok());
    QVERIFY(!createCategory(f.adapter(), f.context(), QStringLiteral("  ")).ok());
    const QString item = f.product(QStringLiteral("Soap"), 0, {{QStringLiteral("categoryId"), *category}});
    // Renames the category to "Bath", passing std::nullopt as the last argument.
    QVERIFY(updateCategory(f.adapter(), f.context(), *category, QStringLiteral("Bath"), std::nullopt).ok());
    QCOMPARE(f.value(QStringLiteral("SELECT name FROM categories")).toString(), QStringLiteral("Bath"));
    // A context for the other business cannot see this category, so the delete reports NotFound.
    QVERIFY(deleteCategory(f.adapter(), f.context(InventoryFixture::kOther), *category, false)
                .error()
                .is(core::ErrorCode::NotFound));
    QVERIFY(deleteCategory(f.adapter(), f.context(), *category, false).ok());
    // Deleting the category sets the item's category_id to null rather than deleting the item.
    QVERIFY(f.value(QStringLiteral("SELECT category_id FROM items WHERE id = ?"), {item}).isNull());
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM categories")).toInt(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT entity_type FROM trash")).toString(), QStringLiteral("category"));
}

// Builds the test executable's main without a GUI application object.
QTEST_GUILESS_MAIN(TstItems)
#include "tst_items.moc"

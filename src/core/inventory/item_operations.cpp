/*
 * Creates, edits, deletes, activates or deactivates items and adjusts their stock, each inside one
 * adapter write job scoped to the context's business. Create and update normalise every field
 * through the field table into a key-to-value hash and check it with checkRecord and checkDates;
 * the category is checked inside the job. They then write the items row with fresh fold keys,
 * record an item history event, and finish with recomputeItemStock. Stock changes from an edit or
 * from adjustStock are written as stock_adjusted history events by writeStockEdit rather than set
 * as a column. Deletion moves the item to trash and detaches its traces before removing the row.
 */
#include "item_operations.h"

#include "batch_actions.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_writer.h"
#include "core/settings/own_field_values.h"
#include "item_fields.h"
#include "item_fold_keys.h"
#include "stock_formula.h"
#include "stock_numbers.h"

#include <QJsonDocument>
#include <cmath>

namespace core::inventory {

namespace {

// Looks a message up under the inventory:item. prefix, so tr("gone") reads the key
// inventory:item.gone.
QString tr(const QString& key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("inventory:item.") + key, values);
}

QString numberText(const QJsonValue& value)
{
    // Up to 15 significant digits, so 0.1 + 0.2 shows as 0.3 rather than with a long binary tail.
    return QString::number(value.toDouble(), 'g', 15);
}

// The value as the change list writes it; "none" when missing.
QString changeText(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("none");
    return value.isDouble() ? numberText(value) : value.toString();
}

const QStringList& choiceWords(const QString& key)
{
    // Fields with a fixed set of allowed values; checkRecord checks such a field against its words
    // instead of against its length limit. A key not listed gets the shared empty list.
    static const QHash<QString, QStringList> words = {
        {QStringLiteral("type"), {QStringLiteral("product"), QStringLiteral("service")}},
        {QStringLiteral("dosageForm"),
         {QStringLiteral("tablet"), QStringLiteral("capsule"), QStringLiteral("syrup"),
          QStringLiteral("suspension"), QStringLiteral("injection"), QStringLiteral("drops"),
          QStringLiteral("cream"), QStringLiteral("ointment"), QStringLiteral("inhaler"),
          QStringLiteral("sachet"), QStringLiteral("other")}},
        {QStringLiteral("prescriptionClass"), {QStringLiteral("prescription"), QStringLiteral("controlled")}},
        {QStringLiteral("storageCondition"),
         {QStringLiteral("room_temperature"), QStringLiteral("cool_dry"), QStringLiteral("refrigerated"),
          QStringLiteral("frozen")}},
        {QStringLiteral("trackingMode"), {QStringLiteral("batch"), QStringLiteral("none")}},
    };
    static const QStringList none;
    const auto it = words.constFind(key);
    return it == words.constEnd() ? none : *it;
}

// The record rules over the item as it will be stored (`values`: every field by form key, normalised).
Status checkRecord(const QHash<QString, QJsonValue>& values)
{
    // Name is checked before unit, so an item missing both reports only the name.
    const QString name = values.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        return Error::invalid(tr(QStringLiteral("nameRequired")));
    if (values.value(QStringLiteral("unit")).toString().isEmpty())
        return Error::invalid(tr(QStringLiteral("unitRequired")));
    for (const ItemFieldDefinition& field : itemFieldDefinitions()) {
        const QJsonValue value = values.value(field.key);
        if (value.isNull() || value.isUndefined())
            continue;
        // Length is counted with QString::size in UTF-16 code units, so a character outside the
        // Basic Multilingual Plane counts as two.
        if (field.kind == ItemFieldKind::Text && field.maxLength > 0 &&
            value.toString().size() > field.maxLength && choiceWords(field.key).isEmpty())
            return Error::invalid(tr(QStringLiteral("tooLong"),
                                     {{"field", field.changeLabel.isEmpty() ? field.key : field.changeLabel},
                                      {"max", QString::number(field.maxLength)}}));
        const QStringList& words = choiceWords(field.key);
        // A choice must match one of its words exactly, case included, so type "Service" is
        // refused. Null values were skipped above, so they clear the field instead of failing.
        if (!words.isEmpty() && !words.contains(value.toString()))
            return Error::invalid(
                tr(QStringLiteral("badChoice"),
                   {{"field", field.changeLabel.isEmpty() ? field.key : field.changeLabel}}));
    }
    if (values.value(QStringLiteral("salePrice")).toDouble() < 0)
        return Error::invalid(tr(QStringLiteral("salePriceNegative")));
    if (values.value(QStringLiteral("purchasePrice")).toDouble() < 0 ||
        values.value(QStringLiteral("mrp")).toDouble() < 0)
        return Error::invalid(tr(QStringLiteral("priceNegative")));
    // The tax rate must lie from 0 to 100 inclusive; null reads as 0 and passes.
    const double tax = values.value(QStringLiteral("taxRate")).toDouble();
    if (tax < 0 || tax > 100)
        return Error::invalid(tr(QStringLiteral("taxRateRange")));
    const QJsonValue pack = values.value(QStringLiteral("packSize"));
    // Checked only when the pack size is a number, so null passes but 0 or -1 is refused.
    if (pack.isDouble() && pack.toDouble() <= 0)
        return Error::invalid(tr(QStringLiteral("packSizePositive")));
    const QJsonValue packUnit = values.value(QStringLiteral("packUnit"));
    // Compared after normalisation but without case folding: pack unit "box" with unit "box" is
    // refused, "Box" with "box" is not.
    if (packUnit.isString() && packUnit.toString() == values.value(QStringLiteral("unit")).toString())
        return Error::invalid(tr(QStringLiteral("packUnitSame")));
    return {};
}

ItemFoldKeys foldKeysOf(const QHash<QString, QJsonValue>& values)
{
    return itemFoldKeys(values.value(QStringLiteral("name")).toString(),
                        values.value(QStringLiteral("genericName")).toString(),
                        values.value(QStringLiteral("strength")).toString());
}

// The item's own expiry and manufacture dates, among `keys`, are empty or real YYYY-MM-DD dates.
Status checkDates(const QHash<QString, QJsonValue>& values, const QStringList& keys)
{
    // Only dates named in keys are checked. updateItem passes just the changed keys, so a bad date
    // already stored does not block an unrelated edit.
    for (const QString& key : {QStringLiteral("manufactureDate"), QStringLiteral("expiryDate")}) {
        const QJsonValue value = values.value(key);
        if (!keys.contains(key) || value.isNull() || value.isUndefined())
            continue;
        if (Status valid = data::checkBusinessDate(value.toString()); !valid)
            return valid;
    }
    return {};
}

Status checkCategory(data::Executor& db, const InventoryContext& context, const QJsonValue& categoryId)
{
    // A null category means no category and needs no lookup; only a string id is looked up among
    // the business's categories.
    if (!categoryId.isString())
        return {};
    Result<std::optional<data::Row>> found =
        db.get(QStringLiteral("SELECT id FROM categories WHERE id = ? AND user_id = ?"),
               {categoryId, context.businessId()});
    if (!found)
        return found.error();
    if (!*found)
        return Error::notFound(tr(QStringLiteral("categoryGone")));
    return {};
}

QJsonValue ownValuesJson(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Stored own-field text that does not parse as a JSON object compares as null.
QJsonValue parsedOwnValues(const QVariant& stored)
{
    if (stored.isNull())
        return QJsonValue::Null;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QJsonValue::Null);
}

// Records a stock change as a stock_adjusted history event holding the old quantity, the new one,
// the signed delta and any reason; it does not write the items row. The new quantity is before +
// delta passed through roundQuantity. batchId is passed on to the history writer as given, empty
// when no batch is meant.
Status writeStockEdit(data::Executor& db, const InventoryContext& context, const QString& itemId,
                      const QString& name, double before, double delta, const QString& reason,
                      const QString& batchId)
{
    const double after = roundQuantity(before + delta);
    QJsonObject newValues{{QStringLiteral("stockQuantity"), after}, {QStringLiteral("adjustment"), delta}};
    if (!reason.isEmpty())
        newValues.insert(QStringLiteral("reason"), reason);
    data::HistoryEvent event{
        itemId,
        QStringLiteral("stock_adjusted"),
        QString::fromUtf8("Stock adjusted for \"%1\": %2 \u2192 %3 (%4)")
            .arg(name, quantityText(before), quantityText(after), signedQuantityText(delta)),
        QJsonObject{{QStringLiteral("stockQuantity"), before}},
        newValues,
        Clock::timestamp()};
    return data::writeItemHistory(db, context.author, event, context.branchId, batchId);
}

} // namespace

Result<QString> createItem(data::Adapter& adapter, const InventoryContext& context, const QJsonObject& fields,
                           bool assignOpeningToBatch)
{
    // Every field of the table gets an entry, with absent keys as null, so checkRecord and the
    // INSERT see the full field list.
    QHash<QString, QJsonValue> values;
    for (const ItemFieldDefinition& field : itemFieldDefinitions())
        values.insert(field.key, normalisedItemValue(field, fields.value(field.key)));
    // Defaults fill only nulls, so a unit the caller sent as blank text, which normalises to null,
    // also becomes pcs.
    auto defaultTo = [&](const QString& key, const QJsonValue& value) {
        if (values.value(key).isNull())
            values.insert(key, value);
    };
    defaultTo(QStringLiteral("type"), QStringLiteral("product"));
    defaultTo(QStringLiteral("unit"), QStringLiteral("pcs"));
    defaultTo(QStringLiteral("salePrice"), 0);
    defaultTo(QStringLiteral("purchasePrice"), 0);
    defaultTo(QStringLiteral("taxRate"), 0);
    defaultTo(QStringLiteral("lowStockAlert"), 0);
    const bool service = values.value(QStringLiteral("type")).toString() == QLatin1String("service");
    // Opening stock arrives under openingStock but is read with the stockQuantity definition so it
    // normalises as a number. A service, or an opening that is null or unreadable, opens at 0.
    const QJsonValue openingGiven = normalisedItemValue(*itemField(QStringLiteral("stockQuantity")),
                                                        fields.value(QStringLiteral("openingStock")));
    const double opening = service || !openingGiven.isDouble() ? 0.0 : roundQuantity(openingGiven.toDouble());
    // This replaces any stockQuantity the caller sent, so the inserted stock is the opening
    // amount.
    values.insert(QStringLiteral("stockQuantity"), opening);

    Status valid = checkRecord(values);
    if (valid)
        valid = checkDates(values, values.keys());
    if (!valid)
        return valid.error();
    // An empty QVariant stands for no stored own values, so only the given ones are merged.
    Result<std::optional<QString>> own =
        settings::mergeOwnFieldValues(QVariant(), fields.value(kOwnValuesKey).toObject());
    if (!own)
        return own.error();

    // The id is made before the job so it can be returned once the job succeeds.
    const QString id = data::newRecordId();
    Status status = adapter.write([&](data::Executor& db) -> Status {
        // Checked inside the same write job as the insert that depends on it.
        Status category = checkCategory(db, context, values.value(QStringLiteral("categoryId")));
        if (!category)
            return category;
        const QString now = Clock::timestamp();
        QStringList columns{QStringLiteral("id"),
                            QStringLiteral("user_id"),
                            QStringLiteral("is_active"),
                            QStringLiteral("opening_stock"),
                            QStringLiteral("custom_fields"),
                            QStringLiteral("created_at"),
                            QStringLiteral("updated_at")};
        // The fixed columns' values follow the order of columns. Each field then appends its
        // column and its value as a pair, so the two lists stay aligned with the placeholders.
        QJsonArray params{id, context.businessId(), 1, opening, ownValuesJson(*own), now, now};
        for (const ItemFieldDefinition& field : itemFieldDefinitions()) {
            columns.append(field.column);
            params.append(values.value(field.key));
        }
        const ItemFoldKeys keys = foldKeysOf(values);
        columns << QStringLiteral("name_fold") << QStringLiteral("substitute_key");
        params << keys.nameFold << keys.substituteKey;
        QStringList marks(columns.size(), QStringLiteral("?"));
        Result<data::Rows> inserted =
            db.execute(QStringLiteral("INSERT INTO items (%1) VALUES (%2)")
                           .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       params);
        if (!inserted)
            return inserted.error();
        const QString name = values.value(QStringLiteral("name")).toString();
        // The creation event has no old values; its new values hold the main fields and the
        // opening stock.
        data::HistoryEvent event{
            id,
            QStringLiteral("created"),
            QStringLiteral("Item \"%1\" created").arg(name),
            std::nullopt,
            QJsonObject{{QStringLiteral("name"), name},
                        {QStringLiteral("sku"), values.value(QStringLiteral("sku"))},
                        {QStringLiteral("type"), values.value(QStringLiteral("type"))},
                        {QStringLiteral("salePrice"), values.value(QStringLiteral("salePrice"))},
                        {QStringLiteral("purchasePrice"), values.value(QStringLiteral("purchasePrice"))},
                        {QStringLiteral("stockQuantity"), opening}},
            now};
        Status written = data::writeItemHistory(db, context.author, event, context.branchId);
        if (!written)
            return written;
        BatchDetails details{values.value(QStringLiteral("batchNumber")).toString(),
                             values.value(QStringLiteral("manufactureDate")).toString(),
                             values.value(QStringLiteral("expiryDate")).toString(),
                             values.value(QStringLiteral("mrp")).isDouble()
                                 ? std::optional<double>(values.value(QStringLiteral("mrp")).toDouble())
                                 : std::nullopt};
        // The opening quantity goes into a batch only when asked, for a product with a positive
        // opening and details.hasDetails(). Details missing from values read as empty text through
        // toString, and mrp only when it is a number.
        if (assignOpeningToBatch && !service && opening > 0 && details.hasDetails()) {
            Result<QString> assigned = assignToBatchIn(db, context, id, opening, details);
            if (!assigned)
                return assigned.error();
        }
        // Runs last, after the row, its history and any batch have been written.
        return recomputeItemStock(db, context.businessId(), {id}, now);
    });
    if (!status)
        return status.error();
    return id;
}

// Applies only the keys present in fields and compares each with the stored value in normal form;
// when nothing differs nothing is written. An unknown or foreign item id returns success with no
// effect.
Status updateItem(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                  const QJsonObject& fields)
{
    return adapter.write([&](data::Executor& db) -> Status {
        Result<std::optional<data::Row>> read =
            db.get(QStringLiteral("SELECT * FROM items WHERE id = ? AND user_id = ?"),
                   {itemId, context.businessId()});
        if (!read)
            return read.error();
        if (!*read)
            return {};
        const data::Row& row = **read;

        QHash<QString, QJsonValue> stored;
        QHash<QString, QJsonValue> next;
        // stored holds the row in normal form and next starts as a copy of it. next then becomes
        // the item as it will be after the edit, which is what the checks run over.
        for (const ItemFieldDefinition& field : itemFieldDefinitions()) {
            stored.insert(field.key, storedItemValue(field, row.value(field.column)));
            next.insert(field.key, stored.value(field.key));
        }
        QStringList parts;
        QJsonObject oldValues;
        QJsonObject newValues;
        QStringList setColumns;
        QJsonArray params;
        std::optional<double> stockTarget;
        for (const ItemFieldDefinition& field : itemFieldDefinitions()) {
            if (!fields.contains(field.key))
                continue;
            const QJsonValue before = stored.value(field.key);
            const QJsonValue after = normalisedItemValue(field, fields.value(field.key));
            // Numbers compare by value, so a stored 5 and a given "5.0" count as unchanged; other
            // values compare as JSON, so null and a text differ.
            const bool same = (before.isDouble() && after.isDouble()) ? before.toDouble() == after.toDouble()
                                                                      : before == after;
            if (same)
                continue;
            next.insert(field.key, after);
            oldValues.insert(field.key, before);
            newValues.insert(field.key, after);
            // Each changed field adds one phrase to the history description, such as "Sale Price:
            // 10 -> 12". Purchase price shows a cleared new value as 0, and tax rate shows a
            // missing old value as 0%.
            const QString& k = field.key;
            if (k == QLatin1String("name"))
                parts << QStringLiteral("Name: '%1' -> '%2'").arg(before.toString(), after.toString());
            else if (k == QLatin1String("description"))
                parts << QStringLiteral("Description updated");
            else if (k == QLatin1String("categoryId"))
                parts << QStringLiteral("Category updated");
            else if (k == QLatin1String("purchasePrice"))
                parts << QStringLiteral("Purchase Price: %1 -> %2")
                             .arg(changeText(before),
                                  after.isNull() ? QStringLiteral("0") : changeText(after));
            else if (k == QLatin1String("taxRate"))
                parts << QStringLiteral("Tax Rate: %1% -> %2%")
                             .arg(before.isNull() ? QStringLiteral("0") : changeText(before),
                                  changeText(after));
            else if (k == QLatin1String("trackingMode"))
                parts << QStringLiteral("Batch tracking: %1 -> %2")
                             .arg(trackingModeWords(before), trackingModeWords(after));
            else
                parts << QStringLiteral("%1: %2 -> %3")
                             .arg(field.changeLabel, changeText(before), changeText(after));
            // A stock change is kept in stockTarget and left out of the SET list; after the update
            // it becomes a stock adjustment event.
            if (k == QLatin1String("stockQuantity")) {
                stockTarget = after.toDouble();
                continue; // through the formula, below
            }
            setColumns << field.column + QStringLiteral(" = ?");
            params.append(after);
        }

        // Own-field values are merged with the stored ones and compared as parsed JSON, so a merge
        // that yields the same object as before is not an edit.
        if (fields.contains(kOwnValuesKey)) {
            const QVariant storedOwn = row.value(u"custom_fields");
            Result<std::optional<QString>> merged =
                settings::mergeOwnFieldValues(storedOwn, fields.value(kOwnValuesKey).toObject());
            if (!merged)
                return merged.error();
            const QJsonValue before = parsedOwnValues(storedOwn);
            const QJsonValue after =
                merged->has_value() ? parsedOwnValues(QVariant(**merged)) : QJsonValue(QJsonValue::Null);
            if (before != after) {
                parts << QStringLiteral("Your fields updated");
                oldValues.insert(kOwnValuesKey, before);
                newValues.insert(kOwnValuesKey, after);
                setColumns << QStringLiteral("custom_fields = ?");
                params.append(ownValuesJson(*merged));
            }
        }
        // No differing field means no UPDATE, no history and no recompute.
        if (parts.isEmpty())
            return {};

        // The checks run over the whole item as it will be, so a field the caller did not send can
        // still fail the edit if its stored value breaks a rule. Dates are checked only for the
        // changed keys.
        Status check = checkRecord(next);
        if (check)
            check = checkDates(next, newValues.keys());
        if (!check)
            return check;
        // Looked up whenever the caller sent categoryId, even when it matches the stored value.
        if (fields.contains(QStringLiteral("categoryId"))) {
            check = checkCategory(db, context, next.value(QStringLiteral("categoryId")));
            if (!check)
                return check;
        }
        const QString now = Clock::timestamp();
        // Fold keys are rewritten only when a field they derive from changed.
        if (newValues.contains(QStringLiteral("name")) || newValues.contains(QStringLiteral("genericName")) ||
            newValues.contains(QStringLiteral("strength"))) {
            const ItemFoldKeys keys = foldKeysOf(next);
            setColumns << QStringLiteral("name_fold = ?") << QStringLiteral("substitute_key = ?");
            params << keys.nameFold << keys.substituteKey;
        }
        setColumns << QStringLiteral("updated_at = ?");
        params.append(now);
        // itemId and the business id follow the SET values, matching the order of the WHERE
        // placeholders.
        params.append(itemId);
        params.append(context.businessId());
        // Column names come from the fixed field table, never from the caller.
        Result<data::Rows> updated =
            db.execute(QStringLiteral("UPDATE items SET %1 WHERE id = ? AND user_id = ?")
                           .arg(setColumns.join(QStringLiteral(", "))),
                       params);
        if (!updated)
            return updated.error();
        data::HistoryEvent event{
            itemId, QStringLiteral("updated"), parts.join(QStringLiteral(", ")), oldValues, newValues, now};
        Status written = data::writeItemHistory(db, context.author, event, context.branchId);
        if (!written)
            return written;

        // type is read from next, so an edit that turns the item into a service skips the stock
        // adjustment too.
        const bool service = next.value(QStringLiteral("type")).toString() == QLatin1String("service");
        if (stockTarget && !service) {
            // The delta is taken against the stock as read at the start of the job: stored 12 and
            // a target of 10 give a delta of -2, written with reason "edit".
            const double before = row.value(u"stock_quantity").toDouble();
            const double delta = roundQuantity(*stockTarget - before);
            if (delta != 0) {
                written = writeStockEdit(db, context, itemId, next.value(QStringLiteral("name")).toString(),
                                         before, delta, QStringLiteral("edit"), QString());
                if (!written)
                    return written;
            }
        }
        // Runs after every applied edit, whether or not stock changed.
        return recomputeItemStock(db, context.businessId(), {itemId}, now);
    });
}

// Removes an item of the business inside one write job. After the trash step, lines in five
// document line tables keep their rows but lose the item link. The item's batches are then
// deleted, its history is replaced with a deletion record, and finally the items row is deleted.
// forGood is passed on to the trash step.
Status deleteItem(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                  bool forGood)
{
    return adapter.write([&](data::Executor& db) -> Status {
        Result<std::optional<data::Row>> found =
            db.get(QStringLiteral("SELECT id FROM items WHERE id = ? AND user_id = ?"),
                   {itemId, context.businessId()});
        if (!found)
            return found.error();
        // An id that is unknown or belongs to another business is refused before anything is
        // changed.
        if (!*found)
            return Error::notFound(tr(QStringLiteral("gone")));
        safety::TrashContext trash{context.author, forGood};
        Result<std::optional<QString>> moved =
            safety::moveToTrash(db, safety::TrashKind::Item, itemId, trash);
        if (!moved)
            return moved.error();
        const QJsonArray ids{itemId, context.businessId()};
        // The table names come from this fixed list, and every update is scoped by the business as
        // well as the item id.
        for (const char* table : {"sale_invoice_items", "purchase_invoice_items", "estimate_items",
                                  "credit_note_items", "purchase_return_items"}) {
            Result<data::Rows> cleared =
                db.execute(QStringLiteral("UPDATE %1 SET item_id = NULL WHERE item_id = ? AND user_id = ?")
                               .arg(QLatin1String(table)),
                           ids);
            if (!cleared)
                return cleared.error();
        }
        Result<data::Rows> batches =
            db.execute(QStringLiteral("DELETE FROM item_batches WHERE item_id = ? AND user_id = ?"), ids);
        if (!batches)
            return batches.error();
        const QString now = Clock::timestamp();
        Status history =
            data::replaceItemHistoryWithDeletion(db, context.author, itemId, context.branchId, now);
        if (!history)
            return history;
        Result<data::Rows> deleted =
            db.execute(QStringLiteral("DELETE FROM items WHERE id = ? AND user_id = ?"), ids);
        // Status() is success; the rows of the delete result are not looked at.
        return deleted ? Status() : Status(deleted.error());
    });
}

// RETURNING id shows whether a row matched: an empty result means the id is unknown or foreign and
// is reported as gone. The history event is written even when the item already had the requested
// state.
Status toggleItemActive(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                        bool active)
{
    return adapter.write([&](data::Executor& db) -> Status {
        const QString now = Clock::timestamp();
        Result<data::Rows> updated = db.execute(
            QStringLiteral(
                "UPDATE items SET is_active = ?, updated_at = ? WHERE id = ? AND user_id = ? RETURNING id"),
            {active ? 1 : 0, now, itemId, context.businessId()});
        if (!updated)
            return updated.error();
        if (updated->isEmpty())
            return Error::notFound(tr(QStringLiteral("gone")));
        data::HistoryEvent event{itemId,
                                 active ? QStringLiteral("activated") : QStringLiteral("deactivated"),
                                 active ? QStringLiteral("Item activated")
                                        : QStringLiteral("Item deactivated"),
                                 std::nullopt,
                                 QJsonObject{{QStringLiteral("isActive"), active}},
                                 now};
        return data::writeItemHistory(db, context.author, event, context.branchId);
    });
}

Result<double> adjustStock(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                           double delta, const QString& reason, const QString& batchId)
{
    // A non-finite delta becomes 0 and is then refused like a zero delta; the rest pass through
    // roundQuantity first, so a delta that rounds to 0 is refused too.
    delta = std::isfinite(delta) ? roundQuantity(delta) : 0;
    if (delta == 0)
        return Error::invalid(i18n::text(QStringLiteral("inventory:batch.enterQuantity")));
    double after = 0;
    const Status status = adapter.write([&](data::Executor& db) -> Status {
        Result<std::optional<data::Row>> read = db.get(
            QStringLiteral("SELECT name, type, stock_quantity FROM items WHERE id = ? AND user_id = ?"),
            {itemId, context.businessId()});
        if (!read)
            return read.error();
        // A service holds no stock, so it is refused with the same message as a missing item.
        if (!*read || (**read).value(u"type").toString() == QLatin1String("service"))
            return Error::notFound(tr(QStringLiteral("gone")));
        // A batch id, when given, must belong to this item and this business.
        if (!batchId.isEmpty()) {
            Result<std::optional<data::Row>> batch = db.get(
                QStringLiteral("SELECT id FROM item_batches WHERE id = ? AND item_id = ? AND user_id = ?"),
                {batchId, itemId, context.businessId()});
            if (!batch)
                return batch.error();
            if (!*batch)
                return Error::notFound(i18n::text(QStringLiteral("inventory:batch.batchGone")));
        }
        const QString name = (**read).value(u"name").toString();
        const double before = (**read).value(u"stock_quantity").toDouble();
        // An item with an empty name appears as Unknown in the history text.
        Status written =
            writeStockEdit(db, context, itemId, name.isEmpty() ? QStringLiteral("Unknown") : name, before,
                           delta, reason, batchId);
        if (!written)
            return written;
        const QString now = Clock::timestamp();
        // The stock is read back after the recompute rather than worked out here, so the returned
        // value is what the row holds afterwards. The read-back needs no business filter because
        // the item was already found for this business.
        written = recomputeItemStock(db, context.businessId(), {itemId}, now);
        if (!written)
            return written;
        Result<std::optional<data::Row>> stock =
            db.get(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {itemId});
        if (!stock)
            return stock.error();
        // Left at 0 when the row is not found on the read-back.
        after = *stock ? (**stock).value(u"stock_quantity").toDouble() : 0.0;
        return {};
    });
    if (!status)
        return status.error();
    return after;
}

} // namespace core::inventory

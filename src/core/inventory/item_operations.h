#pragma once

#include "core/result.h"
#include "inventory_context.h"

#include <QJsonObject>
#include <QString>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// The item write operations. Each runs in one write job, scoped to the context's business, and writes
// its item_history row in the same job. Fields are a QJsonObject keyed by the form's names (see
// item_fields.h), own-field values under "customFields"; absent keys are not given.
//
// Record rules checked before anything is written (Invalid errors, messages of the item form): name 1 to
// 100 characters ("Item name is required"), unit 1 to 20 ("Unit is required"), type product or service,
// prices and MRP 0 or more ("Sale price must be positive" for the sale price), tax rate 0 to 100, pack
// size above 0 when given ("Pack size must be more than 0"), pack name different from the unit ("The
// pack name must differ from the item's unit"), the length limits of the text fields, and the choice
// fields (dosage form, prescription class, storage condition, tracking mode) one of their words. A
// category must be one of the business's ("That category no longer exists.", NotFound).

// createItem: own values merged (see mergeOwnFieldValues: "A text value is up to 200 characters.",
// "This item's own values are too long. Shorten some of them."); the item inserted with a new id,
// is_active 1, opening_stock = stock_quantity = fields["openingStock"] (0 when not given, always 0 for a
// service), purchase price, tax rate and low-stock alert 0 when not given, unit "pcs" when not given, an
// empty tracking mode stored as NULL; the `created` history row (new_values name, sku, type, salePrice,
// purchasePrice, stockQuantity). With `assignOpeningToBatch` (batch tracking applies to the new item), an
// opening stock above 0 and a batch number, expiry date or MRP given, the opening stock is assigned to
// that batch (assignToBatchIn). Answers the new id.
Result<QString> createItem(data::Adapter& adapter, const InventoryContext& context, const QJsonObject& fields,
                           bool assignOpeningToBatch);

// updateItem: reads the item; when it is gone (or another business's), nothing happens and no error is
// reported. Each given field is compared with the stored value (empty text, undefined and null alike;
// true/false as 1/0); only changed fields are written, with updated_at, and one `updated` history row
// whose description is the change list ("Name: 'A' -> 'B', Sale Price: 10 -> 12, ...") and whose old and
// new values hold the changed fields by form name. Own values are merged onto the stored ones; "Your
// fields updated" ends the list when the merged JSON differs. Nothing changed: nothing is written.
// A changed stockQuantity is not written over the formula: it is recorded as a `stock_adjusted` row
// (reason "edit") for the difference, so the stock stays equal to its formula; services ignore it.
Status updateItem(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                  const QJsonObject& fields);

// deleteItem: moves the item to the trash (with its batches and history), clears item_id on every
// document line that names it (the lines keep their names and amounts), deletes its batches and history,
// writes the one `deleted` history row and deletes the item. A record too large for the trash fails with
// the too-large error unless `forGood` (wrap the call in safety::deleteWithTrash). NotFound ("That item no
// longer exists.") when the item is gone.
Status deleteItem(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                  bool forGood);

// toggleItemActive: sets is_active and updated_at and writes an `activated` / `deactivated` row ("Item
// activated", new_values {isActive}). NotFound when the item is gone.
Status toggleItemActive(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                        bool active);

// adjustStock: a manual change of an item without batch tracking: delta a number other than 0 ("Enter a
// quantity."), a product ("That item no longer exists." for a service or a missing item), a batch id when
// given one of the item's. Writes the `stock_adjusted` row `Stock adjusted for "<name>": <old> → <new>
// (<+delta>)` with old_values {stockQuantity}, new_values {stockQuantity, adjustment, reason when given},
// and updates the stock through the formula. Answers the new stock.
Result<double> adjustStock(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                           double delta, const QString& reason = {}, const QString& batchId = {});

} // namespace core::inventory

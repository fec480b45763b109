/*
 * Checks a sale's lines against the business's items and turns them into the lines to store. It
 * refuses an untracked item past its expiry date and a line asking for more than the item's stock,
 * and it sums the stock decrease per item. When any item is batch-tracked,
 * inventory::allocateBatches splits the lines over batches under the customer's shelf-life
 * minimum. planSaleStock builds the SaleStockPlan that decreaseSaleStock and insertSaleLines then
 * write, and neither of them checks stock again.
 */
#include "sale_stock_check.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/stock_numbers.h"
#include "core/money/ledger_rows.h"

#include <QJsonObject>
#include <cmath>

namespace core::sales {

namespace {

using inventory::quantityText;
using inventory::roundQuantity;

// Looks the key up under sales:invoices.errors., so "insufficient" becomes the text of
// sales:invoices.errors.insufficient filled with the given values.
QString tr(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("sales:invoices.errors.") + QLatin1String(key), values);
}

// What the stock check needs of one item, read once per distinct item id.
struct ItemFacts
{
    QString name;
    QString unit;
    bool service = false;
    bool tracked = false;
    double stock = 0;
    QString expiryDate;
};

// Reads the distinct non-empty item ids in groups of 500, with the business id as the first
// parameter; 1200 ids give three queries of 500, 500 and 200. An id of another business or of no
// item is simply absent from the answer, and callers treat its lines as free text.
Result<QHash<QString, ItemFacts>> readItems(data::Executor& db, const SaleContext& context,
                                            const QList<SaleLineInput>& lines)
{
    QStringList ids;
    for (const SaleLineInput& line : lines) {
        if (!line.itemId.isEmpty() && !ids.contains(line.itemId))
            ids << line.itemId;
    }
    QHash<QString, ItemFacts> items;
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QStringList group = ids.mid(from, 500);
        QJsonArray params{context.organisationId()};
        for (const QString& id : group)
            params.append(id);
        const auto rows = db.getAll(
            QStringLiteral(
                "SELECT id, name, unit, type, tracking_mode, stock_quantity, expiry_date FROM items "
                "WHERE user_id = ? AND id IN (") +
                money::placeholders(group.size()) + QStringLiteral(")"),
            params);
        if (!rows)
            return rows.error();
        for (const host::Row& row : *rows) {
            ItemFacts facts;
            facts.name = row.value(u"name").toString();
            facts.unit = row.value(u"unit").toString();
            facts.service = row.value(u"type").toString() == QLatin1String("service");
            const QString tracking = row.value(u"tracking_mode").toString();
            // Only a non-service item with the batches module on and a tracking mode that is empty
            // or "batch" goes through batch allocation.
            facts.tracked = context.batchesModuleOn && !facts.service &&
                            (tracking.isEmpty() || tracking == QLatin1String("batch"));
            facts.stock = row.value(u"stock_quantity").toDouble();
            facts.expiryDate = row.value(u"expiry_date").toString();
            items.insert(row.value(u"id").toString(), facts);
        }
    }
    return items;
}

} // namespace

// Checks run line by line in input order, and the first refusal ends the plan with nothing
// written. Lines whose item is unknown skip every check and still become stored lines, with no
// item id.
Result<SaleStockPlan> planSaleStock(data::Executor& db, const SaleContext& context, const QString& customerId,
                                    const QList<SaleLineInput>& lines, const QList<double>& lineAmounts,
                                    const QList<inventory::PreviousLine>& previous,
                                    bool allowShortDated)
{
    const QDate today = Clock::today();
    const Result<QHash<QString, ItemFacts>> items = readItems(db, context, lines);
    if (!items)
        return items.error();

    SaleStockPlan plan;
    bool anyTracked = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SaleLineInput& line = lines.at(i);
        const auto found = items->constFind(line.itemId);
        if (found == items->cend())
            continue;
        const ItemFacts& item = *found;
        if (!plan.itemIds.contains(line.itemId))
            plan.itemIds << line.itemId;
        anyTracked = anyTracked || item.tracked;
        // The expiry of a tracked item is left to batch allocation, which looks at each batch's
        // own expiry date.
        if (!item.tracked && inventory::isExpired(item.expiryDate, today)) {
            QString message = tr(
                "expired", {{QStringLiteral("name"), item.name}, {QStringLiteral("date"), item.expiryDate}});
            if (context.expiryFieldHidden)
                message += QLatin1Char(' ') + tr("expiredHint");
            return Error::refused(message, QStringLiteral("item"), line.itemId);
        }
        const double quantity = roundQuantity(line.quantity);
        // Services are never short of stock; the tolerance keeps rounding noise in the stored
        // stock from refusing an exact sale.
        if (!item.service && item.stock + inventory::kQuantityTolerance < quantity) {
            return Error::refused(tr("insufficient", {{QStringLiteral("name"), item.name},
                                                      {QStringLiteral("available"), quantityText(item.stock)},
                                                      {QStringLiteral("requested"), quantityText(quantity)}}),
                                  QStringLiteral("item"), line.itemId);
        }
        // Lines of the same item add up, so lines of 2 and 3 of one item give a decrease of 5 for
        // it.
        if (!item.service)
            plan.decrease[line.itemId] = roundQuantity(plan.decrease.value(line.itemId) + quantity);
    }

    QList<inventory::SaleLine> saleLines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SaleLineInput& line = lines.at(i);
        inventory::SaleLine sale;
        // An unknown item is passed on with an empty id but keeps its quantity and amount.
        sale.itemId = items->contains(line.itemId) ? line.itemId : QString();
        sale.itemName = items->value(line.itemId).name;
        sale.quantity = roundQuantity(line.quantity);
        sale.batchId = line.batchId;
        sale.batchNumber = line.batchNumber;
        sale.mrp = line.mrp;
        sale.expiryDate = line.expiryDate;
        sale.amount = lineAmounts.value(i);
        // The input position rides along through allocation, because one input line may come back
        // as several batch parts.
        sale.fields = QJsonObject{{QStringLiteral("index"), int(i)}};
        saleLines << sale;
    }

    // With no tracked item, each line is kept as one unsplit part.
    QList<inventory::SaleLine> allocated = saleLines;
    if (anyTracked) {
        inventory::AllocationOptions options;
        options.mode = inventory::AllocationMode::Strict;
        options.today = today;
        options.batchesModuleOn = context.batchesModuleOn;
        options.previousLines = previous;
        options.allowShortDated = allowShortDated;
        if (!customerId.isEmpty()) {
            const auto party = db.get(
                QStringLiteral("SELECT min_shelf_life_months FROM customers WHERE id = ? AND user_id = ?"),
                {customerId, context.organisationId()});
            if (!party)
                return party.error();
            // A customer that is not found in this business sets no shelf-life minimum.
            if (*party) {
                const QVariant months = (*party)->value(u"min_shelf_life_months");
                options.minimum = inventory::shelfLifeMinimum(context.businessType, months, today);
                // The month count is kept only when shelfLifeMinimum actually sets a minimum.
                options.minimumMonths = options.minimum ? months.toInt() : 0;
            }
        }
        const Result<inventory::Allocation> allocation =
            inventory::allocateBatches(db, context.organisationId(), saleLines, options);
        if (!allocation)
            return allocation.error();
        allocated = allocation->lines;
    }

    for (const inventory::SaleLine& part : allocated) {
        // Maps each allocated part back to its input line, so that line's price, discount and tax
        // go with every part.
        const int index = part.fields.value(QStringLiteral("index")).toInt();
        const SaleLineInput& line = lines.at(index);
        const auto found = items->constFind(line.itemId);
        const bool known = found != items->cend();
        StoredSaleLine stored;
        stored.line = line;
        stored.itemId = known ? line.itemId : QString();
        // The stored name and unit prefer the item's own, then the line's, then "Unknown Item" and
        // "pcs".
        stored.itemName = known ? found->name : line.itemName;
        if (stored.itemName.trimmed().isEmpty())
            stored.itemName = QStringLiteral("Unknown Item");
        stored.unit = known && !found->unit.isEmpty() ? found->unit : line.unit;
        if (stored.unit.isEmpty())
            stored.unit = QStringLiteral("pcs");
        stored.quantity = part.quantity;
        stored.amount = part.amount;
        stored.batchId = part.batchId.value_or(QString());
        stored.batchNumber = part.batchNumber;
        stored.mrp = part.mrp;
        // A line tied to a batch stores no expiry of its own; only a line without a batch keeps
        // the expiry from the allocation.
        stored.expiryDate = stored.batchId.isEmpty() ? part.expiryDate : QString();
        plan.lines << stored;
    }
    return plan;
}

// Applies every decrease in one UPDATE. For {A: 2, B: 1.5} the SQL reads "CASE id WHEN ? THEN ?
// WHEN ? THEN ? ELSE 0 END", with parameters A, 2, B, 1.5, then now, the business id, then A, B
// for the IN list. An empty plan writes nothing.
Status decreaseSaleStock(data::Executor& db, const QString& organisationId, const SaleStockPlan& plan,
                         const QString& now)
{
    if (plan.decrease.isEmpty())
        return {};
    QString cases;
    QJsonArray params;
    QJsonArray ids;
    for (auto it = plan.decrease.cbegin(); it != plan.decrease.cend(); ++it) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        params.append(it.key());
        params.append(it.value());
        ids.append(it.key());
    }
    params.append(now);
    params.append(organisationId);
    for (const QJsonValue& id : ids)
        params.append(id);
    const auto updated = db.execute(
        QStringLiteral("UPDATE items SET stock_quantity = ROUND(COALESCE(stock_quantity, 0) - CASE id") +
            cases +
            QStringLiteral(
                " ELSE 0 END, 3), updated_at = ? WHERE user_id = ? AND COALESCE(type, '') <> 'service' "
                "AND id IN (") +
            money::placeholders(ids.size()) + QStringLiteral(")"),
        params);
    return updated ? Status() : Status(updated.error());
}

Status insertSaleLines(data::Executor& db, const QString& organisationId, const QString& invoiceId,
                       const QList<StoredSaleLine>& lines)
{
    constexpr qsizetype kRowsPerStatement = 50;
    const QString head = QStringLiteral("INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_id, "
                                        "item_name, description, batch_number, "
                                        "quantity, unit, unit_price, mrp, discount_percent, tax_percent, "
                                        "amount, batch_id, expiry_date) VALUES ");
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A non-finite or non-positive price, discount or tax is stored as 0, and the discount is also
    // capped at 100, so a discount of 150 is stored as 100.
    auto safe = [](double value) { return std::isfinite(value) && value > 0 ? value : 0.0; };
    for (qsizetype from = 0; from < lines.size(); from += kRowsPerStatement) {
        const qsizetype count = std::min(kRowsPerStatement, lines.size() - from);
        QStringList rows;
        QJsonArray params;
        for (qsizetype i = from; i < from + count; ++i) {
            const StoredSaleLine& l = lines.at(i);
            rows << row;
            for (const QJsonValue& value :
                 {QJsonValue(data::newRecordId()), QJsonValue(organisationId), QJsonValue(invoiceId),
                  money::textOrNull(l.itemId), QJsonValue(l.itemName), money::textOrNull(l.line.description),
                  money::textOrNull(l.batchNumber), QJsonValue(l.quantity), QJsonValue(l.unit),
                  QJsonValue(safe(l.line.unitPrice)),
                  l.mrp ? QJsonValue(*l.mrp) : QJsonValue(QJsonValue::Null),
                  QJsonValue(std::min(100.0, safe(l.line.discountPercent))),
                  QJsonValue(safe(l.line.taxPercent)), QJsonValue(l.amount), money::textOrNull(l.batchId),
                  money::textOrNull(l.expiryDate)})
                params.append(value);
        }
        // Stops at the first statement that fails and answers its error.
        const auto inserted = db.execute(head + rows.join(QStringLiteral(", ")), params);
        if (!inserted)
            return inserted.error();
    }
    return {};
}

} // namespace core::sales

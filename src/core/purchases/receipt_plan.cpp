/*
 * Turns what arrived on a purchase into receipt parts and decides where those parts go.
 * validateReceiptPlan checks a plan against the stored lines, and receiptPlanFromLines builds a
 * one-part-per-line plan directly from the form's inputs. resolvePartBatch picks the batch that a
 * part's goods land in, and sameAs compares that choice with a line. The part helpers give the
 * trade price, discount and per-unit cost a part carries. Everything after plan building reads a
 * line as a JSON object, so absent columns read as null or 0.
 */
#include "receipt_plan.h"

#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/inventory/batch_identity.h"
#include "core/inventory/stock_numbers.h"
#include "purchase_effects.h"
#include "purchase_text.h"

#include <QDate>
#include <cmath>

namespace core::purchases {

namespace {

bool isRealDate(const QString& text)
{
    return data::isBusinessDate(text);
}

bool finiteNonNegative(double value)
{
    return std::isfinite(value) && value >= 0;
}

// values is taken by copy so that the item name can be added under "name" for every refusal text.
Error refusal(const char* key, const QString& name, i18n::Values values = {})
{
    values.insert(QStringLiteral("name"), name);
    return Error::invalid(purchaseText(key, values));
}

// A NULL mrp stays absent rather than reading as 0, so a batch without an MRP lends none to the
// line.
std::optional<double> storedMrp(const host::Row& row)
{
    const QVariant mrp = row.value(u"mrp");
    return mrp.isNull() ? std::nullopt : std::optional<double>(mrp.toDouble());
}

} // namespace

Status validateReceiptPlan(const QHash<QString, host::Row>& lines, const ReceiptPlan& plan, PlanMode mode,
                           const QHash<QString, double>& receivedSoFar)
{
    // seen catches a line planned twice; that case and an unknown id both give the same lineGone
    // refusal.
    QSet<QString> seen;
    for (const ReceiptPlanLine& planLine : plan) {
        if (!lines.contains(planLine.lineId) || seen.contains(planLine.lineId))
            return Error::invalid(purchaseText("receipt.lineGone"));
        seen.insert(planLine.lineId);
        const host::Row& line = lines.value(planLine.lineId);
        const QString name = line.value(u"item_name").toString();
        // Only whole mode demands parts. In remaining mode an empty parts list passes with a total
        // of 0.
        if (mode == PlanMode::Whole && planLine.parts.isEmpty())
            return refusal("receipt.noBatch", name);
        double total = 0;
        for (const ReceiptPart& part : planLine.parts) {
            if (!std::isfinite(part.quantity) || part.quantity <= 0)
                return refusal("receipt.quantityAboveZero", name);
            if (!finiteNonNegative(part.bonusQuantity))
                return refusal("receipt.bonusNegative", name);
            if (part.unitPrice && !finiteNonNegative(*part.unitPrice))
                return refusal("receipt.priceNegative", name);
            // The negated conjunction also refuses NaN, which fails every comparison.
            if (part.discountPercent &&
                !(finiteNonNegative(*part.discountPercent) && *part.discountPercent <= 100))
                return refusal("receipt.discountRange", name);
            if (part.mrp && !finiteNonNegative(*part.mrp))
                return refusal("receipt.mrpNegative", name);
            if ((!part.manufactureDate.isEmpty() && !isRealDate(part.manufactureDate)) ||
                (!part.expiryDate.isEmpty() && !isRealDate(part.expiryDate)))
                return refusal("receipt.readDates", name);
            total += part.quantity;
        }
        // Both sides are rounded before comparing, so floating sums such as 0.1 + 0.2 meet a
        // stored 0.3.
        total = roundQty(total);
        const double quantity = roundQty(line.value(u"quantity").toDouble());
        // For example, a line of 10 with parts of 4 and 6 passes, while parts of 4 and 5.5 are
        // refused with 10 named in the message.
        if (mode == PlanMode::Whole && std::abs(total - quantity) > inventory::kQuantityTolerance)
            return refusal("receipt.mustAddUp", name,
                           {{QStringLiteral("quantity"), inventory::quantityText(quantity)}});
        if (mode == PlanMode::Remaining) {
            // For example, a quantity of 10 with 7 already received leaves 3: parts totalling 3
            // pass and 3.5 is refused. A line absent from receivedSoFar counts as nothing
            // received.
            const double remaining = roundQty(quantity - receivedSoFar.value(planLine.lineId));
            if (total > remaining + inventory::kQuantityTolerance)
                return refusal("receipt.moreThanRemaining", name,
                               {{QStringLiteral("total"), inventory::quantityText(total)},
                                {QStringLiteral("remaining"), inventory::quantityText(remaining)}});
        }
    }
    return {};
}

Result<ReceiptPlan> receiptPlanFromLines(data::Executor& db, const QString& businessId,
                                         const QList<PurchaseLineInput>& inputs, const QStringList& lineIds,
                                         const QSet<QString>& tracked)
{
    ReceiptPlan plan;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const PurchaseLineInput& input = inputs.at(i);
        // Bonus lines, free-text lines and lines whose item is not tracked get no part.
        if (input.isBonus || input.itemId.isEmpty() || !tracked.contains(input.itemId))
            continue;
        inventory::BatchDetails details{input.batchNumber, input.manufactureDate, input.expiryDate,
                                        input.mrp};
        // A tracked line with neither batch details (as hasDetails judges them) nor a batch id is
        // left out of the plan.
        if (!details.hasDetails() && input.batchId.isEmpty())
            continue;
        // Details typed on the line win; only empty ones are filled from the stored batch. The
        // lookup is scoped to the business and the item, so an id of another item finds no row and
        // the typed details stand alone.
        if (!input.batchId.isEmpty()) {
            const auto batch =
                db.get(QStringLiteral("SELECT batch_number, manufacture_date, expiry_date, mrp "
                                      "FROM item_batches WHERE id = ? AND user_id = ? AND item_id = ?"),
                       {input.batchId, businessId, input.itemId});
            if (!batch)
                return batch.error();
            if (*batch) {
                const host::Row& row = **batch;
                if (details.batchNumber.isEmpty())
                    details.batchNumber = row.value(u"batch_number").toString();
                if (details.manufactureDate.isEmpty())
                    details.manufactureDate = row.value(u"manufacture_date").toString();
                if (details.expiryDate.isEmpty())
                    details.expiryDate = row.value(u"expiry_date").toString();
                if (!details.mrp)
                    details.mrp = storedMrp(row);
            }
        }
        ReceiptPart part;
        part.quantity = input.quantity;
        part.batchNumber = details.batchNumber;
        // left(10) keeps only the first ten characters, the YYYY-MM-DD date of a stored value.
        part.manufactureDate = details.manufactureDate.left(10);
        part.expiryDate = details.expiryDate.left(10);
        part.mrp = details.mrp;
        // The MRP here came from the line or its chosen batch, so it counts toward batch identity
        // in resolvePartBatch.
        part.mrpTyped = true;
        // A negative bonus is clamped to 0 here instead of being refused.
        part.bonusQuantity = std::max(0.0, input.bonusQuantity);
        // lineIds is indexed by input position, so it must hold an id for each input, in the same
        // order.
        plan.append({lineIds.at(i), {part}});
    }
    return plan;
}

// Batch ids match as strings, batch numbers trimmed and without regard to case, and MRPs as
// 2-decimal text. So 12.5 matches 12.50, and a missing MRP matches only another non-number.
bool ResolvedBatch::sameAs(const QJsonObject& line) const
{
    const auto mrpText = [](const QJsonValue& value) {
        return value.isDouble() ? QString::number(value.toDouble(), 'f', 2) : QString();
    };
    return batchId.toString() == line.value(QLatin1String("batch_id")).toString() &&
           batchNumber.toString().trimmed().compare(
               line.value(QLatin1String("batch_number")).toString().trimmed(), Qt::CaseInsensitive) == 0 &&
           mrpText(mrp) == mrpText(line.value(QLatin1String("mrp")));
}

Result<ResolvedBatch> resolvePartBatch(data::Executor& db, const QString& businessId, const QJsonObject& line,
                                       bool tracked, const ReceiptPart& part, const QString& now)
{
    // An untracked line keeps its own batch fields; a non-string id or number and a non-number MRP
    // become null.
    if (!tracked) {
        const QJsonValue mrp = line.value(QLatin1String("mrp"));
        return ResolvedBatch{
            line.value(QLatin1String("batch_id")).isString() ? line.value(QLatin1String("batch_id"))
                                                             : QJsonValue(QJsonValue::Null),
            line.value(QLatin1String("batch_number")).isString() ? line.value(QLatin1String("batch_number"))
                                                                 : QJsonValue(QJsonValue::Null),
            mrp.isDouble() ? mrp : QJsonValue(QJsonValue::Null)};
    }
    // A system-suggested MRP, or an MRP of 0, gives no identity on its own. For example, no
    // number, no expiry and a suggested MRP of 40 send the goods to No batch.
    const bool typedMrp = part.mrpTyped && part.mrp && *part.mrp > 0;
    const bool identity =
        !part.batchNumber.trimmed().isEmpty() || !part.expiryDate.trimmed().isEmpty() || typedMrp;
    // Starts as the No batch result, with a null id carrying the part's number and MRP in their
    // stored form.
    ResolvedBatch resolved{QJsonValue::Null, inventory::storedBatchNumber(part.batchNumber),
                           inventory::storedBatchMrp(part.mrp)};
    if (!identity)
        return resolved;
    const auto found = inventory::findOrCreateBatch(
        db, businessId, line.value(QLatin1String("item_id")).toString(),
        {part.batchNumber, part.manufactureDate, part.expiryDate, part.mrp}, now);
    if (!found)
        return found.error();
    // Only the id comes from the found batch; the number and MRP stay the part's stored forms.
    resolved.batchId = found->id;
    return resolved;
}

double partPrice(const QJsonObject& line, const ReceiptPart& part)
{
    return part.unitPrice ? *part.unitPrice : line.value(QLatin1String("unit_price")).toDouble();
}

double partDiscount(const QJsonObject& line, const ReceiptPart& part)
{
    return part.discountPercent ? *part.discountPercent
                                : line.value(QLatin1String("discount_percent")).toDouble();
}

bool partChangesPrice(const QJsonObject& line, const ReceiptPart& part)
{
    // The 0.00005 tolerance keeps floating noise below the fourth decimal from counting as a price
    // or discount change.
    return std::abs(partPrice(line, part) - line.value(QLatin1String("unit_price")).toDouble()) > 0.00005 ||
           std::abs(partDiscount(line, part) - line.value(QLatin1String("discount_percent")).toDouble()) >
               0.00005;
}

std::optional<double> partCostPerUnit(double quantity, double price, double discountPercent, double bonus)
{
    // Written as negations so that NaN also yields no cost.
    if (!(quantity > 0) || !(price > 0))
        return std::nullopt;
    // For example, 10 units at 100 with a 10% discount and 2 bonus units cost 10 × 100 × 0.9 / 12
    // = 75 per unit.
    const double cost = quantity * price * (1 - discountPercent / 100) / (quantity + std::max(0.0, bonus));
    return inventory::roundTo(cost, 4);
}

} // namespace core::purchases

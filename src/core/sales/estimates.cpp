/*
 * Writes estimates and answers questions about their status. Create, update, status change,
 * conversion and delete each run as one adapter write job that sees only rows whose `user_id` is
 * the business id, and each ends by writing a history row. Create and update validate first and
 * compute totals in the business's currency unit. They then resolve the party name, write the
 * header and insert the lines, pairing each line with its computed amount by index. Conversion
 * builds a sale invoice from the stored header and lines, inserts it in the same job and marks the
 * estimate converted. The expiry and may-do predicates compare `valid_until` with a date passed in
 * by the caller.
 */
#include "estimates.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/document_number_uniqueness.h"
#include "core/data/document_numbering.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/inventory/stock_numbers.h"
#include "core/money/business_minor_unit.h"
#include "core/money/ledger_rows.h"
#include "core/money/money_bound.h"
#include "core/safety/trash_writer.h"
#include "sale_invoice_queries.h"
#include "sale_invoices.h"

#include <QJsonObject>
#include <cmath>

namespace core::sales {

namespace {

using money::textOrNull;

// Looks up keys under the estimate error prefix, so tr("notFound") reads
// "sales:estimates.errors.notFound".
QString tr(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("sales:estimates.errors.") + QLatin1String(key), values);
}

QString text(const host::Row& row, QStringView column)
{
    return row.value(column).toString();
}

// With no active branch, `branch_id` is stored as NULL. The list query reads a NULL branch as the
// main branch.
QJsonValue branchValue(const std::optional<QString>& branch)
{
    return branch ? QJsonValue(*branch) : QJsonValue(QJsonValue::Null);
}

// An exact, case-sensitive match against kEstimateStatuses.
bool isSavedStatus(const QString& status)
{
    for (const char* known : kEstimateStatuses) {
        if (status == QLatin1String(known))
            return true;
    }
    return false;
}

// Returns the first rule broken. The number is required only when creating because updateEstimate
// never writes `estimate_number`. An empty status passes here, and the writers fill it in later.
Status validate(const EstimateInput& estimate, bool creating)
{
    if (creating && estimate.estimateNumber.trimmed().isEmpty())
        return Error::invalid(tr("numberRequired"));
    if (estimate.date.isEmpty())
        return Error::invalid(tr("dateRequired"));
    for (const QString* date : {&estimate.date, &estimate.validUntil}) {
        // Both the estimate date and `validUntil` go through the same business-date check. An
        // empty `validUntil` is filled in later by validUntilOf.
        if (Status valid = data::checkBusinessDate(*date, true); !valid)
            return valid;
    }
    if (!estimate.status.isEmpty() && !isSavedStatus(estimate.status))
        return Error::invalid(tr("status"));
    if (estimate.lines.isEmpty())
        return Error::invalid(tr("noLines"));
    for (const SaleLineInput& line : estimate.lines) {
        const bool noItem = line.itemId.isEmpty() && line.itemName.trimmed().isEmpty();
        // The quantity is checked after rounding, so a positive quantity that roundQuantity takes
        // to 0 is refused. This matches the rounded value that insertLines stores.
        if (noItem || !std::isfinite(line.quantity) || inventory::roundQuantity(line.quantity) <= 0 ||
            !std::isfinite(line.unitPrice) || line.unitPrice < 0)
            return Error::invalid(tr("invalidLines"));
        if (!money::withinMoneyBound(line.unitPrice))
            return money::amountTooLargeError();
    }
    // A NaN discount amount skips the bound check; any other value must be within the money bound.
    if (!std::isnan(estimate.discount.amount) && !money::withinMoneyBound(estimate.discount.amount))
        return money::amountTooLargeError();
    return {};
}

// Yields an empty optional both when no estimate has this id and when the estimate belongs to
// another business.
Result<std::optional<host::Row>> findEstimate(data::Executor& db, const QString& organisationId,
                                              const QString& id)
{
    return db.get(QStringLiteral("SELECT * FROM estimates WHERE id = ? AND user_id = ?"),
                  {id, organisationId});
}

Error estimateNotFound()
{
    return Error::notFound(tr("notFound"));
}

// The stored party name: the party's own, "Walk-in Customer" without one; NotFound for a party that is
// not the business's.
Result<QString> partyName(data::Executor& db, const QString& organisationId, const QString& customerId)
{
    // An estimate with no party gets the walk-in text and no lookup is made.
    if (customerId.isEmpty())
        return i18n::text(QStringLiteral("sales:estimates.walkIn"));
    const auto party = db.get(QStringLiteral("SELECT name FROM customers WHERE id = ? AND user_id = ?"),
                              {customerId, organisationId});
    if (!party)
        return party.error();
    if (!*party)
        return Error::notFound(i18n::text(QStringLiteral("customers:errors.notFound")));
    return text(**party, u"name");
}

// Stores a finite positive percent capped at 100, so 120 is stored as 100. Zero, negative and NaN
// values are stored as NULL.
QJsonValue billDiscountPercent(const EstimateInput& estimate)
{
    const double percent = estimate.discount.percent;
    return std::isfinite(percent) && percent > 0 ? QJsonValue(std::min(percent, 100.0))
                                                 : QJsonValue(QJsonValue::Null);
}

// The totals in the business's currency unit, refused when they pass the largest amount the books hold.
Result<documents::DocumentTotals> priceEstimate(data::Executor& db, const QString& organisationId,
                                                const EstimateInput& estimate)
{
    // Totals are rounded in the business's own minor unit, so the stored amounts match how the
    // books round.
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, organisationId);
    if (!unit)
        return unit.error();
    QList<documents::TotalsLine> lines;
    for (const SaleLineInput& line : estimate.lines)
        lines << documents::TotalsLine{line.quantity, line.unitPrice, line.discountPercent, line.taxPercent};
    documents::DocumentTotals totals = documents::computeDocumentTotals(lines, estimate.discount, *unit);
    // Every unit price already passed the bound, but quantities and the sum over lines can still
    // push the totals past it. For example, a large price multiplied by a large quantity can do
    // so.
    if (!totals.withinBound())
        return money::amountTooLargeError();
    return totals;
}

// The item names and units of the lines, from the business's items; the typed ones, "Unknown Item" and
// pcs otherwise. An item of another business counts as unknown and its id is not stored.
struct LineItem
{
    QString id;
    QString name;
    QString unit;
};

// Gives exactly one LineItem for each input line, in the same order, so insertLines can pair them
// by index. A found item's stored name replaces the typed one, and its unit does too when that
// unit is non-empty. The id is kept only when the item is found in this business.
Result<QList<LineItem>> lineItems(data::Executor& db, const QString& organisationId,
                                  const QList<SaleLineInput>& lines)
{
    QList<LineItem> items;
    for (const SaleLineInput& line : lines) {
        LineItem item{QString(), line.itemName.trimmed(), line.unit.trimmed()};
        if (!line.itemId.isEmpty()) {
            const auto found =
                db.get(QStringLiteral("SELECT name, unit FROM items WHERE id = ? AND user_id = ?"),
                       {line.itemId, organisationId});
            if (!found)
                return found.error();
            if (*found) {
                item.id = line.itemId;
                item.name = text(**found, u"name");
                if (!text(**found, u"unit").isEmpty())
                    item.unit = text(**found, u"unit");
            }
        }
        // Blank names and units fall back to fixed defaults, so every stored line has both.
        if (item.name.isEmpty())
            item.name = QStringLiteral("Unknown Item");
        if (item.unit.isEmpty())
            item.unit = QStringLiteral("pcs");
        items << item;
    }
    return items;
}

Status insertLines(data::Executor& db, const QString& organisationId, const QString& estimateId,
                   const EstimateInput& estimate, const documents::DocumentTotals& totals)
{
    // All item lookups run before any line is inserted, so a failed lookup leaves no lines of this
    // call written.
    const Result<QList<LineItem>> items = lineItems(db, organisationId, estimate.lines);
    if (!items)
        return items.error();
    // `totals.lines` was built by priceEstimate from `estimate.lines` in the same order, so index
    // i refers to the same line in both lists.
    for (qsizetype i = 0; i < estimate.lines.size(); ++i) {
        const SaleLineInput& line = estimate.lines.at(i);
        const LineItem& item = items->at(i);
        // Each line gets a new id, and the quantity is stored rounded. A NaN discount or tax
        // percent is stored as 0, and an unset mrp is stored as NULL.
        const auto inserted = db.execute(
            QStringLiteral("INSERT INTO estimate_items (id, user_id, estimate_id, item_id, item_name, "
                           "description, batch_number, quantity, unit, unit_price, mrp, discount_percent, "
                           "tax_percent, amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {data::newRecordId(), organisationId, estimateId, textOrNull(item.id), item.name,
             textOrNull(line.description), textOrNull(line.batchNumber.trimmed()),
             inventory::roundQuantity(line.quantity), item.unit, line.unitPrice,
             line.mrp ? QJsonValue(*line.mrp) : QJsonValue(QJsonValue::Null),
             std::isfinite(line.discountPercent) ? line.discountPercent : 0.0,
             std::isfinite(line.taxPercent) ? line.taxPercent : 0.0, totals.lines.at(i).amount()});
        if (!inserted)
            return inserted.error();
    }
    return {};
}

// An empty `validUntil` becomes the estimate date plus 30 days in ISO form. If the date does not
// parse as a business date, the date text itself is used.
QString validUntilOf(const EstimateInput& estimate)
{
    if (!estimate.validUntil.isEmpty())
        return estimate.validUntil;
    const std::optional<QDate> date = data::businessDate(estimate.date);
    return date ? date->addDays(30).toString(Qt::ISODate) : estimate.date;
}

Status writeHistory(data::Executor& db, const SaleContext& context, const QString& id, const QString& action,
                    const QString& description, const QJsonObject& newValues, const QString& at)
{
    // Writes no old values; the new values and the timestamp come from the caller.
    return data::writeInvoiceHistory(db, context.author, data::InvoiceHistoryType::Estimate,
                                     {id, action, description, std::nullopt, newValues, at});
}

// The sale invoice the stored estimate becomes: its party (or the one chosen now), today, unpaid, its
// discount as it was given, texts and lines on automatic batch choice.
SaleInvoiceInput invoiceFrom(const host::Row& estimate, const host::Rows& lines,
                             const EstimateConversion& conversion, const QString& customerId,
                             const QString& number, money::MinorUnit unit)
{
    // Builds the invoice input only; insertNewInvoice in convertEstimateToInvoice does the
    // writing.
    SaleInvoiceInput invoice;
    invoice.invoiceNumber = number;
    invoice.customerId = customerId;
    // The invoice is dated on the day of conversion, not on the estimate's date. The due date was
    // already checked by convertEstimateToInvoice.
    invoice.date = Clock::today().toString(Qt::ISODate);
    invoice.dueDate = conversion.dueDate;
    invoice.discount = restoredBillDiscount(estimate, lines, unit);
    invoice.status = QStringLiteral("unpaid");
    invoice.notes = text(estimate, u"notes");
    invoice.terms = text(estimate, u"terms");
    invoice.patientName = conversion.patientName.trimmed();
    invoice.doctorName = conversion.doctorName.trimmed();
    invoice.prescriptionNumber = conversion.prescriptionNumber.trimmed();
    for (const host::Row& stored : lines) {
        SaleLineInput line;
        line.itemId = text(stored, u"item_id");
        line.itemName = text(stored, u"item_name");
        line.unit = text(stored, u"unit");
        line.description = text(stored, u"description");
        line.quantity = stored.value(u"quantity").toDouble();
        line.unitPrice = stored.value(u"unit_price").toDouble();
        line.discountPercent = stored.value(u"discount_percent").toDouble();
        line.taxPercent = stored.value(u"tax_percent").toDouble();
        // `mrp` is set only when the stored column is not NULL, so a line without one stays
        // without one on the invoice.
        if (!stored.value(u"mrp").isNull())
            line.mrp = stored.value(u"mrp").toDouble();
        line.batchNumber = text(stored, u"batch_number");
        invoice.lines << line;
    }
    return invoice;
}

} // namespace

Result<QString> createEstimate(data::Adapter& adapter, const SaleContext& context,
                               const EstimateInput& estimate)
{
    // Invalid input is refused before the write job opens.
    if (const Status valid = validate(estimate, true); !valid)
        return valid.error();
    const QString& organisationId = context.organisationId();
    // The id is made outside the job so that it can be returned once the job succeeds.
    const QString id = data::newRecordId();
    const QString number = estimate.estimateNumber.trimmed();
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        // Pricing, the party lookup and the number check all come before the insert, so a failure
        // in any of them writes nothing in this call.
        const Result<documents::DocumentTotals> totals = priceEstimate(tx, organisationId, estimate);
        if (!totals)
            return totals.error();
        const Result<QString> name = partyName(tx, organisationId, estimate.customerId);
        if (!name)
            return name.error();
        // The message from ensureDocumentNumberFree is kept but reported under the Duplicate code.
        if (const Status free =
                data::ensureDocumentNumberFree(tx, data::DocumentKind::Estimate, organisationId, number);
            !free)
            return Error::withCode(ErrorCode::Duplicate, free.message());
        const QString now = Clock::timestamp();
        const auto inserted = tx.execute(
            QStringLiteral("INSERT INTO estimates (id, user_id, estimate_number, customer_id, customer_name, "
                           "date, valid_until, status, subtotal, tax_amount, discount_amount, "
                           "bill_discount_percent, total, notes, terms, patient_name, doctor_name, "
                           "prescription_number, branch_id, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id,
             organisationId,
             number,
             textOrNull(estimate.customerId),
             *name,
             estimate.date,
             validUntilOf(estimate),
             estimate.status.isEmpty() ? QStringLiteral("draft") : estimate.status,
             totals->subtotal(),
             totals->taxTotal(),
             totals->discountTotal(),
             billDiscountPercent(estimate),
             totals->total(),
             textOrNull(estimate.notes),
             textOrNull(estimate.terms),
             textOrNull(estimate.patientName.trimmed()),
             textOrNull(estimate.doctorName.trimmed()),
             textOrNull(estimate.prescriptionNumber.trimmed()),
             branchValue(context.branch()),
             now,
             now});
        if (!inserted)
            return inserted.error();
        if (const Status lines = insertLines(tx, organisationId, id, estimate, *totals); !lines)
            return lines;
        return writeHistory(tx, context, id, QStringLiteral("created"),
                            QStringLiteral("Created estimate ") + number,
                            {{QStringLiteral("estimateNumber"), number},
                             {QStringLiteral("customerName"), *name},
                             {QStringLiteral("total"), totals->total()}},
                            now);
    });
    if (!written)
        return written.error();
    return id;
}

Status updateEstimate(data::Adapter& adapter, const SaleContext& context, const QString& id,
                      const EstimateInput& estimate)
{
    // Validated with `creating` false, because the number is never changed by an update.
    if (const Status valid = validate(estimate, false); !valid)
        return valid;
    // The UPDATE leaves `estimate_number`, `branch_id`, `converted_to_invoice_id` and `created_at`
    // as stored.
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findEstimate(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return estimateNotFound();
        const Result<documents::DocumentTotals> totals = priceEstimate(tx, organisationId, estimate);
        if (!totals)
            return totals.error();
        const Result<QString> name = partyName(tx, organisationId, estimate.customerId);
        if (!name)
            return name.error();
        // A converted estimate keeps its status while its invoice exists.
        const bool converted = text(**stored, u"status") == QLatin1String("converted");
        // A converted estimate stays converted whatever status is given. Otherwise an empty status
        // keeps the stored one, so editing a sent estimate without a status leaves it sent.
        const QString status = converted                   ? QStringLiteral("converted")
                               : estimate.status.isEmpty() ? text(**stored, u"status")
                                                           : estimate.status;
        const QString now = Clock::timestamp();
        const auto updated = tx.execute(
            QStringLiteral(
                "UPDATE estimates SET customer_id = ?, customer_name = ?, date = ?, valid_until = ?, "
                "status = ?, subtotal = ?, tax_amount = ?, discount_amount = ?, "
                "bill_discount_percent = ?, total = ?, notes = ?, terms = ?, patient_name = ?, "
                "doctor_name = ?, prescription_number = ?, updated_at = ? "
                "WHERE id = ? AND user_id = ?"),
            {textOrNull(estimate.customerId), *name, estimate.date, validUntilOf(estimate), status,
             totals->subtotal(), totals->taxTotal(), totals->discountTotal(), billDiscountPercent(estimate),
             totals->total(), textOrNull(estimate.notes), textOrNull(estimate.terms),
             textOrNull(estimate.patientName.trimmed()), textOrNull(estimate.doctorName.trimmed()),
             textOrNull(estimate.prescriptionNumber.trimmed()), now, id, organisationId});
        if (!updated)
            return updated.error();
        // All stored lines are deleted and the given ones inserted afresh, so line ids change on
        // every update.
        const auto removed =
            tx.execute(QStringLiteral("DELETE FROM estimate_items WHERE estimate_id = ? AND user_id = ?"),
                       {id, organisationId});
        if (!removed)
            return removed.error();
        if (const Status lines = insertLines(tx, organisationId, id, estimate, *totals); !lines)
            return lines;
        // The history text uses the stored number, since the input's number is not written.
        return writeHistory(tx, context, id, QStringLiteral("updated"),
                            QStringLiteral("Updated estimate ") + text(**stored, u"estimate_number"),
                            {{QStringLiteral("total"), totals->total()}}, now);
    });
}

Status updateEstimateStatus(data::Adapter& adapter, const SaleContext& context, const QString& id,
                            const QString& status)
{
    // Unknown statuses are refused before the write job opens.
    if (!isSavedStatus(status))
        return Error::invalid(tr("status"));
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findEstimate(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return estimateNotFound();
        const QString current = text(**stored, u"status");
        // A converted estimate cannot change status at all.
        if (current == QLatin1String("converted"))
            return Error::refused(tr("alreadyConverted"));
        const bool deciding = status == QLatin1String("accepted") || status == QLatin1String("rejected");
        // Accepting or rejecting a sent estimate is refused once its `valid_until` is before
        // today. Only these two rules are checked here; any other change between known statuses is
        // written.
        if (deciding && current == QLatin1String("sent") &&
            isEstimateExpired(current, text(**stored, u"valid_until"), Clock::today()))
            return Error::refused(tr("expiredDecision"));
        const QString now = Clock::timestamp();
        const auto updated = tx.execute(
            QStringLiteral("UPDATE estimates SET status = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
            {status, now, id, organisationId});
        if (!updated)
            return updated.error();
        return writeHistory(tx, context, id, QStringLiteral("status_changed"),
                            QStringLiteral("Status changed to ") + status,
                            {{QStringLiteral("status"), status}}, now);
    });
}

Result<QString> convertEstimateToInvoice(data::Adapter& adapter, const SaleContext& context,
                                         const EstimateConversion& conversion)
{
    // The due date is checked before the job opens.
    if (const Status valid = data::checkBusinessDate(conversion.dueDate, true); !valid)
        return valid.error();
    const QString& organisationId = context.organisationId();
    // Set inside the job and returned only when the whole job succeeds.
    QString invoiceId;
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findEstimate(tx, organisationId, conversion.estimateId);
        if (!stored)
            return stored.error();
        if (!*stored)
            return estimateNotFound();
        const host::Row& estimate = **stored;
        // Either the converted status or an existing invoice link is enough to refuse a second
        // conversion.
        if (text(estimate, u"status") == QLatin1String("converted") ||
            !text(estimate, u"converted_to_invoice_id").isEmpty())
            return Error::refused(tr("alreadyConverted"));
        if (text(estimate, u"status") != QLatin1String("accepted"))
            return Error::refused(tr("notAccepted"));
        // A party chosen now replaces the estimate's own party. The invoice needs a party, so a
        // walk-in estimate must be given one here.
        const QString customerId =
            conversion.customerId.isEmpty() ? text(estimate, u"customer_id") : conversion.customerId;
        if (customerId.isEmpty())
            return Error::invalid(tr("customerRequired"));
        const Result<QString> name = partyName(tx, organisationId, customerId);
        if (!name)
            return name.error();
        const auto lines = tx.getAll(
            QStringLiteral(
                "SELECT * FROM estimate_items WHERE estimate_id = ? AND user_id = ? ORDER BY rowid"),
            {conversion.estimateId, organisationId});
        if (!lines)
            return lines.error();
        const Result<money::MinorUnit> unit = money::businessMinorUnit(tx, organisationId);
        if (!unit)
            return unit.error();

        // The invoice is written in the estimate's branch.
        SaleContext invoiceContext = context;
        // The invoice context takes the estimate's stored branch, not the caller's active branch.
        // Its number is then drawn for that branch.
        invoiceContext.activeBranch = text(estimate, u"branch_id");
        const Result<QString> number = data::drawUnusedNumber(
            tx, {organisationId, invoiceContext.activeBranch}, data::DocumentKind::SaleInvoice);
        if (!number)
            return number.error();
        const QString estimateNumber = text(estimate, u"estimate_number");
        // `*unit` lets restoredBillDiscount rebuild the bill discount in the business's currency
        // unit.
        const SaleInvoiceInput invoice =
            invoiceFrom(estimate, *lines, conversion, customerId, *number, *unit);
        NewInvoiceNote note;
        note.description =
            QStringLiteral("Invoice ") + *number + QStringLiteral(" created from Estimate ") + estimateNumber;
        note.extraValues = {{QStringLiteral("convertedFromEstimate"), estimateNumber}};
        note.allowShortDated = conversion.allowShortDated;
        // The invoice is inserted in this same job, before the estimate is marked converted.
        const Result<QString> created = insertNewInvoice(tx, invoiceContext, invoice, note);
        if (!created)
            return created.error();
        invoiceId = *created;

        const QString now = Clock::timestamp();
        // The estimate records the invoice and the party actually used, so a party chosen at
        // conversion replaces the estimate's stored one.
        const auto updated = tx.execute(
            QStringLiteral("UPDATE estimates SET status = 'converted', converted_to_invoice_id = ?, "
                           "customer_id = ?, customer_name = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
            {invoiceId, customerId, *name, now, conversion.estimateId, organisationId});
        if (!updated)
            return updated.error();
        return writeHistory(tx, context, conversion.estimateId, QStringLiteral("converted"),
                            QStringLiteral("Converted to Invoice ") + *number,
                            {{QStringLiteral("convertedTo"), *number}}, now);
    });
    if (!written)
        return written.error();
    return invoiceId;
}

Status deleteEstimate(data::Adapter& adapter, const SaleContext& context, const QString& id, bool forGood)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findEstimate(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return estimateNotFound();
        // The estimate goes to the trash while its rows still exist, and only then are the rows
        // deleted. `forGood` is passed on to the trash writer.
        const auto trashed =
            safety::moveToTrash(tx, safety::TrashKind::Estimate, id, {context.author, forGood});
        if (!trashed)
            return trashed.error();
        // Lines are deleted before the header; both deletes also match the business.
        for (const char* sql : {"DELETE FROM estimate_items WHERE estimate_id = ? AND user_id = ?",
                                "DELETE FROM estimates WHERE id = ? AND user_id = ?"}) {
            const auto removed = tx.execute(QString::fromLatin1(sql), {id, organisationId});
            if (!removed)
                return removed.error();
        }
        return data::writeInvoiceHistory(tx, context.author, data::InvoiceHistoryType::Estimate,
                                         {id,
                                          QStringLiteral("deleted"),
                                          QStringLiteral("Deleted estimate"),
                                          std::nullopt,
                                          std::nullopt,
                                          {}});
    });
}

bool isEstimateExpired(const QString& status, const QString& validUntil, const QDate& today)
{
    // An estimate stored as expired is always expired. Draft and sent estimates expire by date,
    // and every other status never does.
    if (status == QLatin1String("expired"))
        return true;
    if (status != QLatin1String("draft") && status != QLatin1String("sent"))
        return false;
    // Only the first 10 characters are read, so a timestamp is compared by its date part alone.
    // The comparison is strict: an estimate valid until today is not expired, and an unreadable
    // date never expires.
    const std::optional<QDate> until = data::businessDate(validUntil.left(10));
    return until && *until < today;
}

bool isEstimateExpiringSoon(const QString& status, const QString& validUntil, const QDate& today)
{
    if (status != QLatin1String("sent"))
        return false;
    const std::optional<QDate> until = data::businessDate(validUntil.left(10));
    if (!until)
        return false;
    // Counts days from today up to `valid_until`. A result of 0 to 3 is expiring soon, so valid
    // until today or 3 days on gives true. Four days on, or any past date, gives false.
    const qint64 left = today.daysTo(*until);
    return left >= 0 && left <= 3;
}

bool estimateMaySend(const QString& status)
{
    return status == QLatin1String("draft");
}

bool estimateMayDecide(const QString& status, const QString& validUntil, const QDate& today)
{
    // Matches the refusal in updateEstimateStatus: only a sent estimate that has not expired may
    // be accepted or rejected.
    return status == QLatin1String("sent") && !isEstimateExpired(status, validUntil, today);
}

bool estimateMayConvert(const QString& status)
{
    // The same status that convertEstimateToInvoice requires before it converts.
    return status == QLatin1String("accepted");
}

} // namespace core::sales

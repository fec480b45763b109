/*
 * Creates, edits, changes the status of and deletes purchase invoices. Each public operation
 * checks its input first, then does all its work in one adapter.write closure, where any returned
 * error stops the remaining steps. A write follows a common path. Amounts are priced in the
 * business's minor unit, and the supplier and items are checked. The header and lines are written,
 * received lines are booked through the goods-receipt functions, and payments go through the
 * payment helpers. Stock and party balances are recomputed near the end, followed by one history
 * row.
 */
#include "purchase_operations.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/document_number_uniqueness.h"
#include "core/data/document_numbering.h"
#include "core/data/record_id.h"
#include "core/documents/document_totals.h"
#include "core/money/bank_ledger.h"
#include "core/money/business_minor_unit.h"
#include "core/money/cash_ledger.h"
#include "core/money/money.h"
#include "core/money/money_bound.h"
#include "core/safety/deletion_rules.h"
#include "core/safety/trash_writer.h"
#include "purchase_effects.h"
#include "purchase_party_move.h"
#include "purchase_payments.h"
#include "purchase_text.h"
#include "purchase_totals.h"
#include "receipt_plan.h"

#include <QJsonObject>
#include <cmath>

namespace core::purchases {

namespace {

QJsonValue textOrNull(const QString& text)
{
    // An empty text is stored as SQL NULL rather than an empty string in the optional columns.
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

bool isReceivedStatus(const QString& status)
{
    // These are the statuses that mean goods arrived at creation; "partial" is not one of them, so
    // a partly paid new order is not booked as received.
    return status == QLatin1String("received") || status == QLatin1String("paid");
}

bool isPaymentStatus(const QString& status)
{
    // These statuses describe payment, and the operations derive them from amounts rather than
    // taking them as asked.
    return status == QLatin1String("paid") || status == QLatin1String("partial");
}

documents::DocumentTotals totalsOf(const PurchaseHeaderInput& header, const QList<PurchaseLineInput>& lines,
                                   money::MinorUnit unit)
{
    QList<documents::TotalsLine> totalsLines;
    for (const PurchaseLineInput& line : lines) {
        // Bonus lines keep their quantity but price, discount and tax of 0, so they add nothing to
        // the totals. Lines map one to one, so totals.lines[i] belongs to lines[i], and
        // insertLines depends on that.
        if (line.isBonus)
            totalsLines << documents::TotalsLine{line.quantity, 0, 0, 0};
        else
            totalsLines << documents::TotalsLine{line.quantity, line.unitPrice, line.discountPercent,
                                                 line.taxPercent};
    }
    // A positive percent wins over the amount. For example, 5 % together with an amount of 20
    // applies 5 % and ignores the 20.
    const documents::DocumentDiscount discount =
        header.discountPercent > 0 ? documents::DocumentDiscount::ofPercent(header.discountPercent)
                                   : documents::DocumentDiscount::ofAmount(header.discountAmount);
    return documents::computeDocumentTotals(totalsLines, discount, unit);
}

// The purchase's amounts in the minor unit of the business's currency, read once per write job;
// refused when they pass the largest amount the books hold.
struct PricedPurchase
{
    money::MinorUnit unit;
    documents::DocumentTotals totals;
};

Result<PricedPurchase> pricePurchase(data::Executor& db, const QString& businessId,
                                     const PurchaseHeaderInput& header, const QList<PurchaseLineInput>& lines)
{
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, businessId);
    if (!unit)
        return unit.error();
    documents::DocumentTotals totals = totalsOf(header, lines, *unit);
    // The bound is checked on the computed totals, because a total can pass it even when every
    // single input is within bounds.
    if (!totals.withinBound())
        return money::amountTooLargeError();
    return PricedPurchase{*unit, std::move(totals)};
}

bool finiteAtLeastZero(double value)
{
    // NaN and infinities fail std::isfinite, so they are refused alongside negatives.
    return std::isfinite(value) && value >= 0;
}

// The rules every purchase obeys, whatever the form let through: a supplier, lines, a known status, real
// dates; per line a quantity, price, tax (at most 100 %), MRP and bonus of 0 or more and a discount from 0
// to 100 %; a document discount from 0 to 100 % or an amount of 0 or more.
Status checkInput(const PurchaseHeaderInput& header, const QList<PurchaseLineInput>& lines, bool receiving)
{
    if (header.supplierId.isEmpty())
        return Error::invalid(purchaseText("form.selectSupplier"));
    if (lines.isEmpty())
        return Error::invalid(purchaseText("form.addItem"));
    if (!purchaseStatuses().contains(header.status))
        return Error::invalid(purchaseText("errors.unknownStatus"));
    if (Status valid = data::checkBusinessDate(header.date); !valid)
        return valid;
    for (const QString* date : {&header.dueDate, &header.expectedDeliveryDate}) {
        if (Status valid = data::checkBusinessDate(*date, true); !valid)
            return valid;
    }
    if (!std::isfinite(header.discountPercent) || header.discountPercent < 0 ||
        header.discountPercent > 100 || !finiteAtLeastZero(header.discountAmount))
        return Error::invalid(purchaseText("errors.documentDiscount"));
    for (const PurchaseLineInput& line : lines) {
        // When receiving, a quantity of 0 is also refused, because nothing could be booked for
        // that line.
        if (!std::isfinite(line.quantity) || line.quantity < 0 || (receiving && line.quantity <= 0))
            return Error::invalid(purchaseText("form.quantityToReceive"));
        const i18n::Values name{{QStringLiteral("name"), line.itemName}};
        if (!std::isfinite(line.discountPercent) || line.discountPercent < 0 || line.discountPercent > 100)
            return Error::invalid(purchaseText("errors.lineDiscount", name));
        if (!finiteAtLeastZero(line.unitPrice) || !finiteAtLeastZero(line.taxPercent) ||
            line.taxPercent > 100 || !finiteAtLeastZero(line.bonusQuantity) ||
            (line.mrp && !finiteAtLeastZero(*line.mrp)))
            return Error::invalid(purchaseText("errors.lineNumbers", name));
        for (const QString* date : {&line.manufactureDate, &line.expiryDate}) {
            if (Status valid = data::checkBusinessDate(*date, true); !valid)
                return valid;
        }
        // The money bound is checked per line after the range checks, so a negative price reports
        // the line's numbers message rather than the too-large error.
        if (!money::withinMoneyBound(line.unitPrice) || !money::withinMoneyBound(line.mrp.value_or(0)))
            return money::amountTooLargeError();
    }
    if (!money::withinMoneyBound(header.discountAmount) || !money::withinMoneyBound(header.initialAmountPaid))
        return money::amountTooLargeError();
    return {};
}

// The initial payment of a new purchase follows the rules of any payment out: a known payment status and
// mode, an amount of 0 or more and not above the total, an account for bank, a number for a cheque and a
// real cheque date. `paidCents` is what will be recorded.
Status checkInitialPayment(const PurchaseHeaderInput& header, qint64 paidCents, qint64 totalCents,
                           money::MinorUnit unit)
{
    // The payment status is checked even for an unpaid purchase, but the mode, account and cheque
    // fields are only looked at once something will actually be paid.
    const QString& status = header.initialPaymentStatus;
    if (status != QLatin1String("unpaid") && status != QLatin1String("partial") &&
        status != QLatin1String("paid"))
        return Error::invalid(purchaseText("payment.unknownStatus"));
    if (!finiteAtLeastZero(header.initialAmountPaid))
        return Error::invalid(purchaseText("payment.amountPositive"));
    if (paidCents <= 0)
        return {};
    // Only the rounded amount is compared. For example, with a total of 11800 minor units, 11801
    // is refused and the message shows the total as 118.00.
    if (paidCents > totalCents)
        return Error::invalid(purchaseText(
            "payment.exceeds", {{QStringLiteral("amount"), moneyText(money::fromMinor(totalCents, unit))}}));
    // An empty mode means cash, the same default that createOrder uses when it records the
    // payment.
    const QString mode =
        header.initialPaymentMode.isEmpty() ? QStringLiteral("cash") : header.initialPaymentMode;
    if (mode != QLatin1String("cash") && mode != QLatin1String("bank") && mode != QLatin1String("cheque"))
        return Error::invalid(purchaseText("payment.unknownMode"));
    if (mode == QLatin1String("bank") && header.initialBankAccountId.isEmpty())
        return Error::invalid(purchaseText("form.selectBankAccount"));
    if (mode == QLatin1String("cheque")) {
        if (header.initialChequeNumber.trimmed().isEmpty())
            return Error::invalid(purchaseText("form.chequeDetails"));
        if (Status valid = data::checkBusinessDate(header.initialChequeDueDate, true); !valid)
            return valid;
    }
    return {};
}

// The supplier's stored name: the party's own, else the given name, else "Unknown". A party of another
// business is NotFound; a party that is gone is accepted only when `allowGone` (an edit keeping it).
Result<QString> supplierName(data::Executor& db, const QString& businessId, const PurchaseHeaderInput& header,
                             bool allowGone)
{
    // The party is looked up by id alone so that a party of another business can be told apart
    // from one that no longer exists.
    const auto party =
        db.get(QStringLiteral("SELECT user_id, name FROM customers WHERE id = ?"), {header.supplierId});
    if (!party)
        return party.error();
    if (*party && (*party)->value(u"user_id").toString() == businessId)
        return (*party)->value(u"name").toString();
    // The cases are: an own party answers its stored name; a foreign party is always NotFound; a
    // gone party is NotFound unless allowGone, in which case the given name, or "Unknown", is
    // kept.
    if (*party || !allowGone)
        return Error::notFound(purchaseText("errors.supplierNotFound"));
    return header.supplierName.isEmpty() ? QStringLiteral("Unknown") : header.supplierName;
}

Result<QStringList> insertLines(data::Executor& db, const QString& businessId, const QString& purchaseId,
                                const QList<PurchaseLineInput>& lines,
                                const documents::DocumentTotals& totals)
{
    QStringList ids;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PurchaseLineInput& line = lines.at(i);
        // Bonus lines are stored with price, discount and tax 0, whatever was entered. A missing
        // unit becomes "pcs". received_quantity starts NULL, which means fully received. The
        // answered ids follow the order of the lines.
        const QJsonObject columns{
            {QStringLiteral("user_id"), businessId},
            {QStringLiteral("invoice_id"), purchaseId},
            {QStringLiteral("item_id"), textOrNull(line.itemId)},
            {QStringLiteral("item_name"), line.itemName},
            {QStringLiteral("description"), textOrNull(line.description)},
            {QStringLiteral("batch_number"), textOrNull(line.batchNumber.trimmed())},
            {QStringLiteral("quantity"), roundQty(line.quantity)},
            {QStringLiteral("unit"), line.unit.isEmpty() ? QStringLiteral("pcs") : line.unit},
            {QStringLiteral("unit_price"), line.isBonus ? 0.0 : line.unitPrice},
            {QStringLiteral("mrp"), line.mrp ? QJsonValue(*line.mrp) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("discount_percent"), line.isBonus ? 0.0 : line.discountPercent},
            {QStringLiteral("tax_percent"), line.isBonus ? 0.0 : line.taxPercent},
            {QStringLiteral("amount"), totals.lines.at(i).amount()},
            {QStringLiteral("batch_id"), textOrNull(line.batchId)},
            {QStringLiteral("is_bonus"), line.isBonus ? QJsonValue(1) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("received_quantity"), QJsonValue::Null}};
        // The amount comes from totals.lines.at(i), so `totals` must have at least as many lines
        // as `lines`.
        const auto id = insertPurchaseLine(db, columns);
        if (!id)
            return id.error();
        ids << *id;
    }
    return ids;
}

// Books the lines of a purchase received at creation or edited after receipt: the plan built from the
// lines, then a bonus line for each line with a bonus that the plan did not cover.
Status bookReceivedLines(data::Executor& db, const PurchaseContext& context, const QString& purchaseId,
                         const QList<PurchaseLineInput>& lines, const QStringList& lineIds,
                         const QString& now)
{
    // Lines without an item contribute empty ids, and trackedItemIds skips those.
    QStringList items;
    for (const PurchaseLineInput& line : lines)
        items << line.itemId;
    const auto tracked = trackedItemIds(db, context.businessId(), items);
    if (!tracked)
        return tracked.error();
    const auto plan = receiptPlanFromLines(db, context.businessId(), lines, lineIds, *tracked);
    if (!plan)
        return plan.error();
    // The plan lines' ids mark which lines receiveLinesInFull books, since it adds bonus lines for
    // those itself.
    QSet<QString> covered;
    for (const ReceiptPlanLine& planLine : *plan)
        covered.insert(planLine.lineId);
    // An empty plan is not passed on, so a purchase whose plan has no lines only goes through the
    // bonus loop below.
    if (!plan->isEmpty()) {
        const auto booked = receiveLinesInFull(db, context, purchaseId, *plan, now);
        if (!booked)
            return booked.error();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PurchaseLineInput& line = lines.at(i);
        // A line gets a separate bonus line here only if it is not itself a bonus, has a positive
        // bonus, and was left out of the plan.
        if (line.isBonus || line.bonusQuantity <= 0 || covered.contains(lineIds.at(i)))
            continue;
        PurchaseLineInput bonus = line;
        bonus.isBonus = true;
        bonus.quantity = line.bonusQuantity;
        bonus.unitPrice = bonus.discountPercent = bonus.taxPercent = 0;
        bonus.description.clear();
        // A totals object with one default line is built so insertLines can read
        // totals.lines.at(0) for the single bonus line.
        documents::DocumentTotals zero;
        zero.lines << documents::LineTotals{};
        const auto inserted = insertLines(db, context.businessId(), purchaseId, {bonus}, zero);
        if (!inserted)
            return inserted.error();
    }
    return {};
}

QStringList itemIdsOf(const QList<PurchaseLineInput>& lines)
{
    // Empty ids are kept here; the helpers that receive this list drop them.
    QStringList ids;
    for (const PurchaseLineInput& line : lines)
        ids << line.itemId;
    return ids;
}

} // namespace

Result<CreatedPurchase> createOrder(data::Adapter& adapter, const PurchaseContext& context,
                                    const PurchaseHeaderInput& header, const QList<PurchaseLineInput>& lines)
{
    // Asking for "paid" at creation also means the goods arrived, so those lines are booked too.
    const bool received = isReceivedStatus(header.status);
    const Status valid = checkInput(header, lines, received);
    if (!valid)
        return valid.error();
    const bool paying = header.initialPaymentStatus != QLatin1String("unpaid");
    // The amount is checked before the write job as well, so a NaN amount fails before anything is
    // read.
    if (!finiteAtLeastZero(header.initialAmountPaid))
        return Error::invalid(purchaseText("payment.amountPositive"));

    const QString& business = context.businessId();

    // The id is drawn before the write job so the closure can use it and the caller gets it back.
    CreatedPurchase created{data::newRecordId(), {}};
    const Status done = adapter.write([&](data::Executor& db) -> Status {
        // Everything is rounded in the minor unit of the business's currency.
        const Result<PricedPurchase> priced = pricePurchase(db, business, header, lines);
        if (!priced)
            return priced.error();
        const money::MinorUnit unit = priced->unit;
        const documents::DocumentTotals& totals = priced->totals;
        // "paid" pays the whole total. Any other status except "unpaid" pays the entered amount
        // rounded to the minor unit. For example, with two decimals, 50.004 becomes 5000 minor
        // units.
        const qint64 paidCents = header.initialPaymentStatus == QLatin1String("paid") ? totals.totalCents
                                 : paying ? documents::roundToMinor(header.initialAmountPaid, unit)
                                          : 0;
        if (const Status payment = checkInitialPayment(header, paidCents, totals.totalCents, unit); !payment)
            return payment;
        QString status = header.status;
        // The recorded payment decides the status: 5000 of 11800 gives "partial", and 11800 gives
        // "paid".
        if (paidCents > 0)
            status = paidCents >= totals.totalCents ? QStringLiteral("paid") : QStringLiteral("partial");
        const auto name = supplierName(db, business, header, false);
        if (!name)
            return name.error();
        Status step = checkItemsOfBusiness(db, business, itemIdsOf(lines));
        if (!step)
            return step;
        // A blank number draws the next unused number for the business and branch. A typed number
        // must be free, and a clash is reported as Duplicate.
        if (header.invoiceNumber.trimmed().isEmpty()) {
            const auto number =
                data::drawUnusedNumber(db, {business, context.branchId}, data::DocumentKind::PurchaseInvoice);
            if (!number)
                return number.error();
            created.invoiceNumber = *number;
        } else {
            created.invoiceNumber = header.invoiceNumber.trimmed();
            step = data::ensureDocumentNumberFree(db, data::DocumentKind::PurchaseInvoice, business,
                                                  created.invoiceNumber);
            if (!step)
                return Error::withCode(ErrorCode::Duplicate, step.message());
        }
        const QString now = Clock::timestamp();
        // stock_on_receipt is always written as 1, so purchaseCountsForStock goes by received_at
        // for new purchases. received_at is set only when received, the due date falls back to the
        // date, and amount_due is the total minus what is paid.
        const auto inserted = db.execute(
            QStringLiteral(
                "INSERT INTO purchase_invoices (id, user_id, invoice_number, supplier_invoice_number, "
                "customer_id, customer_name, date, due_date, status, subtotal, tax_amount, "
                "discount_amount, total, amount_paid, amount_due, expected_delivery_date, received_at, "
                "stock_on_receipt, notes, branch_id, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
            {created.id,
             business,
             created.invoiceNumber,
             textOrNull(header.supplierInvoiceNumber.trimmed()),
             header.supplierId,
             *name,
             header.date,
             header.dueDate.isEmpty() ? header.date : header.dueDate,
             status,
             totals.subtotal(),
             totals.taxTotal(),
             totals.discountTotal(),
             totals.total(),
             money::fromMinor(paidCents, unit),
             money::fromMinor(totals.totalCents - paidCents, unit),
             textOrNull(header.expectedDeliveryDate),
             received ? QJsonValue(now) : QJsonValue(QJsonValue::Null),
             textOrNull(header.notes),
             textOrNull(context.branchId),
             now,
             now});
        if (!inserted)
            return inserted.error();
        // Lines are inserted before booking because the receipt plan refers to their ids.
        const auto lineIds = insertLines(db, business, created.id, lines, totals);
        if (!lineIds)
            return lineIds.error();
        if (received) {
            step = bookReceivedLines(db, context, created.id, lines, *lineIds, now);
            if (!step)
                return step;
        }
        // The creation history is written before the payment, so the payment's own records follow
        // it.
        step = writePurchaseHistory(db, context, created.id, QStringLiteral("created"),
                                    QStringLiteral("Created purchase invoice ") + created.invoiceNumber,
                                    std::nullopt,
                                    QJsonObject{{QStringLiteral("invoiceNumber"), created.invoiceNumber},
                                                {QStringLiteral("supplierName"), *name},
                                                {QStringLiteral("total"), totals.total()}});
        if (!step)
            return step;
        if (paying && paidCents > 0) {
            // The header is read back so the payment sees the row as stored, with its totals and
            // status.
            const auto purchase = readPurchase(db, business, created.id);
            if (!purchase)
                return purchase.error();
            PurchasePaymentInput payment;
            payment.purchaseId = created.id;
            payment.amount = money::fromMinor(paidCents, unit);
            payment.mode =
                header.initialPaymentMode.isEmpty() ? QStringLiteral("cash") : header.initialPaymentMode;
            payment.bankAccountId = header.initialBankAccountId;
            payment.chequeNumber = header.initialChequeNumber;
            payment.chequeBankName = header.initialChequeBankName;
            payment.chequeDate = header.initialChequeDueDate;
            step = recordInitialPayment(db, context, **purchase, payment);
            if (!step)
                return step;
        }
        // Recomputing comes last so stock and the supplier balance include both the booked lines
        // and the payment.
        return recomputeDocumentEffects(db, business, itemIdsOf(lines), {header.supplierId}, now);
    });
    if (!done)
        return done.error();
    return created;
}

Result<CreatedPurchase> createInvoice(data::Adapter& adapter, const PurchaseContext& context,
                                      const PurchaseHeaderInput& header,
                                      const QList<PurchaseLineInput>& lines)
{
    // An invoice is created exactly like an order; the status in the header decides whether goods
    // and payment are booked.
    return createOrder(adapter, context, header, lines);
}

namespace {

// One field of the change list: "Label: old -> new", with "none" for an empty value.
struct FieldChange
{
    // The label is used in the readable change text and the key in the before/after JSON.
    const char* label;
    const char* key;
    QString before;
    QString after;
};

QString noneIfEmpty(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("none") : value;
}

} // namespace

Status updateInvoice(data::Adapter& adapter, const PurchaseContext& context, const QString& id,
                     const PurchaseHeaderInput& header, const QList<PurchaseLineInput>& lines)
{
    // Editing passes receiving as false, so lines with quantity 0 are allowed.
    const Status valid = checkInput(header, lines, false);
    if (!valid)
        return valid;
    const QString& business = context.businessId();
    return adapter.write([&](data::Executor& db) -> Status {
        const auto found = readPurchase(db, business, id);
        if (!found)
            return found.error();
        if (!*found)
            return Error::notFound(purchaseText("errors.notFound"));
        const host::Row old = **found;
        const auto oldLines = readPurchaseLines(db, business, id);
        if (!oldLines)
            return oldLines.error();
        for (const host::Row& line : *oldLines) {
            // Editing is refused while any line still waits for goods, because the lines are
            // deleted and rewritten below and the received figures would be lost.
            if (lineIsPartlyReceived(line))
                return Error::refused(purchaseText("receipt.editWhilePartly"));
        }
        const QString oldSupplier = old.value(u"customer_id").toString();
        // A gone supplier is accepted only when the edit keeps the same supplier.
        const auto name = supplierName(db, business, header, header.supplierId == oldSupplier);
        if (!name)
            return name.error();
        Status step = checkItemsOfBusiness(db, business, itemIdsOf(lines));
        if (!step)
            return step;
        QString number = old.value(u"invoice_number").toString();
        const QString wanted = header.invoiceNumber.trimmed();
        // The comparison ignores case, so changing only the letter case skips the uniqueness check
        // but still writes the new spelling.
        if (!wanted.isEmpty() && wanted.compare(number, Qt::CaseInsensitive) != 0) {
            step = data::ensureDocumentNumberFree(db, data::DocumentKind::PurchaseInvoice, business, wanted);
            if (!step)
                return Error::withCode(ErrorCode::Duplicate, step.message());
        }
        if (!wanted.isEmpty())
            number = wanted;

        const Result<PricedPurchase> priced = pricePurchase(db, business, header, lines);
        if (!priced)
            return priced.error();
        const money::MinorUnit unit = priced->unit;
        const documents::DocumentTotals& totals = priced->totals;
        // The amount paid is the stored value; editing never changes payments. dueCents goes below
        // 0 when the new total falls under what was paid.
        const double paid = old.value(u"amount_paid").toDouble();
        const qint64 dueCents = totals.totalCents - documents::roundToMinor(paid, unit);
        const bool wasReceived =
            purchaseCountsForStock(old) || !old.value(u"received_at").toString().isEmpty();
        QString status = header.status;
        if (isPaymentStatus(status)) {
            // Only an asked payment status is rederived. For example, with a total of 100: paid
            // 100 gives "paid", paid 40 gives "partial", and paid 0 gives "received" or "ordered"
            // depending on whether goods arrived. Other statuses are written as asked.
            status = dueCents <= 0                             ? QStringLiteral("paid")
                     : documents::roundToMinor(paid, unit) > 0 ? QStringLiteral("partial")
                     : wasReceived                             ? QStringLiteral("received")
                                                               : QStringLiteral("ordered");
        }
        const QString dueDate = header.dueDate.isEmpty() ? header.date : header.dueDate;

        QList<FieldChange> fields = {
            {"Inv #", "invoiceNumber", old.value(u"invoice_number").toString(), number},
            {"Sup Ref", "supplierInvoiceNumber", old.value(u"supplier_invoice_number").toString(),
             header.supplierInvoiceNumber.trimmed()},
            {"Supplier", "supplierName", old.value(u"customer_name").toString(), *name},
            {"Date", "date", old.value(u"date").toString(), header.date},
            {"Due Date", "dueDate", old.value(u"due_date").toString(), dueDate},
            {"Status", "status", old.value(u"status").toString(), status},
            {"Exp Delivery", "expectedDeliveryDate", old.value(u"expected_delivery_date").toString(),
             header.expectedDeliveryDate},
            {"Total", "total", moneyText(old.value(u"total").toDouble()), moneyText(totals.total())},
            {"Notes", "notes", old.value(u"notes").toString(), header.notes}};
        QStringList changes;
        QJsonObject before;
        QJsonObject after;
        for (const FieldChange& field : fields) {
            // Fields are compared as texts. Only changed fields enter the change list and the
            // before/after objects, and empty values are stored there as null.
            if (field.before == field.after)
                continue;
            changes << QStringLiteral("%1: %2 -> %3")
                           .arg(QLatin1String(field.label), noneIfEmpty(field.before),
                                noneIfEmpty(field.after));
            before.insert(QLatin1String(field.key), textOrNull(field.before));
            after.insert(QLatin1String(field.key), textOrNull(field.after));
        }
        // A changed line count appears only in the text, not in the JSON values.
        if (oldLines->size() != lines.size())
            changes << QStringLiteral("Items: %1 -> %2").arg(oldLines->size()).arg(lines.size());

        const QString now = Clock::timestamp();
        // amount_paid, received_at and stock_on_receipt are left as stored.
        const auto updated = db.execute(
            QStringLiteral(
                "UPDATE purchase_invoices SET invoice_number = ?, supplier_invoice_number = ?, "
                "customer_id = ?, customer_name = ?, date = ?, due_date = ?, status = ?, subtotal = ?, "
                "tax_amount = ?, discount_amount = ?, total = ?, amount_due = ?, "
                "expected_delivery_date = ?, notes = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
            {number, textOrNull(header.supplierInvoiceNumber.trimmed()), header.supplierId, *name,
             header.date, dueDate, status, totals.subtotal(), totals.taxTotal(), totals.discountTotal(),
             totals.total(), money::fromMinor(dueCents, unit), textOrNull(header.expectedDeliveryDate),
             textOrNull(header.notes), now, id, business});
        if (!updated)
            return updated.error();
        // All lines are replaced. The new rows get new ids and a NULL received_quantity, and for a
        // received purchase they are booked again below.
        const auto removed = db.execute(
            QStringLiteral("DELETE FROM purchase_invoice_items WHERE invoice_id = ? AND user_id = ?"),
            {id, business});
        if (!removed)
            return removed.error();
        const auto lineIds = insertLines(db, business, id, lines, totals);
        if (!lineIds)
            return lineIds.error();
        if (wasReceived) {
            step = bookReceivedLines(db, context, id, lines, *lineIds, now);
            if (!step)
                return step;
        }
        QStringList items = itemIdsOf(lines);
        // Items of the old lines are added so an item removed from the purchase has its stock
        // recomputed too.
        for (const host::Row& line : *oldLines)
            items << line.value(u"item_id").toString();
        // The purchase's payments and cheques go with it, so only what is unpaid moves between suppliers.
        step = movePurchaseMoney(db, business, id, oldSupplier, header.supplierId, *name);
        if (!step)
            return step;
        // Both the old and the new supplier are recomputed. When nothing changed, no history row
        // is written.
        step = recomputeDocumentEffects(db, business, items, {oldSupplier, header.supplierId}, now);
        if (!step || changes.isEmpty())
            return step;
        return writePurchaseHistory(db, context, id, QStringLiteral("updated"),
                                    QStringLiteral("Updated: ") + changes.join(QStringLiteral(", ")), before,
                                    after);
    });
}

Result<std::optional<ReceiveOutcome>> updateInvoiceStatus(data::Adapter& adapter,
                                                          const PurchaseContext& context, const QString& id,
                                                          const QString& status, const StatusOptions& options)
{
    // The status and the date are checked before the write job opens.
    if (!purchaseStatuses().contains(status))
        return Error::invalid(purchaseText("errors.unknownStatus"));
    if (Status valid = data::checkBusinessDate(options.expectedDeliveryDate, true); !valid)
        return valid.error();
    const QString& business = context.businessId();
    std::optional<ReceiveOutcome> outcome;
    const Status done = adapter.write([&](data::Executor& db) -> Status {
        const auto found = readPurchase(db, business, id);
        if (!found)
            return found.error();
        if (!*found)
            return Error::notFound(purchaseText("errors.notFound"));
        const host::Row& purchase = **found;
        const QString current = purchase.value(u"status").toString();
        const bool everReceived = !purchase.value(u"received_at").toString().isEmpty();
        const auto lines = readPurchaseLines(db, business, id);
        if (!lines)
            return lines.error();
        bool partly = false;
        // partly is true when any line still waits for goods.
        for (const host::Row& line : *lines)
            partly = partly || lineIsPartlyReceived(line);
        const bool receiving = status == QLatin1String("received");
        QString written = status;
        // Asking for "received" keeps a payment status, and it keeps the current status while a
        // received purchase still waits for goods. For example, a "partial" purchase stays
        // "partial".
        if (receiving && (isPaymentStatus(current) || (everReceived && partly)))
            written = current;

        const QString now = Clock::timestamp();
        // A delivery is booked only with a plan, and only for a purchase never received or still
        // partly received. A plan sent for a purchase already fully received books nothing.
        // Receiving without a plan marks every line fully received.
        const bool book = receiving && options.receipt && (!everReceived || partly);
        if (book) {
            const auto booked = receivePurchase(db, context, id, *options.receipt, now);
            if (!booked)
                return booked.error();
            outcome = *booked;
        } else if (receiving && !options.receipt) {
            const auto full =
                db.execute(QStringLiteral("UPDATE purchase_invoice_items SET received_quantity = NULL "
                                          "WHERE invoice_id = ? AND user_id = ?"),
                           {id, business});
            if (!full)
                return full.error();
        }
        const bool firstReceipt = receiving && !everReceived;
        // The CASE flags are bound as 1 or 0. received_at is set only on the first receipt, and
        // the expected date only when one is given.
        const auto updated = db.execute(
            QStringLiteral("UPDATE purchase_invoices SET status = ?, updated_at = ?, "
                           "received_at = CASE WHEN ? = 1 THEN ? ELSE received_at END, "
                           "expected_delivery_date = CASE WHEN ? = 1 THEN ? ELSE expected_delivery_date END "
                           "WHERE id = ? AND user_id = ?"),
            {written, now, firstReceipt ? 1 : 0, now, options.expectedDeliveryDate.isEmpty() ? 0 : 1,
             options.expectedDeliveryDate, id, business});
        if (!updated)
            return updated.error();
        Status step;
        // Booking can change prices and totals, so a paid or partial status is derived again from
        // the amounts.
        if (book && isPaymentStatus(written))
            step = rederivePaymentStatus(db, business, id);
        if (!step)
            return step;
        // A receipt splits lines but never changes their items.
        QStringList items;
        for (const host::Row& line : *lines)
            items << line.value(u"item_id").toString();
        step =
            recomputeDocumentEffects(db, business, items, {purchase.value(u"customer_id").toString()}, now);
        if (!step)
            return step;
        // The history records the status that was asked for, even when a different one was
        // written.
        QJsonObject newValues{{QStringLiteral("status"), status}};
        if (!options.expectedDeliveryDate.isEmpty())
            newValues.insert(QStringLiteral("expectedDeliveryDate"), options.expectedDeliveryDate);
        return writePurchaseHistory(db, context, id, QStringLiteral("status_changed"),
                                    QStringLiteral("Status changed to ") + status,
                                    QJsonObject{{QStringLiteral("status"), current}}, newValues);
    });
    if (!done)
        return done.error();
    // The outcome is empty unless a delivery was booked.
    return outcome;
}

Status deleteInvoice(data::Adapter& adapter, const PurchaseContext& context, const QString& id, bool forGood)
{
    const QString& business = context.businessId();
    return adapter.write([&](data::Executor& db) -> Status {
        const auto found = readPurchase(db, business, id);
        if (!found)
            return found.error();
        if (!*found)
            return Error::notFound(purchaseText("errors.notFound"));
        const host::Row purchase = **found;
        // The general deletion rules are checked first; they can refuse before the cheque check
        // below.
        Status step = safety::refuseIf(safety::checkPurchaseDeletion(db, business, id));
        if (!step)
            return step;
        // An issued cheque already cleared blocks deletion. The earliest one by creation is named
        // in the message.
        const auto cleared =
            db.get(QStringLiteral("SELECT cheque_number FROM cheques WHERE user_id = ? AND "
                                  "related_invoice_id = ? AND type = 'issued' AND status = 'cleared' "
                                  "ORDER BY created_at LIMIT 1"),
                   {business, id});
        if (!cleared)
            return cleared.error();
        if (*cleared)
            return Error::refused(
                purchaseText("payment.chequeCleared",
                             {{QStringLiteral("number"), (*cleared)->value(u"cheque_number").toString()}}));
        // Payments made before the supplier was changed on the purchase name the earlier supplier.
        QStringList parties{purchase.value(u"customer_id").toString()};
        const auto payers = db.getAll(
            QStringLiteral(
                "SELECT DISTINCT customer_id FROM payment_outs WHERE invoice_id = ? AND user_id = ?"),
            {id, business});
        if (!payers)
            return payers.error();
        for (const host::Row& row : *payers)
            parties << row.value(u"customer_id").toString();
        // The purchase is moved to trash while its header, lines and payments still exist; they
        // are deleted only after this step.
        const auto trashed = safety::moveToTrash(db, safety::TrashKind::PurchaseInvoice, id,
                                                 safety::TrashContext{context.author, forGood});
        if (!trashed)
            return trashed.error();
        // Payments go first, then the bank and cash entries linked to the purchase through
        // related_invoice_id.
        step = deletePurchasePayments(db, business, id);
        if (!step)
            return step;
        const auto bank =
            money::removeBankTransactions(db, business, money::BankColumn::RelatedInvoiceId, id);
        if (!bank)
            return bank.error();
        const auto cash =
            money::removeCashTransactions(db, business, money::CashColumn::RelatedInvoiceId, id);
        if (!cash)
            return cash.error();
        // Lines are read before they are deleted so their items can have their stock recomputed.
        const auto lines = readPurchaseLines(db, business, id);
        if (!lines)
            return lines.error();
        QStringList items;
        for (const host::Row& line : *lines)
            items << line.value(u"item_id").toString();
        // Lines are deleted before the header they belong to.
        for (const char* sql : {"DELETE FROM purchase_invoice_items WHERE invoice_id = ? AND user_id = ?",
                                "DELETE FROM purchase_invoices WHERE id = ? AND user_id = ?"}) {
            const auto removed = db.execute(QLatin1String(sql), {id, business});
            if (!removed)
                return removed.error();
        }
        const QString now = Clock::timestamp();
        // Stock and balances are recomputed after the rows are gone, so the purchase no longer
        // counts. The party list may name a supplier twice.
        step = recomputeDocumentEffects(db, business, items, parties, now);
        if (!step)
            return step;
        // The history row keeps the whole old header as its old values and has no new values.
        return writePurchaseHistory(db, context, id, QStringLiteral("deleted"),
                                    QStringLiteral("Deleted purchase invoice ") +
                                        purchase.value(u"invoice_number").toString(),
                                    purchase.toJsonObject(), std::nullopt);
    });
}

} // namespace core::purchases

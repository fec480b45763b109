/*
 * Creates, edits, re-dates, changes the status of and deletes sale invoices, keeping stock, party
 * balances, payments, cheques, ledger rows and history in step. createInvoice, updateInvoice,
 * updateInvoiceDetails, updateInvoiceStatus and deleteInvoice each open one adapter write job and
 * run every step on its executor, so a failure anywhere rolls all of them back. insertNewInvoice
 * and setInvoiceStatus take an executor, so callers can run them inside a job of their own.
 * Amounts are priced once per job in the business's minor unit and compared as whole minor units.
 * Line edits, status changes and deletions end by recomputing item stock and party balances.
 */
#include "sale_invoices.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/document_number_uniqueness.h"
#include "core/data/document_numbering.h"
#include "core/data/history_text.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/inventory/stock_formula.h"
#include "core/inventory/stock_numbers.h"
#include "core/money/bank_ledger.h"
#include "core/money/cash_ledger.h"
#include "core/money/cheques.h"
#include "core/money/ledger_rows.h"
#include "core/money/business_minor_unit.h"
#include "core/money/money.h"
#include "core/money/money_bound.h"
#include "core/purchases/purchase_payments.h"
#include "core/safety/deletion_rules.h"
#include "core/safety/trash_writer.h"
#include "credit_limit.h"
#include "invoice_party_move.h"
#include "party_balance.h"
#include "payments_in.h"
#include "sale_stock_check.h"

#include <QJsonObject>
#include <cmath>

namespace core::sales {

namespace {

using money::textOrNull;
namespace history_text = data::history_text;

// Reads a message under sales:invoices.errors.: tr("notFound") reads
// sales:invoices.errors.notFound, and `values` fill its placeholders.
QString tr(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("sales:invoices.errors.") + QLatin1String(key), values);
}

QString text(const host::Row& row, QStringView column)
{
    return row.value(column).toString();
}

Error invoiceNotFound()
{
    return Error::notFound(tr("notFound"));
}

// The business's id is part of the filter, so another business's invoice reads as no row rather
// than an error.
Result<std::optional<host::Row>> findInvoice(data::Executor& db, const QString& organisationId,
                                             const QString& id)
{
    return db.get(QStringLiteral("SELECT * FROM sale_invoices WHERE id = ? AND user_id = ?"),
                  {id, organisationId});
}

// Paid, partial and unpaid are what the amounts say, never a choice: nothing due is paid, something
// received is partial, else unpaid.
bool isPaymentStatus(const QString& status)
{
    return status == QLatin1String("paid") || status == QLatin1String("partial") ||
           status == QLatin1String("unpaid");
}

// Due is checked before paid, so an invoice with nothing due reads paid even when amount_paid is
// 0.
QString paymentStatusOf(const host::Row& invoice)
{
    // Stored amounts are in the currency's unit, so thousandths tell any unit's smallest amount from 0.
    const money::MinorUnit finest{3};
    // Example: an amount_due of 0.0001 is 0.1 thousandths, which makes 0, so the invoice reads
    // paid.
    if (money::toMinor(invoice.value(u"amount_due").toDouble(), finest) <= 0)
        return QStringLiteral("paid");
    if (money::toMinor(invoice.value(u"amount_paid").toDouble(), finest) > 0)
        return QStringLiteral("partial");
    return QStringLiteral("unpaid");
}

// Gives a NULL branch_id when the context has no branch.
QJsonValue branchValue(const std::optional<QString>& branch)
{
    return branch ? QJsonValue(*branch) : QJsonValue(QJsonValue::Null);
}

// Only creation requires an invoice number; updateInvoice never writes invoice_number, so the
// stored number stays.
Status validate(const SaleInvoiceInput& invoice, bool creating)
{
    if (creating && invoice.invoiceNumber.trimmed().isEmpty())
        return Error::invalid(tr("numberRequired"));
    if (invoice.date.isEmpty())
        return Error::invalid(tr("dateRequired"));
    // All four dates, optional ones included, go through checkBusinessDate with true as its second
    // argument.
    for (const QString* date :
         {&invoice.date, &invoice.dueDate, &invoice.deliveryDate, &invoice.payment.chequeDate}) {
        if (Status valid = data::checkBusinessDate(*date, true); !valid)
            return valid;
    }
    if (invoice.lines.isEmpty())
        return Error::invalid(tr("noLines"));
    for (const SaleLineInput& line : invoice.lines) {
        // A NaN or infinite quantity, or one that rounds to zero or below, is refused. The message
        // names the item, or the line's description when the line has no item name.
        if (!std::isfinite(line.quantity) || inventory::roundQuantity(line.quantity) <= 0) {
            const QString name = line.itemName.isEmpty() ? line.description : line.itemName;
            return Error::invalid(tr("quantity", {{QStringLiteral("name"), name}}));
        }
        if (Status valid = data::checkBusinessDate(line.expiryDate.trimmed(), true); !valid)
            return valid;
        // A NaN unit price skips the bound check here; only finite prices are held to the money
        // bound.
        if (!std::isnan(line.unitPrice) && !money::withinMoneyBound(line.unitPrice))
            return money::amountTooLargeError();
    }
    if (!std::isnan(invoice.discount.amount) && !money::withinMoneyBound(invoice.discount.amount))
        return money::amountTooLargeError();
    return {};
}

// The payment taken with a new invoice follows the rules of any payment in: a known payment status, an
// amount that is not negative and not above the total, a known mode, a cheque with its number and a
// bank transfer with the account it went into. `amount` is what will be recorded (0: no payment).
Status validateInitialPayment(const InitialPayment& initial, double amount, qint64 totalCents,
                              money::MinorUnit unit)
{
    auto paymentText = [](const char* key, const i18n::Values& values = {}) {
        return i18n::text(QStringLiteral("sales:payments.errors.") + QLatin1String(key), values);
    };
    // An empty payment status is allowed and means no payment choice was made.
    if (!initial.status.isEmpty() && !isPaymentStatus(initial.status))
        return Error::invalid(tr("status"));
    // Unpaid records nothing and paid takes the total; partial takes the amount given.
    if (initial.status == QLatin1String("partial") &&
        (!std::isfinite(initial.amount) || money::toMinor(initial.amount, unit) < 0))
        return Error::invalid(paymentText("amountPositive"));
    if (initial.status == QLatin1String("partial") && !money::withinMoneyBound(initial.amount))
        return money::amountTooLargeError();
    // Zero or below records nothing, so the mode, cheque and bank checks below apply only to a
    // payment that will be made. Example: partial with an amount of 0 passes.
    if (money::toMinor(amount, unit) <= 0)
        return {};
    // Example: a total of 100.00 in a two-digit unit is 10000; a partial payment of 120 is 12000
    // and is refused with the amount "100.00".
    if (money::toMinor(amount, unit) > totalCents)
        return Error::invalid(paymentText(
            "exceedsDue",
            {{QStringLiteral("amount"), QString::number(money::fromMinor(totalCents, unit), 'f', unit.digits)}}));
    // An empty mode reads as cash, the same default recordInitialPayment uses.
    const QString mode = initial.mode.isEmpty() ? QStringLiteral("cash") : initial.mode;
    if (!isPaymentMode(mode))
        return Error::invalid(paymentText("mode"));
    if (mode == QLatin1String("cheque") && initial.chequeNumber.trimmed().isEmpty())
        return Error::invalid(paymentText("chequeNumberRequired"));
    if (mode == QLatin1String("bank") && initial.bankAccountId.isEmpty())
        return Error::invalid(paymentText("bankAccountRequired"));
    return {};
}

// One totals line per input line, in the same order. lineAmounts relies on that order when it
// hands the amounts to planSaleStock.
documents::DocumentTotals totalsOf(const SaleInvoiceInput& invoice, money::MinorUnit unit)
{
    QList<documents::TotalsLine> lines;
    for (const SaleLineInput& line : invoice.lines)
        lines << documents::TotalsLine{line.quantity, line.unitPrice, line.discountPercent, line.taxPercent};
    return documents::computeDocumentTotals(lines, invoice.discount, unit);
}

// The invoice's amounts in the minor unit of the business's currency, read once per write job;
// refused when they pass the largest amount the books hold.
struct PricedInvoice
{
    money::MinorUnit unit;
    documents::DocumentTotals totals;
};

// A failure to read the unit, or totals past the money bound, is refused before anything is
// written.
Result<PricedInvoice> priceInvoice(data::Executor& db, const QString& organisationId,
                                   const SaleInvoiceInput& invoice)
{
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, organisationId);
    if (!unit)
        return unit.error();
    documents::DocumentTotals totals = totalsOf(invoice, *unit);
    if (!totals.withinBound())
        return money::amountTooLargeError();
    return PricedInvoice{*unit, std::move(totals)};
}

// One amount per line, in the order of invoice.lines.
QList<double> lineAmounts(const documents::DocumentTotals& totals)
{
    QList<double> amounts;
    for (const documents::LineTotals& line : totals.lines)
        amounts << line.amount();
    return amounts;
}

// Example: 15 is stored as 15 and 150 as 100; 0, a negative value or NaN is stored as NULL.
QJsonValue billDiscountPercent(const SaleInvoiceInput& invoice)
{
    const double percent = invoice.discount.percent;
    return std::isfinite(percent) && percent > 0 ? QJsonValue(std::min(percent, 100.0))
                                                 : QJsonValue(QJsonValue::Null);
}

// The party of a sale: its name and whether it has a credit limit; NotFound for a party that is not the
// business's; nothing for a walk-in sale.
struct Party
{
    QString name;
    bool limited = false;
};

// A walk-in sale, with an empty customer id, gives an empty name and no limit without a query.
Result<Party> findParty(data::Executor& db, const QString& organisationId, const QString& customerId)
{
    if (customerId.isEmpty())
        return Party{};
    const auto party =
        db.get(QStringLiteral("SELECT name, credit_limit FROM customers WHERE id = ? AND user_id = ?"),
               {customerId, organisationId});
    if (!party)
        return party.error();
    if (!*party)
        return Error::notFound(i18n::text(QStringLiteral("customers:errors.notFound")));
    // The party is limited only when credit_limit is above 0, so 0 or NULL means no limit.
    return Party{text(**party, u"name"), (*party)->value(u"credit_limit").toDouble() > 0};
}

// A party without a limit can never breach it: the balance formula is only read for a limited party.
Status checkCredit(data::Executor& db, const SaleContext& context, const Party& party,
                   const CreditCheck& check)
{
    // A credit override skips the check entirely.
    if (context.creditOverride || !party.limited)
        return {};
    const Result<std::optional<CreditBreach>> breach = checkCreditLimit(db, context.organisationId(), check);
    if (!breach)
        return breach.error();
    if (!*breach)
        return {};
    // The figures in the message always show two decimals, whatever the currency's unit.
    auto money = [](double value) { return QString::number(value, 'f', 2); };
    // The refusal names the customer field and id, so the caller can point at the party.
    return Error::refused(i18n::text(QStringLiteral("customers:credit.refused"),
                                     {{QStringLiteral("name"), (*breach)->name},
                                      {QStringLiteral("balance"), money((*breach)->balance)},
                                      {QStringLiteral("limit"), money((*breach)->limit)},
                                      {QStringLiteral("over"), money((*breach)->over)}}),
                          QStringLiteral("customer"), check.customerId);
}

Status moveBalance(data::Executor& db, const QString& organisationId, const QString& customerId,
                   double amount)
{
    if (customerId.isEmpty() || amount == 0) // amounts come rounded to the currency's unit
        return {};
    return updateCustomerBalance(db, organisationId, customerId, amount);
}

// The initial payment of a new invoice (step 8 of its creation).
Status recordInitialPayment(data::Executor& db, const SaleContext& context, const SaleInvoiceInput& invoice,
                            const QString& invoiceId, const QString& customerName, double amount)
{
    const InitialPayment& initial = invoice.payment;
    const QString mode = initial.mode.isEmpty() ? QStringLiteral("cash") : initial.mode;
    // The receipt number is drawn for the active branch before any payment row exists.
    const Result<QString> receipt = data::drawUnusedNumber(
        db, {context.organisationId(), context.activeBranch}, data::DocumentKind::PaymentIn);
    if (!receipt)
        return receipt.error();
    // A cheque is recorded only when the mode is cheque and the number is not blank; any other
    // mode stores no cheque number or date.
    const bool cheque = mode == QLatin1String("cheque") && !initial.chequeNumber.trimmed().isEmpty();
    if (cheque) {
        // A cheque number already in use is refused before the payment row is inserted.
        const Result<bool> taken =
            money::isChequeNumberTaken(db, context.organisationId(), initial.chequeNumber);
        if (!taken)
            return taken.error();
        if (*taken)
            return money::chequeNumberExistsError(initial.chequeNumber);
    }

    // The payment carries the invoice id and number. deleteInvoice finds payments by invoice_id to
    // remove them with the invoice.
    PaymentInRecord record;
    record.id = data::newRecordId();
    record.input.receiptNumber = *receipt;
    record.input.customerId = invoice.customerId;
    record.input.date = invoice.date;
    record.input.amount = amount;
    record.input.mode = mode;
    record.input.referenceNumber = initial.referenceNumber;
    record.input.invoiceId = invoiceId;
    record.input.chequeNumber = cheque ? initial.chequeNumber.trimmed() : QString();
    record.input.chequeDate = cheque ? initial.chequeDate : QString();
    record.input.bankName = initial.bankName;
    record.input.bankAccountId = initial.bankAccountId;
    record.customerName = customerName;
    record.invoiceNumber = invoice.invoiceNumber;
    record.branchId = context.branch();
    const money::LedgerContext ledger = context.ledger();
    if (const Status inserted = insertPaymentIn(db, ledger, record); !inserted)
        return inserted;
    if (const Status history = data::writeInvoiceHistory(
            db, context.author, data::InvoiceHistoryType::Sale,
            {invoiceId,
             QStringLiteral("payment_recorded"),
             history_text::initialPayment(amount, mode),
             std::nullopt,
             QJsonObject{{QStringLiteral("amount"), amount}, {QStringLiteral("mode"), mode}},
             {}});
        !history)
        return history;
    // This lowers the balance that insertNewInvoice raised by the total. Example: a total of 100
    // and a payment of 40 leave the party 60 higher.
    if (const Status moved = moveBalance(db, context.organisationId(), invoice.customerId, -amount); !moved)
        return moved;
    if (!cheque)
        return {};
    money::ChequeInput input;
    input.chequeNumber = record.input.chequeNumber;
    input.type = QStringLiteral("received");
    input.customerId = invoice.customerId;
    input.customerName = customerName;
    // A blank bank name is stored as "Unknown Bank".
    input.bankName = initial.bankName.trimmed().isEmpty() ? QStringLiteral("Unknown Bank") : initial.bankName;
    input.date = invoice.date;
    // The cheque's due date falls back to the invoice date when no cheque date is given.
    input.dueDate = initial.chequeDate.isEmpty() ? invoice.date : initial.chequeDate;
    input.amount = amount;
    input.relatedInvoiceId = invoiceId;
    input.relatedInvoiceNumber = invoice.invoiceNumber;
    // An empty branch is passed when the payment has none.
    const Result<QString> inserted =
        money::insertCheque(db, ledger, input, money::BranchChoice{record.branchId.value_or(QString())});
    return inserted ? Status() : Status(inserted.error());
}

// extraValues are inserted after the base keys, so an extra key named total, status or itemCount
// replaces the computed one.
QJsonObject createdValues(double total, const SaleInvoiceInput& invoice, const NewInvoiceNote& note)
{
    QJsonObject values{{QStringLiteral("total"), total},
                       {QStringLiteral("status"), invoice.status},
                       {QStringLiteral("itemCount"), int(invoice.lines.size())}};
    for (auto it = note.extraValues.begin(); it != note.extraValues.end(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

// Lines without an item carry no stock and are left out.
QList<inventory::PreviousLine> previousLines(const host::Rows& lines)
{
    QList<inventory::PreviousLine> previous;
    for (const host::Row& line : lines) {
        if (!text(line, u"item_id").isEmpty())
            previous << inventory::PreviousLine{text(line, u"item_id"), text(line, u"batch_id"),
                                                line.value(u"quantity").toDouble()};
    }
    return previous;
}

} // namespace

// Invalid input is refused before a write job opens. The id is returned only after the job has
// committed.
Result<QString> createInvoice(data::Adapter& adapter, const SaleContext& context,
                              const SaleInvoiceInput& invoice)
{
    if (const Status valid = validate(invoice, true); !valid)
        return valid.error();
    QString id;
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        Result<QString> inserted = insertNewInvoice(tx, context, invoice);
        if (!inserted)
            return inserted.error();
        id = *inserted;
        return {};
    });
    if (!written)
        return written.error();
    return id;
}

// The input is validated again here because this can be called directly with an executor, without
// going through createInvoice.
Result<QString> insertNewInvoice(data::Executor& tx, const SaleContext& context,
                                 const SaleInvoiceInput& invoice, const NewInvoiceNote& note)
{
    if (const Status valid = validate(invoice, true); !valid)
        return valid.error();
    const QString& organisationId = context.organisationId();
    const InitialPayment& initial = invoice.payment;
    // A payment is taken unless the payment status is empty or unpaid.
    const bool paying = initial.status != QLatin1String("unpaid") && !initial.status.isEmpty();
    const QString id = data::newRecordId();

    const Status written = [&]() -> Status {
        // Everything is rounded in the minor unit of the business's currency.
        const Result<PricedInvoice> priced = priceInvoice(tx, organisationId, invoice);
        if (!priced)
            return priced.error();
        const money::MinorUnit unit = priced->unit;
        const documents::DocumentTotals& totals = priced->totals;
        const double total = totals.total();
        // Example: paid takes the whole total; partial 25.555 in a two-digit unit rounds to 25.56;
        // partial with 0, a negative amount or NaN takes 0.
        const double initialAmount = !paying ? 0.0
                                     : initial.status == QLatin1String("paid")
                                         ? total
                                         : (std::isfinite(initial.amount) && initial.amount > 0
                                                ? money::roundMoney(initial.amount, unit)
                                                : 0.0);
        if (const Status valid = validateInitialPayment(initial, initialAmount, totals.totalCents, unit);
            !valid)
            return valid;
        const Result<Party> party = findParty(tx, organisationId, invoice.customerId);
        if (!party)
            return party.error();
        // customerName points into `party`, which lives for the rest of this lambda.
        const QString* customerName = &party->name;
        // The credit check is given the invoice total and the amount paid now, so a payment at
        // sale time counts against the limit.
        if (const Status credit =
                checkCredit(tx, context, *party, {invoice.customerId, total, initialAmount});
            !credit)
            return credit;
        // The stock plan is built against the computed line amounts with no previous lines, before
        // the number check and before any write.
        const Result<SaleStockPlan> plan =
            planSaleStock(tx, context, invoice.customerId, invoice.lines, lineAmounts(totals), {},
                          note.allowShortDated);
        if (!plan)
            return plan.error();
        // A number already used by another sale invoice is refused with the Duplicate code,
        // keeping its message.
        if (const Status free = data::ensureDocumentNumberFree(tx, data::DocumentKind::SaleInvoice,
                                                               organisationId, invoice.invoiceNumber);
            !free)
            return Error::withCode(ErrorCode::Duplicate, free.message());

        const QString now = Clock::timestamp();
        // Stock is taken before the header is inserted; if a later step fails, the job rolls this
        // back.
        if (const Status taken = decreaseSaleStock(tx, organisationId, *plan, now); !taken)
            return taken;
        const qint64 paidCents = money::toMinor(initialAmount, unit);
        // Examples on a total of 50.00: paying 50.00 gives paid, paying 20.00 gives partial, and
        // paying nothing gives the input status or, when it is empty, unpaid.
        const QString status = paidCents > 0 && paidCents >= totals.totalCents ? QStringLiteral("paid")
                               : paidCents > 0                                 ? QStringLiteral("partial")
                               : invoice.status.isEmpty()                      ? QStringLiteral("unpaid")
                                                                               : invoice.status;
        // due_date falls back to the invoice date. amount_due is computed in minor units: a total
        // of 10000 minus a payment of 4000 stores 60.00.
        const auto inserted = tx.execute(
            QStringLiteral(
                "INSERT INTO sale_invoices (id, user_id, invoice_number, invoice_name, customer_id, "
                "customer_name, "
                "date, due_date, status, subtotal, tax_amount, discount_amount, bill_discount_percent, "
                "total, "
                "amount_paid, amount_due, notes, terms, transport_name, delivery_date, delivery_location, "
                "patient_name, doctor_name, prescription_number, branch_id, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id,
             organisationId,
             invoice.invoiceNumber,
             textOrNull(invoice.invoiceName),
             textOrNull(invoice.customerId),
             textOrNull(*customerName),
             invoice.date,
             invoice.dueDate.isEmpty() ? invoice.date : invoice.dueDate,
             status,
             totals.subtotal(),
             totals.taxTotal(),
             totals.discountTotal(),
             billDiscountPercent(invoice),
             total,
             money::fromMinor(paidCents, unit),
             money::fromMinor(totals.totalCents - paidCents, unit),
             textOrNull(invoice.notes),
             textOrNull(invoice.terms),
             textOrNull(invoice.transportName),
             textOrNull(invoice.deliveryDate),
             textOrNull(invoice.deliveryLocation),
             textOrNull(invoice.patientName),
             textOrNull(invoice.doctorName),
             textOrNull(invoice.prescriptionNumber),
             branchValue(context.branch()),
             now,
             now});
        if (!inserted)
            return inserted.error();
        // The lines come from the stock plan rather than the raw input, so they follow the plan's
        // split.
        if (const Status lines = insertSaleLines(tx, organisationId, id, plan->lines); !lines)
            return lines;
        // The party's balance rises by the whole total first; the initial payment then lowers it.
        if (const Status moved = moveBalance(tx, organisationId, invoice.customerId, total); !moved)
            return moved;
        if (const Status history = data::writeInvoiceHistory(
                tx, context.author, data::InvoiceHistoryType::Sale,
                {id, QStringLiteral("created"),
                 !note.description.isEmpty() ? note.description
                                             : QStringLiteral("Invoice ") + invoice.invoiceNumber +
                                                   QStringLiteral(" created for ") + *customerName,
                 std::nullopt, createdValues(total, invoice, note), now});
            !history)
            return history;
        if (paidCents <= 0)
            return {};
        // The amount goes back through minor units, so the payment, the cheque and the ledger get
        // the same rounded value as amount_paid.
        return recordInitialPayment(tx, context, invoice, id, *customerName,
                                    money::fromMinor(paidCents, unit));
    }();
    if (!written)
        return written.error();
    return id;
}

Status updateInvoice(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     const SaleInvoiceInput& invoice)
{
    // Validated as an update, so the invoice number is not required.
    if (const Status valid = validate(invoice, false); !valid)
        return valid;
    const QString& organisationId = context.organisationId();

    return adapter.write([&](data::Executor& tx) -> Status {
        const Result<PricedInvoice> priced = priceInvoice(tx, organisationId, invoice);
        if (!priced)
            return priced.error();
        const money::MinorUnit unit = priced->unit;
        const documents::DocumentTotals& totals = priced->totals;
        const double total = totals.total();
        const auto stored = findInvoice(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return invoiceNotFound();
        const host::Row& old = **stored;
        // The old lines are read before they are deleted; they drive the stock give-back and are
        // passed to the plan as previous lines.
        const auto oldLines =
            tx.getAll(QStringLiteral("SELECT item_id, batch_id, quantity FROM sale_invoice_items WHERE "
                                     "invoice_id = ? AND user_id = ?"),
                      {id, organisationId});
        if (!oldLines)
            return oldLines.error();
        const Result<Party> party = findParty(tx, organisationId, invoice.customerId);
        if (!party)
            return party.error();
        const QString* customerName = &party->name;
        // amount_paid is not changed by an update; the new total is measured against what was
        // already paid.
        const double paid = old.value(u"amount_paid").toDouble();
        // The credit check gets 0 paid now, together with the invoice's id.
        if (const Status credit = checkCredit(tx, context, *party, {invoice.customerId, total, 0, id});
            !credit)
            return credit;

        const QString oldStatus = text(old, u"status");
        // A cancelled or returned invoice keeps its status whatever the new amounts are.
        const bool closed = oldStatus == QLatin1String("cancelled") || oldStatus == QLatin1String("returned");
        // Example: a total of 80.00 with 30.00 paid leaves 5000, which is 50.00 due; a returned
        // invoice stays at 0 due.
        const qint64 newDueCents = totals.totalCents - money::toMinor(paid, unit);
        const double newDue =
            oldStatus == QLatin1String("returned") ? 0.0 : money::fromMinor(newDueCents, unit);
        const double oldDue = old.value(u"amount_due").toDouble();

        // The change list.
        QStringList changes;
        QJsonObject oldValues;
        QJsonObject newValues;
        // A field is recorded only when its text changes, with "none" standing for an empty value
        // in the readable line.
        auto compare = [&](const char* label, const char* key, const QString& before, const QString& after) {
            if (before == after)
                return;
            changes << history_text::change(QLatin1String(label), history_text::orNone(before),
                                            history_text::orNone(after));
            oldValues.insert(QLatin1String(key), before);
            newValues.insert(QLatin1String(key), after);
        };
        compare("Customer", "customerName", text(old, u"customer_name"), *customerName);
        compare("Date", "date", text(old, u"date"), invoice.date);
        compare("Due Date", "dueDate", text(old, u"due_date"), invoice.dueDate);
        const double oldDiscount = old.value(u"discount_amount").toDouble();
        // The discount and the total are compared in minor units, so binary noise in the stored
        // doubles does not count as a change.
        if (money::toMinor(oldDiscount, unit) != totals.discountTotalCents) {
            changes << history_text::change(QStringLiteral("Discount"), history_text::number(oldDiscount),
                                            history_text::number(totals.discountTotal()));
            oldValues.insert(QStringLiteral("discountAmount"), oldDiscount);
            newValues.insert(QStringLiteral("discountAmount"), totals.discountTotal());
        }
        const double oldTotal = old.value(u"total").toDouble();
        if (money::toMinor(oldTotal, unit) != totals.totalCents) {
            changes << history_text::change(QStringLiteral("Total"), history_text::number(oldTotal),
                                            history_text::number(total));
            oldValues.insert(QStringLiteral("total"), oldTotal);
            newValues.insert(QStringLiteral("total"), total);
        }
        compare("Notes", "notes", text(old, u"notes"), invoice.notes);
        compare("Terms", "terms", text(old, u"terms"), invoice.terms);
        compare("Transport", "transportName", text(old, u"transport_name"), invoice.transportName);
        compare("Delivery Date", "deliveryDate", text(old, u"delivery_date"), invoice.deliveryDate);
        compare("Delivery Loc", "deliveryLocation", text(old, u"delivery_location"),
                invoice.deliveryLocation);
        // Only a change in the number of lines is noted, not changes to the lines' contents.
        if (oldLines->size() != invoice.lines.size()) {
            changes << history_text::change(QStringLiteral("Items"), QString::number(oldLines->size()),
                                            QString::number(invoice.lines.size()));
        }

        // Give the old lines' stock back, then check and split the new lines against it.
        const QString now = Clock::timestamp();
        QStringList itemIds;
        SaleStockPlan giveBack;
        // Old quantities are summed per item as negative decreases. Example: item A on lines of 3
        // and 2 gives a decrease of -5, which puts 5 back.
        for (const host::Row& line : *oldLines) {
            const QString item = text(line, u"item_id");
            if (item.isEmpty())
                continue;
            itemIds << item;
            giveBack.decrease[item] =
                inventory::roundQuantity(giveBack.decrease.value(item) - line.value(u"quantity").toDouble());
        }
        // Stock is given back before the new plan is made, so the plan checks the new lines
        // against the restored quantities.
        if (const Status back = decreaseSaleStock(tx, organisationId, giveBack, now); !back)
            return back;
        // The old lines are deleted before the new ones are planned and inserted.
        const auto removed =
            tx.execute(QStringLiteral("DELETE FROM sale_invoice_items WHERE invoice_id = ? AND user_id = ?"),
                       {id, organisationId});
        if (!removed)
            return removed.error();
        const Result<SaleStockPlan> plan = planSaleStock(tx, context, invoice.customerId, invoice.lines,
                                                         lineAmounts(totals), previousLines(*oldLines));
        if (!plan)
            return plan.error();
        if (const Status taken = decreaseSaleStock(tx, organisationId, *plan, now); !taken)
            return taken;
        // itemIds now holds both old and new items, so stock is recomputed for items removed from
        // the invoice as well as items added.
        itemIds << plan->itemIds;

        // Examples with 30.00 paid: a new total of 30.00 gives paid and 50.00 gives partial. With
        // nothing paid, a stored paid or partial becomes unpaid, while unpaid or overdue stays as
        // stored.
        const QString status = closed                                            ? oldStatus
                               : money::toMinor(paid, unit) >= totals.totalCents ? QStringLiteral("paid")
                               : money::toMinor(paid, unit) > 0                  ? QStringLiteral("partial")
                               : (oldStatus == QLatin1String("paid") || oldStatus == QLatin1String("partial"))
                                   ? QStringLiteral("unpaid")
                                   : oldStatus;
        // invoice_number and amount_paid are left as stored.
        const auto updated = tx.execute(
            QStringLiteral(
                "UPDATE sale_invoices SET customer_id = ?, customer_name = ?, date = ?, due_date = ?, "
                "invoice_name = ?, "
                "subtotal = ?, tax_amount = ?, discount_amount = ?, total = ?, amount_due = ?, "
                "bill_discount_percent = ?, notes = ?, terms = ?, transport_name = ?, delivery_date = ?, "
                "delivery_location = ?, patient_name = ?, doctor_name = ?, prescription_number = ?, status = "
                "?, "
                "updated_at = ? WHERE id = ? AND user_id = ?"),
            {textOrNull(invoice.customerId),
             textOrNull(*customerName),
             invoice.date,
             textOrNull(invoice.dueDate),
             textOrNull(invoice.invoiceName),
             totals.subtotal(),
             totals.taxTotal(),
             totals.discountTotal(),
             total,
             newDue,
             billDiscountPercent(invoice),
             textOrNull(invoice.notes),
             textOrNull(invoice.terms),
             textOrNull(invoice.transportName),
             textOrNull(invoice.deliveryDate),
             textOrNull(invoice.deliveryLocation),
             textOrNull(invoice.patientName),
             textOrNull(invoice.doctorName),
             textOrNull(invoice.prescriptionNumber),
             status,
             now,
             id,
             organisationId});
        if (!updated)
            return updated.error();

        const QString oldParty = text(old, u"customer_id");
        // Same party: the balance moves by the change in due. Example: 20 due before and 35 now
        // moves it by +15.
        if (oldParty == invoice.customerId) {
            if (const Status moved = moveBalance(tx, organisationId, oldParty, newDue - oldDue); !moved)
                return moved;
        } else {
            // The invoice's payments, cheques and refunds go with it, so only the unpaid amount moves.
            if (const Status moved =
                    moveInvoiceMoney(tx, organisationId, id, oldParty, invoice.customerId, *customerName);
                !moved)
                return moved;
            // A NotFound from the old party is ignored, so the move can go on when that party no
            // longer exists.
            if (const Status moved = moveBalance(tx, organisationId, oldParty, -oldDue);
                !moved && !moved.error().is(ErrorCode::NotFound))
                return moved;
            if (const Status moved = moveBalance(tx, organisationId, invoice.customerId, newDue); !moved)
                return moved;
        }
        if (const Status lines = insertSaleLines(tx, organisationId, id, plan->lines); !lines)
            return lines;
        if (!changes.isEmpty()) {
            if (const Status history =
                    data::writeInvoiceHistory(tx, context.author, data::InvoiceHistoryType::Sale,
                                              {id, QStringLiteral("updated"), history_text::updated(changes),
                                               oldValues, newValues, now});
                !history)
                return history;
        }
        // Item stock and both parties' balances are recomputed after the direct moves above. The
        // same id is passed twice when the party did not change.
        if (const Status stock = inventory::recomputeItemStock(tx, organisationId, itemIds, now); !stock)
            return stock;
        return recomputeCustomerBalance(tx, organisationId, {oldParty, invoice.customerId}, now);
    });
}

Status updateInvoiceDetails(data::Adapter& adapter, const SaleContext& context, const QString& id,
                            const std::optional<QString>& invoiceName, const std::optional<QString>& date)
{
    const QString& organisationId = context.organisationId();
    // A date that is given but empty is refused; an absent date keeps the stored one.
    if (date && date->isEmpty())
        return Error::invalid(tr("dateRequired"));
    if (date) {
        if (Status valid = data::checkBusinessDate(*date); !valid)
            return valid;
    }
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findInvoice(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return invoiceNotFound();
        const QString oldName = text(**stored, u"invoice_name");
        const QString oldDate = text(**stored, u"date");
        // A given name is trimmed; an absent name keeps the stored one.
        const QString newName = invoiceName ? invoiceName->trimmed() : oldName;
        const QString newDate = date ? *date : oldDate;
        QStringList changes;
        if (newName != oldName)
            changes << history_text::change(QStringLiteral("Name"), history_text::orNone(oldName),
                                            history_text::orNone(newName));
        if (newDate != oldDate)
            changes << history_text::change(QStringLiteral("Date"), oldDate, newDate);
        const QString now = Clock::timestamp();
        // The row is updated even when nothing changed, which refreshes updated_at; history is
        // written only for a change.
        const auto updated = tx.execute(QStringLiteral("UPDATE sale_invoices SET invoice_name = ?, date = ?, "
                                                       "updated_at = ? WHERE id = ? AND user_id = ?"),
                                        {textOrNull(newName), newDate, now, id, organisationId});
        if (!updated)
            return updated.error();
        if (changes.isEmpty())
            return {};
        return data::writeInvoiceHistory(
            tx, context.author, data::InvoiceHistoryType::Sale,
            {id, QStringLiteral("updated"), history_text::updated(changes),
             QJsonObject{{QStringLiteral("invoiceName"), oldName}, {QStringLiteral("date"), oldDate}},
             QJsonObject{{QStringLiteral("invoiceName"), newName}, {QStringLiteral("date"), newDate}}, now});
    });
}

Status setInvoiceStatus(data::Executor& tx, const SaleContext& context, const QString& id,
                        const QString& status, const QString& reason)
{
    // Only these six statuses can be set; draft and ordered cannot be set here.
    static const QStringList statuses{QStringLiteral("unpaid"),    QStringLiteral("partial"),
                                      QStringLiteral("paid"),      QStringLiteral("overdue"),
                                      QStringLiteral("cancelled"), QStringLiteral("returned")};
    if (!statuses.contains(status))
        return Error::invalid(tr("status"));
    const QString& organisationId = context.organisationId();
    const auto stored = findInvoice(tx, organisationId, id);
    if (!stored)
        return stored.error();
    if (!*stored)
        return invoiceNotFound();
    const QString old = text(**stored, u"status");
    // Returned is final, and returning twice would give the goods and the money back twice.
    if (old == QLatin1String("returned") || (old == QLatin1String("cancelled") && old != status))
        return Error::refused(tr("final", {{QStringLiteral("status"), old}}));
    // Example: asking for paid while 10.00 is due is refused with the derived status, partial or
    // unpaid.
    if (isPaymentStatus(status)) {
        const QString derived = paymentStatusOf(**stored);
        if (status != derived)
            return Error::refused(tr("derivedStatus", {{QStringLiteral("status"), derived}}));
    }
    const QString now = Clock::timestamp();
    // Returned sets amount_due to 0 in the same statement; any other status keeps it.
    const auto updated = tx.execute(
        QStringLiteral("UPDATE sale_invoices SET status = ?, amount_due = CASE WHEN ? = 'returned' "
                       "THEN 0 ELSE amount_due END, updated_at = ? WHERE id = ? AND user_id = ?"),
        {status, status, now, id, organisationId});
    if (!updated)
        return updated.error();
    // After the status write, stock is recomputed for the invoice's distinct items and the balance
    // for its party.
    const auto items = tx.getAll(
        QStringLiteral("SELECT DISTINCT item_id FROM sale_invoice_items WHERE invoice_id = ? AND user_id = ? "
                       "AND item_id IS NOT NULL"),
        {id, organisationId});
    if (!items)
        return items.error();
    QStringList itemIds;
    for (const host::Row& row : *items)
        itemIds << text(row, u"item_id");
    if (const Status stock = inventory::recomputeItemStock(tx, organisationId, itemIds, now); !stock)
        return stock;
    if (const Status balance =
            recomputeCustomerBalance(tx, organisationId, {text(**stored, u"customer_id")}, now);
        !balance)
        return balance;
    // Example: "Status changed from unpaid to returned. Reason: damaged"; an empty old status
    // reads "unknown".
    QString description = QStringLiteral("Status changed from ") +
                          (old.isEmpty() ? QStringLiteral("unknown") : old) + QStringLiteral(" to ") + status;
    if (!reason.trimmed().isEmpty())
        description += QStringLiteral(". Reason: ") + reason.trimmed();
    return data::writeInvoiceHistory(tx, context.author, data::InvoiceHistoryType::Sale,
                                     {id, QStringLiteral("status_changed"), description,
                                      QJsonObject{{QStringLiteral("status"), old}},
                                      QJsonObject{{QStringLiteral("status"), status},
                                                  {QStringLiteral("reason"), textOrNull(reason.trimmed())}},
                                      now});
}

// Runs setInvoiceStatus in a write job of its own.
Status updateInvoiceStatus(data::Adapter& adapter, const SaleContext& context, const QString& id,
                           const QString& status, const QString& reason)
{
    return adapter.write(
        [&](data::Executor& tx) -> Status { return setInvoiceStatus(tx, context, id, status, reason); });
}

Status deleteInvoice(data::Adapter& adapter, const SaleContext& context, const QString& id, bool forGood)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findInvoice(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return invoiceNotFound();
        // Items, payments and refunds are read up front, because the steps below delete the rows
        // they come from.
        const auto items = tx.getAll(
            QStringLiteral(
                "SELECT DISTINCT item_id FROM sale_invoice_items WHERE invoice_id = ? AND user_id = ? "
                "AND item_id IS NOT NULL"),
            {id, organisationId});
        if (!items)
            return items.error();
        const auto payments = tx.getAll(
            QStringLiteral(
                "SELECT * FROM payment_ins WHERE invoice_id = ? AND user_id = ? ORDER BY created_at"),
            {id, organisationId});
        if (!payments)
            return payments.error();
        const auto refunds =
            tx.getAll(QStringLiteral("SELECT * FROM payment_outs WHERE refunded_invoice_id = ? "
                                     "AND user_id = ? ORDER BY created_at"),
                      {id, organisationId});
        if (!refunds)
            return refunds.error();

        // An invoice that a credit note refers to is refused; the error carries the credit note's
        // open id.
        const safety::RefusalCheck creditNote = safety::checkSaleInvoiceDeletion(tx, organisationId, id);
        if (!creditNote)
            return creditNote.error();
        if (*creditNote)
            return Error::refused((*creditNote)->message, QStringLiteral("credit_note"),
                                  (*creditNote)->openId);
        // A payment whose cheque has cleared refuses the deletion before anything is written.
        for (const host::Row& payment : *payments) {
            const Result<std::optional<Error>> lock =
                money::clearedChequeLock(tx, organisationId, payment, QStringLiteral("payment_ins"));
            if (!lock)
                return lock.error();
            if (*lock)
                return **lock;
        }

        // The invoice goes to the trash before its rows are deleted; forGood is passed on with the
        // author.
        const auto trashed =
            safety::moveToTrash(tx, safety::TrashKind::SaleInvoice, id, {context.author, forGood});
        if (!trashed)
            return trashed.error();
        const QString now = Clock::timestamp();
        // Estimates converted into this invoice return to accepted and lose their link to it.
        const auto estimates = tx.execute(
            QStringLiteral(
                "UPDATE estimates SET status = 'accepted', converted_to_invoice_id = NULL, updated_at = ? "
                "WHERE converted_to_invoice_id = ? AND user_id = ?"),
            {now, id, organisationId});
        if (!estimates)
            return estimates.error();
        const money::LedgerContext ledger = context.ledger();
        // Each payment in is removed with its own ledger rows, in the order it was created.
        for (const host::Row& payment : *payments) {
            if (const Status removed = removePaymentIn(tx, ledger, payment); !removed)
                return removed;
        }
        // The refund of a return gave the money back for this invoice: without the invoice it goes too.
        for (const host::Row& refund : *refunds) {
            if (const Status removed = purchases::removePaymentOut(tx, ledger, refund); !removed)
                return removed;
        }
        // Any remaining cash or bank rows that name this invoice are removed as well.
        if (const auto cash =
                money::removeCashTransactions(tx, organisationId, money::CashColumn::RelatedInvoiceId, id);
            !cash)
            return cash.error();
        if (const auto bank =
                money::removeBankTransactions(tx, organisationId, money::BankColumn::RelatedInvoiceId, id);
            !bank)
            return bank.error();
        // The lines are deleted before the header.
        for (const char* sql : {"DELETE FROM sale_invoice_items WHERE invoice_id = ? AND user_id = ?",
                                "DELETE FROM sale_invoices WHERE id = ? AND user_id = ?"}) {
            const auto deleted = tx.execute(QLatin1String(sql), {id, organisationId});
            if (!deleted)
                return deleted.error();
        }
        QStringList itemIds;
        for (const host::Row& row : *items)
            itemIds << text(row, u"item_id");
        // Stock is recomputed for the items the invoice held, then the balance for its party.
        if (const Status stock = inventory::recomputeItemStock(tx, organisationId, itemIds, now); !stock)
            return stock;
        return recomputeCustomerBalance(tx, organisationId, {text(**stored, u"customer_id")}, now);
    });
}

} // namespace core::sales

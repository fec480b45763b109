/*
 * Writes and reads payments received from parties. Create, update and delete each run their
 * database steps inside one adapter write job. A payment stores its payment_ins row and applies
 * its amount to the linked sale invoice's paid, due and status. It also lowers the party's
 * current_balance, posts a cash or bank ledger row under the payment's own id, keeps a received
 * cheque in step and writes history. An update first reverses the stored payment's balance,
 * invoice and ledger effects and then applies the new ones. Removal reverses them and deletes the
 * row.
 */
#include "payments_in.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/document_number_uniqueness.h"
#include "core/data/history_text.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/data/text_search.h"
#include "core/i18n/catalog.h"
#include "core/money/bank_ledger.h"
#include "core/money/cash_ledger.h"
#include "core/money/cheques.h"
#include "core/money/ledger_rows.h"
#include "core/money/business_minor_unit.h"
#include "core/money/money.h"
#include "core/money/money_bound.h"
#include "core/safety/trash_writer.h"
#include "party_balance.h"

#include <QJsonObject>
#include <cmath>

namespace core::sales {

namespace {

using money::textOrNull;

// Every key is looked up under the "sales:" namespace, e.g. "payments.errors.mode" becomes
// "sales:payments.errors.mode".
QString tr(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("sales:") + QLatin1String(key), values);
}

QString text(const host::Row& row, QStringView column)
{
    return row.value(column).toString();
}

// No branch is stored as SQL NULL rather than an empty string.
QJsonValue branchValue(const std::optional<QString>& branch)
{
    return branch ? QJsonValue(*branch) : QJsonValue(QJsonValue::Null);
}

// Scoped by user_id, so an id belonging to another business finds no row.
Result<std::optional<host::Row>> findPayment(data::Executor& db, const QString& organisationId,
                                             const QString& id)
{
    return db.get(QStringLiteral("SELECT * FROM payment_ins WHERE id = ? AND user_id = ?"),
                  {id, organisationId});
}

// Checks run in order and the first failure is returned. These checks need no database; rounding,
// the due and number uniqueness are checked inside the write job.
Status validate(const PaymentInInput& payment)
{
    if (payment.customerId.isEmpty())
        return Error::invalid(tr("payments.errors.customerRequired"));
    // Rounded to the currency's unit inside the write job, where an amount that rounds to 0 is refused too.
    if (!std::isfinite(payment.amount) || payment.amount <= 0)
        return Error::invalid(tr("payments.errors.amountPositive"));
    if (!money::withinMoneyBound(payment.amount))
        return money::amountTooLargeError();
    if (!isPaymentMode(payment.mode))
        return Error::invalid(tr("payments.errors.mode"));
    // A cheque number of only spaces counts as missing, since it is trimmed before the test.
    if (payment.mode == QLatin1String("cheque") && payment.chequeNumber.trimmed().isEmpty())
        return Error::invalid(tr("payments.errors.chequeNumberRequired"));
    // The payment date and the cheque date both go through the same business-date check.
    for (const QString* date : {&payment.date, &payment.chequeDate}) {
        if (Status valid = data::checkBusinessDate(*date, true); !valid)
            return valid;
    }
    return {};
}

// Moves a party's balance; a party that is gone (or none at all) has no balance to move.
Status moveBalance(data::Executor& db, const QString& organisationId, const QString& customerId,
                   double amount)
{
    // A payment without a party leaves every balance as it is.
    if (customerId.isEmpty())
        return {};
    // amount is signed: creating a payment passes -amount and removing one passes +amount.
    // Example: a balance of 250 less a 100 payment becomes 150, rounded to three decimals.
    const auto updated = db.execute(
        QStringLiteral("UPDATE customers SET current_balance = ROUND(COALESCE(current_balance, 0) + ?, 3) "
                       "WHERE id = ? AND user_id = ?"),
        {amount, customerId, organisationId});
    return updated ? Status() : Status(updated.error());
}

// What a payment needs from the database before it is written: the party's name, the invoice (number,
// branch, amount due) and the refusals of an invoice or party that is not the business's.
struct Resolved
{
    // The party's name, copied onto the payment row and its ledger and cheque rows.
    QString customerName;
    // Empty when the payment has no invoice.
    QString invoiceNumber;
    // The invoice's branch_id; nullopt when the invoice has none or there is no invoice.
    std::optional<QString> invoiceBranch;
    // The invoice's amount_due as stored; 0 when there is no invoice.
    double invoiceDue = 0;
};

// The party must exist within the business or the result is notFound. Without an invoice it
// returns after the name, so the invoice fields keep their defaults.
Result<Resolved> resolve(data::Executor& db, const QString& organisationId, const PaymentInInput& payment)
{
    Resolved out;
    const auto party = db.get(QStringLiteral("SELECT name FROM customers WHERE id = ? AND user_id = ?"),
                              {payment.customerId, organisationId});
    if (!party)
        return party.error();
    if (!*party)
        return Error::notFound(i18n::text(QStringLiteral("customers:errors.notFound")));
    out.customerName = text(**party, u"name");
    if (payment.invoiceId.isEmpty())
        return out;
    const auto invoice = db.get(QStringLiteral("SELECT invoice_number, customer_id, branch_id, amount_due "
                                               "FROM sale_invoices WHERE id = ? AND user_id = ?"),
                                {payment.invoiceId, organisationId});
    if (!invoice)
        return invoice.error();
    if (!*invoice)
        return Error::notFound(tr("invoices.errors.notFound"));
    out.invoiceNumber = text(**invoice, u"invoice_number");
    // A payment settles only an invoice of its own party: paid to another party's invoice, it would lower
    // one balance and the other party's amount due.
    if (text(**invoice, u"customer_id") != payment.customerId)
        return Error::invalid(
            tr("payments.errors.otherCustomersInvoice", {{QStringLiteral("number"), out.invoiceNumber},
                                                         {QStringLiteral("customer"), out.customerName}}));
    // An empty branch_id becomes nullopt, so the payment's branch_id is stored as NULL.
    const QString branch = text(**invoice, u"branch_id");
    out.invoiceBranch = branch.isEmpty() ? std::nullopt : std::optional<QString>(branch);
    out.invoiceDue = (*invoice)->value(u"amount_due").toDouble();
    return out;
}

// Compares whole minor units rather than doubles, so an amount equal to the due up to floating
// noise is not refused. The message shows the due rounded to the unit's digits.
Status refuseOverDue(double amount, double due, money::MinorUnit unit)
{
    if (money::toMinor(amount, unit) > money::toMinor(due, unit))
        return Error::invalid(tr(
            "payments.errors.exceedsDue",
            {{QStringLiteral("amount"), QString::number(money::roundMoney(due, unit), 'f', unit.digits)}}));
    return {};
}

// The payment's amount in the minor unit of the business's currency; refused when that leaves nothing.
Result<double> roundedAmount(data::Executor& db, const QString& organisationId, double amount,
                             money::MinorUnit& unit)
{
    const Result<money::MinorUnit> found = money::businessMinorUnit(db, organisationId);
    if (!found)
        return found.error();
    unit = *found;
    const double rounded = money::roundMoney(amount, unit);
    if (money::toMinor(rounded, unit) <= 0)
        return Error::invalid(tr("payments.errors.amountPositive"));
    return rounded;
}

// Built from the record, so the cheque carries the rounded amount, the resolved names and the
// trimmed number. A missing cheque date makes the due date the payment date.
money::ChequeInput chequeOf(const PaymentInRecord& record)
{
    const PaymentInInput& p = record.input;
    money::ChequeInput cheque;
    cheque.chequeNumber = p.chequeNumber.trimmed();
    cheque.type = QStringLiteral("received");
    cheque.customerId = p.customerId;
    cheque.customerName = record.customerName;
    cheque.bankName = p.bankName;
    cheque.date = p.date;
    cheque.dueDate = p.chequeDate.isEmpty() ? p.date : p.chequeDate;
    cheque.amount = p.amount;
    cheque.relatedInvoiceId = p.invoiceId;
    cheque.relatedInvoiceNumber = record.invoiceNumber;
    return cheque;
}

// Empty optional text is stored as NULL rather than an empty string.
QJsonValue orNull(const QString& value)
{
    return value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

} // namespace

// An exact, case-sensitive match against the six modes.
bool isPaymentMode(const QString& mode)
{
    static const QStringList modes{QStringLiteral("cash"), QStringLiteral("bank"),   QStringLiteral("card"),
                                   QStringLiteral("ach"),  QStringLiteral("cheque"), QStringLiteral("other")};
    return modes.contains(mode);
}

// With adding true, the amount raises amount_paid and lowers amount_due; with false, the signed
// amount reverses that. The status CASE repeats the arithmetic because in an UPDATE it reads the
// column values from before the row changes. Example: due 100 and paid 0; adding 40 gives partial,
// due 60. Removing those 40 later gives paid 0, so the status is unpaid, or stays draft. Cancelled
// and returned statuses never change, and a returned invoice's due is set to 0.
Status applyPaymentToInvoice(data::Executor& db, const QString& organisationId, const QString& invoiceId,
                             double amount, bool adding)
{
    if (invoiceId.isEmpty())
        return {};
    // One signed value serves both directions: a is added to amount_paid and subtracted from
    // amount_due.
    const double a = adding ? amount : -amount;
    // Only anonymous placeholders: the signed amount is bound at each of its uses.
    const QString status =
        adding ? QStringLiteral(
                     "CASE WHEN status IN ('cancelled', 'returned') THEN status "
                     "WHEN ROUND(COALESCE(amount_due, 0) - ?, 3) <= 0 THEN 'paid' "
                     "WHEN ROUND(COALESCE(amount_paid, 0) + ?, 3) > 0 THEN 'partial' ELSE 'unpaid' END")
               : QStringLiteral(
                     "CASE WHEN status IN ('cancelled', 'returned') THEN status "
                     "WHEN ROUND(COALESCE(amount_paid, 0) + ?, 3) <= 0 AND status = 'draft' THEN 'draft' "
                     "WHEN ROUND(COALESCE(amount_paid, 0) + ?, 3) <= 0 THEN 'unpaid' "
                     "WHEN ROUND(COALESCE(amount_due, 0) - ?, 3) <= 0 THEN 'paid' ELSE 'partial' END");
    // The status CASE takes two values when adding and three when removing; the SET list then
    // needs two more, the timestamp, the id and the organisation.
    QJsonArray params{a, a};
    if (!adding)
        params.append(a);
    for (const QJsonValue& value : {QJsonValue(a), QJsonValue(a), QJsonValue(Clock::timestamp()),
                                    QJsonValue(invoiceId), QJsonValue(organisationId)})
        params.append(value);
    const auto updated =
        db.execute(QStringLiteral("UPDATE sale_invoices SET status = ") + status +
                       QStringLiteral(", amount_paid = ROUND(COALESCE(amount_paid, 0) + ?, 3), "
                                      "amount_due = CASE WHEN status = 'returned' THEN 0 ELSE "
                                      "ROUND(COALESCE(amount_due, 0) - ?, 3) END, updated_at = ? "
                                      "WHERE id = ? AND user_id = ?"),
                   params);
    return updated ? Status() : Status(updated.error());
}

// Cash posts a cash-in row and bank with an account posts a deposit, each under the payment's id
// so that update and removal can delete it by id. Every other mode, and bank without an account,
// posts nothing. The description names the invoice when there is one, otherwise the receipt and
// party.
Status postPaymentMoney(data::Executor& db, const money::LedgerContext& context,
                        const PaymentInRecord& record, const QString& bankAccountId)
{
    const PaymentInInput& p = record.input;
    const QString description = p.invoiceId.isEmpty()
                                    ? QString(QStringLiteral("Payment ") + p.receiptNumber +
                                              QStringLiteral(" from ") + record.customerName)
                                    : QString(QStringLiteral("Payment received for ") + record.invoiceNumber);
    const money::BranchChoice branch{record.branchId.value_or(QString())};
    if (p.mode == QLatin1String("cash")) {
        money::CashEntry entry;
        entry.id = record.id;
        entry.date = p.date;
        entry.type = money::CashType::In;
        entry.amount = p.amount;
        entry.description = description;
        entry.category = QStringLiteral("Invoice Payment");
        entry.relatedCustomerId = p.customerId;
        entry.relatedCustomerName = record.customerName;
        entry.relatedInvoiceId = p.invoiceId;
        entry.relatedInvoiceNumber = record.invoiceNumber;
        entry.branchId = branch;
        const Result<QString> posted = money::postCashTransaction(db, context, entry);
        return posted ? Status() : Status(posted.error());
    }
    if (p.mode == QLatin1String("bank") && !bankAccountId.isEmpty()) {
        money::BankEntry entry;
        entry.id = record.id;
        entry.accountId = bankAccountId;
        entry.date = p.date;
        entry.type = money::BankType::Deposit;
        entry.amount = p.amount;
        entry.description = description;
        entry.referenceNumber = p.referenceNumber;
        entry.relatedCustomerId = p.customerId;
        entry.relatedCustomerName = record.customerName;
        entry.relatedInvoiceId = p.invoiceId;
        entry.relatedInvoiceNumber = record.invoiceNumber;
        entry.branchId = branch;
        const Result<QString> posted = money::postBankTransaction(db, context, entry);
        return posted ? Status() : Status(posted.error());
    }
    return {};
}

// The values list follows the twenty columns in order, with created_at and updated_at sharing one
// timestamp. The ledger row is posted only after the insert succeeds.
Status insertPaymentIn(data::Executor& db, const money::LedgerContext& context, const PaymentInRecord& record)
{
    const PaymentInInput& p = record.input;
    const QString now = Clock::timestamp();
    const auto inserted = db.execute(
        QStringLiteral(
            "INSERT INTO payment_ins (id, user_id, receipt_number, customer_id, customer_name, date, "
            "amount, payment_mode, reference_number, invoice_id, invoice_number, notes, cheque_number, "
            "cheque_date, bank_name, bank_account_number, card_number, branch_id, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {record.id,
         context.organisationId(),
         p.receiptNumber,
         orNull(p.customerId),
         record.customerName,
         p.date,
         p.amount,
         p.mode,
         orNull(p.referenceNumber),
         orNull(p.invoiceId),
         orNull(record.invoiceNumber),
         orNull(p.notes),
         orNull(p.chequeNumber.trimmed()),
         orNull(p.chequeDate),
         orNull(p.bankName),
         orNull(p.bankAccountNumber),
         orNull(p.cardNumber),
         branchValue(record.branchId),
         now,
         now});
    if (!inserted)
        return inserted.error();
    return postPaymentMoney(db, context, record, p.bankAccountId);
}

// Checks that need no database come first. A bank payment must name an account here, since a new
// payment has no stored account to fall back on. Every later step runs in one write job, and the
// first failing step's status is what the job returns.
Result<QString> createPayment(data::Adapter& adapter, const SaleContext& context,
                              const PaymentInInput& payment)
{
    if (const Status valid = validate(payment); !valid)
        return valid.error();
    if (payment.mode == QLatin1String("bank") && payment.bankAccountId.isEmpty())
        return Error::invalid(tr("payments.errors.bankAccountRequired"));
    const QString& organisationId = context.organisationId();
    const money::LedgerContext ledger = context.ledger();
    // The customer name, invoice number and branch are filled inside the write job.
    PaymentInRecord record{data::newRecordId(), payment, {}, {}, {}};
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        money::MinorUnit unit;
        // Rounding comes first, so the due check and every write use the rounded amount. resolve
        // below is given the unrounded input, but it reads only the ids.
        const Result<double> amount = roundedAmount(tx, organisationId, payment.amount, unit);
        if (!amount)
            return amount.error();
        record.input.amount = *amount;
        const Result<Resolved> resolved = resolve(tx, organisationId, payment);
        if (!resolved)
            return resolved.error();
        // Only a payment tied to an invoice is limited by what that invoice still has due.
        if (!payment.invoiceId.isEmpty()) {
            if (const Status due = refuseOverDue(record.input.amount, resolved->invoiceDue, unit); !due)
                return due;
        }
        // A receipt number already in use is reported with the Duplicate code.
        if (const Status free = data::ensureDocumentNumberFree(tx, data::DocumentKind::PaymentIn,
                                                               organisationId, payment.receiptNumber);
            !free)
            return Error::withCode(ErrorCode::Duplicate, free.message());
        const bool cheque = payment.mode == QLatin1String("cheque");
        // The cheque number is checked before anything is written.
        if (cheque) {
            const Result<bool> taken = money::isChequeNumberTaken(tx, organisationId, payment.chequeNumber);
            if (!taken)
                return taken.error();
            if (*taken)
                return money::chequeNumberExistsError(payment.chequeNumber);
        }
        record.customerName = resolved->customerName;
        record.invoiceNumber = resolved->invoiceNumber;
        // A payment on an invoice takes the invoice's branch; one without an invoice takes the
        // context's branch.
        record.branchId = payment.invoiceId.isEmpty() ? context.branch() : resolved->invoiceBranch;

        if (const Status inserted = insertPaymentIn(tx, ledger, record); !inserted)
            return inserted;
        if (const Status applied =
                applyPaymentToInvoice(tx, organisationId, payment.invoiceId, record.input.amount, true);
            !applied)
            return applied;
        // The party's balance goes down by what was received, e.g. 250 due from the party less 100
        // received leaves 150.
        if (const Status moved = moveBalance(tx, organisationId, payment.customerId, -record.input.amount);
            !moved)
            return moved;
        if (cheque) {
            const Result<QString> inserted = money::insertCheque(
                tx, ledger, chequeOf(record), money::BranchChoice{record.branchId.value_or(QString())});
            if (!inserted)
                return inserted.error();
        }
        const QString amountText = data::history_text::number(record.input.amount);
        const QJsonObject values{{QStringLiteral("amount"), record.input.amount},
                                 {QStringLiteral("customer"), record.customerName},
                                 {QStringLiteral("invoice"), orNull(record.invoiceNumber)}};
        // The invoice history is written first and the payment history follows; the payment
        // history's values add the mode.
        if (const Status history =
                data::writeInvoiceHistory(tx, context.author, data::InvoiceHistoryType::PaymentIn,
                                          {record.id,
                                           QStringLiteral("created"),
                                           QStringLiteral("Received payment ") + payment.receiptNumber,
                                           std::nullopt,
                                           values,
                                           {}});
            !history)
            return history;
        QJsonObject paymentValues = values;
        paymentValues.insert(QStringLiteral("mode"), payment.mode);
        return data::writePaymentHistory(
            tx, context.author, data::PaymentHistoryType::PaymentIn,
            {record.id,
             QStringLiteral("created"),
             QStringLiteral("Received payment ") + payment.receiptNumber + QStringLiteral(" - ") + amountText,
             std::nullopt,
             paymentValues,
             {}});
    });
    if (!written)
        return written.error();
    // The id is returned only after the whole write job has succeeded.
    return record.id;
}

Status updatePayment(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     const PaymentInInput& payment)
{
    // The bank-account check is not here: an edit may keep the account of the stored bank row, so
    // it is tested after the old rows are read.
    if (const Status valid = validate(payment); !valid)
        return valid;
    const QString& organisationId = context.organisationId();
    const money::LedgerContext ledger = context.ledger();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findPayment(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return Error::notFound(tr("payments.errors.notFound"));
        const host::Row& old = **stored;
        // When the lock check yields an error, the edit is refused with it before anything
        // changes.
        const Result<std::optional<Error>> lock =
            money::clearedChequeLock(tx, organisationId, old, QStringLiteral("payment_ins"));
        if (!lock)
            return lock.error();
        if (*lock)
            return **lock;

        // The old amount, party and invoice are read from the stored row before it is rewritten;
        // the reversal below needs them.
        const double oldAmount = old.value(u"amount").toDouble();
        const QString oldParty = text(old, u"customer_id");
        const QString oldInvoice = text(old, u"invoice_id");
        const Result<Resolved> resolved = resolve(tx, organisationId, payment);
        if (!resolved)
            return resolved.error();
        PaymentInRecord record{id, payment, resolved->customerName, resolved->invoiceNumber, {}};
        money::MinorUnit unit;
        const Result<double> amount = roundedAmount(tx, organisationId, payment.amount, unit);
        if (!amount)
            return amount.error();
        record.input.amount = *amount;
        if (!payment.invoiceId.isEmpty()) {
            // The old payment's share goes back to the invoice before the new one applies, but
            // only when it is the same invoice. Example: the invoice has 20 due after an old 80
            // payment; editing that payment to 90 gives room 100, so it is allowed.
            const double room = resolved->invoiceDue + (oldInvoice == payment.invoiceId ? oldAmount : 0.0);
            if (const Status due = refuseOverDue(record.input.amount, room, unit); !due)
                return due;
        }
        // A different receipt number, ignoring case, must be free. Keeping the same one would
        // otherwise clash with the payment itself.
        if (payment.receiptNumber.compare(text(old, u"receipt_number"), Qt::CaseInsensitive) != 0) {
            if (const Status free = data::ensureDocumentNumberFree(tx, data::DocumentKind::PaymentIn,
                                                                   organisationId, payment.receiptNumber);
                !free)
                return Error::withCode(ErrorCode::Duplicate, free.message());
        }
        const QString oldBranch = text(old, u"branch_id");
        // The invoice's branch wins; without an invoice the stored branch is kept and the
        // context's branch is not used.
        record.branchId = !payment.invoiceId.isEmpty() ? resolved->invoiceBranch
                          : oldBranch.isEmpty()        ? std::nullopt
                                                       : std::optional<QString>(oldBranch);

        // Take the old payment out.
        if (const Status moved = moveBalance(tx, organisationId, oldParty, oldAmount); !moved)
            return moved;
        // The old invoice gets its share back, and its status is recomputed by the removing
        // branch.
        if (const Status applied = applyPaymentToInvoice(tx, organisationId, oldInvoice, oldAmount, false);
            !applied)
            return applied;
        // The account is read before the bank rows are removed, so it can be reused when the new
        // input names none.
        const auto oldBank =
            tx.get(QStringLiteral("SELECT account_id FROM bank_transactions WHERE id = ? AND user_id = ?"),
                   {id, organisationId});
        if (!oldBank)
            return oldBank.error();
        const QString rememberedAccount = *oldBank ? text(**oldBank, u"account_id") : QString();
        if (const auto cash = money::removeCashTransactions(tx, organisationId, money::CashColumn::Id, id);
            !cash)
            return cash.error();
        if (const auto bank = money::removeBankTransactions(tx, organisationId, money::BankColumn::Id, id);
            !bank)
            return bank.error();

        // Rewrite the row and put the new payment in.
        const PaymentInInput& p = record.input;
        // The row keeps its id and created_at; every other column is rewritten from the new input.
        const auto updated = tx.execute(
            QStringLiteral(
                "UPDATE payment_ins SET receipt_number = ?, customer_id = ?, customer_name = ?, date = ?, "
                "amount = ?, payment_mode = ?, reference_number = ?, invoice_id = ?, invoice_number = ?, "
                "notes = ?, cheque_number = ?, cheque_date = ?, bank_name = ?, bank_account_number = ?, "
                "card_number = ?, branch_id = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
            {p.receiptNumber, p.customerId, record.customerName, p.date, p.amount, p.mode,
             orNull(p.referenceNumber), orNull(p.invoiceId), orNull(record.invoiceNumber), orNull(p.notes),
             orNull(p.chequeNumber.trimmed()), orNull(p.chequeDate), orNull(p.bankName),
             orNull(p.bankAccountNumber), orNull(p.cardNumber), branchValue(record.branchId),
             Clock::timestamp(), id, organisationId});
        if (!updated)
            return updated.error();
        // The new amount is applied to the new invoice and party, mirroring the reversal above.
        if (const Status applied = applyPaymentToInvoice(tx, organisationId, p.invoiceId, p.amount, true);
            !applied)
            return applied;
        if (const Status moved = moveBalance(tx, organisationId, p.customerId, -p.amount); !moved)
            return moved;
        // A bank payment with no account, given or stored, is refused, even though the earlier
        // steps of this job have already run.
        const QString account = p.bankAccountId.isEmpty() ? rememberedAccount : p.bankAccountId;
        if (p.mode == QLatin1String("bank") && account.isEmpty())
            return Error::invalid(tr("payments.errors.bankAccountRequired"));
        if (const Status posted = postPaymentMoney(tx, ledger, record, account); !posted)
            return posted;

        // Keep the received cheque in step with the payment: the live one when a cancelled cheque left
        // its number free for it.
        const auto found = tx.get(
            QStringLiteral("SELECT id, status FROM cheques WHERE user_id = ? AND type = 'received' "
                           "AND customer_id IS ? AND TRIM(cheque_number) = ? "
                           "ORDER BY status = 'cancelled', created_at LIMIT 1"),
            {organisationId, orNull(oldParty), text(old, u"cheque_number").trimmed()});
        if (!found)
            return found.error();
        // A cheque counts as the payment's only when the old mode was cheque, it had a number and
        // a matching cheque exists.
        const bool hadCheque = old.value(u"payment_mode").toString() == QLatin1String("cheque") &&
                               !text(old, u"cheque_number").trimmed().isEmpty() && found->has_value();
        const QString chequeId = hadCheque ? text(**found, u"id") : QString();
        // Only a pending cheque is changed, and a new one is made only when there was none before.
        // A cheque with any other status is left as it is.
        const bool pending = !hadCheque || text(**found, u"status") == QLatin1String("pending");
        if (pending) {
            if (p.mode == QLatin1String("cheque")) {
                // The payment's own cheque id is passed, so its current number is not counted as
                // taken.
                const Result<bool> taken =
                    money::isChequeNumberTaken(tx, organisationId, p.chequeNumber, chequeId);
                if (!taken)
                    return taken.error();
                if (*taken)
                    return money::chequeNumberExistsError(p.chequeNumber);
                const money::ChequeInput cheque = chequeOf(record);
                // An existing pending cheque is rewritten in place; otherwise a new cheque is
                // inserted under the record's branch.
                if (hadCheque) {
                    const auto changed = tx.execute(
                        QStringLiteral(
                            "UPDATE cheques SET cheque_number = ?, customer_id = ?, customer_name = ?, "
                            "bank_name = ?, date = ?, due_date = ?, amount = ?, related_invoice_id = ?, "
                            "related_invoice_number = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
                        {cheque.chequeNumber, cheque.customerId, cheque.customerName, orNull(cheque.bankName),
                         cheque.date, cheque.dueDate, cheque.amount, orNull(cheque.relatedInvoiceId),
                         orNull(cheque.relatedInvoiceNumber), Clock::timestamp(), chequeId, organisationId});
                    if (!changed)
                        return changed.error();
                } else {
                    const Result<QString> inserted = money::insertCheque(
                        tx, ledger, cheque, money::BranchChoice{record.branchId.value_or(QString())});
                    if (!inserted)
                        return inserted.error();
                }
            } else if (hadCheque) {
                // When the mode moves away from cheque, the old cheque is marked cancelled rather
                // than deleted.
                const auto cancelled =
                    tx.execute(QStringLiteral("UPDATE cheques SET status = 'cancelled', updated_at = ? WHERE "
                                              "id = ? AND user_id = ?"),
                               {Clock::timestamp(), chequeId, organisationId});
                if (!cancelled)
                    return cancelled.error();
            }
        }

        // The before and after values hold amount, party and invoice, and the after values also
        // hold the mode.
        return data::writePaymentHistory(tx, context.author, data::PaymentHistoryType::PaymentIn,
                                         {id,
                                          QStringLiteral("updated"),
                                          QStringLiteral("Updated payment ") + p.receiptNumber +
                                              QStringLiteral(" - ") + data::history_text::number(oldAmount) +
                                              QStringLiteral(" -> ") + data::history_text::number(p.amount),
                                          QJsonObject{{QStringLiteral("amount"), oldAmount},
                                                      {QStringLiteral("customerId"), orNull(oldParty)},
                                                      {QStringLiteral("invoiceId"), orNull(oldInvoice)}},
                                          QJsonObject{{QStringLiteral("amount"), p.amount},
                                                      {QStringLiteral("customerId"), p.customerId},
                                                      {QStringLiteral("invoiceId"), orNull(p.invoiceId)},
                                                      {QStringLiteral("mode"), p.mode}},
                                          {}});
    });
}

// Looks the payment up and checks the cleared-cheque lock first. It then moves the payment to the
// trash, with forGood passed along, before removePaymentIn deletes the row.
Status deletePayment(data::Adapter& adapter, const SaleContext& context, const QString& id, bool forGood)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findPayment(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return Error::notFound(tr("payments.errors.notFound"));
        const Result<std::optional<Error>> lock =
            money::clearedChequeLock(tx, organisationId, **stored, QStringLiteral("payment_ins"));
        if (!lock)
            return lock.error();
        if (*lock)
            return **lock;
        const auto trashed =
            safety::moveToTrash(tx, safety::TrashKind::PaymentIn, id, {context.author, forGood});
        if (!trashed)
            return trashed.error();
        return removePaymentIn(tx, context.ledger(), **stored);
    });
}

// Takes the full stored row. Only pending received cheques of the same party and trimmed number
// are deleted. The party's balance goes back up by the amount, e.g. 150 plus a removed 100 becomes
// 250. The invoice is reversed, history written, and the ledger rows and payment row deleted, each
// step stopping at its first failure.
Status removePaymentIn(data::Executor& db, const money::LedgerContext& context, const host::Row& payment)
{
    const QString& organisationId = context.organisationId();
    const QString id = text(payment, u"id");
    const QString party = text(payment, u"customer_id");
    const QString number = text(payment, u"cheque_number").trimmed();
    const double amount = payment.value(u"amount").toDouble();
    // Cheques in any other status than pending are kept.
    if (text(payment, u"payment_mode") == QLatin1String("cheque") && !number.isEmpty()) {
        const auto deleted = db.execute(
            QStringLiteral(
                "DELETE FROM cheques WHERE user_id = ? AND type = 'received' AND status = 'pending' "
                "AND customer_id IS ? AND TRIM(cheque_number) = ?"),
            {organisationId, orNull(party), number});
        if (!deleted)
            return deleted.error();
    }
    if (const Status moved = moveBalance(db, organisationId, party, amount); !moved)
        return moved;
    if (const Status applied =
            applyPaymentToInvoice(db, organisationId, text(payment, u"invoice_id"), amount, false);
        !applied)
        return applied;
    // The history keeps the deleted payment's values in the before slot, with nothing after.
    const Status history = data::writeInvoiceHistory(
        db, context.author, data::InvoiceHistoryType::PaymentIn,
        {id,
         QStringLiteral("deleted"),
         QStringLiteral("Deleted payment ") + text(payment, u"receipt_number"),
         QJsonObject{{QStringLiteral("customerId"), orNull(party)},
                     {QStringLiteral("invoiceId"), orNull(text(payment, u"invoice_id"))},
                     {QStringLiteral("amount"), amount},
                     {QStringLiteral("receiptNumber"), text(payment, u"receipt_number")},
                     {QStringLiteral("mode"), text(payment, u"payment_mode")},
                     {QStringLiteral("chequeNumber"), orNull(number)}},
         std::nullopt,
         {}});
    if (!history)
        return history;
    if (const auto cash = money::removeCashTransactions(db, organisationId, money::CashColumn::Id, id); !cash)
        return cash.error();
    if (const auto bank = money::removeBankTransactions(db, organisationId, money::BankColumn::Id, id); !bank)
        return bank.error();
    const auto deleted = db.execute(QStringLiteral("DELETE FROM payment_ins WHERE id = ? AND user_id = ?"),
                                    {id, organisationId});
    return deleted ? Status() : Status(deleted.error());
}

// Each condition appends its value together with its text, keeping params in placeholder order.
// The search here covers only the receipt number and the party name.
data::SqlQuery paymentListQuery(const QString& organisationId, const PaymentFilter& filter)
{
    QString sql = QStringLiteral("SELECT * FROM payment_ins WHERE user_id = ?");
    QJsonArray params{organisationId};
    auto add = [&](const char* condition, const QJsonValue& value) {
        sql += QLatin1String(condition);
        params.append(value);
    };
    if (!filter.customerId.isEmpty())
        add(" AND customer_id = ?", filter.customerId);
    if (!filter.paymentMode.isEmpty())
        add(" AND payment_mode = ?", filter.paymentMode);
    if (!filter.dateFrom.isEmpty())
        add(" AND date >= ?", filter.dateFrom);
    if (!filter.dateTo.isEmpty())
        add(" AND date <= ?", filter.dateTo);
    if (const data::SqlCondition search = data::containsAny(
            {QStringLiteral("receipt_number"), QStringLiteral("customer_name")}, filter.search);
        !search.sql.isEmpty()) {
        sql += QStringLiteral(" AND ") + search.sql;
        for (const QJsonValue& value : search.params)
            params.append(value);
    }
    // Same branch fallback as the page filter: a NULL branch_id counts as the business's own id.
    if (!filter.viewedBranch.isEmpty())
        add(" AND COALESCE(branch_id, user_id) = ?", filter.viewedBranch);
    sql += QStringLiteral(" ORDER BY date DESC, created_at DESC");
    return {sql, params};
}

// Values bind as organisation, then invoice, in placeholder order.
data::SqlQuery invoicePaymentsQuery(const QString& organisationId, const QString& invoiceId)
{
    return {QStringLiteral("SELECT * FROM payment_ins WHERE user_id = ? AND invoice_id = ? "
                           "ORDER BY date DESC, created_at DESC"),
            {organisationId, invoiceId}};
}

} // namespace core::sales

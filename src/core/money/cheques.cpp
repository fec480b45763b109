/*
 * Validates, creates, edits, changes the status of and deletes cheques, and matches each cheque to
 * the payment in or out recorded with it. Each write runs inside one `adapter.write` job, so
 * reading the stored cheque, checking it and changing it happen together. A cleared cheque owns
 * one bank row whose id equals the cheque's id; edits and status changes remove that row and post
 * it again. When a cheque is bounced, cancelled or deleted, its single matched payment is
 * reversed, through `sales::removePaymentIn` for a received cheque or the installed removal of
 * payments out for an issued one.
 */
#include "cheques.h"

#include "bank_ledger.h"
#include "business_minor_unit.h"
#include "cheque_payment_link.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/i18n/search_fold.h"
#include "core/purchases/purchase_payments.h"
#include "core/safety/trash_writer.h"
#include "core/sales/payments_in.h"
#include "ledger_rows.h"
#include "money.h"
#include "money_bound.h"

#include <QLoggingCategory>
#include <QMutex>
#include <cmath>

namespace core::money {

namespace {

Q_LOGGING_CATEGORY(lcCheques, "korvane.cheques")

QString tr(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("cashbank:cheques.") + QLatin1String(key), values);
}

// A function-local static, built on first use, guarding every read and write of `installedRemoval`
// in this file.
QMutex& removalMutex()
{
    static QMutex mutex;
    return mutex;
}

// Holds the current removal of payments out; reads and writes in this file happen only while
// `removalMutex` is held.
PaymentOutRemoval& installedRemoval()
{
    // Payments out belong to purchases; their removal is the default until another is installed.
    static PaymentOutRemoval removal = &purchases::removePaymentOut;
    return removal;
}

QString text(const host::Row& row, QStringView column)
{
    return row.value(column).toString();
}

// Two amounts count as equal within 0.005, the same tolerance as the `ABS(... ) <= 0.005` tests in
// the SQL below: 10.000 and 10.004 match, 10.000 and 10.006 do not.
bool sameMoneyValue(double a, double b)
{
    return std::fabs(a - b) <= 0.005;
}

Error notFound(const QString& id)
{
    return Error::notFound(tr("errors.notFound", {{QStringLiteral("id"), id}}));
}

// Scoped by `user_id`, so a cheque of another business answers nothing, exactly as a missing one
// does.
Result<std::optional<host::Row>> findCheque(data::Executor& db, const QString& organisationId,
                                            const QString& id)
{
    return db.get(QStringLiteral("SELECT * FROM cheques WHERE id = ? AND user_id = ?"), {id, organisationId});
}

// Rules are checked in order and the first failure is returned: type, then trimmed number, then a
// finite amount whose cents are positive, then the money bound, then the date and the due date.
Status validate(const ChequeInput& cheque)
{
    if (cheque.type != QLatin1String("received") && cheque.type != QLatin1String("issued"))
        return Error::invalid(tr("errors.type"));
    if (cheque.chequeNumber.trimmed().isEmpty())
        return Error::invalid(tr("errors.numberRequired"));
    if (!std::isfinite(cheque.amount) || toCents(cheque.amount) <= 0)
        return Error::invalid(i18n::text(QStringLiteral("cashbank:errors.amountPositive")));
    if (!withinMoneyBound(cheque.amount))
        return amountTooLargeError();
    if (const Status date = data::checkBusinessDate(cheque.date); !date)
        return date;
    if (const Status due = data::checkBusinessDate(cheque.dueDate, true); !due)
        return due;
    return {};
}

// The bank row a cleared cheque posts.
BankEntry clearingEntry(const host::Row& cheque, const QString& accountId, const QString& date)
{
    const bool received = text(cheque, u"type") == QLatin1String("received");
    BankEntry entry;
    entry.id = text(cheque, u"id");
    entry.accountId = accountId;
    entry.date = date;
    entry.type = received ? BankType::Deposit : BankType::Withdrawal;
    entry.amount = cheque.value(u"amount").toDouble();
    entry.description = QStringLiteral("Cheque ") + text(cheque, u"cheque_number") +
                        (received ? QStringLiteral(" from ") : QStringLiteral(" to ")) +
                        text(cheque, u"customer_name");
    entry.referenceNumber = text(cheque, u"cheque_number");
    entry.relatedCustomerId = text(cheque, u"customer_id");
    entry.relatedCustomerName = text(cheque, u"customer_name");
    entry.relatedInvoiceNumber = text(cheque, u"related_invoice_number");
    entry.branchId = std::optional<QString>(text(cheque, u"branch_id"));
    return entry;
}

// The related document's branch, else the active one. A related document that is not the business's is
// not found.
Result<BranchChoice> chequeBranch(data::Executor& db, const LedgerContext& context, const ChequeInput& cheque)
{
    // Without a related invoice, the default BranchChoice is left for `resolveBranch` in
    // `insertCheque` to settle.
    if (cheque.relatedInvoiceId.isEmpty())
        return BranchChoice{};
    const bool issued = cheque.type == QLatin1String("issued");
    // Issued cheques relate to purchase invoices and received ones to sale invoices; the lookup is
    // scoped by `user_id`, so another business's invoice answers not found.
    const QString table = issued ? QStringLiteral("purchase_invoices") : QStringLiteral("sale_invoices");
    const auto related = db.get(QStringLiteral("SELECT branch_id FROM ") + table +
                                    QStringLiteral(" WHERE id = ? AND user_id = ?"),
                                {cheque.relatedInvoiceId, context.organisationId()});
    if (!related)
        return related.error();
    if (!*related)
        return Error::notFound(i18n::text(issued ? QStringLiteral("purchases:errors.notFound")
                                                 : QStringLiteral("sales:invoices.errors.notFound")));
    return BranchChoice{std::optional<QString>((*related)->value(u"branch_id").toString())};
}

// The party a cheque names must be the business's: a party of another business is not found. Answers the
// name to store (the given one, else the stored one).
Result<QString> chequePartyName(data::Executor& db, const QString& organisationId, const ChequeInput& cheque)
{
    // Without a party id, the given name is stored unchecked, possibly empty.
    if (cheque.customerId.isEmpty())
        return cheque.customerName;
    const auto party = db.get(QStringLiteral("SELECT name FROM customers WHERE id = ? AND user_id = ?"),
                              {cheque.customerId, organisationId});
    if (!party)
        return party.error();
    if (!*party)
        return Error::notFound(i18n::text(QStringLiteral("customers:errors.notFound")));
    // A non-empty given name wins; the stored party name fills in only when none was given.
    return cheque.customerName.isEmpty() ? (*party)->value(u"name").toString() : cheque.customerName;
}

// The single payment of a live cheque, or nothing; several refuse as ambiguous.
Result<std::optional<host::Row>> singlePayment(data::Executor& db, const QString& organisationId,
                                               const host::Row& cheque)
{
    // No payment answers an empty optional, and several answer a refusal naming the cheque number,
    // so callers never reverse a payment picked by guess.
    const Result<host::Rows> payments = linkedChequePayments(db, organisationId, cheque);
    if (!payments)
        return payments.error();
    if (payments->size() > 1)
        return Error::refused(
            tr("errors.ambiguous", {{QStringLiteral("number"), text(cheque, u"cheque_number")}}));
    if (payments->isEmpty())
        return std::optional<host::Row>();
    return std::optional<host::Row>(payments->first());
}

} // namespace

// The list is built once; any text other than these four statuses answers false.
bool isChequeStatus(const QString& status)
{
    static const QStringList statuses{QStringLiteral("pending"), QStringLiteral("cleared"),
                                      QStringLiteral("bounced"), QStringLiteral("cancelled")};
    return statuses.contains(status);
}

// Pending may become cleared, bounced or cancelled, and cleared may go back to pending or become
// bounced. Every other pair, including anything from bounced or cancelled, answers false. An
// unchanged status is handled by the caller before this is asked.
bool chequeStatusChangeAllowed(const QString& from, const QString& to)
{
    if (from == QLatin1String("pending"))
        return to == QLatin1String("cleared") || to == QLatin1String("bounced") ||
               to == QLatin1String("cancelled");
    if (from == QLatin1String("cleared"))
        return to == QLatin1String("pending") || to == QLatin1String("bounced");
    return false;
}

Result<QString> insertCheque(data::Executor& db, const LedgerContext& context, const ChequeInput& cheque,
                             const BranchChoice& branch)
{
    // Neither validates the input nor checks the number; `createCheque` does both first in the
    // same write job. A new cheque always starts pending with no cleared date.
    const QString id = data::newRecordId();
    const QString now = Clock::timestamp();
    const std::optional<QString> branchId = resolveBranch(branch, context);
    // The business's minor unit is read first so the stored amount is rounded to it. An empty due
    // date stores the cheque date in its place.
    const Result<MinorUnit> unit = businessMinorUnit(db, context.organisationId());
    if (!unit)
        return unit.error();
    const auto inserted = db.execute(
        QStringLiteral(
            "INSERT INTO cheques (id, user_id, cheque_number, type, customer_id, customer_name, "
            "bank_name, date, due_date, amount, status, related_invoice_id, related_invoice_number, "
            "notes, cleared_date, branch_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?, NULL, ?, ?, ?)"),
        {id, context.organisationId(), cheque.chequeNumber.trimmed(), cheque.type,
         textOrNull(cheque.customerId), textOrNull(cheque.customerName),
         textOrNull(i18n::nfc(cheque.bankName)), cheque.date,
         cheque.dueDate.isEmpty() ? cheque.date : cheque.dueDate, roundMoney(cheque.amount, *unit),
         textOrNull(cheque.relatedInvoiceId), textOrNull(cheque.relatedInvoiceNumber),
         textOrNull(cheque.notes), branchId ? QJsonValue(*branchId) : QJsonValue(QJsonValue::Null), now,
         now});
    if (!inserted)
        return inserted.error();
    return id;
}

// Both sides are compared trimmed, so " 77" clashes with "77". Cancelled cheques never block a
// number, and `exceptId` lets an edit skip the cheque being edited.
Result<bool> isChequeNumberTaken(data::Executor& db, const QString& organisationId, const QString& number,
                                 const QString& exceptId)
{
    const auto found =
        db.get(QStringLiteral("SELECT 1 FROM cheques WHERE user_id = ? AND TRIM(cheque_number) = ? "
                              "AND id <> ? AND status <> 'cancelled' LIMIT 1"),
               {organisationId, number.trimmed(), exceptId});
    if (!found)
        return found.error();
    return found->has_value();
}

// The Duplicate code lets callers tell a taken number apart from other refusals.
Error chequeNumberExistsError(const QString& number)
{
    return Error::withCode(ErrorCode::Duplicate,
                           tr("errors.numberExists", {{QStringLiteral("number"), number.trimmed()}}));
}

// The refusal names the cheque record and its id, so the screen can point to the cleared cheque to
// open.
Error clearedChequeError(const QString& number, const QString& chequeId)
{
    return Error::refused(tr("errors.cleared", {{QStringLiteral("number"), number}}),
                          QStringLiteral("cheque"), chequeId);
}

// Only payments made by cheque can be locked. A payment in with no cheque number can never match,
// while a payment out with none is matched by its invoice and amount. The cheque must be cleared,
// of the matching type, for the same party (`IS` also matches two NULLs), have a bank row, and
// either have no related invoice, or the payment has none, or both name the same one.
Result<std::optional<Error>> clearedChequeLock(data::Executor& db, const QString& organisationId,
                                               const host::Row& payment, const QString& paymentTable)
{
    if (text(payment, u"payment_mode") != QLatin1String("cheque"))
        return std::optional<Error>();
    const bool paymentOut = paymentTable == QLatin1String("payment_outs");
    const QString number = text(payment, u"cheque_number").trimmed();
    const QString document = text(payment, u"invoice_id");
    if (number.isEmpty() && !paymentOut)
        return std::optional<Error>();
    QString sql = QStringLiteral(
        "SELECT c.id, c.cheque_number FROM cheques c WHERE c.user_id = ? AND c.type = ? AND c.status = "
        "'cleared' "
        "AND c.customer_id IS ? AND EXISTS (SELECT 1 FROM bank_transactions b WHERE b.id = c.id AND "
        "b.user_id = c.user_id) "
        "AND (COALESCE(c.related_invoice_id, '') = '' OR ? = '' OR c.related_invoice_id = ?) AND ");
    // Values follow placeholder order: business, type, party, the payment's invoice twice for the
    // OR clause, then either the number or the invoice and amount appended below.
    QJsonArray params{organisationId, paymentOut ? QStringLiteral("issued") : QStringLiteral("received"),
                      payment.value(u"customer_id").isNull() ? QJsonValue()
                                                             : QJsonValue(text(payment, u"customer_id")),
                      document, document};
    if (!number.isEmpty()) {
        sql += QStringLiteral("TRIM(c.cheque_number) = ?");
        params.append(number);
    } else {
        sql += QStringLiteral("c.related_invoice_id = ? AND ABS(c.amount - ?) <= 0.005");
        params.append(document);
        params.append(payment.value(u"amount").toDouble());
    }
    const auto found = db.get(sql + QStringLiteral(" LIMIT 1"), params);
    if (!found)
        return found.error();
    if (!*found)
        return std::optional<Error>();
    return std::optional<Error>(clearedChequeError(text(**found, u"cheque_number"), text(**found, u"id")));
}

// Candidates share the cheque's party and its trimmed, non-empty number, oldest first. Several are
// then narrowed by the related invoice and then by amount, and either step can leave none.
// Example: three payments numbered 77 for one party, two of them on the cheque's invoice; the
// first step keeps those two, and the second keeps only the one within 0.005 of the cheque's
// amount.
Result<host::Rows> findChequePayments(data::Executor& db, const QString& organisationId,
                                      const host::Row& cheque)
{
    const bool issued = text(cheque, u"type") == QLatin1String("issued");
    const QString table = issued ? QStringLiteral("payment_outs") : QStringLiteral("payment_ins");
    const QVariant party = cheque.value(u"customer_id");
    const QJsonValue partyValue = party.isNull() ? QJsonValue() : QJsonValue(party.toString());
    const auto candidates = db.getAll(
        QStringLiteral("SELECT * FROM ") + table +
            QStringLiteral(
                " WHERE user_id = ? AND payment_mode = 'cheque' AND customer_id IS ? "
                "AND TRIM(COALESCE(cheque_number, '')) = ? AND TRIM(COALESCE(cheque_number, '')) <> '' "
                "ORDER BY created_at, id"),
        {organisationId, partyValue, text(cheque, u"cheque_number").trimmed()});
    if (!candidates)
        return candidates.error();
    host::Rows found = *candidates;
    const QString related = text(cheque, u"related_invoice_id");
    const double amount = cheque.value(u"amount").toDouble();
    if (found.size() > 1 && !related.isEmpty()) {
        host::Rows same;
        for (const host::Row& row : found) {
            if (text(row, u"invoice_id") == related)
                same << row;
        }
        found = same;
    }
    if (found.size() > 1) {
        host::Rows close;
        for (const host::Row& row : found) {
            if (sameMoneyValue(row.value(u"amount").toDouble(), amount))
                close << row;
        }
        found = close;
    }
    // An issued cheque with a related invoice that matched nothing falls back to the oldest
    // payment out by cheque, without a number, on the same invoice, for the same party and amount.
    if (found.isEmpty() && issued && !related.isEmpty()) {
        const auto fallback = db.getAll(
            QStringLiteral(
                "SELECT * FROM payment_outs WHERE user_id = ? AND invoice_id = ? AND customer_id IS ? "
                "AND payment_mode = 'cheque' AND TRIM(COALESCE(cheque_number, '')) = '' "
                "AND ABS(amount - ?) <= 0.005 ORDER BY created_at, id LIMIT 1"),
            {organisationId, related, partyValue, amount});
        if (!fallback)
            return fallback.error();
        found = *fallback;
    }
    return found;
}

void setPaymentOutRemoval(PaymentOutRemoval removal)
{
    // The new removal is moved in while the mutex is held, so `reverseChequePayment` never sees it
    // half written.
    QMutexLocker locker(&removalMutex());
    installedRemoval() = std::move(removal);
}

Status reverseChequePayment(data::Executor& db, const LedgerContext& context, const host::Row& cheque,
                            const host::Row& payment)
{
    // A received cheque's payment is a payment in and is always removed through sales.
    if (text(cheque, u"type") != QLatin1String("issued"))
        return sales::removePaymentIn(db, context, payment);
    // The installed removal is copied under the lock and then called after the lock is released,
    // so the removal runs without holding the mutex.
    PaymentOutRemoval remove;
    {
        QMutexLocker locker(&removalMutex());
        remove = installedRemoval();
    }
    // An empty removal is logged and answered with the generic unexpected error; nothing is
    // removed.
    if (!remove) {
        qCWarning(lcCheques) << "no removal of payments out is installed";
        return Error{i18n::text(QStringLiteral("layout:errors.unexpected"))};
    }
    return remove(db, context, payment);
}

// Input is validated before any write job opens. The number check, party check, branch lookup and
// insert then share one job, so the number cannot be taken between the check and the insert.
Result<QString> createCheque(data::Adapter& adapter, const LedgerContext& context, const ChequeInput& cheque)
{
    if (const Status valid = validate(cheque); !valid)
        return valid.error();
    QString id;
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        const Result<bool> taken = isChequeNumberTaken(tx, context.organisationId(), cheque.chequeNumber);
        if (!taken)
            return taken.error();
        if (*taken)
            return chequeNumberExistsError(cheque.chequeNumber);
        const Result<QString> party = chequePartyName(tx, context.organisationId(), cheque);
        if (!party)
            return party.error();
        const Result<BranchChoice> branch = chequeBranch(tx, context, cheque);
        if (!branch)
            return branch.error();
        // The name from `chequePartyName` replaces the given one, so a blank name takes the stored
        // party's.
        ChequeInput named = cheque;
        named.customerName = *party;
        const Result<QString> inserted = insertCheque(tx, context, named, *branch);
        if (!inserted)
            return inserted.error();
        id = *inserted;
        return {};
    });
    if (!written)
        return written.error();
    return id;
}

Status updateCheque(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                    const ChequeInput& cheque)
{
    if (const Status valid = validate(cheque); !valid)
        return valid;
    // Order inside the job: read the cheque, check the party, read the unit, refuse a change of
    // terms on a cheque with a payment, check the number, read the bank row, update, then repost.
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findCheque(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound(id);
        const Result<QString> party = chequePartyName(tx, organisationId, cheque);
        if (!party)
            return party.error();
        const Result<MinorUnit> unit = businessMinorUnit(tx, organisationId);
        if (!unit)
            return unit.error();
        // A cheque recorded with a payment keeps the payment's number, party, amount and type.
        if (chequeTermsChanged(**stored, cheque, *unit)) {
            const Result<host::Rows> payments = linkedChequePayments(tx, organisationId, **stored);
            if (!payments)
                return payments.error();
            if (!payments->isEmpty())
                return linkedChequeEditError(chequePaymentLink(**stored, payments->first()));
        }
        const Result<bool> taken = isChequeNumberTaken(tx, organisationId, cheque.chequeNumber, id);
        if (!taken)
            return taken.error();
        if (*taken)
            return chequeNumberExistsError(cheque.chequeNumber);
        // The bank row is read before the update so its account and date can be kept when it is
        // posted again.
        const auto posted = tx.get(
            QStringLiteral("SELECT account_id, date FROM bank_transactions WHERE id = ? AND user_id = ?"),
            {id, organisationId});
        if (!posted)
            return posted.error();
        const auto updated = tx.execute(
            QStringLiteral(
                "UPDATE cheques SET cheque_number = ?, type = ?, customer_id = ?, customer_name = ?, "
                "bank_name = ?, date = ?, due_date = ?, amount = ?, notes = ?, updated_at = ? "
                "WHERE id = ? AND user_id = ? RETURNING *"),
            {cheque.chequeNumber.trimmed(), cheque.type, textOrNull(cheque.customerId), textOrNull(*party),
             textOrNull(i18n::nfc(cheque.bankName)), cheque.date,
             cheque.dueDate.isEmpty() ? cheque.date : cheque.dueDate, roundMoney(cheque.amount, *unit),
             textOrNull(cheque.notes), Clock::timestamp(), id, organisationId});
        if (!updated)
            return updated.error();
        // A cheque with no bank row, or an update that returned no row, needs nothing more.
        if (!*posted || updated->isEmpty())
            return {};
        // The old row is removed and a new one posted from the updated cheque, so amount, party
        // and description follow the edit while the account and date stay as first cleared.
        const Result<int> removed = removeBankTransactions(tx, organisationId, BankColumn::Id, id);
        if (!removed)
            return removed.error();
        const Result<QString> reposted =
            postBankTransaction(tx, context,
                                clearingEntry(updated->first(), (*posted)->value(u"account_id").toString(),
                                              (*posted)->value(u"date").toString()));
        return reposted ? Status() : Status(reposted.error());
    });
}

// Answers true only when a payment recorded with the cheque was reversed, so the caller can tell
// the person.
Result<bool> changeChequeStatus(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                                const QString& status, const QString& bankAccountId, const QString& date)
{
    const QString& organisationId = context.organisationId();
    bool reversed = false;
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findCheque(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound(id);
        const host::Row& cheque = **stored;
        const QString current = text(cheque, u"status");
        // An unchanged status succeeds with no change, before the transition check, so setting a
        // cancelled cheque to cancelled again is not refused.
        if (current == status)
            return {};
        if (!isChequeStatus(status) || !chequeStatusChangeAllowed(current, status))
            return Error::refused(
                tr("errors.transition", {{QStringLiteral("from"), current}, {QStringLiteral("to"), status}}));
        // A missing date means today in ISO form; it is checked as a business date even when it
        // will not be stored.
        const QString on = date.isEmpty() ? Clock::today().toString(Qt::ISODate) : date;
        if (const Status valid = data::checkBusinessDate(on); !valid)
            return valid;
        if (status == QLatin1String("cleared") && bankAccountId.isEmpty())
            return Error::invalid(tr("errors.noAccount"));

        // The bank row is removed on every change and posted again only when clearing, so going
        // from cleared to pending or bounced leaves no bank row.
        const Result<int> removed = removeBankTransactions(tx, organisationId, BankColumn::Id, id);
        if (!removed)
            return removed.error();
        if (status == QLatin1String("cleared")) {
            const Result<QString> posted =
                postBankTransaction(tx, context, clearingEntry(cheque, bankAccountId, on));
            if (!posted)
                return posted.error();
        }
        QString sql = QStringLiteral("UPDATE cheques SET status = ?, updated_at = ?");
        QJsonArray params{status, Clock::timestamp()};
        // Clearing stores the date and going back to pending clears it; bounced and cancelled keep
        // whatever date was there.
        if (status == QLatin1String("cleared")) {
            sql += QStringLiteral(", cleared_date = ?");
            params.append(on);
        } else if (status == QLatin1String("pending")) {
            sql += QStringLiteral(", cleared_date = NULL");
        }
        params.append(id);
        params.append(organisationId);
        const auto updated = tx.execute(sql + QStringLiteral(" WHERE id = ? AND user_id = ?"), params);
        if (!updated)
            return updated.error();
        // A cheque that will never pay (bounced or cancelled) takes the payment recorded with it along.
        if (status != QLatin1String("bounced") && status != QLatin1String("cancelled"))
            return {};
        // The lookup uses the cheque as read before the update, whose status is still pending or
        // cleared; with its new status, `linkedChequePayments` would find no payment.
        const Result<std::optional<host::Row>> payment = singlePayment(tx, organisationId, cheque);
        if (!payment)
            return payment.error();
        if (!*payment)
            return {};
        if (const Status removal = reverseChequePayment(tx, context, cheque, **payment); !removal)
            return removal;
        reversed = true;
        return {};
    });
    if (!written)
        return written.error();
    return reversed;
}

// The trash copy is made before anything is removed: a cheque with a payment goes in as one entry
// together with that payment, any other cheque on its own. Then the bank row and the cheque are
// deleted.
Status deleteCheque(data::Adapter& adapter, const LedgerContext& context, const QString& id, bool forGood)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findCheque(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound(id);
        const Result<std::optional<host::Row>> payment = singlePayment(tx, organisationId, **stored);
        if (!payment)
            return payment.error();
        const safety::TrashContext trash{context.author, forGood};
        const auto trashed = *payment ? trashChequeWithPayment(tx, trash, **stored, **payment)
                                      : safety::moveToTrash(tx, safety::TrashKind::Cheque, id, trash);
        if (!trashed)
            return trashed.error();
        const Result<int> removed = removeBankTransactions(tx, organisationId, BankColumn::Id, id);
        if (!removed)
            return removed.error();
        const auto deleted = tx.execute(QStringLiteral("DELETE FROM cheques WHERE id = ? AND user_id = ?"),
                                        {id, organisationId});
        if (!deleted)
            return deleted.error();
        // The payment is reversed last, once the cheque and its bank row are gone; a failure here
        // fails the whole job.
        return *payment ? reverseChequePayment(tx, context, **stored, **payment) : Status();
    });
}

// An unfiltered list of at most 500 of the business's cheques, by due date and then entry time.
data::SqlQuery chequeListQuery(const QString& organisationId)
{
    return {QStringLiteral(
                "SELECT * FROM cheques WHERE user_id = ? ORDER BY due_date ASC, created_at ASC LIMIT 500"),
            {organisationId}};
}

} // namespace core::money

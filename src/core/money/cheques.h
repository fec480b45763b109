#pragma once

#include "core/data/sql_query.h"
#include "core/result.h"
#include "host/result_row.h"
#include "ledger_context.h"

#include <QString>
#include <functional>
#include <optional>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::money {

// The cheque register: cheques received from customers and issued to suppliers. A cheque moves money only
// when it clears: clearing posts a bank row whose id is the cheque's id; leaving `cleared` removes it. The
// payment a cheque settles is found by party and number, never stored. Every operation here is one write
// job scoped to the context's business: a cheque of another business is NotFound.

// What a cheque says. `type` is "received" or "issued".
struct ChequeInput
{
    QString chequeNumber;
    QString type = QStringLiteral("received");
    QString customerId = {};
    QString customerName = {};
    QString bankName = {};
    QString date = {};    // the cheque date, YYYY-MM-DD
    QString dueDate = {}; // when it can be presented; the cheque date when empty
    double amount = 0;
    QString relatedInvoiceId = {}; // the sale invoice (received) or purchase (issued) it pays
    QString relatedInvoiceNumber = {};
    QString notes = {};
};

// Statuses and the changes allowed between them: pending -> cleared, bounced, cancelled; cleared ->
// pending, bounced; bounced and cancelled are final.
bool isChequeStatus(const QString& status);
bool chequeStatusChangeAllowed(const QString& from, const QString& to);

// Inserts a `pending` cheque inside the caller's write job and answers its id. The number is trimmed; the
// due date defaults to the date. `branch` as in LedgerContext. No checks: callers validate.
Result<QString> insertCheque(data::Executor& db, const LedgerContext& context, const ChequeInput& cheque,
                             const BranchChoice& branch);

// Whether another cheque of the business (not `exceptId`) carries the trimmed number. A cancelled cheque
// holds no number: it may be used again.
Result<bool> isChequeNumberTaken(data::Executor& db, const QString& organisationId, const QString& number,
                                 const QString& exceptId = {});

// The refusal of a duplicate cheque number: cheque number "{{number}}" already exists (Duplicate).
Error chequeNumberExistsError(const QString& number);

// The refusal of a payment locked by its cleared cheque ("Cheque {{number}} has cleared into the bank. Use
// Mark Pending on the Cheques page first, then change this payment."), Refused naming the cheque.
Error clearedChequeError(const QString& number, const QString& chequeId);

// The cleared-cheque lock of a payment in (`paymentTable` "payment_ins", cheque type received) or payment
// out ("payment_outs", issued), inside the caller's write job: a payment in mode cheque is locked when a
// cleared cheque of the matching type, party and business whose bank row exists has the same trimmed
// number (or, for a payment out without number, the same related purchase and an amount within 0.005),
// and either side names no document or both name the same. Answers the refusal, or nothing.
Result<std::optional<Error>> clearedChequeLock(data::Executor& db, const QString& organisationId,
                                               const host::Row& payment, const QString& paymentTable);

// The payment a cheque settles, inside the caller's write job: among the business's payments in
// (received) or out (issued) with mode cheque, the same party and the same trimmed number; several are
// narrowed to those of the cheque's related document, then to those within 0.005 of its amount. None for
// an issued cheque with a related purchase: the oldest payment out of that purchase and party with mode
// cheque, no number and an amount within 0.005. Answers the rows left (zero, one, or several: ambiguous).
Result<host::Rows> findChequePayments(data::Executor& db, const QString& organisationId,
                                      const host::Row& cheque);

// Removes a payment out with its full effect, inside the caller's write job, without a trash copy: what a
// bounced issued cheque calls. Payment outs belong to purchases, which installs it.
using PaymentOutRemoval =
    std::function<Status(data::Executor& db, const LedgerContext& context, const host::Row& payment)>;
void setPaymentOutRemoval(PaymentOutRemoval removal);

// Removes the payment a cheque was recorded with, with its full effect and without a trash copy, inside the
// caller's write job: a payment in (received cheque) through sales::removePaymentIn, a payment out (issued)
// through the installed payment-out removal.
Status reverseChequePayment(data::Executor& db, const LedgerContext& context, const host::Row& cheque,
                            const host::Row& payment);

// createCheque: a `pending` cheque with a number and an amount above 0 (Invalid otherwise; "cheque number
// already exists" for a taken number). A party or related document of another business is NotFound. Its
// branch is the related document's (sale invoice for received, purchase for issued) when there is one,
// else the active branch. Answers the id.
Result<QString> createCheque(data::Adapter& adapter, const LedgerContext& context, const ChequeInput& cheque);

// updateCheque: number, type, party, bank, dates, amount and notes. A party of another business is
// NotFound. A live cheque recorded with a payment (see cheque_payment_link.h) refuses a change of number,
// type, party or amount ("This cheque belongs to {{kind}} {{number}}. ...", naming the payment); its bank,
// dates and notes may change. A cheque with a bank row has it removed and posted again from the updated
// cheque on the same account and date (the overdraft rule applies, and a refusal keeps everything as it
// was).
Status updateCheque(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                    const ChequeInput& cheque);

// changeChequeStatus: moves a cheque along the allowed table, in one write job.
// - the same status again changes nothing;
// - a change outside the table is refused ("A {{from}} cheque cannot be marked {{to}}");
// - the cheque's bank row is removed; to `cleared` one is posted on `bankAccountId` (required: "No bank
//   account picked") on `date` (today when empty): a deposit for a received cheque, a withdrawal for an
//   issued one, which the account's overdraft rule may refuse;
// - cleared_date is the date for `cleared`, NULL for `pending`, else unchanged;
// - to `bounced` or `cancelled`: the cheque's payment (findChequePayments) is removed with its full effect
//   on invoice, balance and ledgers (reverseChequePayment); several refuse ("More than one payment uses
//   cheque {{number}}. ...").
// Answers whether a payment was reversed.
Result<bool> changeChequeStatus(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                                const QString& status, const QString& bankAccountId = {},
                                const QString& date = {});

// deleteCheque: moves the cheque to the trash (kind cheque, with its bank row), removes its bank row and
// deletes it. A live cheque recorded with a payment takes the payment along: both go into the one trash
// entry (trashChequeWithPayment) and the payment is reversed (reverseChequePayment); several payments
// refuse as for a bounce. `forGood` as in deleteWithTrash.
Status deleteCheque(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                    bool forGood = false);

// The cheque list: at most 500 cheques of the business, by due date ascending.
data::SqlQuery chequeListQuery(const QString& organisationId);

} // namespace core::money

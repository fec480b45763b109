#pragma once

#include "cheques.h"
#include "core/money/minor_unit.h"
#include "core/result.h"
#include "core/safety/trash_writer.h"
#include "host/result_row.h"

#include <QString>
#include <optional>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::money {

// A cheque recorded with a payment (a received cheque with a payment in, an issued one with a payment out)
// stands for that payment's money for as long as it is live (pending or cleared): the payment is found by
// party and number (findChequePayments), so the cheque's number, party, amount and type may not drift from
// the payment's. A cheque that leaves without clearing (cancelled, or deleted while live) takes its payment
// with it, so no invoice or bill stays paid with the money nowhere. A bounced or cancelled cheque has no
// payment any more, and its number may be used again.

// The payment a cheque belongs to, as a person is told about it.
struct ChequePaymentLink
{
    QString paymentKind; // the trash kind key: "payment_in" or "payment_out"
    QString paymentId;
    QString paymentNumber; // the receipt number, or the payment-out number
    QString kindLabel;     // "Payment in" or "Payment out"
};

// Whether a cheque in this status still stands for money: pending or cleared.
bool isLiveCheque(const QString& status);

// The payments a stored cheque belongs to, inside the caller's write job: findChequePayments for a live
// cheque, none for a bounced or cancelled one.
Result<host::Rows> linkedChequePayments(data::Executor& db, const QString& organisationId,
                                        const host::Row& cheque);

// The link of a cheque (its type says which table) to one of its payments.
ChequePaymentLink chequePaymentLink(const host::Row& cheque, const host::Row& payment);

// "This cheque belongs to {{kind}} {{number}}. Its number, party, amount and type change only with that
// payment.", and the refusal carrying it (Refused, naming the payment to open).
QString linkedChequeReason(const ChequePaymentLink& link);
Error linkedChequeEditError(const ChequePaymentLink& link);

// Whether an edit changes what ties a stored cheque to its payment: the trimmed number, the type, the
// party or the amount (in `unit`, the minor unit of the business's currency the caller's write job has
// read, so a change of a thousandth of a dinar counts).
bool chequeTermsChanged(const host::Row& stored, const ChequeInput& edit, MinorUnit unit);

// For the screens, outside a write job: the payment a stored cheque of the business belongs to; nothing
// when it belongs to none (or is not live, or not found). Several payments name the first.
Result<std::optional<ChequePaymentLink>>
findChequePaymentLink(data::Adapter& adapter, const QString& organisationId, const QString& chequeId);

// Copies a live cheque and the payment it takes with it into one trash entry (kind cheque), inside the
// caller's write job, before either is removed: the cheque, its bank row, the payment and the payment's
// cash and bank rows. Answers as moveToTrash does.
Result<std::optional<QString>> trashChequeWithPayment(data::Executor& db, const safety::TrashContext& context,
                                                      const host::Row& cheque, const host::Row& payment);

} // namespace core::money

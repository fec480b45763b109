#pragma once

#include "core/result.h"

#include <QString>
#include <optional>

namespace core::data {
class Executor;
}

namespace core::sales {

// A sale that would take a party over its credit limit.
struct CreditBreach
{
    QString name;
    double balance = 0; // the formula balance, rounded to cents
    double limit = 0;
    double over = 0; // balance + increase - limit, rounded to cents
};

// What a sale about to be saved asks of the party's credit.
struct CreditCheck
{
    QString customerId;           // empty: a walk-in sale, never a breach
    double total = 0;             // the document total
    double paidAtSaving = 0;      // the amount paid with it
    QString editedInvoiceId = {}; // when editing a sale invoice: its id
};

// Whether a sale breaks the party's credit limit. Reads inside the caller's write job (or through the
// executor of a read), scoped to the business.
//
// No party, no party row of the business, or a limit of 0 or less: no breach. The increase is total -
// paid at saving; when editing, read the stored invoice (of the business): a stored status cancelled or
// returned gives no breach; with the same party the increase is new total - stored total, with another
// party new total - stored amount paid. Balance = the formula rounded to cents; over = balance + increase
// - limit rounded to cents. An increase or an over of 0.005 or less: no breach.
Result<std::optional<CreditBreach>> checkCreditLimit(data::Executor& db, const QString& organisationId,
                                                     const CreditCheck& check);

} // namespace core::sales

#pragma once

#include "core/result.h"
#include "trash_entities.h"

#include <QString>
#include <optional>

namespace core::data {
class Executor;
}

namespace core::safety {

// Why a record may not be deleted: a ready, translated sentence, and the record the person should open
// instead when there is one.
struct DeletionRefusal
{
    QString message;
    std::optional<TrashKind> openKind = std::nullopt;
    QString openId = {};
};

// The answer of a check: a refusal, nothing (the deletion may go ahead), or the error of a failed read.
using RefusalCheck = Result<std::optional<DeletionRefusal>>;

// The checks below only read. Run them inside the deleting write transaction, before anything is
// written, so that what they saw still holds when the deletion happens; a refusal then ends the
// transaction with nothing written (see refuseIf). Each one sees only rows of `organisationId`, the
// acting business: another business's documents, payments and rows never count nor show in a refusal.

// A sale invoice with a credit note against it: "Credit note {{number}} is against this invoice. Delete it
// first.", pointing at the oldest such credit note.
RefusalCheck checkSaleInvoiceDeletion(data::Executor& db, const QString& organisationId,
                                      const QString& invoiceId);

// A purchase with a purchase return against it: "Return {{number}} is against this purchase. Delete it
// first.", pointing at the oldest such return.
RefusalCheck checkPurchaseDeletion(data::Executor& db, const QString& organisationId,
                                   const QString& purchaseId);

// The number of rows that refer to a customer or supplier: documents, payments, cheques, loans and expenses
// by customer_id, bank and cash rows by related_customer_id.
Result<int> countCustomerEntries(data::Executor& db, const QString& organisationId,
                                 const QString& customerId);

// A plain party deletion (without its entries) while it has entries: "{{name}} has {{count}} entry." or
// "... entries.".
RefusalCheck checkCustomerDeletion(data::Executor& db, const QString& organisationId,
                                   const QString& customerId);

// A bank account in use: bank rows that belong to a payment, expense, cheque, loan or loan payment
// ("payments, expenses, cheques or loans"); transfer rows, and deposits that are the other half of another
// account's transfer (same reference, amount and date) ("transfers"); loans linked to it ("a loan").
// Any of them: "{{name}} is used by {{uses}}. Deactivate it instead.", the uses joined by ", ".
RefusalCheck checkBankAccountDeletion(data::Executor& db, const QString& organisationId,
                                      const QString& accountId);

// A bank or cash row that is a document's own posting (its id is that of a payment in, payment out,
// expense, cheque or loan): "This entry belongs to {{kind}} {{number}}. Delete it there.", pointing at the
// document. A loan payment's row is not refused: deleting it deletes the loan payment.
RefusalCheck checkLedgerRowDeletion(data::Executor& db, const QString& organisationId, const QString& rowId);

// A check as the status of a transaction body: the read error, the refusal's message, or success.
Status refuseIf(const RefusalCheck& check);

} // namespace core::safety

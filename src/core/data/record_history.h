#pragma once

#include "core/identity/author_stamp.h"
#include "core/result.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace core::data {

class Executor;

// The kind of record an invoice_history row belongs to (its invoice_type).
enum class InvoiceHistoryType { Sale, Purchase, Estimate, CreditNote, PaymentIn, PaymentOut };
// The kind of record a payment_history row belongs to (its payment_type).
enum class PaymentHistoryType { PaymentIn, PaymentOut, Expense };
// The kind of movement a transaction_history row belongs to (its transaction_type).
enum class TransactionHistoryType { Cash, Bank };

// The stored words: "sale", "purchase", "estimate", "credit_note", "payment_in", "payment_out";
// "payment_in", "payment_out", "expense"; "cash", "bank".
QString historyTypeKey(InvoiceHistoryType type);
QString historyTypeKey(PaymentHistoryType type);
QString historyTypeKey(TransactionHistoryType type);

// One event in a record's trail.
struct HistoryEvent
{
    QString recordId;    // the invoice, payment, movement or item the event belongs to
    QString action;      // the event word: created, updated, deleted, status_changed, stock_adjusted, ...
    QString description; // a fixed English sentence (see history_text.h); stored, never translated
    std::optional<QJsonObject> oldValues; // stored as JSON text; absent is NULL (an empty object is "{}")
    std::optional<QJsonObject> newValues;
    QString at; // the timestamp of the change recorded, as stored with it; empty means now
};

// The history writers. Each inserts one row through the executor of the transaction that makes the
// change, so the row commits or rolls back with it; history rows are never changed afterwards. The row
// gets a new id, user_id = the author's business, user_name = the author's name ("Unknown User" when it
// is blank) and created_at = the event's timestamp. Works in a transaction or a batch. A failed insert
// is returned, so the caller's whole change rolls back.
Status writeInvoiceHistory(Executor& db, const identity::AuthorStamp& author, InvoiceHistoryType type,
                           const HistoryEvent& event);
Status writePaymentHistory(Executor& db, const identity::AuthorStamp& author, PaymentHistoryType type,
                           const HistoryEvent& event);
Status writeTransactionHistory(Executor& db, const identity::AuthorStamp& author, TransactionHistoryType type,
                               const HistoryEvent& event);

// As above, into item_history, which also records the branch the user works in (NULL for the main
// branch, see numberingBranch()) and the batch concerned (NULL when `batchId` is empty).
Status writeItemHistory(Executor& db, const identity::AuthorStamp& author, const HistoryEvent& event,
                        const QString& activeBranchId, const QString& batchId = {});

// The trail of a deleted item: removes every item_history row of the item, then writes the one `deleted`
// row ("Item deleted", no values) at `at`. Runs in the deleting transaction.
Status replaceItemHistoryWithDeletion(Executor& db, const identity::AuthorStamp& author,
                                      const QString& itemId, const QString& activeBranchId,
                                      const QString& at);

} // namespace core::data

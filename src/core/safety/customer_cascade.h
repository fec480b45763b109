#pragma once

#include "core/result.h"
#include "trash_writer.h"

#include <QString>

namespace core::data {
class Executor;
}

namespace core::safety {

// Deletes a customer or supplier together with everything recorded with it, keeping it all in the trash
// as one group. Runs inside the caller's write transaction (writeTransaction, not a batch: the steps
// read what is stored and write in order).
//
// 1. Collects, in this order: the lines of its sale invoices; the invoice_history of its sale and purchase
//    invoices and payments; the payment_history of its payments; the bank and cash rows related to it or
//    posted by its payments, expenses, cheques, loans and their instalments; its payments in and out,
//    estimates with their lines, credit notes with their lines, sale invoices, purchase lines, purchase
//    returns with their lines, purchases, cheques, loan instalments, loans and expenses; the party row.
//    A sale invoice of another party is never the party's: a payment in, received cheque or bank or cash
//    row that belongs to such an invoice (its invoice_id or related_invoice_id) stays, with its history,
//    even where it still names this party.
// 2. Splits them into entries: each sale invoice, purchase, estimate, purchase return, credit note, loan,
//    cheque, expense, payment in and payment out (in that order) is its own entry, unless its invoice_id,
//    estimate_id, credit_note_id, return_id, loan_id or payment_id (in that order) names a record already
//    placed, whose entry it joins. Every other row (lines and loan instalments first, then history and
//    ledger rows, then the party row) joins the entry holding a row with its own id, else the entry of its
//    first placed link, else the party's entry.
// 3. Writes the entries (party entry last) with one new group id; the size rule of moveToTrash applies to
//    each, with the context's forGood.
// 4. Reverses the ledgers and deletes, table by table in the order of step 1. Bank and cash rows leave
//    through the ledger (removeBankRows, removeCashRows): each bank row gives its
//    amount back to its account (a deposit is taken off, anything else is added back); each cash row of
//    type 'in' or 'out' moves the balance of every later cash row of its scope (branch, else business) by
//    the opposite of its effect; then the rows go, 500 ids at a time.
//
// Answers the group id, or an empty string when the party row is gone (nothing is written then). Item
// stock is the caller's to recompute afterwards for the items of the deleted lines. Any failure comes back
// as an error and the caller's transaction must roll back.
Result<QString> trashCustomerWithEntries(data::Executor& db, const QString& customerId,
                                         const TrashContext& context);

} // namespace core::safety

#pragma once

#include "bank_ledger.h"
#include "core/result.h"

#include <QString>

namespace core::data {
class Adapter;
}

namespace core::money {

// A manual entry on an account: a deposit, a withdrawal, or a transfer to another account of the business.
struct ManualBankEntry
{
    QString accountId;
    QString date;
    BankType type = BankType::Deposit;
    double amount = 0;
    QString description;
    QString referenceNumber = {};
    QString relatedCustomerId = {};
    QString relatedInvoiceNumber = {};
    QString transferToAccountId = {}; // for a transfer
};

// Records a manual entry in one write job and answers the id of the source row.
//
// Checks first (Invalid): a date, an amount above 0, a description; a transfer needs a destination other
// than the source ("Select destination account"). A deposit or withdrawal is one posting. A transfer posts
// a "transfer" row on the source and a "deposit" row on the destination with the same date, amount,
// description and reference: the given reference, else "TRF-" and the first 8 characters of the source
// row's id in capitals. Either posting failing (the source's overdraft refusal, an account of another
// business) cancels both.
Result<QString> createBankTransaction(data::Adapter& adapter, const LedgerContext& context,
                                      const ManualBankEntry& entry);

// Deletes one bank entry of the business: NotFound when missing or another business's; a document's own
// posting is refused (checkLedgerRowMayGo). Otherwise the entry goes to the trash ("Bank entry", `forGood`
// as in deleteWithTrash), a transaction_history row "Deleted {type} of {amount}" (old values account_id,
// type, amount) is written, and the row is removed, giving its amount back to the account. Either half of
// a transfer takes the other half with it (transferPartner): both rows share the one trash entry, each
// gets its history row, and both accounts get their amounts back, so no money is made or lost.
Status deleteBankTransaction(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                             bool forGood = false);

} // namespace core::money

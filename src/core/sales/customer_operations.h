#pragma once

#include "core/identity/author_stamp.h"
#include "core/result.h"
#include "party.h"

#include <QString>

namespace core::data {
class Adapter;
}

namespace core::sales {

// The operations on parties, each one write job of its own scoped to the business (`organisationId`): a
// party of another business is NotFound, never read or changed.

// Inserts an active party with a new id, opening and current balance both the opening balance (0 when not
// given), trimmed texts (empty ones as NULL) and answers the id. Invalid as validateParty says.
Result<QString> createCustomer(data::Adapter& adapter, const QString& organisationId, const NewParty& party);

// Changes only the given fields, and updated_at. Never touches opening_balance or current_balance.
// The result must pass validateParty.
Status updateCustomer(data::Adapter& adapter, const QString& organisationId, const QString& id,
                      const PartyChanges& changes);

// Sets is_active and updated_at.
Status toggleCustomerActive(data::Adapter& adapter, const QString& organisationId, const QString& id,
                            bool active);

// The number of rows that name the party: its documents, payments, cheques, loans and expenses, and the
// bank and cash rows related to it.
Result<int> customerEntryCount(data::Adapter& adapter, const QString& organisationId, const QString& id);

// Deletes a party into the trash, in one write job.
//
// Without its documents: a party with entries is refused ("{{name}} has {{count}} entries."); otherwise it
// goes to the trash (kind customer) and its row is deleted. With its documents: the items on the lines of
// its sale and purchase invoices, credit notes and purchase returns are noted, the customer cascade moves
// every document and the party to the trash as one group and deletes them with their cash and bank effects
// reversed, and then the stock of the noted items is recomputed (recomputeStockAfterPartyDeletion).
// `author.businessId` is the business; `forGood` as in deleteWithTrash.
Status deleteCustomer(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& id,
                      bool withDocuments, bool forGood = false);

} // namespace core::sales

#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace core::data {
class Executor;
}

namespace core::sales {

// Recomputes the stock of the given items of a business from the stock formula, inside the caller's write
// job. Inventory owns the formula (recomputeItemStock); parties only need to ask for it after deleting
// documents whose lines counted towards stock.
using ItemStockRecompute =
    std::function<Status(data::Executor& db, const QString& organisationId, const QStringList& itemIds)>;

// The recompute that deleting a party with its documents calls once the documents are gone: the
// inventory's recomputeItemStock unless replaced (tests replace it to watch the call, or with an empty
// function to recompute nothing).
void setItemStockRecompute(ItemStockRecompute recompute);

// Calls the installed recompute for `itemIds` (distinct, non-empty); success when none is installed or the
// list is empty. Runs inside the caller's write job; its failure is returned so the deletion rolls back.
Status recomputeStockAfterPartyDeletion(data::Executor& db, const QString& organisationId,
                                        const QStringList& itemIds);

} // namespace core::sales

#pragma once

#include "core/result.h"

#include <QString>

namespace core::data {
class Executor;
}

namespace core::purchases {

// Moving a purchase to another supplier takes its money with it: its payments out, the issued cheques
// written for it (they name the purchase), and the cash and bank rows naming the purchase or carrying
// one of those ids now name the new supplier. So both suppliers' balances keep their formula and the
// new supplier is owed only what is still unpaid.
//
// Runs inside the caller's write job, scoped to the business; the balances are the caller's to recompute.
// Nothing happens when the suppliers are the same.
Status movePurchaseMoney(data::Executor& db, const QString& businessId, const QString& purchaseId,
                         const QString& oldSupplierId, const QString& newSupplierId,
                         const QString& newSupplierName);

} // namespace core::purchases

#pragma once

#include "core/result.h"

#include <QString>

namespace core::data {
class Executor;
}

namespace core::safety {

// Brings every figure a business keeps as a cache back to its formula after its rows were replaced
// wholesale (a restore): items' folded name keys (name_fold, substitute_key) and stock_quantity, parties'
// current_balance, the running balance of each cash row and bank accounts' current_balance. The stock
// movement totals must already be right (they are what the stock is read from). Only rows whose cached figure
// differs are rewritten, so a file that was right comes back unchanged. Runs inside the caller's write job;
// `now` stamps the rows the stock and balance rules stamp.
Status recomputeRestoredCaches(data::Executor& tx, const QString& businessId, const QString& now);

} // namespace core::safety

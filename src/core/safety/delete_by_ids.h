#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace core::data {
class Executor;
}

namespace core::safety {

// How many ids one DELETE names at most.
constexpr qsizetype kDeleteGroupSize = 500;

// Deletes the rows of `table` with these ids that belong to the business, kDeleteGroupSize ids per
// statement, through the caller's executor (so inside its transaction). A row of another business is
// never touched. `table` must be a schema table name, never outside input. Answers the first failure;
// earlier groups are then left to the caller's rollback.
Status deleteByIds(data::Executor& db, const QString& table, const QString& businessId, const QStringList& ids);

} // namespace core::safety

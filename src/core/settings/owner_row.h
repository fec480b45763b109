#pragma once

#include "core/result.h"
#include "sql_identifier_guard.h"

#include <QString>

namespace core::data {
class Executor;
}

namespace core::settings {

// The one settings row of `table` that belongs to `ownerId` (user_id), created on the first save.
//
// When the owner has no row yet, inserts one: a new UUID, user_id, created_at and updated_at set to now,
// the given columns, and each of `insertDefaults` whose column is not given or is given as null or empty
// text (the default then takes its place). Otherwise one UPDATE of
// the given columns and updated_at, matched on the row's id and user_id (the oldest row if an older
// version left several). Column and table names pass the identifier guard; an unsafe one refuses the
// write before anything is sent.
//
// Runs inside the caller's write transaction and needs an executor whose reads see its own writes (the
// one writeTransaction() gives). Fails when the database fails.
Status writeOwnerRow(data::Executor& db, const QString& table, const QString& ownerId,
                     const ColumnValues& columns, const ColumnValues& insertDefaults = {});

} // namespace core::settings

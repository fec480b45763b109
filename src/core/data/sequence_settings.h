#pragma once

#include "adapter.h"
#include "core/result.h"
#include "document_kind.h"
#include "sql_query.h"

#include <QString>
#include <optional>

namespace core::data {

// What a counter numbers with: the prefix, the number the next draw issues, and the minimum digits.
struct SequenceSettings
{
    QString prefix;
    qint64 nextNumber = 1001;
    int padding = 4;

    friend bool operator==(const SequenceSettings&, const SequenceSettings&) = default;
};

// The fields a settings save changes; the others keep their stored (or default) values.
struct SequenceSettingsChange
{
    std::optional<QString> prefix;
    std::optional<qint64> nextNumber;
    std::optional<int> padding;
};

// A business-wide counter that does not exist yet behaves as: the kind's default prefix, 1001, 4.
SequenceSettings defaultSequenceSettings(DocumentKind kind);

// The counter view: reads the business-wide counter of `kind`. Screens run it through a live query, so
// it follows every draw and save, and turn its rows into settings with sequenceSettingsFromRows().
SqlQuery sequenceSettingsQuery(DocumentKind kind);

// The settings in the rows of sequenceSettingsQuery(): each field of the first row, or its default when
// the field is NULL or there is no row.
SequenceSettings sequenceSettingsFromRows(DocumentKind kind, const Rows& rows);

// Reads the business-wide counter of `kind` once, with defaults as above. Fails when the database fails.
Result<SequenceSettings> readSequenceSettings(Adapter& adapter, DocumentKind kind);

// Creates the business-wide counter of `kind` owned by `businessId` with the given fields (defaults for
// the others), or changes only the given fields of the existing one; updated_at becomes now either way.
// Branch counters are never touched. Runs inside the caller's write job. Fails when the database fails.
Status applySequenceSettings(Executor& db, const QString& businessId, DocumentKind kind,
                             const SequenceSettingsChange& change);

// applySequenceSettings() as a write of its own.
Status updateSequenceSettings(Adapter& adapter, const QString& businessId, DocumentKind kind,
                              const SequenceSettingsChange& change);

} // namespace core::data

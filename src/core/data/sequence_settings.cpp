/*
 * Reads and writes document numbering settings, stored as one row per document kind in
 * sequence_counters and keyed by counterKey. Reading lays a found row over the kind's defaults
 * field by field. Writing is a single upsert that changes only the fields the change gives, run
 * inside a write transaction by updateSequenceSettings.
 */
#include "sequence_settings.h"

#include "core/clock.h"
#include "document_numbering.h"

namespace core::data {

namespace {

// These three overloads turn an absent optional into SQL NULL, which the upsert's COALESCE reads
// as "not given".
QJsonValue orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<qint64>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<int>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

SequenceSettings defaultSequenceSettings(DocumentKind kind)
{
    // A kind with no stored row starts numbering at 1001 with padding 4 and its default prefix.
    return {defaultDocumentPrefix(kind), 1001, 4};
}

SqlQuery sequenceSettingsQuery(DocumentKind kind)
{
    return {QStringLiteral("SELECT prefix, next_number, padding FROM sequence_counters WHERE id = ?"),
            {counterKey(kind)}};
}

SequenceSettings sequenceSettingsFromRows(DocumentKind kind, const Rows& rows)
{
    // Each column overrides its default only when it is not NULL, and for numbers only when it
    // converts. Example: next_number "abc" keeps 1001 while a stored prefix still applies. Each
    // conversion call resets `ok`, so reusing it is sound.
    SequenceSettings settings = defaultSequenceSettings(kind);
    if (rows.isEmpty())
        return settings;
    // Only the first row is read, since the query matches a single id.
    const Row& row = rows.first();
    bool ok = false;
    if (const QVariant prefix = row.value(u"prefix"); !prefix.isNull())
        settings.prefix = prefix.toString();
    if (const QVariant next = row.value(u"next_number"); !next.isNull()) {
        const qint64 number = next.toLongLong(&ok);
        if (ok)
            settings.nextNumber = number;
    }
    if (const QVariant padding = row.value(u"padding"); !padding.isNull()) {
        const int digits = padding.toInt(&ok);
        if (ok)
            settings.padding = digits;
    }
    return settings;
}

Result<SequenceSettings> readSequenceSettings(Adapter& adapter, DocumentKind kind)
{
    const SqlQuery query = sequenceSettingsQuery(kind);
    Result<Rows> rows = adapter.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    return sequenceSettingsFromRows(kind, *rows);
}

Status applySequenceSettings(Executor& db, const QString& businessId, DocumentKind kind,
                             const SequenceSettingsChange& change)
{
    // ?2..?4 are the given fields (NULL when not given), ?5..?7 the defaults for a new counter.
    const SequenceSettings defaults = defaultSequenceSettings(kind);
    // Example: a change giving only nextNumber 2000 for a kind with no row inserts the default
    // prefix and padding with next_number 2000. On an existing row only next_number and updated_at
    // change, and user_id keeps the value first written.
    Result<Rows> written = db.execute(
        QStringLiteral(
            "INSERT INTO sequence_counters (id, prefix, next_number, padding, updated_at, user_id) "
            "VALUES (?1, COALESCE(?2, ?5), COALESCE(?3, ?6), COALESCE(?4, ?7), ?8, ?9) "
            "ON CONFLICT (id) DO UPDATE SET prefix = COALESCE(?2, prefix), "
            "next_number = COALESCE(?3, next_number), padding = COALESCE(?4, padding), updated_at = ?8"),
        {counterKey(kind), orNull(change.prefix), orNull(change.nextNumber), orNull(change.padding),
         defaults.prefix, defaults.nextNumber, defaults.padding, Clock::timestamp(), businessId});
    return written ? Status() : Status(written.error());
}

Status updateSequenceSettings(Adapter& adapter, const QString& businessId, DocumentKind kind,
                              const SequenceSettingsChange& change)
{
    // The lambda captures by reference and runs during this call, and writeTransaction's Status is
    // returned unchanged.
    return adapter.writeTransaction(
        [&](Executor& db) { return applySequenceSettings(db, businessId, kind, change); });
}

} // namespace core::data

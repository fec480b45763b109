/*
 * Gives each lot of an item an identity built from its batch number, expiry date and MRP, and
 * finds or creates the matching item_batches row. batchIdentityKey normalises those details into
 * one text, and deterministicBatchId hashes that text into a version-5 UUID, so the same lot gets
 * the same id wherever it is recorded. positiveMrp is shared by the key, the stored MRP and
 * hasDetails, so all three agree on what counts as an MRP. findOrCreateBatch validates the dates,
 * scans the item's batches by key and inserts a row only when none matches.
 */
#include "batch_identity.h"

#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/record_id.h"

#include <QJsonValue>
#include <cmath>

namespace core::inventory {

namespace {

std::optional<double> positiveMrp(std::optional<double> mrp)
{
    if (!mrp || !std::isfinite(*mrp) || *mrp <= 0)
        return std::nullopt;
    // Missing, non-finite and non-positive values count as no MRP; any other value is rounded to
    // cents, so 12.3456 becomes 12.35.
    return std::round(*mrp * 100.0) / 100.0;
}

} // namespace

bool BatchDetails::hasDetails() const
{
    // Texts holding only spaces count as empty once trimmed.
    return !batchNumber.trimmed().isEmpty() || !expiryDate.trimmed().isEmpty() ||
           positiveMrp(mrp).has_value();
}

QUuid batchIdNamespace()
{
    // The value is fixed: changing it would change every deterministic id, and new ids would no
    // longer match ids already computed.
    return QUuid(QStringLiteral("6f0f3c1e-2b7a-4d52-9a58-0c4b8e1d7a33"));
}

QString batchIdentityKey(const QString& itemId, const QString& batchNumber, const QString& expiryDate,
                         std::optional<double> mrp)
{
    const std::optional<double> price = positiveMrp(mrp);
    // Example: item "i1", batch " AB12 ", expiry "2026-09-01T00:00" and MRP 49.999 give
    // "i1|ab12|2026-09-01|50.00"; without an MRP the last field is empty, as in
    // "i1|ab12|2026-09-01|".
    return QStringList{itemId, batchNumber.trimmed().toLower(), expiryDate.trimmed().left(10),
                       price ? QString::number(*price, 'f', 2) : QString()}
        .join(QLatin1Char('|'));
}

QString deterministicBatchId(const QString& identityKey)
{
    // createUuidV5 hashes the key within the namespace, so the same key always gives the same id
    // text.
    return QUuid::createUuidV5(batchIdNamespace(), identityKey).toString(QUuid::WithoutBraces);
}

QJsonValue storedBatchNumber(const QString& batchNumber)
{
    const QString trimmed = batchNumber.trimmed();
    // A blank number is stored as NULL rather than as an empty text.
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

QJsonValue storedBatchDate(const QString& date)
{
    const QString cut = date.trimmed().left(10);
    // The date is only cut here, not checked; findOrCreateBatch checks both dates before it
    // inserts.
    return cut.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(cut);
}

QJsonValue storedBatchMrp(std::optional<double> mrp)
{
    const std::optional<double> price = positiveMrp(mrp);
    return price ? QJsonValue(*price) : QJsonValue(QJsonValue::Null);
}

Result<FoundBatch> findOrCreateBatch(data::Executor& db, const QString& businessId, const QString& itemId,
                                     const BatchDetails& details, const QString& now)
{
    // A batch's dates are stored as YYYY-MM-DD and compared as dates; anything else is refused here, the
    // one door every new batch comes through.
    for (const QString* date : {&details.manufactureDate, &details.expiryDate}) {
        // Each date is trimmed and cut the same way it will be stored, and the first failing
        // date's error is returned before anything is read.
        if (Status valid = data::checkBusinessDate(date->trimmed().left(10), true); !valid)
            return valid.error();
    }
    const QString key = batchIdentityKey(itemId, details.batchNumber, details.expiryDate, details.mrp);
    // Ordering by creation time with rowid as tiebreak makes the first match repeatable when
    // several old rows share a key.
    Result<data::Rows> batches =
        db.getAll(QStringLiteral("SELECT id, batch_number, expiry_date, mrp FROM item_batches "
                                 "WHERE user_id = ? AND item_id = ? ORDER BY created_at, rowid"),
                  {businessId, itemId});
    if (!batches)
        return batches.error();
    for (const data::Row& row : *batches) {
        // The stored MRP goes through the same key function, so a stored 50 and a typed 49.999
        // both key as 50.00.
        const QVariant mrp = row.value(u"mrp");
        const std::optional<double> stored =
            mrp.isNull() ? std::nullopt : std::optional<double>(mrp.toDouble());
        if (batchIdentityKey(itemId, row.value(u"batch_number").toString(),
                             row.value(u"expiry_date").toString(), stored) == key)
            return FoundBatch{row.value(u"id").toString(), false};
    }

    // The deterministic id can exist without a key match: the lookup below is not limited to this
    // business, and correctBatch changes a batch's details but keeps its id. In that case a random
    // id is used.
    QString id = deterministicBatchId(key);
    Result<std::optional<data::Row>> taken =
        db.get(QStringLiteral("SELECT id FROM item_batches WHERE id = ?"), {id});
    if (!taken)
        return taken.error();
    if (*taken)
        id = data::newRecordId();
    // The values come from the same helpers that build the key, so a later scan keys this row the
    // same way.
    Result<data::Rows> inserted = db.execute(
        QStringLiteral("INSERT INTO item_batches (id, user_id, item_id, batch_number, manufacture_date, "
                       "expiry_date, mrp, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, businessId, itemId, storedBatchNumber(details.batchNumber),
         storedBatchDate(details.manufactureDate), storedBatchDate(details.expiryDate),
         storedBatchMrp(details.mrp), now, now});
    if (!inserted)
        return inserted.error();
    // created is true only on this path, telling the caller that a new row was added.
    return FoundBatch{id, true};
}

} // namespace core::inventory

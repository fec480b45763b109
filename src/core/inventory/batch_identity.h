#pragma once

#include "core/result.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace core::data {
class Executor;
}

namespace core::inventory {

// The details that name a lot of an item. Texts are taken as typed; the functions below trim and cut.
struct BatchDetails
{
    QString batchNumber;
    QString manufactureDate; // YYYY-MM-DD (only the first ten characters count), or empty
    QString expiryDate;      // YYYY-MM-DD (only the first ten characters count), or empty
    std::optional<double> mrp;

    // At least one of batch number, expiry date or an MRP above 0; a manufacture date alone is not enough.
    bool hasDetails() const;
};

// The fixed namespace of deterministic batch ids.
QUuid batchIdNamespace();

// The identity key: item id, batch number trimmed and lower-cased, the expiry date's first ten characters
// and the MRP with two decimals (empty when missing or not above 0), joined with '|'.
QString batchIdentityKey(const QString& itemId, const QString& batchNumber, const QString& expiryDate,
                         std::optional<double> mrp);

// The version-5 UUID of the identity key in the fixed namespace, lower-case without braces: two devices
// that receive the same lot compute the same id.
QString deterministicBatchId(const QString& identityKey);

// The stored forms: a trimmed batch number or NULL; a date's first ten characters or NULL; an MRP rounded
// to 2 decimals, NULL when not above 0.
QJsonValue storedBatchNumber(const QString& batchNumber);
QJsonValue storedBatchDate(const QString& date);
QJsonValue storedBatchMrp(std::optional<double> mrp);

struct FoundBatch
{
    QString id;
    bool created = false;
};

// The item's batch whose identity key matches the details (batches scanned in creation order, the first
// match wins), else a new batch: id = the deterministic id, or a random UUID when that id is taken;
// created_at = updated_at = `now`. The item must belong to the business (the caller has checked). Runs
// inside the caller's write job.
Result<FoundBatch> findOrCreateBatch(data::Executor& db, const QString& businessId, const QString& itemId,
                                     const BatchDetails& details, const QString& now);

} // namespace core::inventory

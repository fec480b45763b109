#pragma once

#include "adapter.h"
#include "record_history.h"
#include "sql_query.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace core::data {

// One history row as screens show it.
struct HistoryRecord
{
    QString id;
    QString recordId; // invoice_id, payment_id, transaction_id or item_id
    QString type;     // invoice_type, payment_type or transaction_type; empty for item history
    QString action;
    QString description;
    std::optional<QJsonObject> oldValues; // only when the stored text is a JSON object with keys
    std::optional<QJsonObject> newValues;
    QString userId;
    QString userName;
    QString createdAt;
    QString branchId; // item history only; empty for the main branch
    QString batchId;  // item history only
};

// An item_history row with the item's name and unit, for the recent stock changes list.
struct StockChange
{
    HistoryRecord entry;
    QString itemName;
    QString itemUnit;
};

// A document's trail (invoice_history of the record and type within the business), newest first; events
// written by one change share a timestamp and come newest-written first.
SqlQuery invoiceHistoryQuery(const QString& businessId, const QString& invoiceId, InvoiceHistoryType type);

// An item's trail within the business, newest first, as above.
SqlQuery itemHistoryQuery(const QString& businessId, const QString& itemId);

// The 100 newest stock_adjusted and updated rows of the business's item history, each with its item's
// name and unit; read with stockChanges().
SqlQuery recentStockChangesQuery(const QString& businessId);

// Stored old or new values, read leniently: the object when the value is JSON text of an object with at
// least one key; nothing for NULL, unreadable text, other JSON values and empty objects.
std::optional<QJsonObject> historyValues(const QVariant& stored);

// A row of any of the four history tables (missing columns read as empty).
HistoryRecord historyRecord(const Row& row);
QList<HistoryRecord> historyRecords(const Rows& rows);

// The rows of recentStockChangesQuery().
QList<StockChange> stockChanges(const Rows& rows);

// Runs a history query once and reads its rows. Fails when the database fails.
Result<QList<HistoryRecord>> loadHistory(Adapter& adapter, const SqlQuery& query);

} // namespace core::data

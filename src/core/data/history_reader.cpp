/*
 * Builds the queries for history trails and turns their rows into HistoryRecord values. Each query
 * limits rows to the business through user_id and orders them newest first, with rowid breaking
 * ties between rows that share a timestamp. historyRecord reads a row from any of the history
 * tables by checking which reference and type columns the row has. historyValues parses the stored
 * JSON values, and loadHistory runs a query through the adapter and maps its rows.
 */
#include "history_reader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace core::data {

namespace {

// A NULL column reads as an empty text instead of the text form of a null variant.
QString text(const Row& row, QStringView column)
{
    const QVariant value = row.value(column);
    return value.isNull() ? QString() : value.toString();
}

// The first of the columns the row has; the four tables name their reference and type differently.
QString firstText(const Row& row, std::initializer_list<QStringView> columns)
{
    for (QStringView column : columns) {
        if (row.contains(column))
            return text(row, column);
    }
    return {};
}

} // namespace

SqlQuery invoiceHistoryQuery(const QString& businessId, const QString& invoiceId, InvoiceHistoryType type)
{
    // The type is bound through historyTypeKey(), so the stored key text must match it. rowid DESC
    // puts the last-inserted of several same-timestamp rows first.
    return {QStringLiteral("SELECT * FROM invoice_history WHERE invoice_id = ? AND invoice_type = ? "
                           "AND user_id = ? ORDER BY created_at DESC, rowid DESC"),
            {invoiceId, historyTypeKey(type), businessId}};
}

SqlQuery itemHistoryQuery(const QString& businessId, const QString& itemId)
{
    return {QStringLiteral("SELECT * FROM item_history WHERE item_id = ? AND user_id = ? "
                           "ORDER BY created_at DESC, rowid DESC"),
            {itemId, businessId}};
}

SqlQuery recentStockChangesQuery(const QString& businessId)
{
    // The inner JOIN drops history rows whose item no longer exists in items.
    return {QStringLiteral("SELECT h.*, i.name AS item_name, i.unit AS item_unit FROM item_history h "
                           "JOIN items i ON i.id = h.item_id "
                           "WHERE h.user_id = ? AND h.action IN ('stock_adjusted', 'updated') "
                           "ORDER BY h.created_at DESC, h.rowid DESC LIMIT 100"),
            {businessId}};
}

std::optional<QJsonObject> historyValues(const QVariant& stored)
{
    // Only text values are parsed. NULL, numbers and blobs give nothing.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    // An empty object is treated the same as no values.
    if (error.error != QJsonParseError::NoError || !document.isObject() || document.object().isEmpty())
        return std::nullopt;
    return document.object();
}

HistoryRecord historyRecord(const Row& row)
{
    HistoryRecord record;
    record.id = text(row, u"id");
    // item_history has none of the type columns, so its records keep an empty type.
    record.recordId = firstText(row, {u"invoice_id", u"payment_id", u"transaction_id", u"item_id"});
    record.type = firstText(row, {u"invoice_type", u"payment_type", u"transaction_type"});
    record.action = text(row, u"action");
    record.description = text(row, u"description");
    record.oldValues = historyValues(row.value(u"old_values"));
    record.newValues = historyValues(row.value(u"new_values"));
    record.userId = text(row, u"user_id");
    record.userName = text(row, u"user_name");
    record.createdAt = text(row, u"created_at");
    record.branchId = text(row, u"branch_id");
    record.batchId = text(row, u"batch_id");
    return record;
}

QList<HistoryRecord> historyRecords(const Rows& rows)
{
    QList<HistoryRecord> records;
    records.reserve(rows.size());
    for (const Row& row : rows)
        records.append(historyRecord(row));
    return records;
}

QList<StockChange> stockChanges(const Rows& rows)
{
    QList<StockChange> changes;
    changes.reserve(rows.size());
    for (const Row& row : rows)
        changes.append({historyRecord(row), text(row, u"item_name"), text(row, u"item_unit")});
    return changes;
}

Result<QList<HistoryRecord>> loadHistory(Adapter& adapter, const SqlQuery& query)
{
    Result<Rows> rows = adapter.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    return historyRecords(*rows);
}

} // namespace core::data

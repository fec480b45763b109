/*
 * Writes append-only audit rows into four history tables. The three document writers share one
 * INSERT built by writeDocumentHistory, which differs only in the table, reference column and type
 * column. Item history has its own INSERT with extra branch and batch columns. Both build their
 * parameters as a new id and the record reference first, then the seven shared values from
 * commonValues, so placeholder order must match that array. Each write goes through the caller's
 * Executor and turns a failed Result into a Status.
 */
#include "record_history.h"

#include "adapter.h"
#include "core/clock.h"
#include "core/data/record_id.h"
#include "document_numbering.h"
#include "history_text.h"

#include <QJsonDocument>

namespace core::data {

namespace {

QJsonValue jsonText(const std::optional<QJsonObject>& values)
{
    if (!values)
        return QJsonValue::Null;
    // Compact output keeps the stored JSON text on one line with no extra whitespace.
    return QString::fromUtf8(QJsonDocument(*values).toJson(QJsonDocument::Compact));
}

QString newId()
{
    return data::newRecordId();
}

// The columns every history table shares, after `id` and the record reference.
QJsonArray commonValues(const identity::AuthorStamp& author, const HistoryEvent& event)
{
    // This order matches the columns action, description, old_values, new_values, user_id,
    // user_name, created_at in both INSERTs, so reordering here silently stores values in the
    // wrong columns. An empty event timestamp is replaced by the clock's current timestamp.
    return {event.action,
            event.description,
            jsonText(event.oldValues),
            jsonText(event.newValues),
            author.businessId,
            identity::authorName(author.userName, {}),
            event.at.isEmpty() ? Clock::timestamp() : event.at};
}

// `table`, `referenceColumn` and `typeColumn` are fixed names of this file.
Status writeDocumentHistory(Executor& db, const char* table, const char* referenceColumn,
                            const char* typeColumn, const QString& type, const identity::AuthorStamp& author,
                            const HistoryEvent& event)
{
    // Table and column names are spliced in with arg because placeholders cannot stand for
    // identifiers. The ten placeholders are id, reference, type, then the seven common values.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (id, %2, %3, action, description, old_values, new_values, user_id, "
                       "user_name, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(QLatin1String(table), QLatin1String(referenceColumn), QLatin1String(typeColumn));
    QJsonArray params = {newId(), event.recordId, type};
    for (const QJsonValue& value : commonValues(author, event))
        params.append(value);
    // The rows an INSERT returns are ignored; only success or the error is kept.
    Result<Rows> written = db.execute(sql, params);
    return written ? Status() : Status(written.error());
}

} // namespace

// Each enumerator maps to the word stored in the type column. Q_UNREACHABLE after the switch marks
// any value outside the enum as impossible.
QString historyTypeKey(InvoiceHistoryType type)
{
    switch (type) {
    case InvoiceHistoryType::Sale:
        return QStringLiteral("sale");
    case InvoiceHistoryType::Purchase:
        return QStringLiteral("purchase");
    case InvoiceHistoryType::Estimate:
        return QStringLiteral("estimate");
    case InvoiceHistoryType::CreditNote:
        return QStringLiteral("credit_note");
    case InvoiceHistoryType::PaymentIn:
        return QStringLiteral("payment_in");
    case InvoiceHistoryType::PaymentOut:
        return QStringLiteral("payment_out");
    }
    Q_UNREACHABLE();
}

QString historyTypeKey(PaymentHistoryType type)
{
    switch (type) {
    case PaymentHistoryType::PaymentIn:
        return QStringLiteral("payment_in");
    case PaymentHistoryType::PaymentOut:
        return QStringLiteral("payment_out");
    case PaymentHistoryType::Expense:
        return QStringLiteral("expense");
    }
    Q_UNREACHABLE();
}

QString historyTypeKey(TransactionHistoryType type)
{
    switch (type) {
    case TransactionHistoryType::Cash:
        return QStringLiteral("cash");
    case TransactionHistoryType::Bank:
        return QStringLiteral("bank");
    }
    Q_UNREACHABLE();
}

Status writeInvoiceHistory(Executor& db, const identity::AuthorStamp& author, InvoiceHistoryType type,
                           const HistoryEvent& event)
{
    return writeDocumentHistory(db, "invoice_history", "invoice_id", "invoice_type", historyTypeKey(type),
                                author, event);
}

Status writePaymentHistory(Executor& db, const identity::AuthorStamp& author, PaymentHistoryType type,
                           const HistoryEvent& event)
{
    return writeDocumentHistory(db, "payment_history", "payment_id", "payment_type", historyTypeKey(type),
                                author, event);
}

Status writeTransactionHistory(Executor& db, const identity::AuthorStamp& author, TransactionHistoryType type,
                               const HistoryEvent& event)
{
    return writeDocumentHistory(db, "transaction_history", "transaction_id", "transaction_type",
                                historyTypeKey(type), author, event);
}

Status writeItemHistory(Executor& db, const identity::AuthorStamp& author, const HistoryEvent& event,
                        const QString& activeBranchId, const QString& batchId)
{
    // numberingBranch decides from the business and the active branch which id is stored, and an
    // empty result becomes NULL below.
    const QString branchId = numberingBranch(author.businessId, activeBranchId);
    QJsonArray params = {newId(), event.recordId};
    for (const QJsonValue& value : commonValues(author, event))
        params.append(value);
    // Branch and batch follow the common values, matching the last two columns branch_id and
    // batch_id of the INSERT.
    params.append(branchId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(branchId));
    params.append(batchId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(batchId));
    Result<Rows> written = db.execute(
        QStringLiteral("INSERT INTO item_history (id, item_id, action, description, old_values, new_values, "
                       "user_id, user_name, created_at, branch_id, batch_id) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        params);
    return written ? Status() : Status(written.error());
}

Status replaceItemHistoryWithDeletion(Executor& db, const identity::AuthorStamp& author,
                                      const QString& itemId, const QString& activeBranchId, const QString& at)
{
    // The DELETE runs before the insert so the new deleted row is not removed with the old ones. A
    // failed DELETE returns before anything is written, and the caller's transaction then rolls
    // back.
    Result<Rows> removed = db.execute(QStringLiteral("DELETE FROM item_history WHERE item_id = ?"), {itemId});
    if (!removed)
        return removed.error();
    // Old and new values stay unset, so both JSON columns are NULL. No batch id is passed, so
    // batch_id is NULL.
    HistoryEvent deleted;
    deleted.recordId = itemId;
    deleted.action = QStringLiteral("deleted");
    deleted.description = history_text::itemDeleted();
    deleted.at = at;
    return writeItemHistory(db, author, deleted, activeBranchId);
}

} // namespace core::data

/*
 * Implements the cash page's create, delete, balance and list operations on top of the cash
 * ledger. Create and delete each run one adapter write job, and their failures return from the
 * job's lambda. Delete follows a fixed order: read the row, check it may go, trash it, write
 * history, then remove it and shift later balances. The two query builders return SQL plus
 * parameters, and readCashBalance runs the balance query.
 */
#include "cash_book.h"

#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/history_text.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/data/text_search.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_writer.h"
#include "ledger_row_deletion.h"

#include <QJsonObject>

namespace core::money {

// The date is checked before the write job opens, so a bad date starts no job. Any id the caller
// put in the entry is always replaced by a fresh one.
Result<QString> createCashTransaction(data::Adapter& adapter, const LedgerContext& context, CashEntry entry)
{
    if (const Status date = data::checkBusinessDate(entry.date); !date)
        return date.error();
    entry.id = data::newRecordId();
    QString id;
    // The lambda fills the captured id only when posting succeeds. A failed posting is returned as
    // the job's status, so no id is answered.
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        Result<QString> posted = postCashTransaction(tx, context, entry);
        if (!posted)
            return posted.error();
        id = *posted;
        return {};
    });
    if (!written)
        return written.error();
    return id;
}

Status deleteCashTransaction(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                             bool forGood)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        // Filtering on user_id as well as id makes another business's id look the same as a
        // missing one: NotFound.
        const auto row = tx.get(
            QStringLiteral(
                "SELECT type, amount, description FROM cash_transactions WHERE id = ? AND user_id = ?"),
            {id, organisationId});
        if (!row)
            return row.error();
        if (!*row)
            return Error::notFound(i18n::text(QStringLiteral("cashbank:errors.entryNotFound")));
        const Status mayGo = checkLedgerRowMayGo(tx, organisationId, id);
        if (!mayGo)
            return mayGo;

        // Trashing comes before removal so the trash can still read the row. Type, amount and
        // description were read above for the same reason: the history text needs them after the
        // row is gone.
        const auto trashed =
            safety::moveToTrash(tx, safety::TrashKind::CashTransaction, id, {context.author, forGood});
        if (!trashed)
            return trashed.error();

        const QString type = (*row)->value(u"type").toString();
        const double amount = (*row)->value(u"amount").toDouble();
        const Status history = data::writeTransactionHistory(
            tx, context.author, data::TransactionHistoryType::Cash,
            {id,
             QStringLiteral("deleted"),
             QStringLiteral("Deleted cash ") + type + QStringLiteral(" of ") +
                 data::history_text::number(amount),
             QJsonObject{{QStringLiteral("type"), type},
                         {QStringLiteral("amount"), amount},
                         {QStringLiteral("description"), (*row)->value(u"description").toString()}},
             std::nullopt,
             {}});
        if (!history)
            return history;
        // Removal runs last and also shifts the balances of later rows in the same scope.
        const Result<int> removed = removeCashTransactions(tx, organisationId, CashColumn::Id, id);
        return removed ? Status() : Status(removed.error());
    });
}

// A scope's balance is the balance of its newest row by created_at, because each row stores the
// running balance after it. For example, if the main cash's newest row holds 120 and branch B's
// newest holds 30, no branch gives 150 and branch B gives 30. SUM over no rows is NULL, and
// COALESCE turns it into 0, so one row always comes back.
data::SqlQuery cashBalanceQuery(const QString& organisationId, const QString& branchId)
{
    // The newest row of each scope; one scope when a branch is chosen.
    QString sql =
        QStringLiteral("SELECT COALESCE(SUM(balance), 0) AS balance FROM ("
                       "SELECT balance, ROW_NUMBER() OVER (PARTITION BY COALESCE(branch_id, user_id) "
                       "ORDER BY created_at DESC) AS newest FROM cash_transactions WHERE user_id = ?");
    QJsonArray params{organisationId};
    if (!branchId.isEmpty()) {
        sql += QStringLiteral(" AND COALESCE(branch_id, user_id) = ?");
        params.append(branchId);
    }
    sql += QStringLiteral(") WHERE newest = 1");
    return {sql, params};
}

// The inner query takes the 200 newest rows first. The search and type conditions are applied by
// the outer query, so they narrow only those 200 and not the whole ledger. Parameters are appended
// in placeholder order: business, optional branch, search values, then type.
data::SqlQuery cashEntriesQuery(const QString& organisationId, const CashFilter& filter)
{
    QString newest =
        QStringLiteral("SELECT c.*, COALESCE(b.name, '') AS branch_name FROM cash_transactions c "
                       "LEFT JOIN branches b ON b.id = c.branch_id AND b.user_id = c.user_id "
                       "WHERE c.user_id = ?");
    QJsonArray params{organisationId};
    if (!filter.branchId.isEmpty()) {
        newest += QStringLiteral(" AND COALESCE(c.branch_id, c.user_id) = ?");
        params.append(filter.branchId);
    }
    newest += QStringLiteral(" ORDER BY c.date DESC, c.created_at DESC LIMIT 200");

    QStringList conditions;
    // An empty search gives an empty condition, which adds no clause and no parameters.
    if (const data::SqlCondition search = data::containsAny(
            {QStringLiteral("description"), QStringLiteral("related_customer_name")}, filter.search);
        !search.sql.isEmpty()) {
        conditions << search.sql;
        for (const QJsonValue& value : search.params)
            params.append(value);
    }
    if (filter.type) {
        conditions << QStringLiteral("type = ?");
        params.append(cashTypeKey(*filter.type));
    }
    QString sql = QStringLiteral("SELECT * FROM (") + newest + QStringLiteral(")");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY date DESC, created_at DESC");
    return {sql, params};
}

Result<double> readCashBalance(data::Adapter& adapter, const QString& organisationId, const QString& branchId)
{
    const data::SqlQuery query = cashBalanceQuery(organisationId, branchId);
    const auto row = adapter.get(query.sql, query.params);
    if (!row)
        return row.error();
    // The query always returns a row; the 0.0 only covers a missing one.
    return *row ? (*row)->value(u"balance").toDouble() : 0.0;
}

} // namespace core::money

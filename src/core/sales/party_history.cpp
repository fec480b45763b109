/*
 * Builds a party's transaction history from one UNION ALL query over six document tables, each
 * branch tagged with a kind number, then walks the rows oldest first to accumulate a running
 * balance and flag overdue invoices, and reverses them so the newest comes first. The kind number
 * indexes both the label and the sign tables, so both must follow the order of the query's
 * branches.
 */
#include "party_history.h"

#include "core/data/adapter.h"

#include <algorithm>

namespace core::sales {

Result<QList<PartyHistoryRow>> partyTransactionHistory(data::Adapter& adapter, const QString& organisationId,
                                                       const QString& customerId, const QDate& today)
{
    // kind order, id, reference, amount, date, status, amount due, due date, created_at
    const auto rows = adapter.getAll(
        QStringLiteral(
            "SELECT 0 AS k, id, invoice_number AS ref, total AS amount, date, status, amount_due, due_date, "
            "created_at FROM sale_invoices WHERE customer_id = ? AND user_id = ? UNION ALL "
            "SELECT 1, id, invoice_number, total, date, status, amount_due, due_date, created_at "
            "FROM purchase_invoices WHERE customer_id = ? AND user_id = ? UNION ALL "
            "SELECT 2, id, COALESCE(NULLIF(reference_number, ''), receipt_number), amount, date, NULL, NULL, "
            "NULL, "
            "created_at FROM payment_ins WHERE customer_id = ? AND user_id = ? UNION ALL "
            "SELECT 3, id, COALESCE(NULLIF(reference_number, ''), payment_number), amount, date, NULL, NULL, "
            "NULL, "
            "created_at FROM payment_outs WHERE customer_id = ? AND user_id = ? UNION ALL "
            "SELECT 4, id, credit_note_number, total, date, NULL, NULL, NULL, created_at "
            "FROM credit_notes WHERE customer_id = ? AND user_id = ? UNION ALL "
            "SELECT 5, id, return_number, total, date, NULL, NULL, NULL, created_at "
            "FROM purchase_returns WHERE customer_id = ? AND user_id = ? "
            "ORDER BY date, k, created_at, id"),
        [&] {
            // Each of the six branches binds the party id and then the business id, so the pair is
            // appended six times in that order.
            QJsonArray params;
            for (int kind = 0; kind < 6; ++kind)
                params << customerId << organisationId;
            return params;
        }());
    if (!rows)
        return rows.error();

    static const char* const kinds[] = {"sale",        "purchase",    "payment-in",
                                        "payment-out", "credit-note", "purchase-return"};
    // Signs follow partyBalanceExpression, but no status is filtered out here, so cancelled
    // invoices move this balance too; a sale of 500 then a payment in of 200 give running balances
    // 500 and 300.
    static const int effects[] = {+1, -1, -1, +1, -1, +1};
    const QString todayText = today.toString(Qt::ISODate);
    QList<PartyHistoryRow> history;
    history.reserve(rows->size());
    double running = 0;
    for (const host::Row& row : *rows) {
        // Clamping keeps an unexpected kind value from indexing past the six-entry tables.
        const int k = std::clamp(row.value(u"k").toInt(), 0, 5);
        PartyHistoryRow entry;
        entry.kind = QString::fromLatin1(kinds[k]);
        entry.id = row.value(u"id").toString();
        entry.reference = row.value(u"ref").toString();
        entry.date = row.value(u"date").toString();
        entry.amount = row.value(u"amount").toDouble();
        running += effects[k] * entry.amount;
        entry.balance = running;
        // Only kinds 0 and 1, sale and purchase invoices, carry status, amount due and due date;
        // the other branches select NULL for them.
        if (k <= 1) {
            static const QStringList settled = {QStringLiteral("cancelled"), QStringLiteral("returned"),
                                                QStringLiteral("draft"), QStringLiteral("ordered")};
            const QString due = row.value(u"due_date").toString();
            // With no due date the document's own date is used, so an unpaid invoice without terms
            // is due on its day.
            const QString dueDate = due.isEmpty() ? entry.date : due;
            // ISO dates compare correctly as text; left(10) drops any time part, overdue starts
            // the day after the due date, and the 0.005 threshold ignores sub-cent remainders.
            entry.overdue = !settled.contains(row.value(u"status").toString()) &&
                            row.value(u"amount_due").toDouble() > 0.005 && !dueDate.isEmpty() &&
                            todayText > dueDate.left(10);
        }
        history.append(entry);
    }
    // Reversed only after the balances are computed, so each row's balance still covers the rows
    // dated before it.
    std::reverse(history.begin(), history.end());
    return history;
}

} // namespace core::sales

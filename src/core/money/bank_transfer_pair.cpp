/*
 * Finds the other half of a transfer between two accounts with one query. It reads the given bank
 * row to learn which half it is, then looks for the opposite type on a different account of the
 * same business. A match must have the same trimmed reference, date and amount, and must not be a
 * row that a document posted under its own id.
 */
#include "bank_transfer_pair.h"

#include "core/data/adapter.h"

namespace core::money {

Result<std::optional<host::Row>> transferPartner(data::Executor& db, const QString& organisationId,
                                                 const host::Row& row)
{
    const QString type = row.value(u"type").toString();
    const QString reference = row.value(u"reference_number").toString().trimmed();
    // Only a "transfer" row (the source half) or a "deposit" row (the destination half) with a
    // non-empty trimmed reference can be paired. Any other row answers an empty optional without
    // querying.
    const bool source = type == QLatin1String("transfer");
    if ((!source && type != QLatin1String("deposit")) || reference.isEmpty())
        return std::optional<host::Row>();
    // The source half is written first, its deposit right after it in the same write job.
    const QString order = source ? QStringLiteral("(p.created_at < ?) ASC, p.created_at ASC, p.id ASC")
                                 : QStringLiteral("(p.created_at > ?) ASC, p.created_at DESC, p.id DESC");
    // Parameters bind in placeholder order, so the row's created_at comes last for the ORDER BY
    // placeholder. For a transfer, a false comparison sorts as 0, so rows at or after it come
    // first, oldest first, and an older deposit is picked only when none exists. A deposit gets
    // the mirror: the newest at or before it, else the newest of the rest.
    return db.get(
        QStringLiteral(
            "SELECT p.* FROM bank_transactions p WHERE p.user_id = ? AND p.id <> ? AND p.type = ? "
            "AND p.account_id <> ? AND TRIM(p.reference_number) = ? AND p.date = ? "
            "AND ABS(p.amount - ?) < 0.0005 "
            "AND NOT EXISTS (SELECT 1 FROM payment_ins d WHERE d.id = p.id AND d.user_id = p.user_id) "
            "AND NOT EXISTS (SELECT 1 FROM payment_outs d WHERE d.id = p.id AND d.user_id = p.user_id) "
            "AND NOT EXISTS (SELECT 1 FROM expenses d WHERE d.id = p.id AND d.user_id = p.user_id) "
            "AND NOT EXISTS (SELECT 1 FROM cheques d WHERE d.id = p.id AND d.user_id = p.user_id) "
            "AND NOT EXISTS (SELECT 1 FROM loans d WHERE d.id = p.id AND d.user_id = p.user_id) "
            "AND NOT EXISTS (SELECT 1 FROM loan_payments d WHERE d.id = p.id AND d.user_id = p.user_id) "
            "ORDER BY ") +
            order + QStringLiteral(" LIMIT 1"),
        {organisationId, row.value(u"id").toString(),
         source ? QStringLiteral("deposit") : QStringLiteral("transfer"), row.value(u"account_id").toString(),
         reference, row.value(u"date").toString(), row.value(u"amount").toDouble(),
         row.value(u"created_at").toString()});
}

} // namespace core::money

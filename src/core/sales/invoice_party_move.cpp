/*
 * Moves the money attached to one sale invoice from its old party to a new one, inside the
 * caller's write job. moveInvoiceMoney first collects the ids of the invoice's payments in, the
 * refunds pointing at it and the received cheques matched to its cheque payments, then rewrites
 * the party columns of those documents and of the cash and bank rows that carry their ids or name
 * the invoice. Every statement is filtered by the business id, and the first failing statement's
 * error is returned without running the rest.
 */
#include "invoice_party_move.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/money/ledger_rows.h"

namespace core::sales {

namespace {

// "?, ?, ?" for `count` values (a lone NULL for none, which matches nothing).
QString placeholders(qsizetype count)
{
    // An empty list yields NULL so the SQL stays valid and matches no row: 0 ids give "IN (NULL)",
    // 3 give "IN (?, ?, ?)".
    if (count == 0)
        return QStringLiteral("NULL");
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

Status moveInvoiceMoney(data::Executor& tx, const QString& organisationId, const QString& invoiceId,
                        const QString& oldPartyId, const QString& newPartyId, const QString& newPartyName)
{
    // Equal ids, both empty included, mean nothing to move, so no statement runs at all.
    if (oldPartyId == newPartyId)
        return {};
    const QString now = Clock::timestamp();
    const QJsonValue oldParty = money::textOrNull(oldPartyId);
    const QJsonValue newParty = money::textOrNull(newPartyId);
    const QJsonValue newName = money::textOrNull(newPartyName);

    // What moves, read before the party changes (cheques are matched through the old party).
    auto idsOf = [&](const QString& sql, const QJsonArray& params) -> Result<QStringList> {
        const auto rows = tx.getAll(sql, params);
        if (!rows)
            return rows.error();
        QStringList ids;
        for (const host::Row& row : *rows)
            ids << row.value(u"id").toString();
        return ids;
    };
    // Order matters: cheques are found through the old party's customer_id, so all three id lists
    // are read before any UPDATE below changes the party columns.
    const Result<QStringList> payments =
        idsOf(QStringLiteral("SELECT id FROM payment_ins WHERE invoice_id = ? AND user_id = ?"),
              {invoiceId, organisationId});
    if (!payments)
        return payments.error();
    const Result<QStringList> refunds =
        idsOf(QStringLiteral("SELECT id FROM payment_outs WHERE refunded_invoice_id = ? AND user_id = ?"),
              {invoiceId, organisationId});
    if (!refunds)
        return refunds.error();
    // A cheque matches by trimmed number against the invoice's cheque-mode payments with a
    // non-blank number; `IS ?` rather than `= ?` lets a NULL old party still match, and COALESCE
    // keeps cheques with no status in the result.
    const Result<QStringList> cheques = idsOf(
        QStringLiteral("SELECT c.id FROM cheques c WHERE c.user_id = ? AND c.type = 'received' "
                       "AND c.customer_id IS ? AND COALESCE(c.status, '') NOT IN ('cancelled', 'bounced') "
                       "AND TRIM(c.cheque_number) IN (SELECT TRIM(p.cheque_number) FROM payment_ins p "
                       "WHERE p.invoice_id = ? AND p.user_id = ? AND p.payment_mode = 'cheque' "
                       "AND TRIM(COALESCE(p.cheque_number, '')) <> '')"),
        {organisationId, oldParty, invoiceId, organisationId});
    if (!cheques)
        return cheques.error();

    // Appends the ids after the fixed values and expands %1 into one placeholder per id, so the
    // fixed `?` markers must come before `IN (%1)` in the SQL; params is a copy, so each call
    // starts from the same fixed values.
    auto run = [&](const QString& sql, QJsonArray params, const QStringList& ids) -> Status {
        for (const QString& id : ids)
            params.append(id);
        const auto done = tx.execute(sql.arg(placeholders(ids.size())), params);
        return done ? Status() : Status(done.error());
    };
    // One SET and WHERE tail shared by cheques, payments in and payments out, bound with
    // documentValues in that order.
    const QString documents = QStringLiteral(" SET customer_id = ?, customer_name = ?, updated_at = ? "
                                             "WHERE user_id = ? AND id IN (%1)");
    const QJsonArray documentValues{newParty, newName, now, organisationId};
    if (Status done = run(QStringLiteral("UPDATE cheques") + documents, documentValues, *cheques); !done)
        return done;
    if (Status done = run(QStringLiteral("UPDATE payment_ins") + documents, documentValues, *payments); !done)
        return done;
    if (Status done = run(QStringLiteral("UPDATE payment_outs") + documents, documentValues, *refunds); !done)
        return done;

    // Their cash and bank rows (a payment's and a refund's carry its id, a cleared cheque's the cheque's),
    // and any other row naming the invoice and the old party.
    const QStringList ledgerIds = *payments + *refunds + *cheques;
    // `related_customer_id IS ?` leaves rows already naming some other party untouched; with an
    // empty id list the IN clause becomes IN (NULL) and only rows naming the invoice are moved.
    for (const char* table : {"cash_transactions", "bank_transactions"}) {
        const QString sql = QStringLiteral("UPDATE ") + QLatin1String(table) +
                            QStringLiteral(" SET related_customer_id = ?, related_customer_name = ? "
                                           "WHERE user_id = ? AND related_customer_id IS ? "
                                           "AND (related_invoice_id = ? OR id IN (%1))");
        if (Status done = run(sql, {newParty, newName, organisationId, oldParty, invoiceId}, ledgerIds);
            !done)
            return done;
    }
    return {};
}

} // namespace core::sales

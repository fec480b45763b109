/*
 * Returns a sale invoice inside one write job. returnInvoice requires a reason and marks the
 * invoice returned through setInvoiceStatus. It then optionally records a cash refund of what was
 * paid, and, unless restock is set, writes off the stock of each non-service line. recordRefund
 * works on the same executor: it reads the stored invoice, inserts a payment out, moves the
 * party's balance, posts a cash-out row and writes invoice and payment history. A failure at any
 * step therefore rolls back the whole return, status change included.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/history_text.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/inventory/item_operations.h"
#include "core/money/cash_ledger.h"
#include "core/money/ledger_rows.h"
#include "core/money/money.h"
#include "party_balance.h"
#include "sale_invoices.h"

#include <QJsonObject>

// The return of a sale invoice: the status change, the refund and the write-offs, in one write job.

namespace core::sales {

namespace {

using money::textOrNull;

// The refund of a returned invoice: a cash payment out to the party of what was paid. The payment out
// (refunded_invoice_id) and its cash row (related_invoice_id) name the invoice, so deleting the invoice
// takes the refund back with it.
Status recordRefund(data::Executor& tx, const SaleContext& context, const QString& invoiceId)
{
    // The invoice is read again by id and business, so an id from another business reads as no
    // row.
    const QString& organisationId = context.organisationId();
    const auto stored =
        tx.get(QStringLiteral("SELECT invoice_number, customer_id, customer_name, amount_paid "
                              "FROM sale_invoices WHERE id = ? AND user_id = ?"),
               {invoiceId, organisationId});
    // A database error passes through unchanged; a missing row becomes NotFound with the invoice
    // message.
    if (!stored)
        return stored.error();
    if (!*stored)
        return Error::notFound(i18n::text(QStringLiteral("sales:invoices.errors.notFound")));
    // The stored amount is in the currency's unit already; rounding to thousandths only drops binary noise.
    const money::MinorUnit finest{3};
    // Example: an amount_paid of 0.0004 rounds to 0.000, gives 0 thousandths and records no
    // refund; 12.5 gives 12500 thousandths and refunds 12.5.
    const double amount = money::roundMoney((*stored)->value(u"amount_paid").toDouble(), finest);
    if (money::toMinor(amount, finest) <= 0)
        return {};
    const QString party = (*stored)->value(u"customer_id").toString();
    const QString partyName = (*stored)->value(u"customer_name").toString();
    const QString invoiceNumber = (*stored)->value(u"invoice_number").toString();
    // The payment number is "REF-" followed by the current UTC time in milliseconds since the
    // epoch.
    const QString number = QStringLiteral("REF-") + QString::number(Clock::nowUtc().toMSecsSinceEpoch());
    const QString id = data::newRecordId();
    const QString today = Clock::today().toString(Qt::ISODate);
    const QString now = Clock::timestamp();
    const std::optional<QString> branch = context.branch();
    // The payment's branch is stored as NULL when the context has no branch. The mode is always
    // cash, and the notes name the invoice number.
    const auto inserted = tx.execute(
        QStringLiteral(
            "INSERT INTO payment_outs (id, user_id, payment_number, customer_id, customer_name, date, "
            "amount, payment_mode, notes, branch_id, refunded_invoice_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 'cash', ?, ?, ?, ?, ?)"),
        {id, organisationId, number, textOrNull(party), textOrNull(partyName), today, amount,
         QString(QStringLiteral("Refund for ") + invoiceNumber),
         branch ? QJsonValue(*branch) : QJsonValue(QJsonValue::Null), invoiceId, now, now});
    if (!inserted)
        return inserted.error();
    // A walk-in sale has no party id and moves no balance. Otherwise the party's balance moves by
    // +amount, the opposite sign of the -amount applied when a payment in is recorded with a new
    // invoice.
    if (!party.isEmpty()) {
        if (const Status moved = updateCustomerBalance(tx, organisationId, party, amount); !moved)
            return moved;
    }
    // The cash row reuses the payment out's id. Its relatedInvoiceId is the column deleteInvoice
    // uses to remove an invoice's cash rows.
    money::CashEntry entry;
    entry.id = id;
    entry.date = today;
    entry.type = money::CashType::Out;
    entry.amount = amount;
    entry.description = QStringLiteral("Payment ") + number + QStringLiteral(" to ") + partyName;
    entry.category = QStringLiteral("Supplier Payment");
    entry.relatedCustomerId = party;
    entry.relatedCustomerName = partyName;
    entry.relatedInvoiceId = invoiceId;
    entry.relatedInvoiceNumber = invoiceNumber;
    const Result<QString> posted = money::postCashTransaction(tx, context.ledger(), entry);
    if (!posted)
        return posted.error();
    // These values are shared by both history entries; the payment history copy adds the mode.
    const QJsonObject values{{QStringLiteral("amount"), amount},
                             {QStringLiteral("supplier"), partyName},
                             {QStringLiteral("invoice"), invoiceNumber}};
    if (const Status history =
            data::writeInvoiceHistory(tx, context.author, data::InvoiceHistoryType::PaymentOut,
                                      {id, QStringLiteral("created"),
                                       QStringLiteral("Made payment ") + number, std::nullopt, values, now});
        !history)
        return history;
    QJsonObject paymentValues = values;
    paymentValues.insert(QStringLiteral("mode"), QStringLiteral("cash"));
    return data::writePaymentHistory(tx, context.author, data::PaymentHistoryType::PaymentOut,
                                     {id, QStringLiteral("created"),
                                      QStringLiteral("Made payment ") + number + QStringLiteral(" - ") +
                                          data::history_text::number(amount),
                                      std::nullopt, paymentValues, now});
}

} // namespace

Status returnInvoice(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     const ReturnOptions& options)
{
    // A blank or whitespace-only reason is refused before any write job opens.
    if (options.reason.trimmed().isEmpty())
        return Error::invalid(i18n::text(QStringLiteral("sales:invoices.errors.returnReason")));
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        // The status change refuses an invoice already returned or cancelled inside this job, so two
        // returns at once cannot both pass it and refund twice.
        if (const Status returned =
                setInvoiceStatus(tx, context, id, QStringLiteral("returned"), options.reason);
            !returned)
            return returned;
        // Without a refund, the money already paid stays recorded against the invoice.
        if (options.refund) {
            if (const Status refunded = recordRefund(tx, context, id); !refunded)
                return refunded;
        }
        // With restock set, the job ends after the status change and the refund, and no stock is
        // written off here.
        if (options.restock)
            return {};
        // Only lines whose item is one of the business's items and is not a service are read, in
        // stored order. Lines with no item drop out through the IN clause.
        const auto lines = tx.getAll(
            QStringLiteral(
                "SELECT item_id, batch_id, quantity FROM sale_invoice_items WHERE invoice_id = ? AND "
                "user_id = ? AND item_id IN (SELECT id FROM items WHERE user_id = ? AND "
                "COALESCE(type, '') <> 'service') ORDER BY rowid"),
            {id, organisationId, organisationId});
        if (!lines)
            return lines.error();
        // An empty branch is passed when the context has none.
        const inventory::InventoryContext inventoryContext{context.author,
                                                           context.branch().value_or(QString())};
        for (const host::Row& line : *lines) {
            // A write job of its own, run inside this one: it commits or rolls back with the return.
            const Result<double> adjusted = inventory::adjustStock(
                adapter, inventoryContext, line.value(u"item_id").toString(),
                -line.value(u"quantity").toDouble(), QStringLiteral("return_write_off"),
                line.value(u"batch_id").toString());
            // The first failed write-off aborts the whole return, status and refund included.
            if (!adjusted)
                return adjusted.error();
        }
        return {};
    });
}

} // namespace core::sales

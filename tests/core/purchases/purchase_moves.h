/*
 * Builds one random purchase operation per call for the books tests and reports what it tried, the
 * operation's status and which refusals are acceptable. Each public move finds its target by
 * querying purchase_invoices with SQL fragments from open() and partly(), limited to the setup's
 * business, then calls a core::purchases operation through the shared adapter and context. All
 * randomness goes through the injected pick, so the same sequence of answers over the same
 * database gives the same moves. The caller runs a move, then passes the result to
 * unexpectedRefusal to decide whether a success or an error is a fault.
 */
#pragma once

#include "core/data/adapter.h"
#include "core/inventory/stock_formula.h"
#include "core/money/bank_ledger.h"
#include "core/purchases/close_rest.h"
#include "core/purchases/purchase_operations.h"
#include "core/purchases/purchase_payments.h"
#include "support/test_support.h"

#include <QStringList>
#include <cmath>
#include <functional>

// Random purchase operations for the randomized books tests (the purchase-only one and the books test of
// the whole shop): purchases with payments at creation (with and without batches), receipts in several
// batches with bonuses and price changes, partial receipts, closing the rest, edits, cancels, deletes,
// later payments and refusals. Each move picks its purchase itself and answers what it did; a move that
// found nothing to work on answers an empty description.
class PurchaseMoves
{
public:
    // Result of one move. A default-constructed Move has an empty what and a default, successful
    // outcome, which is what the moves answer when no purchase qualifies.
    struct Move
    {
        QString what;            // empty: nothing to do
        core::Status outcome;    // the operation's answer
        bool mustRefuse = false; // the operation had to be refused
        // A refusal other than an overdraft (insufficient balance) is a fault of this move.
        bool onlyOverdraftRefuses = false;
    };

    // Inputs shared by every move. The adapter and db are not owned and must outlive the
    // PurchaseMoves. suppliers and items must not be empty, because any() and suppliers.first()
    // index into them.
    struct Setup
    {
        core::data::Adapter* adapter = nullptr;
        host::Database* db = nullptr;
        core::purchases::PurchaseContext context;
        QStringList suppliers;
        QStringList items;
        QString bankAccount;
        QString date; // the purchases' date
        // Whether an edit may move a purchase that has payments to another supplier (its payments stay
        // with the first supplier today, so the books check refuses it).
        bool movePaidPurchases = false;
    };

    // `pick(n)` answers a random whole number from 0 to n - 1.
    PurchaseMoves(Setup setup, std::function<int(int)> pick) : m_s(std::move(setup)), m_pick(std::move(pick))
    {
    }

    Move create()
    {
        core::purchases::PurchaseHeaderInput header = header_(any(m_s.suppliers));
        // kind picks the shape: 0 draft, 1 plain order, 2 ordered and paid in full (status becomes
        // paid), 3 ordered with a part payment, 4 received at once.
        const int kind = pick(5);
        header.status = kind == 0   ? QStringLiteral("draft")
                        : kind == 4 ? QStringLiteral("received")
                                    : QStringLiteral("ordered");
        // One purchase in three gets a bill discount; money(5) gives 0.25 to 5.00 in quarter
        // steps.
        header.discountAmount = pick(3) == 0 ? money(5) : 0;
        const QList<core::purchases::PurchaseLineInput> purchaseLines = lines();
        if (kind == 2 || kind == 3) {
            header.initialPaymentStatus = kind == 2 ? QStringLiteral("paid") : QStringLiteral("partial");
            header.status = kind == 2 ? QStringLiteral("paid") : header.status;
            // A part payment stays below the total: the lines after their discounts, less the bill discount
            // and a cent for rounding (tax only adds).
            double least = -header.discountAmount - 0.01;
            for (const core::purchases::PurchaseLineInput& line : purchaseLines)
                least += line.quantity * line.unitPrice * (1 - line.discountPercent / 100.0);
            header.initialAmountPaid = std::max(0.0, std::min(money(30), std::floor(least * 100) / 100));
            // A part payment that came out as zero is sent as unpaid rather than as a partial
            // payment of nothing.
            if (kind == 3 && header.initialAmountPaid <= 0)
                header.initialPaymentStatus = QStringLiteral("unpaid");
            header.initialPaymentMode = pick(2) == 0 ? QStringLiteral("cash") : QStringLiteral("bank");
            // The bank account is set even for cash, so a bank payment always has an account to
            // draw on.
            header.initialBankAccountId = m_s.bankAccount;
        }
        Move move;
        move.what = QStringLiteral("create purchase %1/%2").arg(header.status, header.initialPaymentStatus);
        const auto created = core::purchases::createOrder(*m_s.adapter, m_s.context, header, purchaseLines);
        move.outcome = created ? core::Status() : core::Status(created.error());
        // Every shape built above is one creation should accept, so only a lack of funds for the
        // initial payment is a tolerated refusal.
        move.onlyOverdraftRefuses = true;
        return move;
    }

    Move receive()
    {
        // Open purchases that were never received, or that have a line still short of its
        // quantity.
        const QStringList candidates = purchases(open() + QStringLiteral(" AND (p.received_at IS NULL OR ") +
                                                 partly() + QLatin1Char(')'));
        if (candidates.isEmpty())
            return {};
        const QString id = any(candidates);
        core::purchases::StatusOptions options;
        // The plan may come back empty when every line was skipped or nothing remains.
        options.receipt = plan(id);
        Move move;
        move.what = QStringLiteral("receive %1 lines of purchase %2").arg(options.receipt->size()).arg(id);
        const auto booked = core::purchases::updateInvoiceStatus(*m_s.adapter, m_s.context, id,
                                                                 QStringLiteral("received"), options);
        move.outcome = booked ? core::Status() : core::Status(booked.error());
        // Receiving with an empty plan must be refused; with lines, any refusal is tolerated
        // because onlyOverdraftRefuses stays false.
        move.mustRefuse = options.receipt->isEmpty();
        return move;
    }

    Move closeRest()
    {
        // Only open purchases with at least one partly received line have a rest to close.
        const QStringList candidates = purchases(open() + QStringLiteral(" AND ") + partly());
        if (candidates.isEmpty())
            return {};
        const QString id = any(candidates);
        // mustRefuse and onlyOverdraftRefuses stay false, so unexpectedRefusal accepts any refusal
        // here and any success.
        return {QStringLiteral("close the rest of purchase %1").arg(id),
                core::purchases::closeRest(*m_s.adapter, m_s.context, id)};
    }

    Move edit()
    {
        // Any purchase of the business, whatever its status.
        const QStringList candidates = purchases(QStringLiteral("1 = 1"));
        if (candidates.isEmpty())
            return {};
        const QString id = any(candidates);
        // A purchase with a partly received line is waiting for the rest of its goods; editing it
        // must be refused.
        const bool waiting =
            !purchases(QStringLiteral("p.id = '") + id + QStringLiteral("' AND ") + partly()).isEmpty();
        const host::Row stored = purchase(id);
        const bool paid =
            !query(QStringLiteral("SELECT 1 FROM payment_outs WHERE invoice_id = ? LIMIT 1"), {id}).isEmpty();
        // The supplier is stored in the customer_id column.
        const QString supplier = stored.value(u"customer_id").toString();
        // The edit keeps the stored status and invoice number but replaces every line with fresh
        // random ones; discount and payment fields are left at their defaults.
        core::purchases::PurchaseHeaderInput header =
            header_(paid && !m_s.movePaidPurchases ? supplier : any(m_s.suppliers),
                    stored.value(u"status").toString());
        header.invoiceNumber = stored.value(u"invoice_number").toString();
        Move move;
        move.what = QStringLiteral("edit purchase %1").arg(id);
        move.outcome = core::purchases::updateInvoice(*m_s.adapter, m_s.context, id, header, lines());
        move.mustRefuse = waiting;
        return move;
    }

    Move cancelOrDelete()
    {
        const QStringList candidates = purchases(QStringLiteral("1 = 1"));
        if (candidates.isEmpty())
            return {};
        const QString id = any(candidates);
        // Even odds between cancelling and deleting; any refusal of either is tolerated.
        if (pick(2) == 0) {
            const auto done = core::purchases::updateInvoiceStatus(*m_s.adapter, m_s.context, id,
                                                                   QStringLiteral("cancelled"));
            return {QStringLiteral("cancel purchase %1").arg(id),
                    done ? core::Status() : core::Status(done.error())};
        }
        return {QStringLiteral("delete purchase %1").arg(id),
                core::purchases::deleteInvoice(*m_s.adapter, m_s.context, id)};
    }

    Move pay()
    {
        // Open purchases still owing at least a cent.
        const QStringList candidates = purchases(open() + QStringLiteral(" AND p.amount_due > 0.005"));
        if (candidates.isEmpty())
            return {};
        // Pays a random 0.25 to 40.00, so the amount may exceed what is due.
        core::purchases::PurchasePaymentInput payment{any(candidates), money(40)};
        payment.mode = pick(2) == 0 ? QStringLiteral("cash") : QStringLiteral("bank");
        payment.bankAccountId = m_s.bankAccount;
        // Read before paying, so the description and the check below see the due amount as it was.
        const double due = purchase(payment.purchaseId).value(u"amount_due").toDouble();
        Move move;
        move.what = QStringLiteral("pay %1 by %2 for purchase %3 with %4 due")
                        .arg(payment.amount)
                        .arg(payment.mode, payment.purchaseId)
                        .arg(due);
        const auto paid = core::purchases::recordPurchasePayment(*m_s.adapter, m_s.context, payment);
        move.outcome = paid ? core::Status() : core::Status(paid.error());
        // Never more than is due.
        move.mustRefuse = std::llround(payment.amount * 100) > std::llround(due * 100);
        // A payment within the due amount may only fail for lack of funds.
        move.onlyOverdraftRefuses = !move.mustRefuse;
        return move;
    }

    // Operations that must be refused: a cheque at creation, closing what is not open.
    Move refusal()
    {
        Move move;
        move.mustRefuse = true;
        // Purchases that were received and have no line left short, so nothing remains to close.
        const QStringList received =
            purchases(QStringLiteral("p.received_at IS NOT NULL AND NOT ") + partly());
        // Falls back to the cheque case when no such purchase exists.
        if (pick(2) == 0 || received.isEmpty()) {
            core::purchases::PurchaseHeaderInput header =
                header_(m_s.suppliers.first(), QStringLiteral("paid"));
            header.initialPaymentStatus = QStringLiteral("paid");
            header.initialPaymentMode = QStringLiteral("cheque");
            move.what = QStringLiteral("refuse a purchase paid by cheque");
            const auto created = core::purchases::createOrder(*m_s.adapter, m_s.context, header, lines());
            move.outcome = created ? core::Status() : core::Status(created.error());
        } else {
            move.what = QStringLiteral("refuse closing a closed purchase");
            // Closing the rest of a fully received purchase must be refused.
            move.outcome = core::purchases::closeRest(*m_s.adapter, m_s.context, any(received));
        }
        return move;
    }

    // Whether a refusal of `move` is one it may meet (empty) or why not.
    static QString unexpectedRefusal(const Move& move)
    {
        // A success is a fault only for a move that had to be refused.
        if (move.outcome.ok())
            return move.mustRefuse ? QStringLiteral("was not refused") : QString();
        // A refused move with onlyOverdraftRefuses false passes whatever the reason.
        if (move.onlyOverdraftRefuses && !core::money::isInsufficientBalance(move.outcome.error()))
            return QStringLiteral("refused for another reason than an overdraft: ") + move.outcome.message();
        return {};
    }

private:
    // n <= 0 answers 0 without asking m_pick, so the picker never gets an empty range.
    int pick(int n) { return n <= 0 ? 0 : m_pick(n); }
    // Answers a uniform element; the list must not be empty.
    const QString& any(const QStringList& list) { return list.at(pick(int(list.size()))); }
    // Quarter steps from 0.25 to max, never zero. Example: max 20 makes pick(80) give 0..79, so
    // (1..80) / 4 = 0.25..20.00.
    double money(int max) { return (1 + pick(max * 4)) / 4.0; }

    host::Rows query(const QString& sql, const QJsonArray& params)
    {
        // Lookups go straight to the setup's db rather than through the adapter.
        return support::mustQuery(*m_s.db, sql, params);
    }

    host::Row purchase(const QString& id)
    {
        // Answers an empty Row when no purchase has that id, so its values read as null.
        return query(QStringLiteral("SELECT * FROM purchase_invoices WHERE id = ?"), {id}).value(0);
    }

    // True when a line has a recorded received quantity more than 0.0005 below its ordered
    // quantity; lines with no recorded quantity do not count. It refers to alias p, so it works
    // only inside purchases().
    static QString partly()
    {
        return QStringLiteral("EXISTS (SELECT 1 FROM purchase_invoice_items l WHERE l.invoice_id = p.id "
                              "AND l.received_quantity IS NOT NULL AND l.received_quantity < l.quantity "
                              "- 0.0005)");
    }
    static QString open() { return QStringLiteral("p.status NOT IN ('cancelled', 'returned')"); }

    // The condition is spliced in as SQL text and must use alias p. Ordering by rowid keeps the
    // candidate list stable, so the same pick answers choose the same purchase.
    QStringList purchases(const QString& condition)
    {
        QStringList ids;
        for (const host::Row& row :
             query(QStringLiteral("SELECT p.id FROM purchase_invoices p WHERE p.user_id = ? AND ") +
                       condition + QStringLiteral(" ORDER BY p.rowid"),
                   {m_s.context.businessId()}))
            ids << row.value(u"id").toString();
        return ids;
    }

    core::purchases::PurchaseHeaderInput header_(const QString& supplier,
                                                 const QString& status = QStringLiteral("ordered"))
    {
        core::purchases::PurchaseHeaderInput input;
        input.supplierId = supplier;
        input.date = m_s.date;
        input.status = status;
        return input;
    }

    // Both tables include an empty entry, so a line or part may get no batch number or expiry, and
    // two batch numbers differ only in letter case.
    QString batchNumber() { return kBatchNumbers.at(pick(int(kBatchNumbers.size()))); }
    QString expiry() { return kExpiries.at(pick(int(kExpiries.size()))); }

    // One to three lines; about half without any batch details.
    QList<core::purchases::PurchaseLineInput> lines()
    {
        QList<core::purchases::PurchaseLineInput> lines;
        // Decided once per call, so all lines of one purchase either carry batch details or none
        // do.
        const bool batches = pick(2) == 0;
        // One to three lines; the same item may appear more than once.
        for (int n = 1 + pick(3); n > 0; --n) {
            core::purchases::PurchaseLineInput line;
            line.itemId = any(m_s.items);
            line.itemName = QStringLiteral("Item ") + line.itemId.left(4);
            line.quantity = 1 + pick(12);
            line.unitPrice = money(20);
            if (batches) {
                line.batchNumber = batchNumber();
                line.expiryDate = expiry();
            }
            // One line in three may get a 0 to 19 percent discount; 0 is possible even then.
            line.discountPercent = pick(3) == 0 ? pick(20) : 0;
            line.taxPercent = pick(2) == 0 ? 5 : 0;
            // One line in four gets a bonus of 1 to 3 units.
            line.bonusQuantity = pick(4) == 0 ? 1 + pick(3) : 0;
            lines << line;
        }
        return lines;
    }

    // A receipt plan for what is still to come: some lines left out, some split over batches, repriced or
    // with a bonus.
    core::purchases::ReceiptPlan plan(const QString& id)
    {
        core::purchases::ReceiptPlan plan;
        // Before the first receipt nothing counts as received, whatever received_quantity holds.
        const bool received = !purchase(id).value(u"received_at").isNull();
        for (const host::Row& line :
             query(QStringLiteral("SELECT * FROM purchase_invoice_items WHERE invoice_id = ? ORDER BY rowid"),
                   {id})) {
            const QVariant rq = line.value(u"received_quantity");
            const double so =
                received ? (rq.isNull() ? line.value(u"quantity").toDouble() : rq.toDouble()) : 0;
            double remaining = line.value(u"quantity").toDouble() - so;
            // Lines with nothing left are skipped, and one line in four is left out at random.
            if (remaining <= 0.0005 || pick(4) == 0)
                continue;
            core::purchases::ReceiptPlanLine planLine{line.value(u"id").toString(), {}};
            // One or two parts per line, stopping early once nothing remains.
            for (int parts = 1 + pick(2); parts > 0 && remaining > 0.0005; --parts) {
                core::purchases::ReceiptPart part;
                part.quantity =
                    parts == 1 && pick(2) == 0 ? remaining : std::max(1.0, std::floor(remaining / 2));
                part.quantity = std::min(part.quantity, remaining);
                remaining -= part.quantity;
                part.batchNumber = batchNumber();
                part.expiryDate = expiry();
                // One part in four is repriced, and one in four brings a single bonus unit.
                if (pick(4) == 0)
                    part.unitPrice = money(20);
                part.bonusQuantity = pick(4) == 0 ? 1 : 0;
                planLine.parts << part;
            }
            plan << planLine;
        }
        return plan;
    }

    static inline const QStringList kBatchNumbers{QString(), QStringLiteral("L1"), QStringLiteral("L2"),
                                                  QStringLiteral("l2"), QStringLiteral("L3")};
    static inline const QStringList kExpiries{QString(), QStringLiteral("2027-03-31"),
                                              QStringLiteral("2028-01-31")};

    // A private copy of the setup; the pointers inside it are shared.
    Setup m_s;
    std::function<int(int)> m_pick;
};

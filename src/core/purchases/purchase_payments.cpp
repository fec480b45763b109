/*
 * Records, applies and removes payments made to a purchase's supplier. checkPayment validates the
 * input before any write. insertPayment then draws the payment number, inserts the payment_outs
 * row and posts it: either a cash or bank ledger row that shares the payment's id, or a pending
 * issued cheque. recordInitialPayment runs inside the caller's write and adds only a purchase
 * history row. recordPurchasePayment opens its own write job, also moves the purchase's paid and
 * due amounts and status, writes invoice and payment history and recomputes the supplier's
 * balance. removePaymentOut and deletePurchasePayments find the ledger rows through that shared
 * payment id.
 */
#include "purchase_payments.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/document_numbering.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/money/bank_ledger.h"
#include "core/money/cash_ledger.h"
#include "core/money/cheques.h"
#include "core/money/business_minor_unit.h"
#include "core/money/money.h"
#include "core/money/money_bound.h"
#include "core/sales/party_balance.h"
#include "purchase_effects.h"
#include "purchase_text.h"

#include <QJsonObject>
#include <cmath>

namespace core::purchases {

namespace {

// Empty text becomes JSON null, so optional columns store NULL instead of an empty string.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Refuses what cannot be posted: bank without an account, a cheque without its number, an amount that is
// not positive.
Status checkPayment(const PurchasePaymentInput& payment)
{
    // Only the three modes the posting step handles are accepted; with any other mode a payment
    // row would be inserted with no money posted.
    if (payment.mode != QLatin1String("cash") && payment.mode != QLatin1String("bank") &&
        payment.mode != QLatin1String("cheque"))
        return Error::invalid(purchaseText("payment.unknownMode"));
    // A number made only of spaces counts as missing, since the stored number is trimmed.
    if (payment.mode == QLatin1String("cheque") && payment.chequeNumber.trimmed().isEmpty())
        return Error::invalid(purchaseText("form.chequeDetails"));
    if (payment.mode == QLatin1String("bank") && payment.bankAccountId.isEmpty())
        return Error::invalid(purchaseText("form.selectBankAccount"));
    // What is stored is the rounded amount: one that rounds to nothing is no payment.
    if (!std::isfinite(payment.amount) || money::roundMoney(payment.amount) <= 0)
        return Error::invalid(purchaseText("payment.amountPositive"));
    // Checked on the raw amount, before any rounding.
    if (!money::withinMoneyBound(payment.amount))
        return money::amountTooLargeError();
    // Both dates go through checkBusinessDate whatever the mode; the first failure is returned as
    // it is.
    for (const QString* date : {&payment.date, &payment.chequeDate}) {
        if (Status valid = data::checkBusinessDate(*date, true); !valid)
            return valid;
    }
    return {};
}

// The ledger category and description for the payment: cash uses both, bank only the description,
// and a cheque neither.
struct Posting
{
    QString category;
    QString description;
};

// Inserts the payment row and posts its money; answers the payment's id and number.
Result<QPair<QString, QString>> insertPayment(data::Executor& db, const PurchaseContext& context,
                                              const host::Row& purchase, const PurchasePaymentInput& payment,
                                              const QString& date, const Posting& posting)
{
    const QString& business = context.businessId();
    // The number is drawn before any insert, so a failure here writes nothing.
    const auto number =
        data::drawUnusedNumber(db, {business, context.branchId}, data::DocumentKind::PaymentOut);
    if (!number)
        return number.error();
    // The payment's id is reused as the cash or bank row's id; removePaymentOut and
    // deletePurchasePayments find those rows by it.
    const QString id = data::newRecordId();
    const QString now = Clock::timestamp();
    // Supplier, purchase number and branch come from the purchase header, never from the input.
    const QString supplierId = purchase.value(u"customer_id").toString();
    const QString supplierName = purchase.value(u"customer_name").toString();
    const QString purchaseNumber = purchase.value(u"invoice_number").toString();
    const QString branch = purchase.value(u"branch_id").toString();
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, business);
    if (!unit)
        return unit.error();
    // Rounded to the business's minor unit. With two decimals, for example, 0.004 becomes 0 and is
    // refused below, even if checkPayment's own rounding kept it.
    const double amount = money::roundMoney(payment.amount, *unit);
    if (amount <= 0)
        return Error::invalid(purchaseText("payment.amountPositive"));
    // Cheque fields are blanked for cash and bank, so those rows store NULL cheque columns.
    const bool cheque = payment.mode == QLatin1String("cheque");
    const QString chequeNumber = cheque ? payment.chequeNumber.trimmed() : QString();
    const QString chequeDate = cheque ? payment.chequeDate : QString();
    const QString chequeBank = cheque ? payment.chequeBankName.trimmed() : QString();
    const auto inserted = db.execute(
        QStringLiteral(
            "INSERT INTO payment_outs (id, user_id, payment_number, customer_id, customer_name, date, "
            "amount, payment_mode, reference_number, invoice_id, invoice_number, notes, cheque_number, "
            "cheque_date, bank_name, branch_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, business, *number, textOrNull(supplierId), supplierName, date, amount, payment.mode,
         textOrNull(payment.referenceNumber), purchase.value(u"id").toString(), purchaseNumber,
         textOrNull(payment.notes), textOrNull(chequeNumber), textOrNull(chequeDate), textOrNull(chequeBank),
         textOrNull(branch), now, now});
    if (!inserted)
        return inserted.error();

    // An empty context branch becomes nullopt. The entry's own branch below is the purchase's, and
    // it is set even when empty.
    const money::LedgerContext ledger{
        context.author, context.branchId.isEmpty() ? std::nullopt : std::optional<QString>(context.branchId)};
    const money::BranchChoice branchChoice{std::optional<QString>(branch)};
    if (payment.mode == QLatin1String("cash")) {
        money::CashEntry entry;
        entry.id = id;
        entry.date = date;
        entry.type = money::CashType::Out;
        entry.amount = amount;
        entry.description = posting.description;
        entry.category = posting.category;
        entry.relatedCustomerId = supplierId;
        entry.relatedCustomerName = supplierName;
        entry.relatedInvoiceId = purchase.value(u"id").toString();
        entry.relatedInvoiceNumber = purchaseNumber;
        entry.branchId = branchChoice;
        const auto posted = money::postCashTransaction(db, ledger, entry);
        if (!posted)
            return posted.error();
    } else if (payment.mode == QLatin1String("bank")) {
        money::BankEntry entry;
        entry.id = id;
        entry.accountId = payment.bankAccountId;
        entry.date = date;
        entry.type = money::BankType::Withdrawal;
        entry.amount = amount;
        entry.description = posting.description;
        entry.relatedCustomerId = supplierId;
        entry.relatedCustomerName = supplierName;
        entry.relatedInvoiceId = purchase.value(u"id").toString();
        entry.relatedInvoiceNumber = purchaseNumber;
        entry.branchId = branchChoice;
        const auto posted = money::postBankTransaction(db, ledger, entry);
        if (!posted)
            return posted.error();
    } else if (cheque) {
        // The money moves when the cheque clears: an issued cheque, pending, in the purchase's branch.
        money::ChequeInput issued;
        issued.chequeNumber = chequeNumber;
        issued.type = QStringLiteral("issued");
        issued.customerId = supplierId;
        issued.customerName = supplierName;
        issued.bankName = chequeBank.isEmpty() ? QStringLiteral("Unknown Bank") : chequeBank;
        issued.date = date;
        issued.dueDate = chequeDate.isEmpty() ? date : chequeDate;
        issued.amount = amount;
        issued.relatedInvoiceId = purchase.value(u"id").toString();
        issued.relatedInvoiceNumber = purchaseNumber;
        // Only the cheque is recorded; no cash or bank row carries this payment's id.
        const auto recorded = money::insertCheque(db, ledger, issued, branchChoice);
        if (!recorded)
            return recorded.error();
    }
    // Answers the payment id and its drawn number.
    return QPair<QString, QString>(id, *number);
}

} // namespace

Status recordInitialPayment(data::Executor& db, const PurchaseContext& context, const host::Row& purchase,
                            const PurchasePaymentInput& payment)
{
    // Invalid input is refused before a number is drawn.
    const Status checked = checkPayment(payment);
    if (!checked)
        return checked;
    const QString purchaseNumber = purchase.value(u"invoice_number").toString();
    // The purchase's date is used; the payment's own date field is not.
    const auto inserted = insertPayment(
        db, context, purchase, payment, purchase.value(u"date").toString(),
        {QStringLiteral("Invoice Payment"), QStringLiteral("Payment paid for ") + purchaseNumber});
    if (!inserted)
        return inserted.error();
    // The unit is read again to reproduce the amount insertPayment stored, for the history text
    // and values.
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, context.businessId());
    if (!unit)
        return unit.error();
    const double amount = money::roundMoney(payment.amount, *unit);
    // Only a history row follows: amount_paid, amount_due, status and the supplier's balance are
    // not touched here.
    return writePurchaseHistory(
        db, context, purchase.value(u"id").toString(), QStringLiteral("payment_recorded"),
        QStringLiteral("Initial payment of %1 recorded via %2").arg(moneyText(amount), payment.mode),
        std::nullopt,
        QJsonObject{{QStringLiteral("amount"), amount}, {QStringLiteral("mode"), payment.mode}});
}

Result<QString> recordPurchasePayment(data::Adapter& adapter, const PurchaseContext& context,
                                      const PurchasePaymentInput& payment)
{
    // Validated outside the write job, so bad input never opens one.
    const Status checked = checkPayment(payment);
    if (!checked)
        return checked.error();
    const QString& business = context.businessId();
    // Set inside the job and answered only when the whole job succeeds.
    QString paymentId;
    const Status done = adapter.write([&](data::Executor& db) -> Status {
        // An error and a missing purchase are told apart: either the outer Result fails, or it
        // holds no row.
        const auto header = readPurchase(db, business, payment.purchaseId);
        if (!header)
            return header.error();
        if (!*header)
            return Error::notFound(purchaseText("errors.notFound"));
        const host::Row& purchase = **header;
        const QString status = purchase.value(u"status").toString();
        if (status == QLatin1String("cancelled") || status == QLatin1String("returned"))
            return Error::refused(purchaseText("payment.closedPurchase"));
        // Never more than is due: a payment cannot turn the purchase into money owed by the supplier.
        const Result<money::MinorUnit> unit = money::businessMinorUnit(db, business);
        if (!unit)
            return unit.error();
        const double due = money::roundMoney(purchase.value(u"amount_due").toDouble(), *unit);
        // Compared in whole minor units, so rounding noise in doubles cannot refuse a payment of
        // exactly what is due. The message shows a negative due as 0.
        if (money::toMinor(payment.amount, *unit) > money::toMinor(due, *unit))
            return Error::invalid(
                purchaseText("payment.exceeds", {{QStringLiteral("amount"), moneyText(std::max(0.0, due))}}));
        const QString purchaseNumber = purchase.value(u"invoice_number").toString();
        // An empty date means today in ISO form.
        const QString date = payment.date.isEmpty() ? Clock::today().toString(Qt::ISODate) : payment.date;
        const auto inserted = insertPayment(
            db, context, purchase, payment, date,
            {QStringLiteral("Supplier Payment"), QStringLiteral("Payment for ") + purchaseNumber});
        if (!inserted)
            return inserted.error();
        paymentId = inserted->first;
        const double amount = money::roundMoney(payment.amount, *unit);
        const QString now = Clock::timestamp();
        // The four amount placeholders cover the two column changes and the same sums inside the
        // status CASE. With 40 paid and 60 due, paying 60 leaves 0 due, so paid; paying 30 leaves
        // 30 due with 70 paid, so partial.
        const auto applied = db.execute(
            QStringLiteral(
                "UPDATE purchase_invoices SET amount_paid = ROUND(COALESCE(amount_paid, 0) + ?, 3), "
                "amount_due = ROUND(COALESCE(amount_due, 0) - ?, 3), updated_at = ?, status = CASE "
                "WHEN status IN ('cancelled', 'returned') THEN status "
                "WHEN ROUND(COALESCE(amount_due, 0) - ?, 3) <= 0.0005 THEN 'paid' "
                "WHEN ROUND(COALESCE(amount_paid, 0) + ?, 3) > 0.0005 THEN 'partial' "
                "WHEN status = 'draft' THEN 'ordered' ELSE status END "
                "WHERE id = ? AND user_id = ?"),
            {amount, amount, now, amount, amount, payment.purchaseId, business});
        if (!applied)
            return applied.error();
        // Shared by both history rows; only the payment_history copy gains the mode.
        const QJsonObject values{{QStringLiteral("amount"), amount},
                                 {QStringLiteral("supplier"), purchase.value(u"customer_name").toString()},
                                 {QStringLiteral("invoice"), purchaseNumber}};
        Status history = data::writeInvoiceHistory(db, context.author, data::InvoiceHistoryType::PaymentOut,
                                                   {paymentId, QStringLiteral("created"),
                                                    QStringLiteral("Made payment ") + inserted->second,
                                                    std::nullopt, values, now});
        if (!history)
            return history;
        QJsonObject withMode = values;
        withMode.insert(QStringLiteral("mode"), payment.mode);
        history = data::writePaymentHistory(
            db, context.author, data::PaymentHistoryType::PaymentOut,
            {paymentId, QStringLiteral("created"),
             QStringLiteral("Made payment %1 - %2").arg(inserted->second, moneyText(amount)), std::nullopt,
             withMode, now});
        if (!history)
            return history;
        // The supplier comes from the purchase header, and this status becomes the job's result.
        return sales::recomputeCustomerBalance(db, business, {purchase.value(u"customer_id").toString()},
                                               now);
    });
    if (!done)
        return done.error();
    return paymentId;
}

Status removePaymentOut(data::Executor& db, const money::LedgerContext& context, const host::Row& payment)
{
    const QString& business = context.organisationId();
    const QString id = payment.value(u"id").toString();
    const QString purchaseId = payment.value(u"invoice_id").toString();
    // The stored amount is in the currency's unit already; rounding to thousandths only drops binary noise.
    const double amount = money::roundMoney(payment.value(u"amount").toDouble(), money::MinorUnit{3});
    const QString now = Clock::timestamp();
    // A payment tied to no purchase skips the totals and goes straight to history and deletion.
    if (!purchaseId.isEmpty()) {
        // Reverses the application. With 100 paid, 0 due and 40 removed, due becomes 40 and paid
        // 60, so partial. Removing the only payment leaves nothing paid, so the status becomes
        // received when received_at is set or stock_on_receipt is 0 (a null counts as 1), else
        // ordered.
        const auto unapplied = db.execute(
            QStringLiteral(
                "UPDATE purchase_invoices SET amount_paid = ROUND(COALESCE(amount_paid, 0) - ?, 3), "
                "amount_due = ROUND(COALESCE(amount_due, 0) + ?, 3), updated_at = ?, status = CASE "
                "WHEN status IN ('draft', 'ordered', 'cancelled', 'returned') THEN status "
                "WHEN ROUND(COALESCE(amount_due, 0) + ?, 3) <= 0.0005 THEN 'paid' "
                "WHEN ROUND(COALESCE(amount_paid, 0) - ?, 3) > 0.0005 THEN 'partial' "
                "WHEN received_at IS NOT NULL OR COALESCE(stock_on_receipt, 1) = 0 THEN 'received' "
                "ELSE 'ordered' END WHERE id = ? AND user_id = ?"),
            {amount, amount, now, amount, amount, purchaseId, business});
        if (!unapplied)
            return unapplied.error();
    }
    const QString number = payment.value(u"payment_number").toString();
    // A snapshot of the payment taken before deletion, used as the old value in both history rows.
    const QJsonObject old{{QStringLiteral("customerId"), payment.value(u"customer_id").toString()},
                          {QStringLiteral("customerName"), payment.value(u"customer_name").toString()},
                          {QStringLiteral("invoiceId"), purchaseId},
                          {QStringLiteral("invoiceNumber"), payment.value(u"invoice_number").toString()},
                          {QStringLiteral("amount"), amount},
                          {QStringLiteral("paymentNumber"), number}};
    Status history = data::writeInvoiceHistory(
        db, context.author, data::InvoiceHistoryType::PaymentOut,
        {id, QStringLiteral("deleted"), QStringLiteral("Deleted payment ") + number, old, std::nullopt, now});
    if (!history)
        return history;
    history = data::writePaymentHistory(
        db, context.author, data::PaymentHistoryType::PaymentOut,
        {id, QStringLiteral("deleted"),
         QStringLiteral("Deleted payment %1 - %2").arg(number, moneyText(amount)), old, std::nullopt, now});
    if (!history)
        return history;
    // Ledger rows carry the payment's id (see insertPayment), so they are removed by id; a cheque
    // register entry is not touched here.
    const auto cash = money::removeCashTransactions(db, business, money::CashColumn::Id, id);
    if (!cash)
        return cash.error();
    const auto bank = money::removeBankTransactions(db, business, money::BankColumn::Id, id);
    if (!bank)
        return bank.error();
    const auto removed =
        db.execute(QStringLiteral("DELETE FROM payment_outs WHERE id = ? AND user_id = ?"), {id, business});
    if (!removed)
        return removed.error();
    // A payment with no supplier has no balance to recompute.
    const QString party = payment.value(u"customer_id").toString();
    if (party.isEmpty())
        return {};
    return sales::recomputeCustomerBalance(db, business, {party}, now);
}

Status deletePurchasePayments(data::Executor& db, const QString& businessId, const QString& purchaseId)
{
    // The ids are read first because the ledger rows are keyed by them and must be removed before
    // the payments are.
    const auto payments =
        db.getAll(QStringLiteral("SELECT id FROM payment_outs WHERE invoice_id = ? AND user_id = ?"),
                  {purchaseId, businessId});
    if (!payments)
        return payments.error();
    for (const host::Row& row : *payments) {
        const QString id = row.value(u"id").toString();
        const auto cash = money::removeCashTransactions(db, businessId, money::CashColumn::Id, id);
        if (!cash)
            return cash.error();
        const auto bank = money::removeBankTransactions(db, businessId, money::BankColumn::Id, id);
        if (!bank)
            return bank.error();
    }
    // One delete removes them all; no history, purchase totals or balances change here.
    const auto removed =
        db.execute(QStringLiteral("DELETE FROM payment_outs WHERE invoice_id = ? AND user_id = ?"),
                   {purchaseId, businessId});
    return removed ? Status() : Status(removed.error());
}

} // namespace core::purchases

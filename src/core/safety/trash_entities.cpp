/*
 * Holds the fixed catalogue of trash kinds. buildKinds makes one TrashKindDefinition per
 * TrashKind, in enum order, and gives each its record table, the list columns, the dependent rows
 * collected with it, the links cleared, the history target and the permission. trashKinds builds
 * the catalogue once, in a function-local static, and every lookup reads that one vector.
 * trashKind indexes it by enum value, findTrashKind scans it for a stored key word, and
 * trashKindLabel turns the key into a translation key.
 */
#include "trash_entities.h"

#include "core/i18n/catalog.h"

namespace core::safety {

namespace {

QString s(const char* text)
{
    // The table and SQL text here are Latin-1 literals.
    return QString::fromLatin1(text);
}

// Received cheques still waiting to clear whose number is the trimmed cheque number of a cheque payment in
// of the same business and party, among the payments that `paymentCondition` picks (alias p).
TrashPart matchedPendingCheques(const char* paymentCondition)
{
    // paymentCondition is pasted into the SQL as it stands and must name payment_ins as p. "IS" on
    // customer_id lets two NULL parties match, where "=" would not. Blank or whitespace-only
    // payment cheque numbers are excluded, so an empty cheque number never matches.
    return {s("cheques"),
            s("type = 'received' AND status = 'pending' AND EXISTS (SELECT 1 FROM payment_ins p WHERE ") +
                s(paymentCondition) +
                s(" AND p.payment_mode = 'cheque' AND p.user_id = cheques.user_id"
                  " AND p.customer_id IS cheques.customer_id AND TRIM(COALESCE(p.cheque_number, '')) <> ''"
                  " AND cheques.cheque_number = TRIM(p.cheque_number))")};
}

// The bank and cash rows posted under the record's own id.
std::vector<TrashPart> ledgerRowsById()
{
    // A new vector on each call, so callers can append their own parts to it.
    return {{s("bank_transactions"), s("id = ?")}, {s("cash_transactions"), s("id = ?")}};
}

std::vector<TrashKindDefinition> buildKinds()
{
    // Permission words shared by several kinds.
    const QString documentsDelete = s("documents.delete");
    const QString bankingView = s("banking.view");
    const QString itemsManage = s("items.manage");
    const QString settingsBusiness = s("settings.business");

    std::vector<TrashKindDefinition> kinds;
    // Both "?" in the bank and cash conditions take the invoice id: rows posted under one of its
    // payments' ids, or rows whose related_invoice_id is the invoice. These parts and the cheque
    // part all read payment_ins through subqueries and are listed ahead of payment_ins; the
    // invoice row comes last. Estimates converted into this invoice lose their
    // converted_to_invoice_id link, which a restore sets again.
    kinds.push_back(
        {TrashKind::SaleInvoice,
         s("sale_invoice"),
         s("sale_invoices"),
         {s("invoice_number"), s("customer_name"), s("total"), s("date")},
         {matchedPendingCheques("p.invoice_id = ?"),
          {s("bank_transactions"),
           s("id IN (SELECT id FROM payment_ins WHERE invoice_id = ?) OR related_invoice_id = ?")},
          {s("cash_transactions"),
           s("id IN (SELECT id FROM payment_ins WHERE invoice_id = ?) OR related_invoice_id = ?")},
          {s("payment_ins"), s("invoice_id = ?")},
          {s("payment_outs"), s("refunded_invoice_id = ?")},
          {s("sale_invoice_items"), s("invoice_id = ?")},
          {s("sale_invoices"), s("id = ?")}},
         {{s("estimates"), s("converted_to_invoice_id")}},
         s("invoice_history"),
         s("sale"),
         documentsDelete});
    // Same shape as the sale invoice, through payment_outs. It has no cheque part, because
    // matchedPendingCheques only reads payment_ins and received cheques. Nothing is unlinked.
    kinds.push_back(
        {TrashKind::PurchaseInvoice,
         s("purchase_invoice"),
         s("purchase_invoices"),
         {s("invoice_number"), s("customer_name"), s("total"), s("date")},
         {{s("bank_transactions"),
           s("id IN (SELECT id FROM payment_outs WHERE invoice_id = ?) OR related_invoice_id = ?")},
          {s("cash_transactions"),
           s("id IN (SELECT id FROM payment_outs WHERE invoice_id = ?) OR related_invoice_id = ?")},
          {s("payment_outs"), s("invoice_id = ?")},
          {s("purchase_invoice_items"), s("invoice_id = ?")},
          {s("purchase_invoices"), s("id = ?")}},
         {},
         s("invoice_history"),
         s("purchase"),
         documentsDelete});
    // Lines first, then the estimate. An estimate's own converted_to_invoice_id travels with its
    // row, so nothing is unlinked.
    kinds.push_back({TrashKind::Estimate,
                     s("estimate"),
                     s("estimates"),
                     {s("estimate_number"), s("customer_name"), s("total"), s("date")},
                     {{s("estimate_items"), s("estimate_id = ?")}, {s("estimates"), s("id = ?")}},
                     {},
                     s("invoice_history"),
                     s("estimate"),
                     documentsDelete});
    kinds.push_back({TrashKind::CreditNote,
                     s("credit_note"),
                     s("credit_notes"),
                     {s("credit_note_number"), s("customer_name"), s("total"), s("date")},
                     {{s("credit_note_items"), s("credit_note_id = ?")}, {s("credit_notes"), s("id = ?")}},
                     {},
                     s("invoice_history"),
                     s("credit_note"),
                     documentsDelete});
    // No history table and no type, so a restored purchase return records no history line.
    kinds.push_back({TrashKind::PurchaseReturn,
                     s("purchase_return"),
                     s("purchase_returns"),
                     {s("return_number"), s("customer_name"), s("total"), s("date")},
                     {{s("purchase_return_items"), s("return_id = ?")}, {s("purchase_returns"), s("id = ?")}},
                     {},
                     {},
                     {},
                     documentsDelete});

    // Order for a payment in: cheques matched to this payment's id, its own bank and cash rows,
    // then the payment row.
    std::vector<TrashPart> paymentInParts = {matchedPendingCheques("p.id = ?")};
    for (TrashPart& part : ledgerRowsById())
        paymentInParts.push_back(part);
    paymentInParts.push_back({s("payment_ins"), s("id = ?")});
    kinds.push_back({TrashKind::PaymentIn,
                     s("payment_in"),
                     s("payment_ins"),
                     {s("receipt_number"), s("customer_name"), s("amount"), s("date")},
                     paymentInParts,
                     {},
                     s("payment_history"),
                     s("payment_in"),
                     documentsDelete});

    // Documents whose only dependants are their own bank and cash rows.
    const auto withLedgerRows = [](const QString& header) {
        // Order: bank rows, cash rows, then the header row given.
        std::vector<TrashPart> parts = ledgerRowsById();
        parts.push_back({header, s("id = ?")});
        return parts;
    };
    kinds.push_back({TrashKind::PaymentOut,
                     s("payment_out"),
                     s("payment_outs"),
                     {s("payment_number"), s("customer_name"), s("amount"), s("date")},
                     withLedgerRows(s("payment_outs")),
                     {},
                     s("payment_history"),
                     s("payment_out"),
                     documentsDelete});
    kinds.push_back({TrashKind::Expense,
                     s("expense"),
                     s("expenses"),
                     {s("expense_number"), s("customer_name"), s("amount"), s("date")},
                     withLedgerRows(s("expenses")),
                     {},
                     s("payment_history"),
                     s("expense"),
                     documentsDelete});
    // Only its own row goes to the trash. Unlike a bank transaction, it needs "cash.adjust" rather
    // than "banking.view".
    kinds.push_back({TrashKind::CashTransaction,
                     s("cash_transaction"),
                     s("cash_transactions"),
                     {s("description"), s("related_customer_name"), s("amount"), s("date")},
                     {{s("cash_transactions"), s("id = ?")}},
                     {},
                     s("transaction_history"),
                     s("cash"),
                     s("cash.adjust")});
    kinds.push_back({TrashKind::BankTransaction,
                     s("bank_transaction"),
                     s("bank_transactions"),
                     {s("description"), s("related_customer_name"), s("amount"), s("date")},
                     {{s("bank_transactions"), s("id = ?")}},
                     {},
                     s("transaction_history"),
                     s("bank"),
                     bankingView});
    // Has no date column. Every bank transaction of the account goes to the trash with it.
    kinds.push_back({TrashKind::BankAccount,
                     s("bank_account"),
                     s("bank_accounts"),
                     {s("name"), s("bank_name"), s("current_balance"), {}},
                     {{s("bank_transactions"), s("account_id = ?")}, {s("bank_accounts"), s("id = ?")}},
                     {},
                     {},
                     {},
                     bankingView});
    // The cheque's bank row is the one posted under the cheque's own id.
    kinds.push_back({TrashKind::Cheque,
                     s("cheque"),
                     s("cheques"),
                     {s("cheque_number"), s("customer_name"), s("amount"), s("date")},
                     {{s("bank_transactions"), s("id = ?")}, {s("cheques"), s("id = ?")}},
                     {},
                     {},
                     {},
                     bankingView});
    // The bank condition's two "?" are both the loan id: rows under any of its payments' ids, or
    // under the loan's own id. The cash condition covers only the payments.
    kinds.push_back(
        {TrashKind::Loan,
         s("loan"),
         s("loans"),
         {s("name"), s("customer_name"), s("principal_amount"), s("start_date")},
         {{s("bank_transactions"), s("id IN (SELECT id FROM loan_payments WHERE loan_id = ?) OR id = ?")},
          {s("cash_transactions"), s("id IN (SELECT id FROM loan_payments WHERE loan_id = ?)")},
          {s("loan_payments"), s("loan_id = ?")},
          {s("loans"), s("id = ?")}},
         {},
         {},
         {},
         bankingView});
    kinds.push_back({TrashKind::LoanPayment,
                     s("loan_payment"),
                     s("loan_payments"),
                     {s("reference_number"), {}, s("total_amount"), s("date")},
                     withLedgerRows(s("loan_payments")),
                     {},
                     {},
                     {},
                     bankingView});
    // Only the customer row is collected and nothing is unlinked.
    kinds.push_back({TrashKind::Customer,
                     s("customer"),
                     s("customers"),
                     {s("name"), {}, {}, {}},
                     {{s("customers"), s("id = ?")}},
                     {},
                     {},
                     {},
                     s("customers.delete")});
    // Document lines in the five item tables keep their rows but lose item_id, and a restore sets
    // it again. Batches and history rows are collected. item_history is the history table, but it
    // has no type word.
    kinds.push_back({TrashKind::Item,
                     s("item"),
                     s("items"),
                     {s("name"), {}, {}, {}},
                     {{s("item_batches"), s("item_id = ?")},
                      {s("item_history"), s("item_id = ?")},
                      {s("items"), s("id = ?")}},
                     {{s("sale_invoice_items"), s("item_id")},
                      {s("purchase_invoice_items"), s("item_id")},
                      {s("estimate_items"), s("item_id")},
                      {s("credit_note_items"), s("item_id")},
                      {s("purchase_return_items"), s("item_id")}},
                     s("item_history"),
                     {},
                     itemsManage});
    kinds.push_back({TrashKind::ItemBatch,
                     s("item_batch"),
                     s("item_batches"),
                     {s("batch_number"), {}, {}, {}},
                     {{s("item_batches"), s("id = ?")}},
                     {},
                     {},
                     {},
                     itemsManage});
    // Items of the category lose their category_id until a restore.
    kinds.push_back({TrashKind::Category,
                     s("category"),
                     s("categories"),
                     {s("name"), {}, {}, {}},
                     {{s("categories"), s("id = ?")}},
                     {{s("items"), s("category_id")}},
                     {},
                     {},
                     itemsManage});
    kinds.push_back({TrashKind::TaxRate,
                     s("tax_rate"),
                     s("tax_rates"),
                     {s("name"), {}, {}, {}},
                     {{s("tax_rates"), s("id = ?")}},
                     {},
                     {},
                     {},
                     settingsBusiness});
    kinds.push_back({TrashKind::InvoiceTemplate,
                     s("invoice_template"),
                     s("invoice_templates"),
                     {s("name"), {}, {}, {}},
                     {{s("invoice_templates"), s("id = ?")}},
                     {},
                     {},
                     {},
                     settingsBusiness});
    // An own item field is a definition inside the company settings: it travels in the entry's settings.
    kinds.push_back({TrashKind::ItemField, s("item_field"), {}, {}, {}, {}, {}, {}, settingsBusiness});
    kinds.push_back({TrashKind::Branch,
                     s("branch"),
                     s("branches"),
                     {s("name"), {}, {}, {}},
                     {{s("branches"), s("id = ?")}},
                     {},
                     {},
                     {},
                     s("branches.manage")});
    // The order here must follow TrashKind, which trashKind relies on.
    return kinds;
}

} // namespace

const std::vector<TrashKindDefinition>& trashKinds()
{
    // Built on first use. The C++ rules for a function-local static make this initialisation
    // happen exactly once, even across threads.
    static const std::vector<TrashKindDefinition> kinds = buildKinds();
    return kinds;
}

const TrashKindDefinition& trashKind(TrashKind kind)
{
    const auto& kinds = trashKinds();
    const auto index = static_cast<std::size_t>(kind);
    // The assert only checks that the vector follows enum order in debug builds; release builds
    // index without it.
    Q_ASSERT(index < kinds.size() && kinds[index].kind == kind);
    return kinds[index];
}

const TrashKindDefinition* findTrashKind(const QString& key)
{
    // A linear scan comparing key words exactly, case included.
    for (const TrashKindDefinition& definition : trashKinds()) {
        if (definition.key == key)
            return &definition;
    }
    return nullptr;
}

QString trashKindLabel(TrashKind kind)
{
    // For example, SaleInvoice looks up "common:trash.kinds.sale_invoice".
    return i18n::text(QStringLiteral("common:trash.kinds.") + trashKind(kind).key);
}

} // namespace core::safety

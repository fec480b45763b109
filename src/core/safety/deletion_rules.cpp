#include "deletion_rules.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"

namespace core::safety {

namespace {

QString text(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QLatin1String(key), values);
}

// The business's oldest document of `kind` whose `linkColumn` names `id`, as a refusal with `messageKey`.
RefusalCheck documentAgainst(data::Executor& db, const QString& organisationId, TrashKind kind,
                             const char* linkColumn, const QString& id, const char* messageKey)
{
    const TrashKindDefinition& definition = trashKind(kind);
    const auto found =
        db.get(QStringLiteral("SELECT id, ") + definition.columns.label + QStringLiteral(" AS number FROM ") +
                   definition.headerTable + QStringLiteral(" WHERE ") + QLatin1String(linkColumn) +
                   QStringLiteral(" = ? AND user_id = ? ORDER BY created_at, id LIMIT 1"),
               {id, organisationId});
    if (!found)
        return found.error();
    if (!*found)
        return std::optional<DeletionRefusal>();
    const host::Row& row = **found;
    return std::optional<DeletionRefusal>(
        DeletionRefusal{text(messageKey, {{QStringLiteral("number"), row.value(u"number").toString()}}), kind,
                        row.value(u"id").toString()});
}

} // namespace

RefusalCheck checkSaleInvoiceDeletion(data::Executor& db, const QString& organisationId,
                                      const QString& invoiceId)
{
    return documentAgainst(db, organisationId, TrashKind::CreditNote, "invoice_id", invoiceId,
                           "common:trash.refusals.creditNoteAgainstInvoice");
}

RefusalCheck checkPurchaseDeletion(data::Executor& db, const QString& organisationId,
                                   const QString& purchaseId)
{
    return documentAgainst(db, organisationId, TrashKind::PurchaseReturn, "purchase_invoice_id", purchaseId,
                           "common:trash.refusals.returnAgainstPurchase");
}

Result<int> countCustomerEntries(data::Executor& db, const QString& organisationId, const QString& customerId)
{
    static const char* const byCustomer[] = {
        "sale_invoices", "purchase_invoices", "estimates", "credit_notes", "purchase_returns",
        "payment_ins",   "payment_outs",      "cheques",   "loans",        "expenses"};
    static const char* const byRelatedCustomer[] = {"bank_transactions", "cash_transactions"};
    QStringList counts;
    for (const char* table : byCustomer)
        counts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE customer_id = ?1 AND user_id = ?2)")
                      .arg(QLatin1String(table));
    for (const char* table : byRelatedCustomer)
        counts << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE related_customer_id = ?1 AND user_id = ?2)")
                      .arg(QLatin1String(table));
    const auto found =
        db.get(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")) + QStringLiteral(" AS entries"),
               {customerId, organisationId});
    if (!found)
        return found.error();
    return found->has_value() ? (*found)->value(u"entries").toInt() : 0;
}

RefusalCheck checkCustomerDeletion(data::Executor& db, const QString& organisationId,
                                   const QString& customerId)
{
    const Result<int> entries = countCustomerEntries(db, organisationId, customerId);
    if (!entries)
        return entries.error();
    if (*entries == 0)
        return std::optional<DeletionRefusal>();
    const auto party = db.get(QStringLiteral("SELECT name FROM customers WHERE id = ? AND user_id = ?"),
                              {customerId, organisationId});
    if (!party)
        return party.error();
    const QString name = party->has_value() ? (*party)->value(u"name").toString() : QString();
    return std::optional<DeletionRefusal>(
        DeletionRefusal{i18n::pluralText(QStringLiteral("common:trash.refusals.customerEntries"), *entries,
                                         {{QStringLiteral("name"), name}})});
}

RefusalCheck checkBankAccountDeletion(data::Executor& db, const QString& organisationId,
                                      const QString& accountId)
{
    const auto found = db.get(
        QStringLiteral(
            "SELECT (SELECT name FROM bank_accounts WHERE id = ?1 AND user_id = ?2) AS name, "
            "EXISTS (SELECT 1 FROM bank_transactions b WHERE b.account_id = ?1 AND b.user_id = ?2 AND ("
            "b.id IN (SELECT id FROM payment_ins WHERE user_id = ?2) OR "
            "b.id IN (SELECT id FROM payment_outs WHERE user_id = ?2) OR "
            "b.id IN (SELECT id FROM expenses WHERE user_id = ?2) OR "
            "b.id IN (SELECT id FROM cheques WHERE user_id = ?2) OR "
            "b.id IN (SELECT id FROM loans WHERE user_id = ?2) OR "
            "b.id IN (SELECT id FROM loan_payments WHERE user_id = ?2))) AS documents, "
            "EXISTS (SELECT 1 FROM bank_transactions b WHERE b.account_id = ?1 AND b.user_id = ?2 AND ("
            "b.type = 'transfer' OR "
            "(b.type = 'deposit' AND EXISTS (SELECT 1 FROM bank_transactions t WHERE t.type = 'transfer' "
            "AND t.user_id = b.user_id AND t.account_id <> b.account_id "
            "AND t.reference_number = b.reference_number AND t.date = b.date "
            "AND ABS(t.amount - b.amount) < 0.0005)))) AS transfers, "
            "EXISTS (SELECT 1 FROM loans WHERE linked_bank_account_id = ?1 AND user_id = ?2) AS loans"),
        {accountId, organisationId});
    if (!found)
        return found.error();
    const host::Row& row = **found;
    QStringList uses;
    if (row.value(u"documents").toInt() == 1)
        uses << text("common:trash.refusals.bankAccountUses.documents");
    if (row.value(u"transfers").toInt() == 1)
        uses << text("common:trash.refusals.bankAccountUses.transfers");
    if (row.value(u"loans").toInt() == 1)
        uses << text("common:trash.refusals.bankAccountUses.loan");
    if (uses.isEmpty())
        return std::optional<DeletionRefusal>();
    return std::optional<DeletionRefusal>(
        DeletionRefusal{text("common:trash.refusals.bankAccountInUse",
                             {{QStringLiteral("name"), row.value(u"name").toString()},
                              {QStringLiteral("uses"), uses.join(QStringLiteral(", "))}})});
}

RefusalCheck checkLedgerRowDeletion(data::Executor& db, const QString& organisationId, const QString& rowId)
{
    for (TrashKind kind : {TrashKind::PaymentIn, TrashKind::PaymentOut, TrashKind::Expense, TrashKind::Cheque,
                           TrashKind::Loan}) {
        const TrashKindDefinition& owner = trashKind(kind);
        const auto found =
            db.get(QStringLiteral("SELECT ") + owner.columns.label + QStringLiteral(" AS number FROM ") +
                       owner.headerTable + QStringLiteral(" WHERE id = ? AND user_id = ?"),
                   {rowId, organisationId});
        if (!found)
            return found.error();
        if (!*found)
            continue;
        return std::optional<DeletionRefusal>(
            DeletionRefusal{text("common:trash.refusals.ledgerRowBelongs",
                                 {{QStringLiteral("kind"), trashKindLabel(kind)},
                                  {QStringLiteral("number"), (*found)->value(u"number").toString()}}),
                            kind, rowId});
    }
    return std::optional<DeletionRefusal>();
}

Status refuseIf(const RefusalCheck& check)
{
    if (!check)
        return check.error();
    if (*check) {
        const DeletionRefusal& refusal = **check;
        return Error::refused(
            refusal.message, refusal.openKind ? trashKind(*refusal.openKind).key : QString(), refusal.openId);
    }
    return {};
}

} // namespace core::safety

/*
 * Keeps the fixed, ordered list of tables a backup file holds and answers questions against it.
 * backupTable looks a name up in the schema only when the name is in that list, and
 * backupParentTable names the table that a restore checks before emptying a child table. The list
 * is built once, on the first call, and every caller shares the same reference to it.
 */
#include "backup_tables.h"

#include "core/data/schema.h"

namespace core::safety {

const QStringList& backupTableNames()
{
    // A function-local static is built on the first call, with its initialisation thread-safe, and
    // lives until the program ends, so the returned reference never dangles. The order here is the
    // order the writer puts the tables into the file.
    static const QStringList names = {
        QStringLiteral("customers"),
        QStringLiteral("categories"),
        QStringLiteral("items"),
        QStringLiteral("item_batches"),
        QStringLiteral("item_history"),
        QStringLiteral("sale_invoices"),
        QStringLiteral("sale_invoice_items"),
        QStringLiteral("payment_ins"),
        QStringLiteral("estimates"),
        QStringLiteral("estimate_items"),
        QStringLiteral("credit_notes"),
        QStringLiteral("credit_note_items"),
        QStringLiteral("invoice_history"),
        QStringLiteral("purchase_invoices"),
        QStringLiteral("purchase_invoice_items"),
        QStringLiteral("purchase_returns"),
        QStringLiteral("purchase_return_items"),
        QStringLiteral("payment_outs"),
        QStringLiteral("expenses"),
        QStringLiteral("bank_accounts"),
        QStringLiteral("bank_transactions"),
        QStringLiteral("cash_transactions"),
        QStringLiteral("cheques"),
        QStringLiteral("loans"),
        QStringLiteral("loan_payments"),
        QStringLiteral("company_settings"),
        QStringLiteral("tax_rates"),
        QStringLiteral("invoice_settings"),
        QStringLiteral("invoice_templates"),
        QStringLiteral("sequence_counters"),
        QStringLiteral("user_profiles"),
        QStringLiteral("user_preferences"),
        QStringLiteral("security_settings"),
        QStringLiteral("backup_settings"),
        QStringLiteral("backup_history"),
        QStringLiteral("payment_history"),
        QStringLiteral("transaction_history"),
        QStringLiteral("trash"),
    };
    return names;
}

const data::TableDefinition* backupTable(const QString& table)
{
    // Membership is checked first, so any name missing from the list answers nullptr without
    // consulting the schema.
    return backupTableNames().contains(table) ? data::findTable(table) : nullptr;
}

QString backupParentTable(const QString& table)
{
    if (table == QLatin1String("item_batches"))
        return QStringLiteral("items");
    // Both purchase-return tables map straight to purchase_invoices, so purchase_return_items is
    // tied to purchase_invoices rather than to purchase_returns.
    if (table == QLatin1String("purchase_returns") || table == QLatin1String("purchase_return_items"))
        return QStringLiteral("purchase_invoices");
    // Every other table, including the three parents themselves, has no parent.
    return {};
}

} // namespace core::safety

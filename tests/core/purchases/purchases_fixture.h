/*
 * Builds a fresh schema database with a fixed clock and company settings for two businesses, and
 * gives the purchase tests short helpers to create suppliers, items, bank accounts and purchases
 * through the core operations and to read back rows and derived figures. The creation helpers stop
 * the run with qFatal when an operation fails, so a test body only ever sees valid ids.
 * booksBreach recomputes each cached figure from its source rows and answers the first mismatch as
 * text, or an empty string when everything agrees.
 */
#pragma once

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/stock_formula.h"
#include "core/money/bank_accounts.h"
#include "core/purchases/purchase_operations.h"
#include "core/sales/customer_operations.h"
#include "core/sales/party_balance.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUuid>
#include <cmath>

// A database with the schema, a fixed clock (2026-09-15, mid-morning UTC), two businesses with the batch
// module on, and the helpers the purchase tests share. Everything is created through the real operations.
class PurchasesFixture
{
public:
    // Fixed ids for the two businesses; every helper that takes a business defaults to kBusiness.
    static inline const QString kBusiness = QStringLiteral("5c1e2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");
    static inline const QString kOther = QStringLiteral("e4d3c2b1-a0f9-4e8d-9c7b-6a5f4e3d2c1b");

    PurchasesFixture() : m_db(QDateTime(QDate(2026, 9, 15), QTime(10, 0), Qt::UTC))
    {
        // Each settings row gets a fresh random id per run; only user_id ties it to its business.
        for (const QString& business : {kBusiness, kOther})
            query(QStringLiteral("INSERT INTO company_settings (id, user_id, name, profile_settings) "
                                 "VALUES (?, ?, 'Shop', ?)"),
                  {QUuid::createUuid().toString(QUuid::WithoutBraces), business,
                   QStringLiteral(R"({"modules":{"batches":true}})")});
    }

    core::data::Adapter& adapter() { return m_db.adapter(); }
    host::Database& db() { return m_db.db(); }

    // Both contexts use the same acting user, so only the business differs between them; the
    // second PurchaseContext member is left empty.
    static core::purchases::PurchaseContext context(const QString& business = kBusiness)
    {
        return {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}, QString()};
    }
    static core::money::LedgerContext ledger(const QString& business = kBusiness)
    {
        return {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}};
    }

    host::Rows query(const QString& sql, const QJsonArray& params = {})
    {
        return support::mustQuery(db(), sql, params);
    }
    // Answers the first column of the first row, or a null QVariant when there are no rows, which
    // reads as 0 or an empty string.
    QVariant value(const QString& sql, const QJsonArray& params = {})
    {
        const host::Rows rows = query(sql, params);
        return rows.isEmpty() ? QVariant() : rows.first().at(0);
    }

    // A supplier is a customers row of type supplier, created through the sales operation.
    QString supplier(const QString& name, const QString& business = kBusiness)
    {
        core::sales::NewParty party;
        party.fields.name = name;
        party.fields.type = QStringLiteral("supplier");
        const auto id = core::sales::createCustomer(adapter(), business, party);
        if (!id)
            qFatal("createCustomer failed: %s", qPrintable(id.error().message));
        return *id;
    }

    QString product(const QString& name, QJsonObject fields = {}, const QString& business = kBusiness)
    {
        // The name argument overrides any name already in fields.
        fields.insert(QStringLiteral("name"), name);
        const core::inventory::InventoryContext inventory{
            {business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}, QString()};
        const auto id = core::inventory::createItem(adapter(), inventory, fields, false);
        if (!id)
            qFatal("createItem failed: %s", qPrintable(id.error().message));
        return *id;
    }

    QString bankAccount(const QString& name, double opening, const QString& business = kBusiness)
    {
        core::money::AccountInput input;
        input.name = name;
        input.bankName = QStringLiteral("City Bank");
        input.accountNumber = QStringLiteral("12345678");
        input.openingBalance = opening;
        const auto id = core::money::createAccount(adapter(), ledger(business), input);
        if (!id)
            qFatal("createAccount failed: %s", qPrintable(id.error().message));
        return *id;
    }

    // Leaves discount, tax and bonus at their defaults, unlike the random lines in the moves.
    static core::purchases::PurchaseLineInput line(const QString& item, double quantity, double price,
                                                   const QString& batch = {}, const QString& expiry = {})
    {
        core::purchases::PurchaseLineInput input;
        input.itemId = item;
        input.itemName = QStringLiteral("Item ") + item.left(4);
        input.quantity = quantity;
        input.unitPrice = price;
        input.batchNumber = batch;
        input.expiryDate = expiry;
        return input;
    }

    static core::purchases::PurchaseHeaderInput header(const QString& supplier,
                                                       const QString& status = QStringLiteral("ordered"))
    {
        core::purchases::PurchaseHeaderInput input;
        input.supplierId = supplier;
        // The date is the fixed clock's day.
        input.date = QStringLiteral("2026-09-15");
        input.status = status;
        return input;
    }

    // Creates a purchase that must succeed.
    core::purchases::CreatedPurchase create(const core::purchases::PurchaseHeaderInput& header,
                                            const QList<core::purchases::PurchaseLineInput>& lines,
                                            const QString& business = kBusiness)
    {
        const auto created = core::purchases::createOrder(adapter(), context(business), header, lines);
        if (!created)
            qFatal("createOrder failed: %s", qPrintable(created.error().message));
        return *created;
    }

    // Answers an empty Row when no purchase has that id.
    host::Row purchase(const QString& id)
    {
        return query(QStringLiteral("SELECT * FROM purchase_invoices WHERE id = ?"), {id}).value(0);
    }
    host::Rows lines(const QString& id)
    {
        // Ordered by rowid, so lines come back in insertion order.
        return query(
            QStringLiteral("SELECT * FROM purchase_invoice_items WHERE invoice_id = ? ORDER BY rowid"), {id});
    }
    // Reads the cached stock_quantity column, not the stock formula; an unknown item reads 0.
    double stock(const QString& item)
    {
        return value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {item}).toDouble();
    }
    double balance(const QString& party)
    {
        return value(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {party})
            .toDouble();
    }
    double cash()
    {
        // Sums the signed cash rows of kBusiness only, whatever the test's business. Example: in
        // 100 and out 30 give 70.
        return value(
                   QStringLiteral("SELECT COALESCE(SUM(CASE type WHEN 'in' THEN amount ELSE -amount END), 0) "
                                  "FROM cash_transactions WHERE user_id = ?"),
                   {kBusiness})
            .toDouble();
    }
    double bank(const QString& account)
    {
        // Reads the cached balance, not recomputed from bank_transactions.
        return value(QStringLiteral("SELECT current_balance FROM bank_accounts WHERE id = ?"), {account})
            .toDouble();
    }

    // On hand per batch of an item: batch id ("" for No batch) -> quantity.
    QHash<QString, double> onHand(const QString& item)
    {
        QHash<QString, double> rows;
        // Always reads kBusiness.
        const auto stock = core::inventory::loadBatchStock(adapter(), kBusiness, {item});
        if (!stock)
            qFatal("loadBatchStock failed: %s", qPrintable(stock.error().message));
        for (const core::inventory::BatchStockRow& row : *stock)
            rows.insert(row.batchId, row.onHand);
        return rows;
    }

    QString batchId(const QString& item, const QString& number)
    {
        // Matches the batch number exactly; answers an empty string when no batch has it.
        return value(QStringLiteral("SELECT id FROM item_batches WHERE item_id = ? AND batch_number = ?"),
                     {item, number})
            .toString();
    }

    // Every derived figure of the business against its formula: item stock (and its batch rows adding up to
    // it), party balances, the cash chain and every bank account. Answers the first difference, or nothing.
    QString booksBreach(const QString& business = kBusiness)
    {
        // Cached stock must match the formula stock within 0.0005.
        for (const host::Row& row : query(core::inventory::formulaStockSql(), {business})) {
            if (std::abs(row.value(u"stock_quantity").toDouble() - row.value(u"formula_stock").toDouble()) >
                0.0005)
                return QStringLiteral("stock of %1: cached %2, formula %3")
                    .arg(row.value(u"id").toString(), row.value(u"stock_quantity").toString(),
                         row.value(u"formula_stock").toString());
        }
        // A failure to load batch stock is itself answered as the breach.
        const auto rows = core::inventory::loadBusinessBatchStock(adapter(), business);
        if (!rows)
            return rows.error().message;
        QHash<QString, double> perItem;
        for (const core::inventory::BatchStockRow& row : *rows)
            perItem[row.itemId] += row.onHand;
        // Service items are left out of the batch sum check; other items' batch rows must add up
        // to the formula stock.
        for (const host::Row& row : query(core::inventory::formulaStockSql(), {business})) {
            if (row.value(u"type").toString() != QLatin1String("service") &&
                std::abs(perItem.value(row.value(u"id").toString()) -
                         row.value(u"formula_stock").toDouble()) > 0.0005)
                return QStringLiteral("batch rows of %1 do not add up").arg(row.value(u"id").toString());
        }
        // The party formula is rounded to cents in SQL and compared with half a cent of tolerance.
        for (const host::Row& row :
             query(QStringLiteral("SELECT c.id, c.current_balance, ROUND(") +
                       core::sales::partyBalanceExpression(QStringLiteral("c")) +
                       QStringLiteral(", 2) AS formula FROM customers c WHERE c.user_id = ?"),
                   {business})) {
            if (std::abs(row.value(u"current_balance").toDouble() - row.value(u"formula").toDouble()) > 0.005)
                return QStringLiteral("balance of %1: cached %2, formula %3")
                    .arg(row.value(u"id").toString(), row.value(u"current_balance").toString(),
                         row.value(u"formula").toString());
        }
        // Replays the cash rows in creation order with a running total in cents per scope (the
        // branch, or the business when there is no branch). Each row's stored balance must equal
        // the total after it. Example: in 50.00 then out 20.00 must store 50.00 and then 30.00.
        QHash<QString, qint64> scopes;
        for (const host::Row& row :
             query(QStringLiteral("SELECT COALESCE(branch_id, user_id) AS scope, type, amount, "
                                  "balance FROM cash_transactions WHERE user_id = ? "
                                  "ORDER BY created_at"),
                   {business})) {
            const QString scope = row.value(u"scope").toString();
            const qint64 amount = std::llround(row.value(u"amount").toDouble() * 100);
            scopes[scope] += row.value(u"type").toString() == QLatin1String("in") ? amount : -amount;
            if (scopes.value(scope) != std::llround(row.value(u"balance").toDouble() * 100))
                return QStringLiteral("cash chain breaks at balance %1")
                    .arg(row.value(u"balance").toString());
        }
        // An account's formula is its opening balance plus deposits, less every other transaction
        // type, rounded to cents.
        for (const host::Row& row :
             query(QStringLiteral(
                       "SELECT a.id, a.current_balance, ROUND(COALESCE(a.opening_balance, 0) + COALESCE(("
                       "SELECT SUM(CASE t.type WHEN 'deposit' THEN t.amount ELSE -t.amount END) FROM "
                       "bank_transactions t WHERE t.account_id = a.id AND t.user_id = a.user_id), 0), 2) "
                       "AS formula FROM bank_accounts a WHERE a.user_id = ?"),
                   {business})) {
            if (std::abs(row.value(u"current_balance").toDouble() - row.value(u"formula").toDouble()) > 0.005)
                return QStringLiteral("bank account %1: cached %2, formula %3")
                    .arg(row.value(u"id").toString(), row.value(u"current_balance").toString(),
                         row.value(u"formula").toString());
        }
        // An empty string means every figure agreed.
        return {};
    }

private:
    // Owns the database and adapter; the references that adapter() and db() hand out are valid
    // only while the fixture lives.
    support::SchemaDatabase m_db;
};

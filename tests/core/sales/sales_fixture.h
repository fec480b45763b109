/*
 * Wraps a schema database whose clock is fixed at one moment. It gives the sales tests helpers
 * that create items, batches, customers and bank accounts through the application's own
 * operations. Other helpers build sale lines and numbered invoices, and read single values back
 * with SQL. Each creating helper returns the new row's id and stops the whole process with qFatal
 * if the operation refuses. Invoice numbers come from a counter kept per fixture.
 */
#pragma once

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/item_operations.h"
#include "core/money/bank_accounts.h"
#include "core/sales/customer_operations.h"
#include "core/sales/sale_context.h"
#include "core/sales/sale_invoices.h"
#include "support/books_check.h"
#include "support/test_support.h"

#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

// A database with the schema, a fixed clock (2026-08-31, 10:00 UTC) and two businesses, with the helpers
// the sales tests share: items, batches, parties and bank accounts made through their own operations, and
// invoices built from short line lists.
class SalesFixture
{
public:
    static inline const QString kBusiness = QStringLiteral("5a1e0c2d-7b3f-4e61-9d28-1f0a3b4c5d6e");
    static inline const QString kOther = QStringLiteral("c0ffee00-1234-4abc-8def-00112233aabb");
    static inline const QString kToday = QStringLiteral("2026-08-31");

    // m_db receives the fixed moment, which falls on the same day as kToday; giving it in UTC
    // keeps it independent of the machine's time zone.
    SalesFixture() : m_db(QDateTime(QDate(2026, 8, 31), QTime(10, 0), Qt::UTC)) {}

    core::data::Adapter& adapter() { return m_db.adapter(); }
    host::Database& db() { return m_db.db(); }
    QString folder() const { return m_db.path(); }

    // Static, so World and other callers can build a context without a fixture; batches are on and
    // the business type is pharmacy, with the same author that inventory() and account() use.
    static core::sales::SaleContext context(const QString& business = kBusiness)
    {
        core::sales::SaleContext context;
        context.author = {business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")};
        context.batchesModuleOn = true;
        context.businessType = QStringLiteral("pharmacy");
        return context;
    }

    // Same author as context(), with the second member left empty.
    static core::inventory::InventoryContext inventory(const QString& business = kBusiness)
    {
        return {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}, QString()};
    }

    // A product without batch tracking, or a service.
    QString product(const QString& name, double opening, QJsonObject fields = {},
                    const QString& business = kBusiness)
    {
        // fields is taken by value, so these inserts never reach the caller's object.
        fields.insert(QStringLiteral("name"), name);
        // Anything not marked as a service is forced to no tracking, overriding any trackingMode
        // the caller passed; a service keeps whatever the caller gave.
        if (!fields.contains(QStringLiteral("type")) ||
            fields.value(QStringLiteral("type")) != QLatin1String("service"))
            fields.insert(QStringLiteral("trackingMode"), QStringLiteral("none"));
        // A zero opening is left out of the fields instead of being sent as 0.
        if (opening != 0)
            fields.insert(QStringLiteral("openingStock"), opening);
        const core::Result<QString> id =
            core::inventory::createItem(adapter(), inventory(business), fields, false);
        // qFatal aborts the process, not only the current test function.
        if (!id)
            qFatal("createItem failed: %s", qPrintable(id.error().message));
        return *id;
    }

    // A batch-tracked product without stock; batches get stock through addBatch.
    QString trackedProduct(const QString& name, const QString& business = kBusiness)
    {
        // No opening stock is passed: a tracked item's stock is meant to come from its batches.
        const core::Result<QString> id = core::inventory::createItem(
            adapter(), inventory(business),
            {{QStringLiteral("name"), name}, {QStringLiteral("trackingMode"), QStringLiteral("batch")}},
            false);
        if (!id)
            qFatal("createItem failed: %s", qPrintable(id.error().message));
        return *id;
    }

    // Adds a new batch to item through a stock adjustment of quantity and returns the id that
    // adjustBatch gives back; expiry is a date text, and mrp stays unset unless given.
    QString addBatch(const QString& item, const QString& number, const QString& expiry, double quantity,
                     std::optional<double> mrp = std::nullopt, const QString& business = kBusiness)
    {
        core::inventory::BatchAdjustment adjustment;
        adjustment.itemId = item;
        adjustment.newBatch = core::inventory::BatchDetails{number, {}, expiry, mrp};
        adjustment.delta = quantity;
        const core::Result<QString> batch =
            core::inventory::adjustBatch(adapter(), inventory(business), adjustment);
        if (!batch)
            qFatal("adjustBatch failed: %s", qPrintable(batch.error().message));
        return *batch;
    }

    // The party is always of type customer; creditLimit stays unset unless given, and opening
    // becomes its opening balance.
    QString party(const QString& name, double opening = 0, const QString& business = kBusiness,
                  std::optional<double> creditLimit = std::nullopt)
    {
        core::sales::NewParty party;
        party.fields.name = name;
        party.fields.type = QStringLiteral("customer");
        party.fields.creditLimit = creditLimit;
        party.openingBalance = opening;
        const core::Result<QString> id = core::sales::createCustomer(adapter(), business, party);
        if (!id)
            qFatal("createCustomer failed: %s", qPrintable(id.error().message));
        return *id;
    }

    QString account(const QString& name, double opening, const QString& type = QStringLiteral("checking"),
                    const QString& business = kBusiness)
    {
        core::money::AccountInput input;
        input.name = name;
        input.bankName = QStringLiteral("Test Bank");
        // A credit account gets a different account number from the other types.
        input.accountNumber =
            type == QLatin1String("credit") ? QStringLiteral("4111111111111111") : QStringLiteral("12345678");
        input.accountType = type;
        input.openingBalance = opening;
        const core::Result<QString> id = core::money::createAccount(
            adapter(), {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}}, input);
        if (!id)
            qFatal("createAccount failed: %s", qPrintable(id.error().message));
        return *id;
    }

    // discount and tax are percents; both default to 0.
    static core::sales::SaleLineInput line(const QString& item, double quantity, double price,
                                           double discount = 0, double tax = 0)
    {
        core::sales::SaleLineInput line;
        line.itemId = item;
        line.quantity = quantity;
        line.unitPrice = price;
        line.discountPercent = discount;
        line.taxPercent = tax;
        return line;
    }

    core::sales::SaleInvoiceInput invoice(const QString& party,
                                          const QList<core::sales::SaleLineInput>& lines)
    {
        core::sales::SaleInvoiceInput input;
        // arg(n, 4, 10, '0') pads to at least four digits: the first call gives INV-0001, while
        // the 12345th gives INV-12345. The counter belongs to this fixture, so two fixtures
        // produce the same numbers.
        input.invoiceNumber = QStringLiteral("INV-%1").arg(++m_numbers, 4, 10, QLatin1Char('0'));
        input.customerId = party;
        input.date = kToday;
        input.lines = lines;
        return input;
    }

    // The first value of a query.
    QVariant value(const QString& sql, const QJsonArray& params = {})
    {
        // Returns an invalid QVariant when the query gives no rows; the number readers below turn
        // that into 0.
        const host::Rows rows = support::mustQuery(db(), sql, params);
        return rows.isEmpty() ? QVariant() : rows.first().at(0);
    }

    host::Row row(const QString& table, const QString& id)
    {
        // table is pasted into the SQL text, not bound, so it must be a literal table name; only
        // id is a parameter.
        return support::mustQuery(
                   db(), QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id})
            .value(0);
    }

    // The SQL must select one number, such as COUNT(*); no rows reads as 0.
    int count(const QString& sql, const QJsonArray& params = {}) { return value(sql, params).toInt(); }

    double stock(const QString& item)
    {
        // A missing item reads as 0, the same as an item with no stock.
        return value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {item}).toDouble();
    }

    double balance(const QString& party)
    {
        return value(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {party})
            .toDouble();
    }

    double cashBalance()
    {
        // The running balance on kBusiness's newest cash row; the other business's cash never
        // counts here, and with no cash rows the result is 0.
        return value(QStringLiteral(
                         "SELECT balance FROM cash_transactions WHERE user_id = ? ORDER BY created_at DESC "
                         "LIMIT 1"),
                     {kBusiness})
            .toDouble();
    }

    double accountBalance(const QString& account)
    {
        return value(QStringLiteral("SELECT current_balance FROM bank_accounts WHERE id = ?"), {account})
            .toDouble();
    }

    // Every cache of both businesses equals its formula.
    QStringList books()
    {
        // The problems of both businesses are joined into one list, which is empty only when both
        // hold.
        return support::checkBooks(adapter(), kBusiness) + support::checkBooks(adapter(), kOther);
    }

private:
    support::SchemaDatabase m_db;
    // Starts at 0, so the first invoice() call yields number 1.
    int m_numbers = 0;
};

// Fails the test with the list of differences when the books do not hold.
#define VERIFY_BOOKS(fixture)                                                                                \
    do {                                                                                                     \
        const QStringList problems = (fixture).books();                                                      \
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));                          \
    } while (false)

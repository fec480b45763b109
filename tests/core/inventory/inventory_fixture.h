/*
 * Gives inventory tests a schema database on a fixed clock, plus helpers that create items through
 * createItem, write document headers and lines straight into their tables, rebuild cached stock
 * and check it. Each line helper inserts a header row with a fresh id, then one line pointing at
 * it through the private line helper, which fills the columns shared by every line table. A
 * typical test creates products and lines, calls recompute for the items it touched, and then
 * compares cachedStock or invariantBreach. Rows go to kBusiness unless a business is passed.
 */
#pragma once

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/stock_formula.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <QUuid>
#include <cmath>

// A database with the schema and a fixed clock (2026-08-31, mid-morning UTC), two businesses, and the
// helpers the inventory tests share: document rows are written straight into their tables, as the
// document operations would leave them.
class InventoryFixture
{
public:
    // Business id used by default for every row, context and check the fixture writes or runs.
    static inline const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");
    // A second business, so tests can show that reads and actions stay inside one business.
    static inline const QString kOther = QStringLiteral("9f1d2e3c-4b5a-4c6d-8e7f-0a1b2c3d4e5f");

    // The clock is fixed at one moment in UTC, at the end of a month, so expiry and shelf-life
    // arithmetic gives the same answer on every run.
    InventoryFixture() : m_db(QDateTime(QDate(2026, 8, 31), QTime(10, 0), Qt::UTC)) {}

    core::data::Adapter& adapter() { return m_db.adapter(); }
    host::Database& db() { return m_db.db(); }

    // A context for the given business with a fixed user id and display name, and an empty final
    // string.
    static core::inventory::InventoryContext context(const QString& business = kBusiness)
    {
        return {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}, QString()};
    }

    // Random UUIDs without braces, so each call gives a new row id.
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // Writes one row as given; id and user_id are filled only when absent, so a caller can set
    // either. The table and column names go into the SQL text as they are, while the values are
    // bound through placeholders.
    void insert(const QString& table, QJsonObject row)
    {
        if (!row.contains(QStringLiteral("id")))
            row.insert(QStringLiteral("id"), newId());
        if (!row.contains(QStringLiteral("user_id")))
            row.insert(QStringLiteral("user_id"), kBusiness);
        QStringList marks;
        QJsonArray values;
        // QJsonObject iterates in the same key order that keys() returns, so each bound value
        // lines up with its column name.
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            marks << QStringLiteral("?");
            values.append(*it);
        }
        support::mustQuery(db(),
                           QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                               row.keys().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                               marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                           values);
    }

    host::Rows query(const QString& sql, const QJsonArray& params = {})
    {
        return support::mustQuery(db(), sql, params);
    }

    QVariant value(const QString& sql, const QJsonArray& params = {})
    {
        const host::Rows rows = query(sql, params);
        return rows.isEmpty() ? QVariant() : rows.first().at(0);
    }

    // A product created through createItem; fails the test when it cannot be.
    QString product(const QString& name, double opening = 0, QJsonObject fields = {},
                    const QString& business = kBusiness, bool assignOpening = false)
    {
        // The name always overrides any name in fields, and openingStock is sent only when
        // non-zero, so an opening of 0 leaves the key out.
        fields.insert(QStringLiteral("name"), name);
        if (opening != 0)
            fields.insert(QStringLiteral("openingStock"), opening);
        const core::Result<QString> id =
            core::inventory::createItem(adapter(), context(business), fields, assignOpening);
        // qFatal ends the whole test executable, not just the current test function, so later
        // tests do not run either.
        if (!id)
            qFatal("createItem failed: %s", qPrintable(id.error().message));
        return *id;
    }

    // A document header and its one line; answers the line id.
    QString saleLine(const QString& item, double quantity, const QString& status = QStringLiteral("unpaid"),
                     const QString& batch = {}, const QString& business = kBusiness)
    {
        // The header carries the business and status, so tests can write lines that count or not,
        // such as paid or cancelled sales. The invoice number is the first 8 characters of the
        // header id.
        const QString invoice = newId();
        insert(QStringLiteral("sale_invoices"), {{QStringLiteral("id"), invoice},
                                                 {QStringLiteral("user_id"), business},
                                                 {QStringLiteral("status"), status},
                                                 {QStringLiteral("invoice_number"), invoice.left(8)}});
        return line(QStringLiteral("sale_invoice_items"), QStringLiteral("invoice_id"), invoice, item,
                    quantity, batch, business);
    }

    // Writes a purchase header with the given status and receipt columns, then one line. The
    // received quantity and unit price go on the line.
    QString purchaseLine(const QString& item, double quantity,
                         const QString& status = QStringLiteral("received"), const QString& batch = {},
                         const QJsonValue& received = QJsonValue::Null,
                         const QJsonValue& receivedAt = QJsonValue::Null,
                         const QJsonValue& stockOnReceipt = QJsonValue::Null, double price = 0)
    {
        // The header sets no user_id, so insert gives it kBusiness, and the line is always written
        // for kBusiness.
        const QString invoice = newId();
        insert(QStringLiteral("purchase_invoices"), {{QStringLiteral("id"), invoice},
                                                     {QStringLiteral("status"), status},
                                                     {QStringLiteral("received_at"), receivedAt},
                                                     {QStringLiteral("stock_on_receipt"), stockOnReceipt}});
        const QString id = line(QStringLiteral("purchase_invoice_items"), QStringLiteral("invoice_id"),
                                invoice, item, quantity, batch, kBusiness);
        // received_quantity and unit_price exist only on purchase lines, so they are set by an
        // update after the shared line insert. A price of 0 is written as an actual zero cost.
        support::mustQuery(
            db(),
            QStringLiteral(
                "UPDATE purchase_invoice_items SET received_quantity = ?, unit_price = ? WHERE id = ?"),
            {received, price, id});
        return id;
    }

    // A credit note header with its reason, then one line linked through credit_note_id.
    QString creditLine(const QString& item, double quantity, const QString& reason, const QString& batch = {})
    {
        const QString note = newId();
        insert(QStringLiteral("credit_notes"),
               {{QStringLiteral("id"), note}, {QStringLiteral("reason"), reason}});
        return line(QStringLiteral("credit_note_items"), QStringLiteral("credit_note_id"), note, item,
                    quantity, batch, kBusiness);
    }

    // A purchase return header, then one line linked through return_id.
    QString returnLine(const QString& item, double quantity, const QString& batch = {})
    {
        const QString ret = newId();
        insert(QStringLiteral("purchase_returns"), {{QStringLiteral("id"), ret}});
        return line(QStringLiteral("purchase_return_items"), QStringLiteral("return_id"), ret, item, quantity,
                    batch, kBusiness);
    }

    // An estimate header, then one line linked through estimate_id, always without a batch.
    QString estimateLine(const QString& item, double quantity)
    {
        const QString estimate = newId();
        insert(QStringLiteral("estimates"), {{QStringLiteral("id"), estimate}});
        return line(QStringLiteral("estimate_items"), QStringLiteral("estimate_id"), estimate, item, quantity,
                    {}, kBusiness);
    }

    // Rebuilds the cached stock of the listed items inside one write transaction, stamped with the
    // clock's timestamp. Answers the status so tests can QVERIFY it.
    core::Status recompute(const QStringList& ids, const QString& business = kBusiness)
    {
        return adapter().write([&](core::data::Executor& tx) -> core::Status {
            return core::inventory::recomputeItemStock(tx, business, ids, core::Clock::timestamp());
        });
    }

    // A missing item reads as 0 through value's null result.
    double cachedStock(const QString& item)
    {
        return value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {item}).toDouble();
    }

    // Every item of the business: the cached stock equals the formula, and its stock rows add up to it.
    // Answers a description of the first difference, or nothing.
    QString invariantBreach(const QString& business = kBusiness)
    {
        // formulaStockSql takes the business as its only bound parameter and yields id, type,
        // stock_quantity and formula_stock for each item.
        const host::Rows formula = query(core::inventory::formulaStockSql(), {business});
        const core::Result<QList<core::inventory::BatchStockRow>> rows =
            core::inventory::loadBusinessBatchStock(adapter(), business);
        // A failed batch read is returned as the breach text, so a test that compares with an
        // empty string still fails.
        if (!rows)
            return rows.error().message;
        // Sums on-hand over every stock row of each item, including its No batch row.
        QHash<QString, double> perItem;
        for (const core::inventory::BatchStockRow& row : *rows)
            perItem[row.itemId] += row.onHand;
        for (const host::Row& row : formula) {
            const QString id = row.value(u"id").toString();
            const double cached = row.value(u"stock_quantity").toDouble();
            const double expected = row.value(u"formula_stock").toDouble();
            // The 0.0005 tolerance absorbs floating-point error from summing fractional
            // quantities.
            if (std::abs(cached - expected) > 0.0005)
                return QStringLiteral("item %1: cached %2, formula %3").arg(id).arg(cached).arg(expected);
            // Services skip the row-sum check, so only their cached stock is compared with the
            // formula.
            if (row.value(u"type").toString() != QLatin1String("service") &&
                std::abs(perItem.value(id) - expected) > 0.0005)
                return QStringLiteral("item %1: rows add up to %2, formula %3")
                    .arg(id)
                    .arg(perItem.value(id))
                    .arg(expected);
        }
        // An empty string means every item passed both checks.
        return {};
    }

private:
    // Writes one line with the columns every line table shares. The amount is always twice the
    // quantity, so a line of 3 carries 6, and item_name is "line of " plus the first four
    // characters of the item id. An empty batch becomes JSON null, so the line names no batch.
    QString line(const QString& table, const QString& parentColumn, const QString& parent,
                 const QString& item, double quantity, const QString& batch, const QString& business)
    {
        const QString id = newId();
        QJsonObject row{
            {QStringLiteral("id"), id},
            {QStringLiteral("user_id"), business},
            {parentColumn, parent},
            {QStringLiteral("item_id"), item},
            {QStringLiteral("item_name"), QString(QStringLiteral("line of ") + item.left(4))},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("amount"), quantity * 2},
            {QStringLiteral("batch_id"), batch.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(batch)}};
        // Removing the key leaves batch_id out of the INSERT column list entirely, rather than
        // binding null.
        if (table == QLatin1String("estimate_items"))
            row.remove(QStringLiteral("batch_id")); // estimates never name a batch
        insert(table, row);
        return id;
    }

    // Holds the database and clock for the fixture's lifetime; each test builds its own fixture,
    // so tests share no rows.
    support::SchemaDatabase m_db;
};

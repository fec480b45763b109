/*
 * Tests the history writers and readers for the invoice, payment, transaction and item trails,
 * using a schema database built fresh for each test function. Each test writes events through the
 * adapter's writeTransaction or write, then checks the stored rows with raw SQL or reads them back
 * through loadHistory with a trail query. The writeTo helper sends one HistoryEvent to the writer
 * for a chosen Trail with a fixed type per trail, so data-driven tests can run the same checks
 * across all four tables. The tests also cover ids from newRecordId, rollback together with the
 * surrounding change, and the recent stock changes listing.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/history_reader.h"
#include "core/data/history_text.h"
#include "core/data/owner_filter.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/data/schema.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QUuid>

using core::Error;
using core::Result;
using core::Status;
using core::identity::AuthorStamp;
using namespace core::data;

namespace {

// Owner ids stored as user_id. Rows written under kOtherBusiness must never appear in kBusiness's
// trails or listings.
const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");
const QString kOtherBusiness = QStringLiteral("5d1c2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");
// A branch id other than kBusiness, used where a row must record a branch other than the main one.
const QString kBranch = QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001");
// Author for most writes. The tests expect its first field to be stored as user_id and its third
// as user_name.
const AuthorStamp kAuthor{kBusiness, QStringLiteral("user-1"), QStringLiteral("Asha Rao")};

// Selects which history writer writeTo calls. Item is the only trail with no type column.
enum class Trail { Invoice, Payment, Transaction, Item };

// The description is derived from the action and timestamp, so action "created" at "T" gives
// "created at T". An empty at leaves created_at to the writer's fallback.
HistoryEvent historyEvent(const QString& recordId, const QString& action, const QString& at,
                          std::optional<QJsonObject> oldValues = {},
                          std::optional<QJsonObject> newValues = {})
{
    return {recordId,
            action,
            QStringLiteral("%1 at %2").arg(action, at),
            std::move(oldValues),
            std::move(newValues),
            at};
}

// Each typed trail gets one fixed type (credit_note, expense or bank), matching the type column
// values expected in writersFillTheCommonFields_data.
Status writeTo(Executor& db, Trail trail, const AuthorStamp& author, const HistoryEvent& e)
{
    switch (trail) {
    case Trail::Invoice:
        return writeInvoiceHistory(db, author, InvoiceHistoryType::CreditNote, e);
    case Trail::Payment:
        return writePaymentHistory(db, author, PaymentHistoryType::Expense, e);
    case Trail::Transaction:
        return writeTransactionHistory(db, author, TransactionHistoryType::Bank, e);
    case Trail::Item:
        // Item history takes an active branch instead of a type. An empty branch stores NULL, as
        // itemHistoryRecordsTheBranchAndBatch shows.
        return writeItemHistory(db, author, e, QString());
    }
    // Reached only if trail holds a value outside the enum, because every enumerator returns
    // above.
    return Error{QStringLiteral("unknown trail")};
}

} // namespace

// Each test function and each data row gets its own SchemaDatabase from init, so no rows carry
// over between them.
class TestRecordHistory : public QObject
{
    Q_OBJECT

private:
    // Owns the database and adapter. It is recreated in init and destroyed in cleanup.
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    Adapter& adapter() { return m_fixture->adapter(); }
    host::Database& db() { return m_fixture->db(); }

    // The changes commit only when body returns success. Otherwise the test fails with the
    // returned message, and the reported location is this helper, not the caller.
    void mustWrite(const std::function<Status(Executor&)>& body)
    {
        const Status status = adapter().writeTransaction(body);
        if (!status)
            QTest::qFail(qPrintable(status.message()), __FILE__, __LINE__);
    }

    // The table name is pasted into the SQL text, so only fixed literal names are passed here.
    qint64 count(const QString& table)
    {
        return support::mustQuery(db(), QStringLiteral("SELECT count(*) FROM ") + table)
            .first()
            .at(0)
            .toLongLong();
    }

    // Actions come in loadHistory's order: newest first, and on a timestamp tie the later-written
    // row comes first.
    QStringList itemActions(const QString& itemId)
    {
        QStringList actions;
        for (const HistoryRecord& record :
             loadHistory(adapter(), itemHistoryQuery(kBusiness, itemId)).value())
            actions << record.action;
        return actions;
    }

private Q_SLOTS:
    // Fixes the fixture clock at one known instant, so writes without a timestamp get a
    // predictable created_at.
    void init()
    {
        m_fixture = std::make_unique<support::SchemaDatabase>(
            QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    void recordIdsAreVersion7AndSortInTheOrderMade()
    {
        // Two threads draw ids at once: every id is unique, a version 7 UUID, and each thread's ids sort in
        // the order it drew them (many fall in one millisecond, so the counter decides).
        constexpr int kEach = 5000;
        QStringList first;
        QStringList second;
        // The worker appends only to second and the main thread only to first, so no list is
        // shared while both threads run.
        QThread* other = QThread::create([&second] {
            for (int i = 0; i < kEach; ++i)
                second << newRecordId();
        });
        other->start();
        for (int i = 0; i < kEach; ++i)
            first << newRecordId();
        // wait gives up after 30 seconds and returns false, which fails the test before the lists
        // are read.
        QVERIFY(other->wait(30000));
        delete other;

        // Sorting each list as text must leave it unchanged, so every id a thread draws later
        // compares greater than its earlier ones.
        for (const QStringList* drawn : {&first, &second}) {
            QStringList sorted = *drawn;
            sorted.sort();
            QCOMPARE(sorted, *drawn);
        }
        // The union reaches 2 * kEach only if no id repeats, either within one thread or across
        // the two.
        QSet<QString> all(first.begin(), first.end());
        all.unite(QSet<QString>(second.begin(), second.end()));
        QCOMPARE(all.size(), 2 * kEach);
        for (const QString& id : std::as_const(first)) {
            const QUuid uuid(id);
            // Round-tripping through QUuid proves the id is in canonical hyphenated form without
            // braces and in the same letter case QUuid prints.
            QVERIFY2(!uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == id, qPrintable(id));
            QCOMPARE(id.at(14), QLatin1Char('7'));               // the version nibble
            QVERIFY(QStringLiteral("89ab").contains(id.at(19))); // the RFC variant
        }
    }

    // One row per trail: its table, reference column, type column and the word writeTo's fixed
    // type is stored as. Item has no type column, so the last two are empty.
    void writersFillTheCommonFields_data()
    {
        QTest::addColumn<Trail>("trail");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typeColumn");
        QTest::addColumn<QString>("type");
        QTest::newRow("invoice") << Trail::Invoice << "invoice_history"
                                 << "invoice_id"
                                 << "invoice_type"
                                 << "credit_note";
        QTest::newRow("payment") << Trail::Payment << "payment_history"
                                 << "payment_id"
                                 << "payment_type"
                                 << "expense";
        QTest::newRow("transaction") << Trail::Transaction << "transaction_history"
                                     << "transaction_id"
                                     << "transaction_type"
                                     << "bank";
        QTest::newRow("item") << Trail::Item << "item_history"
                              << "item_id"
                              << ""
                              << "";
    }
    // Writes a fully described event and an anonymous one through the same trail in one
    // transaction, then checks both rows in insertion order.
    void writersFillTheCommonFields()
    {
        QFETCH(Trail, trail);
        QFETCH(QString, table);
        QFETCH(QString, reference);
        QFETCH(QString, typeColumn);
        QFETCH(QString, type);
        const QJsonObject newValues{{QStringLiteral("total"), 12.5},
                                    {QStringLiteral("status"), QStringLiteral("paid")}};
        // The description contains double and single quotes, which must come back unchanged.
        HistoryEvent described{QStringLiteral("rec-1"),
                               QStringLiteral("created"),
                               QStringLiteral("Created credit note CN-1001 for \"Ann\"; 'quoted'"),
                               std::nullopt,
                               newValues,
                               QStringLiteral("2024-01-02T03:04:05.006Z")};
        mustWrite([&](Executor& tx) -> Status {
            if (Status s = writeTo(tx, trail, kAuthor, described); !s)
                return s;
            // A blank name and a missing timestamp fall back to "Unknown User" and now; an empty object is
            // kept as one.
            HistoryEvent anonymous = historyEvent(QStringLiteral("rec-2"), QStringLiteral("batch_moved"),
                                                  QString(), QJsonObject(), std::nullopt);
            return writeTo(tx, trail, {kBusiness, QStringLiteral("user-2"), QStringLiteral("  ")}, anonymous);
        });

        // The reference column is aliased so one lookup works for every table. Ordering by rowid
        // gives insertion order.
        const host::Rows rows = support::mustQuery(
            db(), QStringLiteral("SELECT *, %1 AS reference FROM %2 ORDER BY rowid").arg(reference, table));
        QCOMPARE(rows.size(), 2);
        const host::Row& first = rows.at(0);
        // The writer generates the ids, so only their UUID form and their distinctness are
        // checked.
        QVERIFY(isUuid(first.value(u"id").toString()));
        QVERIFY(first.value(u"id") != rows.at(1).value(u"id"));
        QCOMPARE(first.value(u"reference").toString(), QStringLiteral("rec-1"));
        if (!typeColumn.isEmpty())
            QCOMPARE(first.value(typeColumn).toString(), type);
        QCOMPARE(first.value(u"action").toString(), QStringLiteral("created"));
        QCOMPARE(first.value(u"description").toString(), described.description);
        // A missing old value is stored as SQL NULL. The given new values are stored as JSON text
        // that parses back to the same object.
        QVERIFY(first.value(u"old_values").isNull());
        QCOMPARE(QJsonDocument::fromJson(first.value(u"new_values").toString().toUtf8()).object(), newValues);
        // user_id holds the stamp's first field, the business, not its user field.
        QCOMPARE(first.value(u"user_id").toString(), kBusiness);
        QCOMPARE(first.value(u"user_name").toString(), QStringLiteral("Asha Rao"));
        QCOMPARE(first.value(u"created_at").toString(), QStringLiteral("2024-01-02T03:04:05.006Z"));

        const host::Row& second = rows.at(1);
        QCOMPARE(second.value(u"user_name").toString(), QStringLiteral("Unknown User"));
        // This is the instant fixed in init, formatted with milliseconds and a trailing Z.
        QCOMPARE(second.value(u"created_at").toString(), QStringLiteral("2024-05-06T07:08:09.010Z"));
        QCOMPARE(second.value(u"old_values").toString(), QStringLiteral("{}"));
        QVERIFY(second.value(u"new_values").isNull());
    }

    // The type words stored for each kind of history, as the readers and the trash expect them.
    void typeWordsAreTheStoredOnes()
    {
        using core::data::InvoiceHistoryType;
        using core::data::PaymentHistoryType;
        using core::data::TransactionHistoryType;
        // Each word is compared against a literal, so renaming a stored word breaks this test.
        const QList<std::pair<InvoiceHistoryType, const char*>> invoice = {
            {InvoiceHistoryType::Sale, "sale"},
            {InvoiceHistoryType::Purchase, "purchase"},
            {InvoiceHistoryType::Estimate, "estimate"},
            {InvoiceHistoryType::CreditNote, "credit_note"},
            {InvoiceHistoryType::PaymentIn, "payment_in"},
            {InvoiceHistoryType::PaymentOut, "payment_out"}};
        for (const auto& [type, word] : invoice)
            QCOMPARE(core::data::historyTypeKey(type), QLatin1String(word));
        const QList<std::pair<PaymentHistoryType, const char*>> payment = {
            {PaymentHistoryType::PaymentIn, "payment_in"},
            {PaymentHistoryType::PaymentOut, "payment_out"},
            {PaymentHistoryType::Expense, "expense"}};
        for (const auto& [type, word] : payment)
            QCOMPARE(core::data::historyTypeKey(type), QLatin1String(word));
        QCOMPARE(core::data::historyTypeKey(TransactionHistoryType::Cash), QStringLiteral("cash"));
        QCOMPARE(core::data::historyTypeKey(TransactionHistoryType::Bank), QStringLiteral("bank"));
    }

    // An empty branch stores NULL. kBusiness as the branch counts as the main branch and also
    // stores NULL while keeping the batch. Any other branch id is stored as given. An empty batch
    // stores NULL.
    void itemHistoryRecordsTheBranchAndBatch_data()
    {
        QTest::addColumn<QString>("activeBranch");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QVariant>("storedBranch");
        QTest::addColumn<QVariant>("storedBatch");
        QTest::newRow("main branch, no batch") << ""
                                               << "" << QVariant() << QVariant();
        QTest::newRow("main branch by its id")
            << kBusiness << "b-1" << QVariant() << QVariant(QStringLiteral("b-1"));
        QTest::newRow("other branch") << kBranch << "" << QVariant(kBranch) << QVariant();
    }
    void itemHistoryRecordsTheBranchAndBatch()
    {
        QFETCH(QString, activeBranch);
        QFETCH(QString, batch);
        QFETCH(QVariant, storedBranch);
        QFETCH(QVariant, storedBatch);
        // The batch goes in as a fifth argument, unlike the four-argument item writes elsewhere.
        mustWrite([&](Executor& tx) -> Status {
            return writeItemHistory(
                tx, kAuthor, historyEvent(QStringLiteral("item-1"), QStringLiteral("stock_adjusted"), {}),
                activeBranch, batch);
        });
        const host::Row row =
            support::mustQuery(db(), QStringLiteral("SELECT branch_id, batch_id FROM item_history")).first();
        // Nullness is compared first, so a NULL column cannot pass as an empty string.
        QCOMPARE(row.value(u"branch_id").isNull(), storedBranch.isNull());
        QCOMPARE(row.value(u"batch_id").isNull(), storedBatch.isNull());
        if (!storedBranch.isNull())
            QCOMPARE(row.value(u"branch_id").toString(), storedBranch.toString());
        if (!storedBatch.isNull())
            QCOMPARE(row.value(u"batch_id").toString(), storedBatch.toString());
    }

    // change(fail) builds a body that inserts an item, writes item and invoice history, then
    // returns an error or success. The same body runs three times under different conditions.
    void historyCommitsAndRollsBackWithItsChange()
    {
        const auto change = [&](bool fail) {
            return [fail](Executor& tx) -> Status {
                Result<Rows> item =
                    tx.execute(QStringLiteral("INSERT INTO items (id, user_id, name) VALUES (?, ?, ?)"),
                               {QStringLiteral("item-1"), kBusiness, QStringLiteral("Tea")});
                if (!item)
                    return item.error();
                if (Status s = writeItemHistory(
                        tx, kAuthor, historyEvent(QStringLiteral("item-1"), QStringLiteral("created"), {}),
                        {});
                    !s)
                    return s;
                if (Status s = writeInvoiceHistory(
                        tx, kAuthor, InvoiceHistoryType::Sale,
                        historyEvent(QStringLiteral("inv-1"), QStringLiteral("created"), {}));
                    !s)
                    return s;
                // The error comes after every write has succeeded, so this step tests rollback,
                // not a failed insert.
                return fail ? Status(Error{QStringLiteral("Not enough stock")}) : Status();
            };
        };
        // The body's error becomes the transaction's status, and none of the body's writes remain.
        QCOMPARE(adapter().writeTransaction(change(true)).message(), QStringLiteral("Not enough stock"));
        QCOMPARE(count(QStringLiteral("item_history")), 0);
        QCOMPARE(count(QStringLiteral("invoice_history")), 0);

        // A history row that cannot be written fails the change it describes.
        support::mustQuery(db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON invoice_history "
                                                "BEGIN SELECT RAISE(ABORT, 'history refused'); END"));
        // The trigger aborts the invoice history insert, which comes after the item and its
        // history. Their absence afterwards shows the whole transaction was undone.
        const Status refused = adapter().writeTransaction(change(false));
        QVERIFY2(refused.message().contains(QStringLiteral("history refused")),
                 qPrintable(refused.message()));
        QCOMPARE(count(QStringLiteral("items")), 0);
        QCOMPARE(count(QStringLiteral("item_history")), 0);

        support::mustQuery(db(), QStringLiteral("DROP TRIGGER refuse"));
        // With the trigger dropped, the same body commits all three rows.
        QVERIFY(adapter().writeTransaction(change(false)));
        QCOMPARE(count(QStringLiteral("items")), 1);
        QCOMPARE(count(QStringLiteral("item_history")), 1);
        QCOMPARE(count(QStringLiteral("invoice_history")), 1);

        // The writers also work inside a batch, whose statements go as one text.
        QVERIFY(adapter().write([](Executor& batch) -> Status {
            // Each writer's status is returned so the batch stops at the first failure.
            if (Status s =
                    writePaymentHistory(batch, kAuthor, PaymentHistoryType::PaymentIn,
                                        historyEvent(QStringLiteral("pay-1"), QStringLiteral("created"), {}));
                !s)
                return s;
            return writeTransactionHistory(
                batch, kAuthor, TransactionHistoryType::Cash,
                historyEvent(QStringLiteral("cash-1"), QStringLiteral("created"), {}));
        }));
        QCOMPARE(count(QStringLiteral("payment_history")), 1);
        QCOMPARE(count(QStringLiteral("transaction_history")), 1);
    }

    void deletingAnItemLeavesOnlyItsDeletedRow()
    {
        // No timestamps are given, so all four rows share the fixed clock instant.
        mustWrite([&](Executor& tx) -> Status {
            for (const QString& item : {QStringLiteral("item-1"), QStringLiteral("item-2")}) {
                for (const QString& action : {QStringLiteral("created"), QStringLiteral("stock_adjusted")}) {
                    if (Status s = writeItemHistory(tx, kAuthor, historyEvent(item, action, {}), {}); !s)
                        return s;
                }
            }
            // Another business's row under the same item id belongs to no trail here.
            const AuthorStamp other{kOtherBusiness, QStringLiteral("user-9"), QStringLiteral("Other")};
            return writeItemHistory(
                tx, other, historyEvent(QStringLiteral("item-2"), QStringLiteral("updated"), {}), {});
        });
        // The deletion runs in its own transaction, after the trail already exists.
        mustWrite([&](Executor& tx) -> Status {
            return replaceItemHistoryWithDeletion(tx, kAuthor, QStringLiteral("item-1"), kBranch,
                                                  QStringLiteral("2024-06-01T00:00:00.000Z"));
        });
        // Only the deleted row remains for item-1. It carries the timestamp and branch passed in
        // and has no old or new values.
        const QList<HistoryRecord> trail =
            loadHistory(adapter(), itemHistoryQuery(kBusiness, QStringLiteral("item-1"))).value();
        QCOMPARE(trail.size(), 1);
        QCOMPARE(trail.first().action, QStringLiteral("deleted"));
        QCOMPARE(trail.first().description, QStringLiteral("Item deleted"));
        QCOMPARE(trail.first().createdAt, QStringLiteral("2024-06-01T00:00:00.000Z"));
        QCOMPARE(trail.first().branchId, kBranch);
        QVERIFY(!trail.first().oldValues && !trail.first().newValues);
        // item-2's own rows are untouched, with the later-written row first on the shared
        // timestamp. The other business's row under the same id is left out.
        QCOMPARE(itemActions(QStringLiteral("item-2")), (QStringList{"stock_adjusted", "created"}));
    }

    // The same SQL expression goes into both value columns. Only text that parses to a JSON object
    // with at least one key is kept; every other value reads back as no object.
    void readersKeepOnlyNonEmptyObjects_data()
    {
        QTest::addColumn<QString>("stored"); // an SQL expression
        QTest::addColumn<QString>("json");   // the object kept, or empty for none
        QTest::newRow("null") << "NULL"
                              << "";
        QTest::newRow("empty text") << "''"
                                    << "";
        QTest::newRow("garbage") << "'not json at all'"
                                 << "";
        QTest::newRow("cut short") << "'{\"total\": 5'"
                                   << "";
        QTest::newRow("array") << "'[1, 2]'"
                               << "";
        // A JSON string holding object text is still a string, so it is dropped.
        QTest::newRow("string") << "'\"{\\\"total\\\": 5}\"'"
                                << "";
        QTest::newRow("number text") << "'42'"
                                     << "";
        QTest::newRow("integer") << "42"
                                 << "";
        // A blob holding object text is dropped as well.
        QTest::newRow("blob of an object") << "CAST('{\"a\":1}' AS BLOB)"
                                           << "";
        QTest::newRow("empty object") << "'{}'"
                                      << "";
        QTest::newRow("object") << "'{\"total\": 5, \"status\": \"paid\"}'"
                                << "{\"total\":5,\"status\":\"paid\"}";
        // Whitespace and a newline around the object are accepted.
        QTest::newRow("object with blanks around") << "'  {\"a\": [1]}\n'"
                                                   << "{\"a\":[1]}";
    }
    void readersKeepOnlyNonEmptyObjects()
    {
        QFETCH(QString, stored);
        QFETCH(QString, json);
        // The stored expression is pasted in through both %1 placeholders, so both columns hold
        // the same value. The business id is the only bound parameter.
        support::mustQuery(
            db(),
            QStringLiteral("INSERT INTO invoice_history (id, user_id, invoice_id, invoice_type, action, "
                           "old_values, new_values, created_at) VALUES ('h1', ?, 'inv-1', 'sale', "
                           "'updated', %1, %1, '2024-01-01T00:00:00.000Z')")
                .arg(stored),
            {kBusiness});
        const QList<HistoryRecord> trail =
            loadHistory(adapter(),
                        invoiceHistoryQuery(kBusiness, QStringLiteral("inv-1"), InvoiceHistoryType::Sale))
                .value();
        QCOMPARE(trail.size(), 1);
        // An empty json column means neither field should hold an object.
        const std::optional<QJsonObject> expected =
            json.isEmpty() ? std::nullopt : std::optional(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(trail.first().oldValues, expected);
        QCOMPARE(trail.first().newValues, expected);
        QCOMPARE(trail.first().action, QStringLiteral("updated"));
    }

    void trailsReadNewestFirst()
    {
        const QString inv = QStringLiteral("inv-1");
        const QString t1 = QStringLiteral("2024-01-01T10:00:00.000Z");
        const QString t2 = QStringLiteral("2024-01-02T10:00:00.000Z");
        mustWrite([&](Executor& tx) -> Status {
            // The creation and its first payment share the change's timestamp; the edit comes a day later
            // but is written first here.
            const QList<std::pair<InvoiceHistoryType, HistoryEvent>> events = {
                {InvoiceHistoryType::Sale, historyEvent(inv, QStringLiteral("updated"), t2)},
                {InvoiceHistoryType::Sale, historyEvent(inv, QStringLiteral("created"), t1)},
                {InvoiceHistoryType::Sale, historyEvent(inv, QStringLiteral("payment_recorded"), t1)},
                {InvoiceHistoryType::Estimate, historyEvent(inv, QStringLiteral("converted"), t2)},
                {InvoiceHistoryType::Sale,
                 historyEvent(QStringLiteral("inv-2"), QStringLiteral("created"), t2)},
            };
            for (const auto& [type, e] : events) {
                if (Status s = writeInvoiceHistory(tx, kAuthor, type, e); !s)
                    return s;
            }
            // Another business's row under the same invoice id is never part of this trail.
            const AuthorStamp other{kOtherBusiness, QStringLiteral("user-9"), QStringLiteral("Other")};
            return writeInvoiceHistory(tx, other, InvoiceHistoryType::Sale,
                                       historyEvent(inv, QStringLiteral("deleted"), t2));
        });
        QStringList actions;
        const QList<HistoryRecord> trail =
            loadHistory(adapter(), invoiceHistoryQuery(kBusiness, inv, InvoiceHistoryType::Sale)).value();
        for (const HistoryRecord& record : trail) {
            QCOMPARE(record.recordId, inv);
            QCOMPARE(record.type, QStringLiteral("sale"));
            QCOMPARE(record.userName, QStringLiteral("Asha Rao"));
            actions << record.action;
        }
        // The update a day later comes first. The two rows sharing t1 follow, with the
        // later-written payment before the creation. The estimate row, inv-2 and the other
        // business's row are excluded by the type, id and owner filters.
        QCOMPARE(actions, (QStringList{"updated", "payment_recorded", "created"}));
    }

    void recentStockChangesListsTheNewestAdjustmentsAndEdits()
    {
        // ?1 and ?2 are numbered parameters, so kBusiness is bound once and used for two rows.
        support::mustQuery(db(),
                           QStringLiteral("INSERT INTO items (id, user_id, name, unit) VALUES "
                                          "('tea', ?1, 'Tea', 'box'), ('soap', ?1, 'Soap', 'pc'), "
                                          "('other', ?2, 'Other', 'kg')"),
                           {kBusiness, kOtherBusiness});
        mustWrite([&](Executor& tx) -> Status {
            // 101 adjustments and edits a minute apart, newest last; other actions and another business's
            // rows are never listed.
            for (int minute = 0; minute <= 100; ++minute) {
                // Minutes past 59 roll into the hour, so minute 75 gives 11:15.
                const QString at = QStringLiteral("2024-03-01T%1:%2:00.000Z")
                                       .arg(10 + minute / 60, 2, 10, QLatin1Char('0'))
                                       .arg(minute % 60, 2, 10, QLatin1Char('0'));
                // Odd minutes go to tea and even ones to soap. Minutes divisible by 3 are edits
                // (updated); the rest are adjustments.
                const QString item = minute % 2 ? QStringLiteral("tea") : QStringLiteral("soap");
                const QString action =
                    minute % 3 ? QStringLiteral("stock_adjusted") : QStringLiteral("updated");
                if (Status s = writeItemHistory(tx, kAuthor,
                                                historyEvent(item, action, at, std::nullopt,
                                                             QJsonObject{{QStringLiteral("minute"), minute}}),
                                                {});
                    !s)
                    return s;
            }
            // This timestamp is later than every adjustment, so these rows would head the list if
            // their actions or owner were listed.
            const QString latest = QStringLiteral("2024-03-02T00:00:00.000Z");
            for (const QString& action :
                 {QStringLiteral("created"), QStringLiteral("batch_moved"), QStringLiteral("deleted")}) {
                if (Status s = writeItemHistory(tx, kAuthor,
                                                historyEvent(QStringLiteral("tea"), action, latest), {});
                    !s)
                    return s;
            }
            return writeItemHistory(
                tx, {kOtherBusiness, QStringLiteral("u"), QStringLiteral("Other")},
                historyEvent(QStringLiteral("other"), QStringLiteral("stock_adjusted"), latest), {});
        });

        const SqlQuery query = recentStockChangesQuery(kBusiness);
        const QList<StockChange> changes = stockChanges(adapter().getAll(query.sql, query.params).value());
        // 101 rows match but only 100 come back, so the list is capped at 100 and the oldest,
        // minute 0, is dropped.
        QCOMPARE(changes.size(), 100);
        for (int i = 0; i < changes.size(); ++i) {
            const StockChange& change = changes.at(i);
            const int minute = 100 - i; // newest first; minute 0 falls off the end
            QCOMPARE(change.entry.newValues->value(QStringLiteral("minute")).toInt(), minute);
            // Name and unit come from the items row for the entry's item. Minute 99 is odd, so it
            // shows Tea in box.
            QCOMPARE(change.itemName, minute % 2 ? QStringLiteral("Tea") : QStringLiteral("Soap"));
            QCOMPARE(change.itemUnit, minute % 2 ? QStringLiteral("box") : QStringLiteral("pc"));
            QCOMPARE(change.entry.action,
                     minute % 3 ? QStringLiteral("stock_adjusted") : QStringLiteral("updated"));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordHistory)
#include "tst_record_history.moc"

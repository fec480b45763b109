/*
 * Records which rows a test operation writes so the books checks can be run on just those rows.
 * The constructor adds temporary insert, update and delete triggers on each watched table, which
 * copy the row's keys into a temporary books_touched table. take() reads and empties that table,
 * turns it into a BooksScope, and widens it with the parties, items, payments, cheque numbers and
 * accounts tied to the touched invoices and payments. The destructor drops the triggers and the
 * table. All three steps run under a write turn, since SQLite temporary objects belong to the one
 * connection that made them.
 */
#include "books_watch.h"

#include "host/database.h"
#include "test_support.h"

#include <QHash>

namespace support {

namespace {

// One key a watched row names: the scope set it goes to and the SQL expression over the row (NEW or OLD
// stands in for "%1").
struct Key
{
    // The scope set a value goes to; take() maps each kind onto a BooksScope set.
    const char* kind;
    // SQL over the row with "%1" for NEW or OLD, e.g. "%1.customer_id" becomes "NEW.customer_id".
    const char* expression;
};

// A watched table and the keys each of its rows adds to the scope.
struct WatchedTable
{
    const char* name;
    std::vector<Key> keys;
};

// Built once and shared by the constructor and destructor, so the triggers dropped always match
// those created.
const std::vector<WatchedTable>& watchedTables()
{
    static const std::vector<WatchedTable> tables{
        {"items", {{"item", "%1.id"}}},
        {"item_batches", {{"item", "%1.item_id"}}},
        {"item_history", {{"item", "%1.item_id"}}},
        {"stock_movement_totals", {{"item", "%1.item_id"}}},
        {"customers", {{"party", "%1.id"}}},
        {"sale_invoices", {{"invoice", "%1.id"}, {"party", "%1.customer_id"}}},
        {"sale_invoice_items", {{"invoice", "%1.invoice_id"}, {"item", "%1.item_id"}}},
        {"purchase_invoices", {{"invoice", "%1.id"}, {"party", "%1.customer_id"}}},
        {"purchase_invoice_items", {{"invoice", "%1.invoice_id"}, {"item", "%1.item_id"}}},
        {"credit_notes", {{"invoice", "%1.invoice_id"}, {"party", "%1.customer_id"}}},
        {"credit_note_items", {{"item", "%1.item_id"}}},
        {"purchase_returns", {{"invoice", "%1.purchase_invoice_id"}, {"party", "%1.customer_id"}}},
        {"purchase_return_items", {{"item", "%1.item_id"}}},
        {"expenses", {{"party", "%1.customer_id"}}},
        {"payment_ins",
         {{"payment", "%1.id"},
          {"party", "%1.customer_id"},
          {"invoice", "%1.invoice_id"},
          {"number", "TRIM(%1.cheque_number)"}}},
        {"payment_outs",
         {{"payment", "%1.id"},
          {"party", "%1.customer_id"},
          {"invoice", "%1.invoice_id"},
          {"invoice", "%1.refunded_invoice_id"},
          {"number", "TRIM(%1.cheque_number)"}}},
        {"cheques",
         {{"cheque", "%1.id"},
          {"party", "%1.customer_id"},
          {"invoice", "%1.related_invoice_id"},
          {"number", "TRIM(%1.cheque_number)"}}},
        {"bank_accounts", {{"account", "%1.id"}}},
        {"bank_transactions",
         {{"account", "%1.account_id"},
          {"payment", "%1.id"},
          {"cheque", "%1.id"},
          {"party", "%1.related_customer_id"},
          {"invoice", "%1.related_invoice_id"}}},
        {"cash_transactions",
         {{"payment", "%1.id"},
          {"party", "%1.related_customer_id"},
          {"invoice", "%1.related_invoice_id"},
          {"cash", "COALESCE(%1.branch_id, %1.user_id) || '|' || %1.created_at"}}},
    };
    return tables;
}

// Writes one INSERT per row alias and key, skipping null or empty values. An update passes both
// OLD and NEW, so an invoice moved from party A to party B puts both A and B in scope.
QString body(const WatchedTable& table, const QStringList& rows)
{
    QString sql;
    for (const QString& row : rows) {
        for (const Key& key : table.keys) {
            // arg replaces every "%1", so the cash key's three uses of the alias all get the same
            // row.
            const QString value = QString::fromLatin1(key.expression).arg(row);
            sql += QStringLiteral("INSERT INTO books_touched (kind, value) SELECT '%1', %2 "
                                  "WHERE %2 IS NOT NULL AND %2 <> ''; ")
                       .arg(QLatin1String(key.kind), value);
        }
    }
    return sql;
}

// A failed statement stops the test with qFatal instead of returning.
void run(host::Database& db, const QString& sql)
{
    const host::QueryOutcome done = db.query(sql);
    if (!done.ok())
        qFatal("books watch: %s", qPrintable(done.error));
}

} // namespace

// With IF NOT EXISTS, a second watch on the same connection reuses the table and triggers already
// there.
BooksWatch::BooksWatch(host::Database& db) : m_db(db)
{
    const host::Database::WriteTurn turn(m_db);
    if (!turn.ok())
        qFatal("books watch: %s", qPrintable(turn.error()));
    QString sql =
        // No key and no constraint: a trigger's insert must never meet a conflict, whatever conflict rule
        // the statement that fired it carries.
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS books_touched (kind TEXT, value TEXT);");
    const std::vector<WatchedTable>& tables = watchedTables();
    for (const WatchedTable& table : tables) {
        const QString name = QLatin1String(table.name);
        sql += QStringLiteral(" CREATE TEMP TRIGGER IF NOT EXISTS books_watch_%1_insert AFTER INSERT ON %1 "
                              "BEGIN %2 END;")
                   .arg(name, body(table, {QStringLiteral("NEW")}));
        // Update triggers record the old and the new keys.
        sql += QStringLiteral(" CREATE TEMP TRIGGER IF NOT EXISTS books_watch_%1_update AFTER UPDATE ON %1 "
                              "BEGIN %2 END;")
                   .arg(name, body(table, {QStringLiteral("OLD"), QStringLiteral("NEW")}));
        sql += QStringLiteral(" CREATE TEMP TRIGGER IF NOT EXISTS books_watch_%1_delete AFTER DELETE ON %1 "
                              "BEGIN %2 END;")
                   .arg(name, body(table, {QStringLiteral("OLD")}));
    }
    run(m_db, sql);
}

// If the write turn fails nothing is dropped, and the outcome of the drop itself is not checked.
BooksWatch::~BooksWatch()
{
    const host::Database::WriteTurn turn(m_db);
    QString sql;
    for (const WatchedTable& table : watchedTables()) {
        for (const char* event : {"insert", "update", "delete"})
            sql += QStringLiteral("DROP TRIGGER IF EXISTS temp.books_watch_%1_%2; ")
                       .arg(QLatin1String(table.name), QLatin1String(event));
    }
    sql += QStringLiteral("DROP TABLE IF EXISTS temp.books_touched;");
    if (turn.ok())
        m_db.query(sql);
}

// Returns the scope of what was written since the watch began or since the previous take.
BooksScope BooksWatch::take()
{
    const host::Database::WriteTurn turn(m_db);
    if (!turn.ok())
        qFatal("books watch: %s", qPrintable(turn.error()));
    // Under the write turn every statement runs on the writer connection, the one that holds the record.
    const host::QueryOutcome read =
        m_db.query(QStringLiteral("SELECT DISTINCT kind, value FROM temp.books_touched"));
    if (!read.ok())
        qFatal("books watch: %s", qPrintable(read.error));
    // Emptied after the read, so the next take sees only later writes.
    run(m_db, QStringLiteral("DELETE FROM temp.books_touched"));
    // Starts from an empty scope; only what was recorded or derived below is added.
    BooksScope scope = BooksScope::none();
    // The earliest created_at written per branch or user, as text.
    QHash<QString, QString> earliestCash;
    for (const host::Row& row : read.rows) {
        const QString kind = row.value(u"kind").toString();
        const QString value = row.value(u"value").toString();
        if (kind == QLatin1String("item"))
            scope.items << value;
        else if (kind == QLatin1String("party"))
            scope.parties << value;
        else if (kind == QLatin1String("invoice"))
            scope.invoices << value;
        else if (kind == QLatin1String("payment"))
            scope.payments << value;
        else if (kind == QLatin1String("cheque"))
            scope.cheques << value;
        else if (kind == QLatin1String("number"))
            scope.chequeNumbers << value;
        else if (kind == QLatin1String("account"))
            scope.accounts << value;
        else if (kind == QLatin1String("cash")) {
            // The value is "branch-or-user|created_at" as built by the cash key; it is split at
            // the first '|'.
            const qsizetype bar = value.indexOf(QLatin1Char('|'));
            const QString cashScope = value.left(bar);
            const QString at = value.mid(bar + 1);
            // Times are compared as strings, so the earliest is the one that sorts first.
            if (!earliestCash.contains(cashScope) || at < earliestCash.value(cashScope))
                earliestCash.insert(cashScope, at);
        }
    }
    // Each entry reads "branch-or-user|earliest created_at".
    for (auto it = earliestCash.cbegin(); it != earliestCash.cend(); ++it)
        scope.cashFrom << it.key() + QLatin1Char('|') + it.value();

    // What hangs off a touched document even where the operation wrote nothing: its party, the items of
    // its lines, its payments and their accounts and cheque numbers (a fault that forgets one of them is
    // what the check is for).
    const QJsonArray invoices =
        QJsonArray::fromStringList(QStringList(scope.invoices.cbegin(), scope.invoices.cend()));
    // The invoice ids are bound once as ?1, which each query uses in both halves of its UNION.
    auto add = [&](QSet<QString>& into, const QString& sql) {
        for (const host::Row& row : support::mustQuery(m_db, sql, QJsonArray{QJsonValue(invoices)}))
            into << row.value(u"value").toString();
    };
    if (!scope.invoices.isEmpty()) {
        add(scope.parties,
            QStringLiteral("SELECT customer_id AS value FROM sale_invoices WHERE id IN (SELECT value FROM "
                           "json_each(?1)) AND customer_id IS NOT NULL UNION SELECT customer_id FROM "
                           "purchase_invoices WHERE id IN (SELECT value FROM json_each(?1)) AND "
                           "customer_id IS NOT NULL"));
        add(scope.items,
            QStringLiteral("SELECT item_id AS value FROM sale_invoice_items WHERE invoice_id IN (SELECT "
                           "value FROM json_each(?1)) AND item_id IS NOT NULL UNION SELECT item_id FROM "
                           "purchase_invoice_items WHERE invoice_id IN (SELECT value FROM json_each(?1)) "
                           "AND item_id IS NOT NULL"));
        // Payments are found by invoice_id only, not by refunded_invoice_id.
        add(scope.payments,
            QStringLiteral("SELECT id AS value FROM payment_ins WHERE invoice_id IN (SELECT value FROM "
                           "json_each(?1)) UNION SELECT id FROM payment_outs WHERE invoice_id IN "
                           "(SELECT value FROM json_each(?1))"));
    }
    // Built after the line above, so it also includes the payments just found through the touched
    // invoices.
    const QJsonArray payments =
        QJsonArray::fromStringList(QStringList(scope.payments.cbegin(), scope.payments.cend()));
    // Each row carries either a cheque number or an account, with the other left NULL.
    for (const host::Row& row : support::mustQuery(
             m_db,
             QStringLiteral("SELECT TRIM(cheque_number) AS number, NULL AS account FROM payment_ins WHERE "
                            "id IN (SELECT value FROM json_each(?1)) AND payment_mode = 'cheque' UNION "
                            "SELECT TRIM(cheque_number), NULL FROM payment_outs WHERE id IN (SELECT value "
                            "FROM json_each(?1)) AND payment_mode = 'cheque' UNION SELECT NULL, "
                            "account_id FROM bank_transactions WHERE id IN (SELECT value FROM "
                            "json_each(?1))"),
             QJsonArray{QJsonValue(payments)})) {
        // NULL and empty values come back as empty strings and are skipped.
        if (!row.value(u"number").toString().isEmpty())
            scope.chequeNumbers << row.value(u"number").toString();
        if (!row.value(u"account").toString().isEmpty())
            scope.accounts << row.value(u"account").toString();
    }
    return scope;
}

} // namespace support

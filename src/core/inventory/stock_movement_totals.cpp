/*
 * Generates the SQL that keeps `stock_movement_totals` in step with every table that moves stock.
 * A fixed table of five sources describes each kind of line as SQL expression builders over a row
 * alias, and the same builders produce the triggers, the trigger names and the set-based refill,
 * so all three count alike. Each trigger upserts a delta: the negated contribution of the OLD row
 * and the plain contribution of the NEW row, so an update is a removal plus an addition.
 * suspendStockTotals drops the installed triggers before a bulk rewrite, and resumeStockTotals
 * recreates the triggers and refills one business after it, both inside the caller's transaction.
 */
#include "stock_movement_totals.h"

#include "core/data/adapter.h"
#include "stock_formula.h"

#include <QJsonArray>
#include <algorithm>
#include <array>

namespace core::inventory {

namespace {

// Bump when what a trigger counts changes: the upgrade then finds this version's triggers missing,
// drops the old ones and refills every total.
const QString kTriggerPrefix = QStringLiteral("stock_totals_");
// Goes into every trigger name after the prefix, e.g. "stock_totals_v1_sale_line_insert", while
// the drop pattern uses only the prefix so older versions are found too.
const QString kVersion = QStringLiteral("v1_");

using Expression = QString (*)(const QString& alias);

// One kind of row that moves stock: its table, its document (if any) and what it adds to the totals,
// each written over a row alias (NEW, OLD or a table alias).
struct Source
{
    const char* name;      // the trigger names' part
    const char* table;     // the line table
    const char* parent;    // its document table, or nullptr when the line counts on its own
    const char* parentKey; // the line column naming its document
    // A condition over the document alias telling whether its lines count; nullptr exactly when
    // `parent` is.
    Expression parentCounts;
    // A condition on the line itself: `always` for document lines, the action filter for history
    // rows.
    Expression lineCounts;
    Expression quantity;
    // The batch_moved share of `quantity`; every other source gives 0.
    Expression moved;
    Expression value;
    Expression valuedQuantity;
    const char* lineColumns;   // the line columns that change its contribution
    const char* parentColumns; // the document columns that decide whether its lines count
};

QString always(const QString&)
{
    return QStringLiteral("1");
}

QString zero(const QString&)
{
    return QStringLiteral("0");
}

QString purchaseCounts(const QString& a)
{
    return purchaseCountsCondition(a);
}

// A received quantity that is not NULL wins even when it is 0, so received 0 with ordered 5 adds
// 0; received NULL with quantity 5 adds 5.
QString purchaseQuantity(const QString& a)
{
    return QStringLiteral("COALESCE(%1.received_quantity, %1.quantity, 0)").arg(a);
}

// Example: 10 received at 2.5 with a 20% discount gives 10 x 2.5 x 0.8 = 20; a bonus line gives 0.
// The divisor 100.0 keeps an integer discount from being cut by SQLite's integer division.
QString purchaseValue(const QString& a)
{
    return QStringLiteral("COALESCE(%1.received_quantity, %1.quantity, 0) * (CASE WHEN COALESCE(%1.is_bonus, "
                          "0) = 1 THEN 0 ELSE COALESCE(%1.unit_price, 0) END) * (1 - "
                          "COALESCE(%1.discount_percent, 0) / 100.0)")
        .arg(a);
}

// COALESCE lets a sale with NULL status count, since NULL NOT IN (...) would be NULL and count
// nothing.
QString saleCounts(const QString& a)
{
    return QStringLiteral("COALESCE(%1.status, '') NOT IN ('cancelled', 'returned')").arg(a);
}

// A NULL reason makes the comparison NULL, so such a credit note counts nothing.
QString creditCounts(const QString& a)
{
    return QStringLiteral("%1.reason = 'return'").arg(a);
}

QString quantityIn(const QString& a)
{
    return QStringLiteral("COALESCE(%1.quantity, 0)").arg(a);
}

QString quantityOut(const QString& a)
{
    return QStringLiteral("-COALESCE(%1.quantity, 0)").arg(a);
}

QString historyCounts(const QString& a)
{
    return QStringLiteral("%1.action IN ('stock_adjusted', 'batch_moved')").arg(a);
}

QString historyQuantity(const QString& a)
{
    return historyAdjustmentExpression(a);
}

// The same adjustment as historyQuantity, but only for batch_moved rows, so `moved` is always a
// part of `quantity`.
QString historyMoved(const QString& a)
{
    return QStringLiteral("CASE WHEN %1.action = 'batch_moved' THEN %2 ELSE 0 END")
        .arg(a, historyAdjustmentExpression(a));
}

// The order here sets the order of the trigger statements and of the refill's UNION ALL parts. The
// return and history sources have no document, so they get line triggers only; `lineColumns` lists
// the columns whose update re-counts a line.
const std::array<Source, 5>& sources()
{
    static const std::array<Source, 5> all{{
        {"purchase", "purchase_invoice_items", "purchase_invoices", "invoice_id", purchaseCounts, always,
         purchaseQuantity, zero, purchaseValue, purchaseQuantity,
         "user_id, invoice_id, item_id, batch_id, quantity, received_quantity, unit_price, discount_percent, "
         "is_bonus",
         "id, user_id, status, received_at, stock_on_receipt"},
        {"sale", "sale_invoice_items", "sale_invoices", "invoice_id", saleCounts, always, quantityOut, zero,
         zero, zero, "user_id, invoice_id, item_id, batch_id, quantity", "id, user_id, status"},
        {"credit", "credit_note_items", "credit_notes", "credit_note_id", creditCounts, always, quantityIn,
         zero, zero, zero, "user_id, credit_note_id, item_id, batch_id, quantity", "id, user_id, reason"},
        {"return", "purchase_return_items", nullptr, nullptr, nullptr, always, quantityOut, zero, zero, zero,
         "user_id, item_id, batch_id, quantity", nullptr},
        {"history", "item_history", nullptr, nullptr, nullptr, historyCounts, historyQuantity, historyMoved,
         zero, zero, "user_id, item_id, batch_id, action, new_values", nullptr},
    }};
    return all;
}

// The column order must match the SELECT lists built in lineStatement, documentStatement and the
// refill.
const QString kColumns =
    QStringLiteral("(user_id, item_id, batch_id, quantity, moved, purchase_value, purchase_quantity)");

// Adds the selected rows to the totals (the SELECT always has a WHERE, so ON CONFLICT cannot be read as a
// join constraint).
QString upsert(const QString& select)
{
    // A key that has no row yet is inserted with the delta itself, so a removal reaching a missing
    // row leaves negative totals; an existing row adds the delta to each column.
    return QStringLiteral("INSERT INTO stock_movement_totals ") + kColumns + QLatin1Char(' ') + select +
           QStringLiteral(
               " ON CONFLICT (user_id, item_id, batch_id) DO UPDATE SET quantity = quantity + "
               "excluded.quantity, moved = moved + excluded.moved, purchase_value = purchase_value + "
               "excluded.purchase_value, purchase_quantity = purchase_quantity + excluded.purchase_quantity");
}

// The parentheses negate the whole expression, e.g. -(a - b) and not -a - b.
QString negated(const QString& expression, bool negative)
{
    return negative ? QStringLiteral("-(%1)").arg(expression) : expression;
}

// 1 when the document row counts, else 0 (never NULL), for comparing its state before and after.
QString countsFlag(const Source& s, const QString& alias)
{
    // The CASE turns a NULL condition into 0; a NULL in the `<>` comparison would leave the update
    // trigger silent.
    return QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(s.parentCounts(alias));
}

// What one line row (`row` = NEW or OLD) adds (or with `remove`, takes away), looked up with its document.
QString lineStatement(const Source& s, const QString& row, bool remove)
{
    // The join with the document gives no row when the document is missing or does not count, so
    // nothing is upserted; document_insert later adds such lines. A NULL batch is stored as ''.
    const QString r = row;
    QString select =
        QStringLiteral("SELECT %1.user_id, %1.item_id, COALESCE(%1.batch_id, ''), %2, %3, %4, %5 ")
            .arg(r, negated(s.quantity(r), remove), negated(s.moved(r), remove), negated(s.value(r), remove),
                 negated(s.valuedQuantity(r), remove));
    // Repeats the insert and delete triggers' WHEN checks because line_update has no WHEN, so an
    // OLD or NEW row that does not count adds nothing.
    const QString own =
        QStringLiteral("%1.user_id IS NOT NULL AND %1.item_id IS NOT NULL AND %2").arg(r, s.lineCounts(r));
    if (s.parent) {
        select += QStringLiteral("FROM %1 d WHERE d.id = %2.%3 AND d.user_id = %2.user_id AND %4 AND %5")
                      .arg(QLatin1String(s.parent), r, QLatin1String(s.parentKey),
                           s.parentCounts(QStringLiteral("d")), own);
    } else {
        select += QStringLiteral("WHERE ") + own;
    }
    return upsert(select);
}

// What every line of one document row (`row` = NEW or OLD) adds or takes away, when that row counts.
QString documentStatement(const Source& s, const QString& row, bool remove)
{
    // Sums every line of the document per item and batch, taking the business from the document
    // and keeping only lines of the same business. When the row does not count,
    // `parentCounts(row)` selects nothing.
    const QString l = QStringLiteral("l");
    const QString select =
        QStringLiteral(
            "SELECT %1.user_id, l.item_id, COALESCE(l.batch_id, ''), %2, %3, %4, %5 FROM %6 l "
            "WHERE l.%7 = %1.id AND l.user_id = %1.user_id AND l.item_id IS NOT NULL AND %8 AND %9 "
            "GROUP BY l.item_id, COALESCE(l.batch_id, '')")
            .arg(row, negated(QStringLiteral("SUM(%1)").arg(s.quantity(l)), remove),
                 negated(QStringLiteral("SUM(%1)").arg(s.moved(l)), remove),
                 negated(QStringLiteral("SUM(%1)").arg(s.value(l)), remove),
                 negated(QStringLiteral("SUM(%1)").arg(s.valuedQuantity(l)), remove), QLatin1String(s.table),
                 QLatin1String(s.parentKey), s.lineCounts(l), s.parentCounts(row));
    return upsert(select);
}

QString triggerName(const Source& s, const char* what)
{
    return kTriggerPrefix + kVersion + QLatin1String(s.name) + QLatin1Char('_') + QLatin1String(what);
}

QString trigger(const QString& name, const QString& event, const QString& when, const QStringList& statements)
{
    // IF NOT EXISTS leaves a trigger of the same name as it is; a change in rules has to change
    // kVersion for the new body to install.
    QString sql = QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + name + QLatin1Char(' ') + event;
    if (!when.isEmpty())
        sql += QStringLiteral(" WHEN ") + when;
    sql += QStringLiteral(" BEGIN ");
    for (const QString& statement : statements)
        sql += statement + QStringLiteral("; ");
    return sql + QStringLiteral("END");
}

QStringList triggersOf(const Source& s)
{
    const QString table = QLatin1String(s.table);
    const QString newRow = QStringLiteral("NEW");
    const QString oldRow = QStringLiteral("OLD");
    // Both statements of line_update are additive, so a change of item, batch or quantity moves
    // the line's contribution from the OLD key to the NEW key.
    QStringList out{
        trigger(triggerName(s, "line_insert"), QStringLiteral("AFTER INSERT ON ") + table,
                QStringLiteral("NEW.item_id IS NOT NULL AND NEW.user_id IS NOT NULL AND ") +
                    s.lineCounts(newRow),
                {lineStatement(s, newRow, false)}),
        trigger(triggerName(s, "line_delete"), QStringLiteral("AFTER DELETE ON ") + table,
                QStringLiteral("OLD.item_id IS NOT NULL AND OLD.user_id IS NOT NULL AND ") +
                    s.lineCounts(oldRow),
                {lineStatement(s, oldRow, true)}),
        trigger(triggerName(s, "line_update"),
                QStringLiteral("AFTER UPDATE OF %1 ON %2").arg(QLatin1String(s.lineColumns), table),
                QString(), {lineStatement(s, oldRow, true), lineStatement(s, newRow, false)}),
    };
    // Sources without a document table get only the three line triggers.
    if (!s.parent)
        return out;
    const QString parent = QLatin1String(s.parent);
    // Example: a sale whose status goes from 'completed' to 'cancelled' flips its flag from 1 to
    // 0. The OLD statement takes its lines away, and the NEW statement selects nothing because the
    // sale no longer counts. A change that keeps the flag, id and business the same fires nothing.
    out << trigger(triggerName(s, "document_insert"), QStringLiteral("AFTER INSERT ON ") + parent,
                   s.parentCounts(newRow), {documentStatement(s, newRow, false)})
        << trigger(triggerName(s, "document_delete"), QStringLiteral("AFTER DELETE ON ") + parent,
                   s.parentCounts(oldRow), {documentStatement(s, oldRow, true)})
        << trigger(triggerName(s, "document_update"),
                   QStringLiteral("AFTER UPDATE OF %1 ON %2").arg(QLatin1String(s.parentColumns), parent),
                   QStringLiteral("%1 <> %2 OR OLD.id IS NOT NEW.id OR OLD.user_id IS NOT NEW.user_id")
                       .arg(countsFlag(s, oldRow), countsFlag(s, newRow)),
                   {documentStatement(s, oldRow, true), documentStatement(s, newRow, false)});
    return out;
}

} // namespace

QString stockTotalsTable()
{
    return QStringLiteral("stock_movement_totals");
}

// The table comes first so the triggers that write into it are created after it exists.
QStringList stockTotalsSchemaStatements()
{
    QStringList statements{QStringLiteral(
        "CREATE TABLE IF NOT EXISTS stock_movement_totals (user_id TEXT NOT NULL, item_id TEXT NOT NULL, "
        "batch_id TEXT NOT NULL, quantity REAL NOT NULL DEFAULT 0, moved REAL NOT NULL DEFAULT 0, "
        "purchase_value REAL NOT NULL DEFAULT 0, purchase_quantity REAL NOT NULL DEFAULT 0, "
        "PRIMARY KEY (user_id, item_id, batch_id)) WITHOUT ROWID")};
    for (const Source& s : sources())
        statements << triggersOf(s);
    return statements;
}

// Each line table, then its document table when it has one: 8 tables from the five sources.
QStringList stockTotalsSourceTables()
{
    QStringList tables;
    for (const Source& s : sources()) {
        tables << QLatin1String(s.table);
        if (s.parent)
            tables << QLatin1String(s.parent);
    }
    return tables;
}

// Must give the same names that triggersOf creates: 3 per source plus 3 for each of the three
// sources with a document, 24 in all.
QStringList stockTotalsTriggerNames()
{
    QStringList names;
    for (const Source& s : sources()) {
        names << triggerName(s, "line_insert") << triggerName(s, "line_delete")
              << triggerName(s, "line_update");
        if (s.parent)
            names << triggerName(s, "document_insert") << triggerName(s, "document_delete")
                  << triggerName(s, "document_update");
    }
    return names;
}

// In LIKE, "_" matches any one character, so this pattern can match names outside the totals;
// dropStockTotalsTriggerStatements filters them again.
QString stockTotalsTriggerPattern()
{
    return kTriggerPrefix + QStringLiteral("%");
}

// Names are put into the DROP statement unquoted, so only names with the exact prefix that contain
// nothing but lowercase letters, digits and "_" are kept.
QStringList dropStockTotalsTriggerStatements(const QStringList& installedNames)
{
    QStringList statements;
    for (const QString& name : installedNames) {
        // Only names of the totals' own form are ever dropped.
        if (name.startsWith(kTriggerPrefix) && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
                return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                       (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
            }))
            statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + name;
    }
    return statements;
}

// The inner JOIN drops lines whose document is missing or does not count, as the triggers do.
// UNION ALL keeps identical rows from different sources, which UNION would merge before summing.
// With `oneBusiness`, the DELETE and the INSERT each carry exactly one "?".
QStringList refillStockTotalsStatements(bool oneBusiness)
{
    const QString l = QStringLiteral("l");
    const QString owner =
        oneBusiness ? QStringLiteral("l.user_id = ?") : QStringLiteral("l.user_id IS NOT NULL");
    QStringList parts;
    for (const Source& s : sources()) {
        QString part =
            QStringLiteral("SELECT l.user_id, l.item_id, COALESCE(l.batch_id, '') AS batch_id, %1 AS "
                           "q, %2 AS m, %3 AS v, %4 AS pq FROM %5 l ")
                .arg(s.quantity(l), s.moved(l), s.value(l), s.valuedQuantity(l), QLatin1String(s.table));
        if (s.parent)
            part += QStringLiteral("JOIN %1 d ON d.id = l.%2 AND d.user_id = l.user_id AND %3 ")
                        .arg(QLatin1String(s.parent), QLatin1String(s.parentKey),
                             s.parentCounts(QStringLiteral("d")));
        part += QStringLiteral("WHERE %1 AND l.item_id IS NOT NULL AND %2").arg(owner, s.lineCounts(l));
        parts << part;
    }
    return {oneBusiness ? QStringLiteral("DELETE FROM stock_movement_totals WHERE user_id = ?")
                        : QStringLiteral("DELETE FROM stock_movement_totals"),
            QStringLiteral("INSERT INTO stock_movement_totals ") + kColumns +
                QStringLiteral(" SELECT user_id, item_id, batch_id, SUM(q), SUM(m), SUM(v), SUM(pq) FROM (") +
                parts.join(QStringLiteral(" UNION ALL ")) +
                QStringLiteral(") GROUP BY user_id, item_id, batch_id")};
}

// Finds the installed names with the LIKE pattern and drops them one by one. The first failure
// returns at once; drops already done stay until the caller's transaction rolls back.
Status suspendStockTotals(data::Executor& db)
{
    const Result<data::Rows> installed =
        db.getAll(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
                  {stockTotalsTriggerPattern()});
    if (!installed)
        return installed.error();
    QStringList names;
    for (const data::Row& row : *installed)
        names << row.at(0).toString();
    for (const QString& statement : dropStockTotalsTriggerStatements(names)) {
        if (const Result<data::Rows> dropped = db.execute(statement); !dropped)
            return dropped.error();
    }
    return {};
}

// Recreates the table and every trigger of this version first, then deletes and refills only the
// named business's rows.
Status resumeStockTotals(data::Executor& db, const QString& businessId)
{
    for (const QString& statement : stockTotalsSchemaStatements()) {
        if (const Result<data::Rows> created = db.execute(statement); !created)
            return created.error();
    }
    const QStringList refill = refillStockTotalsStatements(true);
    for (const QString& statement : refill) {
        QJsonArray params;
        // Binds the business id once for each "?" in the text: one each for the DELETE and the
        // INSERT.
        for (qsizetype i = 0, n = statement.count(QLatin1Char('?')); i < n; ++i)
            params.append(businessId);
        if (const Result<data::Rows> filled = db.execute(statement, params); !filled)
            return filled.error();
    }
    return {};
}

} // namespace core::inventory

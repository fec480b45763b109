/*
 * Moves a customer and everything belonging to it into the trash as one group, on the executor it
 * is given. trashCustomerWithEntries first runs every SELECT in cascadeSteps, keyed on the party's
 * id and the business, so all rows are read before any is deleted. Splitter then groups the
 * collected rows into trash entries: one per document found in documentTables, plus the party's
 * own entry for everything else. The entries are written under a shared new group id. Finally the
 * collected rows are deleted in step order, with bank and cash rows removed through the money
 * ledgers instead of a plain delete.
 */
#include "customer_cascade.h"

#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/money/bank_ledger.h"
#include "core/money/cash_ledger.h"
#include "delete_by_ids.h"

#include <QJsonArray>

namespace core::safety {

namespace {

// Converts the ASCII SQL fragments to QString.
QString s(const char* text)
{
    return QString::fromLatin1(text);
}

struct CascadeStep
{
    QString table;
    // The caller appends "AND user_id = ?2", with ?2 bound to the business id.
    QString condition; // ?1 is the party's id
};

// What belongs to the party, in the order it is collected, reversed and deleted.
const std::vector<CascadeStep>& cascadeSteps()
{
    static const std::vector<CascadeStep> steps = [] {
        // A sale invoice belongs to its own customer: its payments, cheques and ledger rows are never the
        // deleted party's, even when a row still names that party (an invoice moved before its money
        // moved with it).
        const auto notOfAnotherInvoice = [](const char* table, const char* column) -> QString {
            // Example: a payment_ins row names customer A but its invoice_id points at sale
            // invoice X of customer B, so NOT EXISTS is false and the row stays out of A's
            // cascade. A NULL link matches no invoice, so such a row stays in. IS NOT is SQLite's
            // null-aware inequality, so an invoice whose customer_id is NULL also counts as
            // another's.
            return s(" AND NOT EXISTS (SELECT 1 FROM sale_invoices other WHERE other.id = ") + s(table) +
                   QLatin1Char('.') + s(column) + s(" AND other.user_id = ") + s(table) +
                   s(".user_id AND other.customer_id IS NOT ?1)");
        };
        const QString paymentsIn = s("SELECT id FROM payment_ins WHERE customer_id = ?1") +
                                   notOfAnotherInvoice("payment_ins", "invoice_id");
        // The ids of the party's own money documents. A ledger row is also collected through this
        // set even when its related_customer_id names someone else.
        const QString ownDocuments =
            paymentsIn +
            s(" UNION ALL "
              "SELECT id FROM payment_outs WHERE customer_id = ?1 UNION ALL "
              "SELECT id FROM expenses WHERE customer_id = ?1 UNION ALL "
              "SELECT id FROM cheques WHERE customer_id = ?1") +
            notOfAnotherInvoice("cheques", "related_invoice_id") +
            s(" UNION ALL SELECT id FROM loans WHERE customer_id = ?1 UNION ALL "
              "SELECT id FROM loan_payments WHERE loan_id IN (SELECT id FROM loans WHERE customer_id = ?1)");
        // A ledger row qualifies by naming the party or through the document-id set. It is still
        // excluded when its related_invoice_id points at another customer's sale invoice.
        const auto ledger = [&](const char* table) -> QString {
            return s("(related_customer_id = ?1 OR id IN (") + ownDocuments + s("))") +
                   notOfAnotherInvoice(table, "related_invoice_id");
        };
        // Deletion later walks this same order. Lines, history and ledger rows therefore go before
        // the documents they point at, loan_payments before loans, and the customer row last.
        return std::vector<CascadeStep>{
            {s("sale_invoice_items"),
             s("invoice_id IN (SELECT id FROM sale_invoices WHERE customer_id = ?1)")},
            {s("invoice_history"),
             s("invoice_id IN (SELECT id FROM sale_invoices WHERE customer_id = ?1 UNION ALL "
               "SELECT id FROM purchase_invoices WHERE customer_id = ?1 UNION ALL ") +
                 paymentsIn + s(" UNION ALL SELECT id FROM payment_outs WHERE customer_id = ?1)")},
            {s("payment_history"), s("payment_id IN (") + paymentsIn +
                                       s(" UNION ALL SELECT id FROM payment_outs WHERE customer_id = ?1)")},
            {s("bank_transactions"), ledger("bank_transactions")},
            {s("cash_transactions"), ledger("cash_transactions")},
            {s("payment_ins"), s("customer_id = ?1") + notOfAnotherInvoice("payment_ins", "invoice_id")},
            {s("payment_outs"), s("customer_id = ?1")},
            {s("estimate_items"), s("estimate_id IN (SELECT id FROM estimates WHERE customer_id = ?1)")},
            {s("estimates"), s("customer_id = ?1")},
            {s("credit_note_items"),
             s("credit_note_id IN (SELECT id FROM credit_notes WHERE customer_id = ?1)")},
            {s("credit_notes"), s("customer_id = ?1")},
            {s("sale_invoices"), s("customer_id = ?1")},
            {s("purchase_invoice_items"),
             s("invoice_id IN (SELECT id FROM purchase_invoices WHERE customer_id = ?1)")},
            {s("purchase_return_items"),
             s("return_id IN (SELECT id FROM purchase_returns WHERE customer_id = ?1)")},
            {s("purchase_returns"), s("customer_id = ?1")},
            {s("purchase_invoices"), s("customer_id = ?1")},
            {s("cheques"), s("customer_id = ?1") + notOfAnotherInvoice("cheques", "related_invoice_id")},
            {s("loan_payments"), s("loan_id IN (SELECT id FROM loans WHERE customer_id = ?1)")},
            {s("loans"), s("customer_id = ?1")},
            {s("expenses"), s("customer_id = ?1")},
            {s("customers"), s("id = ?1")},
        };
    }();
    return steps;
}

// The tables whose rows are entries of their own, in the order they are placed.
const std::vector<std::pair<QString, TrashKind>>& documentTables()
{
    // The order decides grouping: sale_invoices are placed first, so a later payment_in whose
    // invoice_id matches a collected invoice joins that invoice's entry instead of starting its
    // own.
    static const std::vector<std::pair<QString, TrashKind>> tables = {
        {s("sale_invoices"), TrashKind::SaleInvoice},
        {s("purchase_invoices"), TrashKind::PurchaseInvoice},
        {s("estimates"), TrashKind::Estimate},
        {s("purchase_returns"), TrashKind::PurchaseReturn},
        {s("credit_notes"), TrashKind::CreditNote},
        {s("loans"), TrashKind::Loan},
        {s("cheques"), TrashKind::Cheque},
        {s("expenses"), TrashKind::Expense},
        {s("payment_ins"), TrashKind::PaymentIn},
        {s("payment_outs"), TrashKind::PaymentOut},
    };
    return tables;
}

// The tables whose rows join another entry, in the order they are placed: lines and loan instalments
// before history and ledger rows, so that a ledger row finds the instalment that posted it.
const QStringList& dependentTables()
{
    static const QStringList tables = {
        s("sale_invoice_items"),
        s("estimate_items"),
        s("credit_note_items"),
        s("purchase_invoice_items"),
        s("purchase_return_items"),
        s("loan_payments"),
        s("invoice_history"),
        s("payment_history"),
        s("bank_transactions"),
        s("cash_transactions"),
        s("customers"),
    };
    return tables;
}

// The columns through which a row points at the record it belongs to, in the order they are tried.
const QStringList& linkColumns()
{
    // The first column whose value is an already placed row id wins.
    static const QStringList columns = {s("invoice_id"), s("estimate_id"), s("credit_note_id"),
                                        s("return_id"),  s("loan_id"),     s("payment_id")};
    return columns;
}

struct Collected
{
    QString table;
    host::Rows rows;
};

// Places the collected rows into entries. Entry 0 is the party's.
class Splitter
{
public:
    explicit Splitter(const QString& customerId)
    {
        // Entry 0 starts with no header; it receives the customers row when that row is placed.
        m_entries.push_back({TrashKind::Customer, customerId, std::nullopt, {}, {}, {}, {}});
    }

    Status split(const std::vector<Collected>& collected)
    {
        QSet<QString> known;
        for (const auto& [table, kind] : documentTables()) {
            known.insert(table);
            for (const host::Row& row : rowsOf(collected, table)) {
                // A document that links to an entry already placed joins it. Otherwise it opens a
                // new entry of its kind, whose header is the document row itself.
                const int linked = firstPlacedLink(row);
                if (linked >= 0) {
                    add(linked, table, row);
                } else {
                    m_entries.push_back({kind, row.value(u"id").toString(), row, {}, {}, {}, {}});
                    add(int(m_entries.size()) - 1, table, row);
                }
            }
        }
        for (const QString& table : dependentTables()) {
            known.insert(table);
            for (const host::Row& row : rowsOf(collected, table)) {
                // A row placed earlier under the same id stays with that entry. Otherwise it
                // follows its link, and if nothing matches it falls back to the party's entry 0.
                int entry = m_placed.value(row.value(u"id").toString(), -1);
                if (entry < 0)
                    entry = firstPlacedLink(row);
                if (entry < 0)
                    entry = 0;
                // Whether the customers row becomes entry 0's header depends only on which entry
                // it lands in.
                if (table == QLatin1String("customers") && entry == 0)
                    m_entries[0].header = row;
                add(entry, table, row);
            }
        }
        // Every collected table must appear in one of the two lists, otherwise the whole split
        // fails. A new cascade step therefore needs a place here too.
        for (const Collected& part : collected) {
            if (!known.contains(part.table))
                return Error{QStringLiteral("splitByDocument: no place for ") + part.table};
        }
        return {};
    }

    std::vector<TrashEntryDraft>& entries() { return m_entries; }

private:
    static host::Rows rowsOf(const std::vector<Collected>& collected, const QString& table)
    {
        for (const Collected& part : collected) {
            if (part.table == table)
                return part.rows;
        }
        return {};
    }

    int firstPlacedLink(const host::Row& row) const
    {
        for (const QString& column : linkColumns()) {
            const QString target = row.value(column).toString();
            if (!target.isEmpty() && m_placed.contains(target))
                return m_placed.value(target);
        }
        return -1;
    }

    void add(int entry, const QString& table, const host::Row& row)
    {
        QJsonObject& rows = m_entries[std::size_t(entry)].rows;
        // value() returns a copy, so the array is read, extended and stored back under the table
        // name.
        QJsonArray list = rows.value(table).toArray();
        list.append(row.toJsonObject());
        rows.insert(table, list);
        const QString id = row.value(u"id").toString();
        // The first placement of an id wins, so later rows sharing that id or linking to it
        // resolve to the same entry.
        if (!m_placed.contains(id))
            m_placed.insert(id, entry);
    }

    std::vector<TrashEntryDraft> m_entries;
    QHash<QString, int> m_placed; // row id -> entry
};

} // namespace

Result<QString> trashCustomerWithEntries(data::Executor& db, const QString& customerId,
                                         const TrashContext& context)
{
    const QString& business = context.author.businessId;
    std::vector<Collected> collected;
    bool partyFound = false;
    for (const CascadeStep& step : cascadeSteps()) {
        Result<host::Rows> rows =
            db.getAll(QStringLiteral("SELECT * FROM ") + step.table + QStringLiteral(" WHERE (") +
                          step.condition + QStringLiteral(") AND user_id = ?2"),
                      {customerId, business});
        if (!rows)
            return rows.error();
        if (step.table == QLatin1String("customers"))
            partyFound = !rows->isEmpty();
        collected.push_back({step.table, std::move(rows).value()});
    }
    // With no customer row, the result is an empty string and nothing is written or deleted, even
    // when other steps matched rows.
    if (!partyFound)
        return QString();

    Splitter splitter(customerId);
    const Status split = splitter.split(collected);
    if (!split)
        return split.error();

    const QString groupId = data::newRecordId();
    TrashContext grouped = context;
    grouped.groupId = groupId;
    std::vector<TrashEntryDraft>& entries = splitter.entries();
    // With n entries, indices i % n run 1, 2, …, n-1, 0, so the party's entry is written last; for
    // 3 entries the order is 1, 2, 0.
    for (std::size_t i = 1; i <= entries.size(); ++i) {
        const Result<std::optional<QString>> written =
            writeTrashEntry(db, entries[i % entries.size()], grouped);
        if (!written)
            return written.error();
    }

    for (const Collected& part : collected) {
        if (part.rows.isEmpty())
            continue;
        QStringList ids;
        for (const host::Row& row : part.rows)
            ids << row.value(u"id").toString();
        // Ledger rows leave through the ledger, which gives their effect back to the account or to the
        // later rows of their cash scope.
        if (part.table == QLatin1String("bank_transactions")) {
            const Result<int> removed = money::removeBankRows(db, context.author.businessId, ids);
            if (!removed)
                return removed.error();
            continue;
        }
        if (part.table == QLatin1String("cash_transactions")) {
            const Result<int> removed = money::removeCashRows(db, context.author.businessId, ids);
            if (!removed)
                return removed.error();
            continue;
        }
        // Every other table is deleted by id, limited to the business.
        const Status deleted = deleteByIds(db, part.table, business, ids);
        if (!deleted)
            return deleted.error();
    }
    // The group id ties all the written entries together.
    return groupId;
}

} // namespace core::safety

/*
 * Tests moving records to the trash and the wrapper that deletes with a trash fallback. Each test
 * seeds rows through a TrashFixture, calls moveToTrash inside the adapter's write transaction,
 * then reads the trash table back and checks the entry's columns and its JSON snapshot, which
 * holds copied "rows", "unlinked" ids and optional "settings". init fixes the clock and builds a
 * fresh fixture, and cleanup drops both, so every test starts from an empty database at a known
 * instant. Expected contents are written as "table=id,id;table=id" strings, and describe()
 * normalises them so order never matters. The last test checks that the kind table names only real
 * schema tables and columns.
 */
#include "core/clock.h"
#include "core/identity/member.h"
#include "core/safety/delete_with_trash.h"
#include "core/safety/trash_writer.h"
#include "trash_fixture.h"

#include <QTest>

using core::Error;
using core::Result;
using core::Status;
using core::data::Executor;
using namespace core::safety;

// Registers TrashKind with Qt's meta-type system; QTest::addColumn<TrashKind> and
// QFETCH(TrashKind, …) need this to compile.
Q_DECLARE_METATYPE(core::safety::TrashKind)

namespace {

// The fixed instant handed to Clock::fix in init; the sale invoice test's expected deleted_at is
// this instant rendered in UTC with milliseconds.
const QDateTime kNow(QDate(2024, 6, 1), QTime(9, 30), Qt::UTC);

// Converts a literal to QString as UTF-8, so the two-byte "é" filler in the size test keeps its
// real byte length.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Tables and their ids as "table=id,id;table=id", tables and ids sorted.
QString describe(const QMap<QString, QStringList>& tables)
{
    QStringList parts;
    // QMap iterates its keys in sorted order, so tables come out sorted without an explicit sort;
    // only each table's ids need sorting. Example: {b: [2, 1], a: [x]} gives "a=x;b=1,2".
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        // Copied because the map is const and sort() works in place.
        QStringList ids = it.value();
        ids.sort();
        parts << it.key() + QLatin1Char('=') + ids.join(QLatin1Char(','));
    }
    // An empty map gives an empty string, which is what expectedRows("") returns for cases with no
    // unlinked rows.
    return parts.join(QLatin1Char(';'));
}

// A test's "table=id,id;table=id", written in any order, in the form of describe().
QString expectedRows(const QString& spec)
{
    QMap<QString, QStringList> rows;
    // SkipEmptyParts makes an empty spec or a trailing ';' add no table. A table named twice keeps
    // only its last ids, because QMap::insert replaces the value.
    for (const QString& part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // With no '=' in a part, pair.value(1) is empty and the table is recorded with no ids.
        // Example: "b=2,1;a=x" becomes "a=x;b=1,2".
        const QStringList pair = part.split(QLatin1Char('='));
        rows.insert(pair.value(0), pair.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    return describe(rows);
}

// Takes the table names from the snapshot's "rows" object and lets TrashFixture::snapshotIds pull
// each table's ids. A snapshot without "rows" gives an empty object and so "".
QString snapshotRows(const QJsonObject& snapshot)
{
    QMap<QString, QStringList> rows;
    const QJsonObject tables = snapshot.value(QStringLiteral("rows")).toObject();
    for (const QString& table : tables.keys())
        rows.insert(table, TrashFixture::snapshotIds(snapshot, table));
    return describe(rows);
}

// Renders a trash column in the form the data rows use: a null value becomes "null", and a double
// goes through QString::number, which drops trailing zeros (250.0 gives "250", 75.5 gives "75.5").
QString shown(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    // Checked before toString(), which would print a double differently from QString::number.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble());
    return value.toString();
}

} // namespace

// The QTest case; each private slot is one test, and each slot ending in _data supplies rows for
// the slot of the same name.
class TestTrashWriter : public QObject
{
    Q_OBJECT

private:
    // Owned fixture, rebuilt in init and destroyed in cleanup; the seed helpers and tests
    // dereference it, so they only work between those two calls.
    std::unique_ptr<TrashFixture> m_f;

    // A sale invoice with two lines, paid in cash, by bank and by a cheque still pending, next to rows
    // that look alike but belong elsewhere.
    void seedSaleInvoice()
    {
        TrashFixture& f = *m_f;
        // The second customer exists only so the cheque chq-other-party can belong to a different
        // party.
        f.insert(s("customers"), {{"id", "cust-1"}, {"name", "Asha Traders"}, {"type", "customer"}});
        f.insert(s("customers"), {{"id", "cust-2"}, {"name", "Bala Stores"}, {"type", "customer"}});
        // inv-1 is the invoice the tests trash. Its invoice number, customer name, total and date
        // become the entry's label, party_name, amount and record_date, and its branch_id becomes
        // the entry's branch.
        f.insert(s("sale_invoices"), {{"id", "inv-1"},
                                      {"invoice_number", "INV-0007"},
                                      {"customer_id", "cust-1"},
                                      {"customer_name", "Asha Traders"},
                                      {"date", "2024-05-03T00:00:00"},
                                      {"status", "paid"},
                                      {"total", 250.0},
                                      {"amount_paid", 250.0},
                                      {"amount_due", 0.0},
                                      {"notes", "Deliver before noon"},
                                      {"branch_id", TrashFixture::kBranch},
                                      {"created_at", "2024-05-03T08:00:00.000Z"}});
        // inv-2 is the look-alike: same customer, with its own line, payment, cash row and
        // estimate, none of which may appear in inv-1's snapshot.
        f.insert(s("sale_invoices"), {{"id", "inv-2"},
                                      {"invoice_number", "INV-0008"},
                                      {"customer_id", "cust-1"},
                                      {"date", "2024-05-04"},
                                      {"total", 10.0}});
        f.insert(s("sale_invoice_items"),
                 {{"id", "line-1"}, {"invoice_id", "inv-1"}, {"item_name", "Rice 5 kg"}, {"quantity", 2.0}});
        f.insert(s("sale_invoice_items"),
                 {{"id", "line-2"}, {"invoice_id", "inv-1"}, {"item_name", "Oil 1 l"}, {"quantity", 1.0}});
        f.insert(s("sale_invoice_items"), {{"id", "line-9"}, {"invoice_id", "inv-2"}, {"quantity", 1.0}});
        // Each payment gets the receipt number "REC-" plus its id. The cheque number defaults to
        // empty, so only pay-cheque carries one.
        const auto payment = [&f](const char* id, const char* invoice, const char* mode, double amount,
                                  const char* chequeNumber = "") {
            f.insert(s("payment_ins"), {{"id", id},
                                        {"receipt_number", QString(QStringLiteral("REC-") + s(id))},
                                        {"invoice_id", invoice},
                                        {"customer_id", "cust-1"},
                                        {"payment_mode", mode},
                                        {"amount", amount},
                                        {"cheque_number", chequeNumber}});
        };
        payment("pay-cash", "inv-1", "cash", 100);
        payment("pay-bank", "inv-1", "bank", 50);
        // The number is stored with surrounding spaces, yet chq-match, whose number has none, is
        // expected in the snapshot, so the match must not depend on that whitespace.
        payment("pay-cheque", "inv-1", "cheque", 100, " 000123 ");
        payment("pay-9", "inv-2", "cash", 10);
        // The ledger row takes the payment's own id; the bank row below does the same for
        // pay-bank, and these shared ids are what the expected snapshot relies on.
        f.insert(s("cash_transactions"),
                 {{"id", "pay-cash"}, {"type", "in"}, {"amount", 100.0}, {"related_invoice_id", "inv-1"}});
        // A till's cash row that carries the invoice but not a payment's id.
        f.insert(s("cash_transactions"),
                 {{"id", "cash-till"}, {"type", "in"}, {"amount", 0.5}, {"related_invoice_id", "inv-1"}});
        // pay-9's cash row mirrors pay-cash but for inv-2 and must stay out of inv-1's snapshot.
        f.insert(s("cash_transactions"),
                 {{"id", "pay-9"}, {"type", "in"}, {"amount", 10.0}, {"related_invoice_id", "inv-2"}});
        f.insert(s("bank_transactions"), {{"id", "pay-bank"},
                                          {"account_id", "acct-1"},
                                          {"type", "deposit"},
                                          {"amount", 50.0},
                                          {"related_invoice_id", "inv-1"}});
        // Every cheque has the same amount, so only type, status, number and party tell them
        // apart.
        const auto cheque = [&f](const char* id, const char* type, const char* status, const char* number,
                                 const char* party) {
            f.insert(s("cheques"), {{"id", id},
                                    {"type", type},
                                    {"status", status},
                                    {"cheque_number", number},
                                    {"customer_id", party},
                                    {"amount", 100.0}});
        };
        // Of the five cheques, only chq-match (received, pending, same number, same customer) is
        // expected. Each of the others differs from it in just one of status, party, type or
        // number.
        cheque("chq-match", "received", "pending", "000123", "cust-1");
        cheque("chq-cleared", "received", "cleared", "000123", "cust-1");
        cheque("chq-other-party", "received", "pending", "000123", "cust-2");
        cheque("chq-issued", "issued", "pending", "000123", "cust-1");
        cheque("chq-other-number", "received", "pending", "000124", "cust-1");
        // est-1 points at inv-1 and is expected under "unlinked" as a bare id, not copied as a
        // row; est-2 points at inv-2 and must not appear.
        f.insert(s("estimates"),
                 {{"id", "est-1"}, {"converted_to_invoice_id", "inv-1"}, {"status", "converted"}});
        f.insert(s("estimates"),
                 {{"id", "est-2"}, {"converted_to_invoice_id", "inv-2"}, {"status", "converted"}});
    }

    // One or two records of every other shape of kind.
    void seedOtherKinds()
    {
        TrashFixture& f = *m_f;
        // The empty branch_id is expected to come out as a null branch on the entry.
        f.insert(s("payment_outs"), {{"id", "pout-1"},
                                     {"payment_number", "PAY-0003"},
                                     {"customer_name", "Kiran Supplies"},
                                     {"amount", 75.5},
                                     {"date", "2024-04-02"},
                                     {"branch_id", ""}});
        // The payment out's bank row shares its id and sits in acct-1, so it also belongs to that
        // account.
        f.insert(s("bank_transactions"),
                 {{"id", "pout-1"}, {"account_id", "acct-1"}, {"type", "withdrawal"}, {"amount", 75.5}});
        f.insert(s("expenses"),
                 {{"id", "exp-1"}, {"expense_number", "EXP-0001"}, {"amount", 12.0}, {"date", "2024-04-05"}});
        f.insert(s("cash_transactions"), {{"id", "exp-1"}, {"type", "out"}, {"amount", 12.0}});
        // acct-1 holds pay-bank and pout-1, and both are expected when the account is trashed. The
        // loan's rows use acct-2 and stay out.
        f.insert(s("bank_accounts"), {{"id", "acct-1"},
                                      {"name", "Current account"},
                                      {"bank_name", "State Bank"},
                                      {"current_balance", 924.5}});
        // The loan's own bank row below uses the loan's id as its row id.
        f.insert(s("loans"), {{"id", "loan-1"},
                              {"name", "Shop loan"},
                              {"customer_name", "City Bank"},
                              {"principal_amount", 5000.0},
                              {"start_date", "2024-01-15"},
                              {"linked_bank_account_id", "acct-2"}});
        f.insert(s("bank_transactions"),
                 {{"id", "loan-1"}, {"account_id", "acct-2"}, {"type", "deposit"}, {"amount", 5000.0}});
        // Two instalments, the first settled through the bank and the second in cash; each has a
        // ledger row sharing its id.
        f.insert(s("loan_payments"), {{"id", "lp-1"},
                                      {"loan_id", "loan-1"},
                                      {"reference_number", "EMI-1"},
                                      {"total_amount", 450.0},
                                      {"date", "2024-02-15"}});
        f.insert(s("loan_payments"), {{"id", "lp-2"},
                                      {"loan_id", "loan-1"},
                                      {"reference_number", "EMI-2"},
                                      {"total_amount", 450.0},
                                      {"date", "2024-03-15"}});
        f.insert(s("bank_transactions"),
                 {{"id", "lp-1"}, {"account_id", "acct-2"}, {"type", "withdrawal"}, {"amount", 450.0}});
        f.insert(s("cash_transactions"), {{"id", "lp-2"}, {"type", "out"}, {"amount", 450.0}});
        // Both items are in cat-1, so trashing the category lists both as unlinked.
        f.insert(s("items"), {{"id", "item-1"}, {"name", "Rice 5 kg"}, {"category_id", "cat-1"}});
        f.insert(s("items"), {{"id", "item-2"}, {"name", "Oil 1 l"}, {"category_id", "cat-1"}});
        f.insert(s("categories"), {{"id", "cat-1"}, {"name", "Grocery"}});
        f.insert(s("item_batches"), {{"id", "batch-1"}, {"item_id", "item-1"}, {"batch_number", "B-42"}});
        f.insert(s("item_history"), {{"id", "ih-1"}, {"item_id", "item-1"}, {"action", "created"}});
        // The purchase and estimate lines refer to item-1 and are expected as its unlinked ids.
        // sline-1 refers to item-2 and so stays out of item-1's lists.
        f.insert(s("purchase_invoice_items"),
                 {{"id", "pline-1"}, {"invoice_id", "pur-1"}, {"item_id", "item-1"}});
        f.insert(s("estimate_items"), {{"id", "eline-1"}, {"estimate_id", "est-9"}, {"item_id", "item-1"}});
        f.insert(s("sale_invoice_items"),
                 {{"id", "sline-1"}, {"invoice_id", "inv-9"}, {"item_id", "item-2"}});
        // branch-2 is the record the Branch data row trashes.
        f.insert(s("branches"), {{"id", "branch-2"}, {"name", "North"}, {"code", "N1"}});
        f.insert(s("customers"), {{"id", "cust-3"}, {"name", "Chitra"}});
    }

private Q_SLOTS:
    void init()
    {
        // Fixed before the fixture is built, so any timestamp written from here on, including
        // deleted_at, comes from kNow.
        core::Clock::fix(kNow);
        m_f = std::make_unique<TrashFixture>();
        // An empty schema error is required; every later query depends on the schema having been
        // created.
        QCOMPARE(m_f->schemaError(), QString());
    }
    void cleanup()
    {
        m_f.reset();
        // Resets the clock after dropping the fixture so the next test does not inherit the fixed
        // time.
        core::Clock::reset();
    }

    // Trashes inv-1 and checks both the entry's columns and the exact set of rows its snapshot
    // gathered.
    void saleInvoiceKeepsItsLinesPaymentsLedgerRowsAndPendingCheque()
    {
        seedSaleInvoice();
        // Stays empty unless the transaction body reaches the assignment, which the check after
        // the transaction relies on.
        std::optional<QString> entryId;
        QVERIFY(m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            const auto moved =
                moveToTrash(db, TrashKind::SaleInvoice, s("inv-1"), TrashContext{TrashFixture::author()});
            // Returning the error as the Status fails the transaction, and QVERIFY then fails the
            // test.
            if (!moved)
                return moved.error();
            // moved holds an optional id; an empty optional here would mean no entry was written.
            entryId = *moved;
            return {};
        }));
        QVERIFY(entryId);

        const host::Rows trash = m_f->trash();
        QCOMPARE(trash.size(), 1);
        const host::Row& entry = trash.first();
        QCOMPARE(entry.value(u"id").toString(), *entryId);
        // user_id is the fixture's business, not the author or the customer.
        QCOMPARE(entry.value(u"user_id").toString(), TrashFixture::kBusiness);
        QCOMPARE(entry.value(u"branch_id").toString(), TrashFixture::kBranch);
        QCOMPARE(entry.value(u"entity_type").toString(), s("sale_invoice"));
        QCOMPARE(entry.value(u"record_id").toString(), s("inv-1"));
        // A single move writes no group id.
        QVERIFY(entry.value(u"group_id").isNull());
        QCOMPARE(entry.value(u"label").toString(), s("INV-0007"));
        QCOMPARE(entry.value(u"party_name").toString(), s("Asha Traders"));
        QCOMPARE(entry.value(u"amount").toDouble(), 250.0);
        // record_date keeps only the date part of the invoice's date column.
        QCOMPARE(entry.value(u"record_date").toString(), s("2024-05-03"));
        QCOMPARE(entry.value(u"snapshot_version").toLongLong(), 1);
        QCOMPARE(entry.value(u"deleted_by").toString(), s("user-1"));
        QCOMPARE(entry.value(u"deleted_by_name").toString(), s("Asha Rao"));
        // The fixed clock instant, written in UTC with milliseconds.
        QCOMPARE(entry.value(u"deleted_at").toString(), s("2024-06-01T09:30:00.000Z"));

        const QJsonObject snapshot = TrashFixture::snapshotOf(entry);
        // Includes cash-till, which is linked only by related_invoice_id, and only the matching
        // pending cheque. Nothing of inv-2 appears.
        QCOMPARE(snapshotRows(snapshot), expectedRows(s("cheques=chq-match;"
                                                        "bank_transactions=pay-bank;"
                                                        "cash_transactions=pay-cash,cash-till;"
                                                        "payment_ins=pay-cash,pay-bank,pay-cheque;"
                                                        "sale_invoice_items=line-1,line-2;"
                                                        "sale_invoices=inv-1")));
        // Estimates that point at the invoice are recorded as ids under "unlinked", keyed by
        // table.
        QCOMPARE(snapshot.value(QStringLiteral("unlinked")).toObject(),
                 QJsonObject({{QStringLiteral("estimates"), QJsonArray{s("est-1")}}}));
        // No "settings" key is written when no settings were passed.
        QVERIFY(!snapshot.contains(QStringLiteral("settings")));

        // Every row is kept whole, as stored.
        const QJsonObject tables = snapshot.value(QStringLiteral("rows")).toObject();
        // Each kept object is compared with its stored row through toJsonObject, proving the
        // snapshot holds whole rows and not picked columns.
        for (const QString& table : tables.keys()) {
            for (const QJsonValue& kept : tables.value(table).toArray()) {
                const QString id = kept.toObject().value(QStringLiteral("id")).toString();
                const host::Rows stored = m_f->query(
                    QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
                // first() assumes the id is still in the table; moveToTrash copies rows and does
                // not delete them.
                QCOMPARE(kept.toObject(), stored.first().toJsonObject());
            }
        }
    }

    // One row per kind besides the sale invoice, with the expected rows, unlinked ids and shown()
    // values.
    void eachKindCollectsItsParts_data()
    {
        QTest::addColumn<TrashKind>("kind");
        QTest::addColumn<QString>("recordId");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("unlinked");
        QTest::addColumn<QStringList>("list"); // label, party, amount, record date, branch

        // The label is the receipt number "REC-" plus the id, and the amount 100.0 shows as "100".
        // This payment has no date, so record_date is null.
        QTest::newRow("payment in with its pending cheque")
            << TrashKind::PaymentIn << s("pay-cheque") << s("cheques=chq-match;payment_ins=pay-cheque")
            << s("") << QStringList{s("REC-pay-cheque"), s("null"), s("100"), s("null"), s("null")};
        QTest::newRow("payment out with its bank row")
            << TrashKind::PaymentOut << s("pout-1") << s("bank_transactions=pout-1;payment_outs=pout-1")
            << s("")
            << QStringList{s("PAY-0003"), s("Kiran Supplies"), s("75.5"), s("2024-04-02"), s("null")};
        QTest::newRow("expense with its cash row")
            << TrashKind::Expense << s("exp-1") << s("cash_transactions=exp-1;expenses=exp-1") << s("")
            << QStringList{s("EXP-0001"), s("null"), s("12"), s("2024-04-05"), s("null")};
        // A loan gathers its own bank row, both instalments, and each instalment's ledger row,
        // whether bank or cash.
        QTest::newRow("loan with its instalments and their rows")
            << TrashKind::Loan << s("loan-1")
            << s("bank_transactions=loan-1,lp-1;cash_transactions=lp-2;loan_payments=lp-1,lp-2;loans=loan-1")
            << s("") << QStringList{s("Shop loan"), s("City Bank"), s("5000"), s("2024-01-15"), s("null")};
        QTest::newRow("loan payment")
            << TrashKind::LoanPayment << s("lp-2") << s("cash_transactions=lp-2;loan_payments=lp-2") << s("")
            << QStringList{s("EMI-2"), s("null"), s("450"), s("2024-03-15"), s("null")};
        // A bank account gathers every bank_transactions row whose account_id is acct-1, from both
        // seed helpers.
        QTest::newRow("bank account with all its rows")
            << TrashKind::BankAccount << s("acct-1")
            << s("bank_transactions=pay-bank,pout-1;bank_accounts=acct-1") << s("")
            << QStringList{s("Current account"), s("State Bank"), s("924.5"), s("null"), s("null")};
        QTest::newRow("item with batches, history and unlinked lines")
            << TrashKind::Item << s("item-1") << s("item_batches=batch-1;item_history=ih-1;items=item-1")
            << s("estimate_items=eline-1;purchase_invoice_items=pline-1")
            << QStringList{s("Rice 5 kg"), s("null"), s("null"), s("null"), s("null")};
        // A category copies only itself; its items are listed as unlinked, not copied.
        QTest::newRow("category unlinks its items")
            << TrashKind::Category << s("cat-1") << s("categories=cat-1") << s("items=item-1,item-2")
            << QStringList{s("Grocery"), s("null"), s("null"), s("null"), s("null")};
        QTest::newRow("branch") << TrashKind::Branch << s("branch-2") << s("branches=branch-2") << s("")
                                << QStringList{s("North"), s("null"), s("null"), s("null"), s("null")};
    }
    void eachKindCollectsItsParts()
    {
        QFETCH(TrashKind, kind);
        QFETCH(QString, recordId);
        QFETCH(QString, rows);
        QFETCH(QString, unlinked);
        QFETCH(QStringList, list);
        // Both seeds run for every row, so each kind is trashed among look-alike rows that must
        // stay out.
        seedSaleInvoice();
        seedOtherKinds();

        QVERIFY(m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            const auto moved = moveToTrash(db, kind, recordId, TrashContext{TrashFixture::author()});
            // A success that wrote no entry is turned into an error, so that case fails at QVERIFY
            // as well.
            return moved ? (*moved ? Status() : Status(Error{s("no entry")})) : Status(moved.error());
        }));
        const host::Rows trash = m_f->trash();
        QCOMPARE(trash.size(), 1);
        const host::Row& entry = trash.first();
        // The entry's entity_type is the kind table's key for that kind.
        QCOMPARE(entry.value(u"entity_type").toString(), trashKind(kind).key);
        const QJsonObject snapshot = TrashFixture::snapshotOf(entry);
        QCOMPARE(snapshotRows(snapshot), expectedRows(rows));

        QMap<QString, QStringList> unlinkedIds;
        const QJsonObject unlinkedTables = snapshot.value(QStringLiteral("unlinked")).toObject();
        // Turns each "unlinked" array of ids into the map form that describe() compares.
        for (const QString& table : unlinkedTables.keys()) {
            QStringList ids;
            for (const QJsonValue& id : unlinkedTables.value(table).toArray())
                ids << id.toString();
            unlinkedIds.insert(table, ids);
        }
        QCOMPARE(describe(unlinkedIds), expectedRows(unlinked));
        // The "unlinked" key is present only when some rows were unlinked.
        QCOMPARE(snapshot.contains(QStringLiteral("unlinked")), !unlinked.isEmpty());

        // The column order matches the data column's comment: label, party, amount, record date,
        // branch.
        const QStringList shownList = {shown(entry.value(u"label")), shown(entry.value(u"party_name")),
                                       shown(entry.value(u"amount")), shown(entry.value(u"record_date")),
                                       shown(entry.value(u"branch_id"))};
        QCOMPARE(shownList, list);
    }

    void aRecordThatIsGoneWritesNoEntry_data()
    {
        QTest::addColumn<TrashKind>("kind");
        QTest::addColumn<QString>("recordId");
        // The invoice's header went, its lines and payments stayed behind.
        QTest::newRow("sale invoice without header") << TrashKind::SaleInvoice << s("inv-gone");
        QTest::newRow("payment in") << TrashKind::PaymentIn << s("pay-gone");
        QTest::newRow("customer") << TrashKind::Customer << s("cust-gone");
    }
    void aRecordThatIsGoneWritesNoEntry()
    {
        QFETCH(TrashKind, kind);
        QFETCH(QString, recordId);
        // Orphan line, payment and cash row that point at the missing invoice; they must not make
        // an entry appear.
        m_f->insert(s("sale_invoice_items"), {{"id", "line-orphan"}, {"invoice_id", "inv-gone"}});
        m_f->insert(s("payment_ins"), {{"id", "pay-orphan"}, {"invoice_id", "inv-gone"}});
        m_f->insert(s("cash_transactions"), {{"id", "pay-orphan"}, {"related_invoice_id", "inv-gone"}});

        // Starts as an error, so the later ok() check passes only if the lambda stored a success.
        Result<std::optional<QString>> moved = Error{};
        QVERIFY(m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            moved = moveToTrash(db, kind, recordId, TrashContext{TrashFixture::author()});
            return moved ? Status() : Status(moved.error());
        }));
        // A missing header is a success with an empty optional and no trash row, not an error.
        QVERIFY(moved.ok());
        QVERIFY(!moved->has_value());
        QCOMPARE(m_f->count(s("trash")), 0);
    }

    // Another business's record is not found: nothing of it is copied, filed or changed; and of a record
    // of ours only our own rows are collected.
    void anotherBusinessesRecordIsNotFound()
    {
        const QString other = s("9f9f9f9f-0000-4000-8000-00000000000f");
        // This invoice and its line carry the other business's user_id; inserts without a user_id
        // are expected to belong to the fixture's business.
        m_f->insert(s("sale_invoices"), {{"id", "inv-theirs"}, {"user_id", other}, {"invoice_number", "T-1"}});
        m_f->insert(s("sale_invoice_items"), {{"id", "line-theirs"}, {"user_id", other}, {"invoice_id", "inv-theirs"}});
        m_f->insert(s("sale_invoices"), {{"id", "inv-ours"}, {"invoice_number", "O-1"}});
        m_f->insert(s("sale_invoice_items"), {{"id", "line-ours"}, {"invoice_id", "inv-ours"}});
        // A line of the other business that points at our invoice; the snapshot of inv-ours must
        // leave it out.
        m_f->insert(s("sale_invoice_items"), {{"id", "line-stray"}, {"user_id", other}, {"invoice_id", "inv-ours"}});

        Result<std::optional<QString>> theirs = Error{};
        Result<std::optional<QString>> ours = Error{};
        QVERIFY(m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            theirs = moveToTrash(db, TrashKind::SaleInvoice, s("inv-theirs"), TrashContext{TrashFixture::author()});
            ours = moveToTrash(db, TrashKind::SaleInvoice, s("inv-ours"), TrashContext{TrashFixture::author()});
            // Both calls must succeed; "not found" is a success with no entry, not an error.
            return theirs && ours ? Status() : Status(Error{s("failed")});
        }));
        // theirs succeeded but wrote nothing, while ours wrote the only entry.
        QVERIFY(!theirs->has_value());
        QVERIFY(ours->has_value());
        const host::Rows entries = m_f->trash();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value(u"record_id").toString(), s("inv-ours"));
        QCOMPARE(TrashFixture::snapshotIds(TrashFixture::snapshotOf(entries.first()), s("sale_invoice_items")),
                 QStringList{s("line-ours")});
    }

    void settingsAndLabelTravelWithTheEntry()
    {
        const QJsonObject field{{QStringLiteral("id"), s("warranty_card")},
                                {QStringLiteral("label"), s("Card")}};
        const QJsonObject settings{{QStringLiteral("item_field"), field}};
        // A name made only of spaces is expected to come out as "Unknown User" on the entry.
        core::identity::AuthorStamp nameless = TrashFixture::author();
        nameless.userName = s("  ");
        QVERIFY(m_f->adapter().writeTransaction([&](Executor& db) -> Status {
            const auto moved =
                moveToTrash(db, TrashKind::ItemField, s("warranty_card"), TrashContext{nameless},
                            TrashOptions{s("Warranty card"), settings});
            return moved && *moved ? Status() : Status(Error{s("no entry")});
        }));
        const host::Row entry = m_f->trash().first();
        QCOMPARE(entry.value(u"label").toString(), s("Warranty card"));
        QCOMPARE(entry.value(u"record_id").toString(), s("warranty_card"));
        // The blank author name falls back to the fixed text.
        QCOMPARE(entry.value(u"deleted_by_name").toString(), s("Unknown User"));
        QVERIFY(entry.value(u"branch_id").isNull());
        const QJsonObject snapshot = TrashFixture::snapshotOf(entry);
        QCOMPARE(snapshot.value(QStringLiteral("settings")).toObject(), settings);
        // "rows" is an empty object, so nothing was copied from tables for this kind.
        QCOMPARE(snapshot.value(QStringLiteral("rows")).toObject(), QJsonObject());
    }

    // The limit counts UTF-8 bytes of the snapshot text: exactly 2 MiB is kept, one byte more is not.
    void theSnapshotLimitIsTwoMebibytes_data()
    {
        QTest::addColumn<QString>("filler"); // what fills the estimate's notes
        QTest::addColumn<int>("over");       // bytes above the limit
        QTest::addColumn<bool>("forGood");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("error");
        // With deleting for good, the limit does not fail the call: the "one byte over" case
        // returns no error and just writes no entry.
        QTest::newRow("exactly at the limit") << s("x") << 0 << false << true << s("");
        QTest::newRow("one byte over") << s("x") << 1 << false << false << s("Too large for Trash");
        QTest::newRow("two-byte characters at the limit") << s("é") << 0 << false << true << s("");
        QTest::newRow("over in bytes, far under in characters")
            << s("é") << 1 << false << false << s("Too large for Trash");
        QTest::newRow("over, deleting for good") << s("x") << 1 << true << false << s("");
        QTest::newRow("at the limit, deleting for good") << s("x") << 0 << true << true << s("");
    }
    void theSnapshotLimitIsTwoMebibytes()
    {
        QFETCH(QString, filler);
        QFETCH(int, over);
        QFETCH(bool, forGood);
        QFETCH(bool, kept);
        QFETCH(QString, error);
        // Starts with empty notes so a first move can measure the snapshot's base size.
        m_f->insert(s("estimates"), {{"id", "est-big"}, {"estimate_number", "EST-0001"}, {"notes", ""}});
        m_f->insert(s("estimate_items"), {{"id", "eline-1"}, {"estimate_id", "est-big"}});
        // Runs one move in its own transaction and returns both the transaction's Status and
        // moveToTrash's result, since either may carry the failure.
        const auto move = [this](bool deleteForGood) {
            Result<std::optional<QString>> moved = Error{};
            const Status status = m_f->adapter().writeTransaction([&](Executor& db) -> Status {
                moved = moveToTrash(db, TrashKind::Estimate, s("est-big"),
                                    TrashContext{TrashFixture::author(), deleteForGood});
                return moved ? Status() : Status(moved.error());
            });
            return std::make_pair(status, moved);
        };
        // The size of the snapshot with empty notes, as stored.
        QVERIFY(move(false).first);
        // CAST to BLOB makes SQLite's length() count bytes rather than characters, matching a
        // limit measured in UTF-8 bytes.
        const int base = m_f->query(s("SELECT length(CAST(snapshot AS BLOB)) AS bytes FROM trash"))
                             .first()
                             .value(u"bytes")
                             .toInt();
        // Empties the trash so the second move's row is the only one counted.
        m_f->query(s("DELETE FROM trash"));

        // The notes add room bytes, so the snapshot becomes base + room = limit + over, provided
        // the notes text enters the snapshot byte for byte. Example: base 300 and over 1 give room
        // = limit − 299.
        const int room = int(kTrashSnapshotLimit) - base + over;
        const int fillerBytes = int(filler.toUtf8().size());
        // Whole fillers plus ASCII 'x' for the remainder hit room exactly. Example: with "é" (2
        // bytes) and room 7, that is three "é" and one 'x'.
        const QString notes =
            filler.repeated(room / fillerBytes) + QString(room % fillerBytes, QLatin1Char('x'));
        m_f->query(s("UPDATE estimates SET notes = ? WHERE id = 'est-big'"), {notes});

        const auto [status, moved] = move(forGood);
        // Only the over-limit case that is not deleting for good reports "Too large for Trash".
        QCOMPARE(status.message(), error);
        QCOMPARE(m_f->count(s("trash")), kept ? 1 : 0);
        // moved is read only when the transaction succeeded, because on failure it still holds an
        // error.
        if (status)
            QCOMPARE(moved->has_value(), kept);
        if (kept) {
            const int bytes = m_f->query(s("SELECT length(CAST(snapshot AS BLOB)) AS bytes FROM trash"))
                                  .first()
                                  .value(u"bytes")
                                  .toInt();
            // A kept snapshot is exactly at the limit, so the limit check includes equality.
            QCOMPARE(bytes, int(kTrashSnapshotLimit));
        }
    }

    // The wrapper around a deleting screen's transaction: keep, or ask and delete for good.
    void deleteWithTrashAsksWhenTheTrashCannotKeepIt_data()
    {
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<int>("answer"); // -1: no way to ask, 0: declined, 1: agreed
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("questions");
        // The columns are: too large, answer, error, invoice deleted, trash entries, questions
        // asked.
        QTest::newRow("fits: kept in the trash") << false << 1 << s("") << true << 1 << 0;
        QTest::newRow("too large, agreed") << true << 1 << s("") << true << 0 << 1;
        QTest::newRow("too large, declined") << true << 0 << s("Nothing was deleted.") << false << 0 << 1;
        QTest::newRow("too large, nobody to ask")
            << true << -1 << s("Nothing was deleted.") << false << 0 << 0;
    }
    void deleteWithTrashAsksWhenTheTrashCannotKeepIt()
    {
        QFETCH(bool, tooLarge);
        QFETCH(int, answer);
        QFETCH(QString, error);
        QFETCH(bool, deleted);
        QFETCH(int, entries);
        QFETCH(int, questions);
        seedSaleInvoice();
        // Notes alone as long as the limit, in one-byte characters, push the snapshot past it once
        // the rest is added.
        if (tooLarge)
            m_f->query(s("UPDATE sale_invoices SET notes = ? WHERE id = 'inv-1'"),
                       {QString(int(kTrashSnapshotLimit), QLatin1Char('n'))});

        // What a deleting screen does: move to the trash, then delete, in one transaction.
        QList<bool> runs;
        // Records each run's flag, then moves the invoice to the trash and deletes it in one
        // transaction, so a failed move also undoes the deletes.
        const DeletingAction deleteInvoice = [&](bool forGood) {
            runs << forGood;
            return m_f->adapter().writeTransaction([&](Executor& db) -> Status {
                const auto moved = moveToTrash(db, TrashKind::SaleInvoice, s("inv-1"),
                                               TrashContext{TrashFixture::author(), forGood});
                if (!moved)
                    return moved.error();
                // Lines are deleted before the header, both inside the same transaction.
                for (const char* sql : {"DELETE FROM sale_invoice_items WHERE invoice_id = 'inv-1'",
                                        "DELETE FROM sale_invoices WHERE id = 'inv-1'"}) {
                    const auto done = db.execute(s(sql));
                    if (!done)
                        return done.error();
                }
                return {};
            });
        };
        QList<DeleteForGoodQuestion> asked;
        AskDeleteForGood ask;
        // With answer -1, ask stays empty, which stands for having no way to ask.
        if (answer >= 0) {
            ask = [&](const DeleteForGoodQuestion& question) {
                asked << question;
                return answer == 1;
            };
        }

        // deleteWithTrash runs the action, and on a too-large failure asks through ask before
        // running it again with forGood set.
        const Status status = deleteWithTrash(deleteInvoice, ask);
        QCOMPARE(status.message(), error);
        QCOMPARE(asked.size(), questions);
        for (const DeleteForGoodQuestion& question : asked) {
            QCOMPARE(question.title, s("Too large for Trash"));
            QCOMPARE(question.message, s("Too large for Trash. Delete for good?"));
            QCOMPARE(question.confirmText, s("Delete for good"));
        }
        // When nothing was deleted, the invoice and both its lines are still there.
        QCOMPARE(m_f->ids(s("SELECT id FROM sale_invoices WHERE id = 'inv-1'")).isEmpty(), deleted);
        QCOMPARE(m_f->ids(s("SELECT id FROM sale_invoice_items WHERE invoice_id = 'inv-1'")).size(),
                 deleted ? 0 : 2);
        QCOMPARE(m_f->count(s("trash")), entries);
        // The first run never deletes for good; a second run with true happens only when the
        // snapshot is too large and the answer is yes.
        QCOMPARE(runs, tooLarge && answer == 1 ? (QList<bool>{false, true}) : QList<bool>{false});
    }

    void deleteWithTrashPassesOtherErrorsThrough()
    {
        int questions = 0;
        // The action always fails with an error other than the size limit.
        const Status status = deleteWithTrash([](bool) { return Status(Error{s("Disk is full")}); },
                                              [&questions](const DeleteForGoodQuestion&) {
                                                  ++questions;
                                                  return true;
                                              });
        QCOMPARE(status.message(), s("Disk is full"));
        // Such errors come back unchanged and never prompt.
        QCOMPARE(questions, 0);
    }

    // Every name the kind table puts into SQL is one of the schema's.
    void theKindTableNamesOnlySchemaTablesAndColumns()
    {
        // One definition per enum value up to Branch, so every kind has an entry.
        QCOMPARE(int(trashKinds().size()), int(TrashKind::Branch) + 1);
        for (const TrashKindDefinition& kind : trashKinds()) {
            // trashKind returns the table's own entry, compared by address, and findTrashKind
            // finds the same entry by key.
            QCOMPARE(&trashKind(kind.kind), &kind);
            QCOMPARE(findTrashKind(kind.key), &kind);
            // A label still starting with "common:" would be an untranslated key.
            QVERIFY2(!trashKindLabel(kind.kind).startsWith(QStringLiteral("common:")), qPrintable(kind.key));
            QVERIFY2(core::identity::permissionKeys().contains(kind.permission), qPrintable(kind.key));
            // Kinds without a header table must have no parts either.
            if (kind.headerTable.isEmpty()) {
                QVERIFY(kind.parts.empty());
                continue;
            }
            const core::data::TableDefinition* header = core::data::findTable(kind.headerTable);
            QVERIFY2(header, qPrintable(kind.headerTable));
            // Each display column is either unused (empty) or a real column of the header table.
            for (const QString& column :
                 {kind.columns.label, kind.columns.party, kind.columns.amount, kind.columns.date}) {
                QVERIFY2(column.isEmpty() || header->hasColumn(column),
                         qPrintable(kind.key + QLatin1Char('.') + column));
            }
            // The header table must be the last part, so the parts list ends with the header.
            QCOMPARE(kind.parts.back().table, kind.headerTable);
            for (const TrashPart& part : kind.parts)
                QVERIFY2(core::data::findTable(part.table), qPrintable(part.table));
            for (const TrashUnlinkRule& rule : kind.unlinked) {
                const core::data::TableDefinition* table = core::data::findTable(rule.table);
                QVERIFY2(table && table->hasColumn(rule.column),
                         qPrintable(rule.table + QLatin1Char('.') + rule.column));
            }
            // A history table is optional but must exist when named.
            QVERIFY(kind.historyTable.isEmpty() || core::data::findTable(kind.historyTable));
        }
        // "team_member" must not resolve to any kind.
        QVERIFY(!findTrashKind(s("team_member")));
    }
};

// Builds the test's main() without creating a GUI application.
QTEST_GUILESS_MAIN(TestTrashWriter)
#include "tst_trash_writer.moc"

// Every search of the application follows one rule in every language: the typed text is trimmed (no-break
// spaces too), loses its control characters, is normalised and case folded by ICU, and matches literally
// (a typed % or _ is no wildcard), except the item list's name and code search, which keeps its
// wildcards. The stored side folds by the same code through the search_fold() SQL function, so a name
// stored decomposed or in capitals is found. A second business holds a look-alike of every name
// and must never show up.

#include "core/data/adapter.h"
#include "core/i18n/search_fold.h"
#include "core/inventory/item_fold_keys.h"
#include "core/inventory/item_operations.h"
#include "core/inventory/item_queries.h"
#include "core/money/bank_accounts.h"
#include "core/money/cash_book.h"
#include "core/money/cheque_queries.h"
#include "core/purchases/picker_queries.h"
#include "core/purchases/purchase_queries.h"
#include "core/sales/customer_operations.h"
#include "core/sales/party_queries.h"
#include "core/sales/payment_in_queries.h"
#include "core/sales/payments_in.h"
#include "core/sales/sale_invoice_queries.h"
#include "core/settings/own_field.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The business every search is asked about; seed() fills it with the corpus names, and labels()
// stops the run if a row of any other owner comes back.
const QString kBusiness = QStringLiteral("5d1c3b7a-2e4f-4a6b-9c8d-0e1f2a3b4c5d");
// A second business seeded with each name followed by " (other)", which must never appear in a
// search result.
const QString kOther = QStringLiteral("9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b");
// The fixed day used as the database clock and passed to the invoice and purchase list queries.
const QDate kToday(2026, 9, 15);

// Reads a literal as UTF-8, so names can be written with their own characters or as byte escapes.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The names searched, the same in every table: the party of each document, the description of each cash
// entry, the name of each account and item. The other business holds each with " (other)" after it.
const QStringList& corpus()
{
    static const QStringList names{
        u("École Centrale"),    // 0
        u("ΣΟΦΟΣ Books"),       // 1
        u("Cafe\xcc\x81 Noir"), // 2: stored decomposed (e + combining acute)
        u("Café Bleu"),         // 3: stored precomposed
        u("50% Off"),           // 4
        u("500 Mart"),          // 5
        u("A_B Traders"),       // 6
        u("AXB Traders"),       // 7
        u("Back\\Slash"),       // 8
        u("Green Tea"),         // 9
        u("TeaXYZ Ltd"),        // 10
        u("İstanbul Çay"),      // 11
        u("Irmak Gıda"),        // 12
        u("東京商事"),          // 13
        u("شركة النور"),        // 14
        u("Plain Name"),        // 15
    };
    return names;
}

// Picks corpus names by index and sorts them, because every runner returns sorted names and
// QCOMPARE on lists depends on order; names({2, 3}) gives the two café names.
QStringList names(std::initializer_list<int> indexes)
{
    QStringList out;
    for (int i : indexes)
        out << corpus().at(i);
    out.sort();
    return out;
}

// The whole corpus sorted: what a search finds when the typed text folds to nothing or a wildcard
// matches every name.
QStringList everyName()
{
    QStringList out = corpus();
    out.sort();
    return out;
}

// One typed text and the names a literal search finds; `wildcards` is what the item list's name search
// finds where its documented LIKE wildcards answer differently (empty: the same).
struct Case
{
    // Row tag, joined with the search name in each row's title.
    const char* tag;
    // Text as typed, before trimming and folding.
    QString typed;
    // Names a literal search finds, already sorted by names().
    QStringList found;
    // Set only where LIKE wildcards change the answer; everySearch_data uses it for the items
    // search alone.
    std::optional<QStringList> wildcards = std::nullopt;
};

QList<Case> cases()
{
    // The nul is added as a QChar because a \0 inside the literal would end the C string that u()
    // reads.
    const QChar nul(0);
    // Wildcard answers: % alone and _ alone each match every name, and 50% matches 500 Mart too
    // because % stands for any run of characters; the blank-and-control case folds to empty text,
    // which filters nothing and finds every name.
    return {
        {"capital accent finds small", u("ÉCOLE"), names({0})},
        {"small accent finds capital", u("école"), names({0})},
        {"greek small finds capitals", u("σοφος"), names({1})},
        {"greek capitals", u("ΣΟΦΟΣ"), names({1})},
        {"precomposed finds decomposed", u("Café"), names({2, 3})},
        {"decomposed finds precomposed", u("Cafe\xcc\x81"), names({2, 3})},
        {"capitals across the space", u("CAFÉ NOIR"), names({2})},
        {"percent is literal", u("%"), names({4}), everyName()},
        {"percent after digits", u("50%"), names({4}), names({4, 5})},
        {"underscore is literal", u("_"), names({6}), everyName()},
        // "İstanbul" folds to "istanbul", whose "anb" is an "a", one letter and a "b".
        {"underscore between letters", u("a_b"), names({6}), names({6, 7, 11})},
        {"backslash is literal", u("\\"), names({8})},
        {"nul inside is dropped", u("Tea") + nul + u("XYZ"), names({10})},
        {"spaces around", u("  green tea  "), names({9})},
        {"no-break spaces", u("\xc2\xa0Green\xe2\x80\xafTea\xc2\xa0"), names({9})},
        {"tab and newline around", u("\tGreen Tea\n"), names({9})},
        {"fullwidth latin", u("ＴＥＡ"), names({9, 10})},
        {"turkish dotted capital", u("İSTANBUL"), names({11})},
        {"turkish plain small", u("istanbul"), names({11})},
        {"turkish plain capital", u("ISTANBUL"), names({11})},
        {"turkish dotless small", u("gıda"), names({12})},
        {"turkish dotless from capitals", u("GIDA"), names({12})},
        {"cjk", u("東京"), names({13})},
        {"arabic", u("النور"), names({14})},
        {"arabic presentation forms", u("\xef\xba\x8d\xef\xbb\x9f\xef\xbb\xa8\xef\xbb\xae\xef\xba\xad"),
         names({14})},
        {"nothing like it", u("zzz"), {}},
        {"blank and control only", u("\xc2\xa0 ") + nul + u("\t"), everyName()},
    };
}

// One search: the typed text in, the names it finds out (sorted). A row of another business stops the test.
using Runner = std::function<QStringList(const QString& typed)>;

} // namespace

// Seeds one schema database, registers one runner per search in initTestCase, then runs every case
// against every runner; two further slots check the text stored by core writes and the refolding
// of old item name keys.
class TstSearchRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everySearch_data();
    void everySearch();
    void savesNamesInNfc();
    void refoldsKeysOfAnOlderRule();

private:
    // The test database, created in initTestCase and released in cleanupTestCase; every runner
    // reads through it.
    std::unique_ptr<support::SchemaDatabase> m_db;
    // Runners by search name; everySearch_data makes one row per name and case, so a new entry
    // here is tested against every case.
    QMap<QString, Runner> m_searches;

    // Inserts every corpus name, with suffix appended, into each searched table for one business;
    // tag keeps the two businesses' ids apart.
    void seed(const QString& business, const QString& suffix, const QString& tag);
    // Runs a query, stops the run on rows of a business other than owner, keeps rows that pass
    // keep and returns their label column sorted.
    QStringList labels(const core::data::SqlQuery& query, const QString& label,
                       const std::function<bool(const host::Row&)>& keep = {},
                       const QString& owner = kBusiness);
};

void TstSearchRule::seed(const QString& business, const QString& suffix, const QString& tag)
{
    host::Database& db = m_db->db();
    const QString created = QStringLiteral("2026-09-01T10:00:00.000Z");
    for (int n = 0; n < corpus().size(); ++n) {
        const QString name = corpus().at(n) + suffix;
        // Ids and numbers are zero-padded: tag a and index 3 give a-03 and N-03, so ids differ
        // between the businesses while document numbers repeat in both.
        const QString id = QStringLiteral("%1-%2").arg(tag).arg(n, 2, 10, QLatin1Char('0'));
        const QString number = QStringLiteral("N-%1").arg(n, 2, 10, QLatin1Char('0'));
        support::mustQuery(db,
                           QStringLiteral("INSERT INTO customers (id, user_id, name, type, is_active, "
                                          "current_balance) VALUES (?, ?, ?, 'customer', 1, 0)"),
                           {id, business, name});
        // An item named so (with the folded name key an item write stores, on every other one: the rest
        // stand for rows not yet keyed), one whose generic name is so and one whose own field holds it.
        support::mustQuery(
            db,
            QStringLiteral("INSERT INTO items (id, user_id, name, name_fold, type, is_active) "
                           "VALUES (?, ?, ?, ?, 'product', 1)"),
            {QString(QStringLiteral("name-") + id), business, name,
             n % 2 == 0 ? QJsonValue(core::inventory::itemFoldKeys(name, {}, {}).nameFold) : QJsonValue()});
        // The second item has only a generic name and no name, so the items search skips it and
        // the generic-name search keeps only rows like it.
        support::mustQuery(db,
                           QStringLiteral("INSERT INTO items (id, user_id, generic_name, type, is_active) "
                                          "VALUES (?, ?, ?, 'product', 1)"),
                           {QString(QStringLiteral("generic-") + id), business, name});
        // The third item holds the name only in its custom_fields JSON under f_note, the own field
        // that the own-field search is given.
        support::mustQuery(
            db,
            QStringLiteral("INSERT INTO items (id, user_id, custom_fields, type, is_active) "
                           "VALUES (?, ?, ?, 'product', 1)"),
            {QString(QStringLiteral("own-") + id), business,
             QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("f_note"), name}}).toJson())});
        // Sale invoices, payments in, purchases and cheques each carry the name as customer_name,
        // the column their searches return.
        support::mustQuery(
            db,
            QStringLiteral("INSERT INTO sale_invoices (id, user_id, invoice_number, customer_name, "
                           "date, created_at, status, total, amount_due) "
                           "VALUES (?, ?, ?, ?, '2026-09-01', ?, 'paid', 1, 0)"),
            {id, business, number, name, created});
        support::mustQuery(
            db,
            QStringLiteral("INSERT INTO payment_ins (id, user_id, receipt_number, customer_name, "
                           "date, created_at, payment_mode, amount) "
                           "VALUES (?, ?, ?, ?, '2026-09-01', ?, 'cash', 1)"),
            {id, business, number, name, created});
        support::mustQuery(db,
                           QStringLiteral("INSERT INTO purchase_invoices (id, user_id, invoice_number, "
                                          "customer_name, date, created_at, status, total, amount_due) "
                                          "VALUES (?, ?, ?, ?, '2026-09-01', ?, 'paid', 1, 0)"),
                           {id, business, number, name, created});
        support::mustQuery(
            db,
            QStringLiteral("INSERT INTO cheques (id, user_id, cheque_number, customer_name, type, "
                           "status, amount, due_date, created_at) "
                           "VALUES (?, ?, ?, ?, 'received', 'pending', 1, '2026-09-20', ?)"),
            {id, business, number, name, created});
        // Cash entries carry the name as their description, the column the cash search returns.
        support::mustQuery(
            db,
            QStringLiteral("INSERT INTO cash_transactions (id, user_id, description, type, amount, "
                           "date, created_at) VALUES (?, ?, ?, 'in', 1, '2026-09-01', ?)"),
            {id, business, name, created});
        support::mustQuery(db,
                           QStringLiteral("INSERT INTO bank_accounts (id, user_id, name, account_number, "
                                          "account_type, is_active, current_balance) "
                                          "VALUES (?, ?, ?, ?, 'savings', 1, 0)"),
                           {id, business, name, number});
    }
}

QStringList TstSearchRule::labels(const core::data::SqlQuery& query, const QString& label,
                                  const std::function<bool(const host::Row&)>& keep, const QString& owner)
{
    QStringList out;
    for (const host::Row& row : support::mustQuery(m_db->db(), query.sql, query.params)) {
        // Queries that do not select user_id give an invalid value, and their rows skip the owner
        // check.
        const QVariant rowOwner = row.value(u"user_id");
        if (rowOwner.isValid() && rowOwner.toString() != owner)
            qFatal("another business's row came back: %s", qPrintable(row.value(u"id").toString()));
        // An empty keep function accepts every row.
        if (keep && !keep(row))
            continue;
        out << row.value(label).toString();
    }
    // Sorted so the result compares with names() whatever order the query returns.
    out.sort();
    return out;
}

void TstSearchRule::initTestCase()
{
    // The database clock is fixed at 10:00 UTC on kToday.
    m_db = std::make_unique<support::SchemaDatabase>(QDateTime(kToday, QTime(10, 0), Qt::UTC));
    // Both businesses are seeded before any runner is registered; everySearch_data runs after
    // initTestCase, so m_searches is already full when it reads the keys.
    seed(kBusiness, QString(), QStringLiteral("a"));
    seed(kOther, QStringLiteral(" (other)"), QStringLiteral("b"));

    using namespace core;
    const QString name = QStringLiteral("name");
    const QString party = QStringLiteral("customer_name");
    // The items table also holds the generic-name and own-field rows, which have no name; this
    // filter leaves only the named rows for the items search.
    auto itemsNamed = [](const host::Row& row) { return !row.value(u"name").isNull(); };
    // Each runner captures this and the column names by value, builds the core's query with the
    // typed text as its search and collects one column.
    m_searches.insert(QStringLiteral("parties"), [=, this](const QString& typed) {
        return labels(sales::customersQuery(kBusiness, {.search = typed}), name);
    });
    // Builds the count query for the same search and returns the listed names only when the count
    // matches them; otherwise it returns a single "count N" entry, so the comparison fails and
    // shows the count.
    m_searches.insert(QStringLiteral("party count"), [=, this](const QString& typed) {
        // The count answers as many as the list.
        const host::Rows rows =
            support::mustQuery(m_db->db(), sales::customersCountQuery(kBusiness, {.search = typed}).sql,
                               sales::customersCountQuery(kBusiness, {.search = typed}).params);
        const int count = rows.value(0).value(u"count").toInt();
        QStringList listed = labels(sales::customersQuery(kBusiness, {.search = typed}), name);
        return count == listed.size() ? listed : QStringList{QStringLiteral("count %1").arg(count)};
    });
    m_searches.insert(QStringLiteral("party picker"), [=, this](const QString& typed) {
        return labels(purchases::partyPickerQuery(kBusiness, typed, QString(), 100, true), name);
    });
    m_searches.insert(QStringLiteral("item picker"), [=, this](const QString& typed) {
        return labels(purchases::itemPickerQuery(kBusiness, typed, 100), name);
    });
    // Keeps only rows with no name and a generic name, so the named item rows, which the same
    // query can return, are not counted.
    m_searches.insert(QStringLiteral("items by generic name"), [=, this](const QString& typed) {
        inventory::ItemFilter filter;
        filter.search = typed;
        filter.searchGenericName = true;
        return labels(inventory::itemListQuery(kBusiness, filter), QStringLiteral("generic_name"),
                      [](const host::Row& row) {
                          return row.value(u"name").isNull() && !row.value(u"generic_name").isNull();
                      });
    });
    // The search is given an own field f_note of kind Text; results are read back from each row's
    // custom_fields JSON.
    m_searches.insert(QStringLiteral("items by own field"), [=, this](const QString& typed) {
        inventory::ItemFilter filter;
        filter.search = typed;
        filter.ownSearch = {settings::OwnField{QStringLiteral("f_note"),
                                               QStringLiteral("Note"),
                                               settings::OwnFieldKind::Text,
                                               {},
                                               settings::FieldState::Optional,
                                               true,
                                               false,
                                               false}};
        QStringList out;
        for (const host::Row& row :
             support::mustQuery(m_db->db(), inventory::itemListQuery(kBusiness, filter).sql,
                                inventory::itemListQuery(kBusiness, filter).params)) {
            // This runner reads the rows itself, so it repeats the owner check that labels() does.
            if (row.value(u"user_id").toString() != kBusiness)
                qFatal("another business's item came back");
            const QString fields = row.value(u"custom_fields").toString();
            // Rows without custom_fields (the named and generic-name items) add nothing.
            if (!fields.isEmpty())
                out << QJsonDocument::fromJson(fields.toUtf8())
                           .object()
                           .value(QStringLiteral("f_note"))
                           .toString();
        }
        out.sort();
        return out;
    });
    m_searches.insert(QStringLiteral("sale invoices"), [=, this](const QString& typed) {
        return labels(sales::invoiceListQuery(kBusiness, {.search = typed}, kToday), party);
    });
    m_searches.insert(QStringLiteral("payments in, page"), [=, this](const QString& typed) {
        return labels(sales::paymentPageQuery(kBusiness, {.search = typed}), party);
    });
    m_searches.insert(QStringLiteral("payments in, list"), [=, this](const QString& typed) {
        return labels(sales::paymentListQuery(kBusiness, {.search = typed}), party);
    });
    m_searches.insert(QStringLiteral("purchases"), [=, this](const QString& typed) {
        return labels(purchases::purchaseListQuery(kBusiness, {.search = typed}, kToday), party);
    });
    m_searches.insert(QStringLiteral("cheques"), [=, this](const QString& typed) {
        return labels(money::chequePageQuery(kBusiness, {.search = typed}), party);
    });
    m_searches.insert(QStringLiteral("cash"), [=, this](const QString& typed) {
        return labels(money::cashEntriesQuery(kBusiness, {.search = typed}), QStringLiteral("description"));
    });
    m_searches.insert(QStringLiteral("bank accounts"), [=, this](const QString& typed) {
        return labels(money::accountsQuery(kBusiness, true, QString(), typed), name);
    });
    // Applies searchMatches to the corpus in memory, with no database, so the same cases also
    // check the in-memory form of the rule.
    m_searches.insert(QStringLiteral("lists in memory"), [](const QString& typed) {
        QStringList out;
        for (const QString& text : corpus()) {
            if (i18n::searchMatches(text, typed))
                out << text;
        }
        out.sort();
        return out;
    });
    // The item list's name and code search keeps its wildcards (see Case::wildcards).
    m_searches.insert(QStringLiteral("items"), [=, this](const QString& typed) {
        inventory::ItemFilter filter;
        filter.search = typed;
        return labels(inventory::itemListQuery(kBusiness, filter), name, itemsNamed);
    });
    // Generic names offered while typing one: those starting with the text.
    m_searches.insert(QStringLiteral("generic name suggestions"), [=, this](const QString& typed) {
        // genericNameSuggestions goes through the adapter and returns a Result; a failure ends the
        // run instead of passing as an empty list.
        const Result<QStringList> offered =
            inventory::genericNameSuggestions(m_db->adapter(), kBusiness, typed);
        if (!offered)
            qFatal("suggestions failed: %s", qPrintable(offered.error().message));
        QStringList out = *offered;
        out.sort();
        return out;
    });
}

void TstSearchRule::cleanupTestCase()
{
    m_searches.clear();
    m_db.reset();
}

void TstSearchRule::everySearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // Suggestions match only at the start of a name, so they skip the shared cases and get their
    // own rows below.
    const QStringList prefixOnly{QStringLiteral("generic name suggestions")};
    // QMap keys come sorted, so rows are grouped by search name in a fixed order.
    for (const QString& search : m_searches.keys()) {
        if (prefixOnly.contains(search))
            continue;
        for (const Case& c : cases()) {
            // Only the items search uses a case's wildcard answer; every other search must give
            // the literal one.
            const QStringList found =
                (search == QLatin1String("items") && c.wildcards) ? *c.wildcards : c.found;
            // Rows are titled "search: tag", e.g. "cash: percent is literal".
            QTest::addRow("%s: %s", qPrintable(search), c.tag) << search << c.typed << found;
        }
    }
    // Suggestions start with the text (at most 8, the text itself left out).
    const QString suggest = prefixOnly.first();
    // A prefix of École Centrale typed in capitals finds it.
    QTest::addRow("%s: capital accent", qPrintable(suggest)) << suggest << u("ÉCOL") << names({0});
    // The space is part of the prefix: σοφος b folds to the start of ΣΟΦΟΣ Books.
    QTest::addRow("%s: greek small", qPrintable(suggest)) << suggest << u("σοφος b") << names({1});
    // The leading space is trimmed, and the capital form finds both the composed and the
    // decomposed café.
    QTest::addRow("%s: both forms of café", qPrintable(suggest)) << suggest << u(" CAFÉ") << names({2, 3});
    QTest::addRow("%s: percent is literal", qPrintable(suggest)) << suggest << u("50%") << names({4});
    QTest::addRow("%s: underscore is literal", qPrintable(suggest)) << suggest << u("a_") << names({6});
    QTest::addRow("%s: nul dropped", qPrintable(suggest))
        << suggest << (u("Tea") + QChar(0) + u("X")) << names({10});
    // IRMAK GIDA finds Irmak Gıda because the dotless ı folds to the same key as I.
    QTest::addRow("%s: turkish", qPrintable(suggest)) << suggest << u("IRMAK GIDA") << names({12});
    QTest::addRow("%s: arabic", qPrintable(suggest)) << suggest << u("شركة") << names({14});
    // Unlike the other searches, where blank text finds every name, text that folds to nothing
    // offers no suggestions.
    QTest::addRow("%s: blank", qPrintable(suggest)) << suggest << u("\xc2\xa0") << QStringList();
}

void TstSearchRule::everySearch()
{
    QFETCH(QString, search);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // Each row's search name came from m_searches.keys() or prefixOnly, so the lookup finds a
    // registered runner.
    QCOMPARE(m_searches.value(search)(typed), found);
}

// Names saved through the core are stored in NFC, whichever form they were typed in; the fold runs on the
// writer connection as well as on the readers.
void TstSearchRule::savesNamesInNfc()
{
    // A business of its own, so these rows never show in the kBusiness searches.
    const QString saver = QStringLiteral("1f2e3d4c-5b6a-4978-8a6b-5c4d3e2f1a0b");
    const QString decomposed = u("Cafe\xcc\x81 Ele\xcc\x81gant");
    const QString composed = u("Café Elégant");
    // The two spellings must differ as strings, or the comparisons below would prove nothing.
    QVERIFY(decomposed != composed);

    // Name and city are both given decomposed; each must come back composed.
    core::sales::NewParty party;
    party.fields.name = decomposed;
    party.fields.city = decomposed;
    // Each create goes through the core's write path, and the stored text is then read back with
    // plain SQL.
    const core::Result<QString> partyId = core::sales::createCustomer(m_db->adapter(), saver, party);
    QVERIFY2(partyId, qPrintable(partyId ? QString() : partyId.error().message));
    const host::Rows parties = support::mustQuery(
        m_db->db(), QStringLiteral("SELECT name, city FROM customers WHERE id = ? AND user_id = ?"),
        {*partyId, saver});
    QCOMPARE(parties.value(0).value(u"name").toString(), composed);
    QCOMPARE(parties.value(0).value(u"city").toString(), composed);

    const core::inventory::InventoryContext context{{saver, QStringLiteral("user-1"), QStringLiteral("Asha")},
                                                    QString()};
    const core::Result<QString> itemId =
        core::inventory::createItem(m_db->adapter(), context,
                                    QJsonObject{{QStringLiteral("name"), decomposed},
                                                {QStringLiteral("genericName"), decomposed},
                                                {QStringLiteral("trackingMode"), QStringLiteral("none")}},
                                    false);
    QVERIFY2(itemId, qPrintable(itemId ? QString() : itemId.error().message));
    const host::Rows items = support::mustQuery(
        m_db->db(), QStringLiteral("SELECT name, generic_name FROM items WHERE id = ? AND user_id = ?"),
        {*itemId, saver});
    QCOMPARE(items.value(0).value(u"name").toString(), composed);
    QCOMPARE(items.value(0).value(u"generic_name").toString(), composed);

    const core::money::LedgerContext ledger{{saver, QStringLiteral("user-1"), QStringLiteral("Asha")}};
    // The account's name and bank name are both given decomposed and must be read back composed.
    const core::Result<QString> accountId = core::money::createAccount(
        m_db->adapter(), ledger, {decomposed, decomposed, QStringLiteral("12345678")});
    QVERIFY2(accountId, qPrintable(accountId ? QString() : accountId.error().message));
    const host::Rows accounts = support::mustQuery(
        m_db->db(), QStringLiteral("SELECT name, bank_name FROM bank_accounts WHERE id = ? AND user_id = ?"),
        {*accountId, saver});
    QCOMPARE(accounts.value(0).value(u"name").toString(), composed);
    QCOMPARE(accounts.value(0).value(u"bank_name").toString(), composed);

    QString foldedInWrite;
    // search_fold is called inside a write transaction, which shows it is registered on the writer
    // connection too.
    const core::Status written = m_db->adapter().write([&](core::data::Executor& tx) -> core::Status {
        const auto row = tx.get(QStringLiteral("SELECT search_fold(?) AS f"), {decomposed});
        if (!row)
            return row.error();
        foldedInWrite = (*row)->value(u"f").toString();
        return {};
    });
    QVERIFY(written);
    // The fold composes the text and lowers its capitals.
    QCOMPARE(foldedInWrite, u("café elégant"));
}

// A name key folded before the dotted and dotless i of Turkish read as i is folded again at start-up, so
// "istanbul" finds the item; keys of the current rule are left alone.
void TstSearchRule::refoldsKeysOfAnOlderRule()
{
    // A business of its own, so these three items stay out of the other searches.
    const QString business = QStringLiteral("7a6b5c4d-3e2f-4a1b-8c9d-0e1f2a3b4c5d");
    // old-1 and old-2 carry name keys of the older rule; new-1 carries a key that must be left as
    // it is.
    support::mustQuery(
        m_db->db(),
        QStringLiteral("INSERT INTO items (id, user_id, name, name_fold, substitute_key, type) "
                       "VALUES ('old-1', ?, ?, ?, '', 'product'), ('old-2', ?, ?, ?, '', 'product'), "
                       "('new-1', ?, 'Plain', 'kept as stored', '', 'product')"),
        {business, u("İstanbul"), u("i\xcc\x87stanbul"), business, u("Irmak Gıda"), u("irmak gıda"),
         business});
    // The refold runs in a write transaction through the executor that write() passes in.
    const core::Status filled = m_db->adapter().write(
        [](core::data::Executor& tx) { return core::inventory::fillMissingItemFoldKeys(tx); });
    QVERIFY(filled);
    const host::Rows rows = support::mustQuery(
        m_db->db(), QStringLiteral("SELECT name_fold FROM items WHERE user_id = ? ORDER BY id"), {business});
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).value(u"name_fold").toString(), u("kept as stored"));
    // Both old keys now follow the current rule, where each form of i folds to a plain i.
    QCOMPARE(rows.at(1).value(u"name_fold").toString(), u("istanbul"));
    QCOMPARE(rows.at(2).value(u"name_fold").toString(), u("irmak gida"));
    core::inventory::ItemFilter filter;
    // A search in capitals then finds the refolded item; labels() is given this business as owner
    // so its owner check passes.
    filter.search = u("ISTANBUL");
    QCOMPARE(labels(core::inventory::itemListQuery(business, filter), QStringLiteral("name"), {}, business),
             QStringList{u("İstanbul")});
}

QTEST_GUILESS_MAIN(TstSearchRule)
#include "tst_search_rule.moc"

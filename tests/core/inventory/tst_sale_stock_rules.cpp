// Dates the core takes and the stock rules of a sale that depend on them: only real YYYY-MM-DD dates get
// in, expiry compares as a date (stock expiring today is still sold, stock that expired yesterday is not,
// whatever form an older build stored the date in), and an edited sale never takes a batch below zero.

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/batch_records.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/item_operations.h"
#include "core/money/bank_accounts.h"
#include "core/sales/customer_operations.h"
#include "core/sales/payments_in.h"
#include "core/sales/sale_context.h"
#include "core/sales/sale_invoices.h"
#include "core/settings/company_settings.h"
#include "core/settings/expired_stock.h"
#include "support/test_support.h"

#include <QJsonObject>
#include <QTest>

using core::sales::SaleInvoiceInput;
using core::sales::SaleLineInput;

namespace {

// Drives the core's item, batch, sale, payment and settings entry points against a fresh schema
// database, through the Shop helper in the anonymous namespace. Shop owns that database and an
// invoice counter. It builds sale and inventory contexts for either business id and wraps item,
// batch, customer and invoice creation so setup failures abort the run. Each test slot is fed rows
// by its _data twin and builds its own Shop, so no state carries between rows. Raw SQL both reads
// results back and plants stored values the entry points would refuse; kBusiness is every helper's
// default business, and kOther is a second business whose stock the tests expect never to affect
// kBusiness.
const QString kBusiness = QStringLiteral("7d2c4e6a-1b3f-4a5c-8e7d-9f0a1b2c3d4e");
const QString kOther = QStringLiteral("2e4f6a8c-0b1d-4e3f-9a5b-7c9d1e3f5a7b");

// A pharmacy with the batch module on, two businesses, the clock at 2026-09-15 10:00 UTC.
class Shop
{
public:
    // The fixed clock sits on the same day that invoice() puts on every invoice, so expiry checks
    // compare stock against the sale's own day.
    Shop() : m_db(QDateTime(QDate(2026, 9, 15), QTime(10, 0), Qt::UTC)) {}

    core::data::Adapter& adapter() { return m_db.adapter(); }

    // Static, so tests call it as Shop::sale() without a Shop. Every sale, invoice edit and
    // payment in this file gets its context from here, always with the batch module on.
    static core::sales::SaleContext sale(const QString& business = kBusiness)
    {
        core::sales::SaleContext context;
        context.author = {business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")};
        context.batchesModuleOn = true;
        context.businessType = QStringLiteral("pharmacy");
        return context;
    }
    // Same author as sale(), for item, batch, correction and expiry-setting calls; only the
    // business varies between calls.
    static core::inventory::InventoryContext inventory(const QString& business = kBusiness)
    {
        return {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}, QString()};
    }

    // Writes the name into the caller's copy of the field map and returns the Result unchanged, so
    // the entry-point test can see a refused item date. The last argument passed to createItem is
    // always false here.
    core::Result<QString> item(const QString& name, QJsonObject fields, const QString& business = kBusiness)
    {
        fields.insert(QStringLiteral("name"), name);
        return core::inventory::createItem(adapter(), inventory(business), fields, false);
    }
    // Setup form of item(): a failure ends the whole run through qFatal instead of failing one
    // row, so it suits only items that must be created.
    QString mustItem(const QString& name, QJsonObject fields, const QString& business = kBusiness)
    {
        const auto id = item(name, fields, business);
        if (!id)
            qFatal("createItem failed: %s", qPrintable(id.error().message));
        return *id;
    }
    // Adds a batch by adjusting the item's stock with a positive delta, so quantity is what the
    // new batch holds afterwards. Returns the Result so a refused expiry text can be checked.
    core::Result<QString> batch(const QString& item, const QString& number, const QString& expiry,
                                double quantity, const QString& business = kBusiness)
    {
        core::inventory::BatchAdjustment adjustment;
        adjustment.itemId = item;
        adjustment.newBatch = core::inventory::BatchDetails{number, {}, expiry, std::nullopt};
        adjustment.delta = quantity;
        return core::inventory::adjustBatch(adapter(), inventory(business), adjustment);
    }
    // Like batch(), but aborts the run on failure; the id it returns is what sale lines pin and
    // what onHand() looks up.
    QString mustBatch(const QString& item, const QString& number, const QString& expiry, double quantity,
                      const QString& business = kBusiness)
    {
        const auto id = batch(item, number, expiry, quantity, business);
        if (!id)
            qFatal("adjustBatch failed: %s", qPrintable(id.error().message));
        return *id;
    }
    // Sales and payments need a customer in the same business, so each business in a test gets its
    // own.
    QString customer(const QString& name, const QString& business = kBusiness)
    {
        core::sales::NewParty party;
        party.fields.name = name;
        party.fields.type = QStringLiteral("customer");
        const auto id = core::sales::createCustomer(adapter(), business, party);
        if (!id)
            qFatal("createCustomer failed: %s", qPrintable(id.error().message));
        return *id;
    }

    // Every line sells at unit price 10. With no batch given, the sale picks the batch itself; a
    // given batch pins the line to it.
    static SaleLineInput line(const QString& item, double quantity, std::optional<QString> batch = {})
    {
        SaleLineInput line;
        line.itemId = item;
        line.quantity = quantity;
        line.unitPrice = 10;
        line.batchId = batch;
        return line;
    }
    // The counter is bumped before use, so numbers run INV-1, INV-2 and so on per Shop and never
    // repeat within a row, even for refused invoices or inputs built only for an edit.
    SaleInvoiceInput invoice(const QString& customer, const QList<SaleLineInput>& lines)
    {
        SaleInvoiceInput input;
        input.invoiceNumber = QStringLiteral("INV-%1").arg(++m_number);
        input.customerId = customer;
        input.date = QStringLiteral("2026-09-15");
        input.lines = lines;
        return input;
    }
    // Builds and creates in one step; the invoice number is used up even when creation is refused.
    core::Result<QString> sell(const QString& customer, const QList<SaleLineInput>& lines,
                               const QString& business = kBusiness)
    {
        return core::sales::createInvoice(adapter(), sale(business), invoice(customer, lines));
    }

    // The on-hand quantity of one batch row (empty id: No batch).
    double onHand(const QString& item, const QString& batch, const QString& business = kBusiness)
    {
        // Loads stock for this one item only and picks the row whose batchId matches. When no row
        // matches, the result is 0, so a batch the loader does not return reads as empty stock.
        const auto rows = core::inventory::loadBatchStock(adapter(), business, QStringList{item});
        if (!rows)
            qFatal("loadBatchStock failed: %s", qPrintable(rows.error().message));
        for (const auto& row : *rows) {
            if (row.batchId == batch)
                return row.onHand;
        }
        return 0;
    }

    // Runs SQL directly on the test database, outside the adapter, to plant values the entry
    // points would reject and to read results.
    host::Rows query(const QString& sql, const QJsonArray& params = {})
    {
        return support::mustQuery(m_db.db(), sql, params);
    }

private:
    // Lives as long as the Shop; since each row builds its own Shop, rows share no data.
    support::SchemaDatabase m_db;
    // Starts at 0 so the first invoice is INV-1.
    int m_number = 0;
};

} // namespace

// Slots come in pairs: QTest runs each name_data() to build a table of rows, then runs name() once
// per row, with QFETCH reading the columns by name.
class TstSaleStockRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void businessDates_data();
    void businessDates();
    void entryPointsRefuseDatesThatAreNotDates_data();
    void entryPointsRefuseDatesThatAreNotDates();
    void expiryBoundaries_data();
    void expiryBoundaries();
    void legacyDatesCompareAsDates_data();
    void legacyDatesCompareAsDates();
    void editedLineNeverTakesItsBatchBelowZero_data();
    void editedLineNeverTakesItsBatchBelowZero();
    void splitLinesKeepTheCurrencysMinorUnit_data();
    void splitLinesKeepTheCurrencysMinorUnit();
};

void TstSaleStockRules::businessDates_data()
{
    QTest::addColumn<QString>("text");
    // The expected verdict for the text in that row.
    QTest::addColumn<bool>("date");
    QTest::newRow("iso") << QStringLiteral("2026-09-01") << true;
    QTest::newRow("leap day") << QStringLiteral("2024-02-29") << true;
    QTest::newRow("first day") << QStringLiteral("0001-01-01") << true;
    QTest::newRow("slashes") << QStringLiteral("2026/09/01") << false;
    QTest::newRow("dots") << QStringLiteral("2026.09.01") << false;
    QTest::newRow("short parts") << QStringLiteral("2026-9-1") << false;
    // Well-formed text that names no real day must be refused, so a pattern match alone cannot
    // pass these rows.
    QTest::newRow("no such day") << QStringLiteral("2026-02-30") << false;
    QTest::newRow("no leap day") << QStringLiteral("2023-02-29") << false;
    QTest::newRow("month 13") << QStringLiteral("2026-13-01") << false;
    QTest::newRow("month 0") << QStringLiteral("2026-00-10") << false;
    QTest::newRow("day 0") << QStringLiteral("2026-01-00") << false;
    // Year 0 is refused, while year 1 is the lowest year accepted.
    QTest::newRow("year 0") << QStringLiteral("0000-01-01") << false;
    // Surrounding text or a time part is refused: the whole string must be the date.
    QTest::newRow("leading space") << QStringLiteral(" 2026-09-01") << false;
    QTest::newRow("with time") << QStringLiteral("2026-09-01T00:00") << false;
    QTest::newRow("signed year") << QStringLiteral("+026-09-01") << false;
    QTest::newRow("other digits") << QString::fromUtf8("\u0662\u0660\u0662\u0666-09-01") << false;
    QTest::newRow("month year") << QStringLiteral("09/2026") << false;
    // A null QString is refused as well.
    QTest::newRow("empty") << QString() << false;
}

void TstSaleStockRules::businessDates()
{
    QFETCH(QString, text);
    QFETCH(bool, date);
    // The yes/no check and the Status-returning check must agree on every row.
    QCOMPARE(core::data::isBusinessDate(text), date);
    QCOMPARE(core::data::checkBusinessDate(text).ok(), date);
    // Accepted text must parse and print back in ISO form as exactly the same text, so parsing
    // never shifts or normalizes a day.
    if (date)
        QCOMPARE(core::data::businessDate(text)->toString(Qt::ISODate), text);
}

// Every door a date comes in by refuses text that is not a real date, with the catalog's message, and
// writes nothing; the same call with a real date goes through.
void TstSaleStockRules::entryPointsRefuseDatesThatAreNotDates_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("bad");
    // Twelve entry points, each tried with two bad texts, one in the wrong format and one naming
    // no real day: 24 rows.
    const QStringList entries = {QStringLiteral("item expiry"),      QStringLiteral("item manufacture"),
                                 QStringLiteral("item edit"),        QStringLiteral("item expiry setting"),
                                 QStringLiteral("new batch expiry"), QStringLiteral("batch correction"),
                                 QStringLiteral("sale date"),        QStringLiteral("sale due date"),
                                 QStringLiteral("sale line expiry"), QStringLiteral("sale date edit"),
                                 QStringLiteral("payment in date"),  QStringLiteral("payment in cheque")};
    for (const QString& entry : entries) {
        for (const QString& bad : {QStringLiteral("2026/09/01"), QStringLiteral("2026-02-30")})
            QTest::newRow(qPrintable(entry + QStringLiteral(" ") + bad)) << entry << bad;
    }
}

void TstSaleStockRules::entryPointsRefuseDatesThatAreNotDates()
{
    QFETCH(QString, entry);
    QFETCH(QString, bad);
    // Each row stocks its own Shop: an untracked item with opening stock, a batch-tracked item
    // with one batch, and a saved invoice for the date edit.
    Shop shop;
    const QString good = QStringLiteral("2026-09-01");
    const QString customer = shop.customer(QStringLiteral("Ravi"));
    const QString stocked =
        shop.mustItem(QStringLiteral("Saline"), {{QStringLiteral("trackingMode"), QStringLiteral("none")},
                                                 {QStringLiteral("openingStock"), 50}});
    const QString tracked = shop.mustItem(QStringLiteral("Amoxicillin"),
                                          {{QStringLiteral("trackingMode"), QStringLiteral("batch")}});
    const QString existingBatch =
        shop.mustBatch(tracked, QStringLiteral("A1"), QStringLiteral("2027-01-31"), 5);
    // Selling one unit of the untracked item gives the saved invoice that the sale date edit works
    // on.
    const auto sold = shop.sell(customer, {Shop::line(stocked, 1)});
    QVERIFY2(sold.ok(), qPrintable(sold.error().message));
    const QString saved = *sold;

    // Runs the chosen entry point with the given date text and reduces the outcome to a Status, so
    // the same lambda serves the bad text and the good one. Item names, batch numbers and receipt
    // numbers include the date, and invoice() gives a fresh number, so the good attempt never
    // collides with the bad one or the setup.
    auto attempt = [&](const QString& date) -> core::Status {
        if (entry == QLatin1String("item expiry") || entry == QLatin1String("item manufacture")) {
            const QString key = entry == QLatin1String("item expiry") ? QStringLiteral("expiryDate")
                                                                      : QStringLiteral("manufactureDate");
            const auto id = shop.item(QStringLiteral("Dated ") + date, {{key, date}});
            return id ? core::Status() : core::Status(id.error());
        }
        if (entry == QLatin1String("item edit"))
            return core::inventory::updateItem(shop.adapter(), Shop::inventory(), stocked,
                                               {{QStringLiteral("expiryDate"), date}});
        if (entry == QLatin1String("item expiry setting"))
            return core::settings::setItemExpiryDate(shop.adapter(), Shop::inventory().author, QString(),
                                                     stocked, date);
        if (entry == QLatin1String("new batch expiry")) {
            const auto id = shop.batch(tracked, QStringLiteral("N-") + date, date, 3);
            return id ? core::Status() : core::Status(id.error());
        }
        if (entry == QLatin1String("batch correction")) {
            core::inventory::BatchCorrection correction;
            correction.expiryDate = date;
            return core::inventory::correctBatch(shop.adapter(), Shop::inventory(), existingBatch,
                                                 correction);
        }
        // This branch must come before the startsWith("sale") test below, which would otherwise
        // take it as a new invoice.
        if (entry == QLatin1String("sale date edit"))
            return core::sales::updateInvoiceDetails(shop.adapter(), Shop::sale(), saved, std::nullopt, date);
        // The remaining sale entries create a fresh invoice with just one field set to the date
        // text.
        if (entry.startsWith(QLatin1String("sale"))) {
            SaleInvoiceInput input = shop.invoice(customer, {Shop::line(stocked, 1)});
            if (entry == QLatin1String("sale date"))
                input.date = date;
            else if (entry == QLatin1String("sale due date"))
                input.dueDate = date;
            else
                input.lines[0].expiryDate = date;
            const auto id = core::sales::createInvoice(shop.adapter(), Shop::sale(), input);
            return id ? core::Status() : core::Status(id.error());
        }
        // Payments come last: only the field under test gets the date text and the payment date
        // otherwise stays good, so a refusal can come only from that field.
        core::sales::PaymentInInput payment;
        payment.receiptNumber = QStringLiteral("RCPT-") + date;
        payment.customerId = customer;
        payment.date = entry == QLatin1String("payment in date") ? date : good;
        payment.amount = 5;
        // A cheque payment also needs a cheque number; it includes the date so the bad and good
        // attempts differ.
        if (entry == QLatin1String("payment in cheque")) {
            payment.mode = QStringLiteral("cheque");
            payment.chequeNumber = QStringLiteral("CHQ-") + date;
            payment.chequeDate = date;
        }
        const auto id = core::sales::createPayment(shop.adapter(), Shop::sale(), payment);
        return id ? core::Status() : core::Status(id.error());
    };

    // Snapshot of everything an entry point could write, joined into one string. It holds the row
    // counts of items, batches, invoices and payments, all invoice dates, the number of items with
    // an expiry, and all batch expiry texts. The date edit and the batch correction change values
    // without adding rows, which is why dates and expiries are part of it.
    auto counts = [&]() {
        return shop
            .query(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM items) || '/' || (SELECT COUNT(*) FROM item_batches) || '/' || "
                "(SELECT COUNT(*) FROM sale_invoices) || '/' || (SELECT COUNT(*) FROM payment_ins) || '/' || "
                "(SELECT group_concat(date) FROM sale_invoices) || '/' || "
                "(SELECT COUNT(*) FROM items WHERE expiry_date IS NOT NULL) || '/' || "
                "(SELECT group_concat(expiry_date) FROM item_batches)"))
            .first()
            .at(0)
            .toString();
    };
    const QString before = counts();
    const core::Status refused = attempt(bad);
    QVERIFY(!refused.ok());
    // Bad input is refused with the code "invalid", unlike the "refused" of an expired-stock sale.
    QCOMPARE(refused.code(), QStringLiteral("invalid"));
    // The batch correction keeps its own words ("Read the dates as month and year, ..."); the others
    // name the text they refuse.
    if (entry != QLatin1String("batch correction"))
        QVERIFY2(refused.message().contains(bad), qPrintable(refused.message()));
    // An unchanged snapshot shows the refusal wrote nothing.
    QCOMPARE(counts(), before);
    const core::Status accepted = attempt(good);
    QVERIFY2(accepted.ok(), qPrintable(accepted.message()));
    // The good attempt must change the snapshot. This proves the snapshot sees this entry point's
    // writes, so the equality check above is not passing by default.
    QVERIFY(counts() != before);
}

// Stock expiring today is still sold; stock that expired yesterday is not, for an item without batch
// tracking (its own expiry) and for a batch, taken first-expiry or chosen. The second business holds the
// same item, unexpired, and changes nothing.
void TstSaleStockRules::expiryBoundaries_data()
{
    QTest::addColumn<bool>("batched");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<bool>("sold");
    for (const bool batched : {false, true}) {
        // Only batch-tracked items have a batch to choose, so this gives three kinds times three
        // expiries: 9 rows.
        for (const bool chosen : batched ? QList<bool>{false, true} : QList<bool>{false}) {
            const QString kind = !batched ? QStringLiteral("item")
                                 : chosen ? QStringLiteral("chosen batch")
                                          : QStringLiteral("first expiry");
            // Expiring on the clock's day or later sells; the day before is refused.
            QTest::newRow(qPrintable(kind + QStringLiteral(", expires today")))
                << batched << chosen << QStringLiteral("2026-09-15") << true;
            QTest::newRow(qPrintable(kind + QStringLiteral(", expired yesterday")))
                << batched << chosen << QStringLiteral("2026-09-14") << false;
            QTest::newRow(qPrintable(kind + QStringLiteral(", expires tomorrow")))
                << batched << chosen << QStringLiteral("2026-09-16") << true;
        }
    }
}

void TstSaleStockRules::expiryBoundaries()
{
    QFETCH(bool, batched);
    QFETCH(bool, chosen);
    QFETCH(QString, expiry);
    QFETCH(bool, sold);
    Shop shop;
    // kOther is stocked and sold first with the same item name and an expiry well ahead, and that
    // sale must succeed. Only then is kBusiness stocked with the expiry under test.
    for (const QString& business : {kOther, kBusiness}) {
        const QString customer = shop.customer(QStringLiteral("Meera"), business);
        QString item;
        // Stays empty for untracked items, so onHand() below reads the No batch row.
        QString batch;
        if (batched) {
            item = shop.mustItem(QStringLiteral("Insulin"),
                                 {{QStringLiteral("trackingMode"), QStringLiteral("batch")}}, business);
            batch = shop.mustBatch(item, QStringLiteral("L7"),
                                   business == kOther ? QStringLiteral("2027-01-31") : expiry, 4, business);
        } else {
            item = shop.mustItem(
                QStringLiteral("Insulin"),
                {{QStringLiteral("trackingMode"), QStringLiteral("none")},
                 {QStringLiteral("openingStock"), 4},
                 {QStringLiteral("expiryDate"), business == kOther ? QStringLiteral("2027-01-31") : expiry}},
                business);
        }
        // Sells 2 of the 4 on hand, pinned to the batch in the chosen rows and left to the sale
        // otherwise.
        const auto sale = shop.sell(
            customer, {Shop::line(item, 2, chosen ? std::optional<QString>(batch) : std::nullopt)}, business);
        if (business == kOther) {
            QVERIFY2(sale.ok(), qPrintable(sale.error().message));
            continue;
        }
        QCOMPARE(sale.ok(), sold);
        // A sale leaves 4 - 2 = 2 on hand; a refusal must leave all 4, so a refused sale moves no
        // stock.
        QCOMPARE(shop.onHand(item, batch), sold ? 2.0 : 4.0);
        if (!sold)
            QCOMPARE(sale.error().code, QStringLiteral("refused"));
    }
}

// A date stored by an older build as "2026/09/01" is read as that day: expired on 2026-09-15 like
// "2026-09-01", and still good when it lies ahead.
void TstSaleStockRules::legacyDatesCompareAsDates_data()
{
    QTest::addColumn<bool>("batched");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("sold");
    // Three stored texts fall before the clock's day in different separators; the fourth, with
    // slashes, lies ahead and must still sell.
    for (const bool batched : {false, true}) {
        const QString kind = batched ? QStringLiteral("batch ") : QStringLiteral("item ");
        QTest::newRow(qPrintable(kind + QStringLiteral("iso past")))
            << batched << QStringLiteral("2026-09-01") << false;
        QTest::newRow(qPrintable(kind + QStringLiteral("slashes past")))
            << batched << QStringLiteral("2026/09/01") << false;
        QTest::newRow(qPrintable(kind + QStringLiteral("dots past")))
            << batched << QStringLiteral("2026.09.01") << false;
        QTest::newRow(qPrintable(kind + QStringLiteral("slashes ahead")))
            << batched << QStringLiteral("2026/10/01") << true;
    }
}

void TstSaleStockRules::legacyDatesCompareAsDates()
{
    QFETCH(bool, batched);
    QFETCH(QString, stored);
    QFETCH(bool, sold);
    Shop shop;
    const QString customer = shop.customer(QStringLiteral("Meera"));
    // The batch-tracked item gets no opening stock, so the planted batch is its only stock; the
    // untracked item holds 4 of its own.
    const QString item = shop.mustItem(
        QStringLiteral("Syrup"),
        {{QStringLiteral("trackingMode"), batched ? QStringLiteral("batch") : QStringLiteral("none")},
         {QStringLiteral("openingStock"), batched ? 0 : 4}});
    if (batched) {
        // The batch is made with a valid expiry and its stored text is then overwritten in SQL,
        // because the entry points refuse slashes and dots.
        const QString batch = shop.mustBatch(item, QStringLiteral("S1"), QStringLiteral("2027-01-31"), 4);
        shop.query(QStringLiteral("UPDATE item_batches SET expiry_date = ? WHERE id = ?"), {stored, batch});
    } else {
        shop.query(QStringLiteral("UPDATE items SET expiry_date = ? WHERE id = ?"), {stored, item});
    }
    // One unit with no batch chosen sells only if the stored text is read as a date not before the
    // clock's day.
    const auto sale = shop.sell(customer, {Shop::line(item, 1)});
    QVERIFY2(sale.ok() == sold, qPrintable(sale.ok() ? QStringLiteral("sold") : sale.error().message));
    // The expired-stock card lists a tracked item by its own expiry read the same way.
    const QString carded = shop.mustItem(QStringLiteral("Drops"), {{QStringLiteral("openingStock"), 2}});
    shop.query(QStringLiteral("UPDATE items SET expiry_date = ? WHERE id = ?"), {stored, carded});
    // expiredStockQuery only builds SQL and parameters for the business and day; running them
    // through query() yields the ids the card would list.
    const core::data::SqlQuery card = core::settings::expiredStockQuery(kBusiness, QDate(2026, 9, 15));
    QStringList listed;
    for (const host::Row& row : shop.query(card.sql, card.params))
        listed << row.value(u"id").toString();
    // The card must list Drops exactly in the rows where the sale was refused, so the sale and the
    // card read stored dates the same way.
    QCOMPARE(listed.contains(carded), !sold);
}

// A saved line keeps its batch when the edit asks no more of it than the invoice held; asking more is
// checked like a new sale of that batch, so the batch never goes below zero, and a refused edit changes
// nothing. Earlier lines of the same edit hold their part of the batch.
void TstSaleStockRules::editedLineNeverTakesItsBatchBelowZero_data()
{
    QTest::addColumn<QList<double>>("edited"); // quantities of the edited lines, all on the saved batch
    QTest::addColumn<bool>("saved");
    QTest::addColumn<double>("left"); // on hand of the batch afterwards
    // The batch held 6; the invoice sold 4 of it, leaving 2.
    QTest::newRow("same quantity") << QList<double>{4} << true << 2.0;
    // Selling 1 instead of 4 hands back 3: 2 + 3 = 5 on hand.
    QTest::newRow("less") << QList<double>{1} << true << 5.0;
    // The 4 the invoice held plus the 2 left make the 6 the batch had, leaving 0.
    QTest::newRow("up to all the batch holds") << QList<double>{6} << true << 0.0;
    // 7 needs 3 more than the invoice held, but only 2 are left, so the edit is refused and the
    // batch stays at 2.
    QTest::newRow("one more than it holds") << QList<double>{7} << false << 2.0;
    QTest::newRow("far more") << QList<double>{40} << false << 2.0;
    // 4 + 2 = 6 on the same batch fits exactly, because the first line's 4 counts before the
    // second line is checked.
    QTest::newRow("two lines within") << QList<double>{4, 2} << true << 0.0;
    // 4 + 3 = 7 is more than 6, though each line alone would fit.
    QTest::newRow("two lines beyond") << QList<double>{4, 3} << false << 2.0;
}

void TstSaleStockRules::editedLineNeverTakesItsBatchBelowZero()
{
    QFETCH(QList<double>, edited);
    QFETCH(bool, saved);
    QFETCH(double, left);
    Shop shop;
    // The other business's batch of the same name holds plenty and never counts.
    const QString otherItem = shop.mustItem(
        QStringLiteral("Cough syrup"), {{QStringLiteral("trackingMode"), QStringLiteral("batch")}}, kOther);
    shop.mustBatch(otherItem, QStringLiteral("C1"), QStringLiteral("2027-03-31"), 100, kOther);

    const QString customer = shop.customer(QStringLiteral("Kiran"));
    const QString item = shop.mustItem(QStringLiteral("Cough syrup"),
                                       {{QStringLiteral("trackingMode"), QStringLiteral("batch")}});
    const QString batch = shop.mustBatch(item, QStringLiteral("C1"), QStringLiteral("2027-03-31"), 6);
    // Another batch with plenty of stock: the item as a whole could cover the edit.
    const QString spare = shop.mustBatch(item, QStringLiteral("C2"), QStringLiteral("2027-06-30"), 50);
    // Sells 4 pinned to C1, so 6 - 4 = 2 remain.
    const auto id = shop.sell(customer, {Shop::line(item, 4, batch)});
    QVERIFY2(id.ok(), qPrintable(id.error().message));
    QCOMPARE(shop.onHand(item, batch), 2.0);

    // The form hands the saved lines back with their batch chosen.
    QList<SaleLineInput> lines;
    for (const double quantity : edited)
        lines << Shop::line(item, quantity, batch);
    // The edit input is built like a new sale, with the next invoice number, and updateInvoice
    // applies it to the saved invoice.
    SaleInvoiceInput input = shop.invoice(customer, lines);
    const core::Status updated = core::sales::updateInvoice(shop.adapter(), Shop::sale(), *id, input);
    QVERIFY2(updated.ok() == saved, qPrintable(updated.ok() ? QStringLiteral("saved") : updated.message()));
    if (!saved)
        QVERIFY2(updated.message().contains(QStringLiteral("Cough syrup")), qPrintable(updated.message()));
    QCOMPARE(shop.onHand(item, batch), left);
    // The spare batch holds 50 in every row, so a shortfall on the pinned batch is never met from
    // another batch of the same item.
    QCOMPARE(shop.onHand(item, spare), 50.0);
    QVERIFY(shop.onHand(item, batch) >= 0);
    // kOther's only batch is found by its item id and must still hold all 100.
    QCOMPARE(
        shop.onHand(otherItem,
                    shop.query(QStringLiteral("SELECT id FROM item_batches WHERE item_id = ?"), {otherItem})
                        .first()
                        .at(0)
                        .toString(),
                    kOther),
        100.0);
}

void TstSaleStockRules::splitLinesKeepTheCurrencysMinorUnit_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QList<double>>("parts"); // the stored line amounts, first expiry first
    // 3 x 33.35 = 100.05 over batches of 1 and 2.
    QTest::newRow("dollars") << QStringLiteral("USD") << QList<double>{33.35, 66.70};
    // In whole yen the parts are 33 and 67, which add up to a total of 100, not 100.05.
    QTest::newRow("yen") << QStringLiteral("JPY") << QList<double>{33.0, 67.0};
    // A three-decimal minor unit holds both amounts as they are, so the parts match the dollar
    // row.
    QTest::newRow("dinar") << QStringLiteral("KWD") << QList<double>{33.35, 66.70};
}

// A line taken from two batches is stored as two lines whose amounts add up to the line's, each in the
// business currency's minor unit: whole yen, never a third of one.
void TstSaleStockRules::splitLinesKeepTheCurrencysMinorUnit()
{
    QFETCH(QString, currency);
    QFETCH(QList<double>, parts);
    Shop shop;
    // The currency is set for kBusiness before anything is sold, so the split amounts follow it.
    const core::Status set = core::settings::updateCompanySettings(shop.adapter(), kBusiness,
                                                                   {{QStringLiteral("currency"), currency}});
    QVERIFY2(set.ok(), qPrintable(set.message()));
    const QString customer = shop.customer(QStringLiteral("Kiran"));
    const QString item = shop.mustItem(QStringLiteral("Cough syrup"),
                                       {{QStringLiteral("trackingMode"), QStringLiteral("batch")}});
    // C1 expires first and holds 1, so a sale of 3 with no batch chosen must take 1 from C1 and
    // the other 2 from C2.
    shop.mustBatch(item, QStringLiteral("C1"), QStringLiteral("2027-03-31"), 1);
    shop.mustBatch(item, QStringLiteral("C2"), QStringLiteral("2027-06-30"), 5);
    SaleLineInput line = Shop::line(item, 3);
    line.unitPrice = 33.35;
    const auto id = shop.sell(customer, {line});
    QVERIFY2(id.ok(), qPrintable(id.error().message));

    // Ordering by batch expiry puts C1's amount first; the join keeps only lines that are tied to
    // a batch.
    const host::Rows rows = shop.query(
        QStringLiteral("SELECT l.amount FROM sale_invoice_items l JOIN item_batches b ON b.id = l.batch_id "
                       "WHERE l.invoice_id = ? ORDER BY b.expiry_date"),
        {*id});
    QList<double> stored;
    for (const host::Row& row : rows)
        stored << row.value(u"amount").toDouble();
    QCOMPARE(stored, parts);
    const double total = shop.query(QStringLiteral("SELECT total FROM sale_invoices WHERE id = ?"), {*id})
                             .first()
                             .value(u"total")
                             .toDouble();
    // The two parts must add up to the stored invoice total; QCOMPARE compares doubles fuzzily, so
    // binary rounding does not fail this.
    QCOMPARE(stored.value(0) + stored.value(1), total);
}

// Creates a QCoreApplication, with no GUI, and runs every slot of the test class.
QTEST_GUILESS_MAIN(TstSaleStockRules)
#include "tst_sale_stock_rules.moc"

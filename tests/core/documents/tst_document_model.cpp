/*
 * Checks the document layer that turns a stored invoice into what a printed document shows.
 * computeDocumentLines derives line amounts, subtotal and the item and bill discounts from the
 * lines and the stored discount and total; buildDocumentModel combines a DocumentInput, a
 * DocumentCompany, DocumentOptions and the application catalog into a DocumentModel with totals
 * rows, titles, dates, language direction, tax breakdown, decoded images and printed columns.
 * Money and date formatting, PDF file names and amountInWords are checked on their own. saleInput
 * is the baseline sale invoice that most tests change one field at a time, and taxedItem builds
 * lines for the tax breakdown.
 */
#include "core/documents/amount_in_words.h"
#include "core/documents/design_options.h"
#include "core/documents/document_lines.h"
#include "core/documents/document_model.h"
#include "core/i18n/catalog.h"

#include <QTest>

using namespace core::documents;

namespace {

// Builds a QString from UTF-8, so expected text such as the yen sign compares correctly.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// All amounts are in minor units: total 9450 less 5000 paid leaves 4450 due; the totals tests
// expect the total to print as $94.50, and the language test expects amountInWords to read it as
// ninety four dollars and fifty cents.
DocumentInput saleInput()
{
    DocumentInput input;
    input.documentType = s("sale-invoice");
    input.documentNumber = s("INV-1001");
    input.date = s("2026-01-15");
    input.dueDate = s("2026-02-14");
    input.party.name = s("Sample Customer");
    DocumentItem item;
    item.index = 1;
    item.name = s("Paracetamol 500mg");
    item.quantity = 2;
    item.unitPriceMinor = 5000;
    item.amountMinor = 9000;
    input.items << item;
    input.subtotalMinor = 10000;
    input.totalMinor = 9450;
    input.taxMinor = 450;
    input.amountPaidMinor = 5000;
    input.amountDueMinor = 4450;
    return input;
}

// Sets only the fields the tax breakdown reads; index and amount stay at their defaults.
DocumentItem taxedItem(double quantity, qint64 priceMinor, double discount, double tax)
{
    DocumentItem item;
    item.name = s("Line");
    item.quantity = quantity;
    item.unitPriceMinor = priceMinor;
    item.discountPercent = discount;
    item.taxPercent = tax;
    return item;
}

// A 1 x 1 PNG.
const char* const kPixel =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// Collects the row keys in model order, so the totals test checks both which rows appear and their
// order.
QStringList totalKeys(const DocumentModel& model)
{
    QStringList keys;
    for (const ModelTotal& total : model.totals)
        keys << total.key;
    return keys;
}

} // namespace

// Lets QList<DocumentItem> be used as a data column in taxBreakdown_data.
Q_DECLARE_METATYPE(core::documents::DocumentItem)

// The document model: the lines as documents show them, the totals block, titles, dates, money and the
// words of an amount.
class TestDocumentModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The lines before the bill discount and the discounts a stored invoice implies, in minor units.
    void documentLines_data()
    {
        QTest::addColumn<bool>("excludeTax");
        QTest::addColumn<qint64>("storedDiscount");
        QTest::addColumn<qint64>("storedTotal");
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<qint64>("subtotal");
        QTest::addColumn<qint64>("itemDiscounts");
        QTest::addColumn<qint64>("billDiscount");
        // Lines: 2 x 50.00 at 10% off and 5% tax; 1 x 100.00 at 10% tax. Nets 90.00 and 100.00, taxes
        // 4.50 and 10.00. A bill discount of 19.00 (10% of the nets) was stored on the invoice.
        QTest::newRow("amounts exclude tax")
            << true << qint64(1000 + 1900) << qint64(19000 - 1900 + 1265) << QList<qint64>{9000, 10000}
            << qint64(20000) << qint64(1000) << qint64(1900);
        // Including tax: lines show net + tax; the subtotal is grossed up line by line (100 + 5, 100 + 10).
        QTest::newRow("amounts include tax")
            << false << qint64(2900) << qint64(18635) << QList<qint64>{9450, 11000} << qint64(21500)
            << qint64(21500 - 20450) << qint64(20450 - 18635);
        // The stored total equals the lines' gross sum, 9450 + 11000 = 20450, so no bill discount
        // is left; the 1050 of item discounts is 21500 less 20450.
        QTest::newRow("no bill discount")
            << false << qint64(1000) << qint64(20450) << QList<qint64>{9450, 11000} << qint64(21500)
            << qint64(1050) << qint64(0);
    }
    void documentLines()
    {
        QFETCH(bool, excludeTax);
        QFETCH(qint64, storedDiscount);
        QFETCH(qint64, storedTotal);
        QFETCH(QList<qint64>, amounts);
        QFETCH(qint64, subtotal);
        QFETCH(qint64, itemDiscounts);
        QFETCH(qint64, billDiscount);
        const DocumentLines lines =
            computeDocumentLines({{2, 50, 10, 5}, {1, 100, 0, 10}}, storedDiscount, storedTotal, excludeTax);
        QList<qint64> shown;
        for (const DocumentLineFigures& line : lines.lines)
            shown << line.amountMinor;
        QCOMPARE(shown, amounts);
        QCOMPARE(lines.subtotalMinor, subtotal);
        QCOMPARE(lines.itemDiscountsMinor, itemDiscounts);
        QCOMPARE(lines.billDiscountMinor, billDiscount);
    }

    // The totals block: which rows, in which order, for which document and tax mode.
    void totals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("includeTax");
        QTest::addColumn<qint64>("itemDiscounts");
        QTest::addColumn<qint64>("billDiscount");
        QTest::addColumn<QStringList>("keys");
        // With no item discount there is no itemDiscounts row, and with tax included an
        // includesTax row follows total instead of a tax row before it.
        QTest::newRow("bill discount only, tax included")
            << s("sale-invoice") << true << qint64(0) << qint64(1000)
            << QStringList{s("subTotal"),    s("billDiscount"), s("total"),
                           s("includesTax"), s("received"),     s("balance")};
        // With tax excluded both discount rows appear, then tax, then the emphasised total.
        QTest::newRow("both discounts, tax excluded")
            << s("sale-invoice") << false << qint64(500) << qint64(1000)
            << QStringList{s("subTotal"), s("itemDiscounts"), s("billDiscount"), s("tax"),
                           s("total"),    s("received"),      s("balance")};
        // A purchase order carries no payment rows, so received and balance are left out.
        QTest::newRow("purchase order: no received or balance")
            << s("purchase-order") << false << qint64(0) << qint64(0)
            << QStringList{s("subTotal"), s("tax"), s("total")};
    }
    void totals()
    {
        QFETCH(QString, type);
        QFETCH(bool, includeTax);
        QFETCH(qint64, itemDiscounts);
        QFETCH(qint64, billDiscount);
        QFETCH(QStringList, keys);
        DocumentInput input = saleInput();
        input.documentType = type;
        input.lineAmountsIncludeTax = includeTax;
        // discountMinor holds both discounts, while billDiscountMinor is set only for sale
        // invoices, the one type in the data with a bill discount.
        input.discountMinor = itemDiscounts + billDiscount;
        if (type == QLatin1String("sale-invoice"))
            input.billDiscountMinor = billDiscount;
        const DocumentModel model =
            buildDocumentModel(input, DocumentCompany{s("Shop")}, {}, core::i18n::applicationCatalog());
        QCOMPARE(totalKeys(model), keys);
        for (const ModelTotal& total : model.totals) {
            if (total.key == QLatin1String("total")) {
                QVERIFY(total.emphasis);
                // saleInput's total of 9450 is never changed, so every row prints it as $94.50.
                QCOMPARE(total.value, s("$94.50"));
            }
            // "iscount" matches both itemDiscounts and billDiscount, and each discount row must
            // print as negative.
            if (total.key.contains(QLatin1String("iscount")))
                QVERIFY2(total.value.startsWith(QLatin1Char('-')), qPrintable(total.value));
        }
    }

    void purchaseOrderTitleAndDates()
    {
        DocumentInput input = saleInput();
        input.documentType = s("purchase-order");
        input.deliveryDate = s("2026-03-01");
        const DocumentModel model =
            buildDocumentModel(input, DocumentCompany{s("Shop")}, {}, core::i18n::applicationCatalog());
        QCOMPARE(model.title, s("PURCHASE ORDER"));
        QCOMPARE(model.numberLabel, s("Order No."));
        QCOMPARE(model.party.heading, s("Supplier"));
        // The delivery date is the last date row, written as day, short month name and year.
        QCOMPARE(model.dates.last().label, s("Delivery Date"));
        QCOMPARE(model.dates.last().value, s("01 Mar 2026"));
        // A purchase order has no amount in words.
        QVERIFY(model.amountInWords.isEmpty());
    }

    void sellerFallbackAndLanguage()
    {
        DocumentOptions options;
        options.language = s("fr");
        // An empty company name falls back to a placeholder seller name.
        const DocumentModel french = buildDocumentModel(saleInput(), DocumentCompany{QString()}, options,
                                                        core::i18n::applicationCatalog());
        QCOMPARE(french.seller.name, s("Your Company Name"));
        QVERIFY2(french.amountInWords.isEmpty(), "amount in words is English only");
        QCOMPARE(french.dir, s("ltr"));
        options.language = s("ur");
        // Urdu switches the document direction to right-to-left.
        QCOMPARE(buildDocumentModel(saleInput(), {}, options, core::i18n::applicationCatalog()).dir,
                 s("rtl"));
        options.language = s("xx");
        const DocumentModel unknown =
            buildDocumentModel(saleInput(), {}, options, core::i18n::applicationCatalog());
        QCOMPARE(unknown.lang, s("en"));
        // An unknown language falls back to English, so the amount in words comes back.
        QCOMPARE(unknown.amountInWords, s("Ninety Four Dollars and Fifty Cents Only"));
    }

    // Money keeps every minor unit of its currency; dates read "DD Mon YYYY".
    void moneyAndDates_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("digits");
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dollars") << s("USD") << 2 << qint64(123456) << s("$1,234.56");
        // JPY has no minor digits, so 1500 is 1500 yen, yet decimalPlaces is raised to 2 and
        // prints ".00"; KWD has 3, so 1234 prints as 1.234; USD's 123456 is 1234.56.
        QTest::newRow("yen, two decimals") << s("JPY") << 0 << qint64(1500) << s("¥1,500.00");
        QTest::newRow("dinar keeps fils") << s("KWD") << 3 << qint64(1234) << s("KWD 1.234");
    }
    void moneyAndDates()
    {
        QFETCH(QString, currency);
        QFETCH(int, digits);
        QFETCH(qint64, minor);
        QFETCH(QString, expected);
        core::i18n::FormatSettings money;
        money.currency = currency;
        money.decimalSeparator.clear();
        money.thousandsSeparator.clear();
        money.decimalPlaces = std::max(2, digits);
        // The formatter may separate a currency code with a non-breaking space; turning it into a
        // plain space lets "KWD 1.234" match.
        QCOMPARE(formatDocumentMoney(minor, money, core::money::MinorUnit{digits}).replace(QChar(0xa0), u' '),
                 expected);
        QCOMPARE(formatDocumentDate(s("2026-01-15"), s("en"), s("en-US")), s("15 Jan 2026"));
        // Text that does not parse as a date is returned as it was given.
        QCOMPARE(formatDocumentDate(s("not a date"), s("en"), s("en-US")), s("not a date"));
    }

    // The tax by rate, after the bill discount the stored total implies is shared over the lines: each
    // rate's taxable amount and tax in minor units, rates of 0 left out, the taxes adding up to the
    // stored tax.
    void taxBreakdown_data()
    {
        QTest::addColumn<QList<DocumentItem>>("items");
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QStringList>("expected"); // "rate taxable tax"
        const QList<DocumentItem> two{taxedItem(2, 5000, 10, 5), taxedItem(1, 10000, 0, 10)};
        // Nets are 2 x 50.00 less 10% = 9000 and 10000, with taxes 450 and 1000, adding up to the
        // stored 1450.
        QTest::newRow("no bill discount")
            << two << qint64(1450) << qint64(20450) << QStringList{s("5% 9000 450"), s("10% 10000 1000")};
        // A bill discount of 10.00 over nets of 90 and 100: shares 4.74 and 5.26.
        QTest::newRow("bill discount shared")
            << two << qint64(1373) << qint64(19373) << QStringList{s("5% 8526 426"), s("10% 9474 947")};
        // The second line's 0% rate produces no row, and its 3000 is not counted anywhere.
        QTest::newRow("rate 0 left out")
            << QList<DocumentItem>{taxedItem(2, 5000, 10, 5), taxedItem(1, 3000, 0, 0)} << qint64(450)
            << qint64(12450) << QStringList{s("5% 9000 450")};
        // Lines with the same rate merge into one row: 3 x 333 + 1001 = 2000 taxable, and 18% of
        // it is 360.
        QTest::newRow("one rate over lines")
            << QList<DocumentItem>{taxedItem(3, 333, 0, 18), taxedItem(1, 1001, 0, 18)} << qint64(360)
            << qint64(2360) << QStringList{s("18% 2000 360")};
    }
    void taxBreakdown()
    {
        QFETCH(QList<DocumentItem>, items);
        QFETCH(qint64, tax);
        QFETCH(qint64, total);
        QFETCH(QStringList, expected);
        DocumentInput input = saleInput();
        input.items = items;
        input.taxMinor = tax;
        input.totalMinor = total;
        DocumentOptions options;
        options.blocks << s("taxBreakdown");
        const DocumentModel model =
            buildDocumentModel(input, DocumentCompany{s("Shop")}, options, core::i18n::applicationCatalog());
        QStringList rows;
        qint64 taxes = 0;
        for (const ModelTaxRate& row : model.taxBreakdown) {
            rows << QStringLiteral("%1 %2 %3").arg(row.rate).arg(row.taxableMinor).arg(row.taxMinor);
            // Each row's printed tax is its minor amount formatted with the model's own money
            // settings and unit.
            QCOMPARE(row.tax, formatDocumentMoney(row.taxMinor, model.money, model.unit));
            taxes += row.taxMinor;
        }
        QCOMPARE(rows, expected);
        QCOMPARE(taxes, tax);

        // Without the taxBreakdown block, no breakdown is computed.
        options.blocks.removeAll(s("taxBreakdown"));
        QVERIFY(
            buildDocumentModel(input, DocumentCompany{s("Shop")}, options, core::i18n::applicationCatalog())
                .taxBreakdown.isEmpty());
    }

    // The design's background, signature and stamp images reach the model decoded, each only when it is
    // to be printed: the background with its print switch, the signature and stamp with their blocks.
    void designImages_data()
    {
        QTest::addColumn<bool>("printBackground");
        QTest::addColumn<QString>("dropBlock");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("signature");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("all printed") << true << QString() << true << true << true;
        QTest::newRow("background switched off") << false << QString() << false << true << true;
        QTest::newRow("no signature block") << true << s("signature") << true << false << true;
        QTest::newRow("no stamp block") << true << s("stamp") << true << true << false;
    }
    void designImages()
    {
        QFETCH(bool, printBackground);
        QFETCH(QString, dropBlock);
        QFETCH(bool, background);
        QFETCH(bool, signature);
        QFETCH(bool, stamp);
        // A data URL built from the one-pixel PNG; the model should hold its decoded bytes,
        // compared below with a base64 decode of the same text.
        const QString url = s("data:image/png;base64,") + QLatin1String(kPixel);
        Design design;
        design.backgroundImage = url;
        design.printBackground = printBackground;
        design.signatureImage = url;
        design.stampImage = url;
        // Starts from every block and removes at most the one the row names.
        design.blocks = Design::allBlocks();
        design.blocks.removeAll(dropBlock);
        DocumentOptions options;
        // applyDesign carries the design's images, print switch and blocks into the options that
        // buildDocumentModel reads.
        applyDesign(options, design);
        const DocumentModel model = buildDocumentModel(saleInput(), DocumentCompany{s("Shop")}, options,
                                                       core::i18n::applicationCatalog());
        const QByteArray pixel = QByteArray::fromBase64(kPixel);
        QCOMPARE(model.background, background ? pixel : QByteArray());
        QCOMPARE(model.signatureImage, signature ? pixel : QByteArray());
        QCOMPARE(model.stamp, stamp ? pixel : QByteArray());

        // Text that is not an image data URL is never drawn.
        options.stampImage = s("data:text/plain;base64,aGVsbG8=");
        // The options still carry the stamp block from applyDesign, so only the non-image type
        // keeps the stamp empty.
        QVERIFY(
            buildDocumentModel(saleInput(), {}, options, core::i18n::applicationCatalog()).stamp.isEmpty());
    }

    // The compact layout prints at most six columns, chosen by priority, in the design's order; other
    // layouts print every column.
    void compactColumns_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        // All eight columns, in the default order.
        const QStringList eight{s("index"), s("item"),     s("qty"), s("unit"),
                                s("rate"),  s("discount"), s("tax"), s("amount")};
        // From eight columns, compact drops unit and tax, the two lowest in priority.
        QTest::newRow("compact, eight")
            << s("compact") << eight
            << QStringList{s("index"), s("item"), s("qty"), s("rate"), s("discount"), s("amount")};
        // Given seven, compact drops only unit, so tax outranks unit, and the kept columns stay in
        // the design's order with tax first.
        QTest::newRow("compact, the rest in design order")
            << s("compact")
            << QStringList{s("tax"), s("unit"), s("item"), s("qty"), s("amount"), s("rate"), s("index")}
            << QStringList{s("tax"), s("item"), s("qty"), s("amount"), s("rate"), s("index")};
        QTest::newRow("minimal keeps all") << s("minimal") << eight << eight;
    }
    void compactColumns()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        DocumentOptions options;
        options.layout = layout;
        options.columns = columns;
        const DocumentModel model = buildDocumentModel(saleInput(), DocumentCompany{s("Shop")}, options,
                                                       core::i18n::applicationCatalog());
        QStringList ids;
        for (const ModelColumn& column : model.columns)
            ids << column.id;
        QCOMPARE(ids, expected);
    }

    void fileNameAndWords()
    {
        // Slashes become underscores and ".pdf" is appended.
        QCOMPARE(documentFileName(s("INV/2026/7")), s("INV_2026_7.pdf"));
        // Each of the eight characters backslash, colon, asterisk, question mark, double quote,
        // less-than, greater-than and pipe is replaced by an underscore.
        QCOMPARE(documentFileName(s("A\\B:C*D?E\"F<G>H|I")), s("A_B_C_D_E_F_G_H_I.pdf"));
        // Groups use lakh and crore: 1234567 is 12 lakh, 34 thousand, 567, and the .5 is read as
        // fifty cents.
        QCOMPARE(amountInWords(1234567.5, s("USD")),
                 s("Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Dollars and Fifty Cents Only"));
        // Zero is written out in words, with the rupee name for PKR.
        QCOMPARE(amountInWords(0, s("PKR")), s("Zero Rupees Only"));
        // A negative amount gives the words of its absolute value; 0.05 pounds is read as five
        // pence.
        QCOMPARE(amountInWords(-10.05, s("GBP")), s("Ten Pounds and Five Pence Only"));
        // 123456789 splits into 12 crore, 34 lakh, 56 thousand and 789.
        QCOMPARE(amountInWords(123456789, s("INR")),
                 s("Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred Eighty Nine Rupees Only"));
    }
};

QTEST_GUILESS_MAIN(TestDocumentModel)
#include "tst_document_model.moc"

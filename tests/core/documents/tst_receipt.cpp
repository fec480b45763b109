/*
 * Exercises the plain-text receipt layout: display widths of Unicode text, wrapping of item names
 * at grapheme-cluster boundaries, two-column label and value rows, and whole sale receipts,
 * estimate slips and test receipts at 32 and 48 columns. Helpers in the anonymous namespace build
 * ReceiptLine and SaleReceiptData fixtures and split printed text into lines; the checks then
 * measure every printed line against the width and look for expected line starts. Cluster
 * boundaries are computed independently with ICU so the wrapper's cuts can be checked against
 * them.
 */
#include "core/documents/receipt.h"
#include "core/documents/receipt_columns.h"
#include "core/i18n/catalog.h"

#include <QTimeZone>
#include <QtTest>
#include <memory>
#include <unicode/brkiter.h>

using namespace core::documents;

namespace {

// Every builder call below takes this application catalog.
const core::i18n::Catalog& catalog()
{
    return core::i18n::applicationCatalog();
}

// Builders end their text with a newline, so split leaves an empty last piece; dropping it keeps
// constLast() on the real last line.
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Returns the first index whose line starts with `start`, or -1 when none does.
qsizetype indexOfLineStarting(const QStringList& lines, const QString& start)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(start))
            return i;
    return -1;
}

// Where grapheme clusters start and end in `text`, by ICU's character rules (the rules the grid follows).
QSet<qsizetype> clusterBoundaries(const QString& text)
{
    QSet<qsizetype> boundaries;
    UErrorCode status = U_ZERO_ERROR;
    // The unique_ptr deletes the ICU iterator on return.
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // ICU works on the same UTF-16 units as the QString, so the offsets it reports are QString
    // indices; the set holds 0 and text.size() too.
    const icu::UnicodeString units(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    breaks->setText(units);
    for (int32_t at = breaks->first(); at != icu::BreakIterator::DONE; at = breaks->next())
        boundaries << at;
    return boundaries;
}

// Discount is a percent; tax and discount default to 0.
ReceiptLine line(const QString& name, double quantity, double price, double tax = 0, double discount = 0)
{
    ReceiptLine out;
    out.name = name;
    out.quantity = quantity;
    out.unitPrice = price;
    out.taxRate = tax;
    out.discountPercent = discount;
    return out;
}

// 2 x 50.00 at 10 % tax, paid in cash.
SaleReceiptData sale()
{
    SaleReceiptData data;
    data.invoiceId = QStringLiteral("inv-1");
    data.invoiceNumber = QStringLiteral("INV-0007");
    // A fixed UTC time keeps the fixture independent of the machine's zone.
    data.createdAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc());
    data.lines = {line(QStringLiteral("Rice 5 kg"), 2, 50, 10)};
    data.subtotal = 100;
    data.taxTotal = 10;
    data.grandTotal = 110;
    data.amountPaid = 110;
    data.paymentMode = QStringLiteral("cash");
    return data;
}

// Its first 32 characters, "Paracetamol 500 mg tablets strip", exactly fill a 32-column line.
const QString kFiftyCharacters = QStringLiteral("Paracetamol 500 mg tablets strip of ten for fever");

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayWidths_data();
    void displayWidths();
    void wrapsWithinWidthAndClusters_data();
    void wrapsWithinWidthAndClusters();
    void twoColumnsOverflow_data();
    void twoColumnsOverflow();
    void saleReceipt_data();
    void saleReceipt();
    void estimateSlipAndTestReceipt_data();
    void estimateSlipAndTestReceipt();
};

// Expected widths count columns per visible cluster: CJK, fullwidth digits and the emoji take two,
// a combining accent or zero-width space adds nothing, and Tamil or Hindi clusters fold several
// code units into one column, so five Tamil units make 3.
void TestReceipt::displayWidths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::newRow("latin") << QStringLiteral("Rice 5 kg") << 9;
    QTest::newRow("chinese, two each") << QStringLiteral("大米五公斤") << 10;
    QTest::newRow("fullwidth digits") << QStringLiteral("１２") << 4;
    QTest::newRow("tamil clusters") << QStringLiteral("தமிழ்") << 3;
    QTest::newRow("hindi clusters") << QStringLiteral("हिन्दी") << 2;
    QTest::newRow("combining accent") << QStringLiteral("e\u0301te\u0301") << 3;
    QTest::newRow("arabic letters") << QStringLiteral("مرحبا") << 5;
    QTest::newRow("zero width space") << QStringLiteral("a\u200Bb") << 2;
    QTest::newRow("emoji") << QStringLiteral("\U0001F44D") << 2;
}

void TestReceipt::displayWidths()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QCOMPARE(displayWidth(text), columns);
}

void TestReceipt::wrapsWithinWidthAndClusters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("firstPiece"); // empty: not checked

    QTest::newRow("50 latin characters on 58 mm")
        << kFiftyCharacters << 32 << QStringLiteral("Paracetamol 500 mg tablets strip");
    // A word longer than the width is cut inside the word, after 10 columns.
    QTest::newRow("one long word is cut at the width")
        << QStringLiteral("Supercalifragilisticexpialidocious") << 10 << QStringLiteral("Supercalif");
    QTest::newRow("tamil")
        << QStringLiteral("பாராசிட்டமால் மாத்திரை ஐநூறு மில்லிகிராம் காய்ச்சலுக்கு குழந்தைகளுக்கான இனிப்பு மருந்து") << 32
        << QString();
    QTest::newRow("tamil, narrow") << QStringLiteral("பாராசிட்டமால்மாத்திரைஐநூறு") << 7 << QString();
    QTest::newRow("chinese") << QStringLiteral("对乙酰氨基酚片五百毫克退烧用每盒十片装大包装家庭用") << 32
                             << QString();
    // At width 5 a piece holds at most two two-column characters, leaving one column unused.
    QTest::newRow("chinese, odd width") << QStringLiteral("对乙酰氨基酚片五百毫克") << 5 << QString();
    QTest::newRow("arabic") << QStringLiteral("باراسيتامول أقراص خمسمائة ملليغرام لخفض الحرارة عند الأطفال")
                            << 32 << QString();
    QTest::newRow("hindi") << QStringLiteral("पैरासिटामोल पाँच सौ मिलीग्राम की गोलियाँ बुखार के लिए") << 12
                           << QString();
}

void TestReceipt::wrapsWithinWidthAndClusters()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QString, firstPiece);

    const QStringList pieces = wrapToWidth(name, width);
    // Every row is long enough to need at least two pieces.
    QVERIFY(pieces.size() > 1);
    if (!firstPiece.isEmpty())
        QCOMPARE(pieces.constFirst(), firstPiece);
    // Walks the pieces through the name: each must fit the width, be non-empty, match the name at
    // the current offset and start and end on a cluster boundary.
    const QSet<qsizetype> boundaries = clusterBoundaries(name);
    qsizetype at = 0;
    for (const QString& piece : pieces) {
        QVERIFY2(displayWidth(piece) <= width, qPrintable(piece));
        QVERIFY(!piece.isEmpty());
        // Spaces at a break belong to neither piece, so they are stepped over before matching.
        while (name.at(at) == QLatin1Char(' '))
            ++at;
        QCOMPARE(name.mid(at, piece.size()), piece);
        QVERIFY2(boundaries.contains(at) && boundaries.contains(at + piece.size()),
                 qPrintable(QStringLiteral("piece '%1' splits a cluster").arg(piece)));
        at += piece.size();
    }
    // Reaching name.size() shows nothing but break spaces was dropped.
    QCOMPARE(at, name.size());

    // The same name as a sale line prints within the roll and whole.
    SaleReceiptData data = sale();
    data.lines = {line(name, 1, 10)};
    data.subtotal = data.grandTotal = data.amountPaid = 10;
    data.taxTotal = 0;
    // The roll is never narrower than 32 columns, so narrow rows print at 32.
    const QStringList lines = linesOf(buildSaleReceipt(data, {}, {width < 32 ? 32 : width}, catalog()));
    for (const QString& printed : lines)
        QVERIFY2(displayWidth(printed) <= qMax(width, 32), qPrintable(printed));
    QString spaceless = name;
    // Spaces are stripped from both sides because wrapping may drop them at breaks.
    QVERIFY(lines.join(QString()).remove(QLatin1Char(' ')).contains(spaceless.remove(QLatin1Char(' '))));
}

void TestReceipt::twoColumnsOverflow_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");

    // "Subtotal" (8) and "100.00" (6) are padded with 18 spaces to exactly 32.
    QTest::newRow("fits: exactly 32 wide") << QStringLiteral("Subtotal") << QStringLiteral("100.00")
                                           << QStringList{QStringLiteral("Subtotal                  100.00")};
    // 25 + 6 = 31 columns leave room for the one separating blank.
    QTest::newRow("31 together still fits with one blank")
        << QStringLiteral("Paid (Cheque) and a bit m") << QStringLiteral("100.00")
        << QStringList{QStringLiteral("Paid (Cheque) and a bit m 100.00")};
    // At 26 + 6 = 32 no blank fits, so the value moves to its own line, right-aligned to column
    // 32.
    QTest::newRow("32 together: two lines, value right-aligned")
        << QStringLiteral("Paid (Cheque) and a bit mo") << QStringLiteral("100.00")
        << QStringList{QStringLiteral("Paid (Cheque) and a bit mo"),
                       QStringLiteral("                          100.00")};
    // Continuation lines of the label keep its two-space indent.
    QTest::newRow("indented label keeps its indent when wrapped")
        << QStringLiteral("  Discount for a very loyal customer") << QStringLiteral("-12.5%")
        << QStringList{QStringLiteral("  Discount for a very loyal"), QStringLiteral("  customer"),
                       QStringLiteral("                          -12.5%")};
    // Fourteen CJK characters take 28 columns; with "1.00" that is 32, so the value goes below
    // after 28 spaces.
    QTest::newRow("wide characters count two")
        << QStringLiteral("大米大米大米大米大米大米大米") << QStringLiteral("1.00")
        << QStringList{QStringLiteral("大米大米大米大米大米大米大米"),
                       QStringLiteral("                            1.00")};
}

void TestReceipt::twoColumnsOverflow()
{
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    const QStringList lines = receipt::twoColumns(label, value, 32);
    QCOMPARE(lines, expected);
    for (const QString& printed : lines)
        QVERIFY(displayWidth(printed) <= 32);
}

void TestReceipt::saleReceipt_data()
{
    QTest::addColumn<SaleReceiptData>("data");
    QTest::addColumn<std::optional<bool>>("excludeTax");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("present"); // each the start of some line, in this order
    QTest::addColumn<QStringList>("absent");  // no line starts with these

    // An unset optional means the store never chose whether line amounts exclude tax; the rows
    // expect the same layout as true.
    const std::optional<bool> unset;
    SaleReceiptData walkIn = sale();
    QTest::newRow("tax setting not chosen: Tax above TOTAL, walk-in, no cash received")
        << walkIn << unset << 32
        << QStringList{QStringLiteral("Invoice: INV-0007"),
                       QStringLiteral("Rice 5 kg"),
                       QStringLiteral("2 x 50.00                 100.00"),
                       QStringLiteral("Subtotal                  100.00"),
                       QStringLiteral("Tax                        10.00"),
                       QStringLiteral("TOTAL                     110.00"),
                       QStringLiteral("Paid (Cash)               110.00"),
                       QStringLiteral("Change                      0.00"),
                       QStringLiteral("    Thank you for shopping!")}
        << QStringList{QStringLiteral("Customer:"), QStringLiteral("Cash received"),
                       QStringLiteral("Includes tax")};

    // With false, line prices include tax: 50.00 plus 10 % prints as 55.00, the subtotal is 110.00
    // and the tax shows only as "Includes tax" after TOTAL.
    QTest::newRow("amounts include tax: Includes tax below TOTAL")
        << walkIn << std::optional<bool>(false) << 32
        << QStringList{QStringLiteral("2 x 55.00                 110.00"),
                       QStringLiteral("Subtotal                  110.00"),
                       QStringLiteral("TOTAL                     110.00"),
                       QStringLiteral("Includes tax               10.00"), QStringLiteral("Change")}
        << QStringList{QStringLiteral("Tax ")};

    // The same choice is checked on a 48-column roll.
    QTest::newRow("amounts exclude tax, set true: Tax above")
        << walkIn << std::optional<bool>(true) << 48
        << QStringList{QStringLiteral("Tax"), QStringLiteral("TOTAL")}
        << QStringList{QStringLiteral("Includes tax")};

    SaleReceiptData named = sale();
    named.customerName = QStringLiteral("Asha Verma");
    named.paymentMode = QStringLiteral("card");
    named.patientName = QStringLiteral("Ravi");
    // A card payment is labelled Paid (Card), and customer and patient each get a line.
    QTest::newRow("named customer, card")
        << named << unset << 32
        << QStringList{QStringLiteral("Customer: Asha Verma"), QStringLiteral("Patient: Ravi"),
                       QStringLiteral("Paid (Card)"), QStringLiteral("Change")}
        << QStringList{QStringLiteral("Paid (Cash)")};

    SaleReceiptData cash = sale();
    cash.cashReceived = 200;
    cash.amountPaid = 200;
    cash.paymentMode = QStringLiteral("upi");
    // Change is cash received less the total, 200.00 - 110.00 = 90.00; the upi mode gets a bare
    // Paid label.
    QTest::newRow("cash received and change, an unknown mode is just Paid")
        << cash << unset << 32
        << QStringList{QStringLiteral("Paid                      200.00"),
                       QStringLiteral("Cash received             200.00"),
                       QStringLiteral("Change                     90.00")}
        << QStringList{};

    SaleReceiptData longName = sale();
    // One line of 1 x 10.00 at 12.5 % line discount, with batch, expiry and MRP details printed
    // under the name.
    longName.lines = {line(kFiftyCharacters, 1, 10, 0, 12.5)};
    longName.lines[0].batchNumber = QStringLiteral("B-77");
    longName.lines[0].expiry = QDate(2027, 5, 31);
    longName.lines[0].mrp = 12;
    longName.subtotal = 10;
    longName.discountTotal = 2.25; // 1.25 on the line and 1.00 off the bill
    // 11.43 % of the 8.75 left after the line discount is about 1.0001, printed as 1.00; 10.00 -
    // 2.25 = 7.75.
    longName.billDiscountPercent = 11.43;
    longName.taxTotal = 0;
    longName.grandTotal = longName.amountPaid = 7.75;
    QTest::newRow("50-character name on 58 mm, batch line, discounts")
        << longName << unset << 32 << QStringList{QStringLiteral("Paracetamol 500 mg tablets strip"),
                                                  QStringLiteral("of ten for fever"),
                                                  QStringLiteral("B-77 exp 05/2027 MRP 12.00"),
                                                  QStringLiteral("1 x 10.00                  10.00"),
                                                  QStringLiteral("  Discount                -12.5%"),
                                                  QStringLiteral("Item discounts             -1.25"),
                                                  QStringLiteral("Bill discount (11.43%)     -1.00"),
                                                  QStringLiteral("Tax                         0.00"),
                                                  QStringLiteral("TOTAL                       7.75")}
        << QStringList{QStringLiteral("Discount ")};
}

void TestReceipt::saleReceipt()
{
    QFETCH(SaleReceiptData, data);
    QFETCH(std::optional<bool>, excludeTax);
    QFETCH(int, width);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    // The name carries stray spaces and one address part is empty; the header checks expect the
    // name trimmed and the remaining parts joined with ", ".
    ReceiptStoreHeader store = makeReceiptStoreHeader(
        QStringLiteral("  Green Leaf Pharmacy "),
        {QStringLiteral("12 Market Road"), QString(), QStringLiteral("Pune"), QStringLiteral("411001")});
    store.lineAmountsExcludeTax = excludeTax;
    SaleReceiptOptions options;
    options.lineWidth = width;
    // A fixed en_US locale pins the number format regardless of the machine.
    options.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    const QString text = buildSaleReceipt(data, store, options, catalog());
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = linesOf(text);
    for (const QString& printed : lines)
        QVERIFY2(displayWidth(printed) <= width, qPrintable(printed));
    QCOMPARE(lines.at(0).trimmed(), QStringLiteral("Green Leaf Pharmacy"));
    QCOMPARE(lines.at(1).trimmed(), QStringLiteral("12 Market Road, Pune, 411001"));
    // A rule of dashes the full width follows the header.
    QCOMPARE(lines.at(2), QString(width, QLatin1Char('-')));
    qsizetype previous = -1;
    // Each expected start is searched only after the previous match, which also checks the order;
    // `at` counts within that slice, hence previous += at + 1.
    for (const QString& start : present) {
        const qsizetype at = indexOfLineStarting(lines.mid(previous + 1), start);
        QVERIFY2(at >= 0,
                 qPrintable(QStringLiteral("'%1' missing or out of order in:\n%2").arg(start, text)));
        previous += at + 1;
    }
    for (const QString& start : absent)
        QVERIFY2(indexOfLineStarting(lines, start) < 0, qPrintable(start));
}

void TestReceipt::estimateSlipAndTestReceipt_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("58 mm") << 32;
    QTest::newRow("80 mm") << 48;
}

void TestReceipt::estimateSlipAndTestReceipt()
{
    QFETCH(int, width);
    // A store name of only spaces prints as "Store" at the top of the slip.
    const ReceiptStoreHeader store = makeReceiptStoreHeader(QStringLiteral("   "), {});
    const ReceiptDateFormatter format = [](const QDate& date) {
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    };

    EstimateSlipData estimate;
    estimate.estimateNumber = QStringLiteral("EST-3");
    // Built without a zone, this is local time and prints as 14:05.
    estimate.createdAt = QDateTime(QDate(2026, 3, 4), QTime(14, 5)); // local time
    estimate.validUntil = QDate(2026, 3, 18);
    estimate.lines = {line(QStringLiteral("Cement bag"), 3, 411.5)};
    // The slip shows the discount for the whole line: 3 x 1.50 = 4.50.
    estimate.lines[0].discountAmount = 1.5;
    estimate.subtotal = 1234.5;
    estimate.grandTotal = 1234.5;
    const QStringList slip = linesOf(buildEstimateSlip(estimate, store, format, width, catalog()));
    for (const QString& printed : slip)
        QVERIFY2(displayWidth(printed) <= width, qPrintable(printed));
    QCOMPARE(slip.at(0).trimmed(), QStringLiteral("Store"));
    QVERIFY(slip.contains(receipt::centred(QStringLiteral("ESTIMATE - NOT A BILL"), width)));
    QVERIFY(slip.contains(QStringLiteral("Date: 04/03/2026 14:05")));
    QVERIFY(slip.contains(QStringLiteral("Valid until: 18/03/2026")));
    QCOMPARE(indexOfLineStarting(slip, QStringLiteral("Customer:")), -1);
    // Expected rows come from receipt::twoColumns itself and only their first line is sought, so
    // the slip must lay these out the same way; amounts use grouping, 1,234.50.
    QVERIFY(slip.contains(
        receipt::twoColumns(QStringLiteral("3 x 411.50"), QStringLiteral("1,234.50"), width).at(0)));
    QVERIFY(slip.contains(
        receipt::twoColumns(QStringLiteral("  Discount"), QStringLiteral("-4.50"), width).at(0)));
    QVERIFY(slip.contains(
        receipt::twoColumns(QStringLiteral("ESTIMATED TOTAL"), QStringLiteral("1,234.50"), width).at(0)));
    QCOMPARE(slip.constLast().trimmed(), QStringLiteral("is held."));

    const QStringList test =
        linesOf(buildTestReceipt(store, QDateTime(QDate(2026, 3, 4), QTime(8, 0)), format, width, catalog()));
    for (const QString& printed : test)
        QVERIFY2(displayWidth(printed) <= width, qPrintable(printed));
    // "1 x 100.00" is 10 columns and "100.00" 6, so width - 16 spaces make a full-width row: 16
    // spaces at 32, 32 at 48.
    const QString sampleLine =
        QStringLiteral("1 x 100.00") + QString(width - 16, QLatin1Char(' ')) + QStringLiteral("100.00");
    QVERIFY(test.contains(sampleLine));
    // Likewise "TOTAL" (5), width - 11 spaces and "100.00" (6) span the whole width.
    QVERIFY(test.contains(QStringLiteral("TOTAL") + QString(width - 11, QLatin1Char(' ')) +
                          QStringLiteral("100.00")));
    QVERIFY(test.contains(receipt::centred(QStringLiteral("TEST RECEIPT"), width)));
    QCOMPARE(test.constLast().trimmed(), QStringLiteral("This is not a sale."));
}

QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"

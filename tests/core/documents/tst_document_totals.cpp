/*
 * Checks the document totals arithmetic: per-line subtotal, line discount, document-discount
 * share, taxable base, tax and amount, all held as integers in the currency's minor unit, plus the
 * document sums built from them. Further cases pin down the rounding helpers, proportional
 * splitting with splitAmount, minor units per currency and withinBound() for totals too large to
 * hold. Each data-driven slot pairs a _data method that adds QTest rows with a body that fetches
 * and checks them, so a new case is just another newRow.
 */
#include "core/documents/document_totals.h"
#include "core/money/money.h"
#include "core/money/money_bound.h"

#include <QTest>
#include <limits>

using namespace core::documents;

using CentsList = QList<qint64>;

// QtTest runs each private slot as one test; a slot named x_data supplies the rows that x then
// runs once per row.
class TstDocumentTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample();
    void billDiscountShares_data();
    void billDiscountShares();
    void lineRounding_data();
    void lineRounding();
    void unsafeInputsCountAsZero();
    void splitAmount_data();
    void splitAmount();
    void roundsHalvesUp();
    void roundingNeverOverflows_data();
    void roundingNeverOverflows();
    void hugeDocumentsAreOutOfBound_data();
    void hugeDocumentsAreOutOfBound();
    void currencyMinorUnits_data();
    void currencyMinorUnits();
    void roundsInTheCurrencyUnit_data();
    void roundsInTheCurrencyUnit();
    void splitsInTheCurrencyUnit_data();
    void splitsInTheCurrencyUnit();
};

void TstDocumentTotals::workedExample()
{
    // TotalsLine fields are quantity, unit price, line discount percent and tax percent, so the
    // first line is 2 x 10.00 with 10 % off and 5 % tax, under a 10 % document discount.
    const DocumentTotals totals = computeDocumentTotals(
        {{2, 10.00, 10, 5}, {1, 5.55, 0, 12}, {3, 0.99, 0, 0}}, DocumentDiscount::ofPercent(10));

    QCOMPARE(totals.lines.size(), 3);
    CentsList subtotals, discounts, shares, taxable, taxes, amounts;
    for (const LineTotals& line : totals.lines) {
        subtotals << line.subtotalCents;
        discounts << line.discountCents;
        shares << line.documentDiscountCents;
        taxable << line.taxableCents;
        taxes << line.taxCents;
        amounts << line.amountCents;
    }
    // Subtotals are quantity times price in cents (2 x 1000, 555, 3 x 99), and only the first line
    // has its own discount: 10 % of 2000 is 200.
    QCOMPARE(subtotals, (CentsList{2000, 555, 297}));
    QCOMPARE(discounts, (CentsList{200, 0, 0}));
    // The document discount is 10 % of the nets 1800 + 555 + 297 = 2652, so 265.2 becomes 265; the
    // shares follow each net and add up to exactly 265, even though 10 % of 555 alone would round
    // to 56.
    QCOMPARE(shares, (CentsList{180, 55, 30}));
    // Taxable is net less share: 1800 - 180 = 1620, 555 - 55 = 500, 297 - 30 = 267.
    QCOMPARE(taxable, (CentsList{1620, 500, 267}));
    // Tax is rounded per line: 5 % of 1620 = 81 and 12 % of 500 = 60.
    QCOMPARE(taxes, (CentsList{81, 60, 0}));
    QCOMPARE(amounts, (CentsList{1701, 560, 267}));

    // Document figures are sums of line figures: discount total 200 + 265 = 465, total 2852 - 465
    // + 141 = 2528, which equals 1701 + 560 + 267.
    QCOMPARE(totals.subtotalCents, 2852);
    QCOMPARE(totals.documentDiscountCents, 265);
    QCOMPARE(totals.discountTotalCents, 465);
    QCOMPARE(totals.taxTotalCents, 141);
    QCOMPARE(totals.totalCents, 2528);
    QCOMPARE(totals.total(), 25.28);
    QCOMPARE(totals.discountTotal(), 4.65);
}

void TstDocumentTotals::billDiscountShares_data()
{
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("amount");
    QTest::addColumn<CentsList>("shares");

    // Equal nets of 100 cents cannot each take 33.33; the spare cent goes to the middle line so
    // the shares still sum to 100.
    QTest::newRow("1.00 over three lines of 1.00")
        << QList<double>{1, 1, 1} << 0.0 << 1.0 << CentsList{33, 34, 33};
    // 50.00 off nets of 2.00 and 3.00 is cut to the 5.00 available, so each share equals its
    // line's whole net.
    QTest::newRow("amount capped at the nets") << QList<double>{2, 3} << 0.0 << 50.0 << CentsList{200, 300};
    QTest::newRow("percent capped at 100") << QList<double>{2, 3} << 250.0 << 0.0 << CentsList{200, 300};
    // When both are set only the percent counts: 10 % of 10.00 is 100 cents, not the 5.00 amount.
    QTest::newRow("percent wins over amount") << QList<double>{10} << 10.0 << 5.0 << CentsList{100};
    QTest::newRow("no net, nothing shared") << QList<double>{0, 0} << 0.0 << 5.0 << CentsList{0, 0};
    // The zero line takes nothing and the 4.00 line absorbs the whole 1.00.
    QTest::newRow("zero line takes no share") << QList<double>{0, 4} << 0.0 << 1.0 << CentsList{0, 100};
}

void TstDocumentTotals::billDiscountShares()
{
    QFETCH(QList<double>, prices);
    QFETCH(double, percent);
    QFETCH(double, amount);
    QFETCH(CentsList, shares);

    QList<TotalsLine> lines;
    for (double price : prices)
        lines.append({1, price, 0, 0});
    // The braced pair builds the DocumentDiscount from the row's percent and amount, in that
    // order.
    const DocumentTotals totals = computeDocumentTotals(lines, {percent, amount});
    CentsList got;
    qint64 sum = 0;
    for (const LineTotals& line : totals.lines) {
        got << line.documentDiscountCents;
        sum += line.documentDiscountCents;
    }
    QCOMPARE(got, shares);
    // The shares must add up to the document discount, and total = subtotal - discounts + tax must
    // hold for every row.
    QCOMPARE(sum, totals.documentDiscountCents);
    QCOMPARE(totals.totalCents, totals.subtotalCents - totals.discountTotalCents + totals.taxTotalCents);
}

void TstDocumentTotals::lineRounding_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("tax");
    QTest::addColumn<qint64>("subtotal");
    QTest::addColumn<qint64>("amount");

    // 1.005 x 100 is 100.4999... in double precision: the product rounds down.
    QTest::newRow("double product just below a half")
        << 1.0 << 1.005 << 0.0 << 0.0 << qint64(100) << qint64(100);
    // 0.125 x 100 is exactly 12.5 in binary, so the half rounds up to 13.
    QTest::newRow("exact half rounds up") << 1.0 << 0.125 << 0.0 << 0.0 << qint64(13) << qint64(13);
    // 5 % of 10 cents is half a cent, rounded up on the line to 1, giving 11.
    QTest::newRow("tax rounded per line") << 1.0 << 0.10 << 0.0 << 5.0 << qint64(10) << qint64(11);
    // 3 x 0.33 = 99 cents; half of it, 49.5, rounds up to a 50-cent discount, leaving 49.
    QTest::newRow("discount rounded per line") << 3.0 << 0.33 << 50.0 << 0.0 << qint64(99) << qint64(49);
    // 0.333 x 3.00 = 99.9 cents, which rounds to 100.
    QTest::newRow("fractional quantity") << 0.333 << 3.0 << 0.0 << 0.0 << qint64(100) << qint64(100);
}

void TstDocumentTotals::lineRounding()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(double, tax);
    QFETCH(qint64, subtotal);
    QFETCH(qint64, amount);

    const DocumentTotals totals = computeDocumentTotals({{quantity, price, discount, tax}});
    QCOMPARE(totals.lines.first().subtotalCents, subtotal);
    QCOMPARE(totals.lines.first().amountCents, amount);
    QCOMPARE(totals.totalCents, amount);
}

void TstDocumentTotals::unsafeInputsCountAsZero()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Rows: negative quantity, NaN quantity, infinite price, negative discount and tax, a 150 %
    // discount; the document discount amount is NaN.
    const DocumentTotals totals = computeDocumentTotals(
        {{-2, 10, 0, 0}, {nan, 10, 0, 0}, {1, inf, 0, 0}, {1, 10, -5, -5}, {1, 10, 150, 0}},
        DocumentDiscount::ofAmount(nan));
    CentsList amounts;
    for (const LineTotals& line : totals.lines)
        amounts << line.amountCents;
    // Only the fourth line keeps an amount, its negative discount and tax counting as zero; the
    // NaN document discount takes nothing off.
    QCOMPARE(amounts, (CentsList{0, 0, 0, 1000, 0}));
    QCOMPARE(totals.totalCents, 1000);
    QCOMPARE(totals.discountTotalCents, 1000); // the capped 100 % line discount
}

void TstDocumentTotals::splitAmount_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QList<double>>("parts");

    QTest::newRow("none") << 10.0 << QList<double>{} << QList<double>{};
    QTest::newRow("one keeps the amount") << 10.005 << QList<double>{3} << QList<double>{10.005};
    QTest::newRow("thirds") << 10.0 << QList<double>{1, 1, 1} << QList<double>{3.33, 3.34, 3.33};
    // 17.01 x 5/8 = 10.63125 gives 10.63, and the second part takes the rest, 6.38.
    QTest::newRow("5 and 3 of 8") << 17.01 << QList<double>{5, 3} << QList<double>{10.63, 6.38};
    QTest::newRow("fractional quantities")
        << 1.0 << QList<double>{0.5, 0.25, 0.25} << QList<double>{0.5, 0.25, 0.25};
    // When every quantity is zero the amount is divided evenly by the number of parts.
    QTest::newRow("zero quantities split by count") << 1.0 << QList<double>{0, 0} << QList<double>{0.5, 0.5};
    // Negative amounts split the same way, the spare cent staying on the middle part.
    QTest::newRow("negative amount") << -1.0 << QList<double>{1, 1, 1} << QList<double>{-0.33, -0.34, -0.33};
}

void TstDocumentTotals::splitAmount()
{
    QFETCH(double, amount);
    QFETCH(QList<double>, quantities);
    QFETCH(QList<double>, parts);

    const QList<double> got = core::documents::splitAmount(amount, quantities);
    QCOMPARE(got.size(), parts.size());
    qint64 sum = 0;
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(toCents(got.at(i)), toCents(parts.at(i)));
        sum += toCents(got.at(i));
    }
    // The cent sum is only checked for two or more parts; the empty and single-part rows compare
    // the parts alone.
    if (got.size() > 1)
        QCOMPARE(sum, toCents(amount));
}

void TstDocumentTotals::roundsHalvesUp()
{
    // Halves round toward positive infinity: 2.5 gives 3 but -2.5 gives -2, while -2.6 still gives
    // -3.
    QCOMPARE(roundHalfUp(2.5), 3);
    QCOMPARE(roundHalfUp(-2.5), -2);
    QCOMPARE(roundHalfUp(-2.6), -3);
    // The largest double below one half must round to 0, not up to 1.
    QCOMPARE(roundHalfUp(0.49999999999999994), 0);
    QCOMPARE(toCents(0.015), 2); // 1.5 exactly? 0.015 x 100 = 1.5 in double precision
}

void TstDocumentTotals::roundingNeverOverflows_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("halfUp");
    QTest::addColumn<qint64>("cents");

    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e17 fits in qint64, but 1e17 x 100 = 1e19 exceeds 2^63 - 1 (about 9.22e18), so only the
    // cent value clamps.
    QTest::newRow("1e17 in cents overflows 2^63") << 1e17 << qint64(100'000'000'000'000'000) << most;
    // Out of range either way, both helpers clamp to the matching qint64 limit, as do the
    // infinities; NaN gives 0.
    QTest::newRow("1e20") << 1e20 << most << most;
    QTest::newRow("-1e20") << -1e20 << least << least;
    // This is 2^63 - 1024, the largest double below 2^63: it rounds to itself while its cents
    // clamp.
    QTest::newRow("just below 2^63") << 9223372036854774784.0 << qint64(9223372036854774784) << most;
    QTest::newRow("+infinity") << inf << most << most;
    QTest::newRow("-infinity") << -inf << least << least;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0) << qint64(0);
    // The expected values put kMaxAmount just under one trillion: it rounds to 1e12 and is
    // 99,999,999,999,999 in cents.
    QTest::newRow("the bound") << core::money::kMaxAmount << qint64(1'000'000'000'000)
                               << qint64(99'999'999'999'999);
}

// Rounding a value beyond the 64-bit range was a cast of an out-of-range double (undefined; a price of
// 1e17 gave a negative total): it now holds at the ends of the range.
void TstDocumentTotals::roundingNeverOverflows()
{
    QFETCH(double, value);
    QFETCH(qint64, halfUp);
    QFETCH(qint64, cents);

    QCOMPARE(roundHalfUp(value), halfUp);
    QCOMPARE(toCents(value), cents);
    // core::documents::toCents and core::money::toCents must agree on every row, clamped ones
    // included.
    QCOMPARE(core::money::toCents(value), cents);
}

void TstDocumentTotals::hugeDocumentsAreOutOfBound_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("tax");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("within");

    QTest::newRow("price 1e17") << "USD" << 1.0 << 1e17 << 0.0 << 1 << false;
    QTest::newRow("price 1e20") << "USD" << 1.0 << 1e20 << 0.0 << 1 << false;
    QTest::newRow("price 1e300, many lines") << "USD" << 1.0 << 1e300 << 0.0 << 200 << false;
    QTest::newRow("1e6 x 1e12") << "USD" << 1e6 << 1e12 << 0.0 << 1 << false;
    QTest::newRow("huge tax rate") << "USD" << 1.0 << 10.0 << 1e300 << 3 << false;
    QTest::newRow("the bound itself") << "USD" << 1.0 << core::money::kMaxAmount << 0.0 << 1 << true;
    QTest::newRow("the bound in dinar") << "KWD" << 1.0 << core::money::kMaxAmount << 0.0 << 1 << true;
    QTest::newRow("the bound in yen") << "JPY" << 1.0 << 999'999'999'999.0 << 0.0 << 1 << true;
    // Two lines of 500,000,000,000 make a subtotal of 1e12, one cent above the bound even before
    // the 5 % discount.
    QTest::newRow("a cent over by two lines") << "USD" << 1.0 << 500'000'000'000.0 << 0.0 << 2 << false;
    // 900,000,000,000 less 5 % is 855,000,000,000; 20 % tax lifts it to 1,026,000,000,000, over
    // the bound.
    QTest::newRow("over by its tax") << "USD" << 1.0 << 900'000'000'000.0 << 20.0 << 1 << false;
}

// A document beyond the bound never flips sign: every figure stays positive and withinBound() says no.
void TstDocumentTotals::hugeDocumentsAreOutOfBound()
{
    QFETCH(QString, currency);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, tax);
    QFETCH(int, lines);
    QFETCH(bool, within);

    const QList<TotalsLine> input(lines, TotalsLine{quantity, price, 0, tax});
    // Every row also gets a 5 % document discount, so discounts are exercised near the bound.
    const DocumentTotals totals =
        computeDocumentTotals(input, DocumentDiscount::ofPercent(5), MinorUnit::ofCurrency(currency));
    QCOMPARE(totals.withinBound(), within);
    QVERIFY(totals.subtotalCents > 0);
    QVERIFY(totals.totalCents > 0);
    QVERIFY(totals.taxTotalCents >= 0);
    QVERIFY(totals.total() > 0);
    for (const LineTotals& line : totals.lines) {
        QVERIFY(line.subtotalCents > 0);
        QVERIFY(line.amountCents > 0);
    }
    // The subtotal - discounts + tax identity is only asserted for documents within the bound.
    if (within)
        QCOMPARE(totals.totalCents, totals.subtotalCents - totals.discountTotalCents + totals.taxTotalCents);
}

void TstDocumentTotals::currencyMinorUnits_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<int>("digits");
    QTest::addColumn<qint64>("scale");

    QTest::newRow("US dollar") << "USD" << 2 << qint64(100);
    QTest::newRow("euro, lower case") << "eur" << 2 << qint64(100);
    QTest::newRow("Pakistani rupee") << "PKR" << 2 << qint64(100);
    QTest::newRow("yen") << "JPY" << 0 << qint64(1);
    QTest::newRow("won") << "KRW" << 0 << qint64(1);
    QTest::newRow("dong") << "VND" << 0 << qint64(1);
    QTest::newRow("Kuwaiti dinar") << "KWD" << 3 << qint64(1000);
    QTest::newRow("Bahraini dinar") << "BHD" << 3 << qint64(1000);
    QTest::newRow("Omani rial") << "OMR" << 3 << qint64(1000);
    // An empty or unrecognised code falls back to two digits, scale 100.
    QTest::newRow("empty") << "" << 2 << qint64(100);
    QTest::newRow("not a code") << "dollars" << 2 << qint64(100);
}

void TstDocumentTotals::currencyMinorUnits()
{
    QFETCH(QString, currency);
    QFETCH(int, digits);
    QFETCH(qint64, scale);

    const MinorUnit unit = MinorUnit::ofCurrency(currency);
    QCOMPARE(unit.digits, digits);
    QCOMPARE(unit.scale(), scale);
}

void TstDocumentTotals::roundsInTheCurrencyUnit_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QList<double>>("line"); // quantity, price, discount %, tax %; repeated `count` times
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("totalMinor");
    QTest::addColumn<double>("total");

    // 10 % of 105 yen is 10.5, rounded up to an 11-yen discount, leaving 94; in dollars the
    // discount stays 10.50.
    QTest::newRow("yen: 105 less 10 % is 94, not 94.50")
        << "JPY" << QList<double>{1, 105, 10, 0} << 1 << qint64(94) << 94.0;
    QTest::newRow("dollar: 105 less 10 % is 94.50")
        << "USD" << QList<double>{1, 105, 10, 0} << 1 << qint64(9450) << 94.5;
    // Rounding each 1.065 to hundredths would give 1.07 twice; in thousandths the lines stay exact
    // and sum to 2.130.
    QTest::newRow("dinar: 1.065 twice is 2.130, not 2.140")
        << "KWD" << QList<double>{1, 1.065, 0, 0} << 2 << qint64(2130) << 2.13;
    // 3 x 0.333 = 0.999 rial; 5 % tax is 0.04995, rounded to 0.050, for 1.049.
    QTest::newRow("rial: tax rounded to the thousandth")
        << "OMR" << QList<double>{3, 0.333, 0, 5} << 1 << qint64(1049) << 1.049;
    QTest::newRow("won: a half rounds up")
        << "KRW" << QList<double>{3, 333.5, 0, 0} << 1 << qint64(1001) << 1001.0;
    // 10 % of 999 dong is 99.9, rounded to 100, for 1099.
    QTest::newRow("dong: tax in whole dong")
        << "VND" << QList<double>{1, 999, 0, 10} << 1 << qint64(1099) << 1099.0;
}

void TstDocumentTotals::roundsInTheCurrencyUnit()
{
    QFETCH(QString, currency);
    QFETCH(QList<double>, line);
    QFETCH(int, count);
    QFETCH(qint64, totalMinor);
    QFETCH(double, total);

    const QList<TotalsLine> lines(count, TotalsLine{line.at(0), line.at(1), line.at(2), line.at(3)});
    // With an empty DocumentDiscount nothing comes off the bill; totalCents then counts the
    // currency's own minor unit, not always cents.
    const DocumentTotals totals = computeDocumentTotals(lines, {}, MinorUnit::ofCurrency(currency));
    QCOMPARE(totals.totalCents, totalMinor);
    QCOMPARE(totals.total(), total);
    qint64 sum = 0;
    for (const LineTotals& each : totals.lines)
        sum += each.amountCents;
    // Line amounts must add to the total in the same minor unit.
    QCOMPARE(sum, totals.totalCents);
    // A payment of exactly the total settles it, compared in the same unit.
    QCOMPARE(core::money::toMinor(total, totals.unit), totals.totalCents);
}

void TstDocumentTotals::splitsInTheCurrencyUnit_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QList<double>>("parts");

    // Each currency splits into thirds at its own precision, the spare unit going to the middle
    // part.
    QTest::newRow("yen thirds") << "JPY" << 100.0 << QList<double>{33, 34, 33};
    QTest::newRow("dinar thirds") << "KWD" << 1.0 << QList<double>{0.333, 0.334, 0.333};
    QTest::newRow("dollar thirds") << "USD" << 1.0 << QList<double>{0.33, 0.34, 0.33};
}

void TstDocumentTotals::splitsInTheCurrencyUnit()
{
    QFETCH(QString, currency);
    QFETCH(double, amount);
    QFETCH(QList<double>, parts);

    QCOMPARE(core::documents::splitAmount(amount, {1, 1, 1}, MinorUnit::ofCurrency(currency)), parts);
}

QTEST_GUILESS_MAIN(TstDocumentTotals)
#include "tst_document_totals.moc"

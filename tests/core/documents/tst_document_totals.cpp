#include "core/documents/document_totals.h"

#include <QTest>
#include <limits>

using namespace core::documents;

using CentsList = QList<qint64>;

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
};

void TstDocumentTotals::workedExample()
{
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
    QCOMPARE(subtotals, (CentsList{2000, 555, 297}));
    QCOMPARE(discounts, (CentsList{200, 0, 0}));
    QCOMPARE(shares, (CentsList{180, 55, 30}));
    QCOMPARE(taxable, (CentsList{1620, 500, 267}));
    QCOMPARE(taxes, (CentsList{81, 60, 0}));
    QCOMPARE(amounts, (CentsList{1701, 560, 267}));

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

    QTest::newRow("1.00 over three lines of 1.00")
        << QList<double>{1, 1, 1} << 0.0 << 1.0 << CentsList{33, 34, 33};
    QTest::newRow("amount capped at the nets") << QList<double>{2, 3} << 0.0 << 50.0 << CentsList{200, 300};
    QTest::newRow("percent capped at 100") << QList<double>{2, 3} << 250.0 << 0.0 << CentsList{200, 300};
    QTest::newRow("percent wins over amount") << QList<double>{10} << 10.0 << 5.0 << CentsList{100};
    QTest::newRow("no net, nothing shared") << QList<double>{0, 0} << 0.0 << 5.0 << CentsList{0, 0};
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
    const DocumentTotals totals = computeDocumentTotals(lines, {percent, amount});
    CentsList got;
    qint64 sum = 0;
    for (const LineTotals& line : totals.lines) {
        got << line.documentDiscountCents;
        sum += line.documentDiscountCents;
    }
    QCOMPARE(got, shares);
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
    QTest::newRow("exact half rounds up") << 1.0 << 0.125 << 0.0 << 0.0 << qint64(13) << qint64(13);
    QTest::newRow("tax rounded per line") << 1.0 << 0.10 << 0.0 << 5.0 << qint64(10) << qint64(11);
    QTest::newRow("discount rounded per line") << 3.0 << 0.33 << 50.0 << 0.0 << qint64(99) << qint64(49);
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
    const DocumentTotals totals = computeDocumentTotals(
        {{-2, 10, 0, 0}, {nan, 10, 0, 0}, {1, inf, 0, 0}, {1, 10, -5, -5}, {1, 10, 150, 0}},
        DocumentDiscount::ofAmount(nan));
    CentsList amounts;
    for (const LineTotals& line : totals.lines)
        amounts << line.amountCents;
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
    QTest::newRow("5 and 3 of 8") << 17.01 << QList<double>{5, 3} << QList<double>{10.63, 6.38};
    QTest::newRow("fractional quantities")
        << 1.0 << QList<double>{0.5, 0.25, 0.25} << QList<double>{0.5, 0.25, 0.25};
    QTest::newRow("zero quantities split by count") << 1.0 << QList<double>{0, 0} << QList<double>{0.5, 0.5};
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
    if (got.size() > 1)
        QCOMPARE(sum, toCents(amount));
}

void TstDocumentTotals::roundsHalvesUp()
{
    QCOMPARE(roundHalfUp(2.5), 3);
    QCOMPARE(roundHalfUp(-2.5), -2);
    QCOMPARE(roundHalfUp(-2.6), -3);
    QCOMPARE(roundHalfUp(0.49999999999999994), 0);
    QCOMPARE(toCents(0.015), 2); // 1.5 exactly? 0.015 x 100 = 1.5 in double precision
}

QTEST_GUILESS_MAIN(TstDocumentTotals)
#include "tst_document_totals.moc"

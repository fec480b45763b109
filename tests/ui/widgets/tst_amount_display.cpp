/*
 * Checks that amounts shown in narrow places follow one rule: the full formatted text when it is
 * at most 12 characters, otherwise the compact form with the full text as its tooltip. Each data
 * row gives the expected full text, whether the compact form applies, and the sign. The test first
 * checks formatCurrency, then works out the text and tooltip that should be shown and compares
 * them on AmountDisplay, StatCell and an amount ListColumn. Further tests cover changing settings
 * and amounts, and cutting the text with an ellipsis in a narrow layout.
 */
#include "core/i18n/currency_format.h"
#include "host/result_row.h"
#include "ui/widgets/amount_display.h"
#include "ui/widgets/list_column.h"
#include "ui/widgets/stat_cell.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

using core::i18n::FormatSettings;
using ui::widgets::AmountDisplay;
using ui::widgets::ListColumn;
using ui::widgets::StatCell;

// Lets FormatSettings be used as a column type in QTest data tables.
Q_DECLARE_METATYPE(FormatSettings)

namespace {

// Only de-DE changes the separators, to a comma for decimals and a dot for thousands. Every other
// locale keeps whatever FormatSettings has by default.
FormatSettings format(const QString& currency, const QString& locale, int places = 2)
{
    FormatSettings settings;
    settings.currency = currency;
    settings.locale = locale;
    settings.decimalPlaces = places;
    if (locale == QStringLiteral("de-DE")) {
        settings.decimalSeparator = QStringLiteral(",");
        settings.thousandsSeparator = QStringLiteral(".");
    }
    return settings;
}

// Builds a one-column row whose column is named price, which is the column the amount ListColumn
// below reads.
host::Row priceRow(double price)
{
    auto shape = std::make_shared<host::RowShape>();
    shape->names = {QStringLiteral("price")};
    return host::Row(shape, {QVariant(price)});
}

} // namespace

class TestAmountDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every place that shows an amount in a narrow cell follows one rule: the full text up to 12
    // characters, else the compact form with the full text as tooltip.
    void compactAbove12Characters_data()
    {
        QTest::addColumn<FormatSettings>("settings");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("full");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("sign");

        const FormatSettings usd = format("USD", "en-US");
        QTest::newRow("short") << usd << 123456.78 << "$123,456.78" << false << "positive";
        // The text -$123,456.78 is exactly 12 characters, the longest that is still shown in full.
        // The next row has 13 characters and turns compact.
        QTest::newRow("exactly 12 characters") << usd << -123456.78 << "-$123,456.78" << false << "negative";
        QTest::newRow("13 characters") << usd << 1234567.89 << "$1,234,567.89" << true << "positive";
        QTest::newRow("14 characters") << usd << 12345678.9 << "$12,345,678.90" << true << "positive";
        QTest::newRow("negative, long") << usd << -12345678.9 << "-$12,345,678.90" << true << "negative";
        // With no decimals the same kind of amount prints as $12,345,678, which is 11 characters,
        // so it stays full.
        QTest::newRow("no decimals keeps it short")
            << format("USD", "en-US", 0) << 12345678.0 << "$12,345,678" << false << "positive";
        // The 12 digits and separators, plus the no-break space and the euro sign, make 14
        // characters, so this row is compact.
        QTest::newRow("euro after the number") << format("EUR", "de-DE") << 1234567.5
                                               << QStringLiteral("1.234.567,50\u00a0€") << true << "positive";
        // -0.004 rounds to $0.00 with no minus sign, and the sign property reads zero rather than
        // negative.
        QTest::newRow("rounds to zero") << usd << -0.004 << "$0.00" << false << "zero";
    }
    void compactAbove12Characters()
    {
        QFETCH(FormatSettings, settings);
        QFETCH(double, amount);
        QFETCH(QString, full);
        QFETCH(bool, compact);
        QFETCH(QString, sign);

        QCOMPARE(core::i18n::formatCurrency(amount, settings), full);
        // For compact rows the expected text is formatCompactCurrency and the tooltip is the full
        // text. For short rows the full text is shown and there is no tooltip.
        const QString shown = compact ? core::i18n::formatCompactCurrency(amount, settings) : full;
        const QString toolTip = compact ? full : QString();
        if (compact)
            QVERIFY2(shown.size() <= 12 && shown != full, qPrintable(shown));

        AmountDisplay display;
        display.setAmount(amount, settings);
        QCOMPARE(display.text(), shown);
        QCOMPARE(display.toolTip(), toolTip);
        QCOMPARE(display.isCompact(), compact);
        // The compact and sign values are also exposed as dynamic properties, which style sheet
        // selectors can match.
        QCOMPARE(display.property("compact").toBool(), compact);
        QCOMPARE(display.property("sign").toString(), sign);

        StatCell cell(QStringLiteral("Total receivable"));
        cell.setAmount(amount, settings);
        QCOMPARE(cell.value(), shown);
        QCOMPARE(cell.valueToolTip(), toolTip);

        const ListColumn column =
            ListColumn::amount(QStringLiteral("Price"), QStringLiteral("price"), settings);
        // The same amount goes through the column's text and tooltip, so list cells follow the
        // same rule.
        QCOMPARE(column.textOf(priceRow(amount)), shown);
        QCOMPARE(column.toolTip(priceRow(amount)), toolTip);
    }

    void followsNewSettingsAndAmounts()
    {
        AmountDisplay display;
        // With default settings this amount is compact. Switching to zero decimals rounds it to
        // $1,234,568, which is 10 characters, so the tooltip is cleared.
        display.setAmount(1234567.89);
        QVERIFY(display.isCompact());
        display.setFormatSettings(format("USD", "en-US", 0));
        QCOMPARE(display.text(), QStringLiteral("$1,234,568"));
        QCOMPARE(display.toolTip(), QString());
        display.setAmount(-5);
        QCOMPARE(display.text(), QStringLiteral("-$5"));
        QCOMPARE(display.property("sign").toString(), QStringLiteral("negative"));

        // A plain value after an amount drops the amount's tooltip and sign.
        StatCell cell(QStringLiteral("Overdue"));
        // A long negative amount brings a sign, and a tooltip if it is compact. The setValue call
        // that follows must clear both.
        cell.setAmount(-12345678.9, {});
        cell.setValue(QStringLiteral("3"));
        QCOMPARE(cell.valueToolTip(), QString());
        QCOMPARE(cell.findChild<QWidget*>(QStringLiteral("statValue"))->property("sign").toString(),
                 QString());
    }

    // Never wraps, never widens its layout: cut with an ellipsis, the whole text on hover.
    void cutWithAnEllipsisWhenTooNarrow()
    {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* display = new AmountDisplay(&window);
        display->setAmount(123456.78);
        layout->addWidget(display);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int oneLine = display->height();
        QCOMPARE(display->shownText(), QStringLiteral("$123,456.78"));
        QVERIFY(!display->isElided());

        // The layout's minimum width is under half the width of the text, so the display never
        // asks for room for its whole text. Resizing to that minimum plus 20 pixels forces the
        // cut.
        QVERIFY(window.minimumSizeHint().width() <
                display->fontMetrics().horizontalAdvance(display->text()) / 2);
        window.resize(window.minimumSizeHint().width() + 20, window.height());
        QTRY_VERIFY(display->isElided());
        QVERIFY(display->shownText().endsWith(QChar(0x2026)));
        QCOMPARE(display->text(), QStringLiteral("$123,456.78"));
        // The height is unchanged, which shows the cut text stayed on one line instead of
        // wrapping.
        QCOMPARE(display->height(), oneLine);

        // Hovering the cut text shows it whole.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), display->mapToGlobal(QPoint(2, 2)));
        // Sending a ToolTip help event is how Qt asks a widget for its hover tooltip. The tooltip
        // must show the uncut text.
        QApplication::sendEvent(display, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("$123,456.78"));
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestAmountDisplay)
#include "tst_amount_display.moc"

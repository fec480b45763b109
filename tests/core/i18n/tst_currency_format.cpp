/*
 * Checks the money formatters in core::i18n through Qt's data-driven tests: each _data slot builds
 * a table of settings, amounts and expected text, and the slot of the same name fetches each row
 * and compares the result of one call. formatCurrency is checked for places, rounding, signs,
 * non-finite amounts, currency codes and how the user's marks replace a locale's.
 * formatCompactCurrency is checked for abbreviated amounts, amountText for choosing between full
 * and compact text by length, currencySymbol for its own symbol list, and currencies() for every
 * listed code being accepted. The invalid-code test also checks that the warning for a code is
 * logged on the first call and not on later ones.
 */
#include "core/i18n/currencies.h"
#include "core/i18n/currency_format.h"

#include <QTest>
#include <limits>

using core::i18n::FormatSettings;

namespace {

// Builds settings for one currency and locale; the marks default to "." and "," with two places,
// which gives the same text as FormatSettings{} for USD in en-US, e.g. $1,234.50.
FormatSettings settings(const QString& currency, const QString& locale, const QString& decimalMark = ".",
                        const QString& groupMark = ",", int places = 2)
{
    FormatSettings result;
    result.currency = currency;
    result.locale = locale;
    result.decimalSeparator = decimalMark;
    result.thousandsSeparator = groupMark;
    result.decimalPlaces = places;
    return result;
}

// No-break space that the formatters put between a code or symbol and the digits in several
// locales; expected strings are joined with it because it looks like a plain blank in the source.
const QString kNbsp = QStringLiteral("\u00a0");

} // namespace

// Registers FormatSettings with the meta-type system so QTest::addColumn and QFETCH can carry it
// as a column type.
Q_DECLARE_METATYPE(FormatSettings)

class TestCurrencyFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsMoney_data()
    {
        QTest::addColumn<FormatSettings>("format");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");

        const FormatSettings usd = settings("USD", "en-US");
        // A default-constructed FormatSettings must already format as USD in en-US with two
        // places.
        QTest::newRow("defaults") << FormatSettings{} << 1234.5 << "$1,234.50";
        // The user's marks win over the locale's: with decimal "," and group ".", en-US text comes
        // out as $1.234,50.
        QTest::newRow("user marks swapped") << settings("USD", "en-US", ",", ".") << 1234.5 << "$1.234,50";
        QTest::newRow("blank as group mark")
            << settings("USD", "en-US", ".", " ") << 1234567.891 << "$1 234 567.89";
        // With zero places 1234.56 rounds to 1235, so the decimal mark disappears as well.
        QTest::newRow("no decimals: rounded") << settings("USD", "en-US", ".", ",", 0) << 1234.56 << "$1,235";
        QTest::newRow("one decimal") << settings("USD", "en-US", ".", ",", 1) << 1234.56 << "$1,234.6";
        QTest::newRow("three decimals") << settings("USD", "en-US", ".", ",", 3) << 1234.5 << "$1,234.500";
        // Places are clamped to 0..3: 7 acts as 3, so 1.23456 shows 1.235; -1 acts as 0, so 9.5
        // rounds up to 10.
        QTest::newRow("places above 3 clamp to 3")
            << settings("USD", "en-US", ".", ",", 7) << 1.23456 << "$1.235";
        QTest::newRow("negative places clamp to 0") << settings("USD", "en-US", ".", ",", -1) << 9.5 << "$10";
        // 1.005 and 2.675 are held in binary just below their written value; rounding half up on
        // the binary value would give 1.00 and 2.67, so these rows show rounding works on the
        // written decimal.
        QTest::newRow("half up on the written decimal") << usd << 1.005 << "$1.01";
        QTest::newRow("half up, not binary 2.67499") << usd << 2.675 << "$2.68";
        // Rounding is symmetric: -2.675 goes to -2.68, and the minus goes before the symbol.
        QTest::newRow("half away from zero when negative") << usd << -2.675 << "-$2.68";
        QTest::newRow("negative") << usd << -1234.5 << "-$1,234.50";
        QTest::newRow("zero") << usd << 0.0 << "$0.00";
        // -0.004 rounds to zero at two places, and the result carries no minus sign, the same as
        // 0.0.
        QTest::newRow("negative rounding to zero has no sign") << usd << -0.004 << "$0.00";
        // NaN and infinity both show as zero rather than giving an error or odd text.
        QTest::newRow("not a number shows zero")
            << usd << std::numeric_limits<double>::quiet_NaN() << "$0.00";
        QTest::newRow("infinity shows zero") << usd << std::numeric_limits<double>::infinity() << "$0.00";
        // Codes are matched regardless of case, so eur shows the euro sign.
        QTest::newRow("lower-case code") << settings("eur", "en-US") << 1234.5 << "€1,234.50";
        // A well-formed code with no known symbol is printed as the code itself, followed by a
        // no-break space.
        QTest::newRow("well-formed code ICU does not know")
            << settings("XYZ", "en-US") << 1234.5 << "XYZ" + kNbsp + "1,234.50";
        // de-DE keeps its layout (symbol after the number, joined by a no-break space), but its
        // own marks are swapped for the user's "." and ",".
        QTest::newRow("locale marks replaced, symbol after")
            << settings("EUR", "de-DE") << 1234567.5 << "1,234,567.50" + kNbsp + "€";
        // Empty user marks mean the locale's own marks, so the German dots and comma stay.
        QTest::newRow("empty marks keep the locale's")
            << settings("EUR", "de-DE", "", "") << 1234567.5 << "1.234.567,50" + kNbsp + "€";
        // fr-FR groups with a narrow blank, which is replaced by the user's "."; the no-break
        // space before the symbol is not a mark and stays.
        QTest::newRow("narrow blank group mark replaced, blank before symbol kept")
            << settings("EUR", "fr-FR", ",", ".") << 1234567.5 << "1.234.567,50" + kNbsp + "€";
        // Only marks inside the number are replaced: the dot ending the Danish symbol kr. survives
        // while the number's marks are swapped.
        QTest::newRow("dot inside the symbol is not a mark")
            << settings("DKK", "da-DK", ".", ",") << 1234.5 << "1,234.50" + kNbsp + "kr.";
        // en-IN groups as 12,34,567; only the marks follow the user, never the positions of the
        // groups.
        QTest::newRow("locale's own grouping kept")
            << settings("INR", "en-IN") << 1234567.0 << "₹12,34,567.00";
        // The user's two places apply even to yen, whose usual amount has no decimals.
        QTest::newRow("JPY with the user's places") << settings("JPY", "ja-JP") << 1234.5 << "￥1,234.50";
        // Locale names in underscore form are read the same as hyphenated ones.
        QTest::newRow("locale with underscore") << settings("USD", "en_US") << 1234.5 << "$1,234.50";
        // A locale that cannot be read, or no locale at all, falls back to en-US.
        QTest::newRow("unreadable locale: en-US") << settings("USD", "%%") << 1234.5 << "$1,234.50";
        QTest::newRow("empty locale: en-US") << settings("USD", "") << 1234.5 << "$1,234.50";
    }
    void formatsMoney()
    {
        QFETCH(FormatSettings, format);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(core::i18n::formatCurrency(amount, format), expected);
    }

    // Each code here is rejected as a currency code; the last row shows the fallback follows the
    // locale's style (de-DE) while still printing a dollar sign.
    void invalidCurrencyFormatsDollarsInTheLocaleAndLogsOnce_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two letters") << "US"
                                     << "en-US"
                                     << "$1,234.57";
        QTest::newRow("digits") << "123"
                                << "en-US"
                                << "$1,234.57";
        QTest::newRow("empty") << ""
                               << "en-US"
                               << "$1,234.57";
        QTest::newRow("locale style, not the user's") << "EURO"
                                                      << "de-DE"
                                                      << "1.234,57" + kNbsp + "$";
    }
    void invalidCurrencyFormatsDollarsInTheLocaleAndLogsOnce()
    {
        QFETCH(QString, code);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // The user's marks and places are deliberately odd: the fallback must not use them.
        const FormatSettings format = settings(code, locale, "#", "_", 0);
        // ignoreMessage fails the test if this warning is not emitted, so the first call must log
        // the invalid code.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Invalid currency code: " + code));
        // The fallback uses the locale's marks and two places, not the user's "#", "_" and 0
        // places: 1234.567 becomes 1,234.57.
        QCOMPARE(core::i18n::formatCurrency(1234.567, format), expected);
        // From here on any such warning fails the test, so the repeated calls prove the invalid
        // code is logged only the first time.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Invalid currency code")));
        QCOMPARE(core::i18n::formatCurrency(1234.567, format), expected);
        // The compact formatter takes the same fallback and returns the full text, not an
        // abbreviation.
        QCOMPARE(core::i18n::formatCompactCurrency(1234.567, format), expected);
    }

    void formatsCompactMoney_data()
    {
        QTest::addColumn<FormatSettings>("format");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");

        const FormatSettings usd = settings("USD", "en-US");
        // Compact amounts keep at most one decimal: 12,345,678.9 is 12.3 million.
        QTest::newRow("millions, one decimal") << usd << 12345678.9 << "$12.3M";
        // A decimal that would be .0 is dropped, so 12,000,000 is $12M, not $12.0M.
        QTest::newRow("no trailing zero") << usd << 12000000.0 << "$12M";
        QTest::newRow("thousands") << usd << 1234.5 << "$1.2K";
        // 999,950 is 999.95K, which at one decimal rounds to 1000.0K; the formatter moves it to
        // the next unit and shows $1M.
        QTest::newRow("rounds up into the next unit") << usd << 999950.0 << "$1M";
        QTest::newRow("below a thousand") << usd << 950.0 << "$950";
        QTest::newRow("at most one decimal below a thousand") << usd << 12.34 << "$12.3";
        // The user's places do not apply to compact text: with places 0, 0.5 still shows $0.5.
        QTest::newRow("user places do not apply") << settings("USD", "en-US", ".", ",", 0) << 0.5 << "$0.5";
        QTest::newRow("negative") << usd << -1234.5 << "-$1.2K";
        // The user's decimal mark is still used in compact text.
        QTest::newRow("user decimal mark") << settings("USD", "en-US", ",", ".") << 12345678.9 << "$12,3M";
        // German compact text uses the locale's word for million and puts the symbol after, each
        // part joined by a no-break space.
        QTest::newRow("locale's compact words")
            << settings("EUR", "de-DE", ",", ".") << 12345678.9 << "12,3" + kNbsp + "Mio." + kNbsp + "€";
        QTest::newRow("billions") << usd << 2.5e9 << "$2.5B";
    }
    void formatsCompactMoney()
    {
        QFETCH(FormatSettings, format);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(core::i18n::formatCompactCurrency(amount, format), expected);
    }

    // amountText with default settings returns the full text when it has at most 12 characters,
    // otherwise the compact text with the full text as tool tip; -$123,456.78 is exactly 12
    // characters and stays full with an empty tool tip, while $1,234,567.50 has 13.
    void narrowCellsShowCompactAmountsPastTwelveCharacters_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("14 characters: compact") << 12345678.9 << "$12.3M"
                                                << "$12,345,678.90";
        QTest::newRow("13 characters: compact") << 1234567.5 << "$1.2M"
                                                << "$1,234,567.50";
        QTest::newRow("12 characters: full") << -123456.78 << "-$123,456.78"
                                             << "";
        QTest::newRow("11 characters: full") << 123456.78 << "$123,456.78"
                                             << "";
    }
    void narrowCellsShowCompactAmountsPastTwelveCharacters()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        const core::i18n::AmountText shown = core::i18n::amountText(amount, FormatSettings{});
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.toolTip, toolTip);
    }

    // currencySymbol gives symbols that can differ from what formatCurrency prints: EUR yields its
    // code, a lower-case code still matches, and an unknown or empty code falls back to $.
    void currencySymbols_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("USD") << "USD"
                             << "$";
        QTest::newRow("PKR") << "PKR"
                             << "Rs";
        QTest::newRow("NZD") << "NZD"
                             << "NZ$";
        QTest::newRow("EUR shows its code") << "EUR"
                                            << "EUR";
        QTest::newRow("lower-case code") << "myr"
                                         << "RM";
        QTest::newRow("not in the list") << "XYZ"
                                         << "$";
        QTest::newRow("empty") << ""
                               << "$";
    }
    void currencySymbols()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QCOMPARE(core::i18n::currencySymbol(code), symbol);
    }

    // Every code in currencies() must pass formatCurrency without the invalid-code warning, and
    // each one but USD must print something other than a leading $, which is what the dollar
    // fallback would show.
    void everyListedCurrencyFormatsInItsOwnCurrency()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Invalid currency code")));
        // The list is pinned at 39 entries, so adding or removing a currency means changing this
        // count.
        QCOMPARE(core::i18n::currencies().size(), 39);
        for (const core::i18n::Currency& currency : core::i18n::currencies()) {
            const QString text = core::i18n::formatCurrency(1, settings(currency.code, "en-US"));
            if (currency.code != QLatin1String("USD"))
                QVERIFY2(!text.startsWith(QLatin1Char('$')), qPrintable(currency.code + " gave " + text));
        }
    }
};

QTEST_GUILESS_MAIN(TestCurrencyFormat)
#include "tst_currency_format.moc"

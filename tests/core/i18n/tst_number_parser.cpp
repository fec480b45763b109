/*
 * Checks core::i18n number reading and writing against explicit NumberMarks, given as decimal mark
 * first and group mark second. parseNumber and parseAmount run on the same texts: both apply the
 * same strict grammar, and parseAmount also reports TooLarge past the money bound
 * core::money::kMaxAmount, where parseNumber still gives a Number. isPartialNumber is checked for
 * texts that can still become a number while being typed, numberInputText for text that
 * parseNumber reads back, and numberMarksOf for the marks of a locale or of FormatSettings.
 */
#include "core/i18n/number_parser.h"
#include "core/money/money_bound.h"

#include <QTest>

using core::i18n::NumberMarks;
using core::i18n::NumberText;

// Both types are registered so they can be table columns and QFETCH targets.
Q_DECLARE_METATYPE(NumberText)
Q_DECLARE_METATYPE(NumberMarks)

class TstNumberParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWithTheMarks_data();
    void readsWithTheMarks();
    void partialTexts_data();
    void partialTexts();
    void inputTextReadsBack_data();
    void inputTextReadsBack();
    void marksOfLocalesAndSettings();
};

namespace {

// Mark pairs used by the rows; the French group mark is the narrow no-break space U+202F.
const NumberMarks english{QStringLiteral("."), QStringLiteral(",")};
const NumberMarks german{QStringLiteral(","), QStringLiteral(".")};
const NumberMarks french{QStringLiteral(","), QString(QChar(0x202F))};
const NumberMarks swiss{QStringLiteral("."), QStringLiteral("'")};

} // namespace

void TstNumberParser::readsWithTheMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<NumberMarks>("marks");
    QTest::addColumn<NumberText>("number");
    QTest::addColumn<NumberText>("amount");
    QTest::addColumn<double>("value");

    // Short aliases for the four NumberText states keep each row on one line.
    const auto N = NumberText::Number;
    const auto U = NumberText::Unreadable;
    const auto E = NumberText::Empty;
    const auto L = NumberText::TooLarge;

    // A decimal comma where the marks say "." is refused, never read as 1250 or 1.23.
    QTest::newRow("12,50 in English") << "12,50" << english << U << U << 0.0;
    QTest::newRow("1.234,50 in English") << "1.234,50" << english << U << U << 0.0;
    QTest::newRow("12,50 in German") << "12,50" << german << N << N << 12.5;
    QTest::newRow("1.234,50 in German") << "1.234,50" << german << N << N << 1234.5;
    QTest::newRow("1,234.50 in German") << "1,234.50" << german << U << U << 0.0;
    QTest::newRow("12.5 in German") << "12.5" << german << U << U << 0.0;
    QTest::newRow("1,234.50 in English") << "1,234.50" << english << N << N << 1234.5;
    QTest::newRow("1,234,567 in English") << "1,234,567" << english << N << N << 1234567.0;
    QTest::newRow("1250.5 without groups") << "1250.5" << english << N << N << 1250.5;
    // After a first group of one to three digits every group must have exactly three, so 1,23,456
    // and 1234,567 are both refused.
    QTest::newRow("groups of two") << "1,23,456" << english << U << U << 0.0;
    QTest::newRow("first group of four") << "1234,567" << english << U << U << 0.0;
    // A group mark may not follow the decimal mark or start the text, and only one decimal mark is
    // allowed.
    QTest::newRow("group after the decimal") << "1.234,5" << english << U << U << 0.0;
    QTest::newRow("leading group") << ",123" << english << U << U << 0.0;
    QTest::newRow("two decimal marks") << "1.2.3" << english << U << U << 0.0;
    QTest::newRow("French blanks") << QString::fromUtf8("1\u202F234,5") << french << N << N << 1234.5;
    // With a narrow blank as group mark, a plain typed space is accepted as that mark.
    QTest::newRow("French, typed with a space") << "1 234,5" << french << N << N << 1234.5;
    QTest::newRow("Swiss apostrophe") << "1'234.50" << swiss << N << N << 1234.5;
    // Blanks around the text are trimmed; the Unicode minus sign U+2212 and a plus sign are
    // accepted as signs.
    QTest::newRow("blanks around") << "  42  " << english << N << N << 42.0;
    QTest::newRow("negative") << "-1,000.25" << english << N << N << -1000.25;
    QTest::newRow("unicode minus") << QString::fromUtf8("\u22125") << english << N << N << -5.0;
    QTest::newRow("plus sign") << "+5" << english << N << N << 5.0;
    // Either side of the decimal mark may be empty: .5 reads as 0.5 and 7. reads as 7.
    QTest::newRow("no whole part") << ".5" << english << N << N << 0.5;
    QTest::newRow("trailing decimal mark") << "7." << english << N << N << 7.0;
    // Digits of other scripts are read by their value, so the Arabic-Indic digits one and two give
    // 12.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662") << english << N << N << 12.0;
    // Empty or blank text gives Empty, while a lone sign is Unreadable.
    QTest::newRow("empty") << "" << english << E << E << 0.0;
    QTest::newRow("blank") << "   " << english << E << E << 0.0;
    QTest::newRow("sign alone") << "-" << english << U << U << 0.0;
    // Only digits, signs, blanks and the two marks are allowed: letters, a currency sign, exponent
    // and hex forms, inf and nan are all refused.
    QTest::newRow("letters") << "12abc" << english << U << U << 0.0;
    QTest::newRow("currency sign") << "$12" << english << U << U << 0.0;
    QTest::newRow("exponent") << "1e5" << english << U << U << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << english << U << U << 0.0;
    QTest::newRow("inf") << "inf" << english << U << U << 0.0;
    QTest::newRow("nan") << "nan" << english << U << U << 0.0;
    // 999,999,999,999.99 equals kMaxAmount and is still a Number for both readers; one cent more,
    // or a larger magnitude with either sign, is TooLarge for parseAmount only, while parseNumber
    // still returns its value.
    QTest::newRow("the money bound") << "999,999,999,999.99" << english << N << N << core::money::kMaxAmount;
    QTest::newRow("a cent over the bound") << "1,000,000,000,000" << english << N << L << 1e12;
    QTest::newRow("negative over the bound") << "-1000000000000" << english << N << L << -1e12;
    QTest::newRow("1e17 typed out") << "100000000000000000" << english << N << L << 1e17;
    // 400 nines overflow a double, so even parseNumber reports TooLarge; no value is compared for
    // this row.
    QTest::newRow("too long for a double") << QString(400, QLatin1Char('9')) << english << L << L << 0.0;
}

void TstNumberParser::readsWithTheMarks()
{
    QFETCH(QString, text);
    QFETCH(NumberMarks, marks);
    QFETCH(NumberText, number);
    QFETCH(NumberText, amount);
    QFETCH(double, value);

    const core::i18n::ParsedNumber asNumber = core::i18n::parseNumber(text, marks);
    QCOMPARE(asNumber.state, number);
    // Each reader's value is checked only when that reader's expected state is Number, so rows
    // that are TooLarge as amounts still check parseNumber's value.
    if (number == NumberText::Number)
        QCOMPARE(asNumber.value, value);
    const core::i18n::ParsedNumber asAmount = core::i18n::parseAmount(text, marks);
    QCOMPARE(asAmount.state, amount);
    if (amount == NumberText::Number)
        QCOMPARE(asAmount.value, value);
}

// isPartialNumber, with English marks, is true for prefixes that further typing can still turn
// into a number, and false once the text is a complete number or can no longer become one.
void TstNumberParser::partialTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("partial");

    QTest::newRow("nothing yet") << "" << true;
    QTest::newRow("a sign") << "-" << true;
    QTest::newRow("a decimal mark") << "." << true;
    // 1,23 can still grow into 1,234; 1,23.5 cannot, because the decimal mark has closed a
    // two-digit group.
    QTest::newRow("a group on its way") << "1,23" << true;
    QTest::newRow("after a group mark") << "1," << true;
    QTest::newRow("a short group before the decimal") << "1,23.5" << false;
    QTest::newRow("a letter") << "1a" << false;
    QTest::newRow("a whole number is not partial") << "12" << false;
}

void TstNumberParser::partialTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, partial);
    QCOMPARE(core::i18n::isPartialNumber(text, english), partial);
}

// numberInputText writes a value for editing: no group marks, the given decimal mark, rounded to
// at most the given decimals with trailing zeros dropped, so 1234.5 at two decimals is 1234,5 in
// German.
void TstNumberParser::inputTextReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<NumberMarks>("marks");
    QTest::addColumn<QString>("text");

    QTest::newRow("German comma") << 1234.5 << 2 << german << "1234,5";
    QTest::newRow("English point") << 1234.5 << 2 << english << "1234.5";
    QTest::newRow("whole") << 12.0 << 2 << english << "12";
    QTest::newRow("rounded to the decimals") << 0.3333 << 3 << english << "0.333";
    // Negative zero is written as 0, without a minus.
    QTest::newRow("negative zero") << -0.0 << 2 << english << "0";
    // The largest amount is written out in full with no exponent, so it reads back as a Number.
    QTest::newRow("the bound") << core::money::kMaxAmount << 2 << german << "999999999999,99";
}

void TstNumberParser::inputTextReadsBack()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(NumberMarks, marks);
    QFETCH(QString, text);

    QCOMPARE(core::i18n::numberInputText(value, decimals, marks), text);
    // Each written text must parse back as a Number with the same marks.
    QCOMPARE(core::i18n::parseNumber(text, marks).state, NumberText::Number);
}

void TstNumberParser::marksOfLocalesAndSettings()
{
    // numberMarksOf a QLocale gives that locale's decimal and group marks.
    QCOMPARE(core::i18n::numberMarksOf(QLocale(QStringLiteral("de_DE"))), german);
    QCOMPARE(core::i18n::numberMarksOf(QLocale(QStringLiteral("en_US"))), english);

    core::i18n::FormatSettings settings;
    settings.decimalSeparator = QStringLiteral(",");
    settings.thousandsSeparator = QStringLiteral(".");
    // Marks set in FormatSettings are taken as they are, whatever the locale.
    QCOMPARE(core::i18n::numberMarksOf(settings), german);
    settings.decimalSeparator.clear();
    settings.thousandsSeparator.clear();
    settings.locale = QStringLiteral("de-DE");
    QCOMPARE(core::i18n::numberMarksOf(settings), german); // empty marks are the locale's own
}

QTEST_GUILESS_MAIN(TstNumberParser)
#include "tst_number_parser.moc"

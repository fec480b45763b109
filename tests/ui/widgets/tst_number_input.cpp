/*
 * Data-driven Qt Test cases for reading typed numbers under NumberMarks: the ledger amount reader
 * checked against ui::widgets::typedAmount, a QLineEdit turned into an amount input, and
 * AmountSpinBox. Each test sets the marks with setInputMarks before reading or building anything.
 * cleanup resets them to nullopt, so one row's marks cannot reach the next test. Each row pairs a
 * set of marks with typed text and the expected reading or display.
 */
#include "core/money/money_bound.h"
#include "ui/money/ledger_session.h"
#include "ui/widgets/number_input.h"

#include <QLineEdit>
#include <QTest>

using core::i18n::NumberMarks;

// Registers NumberMarks as a metatype so it can be a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(NumberMarks)

// Typed amounts and quantities are read with the user's marks by one parser: the ledger screens' amount
// reader, line edits with the number validator and the amount spin box all agree, and none of them guesses.
class TstNumberInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ui::widgets::setInputMarks(std::nullopt); }

    void ledgerAmounts_data();
    void ledgerAmounts();
    void lineEditRefusesKeystrokes_data();
    void lineEditRefusesKeystrokes();
    void spinBoxFollowsTheMarks_data();
    void spinBoxFollowsTheMarks();
};

namespace {

// The first mark is the decimal one and the second the group one, as the rows show: english reads
// "1,250.50" as 1250.5 and german reads "1.234,50" as 1234.5.
const NumberMarks english{QStringLiteral("."), QStringLiteral(",")};
const NumberMarks german{QStringLiteral(","), QStringLiteral(".")};

} // namespace

void TstNumberInput::ledgerAmounts_data()
{
    QTest::addColumn<NumberMarks>("marks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("amount");

    // The ledger screens used to drop every comma: "12,50" was 1250.00 and "1.234,50" was 1.23.
    QTest::newRow("12,50 with a decimal point is refused") << english << "12,50" << false << 0.0;
    QTest::newRow("1.234,50 with a decimal point is refused") << english << "1.234,50" << false << 0.0;
    QTest::newRow("12,50 with a decimal comma") << german << "12,50" << true << 12.5;
    QTest::newRow("1.234,50 with a decimal comma") << german << "1.234,50" << true << 1234.5;
    QTest::newRow("1,250.50 with a decimal point") << english << "1,250.50" << true << 1250.5;
    // 1000000000000 is one more than 999999999999, the largest value the spin box rows reach, so
    // it is refused instead of clamped.
    QTest::newRow("beyond the bound") << english << "1000000000000" << false << 0.0;
    QTest::newRow("garbage") << english << "12 dollars" << false << 0.0;
    QTest::newRow("empty") << english << "" << false << 0.0;
}

void TstNumberInput::ledgerAmounts()
{
    QFETCH(NumberMarks, marks);
    QFETCH(QString, typed);
    QFETCH(bool, read);
    QFETCH(double, amount);

    ui::widgets::setInputMarks(marks);
    const std::optional<double> value = ui::money::typedAmount(typed);
    QCOMPARE(value.has_value(), read);
    // The amount is checked only when read; a refused input has no value to compare.
    if (read)
        QCOMPARE(*value, amount);
    // Both readers must give the same optional, refusals included.
    QCOMPARE(ui::widgets::typedAmount(typed), value);
}

void TstNumberInput::lineEditRefusesKeystrokes_data()
{
    QTest::addColumn<NumberMarks>("marks");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("acceptable");

    // The validator drops each rejected key, so "12a.5x" leaves only "12.5".
    QTest::newRow("letters are not taken") << english << "12a.5x"
                                           << "12.5" << true;
    // With a decimal comma the second comma is dropped: "1,2,3" shows "1,23".
    QTest::newRow("a second decimal mark is not taken") << german << "1,2,3"
                                                        << "1,23" << true;
    // Thirteen nines are typed; the thirteenth is refused, leaving twelve.
    QTest::newRow("a digit past the bound is not taken") << english << "9999999999999"
                                                         << "999999999999" << true;
    // The comma is kept as a possible group mark, but "12,5" is not yet a complete number, so it
    // shows without being acceptable.
    QTest::newRow("a comma on its way to a group") << english << "12,5"
                                                   << "12,5" << false;
}

void TstNumberInput::lineEditRefusesKeystrokes()
{
    QFETCH(NumberMarks, marks);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(bool, acceptable);

    ui::widgets::setInputMarks(marks);
    QLineEdit edit;
    ui::widgets::makeAmountInput(&edit);
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.hasAcceptableInput(), acceptable);
}

void TstNumberInput::spinBoxFollowsTheMarks_data()
{
    QTest::addColumn<NumberMarks>("marks");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("decimal comma") << german << "12,5" << 12.5 << "12,50";
    QTest::newRow("decimal point") << english << "12.5" << 12.5 << "12.50";
    // "12.5" is no number with a decimal comma: the box keeps the last number typed, 12.
    QTest::newRow("a point is not read as a comma") << german << "12.5" << 12.0 << "12,00";
    // Fourteen nines are typed and the box stops at twelve, its maximum.
    QTest::newRow("stops at the bound") << english << "99999999999999" << 999999999999.0 << "999999999999.00";
}

void TstNumberInput::spinBoxFollowsTheMarks()
{
    QFETCH(NumberMarks, marks);
    QFETCH(QString, keys);
    QFETCH(double, value);
    QFETCH(QString, text);

    ui::widgets::setInputMarks(marks);
    ui::widgets::AmountSpinBox box;
    QCOMPARE(box.maximum(), core::money::kMaxAmount);
    // Selecting everything first lets the typed keys replace the box's starting text.
    box.selectAll();
    QTest::keyClicks(&box, keys);
    // Commits the typed text to the value before value() and text() are read.
    box.interpretText();
    QCOMPARE(box.value(), value);
    QCOMPARE(box.text(), text);
}

QTEST_MAIN(TstNumberInput)
#include "tst_number_input.moc"

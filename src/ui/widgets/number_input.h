#pragma once

#include "core/i18n/number_parser.h"

#include <QDoubleSpinBox>
#include <QValidator>
#include <optional>

class QLineEdit;

namespace core::data {
class Adapter;
}

namespace ui::widgets {

// Every number a person types (amounts, quantities, prices, rates) is read here, with one parser
// (core::i18n::parseNumber) and the user's marks. Text it cannot read is refused, never guessed.

// The marks typed numbers are read with: the user's once set, else the application locale's.
core::i18n::NumberMarks inputMarks();

// Sets the user's marks (from the formatting preferences); nothing goes back to the application locale's.
void setInputMarks(std::optional<core::i18n::NumberMarks> marks);

// A typed number; nothing when the text is empty or not a number in the input marks.
std::optional<double> typedNumber(const QString& text);

// A typed amount of money; nothing when the text is empty, not a number in the input marks, or beyond
// core::money::kMaxAmount either way.
std::optional<double> typedAmount(const QString& text);

// The text an input shows for `value` to be edited: the input marks' decimal mark, no group marks, at
// most `decimals` decimals. typedNumber() reads it back.
QString inputText(double value, int decimals = 2);

// As inputText(), with exactly `decimals` decimals ("12.50"): how an amount input is filled.
QString fixedInputText(double value, int decimals = 2);

// The decimals an amount input of the business takes: those of its currency's minor unit (2 when the
// settings cannot be read).
int moneyDecimals(core::data::Adapter& adapter, const QString& organisationId);

// Checks a line edit's text as it is typed: a keystroke that makes the text unreadable (a letter, a
// second decimal mark) or, for amounts, larger than the money bound is refused; a text on its way to a
// number ("-", "12,") is let through, and the screen refuses it on saving when it stays so.
class NumberValidator : public QValidator
{
    Q_OBJECT

public:
    enum class Kind { Amount, Number };

    explicit NumberValidator(Kind kind, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    Kind m_kind;
};

// Makes `edit` an amount input: NumberValidator for amounts.
void makeAmountInput(QLineEdit* edit);

// Makes `edit` a quantity or other number input: NumberValidator for numbers.
void makeNumberInput(QLineEdit* edit);

// A spin box for amounts: reads and writes its text with the input marks through the one parser, and
// takes nothing above core::money::kMaxAmount (its range starts as 0 to that bound).
class AmountSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit AmountSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

private:
    QString bare(const QString& text) const; // without prefix and suffix
};

} // namespace ui::widgets

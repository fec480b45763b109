/*
 * Reads and writes every typed number with one set of marks: a process-wide optional holds the
 * user's marks, and inputMarks falls back to the application locale's while it is empty. The free
 * functions parse or format with those marks. NumberValidator and AmountSpinBox both go through
 * the shared check, which maps the parser's verdict onto QValidator states, so a line edit and a
 * spin box accept the same texts. AmountSpinBox strips its prefix and suffix before any parsing
 * and clamps into its range when turning text into a value.
 */
#include "number_input.h"

#include "core/money/business_minor_unit.h"
#include "core/money/money_bound.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>

namespace ui::widgets {

namespace {

// A function-local static, created on first use and empty until setInputMarks stores marks.
std::optional<core::i18n::NumberMarks>& userMarks()
{
    static std::optional<core::i18n::NumberMarks> marks;
    return marks;
}

// A number above maximum is Invalid, so the keystroke is refused. One below minimum is only
// Intermediate because more typing can raise it: with minimum 5, typing "1" on the way to "12"
// must pass. Unreadable text still passes as Intermediate when isPartialNumber says it can become
// a number, such as a lone minus.
QValidator::State check(const QString& input, bool amount, double minimum, double maximum)
{
    const core::i18n::NumberMarks marks = inputMarks();
    const core::i18n::ParsedNumber parsed =
        amount ? core::i18n::parseAmount(input, marks) : core::i18n::parseNumber(input, marks);
    switch (parsed.state) {
    case core::i18n::NumberText::Number:
        if (parsed.value > maximum)
            return QValidator::Invalid;
        return parsed.value < minimum ? QValidator::Intermediate : QValidator::Acceptable;
    case core::i18n::NumberText::Empty:
        return QValidator::Intermediate;
    case core::i18n::NumberText::TooLarge:
        return QValidator::Invalid;
    case core::i18n::NumberText::Unreadable:
        break;
    }
    return core::i18n::isPartialNumber(input, marks) ? QValidator::Intermediate : QValidator::Invalid;
}

} // namespace

core::i18n::NumberMarks inputMarks()
{
    // The locale is looked up on every call, so a later setInputMarks or locale change shows at
    // the next parse.
    return userMarks() ? *userMarks() : core::i18n::numberMarksOf(QLocale());
}

void setInputMarks(std::optional<core::i18n::NumberMarks> marks)
{
    userMarks() = std::move(marks);
}

std::optional<double> typedNumber(const QString& text)
{
    const core::i18n::ParsedNumber parsed = core::i18n::parseNumber(text, inputMarks());
    return parsed ? std::optional<double>(parsed.value) : std::nullopt;
}

std::optional<double> typedAmount(const QString& text)
{
    const core::i18n::ParsedNumber parsed = core::i18n::parseAmount(text, inputMarks());
    return parsed ? std::optional<double>(parsed.value) : std::nullopt;
}

QString inputText(double value, int decimals)
{
    return core::i18n::numberInputText(value, decimals, inputMarks());
}

QString fixedInputText(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    // A zero of either sign is written from a literal 0.0, so a negative zero never carries a
    // minus, and negative decimals count as 0. With value 12.5 and decimals 2 this gives "12.50"
    // before the mark swap.
    QString text = QString::number(value == 0 ? 0.0 : value, 'f', std::max(0, decimals));
    // QString::number always writes a dot, so the dot is swapped for the input decimal mark and
    // the text parses back with the same marks.
    return text.replace(QLatin1Char('.'), inputMarks().decimal);
}

int moneyDecimals(core::data::Adapter& adapter, const QString& organisationId)
{
    const core::Result<core::money::MinorUnit> unit = core::money::businessMinorUnit(adapter, organisationId);
    // When the business's minor unit cannot be read, a default-constructed MinorUnit supplies the
    // digits.
    return unit ? unit->digits : core::money::MinorUnit{}.digits;
}

NumberValidator::NumberValidator(Kind kind, QObject* parent) : QValidator(parent), m_kind(kind) {}

QValidator::State NumberValidator::validate(QString& input, int&) const
{
    // A free-typing validator has no range of its own, so the widest finite doubles are passed and
    // only the parser's TooLarge verdict can refuse a size.
    const double unbounded = std::numeric_limits<double>::max();
    return check(input, m_kind == Kind::Amount, -unbounded, unbounded);
}

void makeAmountInput(QLineEdit* edit)
{
    // The edit is the validator's parent, so the validator is deleted with it.
    edit->setValidator(new NumberValidator(NumberValidator::Kind::Amount, edit));
}

void makeNumberInput(QLineEdit* edit)
{
    edit->setValidator(new NumberValidator(NumberValidator::Kind::Number, edit));
}

AmountSpinBox::AmountSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(0, core::money::kMaxAmount);
    setGroupSeparatorShown(false);
}

// Prefix and suffix are removed only where they actually sit at the ends, then spaces are trimmed;
// with prefix "$", the text "$ 12.50" becomes "12.50".
QString AmountSpinBox::bare(const QString& text) const
{
    QString inner = text;
    if (!prefix().isEmpty() && inner.startsWith(prefix()))
        inner.remove(0, prefix().size());
    if (!suffix().isEmpty() && inner.endsWith(suffix()))
        inner.chop(suffix().size());
    return inner.trimmed();
}

QValidator::State AmountSpinBox::validate(QString& input, int&) const
{
    const QString inner = bare(input);
    // The box's own range bounds the check, so a value above maximum() is refused as it is typed.
    const QValidator::State state = check(inner, true, minimum(), maximum());
    if (state != QValidator::Acceptable)
        return state;
    // More decimals than the box keeps are refused rather than silently dropped.
    const core::i18n::NumberMarks marks = inputMarks();
    const qsizetype decimalAt = inner.indexOf(marks.decimal);
    // Counts the characters after the decimal mark. With decimals() 2 and a comma mark, "12,345"
    // leaves 3 and is refused.
    if (decimalAt >= 0 && inner.size() - decimalAt - marks.decimal.size() > decimals())
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

double AmountSpinBox::valueFromText(const QString& text) const
{
    const core::i18n::ParsedNumber parsed = core::i18n::parseAmount(bare(text), inputMarks());
    // Unreadable text keeps the current value instead of becoming 0; readable text is clamped into
    // the range.
    return parsed ? std::clamp(parsed.value, minimum(), maximum()) : value();
}

QString AmountSpinBox::textFromValue(double value) const
{
    // Exactly decimals() decimals and no group marks, so whatever the box shows parses back
    // through valueFromText.
    return fixedInputText(value, decimals());
}

void AmountSpinBox::fixup(QString& input) const
{
    const core::i18n::ParsedNumber parsed = core::i18n::parseAmount(bare(input), inputMarks());
    // Only readable text is rewritten: it is clamped, padded to the box's decimals, and given back
    // its prefix and suffix. Anything else is left as it was.
    if (parsed)
        input = prefix() + textFromValue(std::clamp(parsed.value, minimum(), maximum())) + suffix();
}

} // namespace ui::widgets

#include "number_parser.h"

#include "core/money/money_bound.h"

#include <cmath>
#include <optional>

namespace core::i18n {

namespace {

bool isBlankMark(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Whether the text at `pos` starts with `mark`; a blank mark matches any of the usual blanks.
qsizetype markAt(const QString& text, qsizetype pos, const QString& mark)
{
    if (mark.isEmpty() || pos >= text.size())
        return 0;
    if (mark.size() == 1 && isBlankMark(mark.at(0)))
        return isBlankMark(text.at(pos)) ? 1 : 0;
    return QStringView(text).mid(pos).startsWith(mark) ? mark.size() : 0;
}

// The value of a digit of any script (Arabic-Indic digits included), or -1.
int digitOf(QChar c)
{
    const int value = c.digitValue();
    return c.isDigit() && value >= 0 && value <= 9 ? value : -1;
}

// How far a text got: the number in plain C form ("-1234.5") when it is one; `partial` says whether what
// is there could still become one by typing more.
struct Scan
{
    std::optional<QString> plain;
    bool partial = false;
};

Scan scan(const QString& typed, const NumberMarks& marks)
{
    const QString text = typed.trimmed();
    const QString group = marks.group == marks.decimal ? QString() : marks.group;
    Scan result;
    QString plain;
    qsizetype pos = 0;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('-') || text.at(pos) == QChar(0x2212) ||
                              text.at(pos) == QLatin1Char('+'))) {
        if (text.at(pos) != QLatin1Char('+'))
            plain += QLatin1Char('-');
        ++pos;
    }

    // Whole part, with its groups.
    qsizetype digits = 0;    // in the whole part
    qsizetype groupSize = 0; // digits since the last group mark (or the start)
    bool grouped = false;
    bool groupPending = false; // a group mark with no digit after it yet
    while (pos < text.size()) {
        const int digit = digitOf(text.at(pos));
        if (digit >= 0) {
            plain += QLatin1Char(char('0' + digit));
            ++digits;
            ++groupSize;
            groupPending = false;
            if (grouped && groupSize > 3)
                return result; // "1,2345"
            ++pos;
            continue;
        }
        const qsizetype groupLength = markAt(text, pos, group);
        if (groupLength == 0)
            break;
        if (groupPending || groupSize == 0 || (grouped ? groupSize != 3 : groupSize > 3))
            return result; // ",1", "1,,2", "1,23,456", "1234,567"
        grouped = true;
        groupPending = true;
        groupSize = 0;
        pos += groupLength;
    }
    const bool groupsComplete = !grouped || (!groupPending && groupSize == 3);

    // Fraction.
    qsizetype fractionDigits = 0;
    bool hasDecimal = false;
    if (const qsizetype decimalLength = markAt(text, pos, marks.decimal); decimalLength > 0) {
        hasDecimal = true;
        pos += decimalLength;
        plain += QLatin1Char('.');
        while (pos < text.size() && digitOf(text.at(pos)) >= 0) {
            plain += QLatin1Char(char('0' + digitOf(text.at(pos))));
            ++fractionDigits;
            ++pos;
        }
    }

    if (pos != text.size())
        return result; // something else follows: a letter, an exponent, a second decimal mark
    const bool anyDigit = digits + fractionDigits > 0;
    if (!groupsComplete) {
        // "1,23" can still become "1,234"; with a decimal mark after it, it never can.
        result.partial = !hasDecimal;
        return result;
    }
    if (!anyDigit) {
        result.partial = true; // "", "-", ".", "-."
        return result;
    }
    result.plain = plain;
    return result;
}

} // namespace

NumberMarks numberMarksOf(const QLocale& locale)
{
    return {locale.decimalPoint(), locale.groupSeparator()};
}

NumberMarks numberMarksOf(const FormatSettings& settings)
{
    const NumberMarks own = numberMarksOf(QLocale(settings.locale));
    return {settings.decimalSeparator.isEmpty() ? own.decimal : settings.decimalSeparator,
            settings.thousandsSeparator.isEmpty() ? own.group : settings.thousandsSeparator};
}

ParsedNumber parseNumber(const QString& text, const NumberMarks& marks)
{
    if (text.trimmed().isEmpty())
        return {NumberText::Empty, 0};
    const Scan scanned = scan(text, marks);
    if (!scanned.plain)
        return {NumberText::Unreadable, 0};
    bool ok = false;
    const double value = QLocale::c().toDouble(*scanned.plain, &ok);
    if (!ok || !std::isfinite(value))
        return {NumberText::TooLarge, 0}; // only a number too long for a double fails here
    return {NumberText::Number, value == 0 ? 0.0 : value};
}

ParsedNumber parseAmount(const QString& text, const NumberMarks& marks)
{
    ParsedNumber parsed = parseNumber(text, marks);
    if (parsed.ok() && !money::withinMoneyBound(parsed.value))
        return {NumberText::TooLarge, 0};
    return parsed;
}

bool isPartialNumber(const QString& text, const NumberMarks& marks)
{
    return scan(text, marks).partial;
}

QString numberInputText(double value, int decimals, const NumberMarks& marks)
{
    if (!std::isfinite(value))
        return {};
    QString text = QString::number(value, 'f', std::max(0, decimals));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    text.replace(QLatin1Char('.'), marks.decimal);
    return text;
}

} // namespace core::i18n

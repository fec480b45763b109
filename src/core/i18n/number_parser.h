#pragma once

#include "core/i18n/format_settings.h"

#include <QLocale>
#include <QString>

namespace core::i18n {

// The marks a person types numbers with: the decimal mark and the group (thousands) mark.
struct NumberMarks
{
    QString decimal = QStringLiteral(".");
    QString group = QStringLiteral(",");

    friend bool operator==(const NumberMarks&, const NumberMarks&) = default;
};

// The marks of a locale ("1.234,5" in German, "1,234.5" in English).
NumberMarks numberMarksOf(const QLocale& locale);

// The user's marks from the formatting settings; a mark left empty is the settings locale's own.
NumberMarks numberMarksOf(const FormatSettings& settings);

// What a typed text holds.
enum class NumberText {
    Number,     // a number, in `value`
    Empty,      // nothing but blanks
    Unreadable, // not a number in the marks given
    TooLarge,   // a number beyond what the field takes (an amount beyond money::kMaxAmount)
};

struct ParsedNumber
{
    NumberText state = NumberText::Empty;
    double value = 0;

    bool ok() const { return state == NumberText::Number; }
    explicit operator bool() const { return ok(); }
};

// Reads a typed number with the given marks: an optional sign, digits, group marks only between groups of
// exactly three digits (the first group one to three digits), then optionally the decimal mark and the
// fraction digits. Blanks around the text are ignored; when the group mark is a blank, any of the usual
// blanks (space, no-break space, narrow no-break space) is taken for it. With "." and ",": "1,234.50" is
// 1234.5, "12,50" and "1.234,50" are Unreadable; with "," and ".": "12,50" is 12.5 and "1.234,50" 1234.5.
// Exponents, hexadecimal, "inf", "nan" and anything else are Unreadable: a text is never guessed at.
ParsedNumber parseNumber(const QString& text, const NumberMarks& marks);

// parseNumber() for money: a number beyond money::kMaxAmount either way is TooLarge.
ParsedNumber parseAmount(const QString& text, const NumberMarks& marks);

// Whether `text` could still become a number by typing more (a sign alone, a trailing mark), for input
// validators; a text parseNumber() reads is not partial.
bool isPartialNumber(const QString& text, const NumberMarks& marks);

// The text an input shows for `value` to be edited: the decimal mark of `marks`, no group marks, at most
// `decimals` decimals with trailing zeros dropped. parseNumber() reads it back.
QString numberInputText(double value, int decimals, const NumberMarks& marks);

} // namespace core::i18n

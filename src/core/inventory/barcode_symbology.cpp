/*
 * symbologyFor tries the GTIN check first and falls back to the Code 128 test only when that check
 * fails or the length is not 8, 12 or 13. symbologyName turns the result into display text.
 */
#include "barcode_symbology.h"

namespace core::inventory {

namespace {

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool printableAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

bool hasValidGtinCheckDigit(const QString& digits)
{
    if (digits.size() < 2 || !allDigits(digits))
        return false;
    // Example: for "96385074" the sum is 7x3 + 0x1 + 5x3 + 8x1 + 3x3 + 6x1 + 9x3 = 86, and (10 -
    // 6) % 10 = 4 matches the last digit.
    int sum = 0;
    // From the digit left of the check digit leftwards, weights 3, 1, 3, ...
    for (qsizetype i = digits.size() - 2, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += int(digits.at(i).unicode() - u'0') * int(weight);
    // The outer % 10 turns a sum that is already a multiple of 10 into check digit 0 rather than
    // 10.
    const int check = (10 - sum % 10) % 10;
    return check == int(digits.back().unicode() - u'0');
}

BarcodeSymbology symbologyFor(const QString& code)
{
    const QString text = code.trimmed();
    if (text.isEmpty())
        return BarcodeSymbology::None;
    if (hasValidGtinCheckDigit(text)) {
        switch (text.size()) {
        case 13:
            return BarcodeSymbology::Ean13;
        case 8:
            return BarcodeSymbology::Ean8;
        case 12:
            return BarcodeSymbology::UpcA;
        // A correct check digit at any other length, such as 14 digits, still goes on to the Code
        // 128 test.
        default:
            break;
        }
    }
    if (text.size() <= kMaxCode128Length && printableAscii(text))
        return BarcodeSymbology::Code128;
    return BarcodeSymbology::None;
}

QString symbologyName(BarcodeSymbology symbology)
{
    switch (symbology) {
    case BarcodeSymbology::Ean13:
        return QStringLiteral("EAN-13");
    case BarcodeSymbology::Ean8:
        return QStringLiteral("EAN-8");
    case BarcodeSymbology::UpcA:
        return QStringLiteral("UPC-A");
    case BarcodeSymbology::Code128:
        return QStringLiteral("Code 128");
    case BarcodeSymbology::None:
        break;
    }
    return {};
}

} // namespace core::inventory

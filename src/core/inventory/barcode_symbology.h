#pragma once

#include <QString>

namespace core::inventory {

// The barcode a code is printed as. A retail number whose check digit is right prints as the retail
// symbol of its length; anything else that a scanner can type back (printable ASCII) prints as Code 128,
// so a mistyped retail number still prints and still scans as what is stored.
enum class BarcodeSymbology {
    None,    // cannot be printed as a barcode (empty, too long, or a character a scanner cannot type)
    Ean13,   // 13 digits, check digit right
    Ean8,    // 8 digits, check digit right
    UpcA,    // 12 digits, check digit right
    Code128, // 1 to kMaxCode128Length printable ASCII characters
};

inline constexpr int kMaxCode128Length = 48;

// True when `digits` is all ASCII digits, at least two of them, and its last digit is the GTIN check
// digit of the others (weights 3 and 1 from the right, as EAN-8, UPC-A and EAN-13 use).
bool hasValidGtinCheckDigit(const QString& digits);

// The symbology `code` prints as, taken after trimming blanks at both ends: EAN-13, EAN-8 or UPC-A for
// 13, 8 or 12 digits with a right check digit; else Code 128 when every character is printable ASCII
// (space to tilde) and there are at most kMaxCode128Length of them; else None.
BarcodeSymbology symbologyFor(const QString& code);

// "EAN-13", "EAN-8", "UPC-A", "Code 128", or empty for None: the symbology's usual name.
QString symbologyName(BarcodeSymbology symbology);

} // namespace core::inventory

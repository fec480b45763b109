#pragma once

#include <QString>

namespace core::money {

// What an account number field holds for an account type: its label key and whether it reads as IBAN.
// The label keys are catalog keys of the cashbank namespace.
QString accountNumberLabelKey(const QString& accountType, const QString& value);

// Checks an account number for an account type ("savings", "checking", "credit", "loan", "other") and
// answers the catalog key of what is wrong with it, or an empty string when it passes. Spaces are ignored;
// for account and card numbers hyphens too.
//
// - savings, checking: a value starting with two letters is an IBAN: 15 to 34 characters, two letters then
//   letters and digits. Anything else is an account number of 8 to 20 digits.
// - credit: a card number of 13 to 19 digits passing the Luhn check.
// - loan: at least 5 characters.
// - other: at least 3 characters; an IBAN as above, a phone number ("+" optional, then 10 to 15 digits),
//   or letters, digits and @ . _ - .
QString checkAccountNumber(const QString& accountType, const QString& value);

// The Luhn check of a string of digits.
bool passesLuhn(const QString& digits);

} // namespace core::money

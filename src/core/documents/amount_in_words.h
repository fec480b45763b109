#pragma once

#include <QString>

namespace core::documents {

// A total in English words with the Indian grouping (crore, lakh, thousand, hundred): the whole units, a
// blank and the currency's major word, then " and " with the hundredths and the minor word when there are
// any, then " Only". USD Dollars/Cents, PKR Rupees/Paisa, INR Rupees/Paise, EUR Euros/Cents, GBP
// Pounds/Pence, any other currency Dollars/Cents. The sign is ignored; 0 reads "Zero Dollars Only".
// 1,234,567.5 USD reads "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Dollars and Fifty Cents
// Only". Amounts of a thousand crore and more go on in crores ("One Thousand Crore").
QString amountInWords(double amount, const QString& currency);

} // namespace core::documents

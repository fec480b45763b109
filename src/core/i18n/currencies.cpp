/*
 * Holds the fixed list of currencies the company may choose, each with its code, the symbol shown
 * beside amounts and its English name, and looks up a symbol by code. The list is a function-local
 * static built once on first use and shared read-only afterwards. Symbol lookup is a linear scan
 * in list order, ignoring case, with "$" for any code not listed.
 */
#include "currencies.h"

namespace core::i18n {

// The order here is the order the picker shows, US Dollar first; the header states the count, so
// adding or removing an entry changes that number too.
const QList<Currency>& currencies()
{
    // Symbols are not unique: USD and MXN both use "$", and SEK, NOK and DKK all use "kr". Many
    // entries simply repeat the code, so a symbol cannot be mapped back to a single currency.
    static const QList<Currency> list = {
        {QStringLiteral("USD"), QStringLiteral("$"), QStringLiteral("US Dollar")},
        {QStringLiteral("EUR"), QStringLiteral("EUR"), QStringLiteral("Euro")},
        {QStringLiteral("GBP"), QStringLiteral("GBP"), QStringLiteral("British Pound")},
        {QStringLiteral("PKR"), QStringLiteral("Rs"), QStringLiteral("Pakistani Rupee")},
        {QStringLiteral("INR"), QStringLiteral("INR"), QStringLiteral("Indian Rupee")},
        {QStringLiteral("AED"), QStringLiteral("AED"), QStringLiteral("UAE Dirham")},
        {QStringLiteral("SAR"), QStringLiteral("SAR"), QStringLiteral("Saudi Riyal")},
        {QStringLiteral("QAR"), QStringLiteral("QAR"), QStringLiteral("Qatari Riyal")},
        {QStringLiteral("KWD"), QStringLiteral("KWD"), QStringLiteral("Kuwaiti Dinar")},
        {QStringLiteral("BHD"), QStringLiteral("BHD"), QStringLiteral("Bahraini Dinar")},
        {QStringLiteral("OMR"), QStringLiteral("OMR"), QStringLiteral("Omani Rial")},
        {QStringLiteral("CAD"), QStringLiteral("C$"), QStringLiteral("Canadian Dollar")},
        {QStringLiteral("AUD"), QStringLiteral("A$"), QStringLiteral("Australian Dollar")},
        {QStringLiteral("NZD"), QStringLiteral("NZ$"), QStringLiteral("New Zealand Dollar")},
        {QStringLiteral("JPY"), QStringLiteral("JPY"), QStringLiteral("Japanese Yen")},
        {QStringLiteral("CNY"), QStringLiteral("CNY"), QStringLiteral("Chinese Yuan")},
        {QStringLiteral("HKD"), QStringLiteral("HK$"), QStringLiteral("Hong Kong Dollar")},
        {QStringLiteral("SGD"), QStringLiteral("S$"), QStringLiteral("Singapore Dollar")},
        {QStringLiteral("MYR"), QStringLiteral("RM"), QStringLiteral("Malaysian Ringgit")},
        {QStringLiteral("IDR"), QStringLiteral("Rp"), QStringLiteral("Indonesian Rupiah")},
        {QStringLiteral("THB"), QStringLiteral("THB"), QStringLiteral("Thai Baht")},
        {QStringLiteral("PHP"), QStringLiteral("PHP"), QStringLiteral("Philippine Peso")},
        {QStringLiteral("VND"), QStringLiteral("VND"), QStringLiteral("Vietnamese Dong")},
        {QStringLiteral("BDT"), QStringLiteral("BDT"), QStringLiteral("Bangladeshi Taka")},
        {QStringLiteral("LKR"), QStringLiteral("LKR"), QStringLiteral("Sri Lankan Rupee")},
        {QStringLiteral("NPR"), QStringLiteral("NPR"), QStringLiteral("Nepalese Rupee")},
        {QStringLiteral("CHF"), QStringLiteral("Fr"), QStringLiteral("Swiss Franc")},
        {QStringLiteral("SEK"), QStringLiteral("kr"), QStringLiteral("Swedish Krona")},
        {QStringLiteral("NOK"), QStringLiteral("kr"), QStringLiteral("Norwegian Krone")},
        {QStringLiteral("DKK"), QStringLiteral("kr"), QStringLiteral("Danish Krone")},
        {QStringLiteral("PLN"), QStringLiteral("PLN"), QStringLiteral("Polish Zloty")},
        {QStringLiteral("TRY"), QStringLiteral("TRY"), QStringLiteral("Turkish Lira")},
        {QStringLiteral("ZAR"), QStringLiteral("R"), QStringLiteral("South African Rand")},
        {QStringLiteral("EGP"), QStringLiteral("EGP"), QStringLiteral("Egyptian Pound")},
        {QStringLiteral("NGN"), QStringLiteral("NGN"), QStringLiteral("Nigerian Naira")},
        {QStringLiteral("KES"), QStringLiteral("KES"), QStringLiteral("Kenyan Shilling")},
        {QStringLiteral("BRL"), QStringLiteral("R$"), QStringLiteral("Brazilian Real")},
        {QStringLiteral("MXN"), QStringLiteral("$"), QStringLiteral("Mexican Peso")},
        {QStringLiteral("ARS"), QStringLiteral("ARS"), QStringLiteral("Argentine Peso")},
    };
    return list;
}

// Callers can pass a view in any case, such as "pkr" or "PKR"; no copy of the code is made for the
// comparison.
QString currencySymbol(QStringView code)
{
    for (const Currency& currency : currencies()) {
        // Codes in the list are distinct, so the first match is the only one.
        if (code.compare(currency.code, Qt::CaseInsensitive) == 0)
            return currency.symbol;
    }
    // An unknown, empty or misspelled code gets the same "$" as US Dollar, so the caller cannot
    // tell it from a real USD.
    return QStringLiteral("$");
}

} // namespace core::i18n

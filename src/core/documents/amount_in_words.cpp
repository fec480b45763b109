/*
 * Spells a money amount in English words with Indian grouping. amountInWords picks the currency
 * words and splits the rounded absolute value into whole units and hundredths. wholeInWords breaks
 * the whole part into crores, lakhs, thousands and a remainder, and belowThousand spells each
 * group below a thousand.
 */
#include "amount_in_words.h"

#include <QStringList>
#include <cmath>

namespace core::documents {

namespace {

const char* const kOnes[] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                             "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                             "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// Indexed by the tens digit; only 2 to 9 are reached, because values below 20 are spelt from
// kOnes.
const char* const kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                             "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// A number below 1,000 in words; empty for 0.
QString belowThousand(qint64 n)
{
    QStringList words;
    if (n >= 100) {
        words << QLatin1String(kOnes[n / 100]) << QStringLiteral("Hundred");
        n %= 100;
    }
    if (n >= 20) {
        words << QLatin1String(kTens[n / 10]);
        n %= 10;
    }
    if (n > 0)
        words << QLatin1String(kOnes[n]);
    return words.join(QLatin1Char(' '));
}

QString wholeInWords(qint64 n)
{
    if (n == 0)
        return QStringLiteral("Zero");
    QStringList words;
    // Crores recurse, so a crore count above 99 is itself spelt with lakhs and thousands:
    // 10,000,000,000 gives wholeInWords(1000) = "One Thousand", then "Crore".
    const qint64 crores = n / 10000000;
    if (crores > 0)
        words << wholeInWords(crores) << QStringLiteral("Crore");
    n %= 10000000;
    const struct
    {
        qint64 size;
        const char* name;
    } groups[] = {{100000, "Lakh"}, {1000, "Thousand"}};
    for (const auto& group : groups) {
        if (n >= group.size) {
            // Each quotient here is below 100: n is under one crore when lakhs are taken and under
            // one lakh when thousands are taken.
            words << belowThousand(n / group.size) << QLatin1String(group.name);
            n %= group.size;
        }
    }
    if (n > 0)
        words << belowThousand(n);
    return words.join(QLatin1Char(' '));
}

} // namespace

QString amountInWords(double amount, const QString& currency)
{
    QString major = QStringLiteral("Dollars");
    QString minor = QStringLiteral("Cents");
    if (currency == QLatin1String("PKR")) {
        major = QStringLiteral("Rupees");
        minor = QStringLiteral("Paisa");
    } else if (currency == QLatin1String("INR")) {
        major = QStringLiteral("Rupees");
        minor = QStringLiteral("Paise");
    } else if (currency == QLatin1String("EUR")) {
        major = QStringLiteral("Euros");
    } else if (currency == QLatin1String("GBP")) {
        major = QStringLiteral("Pounds");
        minor = QStringLiteral("Pence");
    }
    const double value = std::isfinite(amount) ? std::fabs(amount) : 0.0;
    // Rounding to hundredths as one integer carries into the whole part: 12.999 becomes 1300,
    // which is 13 with no hundredths.
    qint64 hundredths = std::llround(value * 100.0);
    const qint64 whole = hundredths / 100;
    hundredths %= 100;
    QString text = wholeInWords(whole) + QLatin1Char(' ') + major;
    if (hundredths > 0)
        text += QStringLiteral(" and ") + wholeInWords(hundredths) + QLatin1Char(' ') + minor;
    return text + QStringLiteral(" Only");
}

} // namespace core::documents

/*
 * Checks an account number by account type and returns a translation key for the error, or an
 * empty string when the number passes. Card numbers need 13 to 19 digits and a Luhn checksum,
 * loans need 5 characters, and "other" accepts an IBAN, a phone number or a wallet-like id. Any
 * other type takes an IBAN when two ASCII letters lead, else 8 to 20 digits. accountNumberLabelKey
 * picks the field label by the same rules.
 */
#include "account_number_check.h"

#include <QRegularExpression>

namespace core::money {

namespace {

QString withoutSpaces(QString value)
{
    // \s removes every kind of whitespace, tabs and line breaks included, not only spaces.
    value.remove(QRegularExpression(QStringLiteral("\\s")));
    return value;
}

bool looksLikeIban(const QString& compact)
{
    // The ASCII test keeps values that start with non-Latin letters off the IBAN path.
    return compact.size() >= 2 && compact.at(0).isLetter() && compact.at(1).isLetter() &&
           compact.at(0).unicode() < 128 && compact.at(1).unicode() < 128;
}

bool allDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

QString checkIban(const QString& compact)
{
    // Only the length and the character pattern are checked; the IBAN check digits are not
    // verified.
    if (compact.size() < 15 || compact.size() > 34)
        return QStringLiteral("cashbank:accountNumber.ibanLength");
    static const QRegularExpression iban(QStringLiteral("^[A-Za-z]{2}[A-Za-z0-9]+$"));
    if (!iban.match(compact).hasMatch())
        return QStringLiteral("cashbank:accountNumber.ibanFormat");
    return {};
}

} // namespace

// Doubles every second digit from the right and subtracts 9 from results above 9. Example: "18"
// gives 8 + 2 = 10, which passes; "19" gives 11, which fails.
bool passesLuhn(const QString& digits)
{
    if (digits.isEmpty() || !allDigits(digits))
        return false;
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digits.at(i).digitValue();
        if (twice) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        twice = !twice;
    }
    return sum % 10 == 0;
}

QString accountNumberLabelKey(const QString& accountType, const QString& value)
{
    if (accountType == QLatin1String("credit"))
        return QStringLiteral("cashbank:accountNumber.cardNumber");
    if (accountType == QLatin1String("loan"))
        return QStringLiteral("cashbank:accountNumber.loanAccountNumber");
    if (accountType == QLatin1String("other"))
        return QStringLiteral("cashbank:accountNumber.walletId");
    if (looksLikeIban(withoutSpaces(value)))
        return QStringLiteral("cashbank:accountNumber.iban");
    return QStringLiteral("cashbank:accountNumber.accountNumber");
}

QString checkAccountNumber(const QString& accountType, const QString& value)
{
    const QString compact = withoutSpaces(value);
    if (accountType == QLatin1String("credit")) {
        // Spaces and dashes are both dropped, so "4111-1111 1111-1111" is checked as 16 digits.
        const QString card = QString(compact).remove(QLatin1Char('-'));
        if (card.size() < 13 || card.size() > 19 || !allDigits(card))
            return QStringLiteral("cashbank:accountNumber.cardLength");
        if (!passesLuhn(card))
            return QStringLiteral("cashbank:accountNumber.cardInvalid");
        return {};
    }
    if (accountType == QLatin1String("loan"))
        return compact.size() < 5 ? QStringLiteral("cashbank:accountNumber.loanTooShort") : QString();
    if (accountType == QLatin1String("other")) {
        if (compact.size() < 3)
            return QStringLiteral("cashbank:accountNumber.identifierTooShort");
        // An IBAN-looking value that fails checkIban is still tried against the phone and wallet
        // patterns, and the wallet pattern accepts any letters and digits.
        if (looksLikeIban(compact) && checkIban(compact).isEmpty())
            return {};
        static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{10,15}$"));
        static const QRegularExpression wallet(QStringLiteral("^[A-Za-z0-9@._-]+$"));
        if (phone.match(compact).hasMatch() || wallet.match(compact).hasMatch())
            return {};
        return QStringLiteral("cashbank:accountNumber.otherInvalid");
    }
    // savings, checking (and an unknown type, checked as the default "checking")
    if (looksLikeIban(compact))
        return checkIban(compact);
    // Dashes are removed only after the IBAN test, so "12-345-678" is checked as 8 digits and
    // passes.
    const QString number = QString(compact).remove(QLatin1Char('-'));
    if (number.size() < 8 || number.size() > 20)
        return QStringLiteral("cashbank:accountNumber.accountLength");
    if (!allDigits(number))
        return QStringLiteral("cashbank:accountNumber.accountDigits");
    return {};
}

} // namespace core::money

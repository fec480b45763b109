#include "currency_format.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unicode/formattedvalue.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

Q_LOGGING_CATEGORY(lcMoney, "korvane.i18n.money")

namespace core::i18n {

namespace {

using icu::number::LocalizedNumberFormatter;

constexpr qsizetype kMaxFullLength = 12;
constexpr int kMaxDecimalPlaces = 3;

enum class Style { Full, Compact };

QString fromIcu(const icu::UnicodeString& text)
{
    return QString::fromUtf16(text.getBuffer(), text.length());
}

bool isCurrencyCode(const QString& code)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{3}$"));
    return pattern.match(code).hasMatch();
}

void warnInvalidCurrency(const QString& code)
{
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker guard(&mutex);
    if (reported.contains(code))
        return;
    reported.insert(code);
    qCWarning(lcMoney).noquote() << QStringLiteral("Invalid currency code: ") + code;
}

icu::Locale icuLocale(const QString& tag)
{
    QString normalised = tag.trimmed();
    normalised.replace(QLatin1Char('_'), QLatin1Char('-'));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(normalised.toStdString(), status);
    if (normalised.isEmpty() || U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0')
        return icu::Locale("en", "US");
    return locale;
}

// The formatter for one locale, currency and precision, built on first use and kept; null when ICU
// refuses the combination. LocalizedNumberFormatter is immutable and safe to share across threads.
std::shared_ptr<const LocalizedNumberFormatter> formatter(const QString& localeTag, const QString& currency,
                                                          int decimalPlaces, Style style)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const LocalizedNumberFormatter>> cache;

    const QString key = localeTag + QLatin1Char('|') + currency + QLatin1Char('|') +
                        QString::number(decimalPlaces) + (style == Style::Compact ? "|c" : "|f");
    QMutexLocker guard(&mutex);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    std::shared_ptr<const LocalizedNumberFormatter> made;
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string code = currency.toStdU16String();
    const icu::CurrencyUnit unit(code.c_str(), status);
    if (U_SUCCESS(status)) {
        auto settings = icu::number::NumberFormatter::withLocale(icuLocale(localeTag))
                            .unit(unit)
                            .roundingMode(UNUM_ROUND_HALFUP)
                            .sign(UNUM_SIGN_NEGATIVE);
        if (style == Style::Compact) {
            settings = settings.notation(icu::number::Notation::compactShort())
                           .precision(icu::number::Precision::minMaxFraction(0, 1));
        } else {
            settings = settings.precision(icu::number::Precision::fixedFraction(decimalPlaces));
        }
        made = std::make_shared<const LocalizedNumberFormatter>(std::move(settings));
    }
    cache.insert(key, made);
    return made;
}

// The amount through `f`, with the locale's decimal and group marks replaced as the user asked
// (an empty replacement keeps the locale's mark). Empty when ICU fails.
std::optional<QString> render(const LocalizedNumberFormatter& f, double amount, const QString& decimalMark,
                              const QString& groupMark)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted =
        f.formatDouble(std::isfinite(amount) ? amount : 0.0, status);
    const QString text = fromIcu(formatted.toString(status));
    if (U_FAILURE(status))
        return std::nullopt;

    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    icu::ConstrainedFieldPosition position;
    position.constrainCategory(UFIELD_CATEGORY_NUMBER);
    while (formatted.nextPosition(position, status) && U_SUCCESS(status)) {
        const int32_t field = position.getField();
        const QString* replacement = field == UNUM_DECIMAL_SEPARATOR_FIELD    ? &decimalMark
                                     : field == UNUM_GROUPING_SEPARATOR_FIELD ? &groupMark
                                                                              : nullptr;
        if (!replacement || replacement->isEmpty())
            continue;
        result += QStringView(text).mid(copied, position.getStart() - copied);
        result += *replacement;
        copied = position.getLimit();
    }
    if (U_FAILURE(status))
        return std::nullopt;
    result += QStringView(text).mid(copied);
    return result;
}

QString dollarsInLocale(double amount, const QString& localeTag)
{
    const auto f = formatter(localeTag, QStringLiteral("USD"), 2, Style::Full);
    if (f) {
        if (const std::optional<QString> text = render(*f, amount, {}, {}))
            return *text;
    }
    // ICU without US dollars is broken beyond repair; still show the number.
    return QLatin1Char('$') + QString::number(std::isfinite(amount) ? amount : 0.0, 'f', 2);
}

} // namespace

QString formatCurrency(double amount, const FormatSettings& settings)
{
    const QString currency = settings.currency.trimmed().toUpper();
    if (!isCurrencyCode(currency)) {
        warnInvalidCurrency(settings.currency);
        return dollarsInLocale(amount, settings.locale);
    }
    const int places = std::clamp(settings.decimalPlaces, 0, kMaxDecimalPlaces);
    const auto f = formatter(settings.locale, currency, places, Style::Full);
    if (f) {
        if (const std::optional<QString> text =
                render(*f, amount, settings.decimalSeparator, settings.thousandsSeparator))
            return *text;
    }
    warnInvalidCurrency(settings.currency);
    return dollarsInLocale(amount, settings.locale);
}

QString formatCompactCurrency(double amount, const FormatSettings& settings)
{
    const QString currency = settings.currency.trimmed().toUpper();
    if (isCurrencyCode(currency)) {
        if (const auto f = formatter(settings.locale, currency, 0, Style::Compact)) {
            if (const std::optional<QString> text =
                    render(*f, amount, settings.decimalSeparator, settings.thousandsSeparator))
                return *text;
        }
    }
    return formatCurrency(amount, settings);
}

AmountText amountText(double amount, const FormatSettings& settings)
{
    const QString full = formatCurrency(amount, settings);
    if (full.size() <= kMaxFullLength)
        return {full, {}};
    return {formatCompactCurrency(amount, settings), full};
}

} // namespace core::i18n

/*
 * Formats money amounts with ICU number formatters in the user's locale, currency, precision and
 * decimal and group marks, in a full style or a compact one. Formatters are built once per
 * combination and cached process-wide under a mutex; each thread also keeps the one it used last.
 * When the currency code is invalid or ICU fails, a warning is logged once per code and the amount
 * is shown in US dollars in the locale instead. amountText picks compact text when the full text
 * is too long and also returns the full text.
 */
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
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

Q_LOGGING_CATEGORY(lcMoney, "korvane.i18n.money")

namespace core::i18n {

namespace {

using icu::number::LocalizedNumberFormatter;

// amountText keeps full text of up to 12 characters; from 13 on it switches to the compact form.
constexpr qsizetype kMaxFullLength = 12;
// Requested decimal places are clamped to 0 through 3 before formatting.
constexpr int kMaxDecimalPlaces = 3;

enum class Style { Full, Compact };

QString fromIcu(const icu::UnicodeString& text)
{
    return QString::fromUtf16(text.getBuffer(), text.length());
}

// Exactly three ASCII letters of either case; callers trim and uppercase first, so " usd " passes
// as "USD".
bool isCurrencyCode(const QString& code)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{3}$"));
    return pattern.match(code).hasMatch();
}

void warnInvalidCurrency(const QString& code)
{
    // The set of reported codes lives for the whole process and grows by one for each distinct bad
    // code. The mutex keeps two threads from both logging the same code.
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
    // "en_GB" becomes "en-GB" for ICU. Empty input, a parse failure, a bogus locale or one with no
    // language part falls back to en-US.
    QString normalised = tag.trimmed();
    normalised.replace(QLatin1Char('_'), QLatin1Char('-'));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(normalised.toStdString(), status);
    if (normalised.isEmpty() || U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0')
        return icu::Locale("en", "US");
    return locale;
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

// The formatter for one locale, currency, precision and pair of marks, built on first use and kept; null
// when ICU refuses the combination. The user's marks go into the formatter's symbols (plain and monetary
// alike), so the number's decimal and group separators come out as asked and nothing else changes; an
// empty mark keeps the locale's. LocalizedNumberFormatter is immutable and safe to share across threads.
std::shared_ptr<const LocalizedNumberFormatter> formatter(const QString& localeTag, const QString& currency,
                                                          int decimalPlaces, Style style,
                                                          const QString& decimalMark,
                                                          const QString& groupMark)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const LocalizedNumberFormatter>> cache;
    // The key joins every input, style included, with '|' so that, for example, a compact and a
    // full formatter for the same settings never collide.
    const QString key = localeTag + QLatin1Char('|') + currency + QLatin1Char('|') +
                        QString::number(decimalPlaces) + (style == Style::Compact ? "|c|" : "|f|") +
                        decimalMark + QLatin1Char('|') + groupMark;
    // The lock is held while a formatter is built, so a second thread asking for any formatter
    // waits for that build to finish.
    QMutexLocker guard(&mutex);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    std::shared_ptr<const LocalizedNumberFormatter> made;
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string code = currency.toStdU16String();
    // One status value is threaded through the currency unit and the symbols, so a refused
    // currency code leaves the status failed and the cache gets null.
    const icu::CurrencyUnit unit(code.c_str(), status);
    const icu::Locale locale = icuLocale(localeTag);
    icu::DecimalFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        if (!decimalMark.isEmpty()) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, toIcu(decimalMark));
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol, toIcu(decimalMark));
        }
        if (!groupMark.isEmpty()) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, toIcu(groupMark));
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol, toIcu(groupMark));
        }
        // Half-up rounding; the sign is shown only for negative amounts.
        auto settings = icu::number::NumberFormatter::withLocale(locale)
                            .unit(unit)
                            .symbols(symbols)
                            .roundingMode(UNUM_ROUND_HALFUP)
                            .sign(UNUM_SIGN_NEGATIVE);
        // Compact formatting ignores the requested places and shows at most one fraction digit in
        // short compact notation; full formatting always shows exactly the requested number of
        // digits.
        if (style == Style::Compact) {
            settings = settings.notation(icu::number::Notation::compactShort())
                           .precision(icu::number::Precision::minMaxFraction(0, 1));
        } else {
            settings = settings.precision(icu::number::Precision::fixedFraction(decimalPlaces));
        }
        made = std::make_shared<const LocalizedNumberFormatter>(std::move(settings));
    }
    // Null is cached too, so a combination ICU refuses is not rebuilt on every call.
    cache.insert(key, made);
    return made;
}

// The amount through `f`; nothing when ICU fails.
std::optional<QString> render(const LocalizedNumberFormatter& f, double amount)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        f.formatDouble(std::isfinite(amount) ? amount : 0.0, status).toString(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromIcu(text);
}

// The formatter the settings ask for, or null for an invalid currency. The last one used on this thread
// is kept aside, so formatting a list of amounts in one format finds it without a look-up.
std::shared_ptr<const LocalizedNumberFormatter> formatterFor(const FormatSettings& settings, Style style)
{
    struct LastUse
    {
        QString locale, currency, decimalMark, groupMark;
        int places = -1;
        Style style = Style::Full;
        std::shared_ptr<const LocalizedNumberFormatter> formatter;
    };
    thread_local LastUse last;
    // With 5 places requested, the full style uses 3 and -1 gives 0; the compact style always keys
    // on 0.
    const int places = style == Style::Compact ? 0 : std::clamp(settings.decimalPlaces, 0, kMaxDecimalPlaces);
    // This check compares the settings as given, before trimming and uppercasing, so "usd" after
    // "USD" misses here but still finds the same cached formatter in formatter().
    if (last.formatter && last.places == places && last.style == style &&
        last.currency == settings.currency && last.locale == settings.locale &&
        last.decimalMark == settings.decimalSeparator && last.groupMark == settings.thousandsSeparator)
        return last.formatter;
    const QString currency = settings.currency.trimmed().toUpper();
    if (!isCurrencyCode(currency))
        return nullptr;
    auto made = formatter(settings.locale, currency, places, style, settings.decimalSeparator,
                          settings.thousandsSeparator);
    // Only a usable formatter is remembered; an invalid code or a refused combination leaves the
    // previous entry in place.
    if (made)
        last = {settings.locale,
                settings.currency,
                settings.decimalSeparator,
                settings.thousandsSeparator,
                places,
                style,
                made};
    return made;
}

QString dollarsInLocale(double amount, const QString& localeTag)
{
    // Uses the locale's own marks and 2 places, ignoring the user's separators, because this runs
    // only when the requested format failed.
    const auto f = formatter(localeTag, QStringLiteral("USD"), 2, Style::Full, {}, {});
    if (f) {
        if (const std::optional<QString> text = render(*f, amount))
            return *text;
    }
    // ICU without US dollars is broken beyond repair; still show the number.
    return QLatin1Char('$') + QString::number(std::isfinite(amount) ? amount : 0.0, 'f', 2);
}

} // namespace

QString formatCurrency(double amount, const FormatSettings& settings)
{
    if (const auto f = formatterFor(settings, Style::Full)) {
        if (const std::optional<QString> text = render(*f, amount))
            return *text;
    }
    // Reached both for an invalid code and for an ICU failure with a valid one; either way the log
    // names the code as given, once per process.
    warnInvalidCurrency(settings.currency);
    return dollarsInLocale(amount, settings.locale);
}

QString formatCompactCurrency(double amount, const FormatSettings& settings)
{
    if (const auto f = formatterFor(settings, Style::Compact)) {
        if (const std::optional<QString> text = render(*f, amount))
            return *text;
    }
    // Any compact failure falls back to the full format, which may itself fall back to US dollars.
    return formatCurrency(amount, settings);
}

AmountText amountText(double amount, const FormatSettings& settings)
{
    const QString full = formatCurrency(amount, settings);
    // "$1,234,567.89" has 13 characters, so it comes back as compact text, with the full text as
    // the second member; short amounts leave the second member empty.
    if (full.size() <= kMaxFullLength)
        return {full, {}};
    return {formatCompactCurrency(amount, settings), full};
}

} // namespace core::i18n

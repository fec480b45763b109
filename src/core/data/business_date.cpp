/*
 * Reads strict YYYY-MM-DD text in steps: it checks the length of 10, dashes at positions 4 and 7,
 * ASCII digits everywhere else, then whether QDate accepts the day. The checking functions all
 * build on businessDate.
 */
#include "business_date.h"

#include "core/i18n/catalog.h"

namespace core::data {

std::optional<QDate> businessDate(const QString& text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7)
            continue;
        const char16_t c = text.at(i).unicode();
        // Rejects spaces, signs and non-ASCII characters, so "+026-09-01" fails here.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int year = QStringView(text).mid(0, 4).toInt();
    const int month = QStringView(text).mid(5, 2).toInt();
    const int day = QStringView(text).mid(8, 2).toInt();
    // Year 0000 is refused.
    if (year < 1)
        return std::nullopt;
    const QDate date(year, month, day);
    // For example, "2026-02-30" passes the format checks but QDate rejects it, so nothing is
    // returned.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isBusinessDate(const QString& text)
{
    return businessDate(text).has_value();
}

bool isOptionalBusinessDate(const QString& text)
{
    return text.isEmpty() || isBusinessDate(text);
}

Status checkBusinessDate(const QString& text, bool mayBeEmpty)
{
    if ((mayBeEmpty && text.isEmpty()) || isBusinessDate(text))
        return {};
    // The offending text is put into the message as its "text" value.
    return Error::invalid(i18n::text(QStringLiteral("common:date.invalid"), {{"text", text}}));
}

} // namespace core::data

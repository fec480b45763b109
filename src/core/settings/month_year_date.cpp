#include "month_year_date.h"

#include <QDate>
#include <QRegularExpression>

namespace core::settings {

std::optional<QString> parseMonthYearDate(const QString& typed, MonthDay day)
{
    static const QRegularExpression fullDate(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    static const QRegularExpression monthYear(QStringLiteral("^([0-9]{1,2})[/-]([0-9]{4}|[0-9]{2})$"));
    static const QRegularExpression yearMonth(QStringLiteral("^([0-9]{4})[/-]([0-9]{1,2})$"));

    const QString text = typed.trimmed();
    if (const QRegularExpressionMatch match = fullDate.match(text); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        return text;
    }
    int month = 0;
    int year = 0;
    if (const QRegularExpressionMatch match = monthYear.match(text); match.hasMatch()) {
        month = match.captured(1).toInt();
        const QString yearText = match.captured(2);
        year = yearText.size() == 2 ? 2000 + yearText.toInt() : yearText.toInt();
    } else if (const QRegularExpressionMatch match = yearMonth.match(text); match.hasMatch()) {
        year = match.captured(1).toInt();
        month = match.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || year < 1900 || year > 2999)
        return std::nullopt;
    QDate date(year, month, 1);
    if (day == MonthDay::Last)
        date = date.addMonths(1).addDays(-1);
    return date.toString(Qt::ISODate);
}

} // namespace core::settings

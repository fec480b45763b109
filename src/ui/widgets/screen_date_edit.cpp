/*
 * Maps the screen format's date choice onto a QDateEdit display format and applies it again each
 * time the screen format changes.
 */
#include "screen_date_edit.h"

#include "screen_format.h"

#include <QDateEdit>
#include <QLocale>

namespace ui::widgets {

namespace {

QString displayFormat(core::i18n::DateFormat format)
{
    switch (format) {
    case core::i18n::DateFormat::MonthDayYear:
        return QStringLiteral("MM/dd/yyyy");
    case core::i18n::DateFormat::YearMonthDay:
        return QStringLiteral("yyyy-MM-dd");
    case core::i18n::DateFormat::DayMonthNameYear:
        return QStringLiteral("dd-MMM-yyyy");
    case core::i18n::DateFormat::DayMonthYear:
        break;
    }
    // DayMonthYear, and any value not listed, falls through to the day-first form.
    return QStringLiteral("dd/MM/yyyy");
}

void applyFormat(QDateEdit* edit)
{
    // Month names come from the edit's locale: English, as formatDate writes them.
    edit->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    edit->setDisplayFormat(displayFormat(screenFormat().dateFormat));
}

} // namespace

void followScreenDateFormat(QDateEdit* edit)
{
    applyFormat(edit);
    // Connected with the edit as context, so the refresh stops once the edit is destroyed.
    onScreenFormatChange(edit, [edit] { applyFormat(edit); });
}

} // namespace ui::widgets

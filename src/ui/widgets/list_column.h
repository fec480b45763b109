#pragma once

#include "core/i18n/format_settings.h"
#include "host/result_row.h"

#include <QString>
#include <functional>

namespace ui::widgets {

// One column of a list, as the screen describes it: the header, the row field it shows, where its text
// sits, how a row becomes its text, and how wide it starts.
struct ListColumn
{
    using Formatter = std::function<QString(const host::Row& row)>;

    QString title; // header text, already translated
    QString field; // the row's column shown (also given raw under Qt::UserRole)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Formatter format;  // the cell text; unset: the field's value as text (NULL as empty)
    Formatter toolTip; // the cell tooltip; unset: none
    int width = 0;     // starting width in pixels, adjustable by the person; 0: shares the free width

    // The field's value as text.
    static ListColumn text(const QString& title, const QString& field, int width = 0);
    // A money field, right-aligned, shown as AmountDisplay shows amounts (compact above 12 characters,
    // with the full text as tooltip). A NULL shows empty.
    static ListColumn amount(const QString& title, const QString& field,
                             const core::i18n::FormatSettings& settings, int width = 0);
    // A money field as amount() shows it, in the screen format of the moment it is drawn (it follows a
    // change of currency or separators).
    static ListColumn amount(const QString& title, const QString& field, int width = 0);
    // A date field written in `format` (a value that does not read as a date is shown unchanged).
    static ListColumn date(const QString& title, const QString& field, core::i18n::DateFormat format,
                           int width = 0);
    // A date field in the user's date format of the moment it is drawn.
    static ListColumn date(const QString& title, const QString& field, int width = 0);

    // The text of `row` in this column.
    QString textOf(const host::Row& row) const;
};

} // namespace ui::widgets

/*
 * Factory functions that build ListColumn descriptions holding formatter closures. Each factory
 * starts from text() and adds an alignment and format or tooltip lambdas. textOf uses the
 * formatter when one is set and otherwise the raw field. Overloads given explicit settings or a
 * date format capture them by value when the column is built. Overloads without them read the
 * screen format each time a cell is drawn.
 */
#include "list_column.h"

#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "screen_format.h"

namespace ui::widgets {

namespace {

bool isEmptyValue(const QVariant& value)
{
    // Treats both a missing field and a SQL NULL as empty, so such cells show nothing instead of a
    // formatted zero.
    return !value.isValid() || value.isNull();
}

} // namespace

ListColumn ListColumn::text(const QString& title, const QString& field, int width)
{
    ListColumn column;
    column.title = title;
    column.field = field;
    column.width = width;
    return column;
}

ListColumn ListColumn::amount(const QString& title, const QString& field,
                              const core::i18n::FormatSettings& settings, int width)
{
    ListColumn column = text(title, field, width);
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The field and settings are copied into the lambda, so the column outlives the caller's
    // settings object and does not follow later changes to it.
    column.format = [field, settings](const host::Row& row) {
        const QVariant value = row.value(field);
        return isEmptyValue(value) ? QString() : core::i18n::amountText(value.toDouble(), settings).text;
    };
    // The same amountText call is made again, taking its tooltip part instead of its text.
    column.toolTip = [field, settings](const host::Row& row) {
        const QVariant value = row.value(field);
        return isEmptyValue(value) ? QString() : core::i18n::amountText(value.toDouble(), settings).toolTip;
    };
    return column;
}

ListColumn ListColumn::date(const QString& title, const QString& field, core::i18n::DateFormat format,
                            int width)
{
    ListColumn column = text(title, field, width);
    // The date format is captured by value, like the settings of the amount overload.
    column.format = [field, format](const host::Row& row) {
        const QVariant value = row.value(field);
        return isEmptyValue(value) ? QString() : core::i18n::formatDate(value.toString(), format);
    };
    return column;
}

ListColumn ListColumn::amount(const QString& title, const QString& field, int width)
{
    ListColumn column = text(title, field, width);
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // screenFormat() is called on each draw, not captured, so a change of currency or separators
    // shows at the next repaint.
    column.format = [field](const host::Row& row) {
        const QVariant value = row.value(field);
        return isEmptyValue(value) ? QString()
                                   : core::i18n::amountText(value.toDouble(), screenFormat()).text;
    };
    column.toolTip = [field](const host::Row& row) {
        const QVariant value = row.value(field);
        return isEmptyValue(value) ? QString()
                                   : core::i18n::amountText(value.toDouble(), screenFormat()).toolTip;
    };
    return column;
}

ListColumn ListColumn::date(const QString& title, const QString& field, int width)
{
    ListColumn column = text(title, field, width);
    column.format = [field](const host::Row& row) {
        const QVariant value = row.value(field);
        // Reads the user's date format when the cell is drawn, as the amount overload does.
        return isEmptyValue(value) ? QString() : screenDate(value.toString());
    };
    return column;
}

QString ListColumn::textOf(const host::Row& row) const
{
    if (format)
        return format(row);
    // The fallback for columns without a formatter, such as those built by text().
    const QVariant value = row.value(field);
    return isEmptyValue(value) ? QString() : value.toString();
}

} // namespace ui::widgets

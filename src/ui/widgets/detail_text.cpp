/*
 * Small helpers that build the labels of a detail pane and format stored dates in the screen's
 * date format.
 */
#include "detail_text.h"

#include "core/i18n/date_format.h"
#include "elided_label.h"
#include "screen_format.h"

#include <QDateTime>
#include <QLabel>

namespace ui::widgets {

QLabel* detailLabel(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

ElidedLabel* detailTitle(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = new ElidedLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QString dateText(const QString& value)
{
    return screenDate(value);
}

QString stampDateText(const QString& timestamp)
{
    // The timestamp is parsed as ISO with milliseconds. Text that does not parse reaches
    // formatDate as an invalid QDateTime.
    return core::i18n::formatDate(QDateTime::fromString(timestamp, Qt::ISODateWithMs),
                                  screenFormat().dateFormat);
}

} // namespace ui::widgets

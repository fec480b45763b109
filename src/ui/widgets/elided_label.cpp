/*
 * Draws a one-line label's text cut to its width, or its short form when the whole text does not
 * fit. shownText picks the string at paint time from the current content width, and paintEvent
 * draws it in place of QLabel's own drawing. event shows the full text as a tooltip only while
 * shownText differs from text. minimumSizeHint lets a layout shrink the label down to a single
 * ellipsis.
 */
#include "elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace ui::widgets {

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int ElidedLabel::availableWidth() const
{
    // The content width less the margin on both sides: the same area that paintEvent draws into.
    return contentsRect().width() - 2 * margin();
}

QString ElidedLabel::shownText() const
{
    const int room = availableWidth();
    const QFontMetrics metrics = fontMetrics();
    // The whole text is used when it fits or when there is no short form. For example, with 80
    // pixels of room, a text 120 wide and a short form 40 wide, the short form is drawn whole.
    if (m_shortText.isEmpty() || metrics.horizontalAdvance(text()) <= room)
        return metrics.elidedText(text(), Qt::ElideRight, room);
    return metrics.elidedText(m_shortText, Qt::ElideRight, room);
}

void ElidedLabel::setShortText(const QString& text)
{
    m_shortText = text;
    update();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins frame = contentsMargins();
    // One ellipsis plus the margins and contents margins, so a layout can squeeze the label down
    // to "…".
    const int width =
        fontMetrics().horizontalAdvance(QChar(0x2026)) + 2 * margin() + frame.left() + frame.right();
    return {width, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    // What QLabel draws for plain text, with the text cut to the room there is.
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect();
    area.adjust(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, area, int(align), palette(), isEnabled(), shownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    // This runs only when no tooltip is set; a set tooltip goes through QLabel as usual. Returning
    // true stops QLabel's own handling.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

} // namespace ui::widgets

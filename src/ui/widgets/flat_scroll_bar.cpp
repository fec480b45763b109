#include "flat_scroll_bar.h"

#include "colour_blend.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace ui::widgets {

FlatScrollBar::FlatScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    // Every pixel is painted below, so nothing behind it needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect FlatScrollBar::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

bool FlatScrollBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        const QRect handle = handleRect();
        const bool over = event->type() != QEvent::HoverLeave &&
                          handle.contains(static_cast<QHoverEvent*>(event)->position().toPoint());
        if (over != m_overHandle) {
            m_overHandle = over;
            update(handle);
        }
        break;
    }
    default:
        break;
    }
    const bool done = QScrollBar::event(event);
    // A style sheet that applies to the bar clears the attribute when it polishes it; without it every
    // repaint of the bar first repaints the container behind it.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return done;
}

void FlatScrollBar::paintEvent(QPaintEvent*)
{
    QColor track = palette().color(QPalette::Base);
    if (track.alpha() < 255) // a style sheet's "background: transparent" would leave the bar unpainted
        track = QGuiApplication::palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);

    // Opaque fills of whole pixels only: the raster engine writes these rows straight into the backing
    // store, where antialiased or gradient shapes go through its span blending.
    QPainter painter(this);
    painter.fillRect(rect(), track);
    if (maximum() <= minimum() || !isEnabled())
        return;
    const QRect handle = handleRect();
    if (handle.isEmpty())
        return;
    // Stronger under the pointer and stronger still while dragged.
    const QColor fill = blend(track, text, isSliderDown() ? 0.42 : m_overHandle ? 0.30 : 0.20);
    // The corners cut by one pixel read as a rounded handle without any blending.
    const bool vertical = orientation() == Qt::Vertical;
    painter.fillRect(vertical ? handle.adjusted(0, 1, 0, -1) : handle.adjusted(1, 0, -1, 0), fill);
    painter.fillRect(vertical ? QRect(handle.left() + 1, handle.top(), handle.width() - 2, 1)
                              : QRect(handle.left(), handle.top() + 1, 1, handle.height() - 2),
                     fill);
    painter.fillRect(vertical ? QRect(handle.left() + 1, handle.bottom(), handle.width() - 2, 1)
                              : QRect(handle.right(), handle.top() + 1, 1, handle.height() - 2),
                     fill);
}

} // namespace ui::widgets

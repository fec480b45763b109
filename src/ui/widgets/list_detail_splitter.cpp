/*
 * A splitter that switches between a side-by-side and a stacked layout by its width, and keeps the
 * two panes in stretch proportion until the user drags the handle. resizeEvent picks the
 * orientation, lets QSplitter lay out, then reapplies the proportional sizes. A splitterMoved
 * signal sets the flag that stops this.
 */
#include "list_detail_splitter.h"

#include <QResizeEvent>
#include <algorithm>

namespace ui::widgets {

ListDetailSplitter::ListDetailSplitter(QWidget* list, QWidget* detail, QWidget* parent, int sideBySideWidth)
    : QSplitter(Qt::Horizontal, parent), m_sideBySideWidth(sideBySideWidth)
{
    setChildrenCollapsible(false);
    addWidget(list);
    addWidget(detail);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
    // The flag is never cleared, but a change of orientation still resets the sizes.
    connect(this, &QSplitter::splitterMoved, this, [this] { m_dragged = true; });
}

void ListDetailSplitter::resizeEvent(QResizeEvent* event)
{
    const Qt::Orientation wanted = event->size().width() >= m_sideBySideWidth ? Qt::Horizontal : Qt::Vertical;
    const bool turned = orientation() != wanted;
    // The orientation is set before the base handler runs, so the base lays out in the new
    // direction.
    if (turned)
        setOrientation(wanted);
    QSplitter::resizeEvent(event);
    if (turned || !m_dragged) {
        const bool across = wanted == Qt::Horizontal;
        const int length = across ? event->size().width() : event->size().height();
        const auto share = [across](QWidget* w) {
            const int stretch =
                across ? w->sizePolicy().horizontalStretch() : w->sizePolicy().verticalStretch();
            return std::max(1, stretch);
        };
        const int first = share(widget(0));
        const int second = share(widget(1));
        // The length is split by stretch: 1000 pixels with stretches 2 and 1 give 666 to the list
        // and 334 to the detail. A stretch of 0 counts as 1.
        const int listLength = length * first / (first + second);
        setSizes({listLength, length - listLength});
    }
}

} // namespace ui::widgets

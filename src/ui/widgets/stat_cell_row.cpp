/*
 * Lays out its cells by hand in equal columns as wide as the widest shown cell's size hint,
 * dropping columns until they fit the row's width. columnsFor() picks the count, and
 * heightForWidth() and place() walk the same lines, so the reported height matches the placed
 * cells. Hidden cells are left out of every measure, and show, hide, layout-request and resize
 * events all place the cells again.
 */
#include "stat_cell_row.h"

#include "stat_cell.h"

#include <QEvent>
#include <algorithm>

namespace ui::widgets {

StatCellRow::StatCellRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statCellRow"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatCellRow::addCell(StatCell* cell)
{
    cell->setParent(this);
    // The filter sees each cell being shown or hidden, which changes how many columns there are.
    cell->installEventFilter(this);
    m_cells << cell;
    // Tells the enclosing layout that the size hints have changed.
    updateGeometry();
    place();
}

QList<StatCell*> StatCellRow::shownCells() const
{
    QList<StatCell*> shown;
    for (StatCell* cell : m_cells)
        if (!cell->isHidden())
            shown << cell;
    return shown;
}

int StatCellRow::cellWidth() const
{
    // Each cell's whole texts: its size hint holds its label and value uncut.
    int widest = 0;
    for (StatCell* cell : shownCells())
        widest = std::max({widest, cell->sizeHint().width(), cell->minimumWidth()});
    // With no shown cell this gives 0.
    return widest;
}

int StatCellRow::columnsFor(int width) const
{
    const int count = int(shownCells().size());
    const int cell = cellWidth();
    int columns = count;
    // E.g. 4 cells of 150 px with spacing 12 in 500 px: 4 need 636, 3 need 474, so 3 columns. With
    // no shown cell the result is still 1.
    while (columns > 1 && columns * cell + (columns - 1) * m_spacing > width)
        --columns;
    return std::max(1, columns);
}

QSize StatCellRow::sizeHint() const
{
    const int count = int(shownCells().size());
    const int width = count * cellWidth() + std::max(0, count - 1) * m_spacing;
    return {width, heightForWidth(width)};
}

QSize StatCellRow::minimumSizeHint() const
{
    return {cellWidth(), heightForWidth(cellWidth())};
}

int StatCellRow::heightForWidth(int width) const
{
    const QList<StatCell*> cells = shownCells();
    const int columns = columnsFor(width);
    int height = 0;
    for (int first = 0; first < cells.size(); first += columns) {
        int line = 0;
        for (int i = first; i < std::min(int(cells.size()), first + columns); ++i)
            line = std::max(line, cells.at(i)->sizeHint().height());
        height += (first > 0 ? m_spacing : 0) + line;
    }
    return height;
}

void StatCellRow::place()
{
    const QList<StatCell*> cells = shownCells();
    if (cells.isEmpty())
        return;
    const int columns = columnsFor(width());
    // Spare width is shared: 500 px in 3 columns gives (500 - 24) / 3 = 158 each.
    const int column = (width() - (columns - 1) * m_spacing) / columns;
    int y = 0;
    for (int first = 0; first < cells.size(); first += columns) {
        const int last = std::min(int(cells.size()), first + columns);
        int line = 0;
        for (int i = first; i < last; ++i)
            line = std::max(line, cells.at(i)->sizeHint().height());
        for (int i = first; i < last; ++i)
            cells.at(i)->setGeometry((i - first) * (column + m_spacing), y, column, line);
        y += line + m_spacing;
    }
}

bool StatCellRow::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
        m_cells.contains(watched)) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

bool StatCellRow::event(QEvent* event)
{
    // A cell's text, font or visibility changed: its whole width may differ now.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void StatCellRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace ui::widgets

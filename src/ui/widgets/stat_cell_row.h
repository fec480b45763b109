#pragma once

#include <QList>
#include <QWidget>

namespace ui::widgets {

class StatCell;

// Figures side by side that never cut their texts: the cells share a line of equal columns while each
// column is as wide as the widest cell's whole label and value; in a narrower row they take two lines,
// then one cell a line. Only a row narrower than one whole cell cuts texts (with an ellipsis). Its height
// follows its width (height-for-width), so a scrolling pane gives it the lines it needs.
class StatCellRow : public QWidget
{
    Q_OBJECT

public:
    explicit StatCellRow(QWidget* parent = nullptr);

    // Adds `cell` at the end; the row becomes its parent.
    void addCell(StatCell* cell);
    // How many cells share a line at the current width.
    int columnCount() const { return columnsFor(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<StatCell*> shownCells() const;
    int cellWidth() const;
    int columnsFor(int width) const;
    void place();

    QList<StatCell*> m_cells;
    int m_spacing = 12;
};

} // namespace ui::widgets

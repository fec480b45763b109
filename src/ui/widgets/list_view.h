#pragma once

#include "core/data/adapter.h"
#include "list_column.h"

#include <QTableView>

namespace ui::widgets {

class WindowedQueryModel;

// A list of records over its own WindowedQueryModel, set up the way every list in the application
// behaves: whole-row single selection, one line per row at a fixed height (so 100,000 rows scroll as
// smoothly as 100), no word wrap, texts cut with an ellipsis, no grid and no row numbers, no editing.
// Arrow keys, Page Up/Down, Home and End move the current row; Tab leaves the list. Enter or a double
// click on a row emits rowActivated(row).
//
// When the data change, the scroll position stays where it was. With a key field set (usually "id")
// the selection follows the selected record to its new row when it moved by up to a page, and is
// dropped when the record is gone; without one it stays on the same row number.
//
// A column header always reads whole: a column is never narrower than its header's text (with the
// section's padding), whether it has a starting width, shares the free width, or is dragged narrower.
// When the columns need more than the list's width, the list scrolls sideways.
//
// An empty widget, when given, is shown over the list while the query has no rows.
//
// Style sheet: the type ui--widgets--ListView, whatever object name a page gives it (header sections are
// QHeaderView::section of it); the default object name is "listView".
class ListView : public QTableView
{
    Q_OBJECT

public:
    explicit ListView(core::data::Adapter& adapter, QWidget* parent = nullptr);

    WindowedQueryModel* listModel() const { return m_model; }

    // Sets the model's columns and their starting widths.
    void setColumns(const QList<ListColumn>& columns);

    // Rows of this height instead of one text line's (0: one line, following the font).
    void setRowHeight(int height);

    // The field that identifies a record, for keeping the selection across refreshes.
    void setKeyField(const QString& field) { m_keyField = field; }
    QString keyField() const { return m_keyField; }

    // The current row, or -1; and its record (an empty Row when there is none).
    int currentRow() const;
    host::Row currentRecord() const;

    // Shown over the rows while there are none; the list becomes its parent.
    void setEmptyWidget(QWidget* widget);
    QWidget* emptyWidget() const { return m_empty; }

Q_SIGNALS:
    void rowActivated(int row);
    void currentRowChanged(int row);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void onActivated(const QModelIndex& index);
    void onCurrentRowChanged(const QModelIndex& current);
    void rememberPosition();
    void restorePosition();
    void updateRowHeight();
    void updateEmptyWidget();
    void applyColumnWidths();
    void shareFreeWidth();
    void keepHeaderWhole(int column, int oldSize, int newSize);
    int headerWidth(int column) const;

    WindowedQueryModel* m_model = nullptr;
    QWidget* m_empty = nullptr;
    QString m_keyField;
    int m_rowHeight = 0;
    bool m_fittingColumns = false;

    // Kept from aboutToRefresh to refreshed.
    QVariant m_keptKey;
    int m_keptRow = -1;
    int m_keptScroll = 0;
};

} // namespace ui::widgets

/*
 * A read-only, single-selection table over a WindowedQueryModel that the view creates as its
 * child. setColumns passes the column descriptions to the model and sizes the header. Columns with
 * a width can be dragged, the rest share the remaining viewport width, and no column is narrower
 * than its header text. Around each model refresh, the view saves the current row, its key value
 * and the scroll offset, then restores them. An optional empty widget covers the viewport while
 * the model has no rows. m_fittingColumns marks the view's own resizes so they are not handled as
 * user drags.
 */
#include "list_view.h"

#include "screen_format.h"
#include "windowed_query_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

namespace ui::widgets {

ListView::ListView(core::data::Adapter& adapter, QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("listView"));
    // The model is a child of the view, so it is destroyed with the view.
    m_model = new WindowedQueryModel(adapter, this);
    setModel(m_model);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    // Fixed row sections give every row the default height that updateRowHeight sets.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = horizontalHeader();
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setTextElideMode(Qt::ElideRight);
    columns->setMinimumSectionSize(48);
    updateRowHeight();
    // Amount and date columns read the screen format as they are drawn: a change redraws the rows.
    onScreenFormatChange(this, [this] { viewport()->update(); });

    connect(columns, &QHeaderView::sectionResized, this, &ListView::keepHeaderWhole);
    connect(this, &QAbstractItemView::activated, this, &ListView::onActivated);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ListView::onCurrentRowChanged);
    connect(m_model, &WindowedQueryModel::aboutToRefresh, this, &ListView::rememberPosition);
    connect(m_model, &WindowedQueryModel::refreshed, this, &ListView::restorePosition);
    connect(m_model, &WindowedQueryModel::countChanged, this, &ListView::updateEmptyWidget);
    // A model reset returns the view to the first row.
    connect(m_model, &QAbstractItemModel::modelReset, this, &QAbstractItemView::scrollToTop);
}

void ListView::onActivated(const QModelIndex& index)
{
    Q_EMIT rowActivated(index.row());
}

void ListView::onCurrentRowChanged(const QModelIndex& current)
{
    Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1);
}

void ListView::setColumns(const QList<ListColumn>& columns)
{
    m_model->setColumns(columns);
    applyColumnWidths();
}

int ListView::headerWidth(int column) const
{
    // The header's own measure: its text in the section's font, with the section's padding.
    return horizontalHeader()->sectionSizeHint(column);
}

void ListView::applyColumnWidths()
{
    QHeaderView* header = horizontalHeader();
    const QList<ListColumn>& columns = m_model->columns();
    // The flag stays set through the loop and through shareFreeWidth. The sectionResized signals
    // these calls raise reach keepHeaderWhole, which ignores them. The old value is restored when
    // the scope ends.
    const QScopedValueRollback<bool> fitting(m_fittingColumns, true);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0) {
            header->setSectionResizeMode(i, QHeaderView::Interactive);
            // A width below the header's own measure is raised to it: a width of 40 against a
            // header measure of 70 gives 70.
            header->resizeSection(i, std::max(columns.at(i).width, headerWidth(i)));
        } else {
            // Columns without a width are fixed so they cannot be dragged; shareFreeWidth sizes
            // them.
            header->setSectionResizeMode(i, QHeaderView::Fixed);
        }
    }
    shareFreeWidth();
}

void ListView::shareFreeWidth()
{
    QHeaderView* header = horizontalHeader();
    const QList<ListColumn>& columns = m_model->columns();
    int taken = 0;
    int sharing = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        if (columns.at(i).width > 0)
            taken += header->sectionSize(i);
        else
            ++sharing;
    }
    if (sharing == 0)
        return;
    const QScopedValueRollback<bool> fitting(m_fittingColumns, true);
    // The free width is split evenly: a 900-pixel viewport, with fixed columns taking 300 and
    // three sharing columns, gives 200 each. A negative remainder clamps to 0, and each column is
    // still held at its header width.
    const int share = std::max(0, viewport()->width() - taken) / sharing;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width <= 0 && !header->isSectionHidden(i))
            header->resizeSection(i, std::max(share, headerWidth(i)));
    }
}

void ListView::keepHeaderWhole(int column, int /*oldSize*/, int newSize)
{
    // A column dragged narrower than its header stops at the header's width.
    if (m_fittingColumns || column >= m_model->columns().size())
        return;
    const int least = headerWidth(column);
    if (newSize < least) {
        const QScopedValueRollback<bool> fitting(m_fittingColumns, true);
        horizontalHeader()->resizeSection(column, least);
    }
    // Only a column with its own width changes the room left to the sharing columns, so only
    // dragging one of those re-shares the width.
    if (m_model->columns().at(column).width > 0)
        shareFreeWidth();
}

int ListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

host::Row ListView::currentRecord() const
{
    return m_model->rowAt(currentRow());
}

void ListView::setEmptyWidget(QWidget* widget)
{
    if (m_empty && m_empty != widget)
        m_empty->hide();
    m_empty = widget;
    if (m_empty) {
        // Reparented onto the viewport so it covers the rows. Its geometry is kept in step by
        // updateEmptyWidget and resizeEvent.
        m_empty->setParent(viewport());
        m_empty->setGeometry(viewport()->rect());
    }
    updateEmptyWidget();
}

void ListView::updateEmptyWidget()
{
    if (!m_empty)
        return;
    m_empty->setGeometry(viewport()->rect());
    m_empty->setVisible(m_model->rowCount() == 0);
}

void ListView::rememberPosition()
{
    m_keptRow = currentRow();
    m_keptScroll = verticalScrollBar()->value();
    m_keptKey = QVariant();
    // The key is read only when a key field is set and a row is current. restorePosition then
    // looks for the same record in the new rows.
    if (!m_keyField.isEmpty() && m_keptRow >= 0)
        m_keptKey = m_model->rowAt(m_keptRow).value(m_keyField);
}

void ListView::restorePosition()
{
    if (!m_keyField.isEmpty() && m_keptRow >= 0 && m_keptKey.isValid()) {
        // A negative result means the record is gone, so the selection is cleared rather than left
        // on another record.
        const int row = m_model->findRow(m_keyField, m_keptKey, m_keptRow);
        if (row < 0) {
            selectionModel()->clear();
        } else if (row != currentRow()) {
            selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
        }
    }
    // The scroll offset is restored even without a key field. The kept row is then reset, so a
    // later restore makes no selection change.
    verticalScrollBar()->setValue(m_keptScroll);
    m_keptKey = QVariant();
    m_keptRow = -1;
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // A table's Home and End move along the row; in a list they go to the first and the last row.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

void ListView::setRowHeight(int height)
{
    // A negative height clamps to 0, which means the height is taken from the font.
    m_rowHeight = std::max(0, height);
    updateRowHeight();
}

void ListView::updateRowHeight()
{
    // Without a set height, a row is the font's line height plus 16 pixels: a 14-pixel line gives
    // 30.
    verticalHeader()->setDefaultSectionSize(m_rowHeight > 0 ? m_rowHeight : fontMetrics().height() + 16);
}

void ListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateRowHeight();
        applyColumnWidths(); // the header's font and padding may have changed with the style
    }
}

bool ListView::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    // The viewport also resizes when a scroll bar appears or disappears, which changes the width
    // to share.
    if (event->type() == QEvent::Resize) // the window, or a scroll bar coming or going
        shareFreeWidth();
    return handled;
}

void ListView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Widths are applied again on show, after polishing has settled the header font.
    applyColumnWidths(); // the style sheet's header font is known once the list is polished
}

void ListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_empty)
        m_empty->setGeometry(viewport()->rect());
}

} // namespace ui::widgets

/*
 * Shows a sales invoice's lines as an editable table whose rows mirror a list of FormLine records,
 * and keeps running totals in cents as lines change. Adding a line appends a record, inserts a
 * row, writes its cells, recomputes its cents and plans it; edits arrive through cellChanged in
 * readCell, which parses the cell, updates the record, rewrites the number cells and replans.
 * Tracked lines are planned against batch stock rows loaded once per item and cached, and all
 * lines of one item are replanned together because each holds stock from the others. m_filling
 * keeps cell writes made by code from being read back as edits. doItemsLayout and dataChanged
 * limit the repaint after an append to the rows that changed, and a delegate paints every cell,
 * including the message under the item name.
 */
#include "invoice_lines_table.h"

#include "core/i18n/date_format.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/batch_plan.h"
#include "core/inventory/stock_numbers.h"
#include "invoice_ui.h"
#include "ui/widgets/flat_scroll_bar.h"
#include "ui/widgets/number_input.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStandardItemModel>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <utility>

namespace ui::sales {

namespace {

using core::inventory::BatchStockRow;

// A typed cell, read with the user's marks; text that is not a number is not read at all.
double parsed(const QString& text, bool* ok)
{
    // Text the parser cannot read gives 0 with ok false, and each caller decides what that means:
    // zero for the number columns, no MRP for the MRP column.
    const std::optional<double> value = widgets::typedNumber(text);
    *ok = value.has_value();
    // value_or keeps the returned number defined even when ok is false, so a caller that ignores
    // ok still gets 0.
    return value.value_or(0);
}

// A price as its cell shows it for editing: two decimals with the user's decimal mark.
QString priceText(double value)
{
    return widgets::fixedInputText(value, 2);
}

// A linear search of one item's batch rows. The pointer points into the list passed in, so it is
// only valid while that list lives; planLine keeps its own copy alive for as long as it uses the
// result.
const BatchStockRow* rowOf(const QList<BatchStockRow>& rows, const QString& batchId)
{
    for (const BatchStockRow& row : rows) {
        if (row.batchId == batchId)
            return &row;
    }
    return nullptr;
}

// Custom data roles on the name item. The first holds the first line of the line's message and the
// second whether that message is a warning; the delegate's paint and lineMessage read them.
constexpr int kMessageRole = Qt::UserRole + 1;
constexpr int kWarningRole = Qt::UserRole + 2;

// Paints every cell of the lines table. A view repaints its whole visible area when a line is added (every
// row moves up one), so what a row costs to paint is what the hundredth line costs more than the first: the
// texts are laid out once and kept (QStaticText), and a repaint only places glyphs. The name column shows the
// item's name with the first line of the line's message under it (muted, or in the error colour for a
// warning), painted rather than held in two labels per row.
class LineCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Number cells take only what the one number parser reads; prices stop at the money bound.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The base delegate builds the editor. Only line edits get the input restrictions; any
        // other editor is returned untouched.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            const int column = index.column();
            if (column == InvoiceLinesTable::Rate || column == InvoiceLinesTable::Mrp)
                widgets::makeAmountInput(edit);
            else if (column == InvoiceLinesTable::Qty || column == InvoiceLinesTable::Disc ||
                     column == InvoiceLinesTable::Tax)
                widgets::makeNumberInput(edit);
        }
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        // The grid: the cell's bottom and right edges, filled (the view's own grid strokes every line).
        const QRect cell = option.rect.adjusted(0, 0, -1, -1);
        // The grid colour and the text margin, asked of the style once per style and palette, not per cell.
        if (style != m_metricsStyle || option.palette.cacheKey() != m_metricsPalette) {
            m_metricsStyle = style;
            m_metricsPalette = option.palette.cacheKey();
            // The style hint returns the grid colour as an int holding an RGBA value, hence the
            // QRgb cast.
            m_grid = QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &option, view)));
            m_margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        }
        const QColor& grid = m_grid;
        // Each cell paints one-pixel bottom and right edges. Everything else is drawn inside cell,
        // which is inset by one pixel, so later drawing never covers these edges.
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), grid);
        painter->fillRect(QRect(option.rect.right(), option.rect.top(), 1, cell.height()), grid);
        // The cell's background (selection, hover, a background brush) as the style draws it; a plain cell
        // has none.
        const QVariant background = index.data(Qt::BackgroundRole);
        // A plain cell that is not selected or hovered and has no background brush skips the style
        // call entirely. This is the common case when a whole screen of rows repaints; the
        // viewport's own fill supplies its background.
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver) || background.isValid()) {
            QStyleOptionViewItem panel = option;
            panel.rect = cell;
            panel.index = index;
            if (background.isValid())
                panel.backgroundBrush = qvariant_cast<QBrush>(background);
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, view);
        }

        // The colour group is Disabled for a disabled view, Normal while the window is active, and
        // Inactive otherwise.
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        const QColor ink = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        const int margin = m_margin;
        // The text area is the cell less the style's focus margin plus one pixel on each side, and
        // one pixel at the top and bottom.
        const QRect area = cell.adjusted(margin, 1, -margin, -1);
        const QString text = index.data(Qt::DisplayRole).toString();

        painter->save();
        if (index.column() == InvoiceLinesTable::Item) {
            const QString message = index.data(kMessageRole).toString();
            // With a message, the name takes the upper half of the area and the message the lower
            // half; with none, the name is centred in the whole area. The constructor makes rows
            // two font lines tall plus padding so both fit.
            const QRect top =
                message.isEmpty() ? area : QRect(area.left(), area.top(), area.width(), area.height() / 2);
            painter->setPen(ink);
            drawText(painter, option.font, m_texts, top, Qt::AlignLeft, text);
            if (!message.isEmpty()) {
                QFont small = option.font;
                // The message font is one point smaller than the cell font, but never below 6
                // points.
                small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
                // A warning uses one fixed colour on dark bases (lightness below 128) and another
                // on light ones; an ordinary message uses the placeholder colour. On a selected
                // row, the highlighted-text colour is used so the message stays readable.
                const bool dark = option.palette.color(QPalette::Base).lightness() < 128;
                QColor colour = index.data(kWarningRole).toBool()
                                    ? (dark ? QColor(0xfc, 0xa5, 0xa5) : QColor(0xb9, 0x1c, 0x1c))
                                    : option.palette.color(group, QPalette::PlaceholderText);
                painter->setPen(selected ? ink : colour);
                drawText(painter, small, m_small,
                         QRect(area.left(), top.bottom(), area.width(), area.bottom() - top.bottom()),
                         Qt::AlignLeft, message);
            }
        } else if (!text.isEmpty()) {
            // Only the horizontal bits of the item's alignment are used, because drawText always
            // centres vertically. An item with no alignment falls back to left.
            const Qt::Alignment align =
                Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
            painter->setPen(ink);
            drawText(painter, option.font, m_texts, area, align ? align : Qt::AlignLeft, text);
        }
        painter->restore();

        // The focus frame is drawn after restore, over the text, inside the cell's painted edges.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Only the QStyleOption base part of the view-item option is copied into the focus
            // option, giving it the state, palette and direction.
            focus.QStyleOption::operator=(option);
            QStyleOptionViewItem inner = option;
            inner.rect = cell;
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &inner, view);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
        }
    }

    // The editor is placed inside the one-pixel edges so it does not cover the painted grid.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyleOptionViewItem inner = option;
        inner.rect = option.rect.adjusted(0, 0, -1, -1); // inside the cell's edges
        QStyledItemDelegate::updateEditorGeometry(editor, inner, index);
    }

private:
    // A cache of laid-out texts for one font, keyed by string. The delegate keeps two, one for the
    // cell font and one for the smaller message font, so drawing in one font never clears the
    // other's entries.
    struct Texts
    {
        QFont font;
        QHash<QString, QStaticText> laidOut;
    };

    // Draws one line of text in a rectangle, centred vertically: from the kept layout when it fits, elided
    // at the right when it does not.
    static void drawText(QPainter* painter, const QFont& font, Texts& texts, const QRect& rect,
                         Qt::Alignment align, const QString& text)
    {
        if (text.isEmpty() || rect.width() <= 0)
            return;
        // A font change makes every cached layout useless, so the cache is emptied. Growing past
        // 4096 entries also empties it whole, which bounds its memory.
        if (texts.font != font || texts.laidOut.size() > 4096) {
            texts.laidOut.clear();
            texts.font = font;
        }
        painter->setFont(font);
        auto found = texts.laidOut.find(text);
        if (found == texts.laidOut.end()) {
            QStaticText laid(text);
            laid.setTextFormat(Qt::PlainText);
            laid.setPerformanceHint(QStaticText::AggressiveCaching);
            // The text is prepared for the painter's current transform. AggressiveCaching asks Qt
            // to keep glyph data so later draws only place glyphs.
            laid.prepare(painter->transform(), font);
            found = texts.laidOut.insert(text, laid);
        }
        const QSizeF size = found->size();
        // A text too wide for the rectangle is elided at the right and drawn left-aligned through
        // ordinary text drawing on every paint; its cached layout is used only to measure it.
        if (size.width() > rect.width()) {
            painter->drawText(rect, int(Qt::AlignLeft | Qt::AlignVCenter),
                              QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
            return;
        }
        qreal x = rect.left();
        // Example: rect left 10, width 100 (so right() is 109), text width 40. Right-aligned x =
        // 109 + 1 - 40 = 70, so the text ends at 110, just past the last pixel. Centred x = 10 +
        // (100 - 40) / 2 = 40.
        if (align & Qt::AlignRight)
            x = rect.right() + 1 - size.width();
        else if (align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - size.width()) / 2;
        const qreal y = rect.top() + (rect.height() - size.height()) / 2;
        painter->drawStaticText(QPointF(x, y), *found);
    }

    // Mutable because paint is const; these caches are filled while painting.
    mutable Texts m_texts;
    mutable Texts m_small;
    // The style and palette key for which m_grid and m_margin were last read. A different style or
    // palette makes paint read them again.
    mutable const QStyle* m_metricsStyle = nullptr;
    mutable qint64 m_metricsPalette = 0;
    mutable QColor m_grid;
    mutable int m_margin = 0;
};

} // namespace

// Builds the table with no rows, ColumnCount columns and column visibility for zero tracked lines.
InvoiceLinesTable::InvoiceLinesTable(core::data::Adapter& adapter, const LinesSetup& setup, QWidget* parent)
    : QTableWidget(0, ColumnCount, parent), m_adapter(adapter), m_setup(setup)
{
    // The running sums carry the same unit that computeDocumentTotals is given, so they match a
    // full recomputation.
    m_sums.unit = setup.unit;
    setObjectName(QStringLiteral("invoiceLines"));
    setHorizontalHeaderLabels({itext(QStringLiteral("lines.item")), itext(QStringLiteral("lines.batchNo")),
                               itext(QStringLiteral("lines.expiryOnly")), itext(QStringLiteral("lines.mrp")),
                               itext(QStringLiteral("lines.qty")), itext(QStringLiteral("lines.rate")),
                               itext(QStringLiteral("lines.disc")), itext(QStringLiteral("lines.tax")),
                               itext(QStringLiteral("lines.amount")), QString()});
    horizontalHeader()->setSectionResizeMode(Item, QHeaderView::Stretch);
    // Widths are indexed by column. The loop starts at Batch, so the first entry, for the
    // stretched name column, is never applied.
    const int widths[ColumnCount] = {0, 110, 72, 64, 56, 72, 56, 52, 88, 32};
    for (int column = Batch; column < ColumnCount; ++column)
        setColumnWidth(column, widths[column]);
    horizontalHeader()->setMinimumSectionSize(36);
    // Fixed row heights: a new row never makes the view measure the others.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row is two font lines tall plus padding, so the name and the first line of its message
    // both fit.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 2 + 16);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AllEditTriggers means a click or a typed key on an editable cell opens its editor at once.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setShowGrid(false); // the cells paint their own edges (see LineCellDelegate)
    // Scrolled by pixels: a line appended at the bottom moves the rows above by exactly its height, where
    // scrolling by whole rows first realigns the rows shown to the new last one and repaints them all.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The bar grows with every line; the style's own is dearer to draw than the line itself.
    setVerticalScrollBar(new widgets::FlatScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new widgets::FlatScrollBar(Qt::Horizontal, this));
    setItemDelegate(new LineCellDelegate(this));
    // The Remove column's item is only enabled, so a click on it arrives here as a plain click and
    // removes the line.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == Remove)
            removeLine(row);
    });
    // Every change to an item's text arrives here, including changes made by code. Those writes
    // set m_filling so readCell ignores them.
    connect(this, &QTableWidget::cellChanged, this, &InvoiceLinesTable::readCell);
    // The delegate ends an edit with SubmitModelCache when Enter or Return commits it. Posting
    // nextItemWanted with a zero timer lets the editor finish closing and committing before the
    // signal is handled.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, &InvoiceLinesTable::nextItemWanted);
            });
    // Hides the optional columns the setup does not ask for, since no tracked lines exist yet.
    updateColumns();
}

// The Batch, Expiry and MRP columns show when the setup asks for them or while any tracked line
// exists. This runs only when m_trackedLines moves between 0 and 1.
void InvoiceLinesTable::updateColumns()
{
    const bool tracked = m_trackedLines > 0;
    setColumnHidden(Batch, !(m_setup.showBatch || tracked));
    setColumnHidden(Expiry, !(m_setup.showExpiry || tracked));
    setColumnHidden(Mrp, !(m_setup.showMrp || tracked));
}

// Batch rows are cached per item, and the first call loads them through the adapter. A failed load
// caches an empty list, so it is not retried and appendRow untracks the line. Quantities in
// m_givenBack for the item are added to each batch's on-hand and rounded: 5 on hand plus 2 given
// back shows as 7.
QList<BatchStockRow> InvoiceLinesTable::stockRows(const QString& itemId)
{
    const auto found = m_rows.constFind(itemId);
    if (found != m_rows.constEnd())
        return *found;
    QList<BatchStockRow> rows;
    if (const auto read = core::inventory::loadBatchStock(m_adapter, m_setup.businessId, {itemId}))
        rows = *read;
    const QHash<QString, double> back = m_givenBack.value(itemId);
    for (BatchStockRow& row : rows)
        row.onHand = core::inventory::roundQuantity(row.onHand + back.value(row.batchId));
    m_rows.insert(itemId, rows);
    return rows;
}

// The sale price seeds salePrice, unitPrice and autoPrice alike, so readCell does not count it as
// a typed price. The quantity starts at 1, tax is clamped to zero or more, and MRP starts unset.
void InvoiceLinesTable::addItem(const host::Row& item, bool tracked)
{
    FormLine line;
    core::sales::SaleLineInput& in = line.input;
    in.itemId = item.value(u"id").toString();
    in.itemName = item.value(u"name").toString();
    in.unit = item.value(u"unit").toString();
    in.quantity = 1;
    line.salePrice = item.value(u"sale_price").toDouble();
    in.unitPrice = line.salePrice;
    line.autoPrice = line.salePrice;
    in.taxPercent = std::max(0.0, item.value(u"tax_rate").toDouble());
    in.batchNumber = item.value(u"batch_number").toString();
    line.noBatchNumber = in.batchNumber;
    in.mrp = std::nullopt;
    line.itemType = item.value(u"type").toString();
    line.prescriptionClass = item.value(u"prescription_class").toString();
    line.stock = item.value(u"stock_quantity").toDouble();
    line.tracked = tracked;
    appendRow(std::move(line));
    Q_EMIT linesChanged();
}

// The given rows seed the cache only if the item has none yet, so rows already cached for the item
// win. No linesChanged is emitted here.
void InvoiceLinesTable::addLoadedLine(const FormLine& line, const QList<BatchStockRow>& rows)
{
    if (line.tracked && !m_rows.contains(line.input.itemId))
        m_rows.insert(line.input.itemId, rows);
    appendRow(line);
}

void InvoiceLinesTable::appendRow(FormLine line)
{
    // A tracked line whose item has no batch rows has nothing to choose from and becomes
    // untracked.
    if (line.tracked && stockRows(line.input.itemId).isEmpty())
        line.tracked = false; // nothing to choose from: typed like any other line
    const int row = int(m_lines.size());
    m_lines << line;
    // Cents are cleared before recomputeCents, whose first step subtracts the line's old cents
    // from the sums. A loaded line's cents were never added, so subtracting them would skew the
    // totals.
    m_lines[row].cents = {};
    // Tracked lines are counted, and the columns are updated only when the first one arrives.
    if (line.tracked && ++m_trackedLines == 1)
        updateColumns();
    // Records the first row appended since the last layout, so doItemsLayout can repaint from
    // there. Nothing is recorded once a removal has demanded a full repaint.
    if (m_appendedFrom < 0 && !m_relayoutAll)
        m_appendedFrom = row;
    // The row must exist before writeRow sets its items. Cents and number cells come next, and
    // planLine runs last because it writes the Expiry, MRP and name items that writeRow created.
    insertRow(row);
    writeRow(row);
    recomputeCents(row);
    writeNumbers(row);
    planLine(row);
}

void InvoiceLinesTable::removeLine(int row)
{
    // Rows outside the record list are ignored; this includes the -1 that currentRow gives when no
    // cell is current.
    if (row < 0 || row >= m_lines.size())
        return;
    // The record and its cents leave the sums before removeRow, so m_lines and the table rows stay
    // in step.
    const FormLine gone = m_lines.takeAt(row);
    addToSums(gone.cents, -1);
    // Rows below move up: the view's next layout paints everything, whatever is appended before it.
    m_appendedFrom = -1;
    m_relayoutAll = true;
    removeRow(row);
    if (gone.tracked && --m_trackedLines == 0)
        updateColumns();
    // The removed line no longer holds stock, so the remaining lines of its item are replanned.
    planItem(gone.input.itemId);
    Q_EMIT linesChanged();
}

// Returns only the first line of the message, the part kept in the role; the whole message is in
// the tooltip.
QString InvoiceLinesTable::lineMessage(int row) const
{
    const QTableWidgetItem* name = item(row, Item);
    return name ? name->data(kMessageRole).toString() : QString();
}

QComboBox* InvoiceLinesTable::batchBox(int row) const
{
    return qobject_cast<QComboBox*>(cellWidget(row, Batch));
}

// Creates every item of the row. m_filling stops the cellChanged signals from setItem from
// reaching readCell.
void InvoiceLinesTable::writeRow(int row)
{
    m_filling = true;
    const FormLine& line = m_lines.at(row);
    auto text = [&](int column, const QString& value, bool editable) {
        auto* item = new QTableWidgetItem(value);
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // Numbers are right-aligned; the batch and name columns keep no alignment, so the delegate
        // draws them left-aligned.
        if (column != Batch && column != Item)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, column, item);
    };
    // The name, and the line's message under it, are painted by the name column's delegate: a row holds no
    // widget of its own (but a tracked line's batch selector), so adding the hundredth line costs what the
    // first does.
    auto* nameItem = new QTableWidgetItem(line.input.itemName);
    nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
    setItem(row, Item, nameItem);
    // A tracked line gets a combo box in its Batch cell. The Batch, Expiry and MRP items beneath
    // it are read-only, and planLine fills Expiry and MRP from the plan.
    if (line.tracked) {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("batchSelector"));
        box->setFocusPolicy(Qt::StrongFocus);
        setCellWidget(row, Batch, box);
        fillBatchBox(row);
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            // The row is found from the box's position when it is activated, not captured on
            // connect, because removing rows above would make a captured number point at the wrong
            // line.
            const int at = indexAt(box->mapTo(viewport(), QPoint(1, 1))).row();
            chooseBatch(at, index);
        });
        // Empty items are still created for a tracked line so that item(row, Expiry) and item(row,
        // Mrp) are never null when planLine writes them.
        text(Batch, QString(), false);
        text(Expiry, QString(), false);
        text(Mrp, QString(), false);
    } else {
        text(Batch, line.input.batchNumber, true);
        text(Expiry, line.expiryText, true);
        text(Mrp, line.input.mrp ? priceText(*line.input.mrp) : QString(), true);
    }
    // Quantity and tax are written here once; writeNumbers later rewrites only rate, discount and
    // amount.
    text(Qty, widgets::inputText(core::inventory::roundQuantity(line.input.quantity), 3), true);
    text(Rate, priceText(line.input.unitPrice), true);
    // Left empty here and filled by writeNumbers, as an amount or a percent depending on the
    // discount mode.
    text(Disc, QString(), true);
    text(Tax, widgets::inputText(line.input.taxPercent, 3), true);
    text(Amount, QString(), false);
    // A close mark drawn as the Remove cell's text.
    auto* remove = new QTableWidgetItem(QStringLiteral("\u2715"));
    remove->setFlags(Qt::ItemIsEnabled); // a click removes the line (see the constructor)
    remove->setTextAlignment(Qt::AlignCenter);
    remove->setToolTip(itext(QStringLiteral("lines.remove")));
    setItem(row, Remove, remove);
    m_filling = false;
}

// Rebuilds a tracked line's batch list. The first entry stands for automatic choice and carries no
// data, and batches follow in first-expiry order. Expired batches are listed but disabled, and a
// batch below the customer's minimum is labelled.
void InvoiceLinesTable::fillBatchBox(int row)
{
    QComboBox* box = batchBox(row);
    if (!box)
        return;
    const FormLine& line = m_lines.at(row);
    const QList<BatchStockRow> rows = core::inventory::inFirstExpiryOrder(stockRows(line.input.itemId));
    // Blocks the box's signals while it is cleared, refilled and set, so the rebuild emits
    // nothing.
    QSignalBlocker block(box);
    box->clear();
    box->addItem(itext(QStringLiteral("lines.automatic")));
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    for (const BatchStockRow& stock : rows) {
        const bool chosen = line.input.batchId && *line.input.batchId == stock.batchId;
        // A no-batch row with effectively zero on hand (under half a thousandth) is left out
        // unless it is the line's chosen batch.
        if (stock.isNoBatch() && std::abs(stock.onHand) < 0.0005 && !chosen)
            continue;
        QStringList parts{core::inventory::batchLabel(stock)};
        if (!stock.expiryDate.isEmpty())
            parts << itext(QStringLiteral("lines.expLabel"),
                           {{QStringLiteral("date"), core::inventory::monthYearText(stock.expiryDate)}});
        if (stock.mrp)
            parts << itext(QStringLiteral("lines.mrpLabel"), {{QStringLiteral("price"), imoney(*stock.mrp)}});
        parts << itext(QStringLiteral("lines.onHand"),
                       {{QStringLiteral("count"), core::inventory::quantityText(stock.onHand)}});
        const bool expired = core::inventory::isExpired(stock.expiryDate, m_setup.today);
        if (expired)
            parts << itext(QStringLiteral("lines.expired"));
        else if (m_minimum && !core::inventory::meetsMinimum(stock.expiryDate, *m_minimum))
            parts << itext(QStringLiteral("lines.shortForCustomer"));
        // The "b:" prefix marks batch entries, so chooseBatch can tell them from the automatic
        // entry. An empty batch id still gets an entry distinct from automatic.
        box->addItem(parts.join(QStringLiteral(" - ")), QString(QStringLiteral("b:") + stock.batchId));
        // Disabling the entry's item in the combo box's default item model makes an expired batch
        // visible but unselectable.
        if (expired && model)
            model->item(box->count() - 1)->setEnabled(false);
    }
    int current = 0;
    if (line.input.batchId)
        current = std::max(0, box->findData(QString(QStringLiteral("b:") + *line.input.batchId)));
    box->setCurrentIndex(current);
}

// Sets or clears the line's chosen batch from the entry's data, then replans every line of the
// item, because the quantities they hold depend on this choice.
void InvoiceLinesTable::chooseBatch(int row, int index)
{
    if (row < 0 || row >= m_lines.size())
        return;
    QComboBox* box = batchBox(row);
    const QString choice = box ? box->itemData(index).toString() : QString();
    FormLine& line = m_lines[row];
    if (choice.startsWith(QLatin1String("b:")))
        line.input.batchId = choice.mid(2);
    else
        line.input.batchId = std::nullopt;
    planItem(line.input.itemId);
    Q_EMIT linesChanged();
}

// Rewrites the rate, discount and amount cells from the record under m_filling. In amount mode the
// discount shown is the line's gross times the percent, rounded to cents: 2 × 50.00 at 10% shows
// 10.00.
void InvoiceLinesTable::writeNumbers(int row)
{
    m_filling = true;
    const FormLine& line = m_lines.at(row);
    const core::sales::SaleLineInput& in = line.input;
    item(row, Rate)->setText(priceText(in.unitPrice));
    if (m_discountAsAmount) {
        const double gross = in.quantity * in.unitPrice;
        item(row, Disc)->setText(priceText(
            core::documents::fromCents(core::documents::toCents(gross * in.discountPercent / 100.0))));
    } else {
        item(row, Disc)->setText(widgets::inputText(in.discountPercent, 3));
    }
    // The amount cell comes from lineRunningAmount, not from the cents kept for the sums.
    item(row, Amount)
        ->setText(imoney(lineRunningAmount(in.quantity, in.unitPrice, in.discountPercent, in.taxPercent)));
    m_filling = false;
}

void InvoiceLinesTable::readCell(int row, int column)
{
    // Writes made by code, and rows with no record, are ignored.
    if (m_filling || row < 0 || row >= m_lines.size())
        return;
    FormLine& line = m_lines[row];
    core::sales::SaleLineInput& in = line.input;
    const QString typed = item(row, column)->text().trimmed();
    bool ok = false;
    // Unreadable text gives 0 with ok false; each case below decides what that means.
    const double value = parsed(typed, &ok);
    bool replan = false;
    switch (column) {
    case Qty:
        in.quantity = ok ? value : 0;
        replan = true;
        break;
    case Rate:
        in.unitPrice = ok ? value : 0;
        // A price counts as typed only when it differs by more than half a thousandth from both
        // the item's sale price and the last automatic price. With sale price 10 and an automatic
        // MRP of 12, typing 12 is not a typed price, so sell-at-MRP may still reset it.
        line.priceTyped = std::abs(in.unitPrice - line.salePrice) > 0.0005 &&
                          std::abs(in.unitPrice - line.autoPrice) > 0.0005;
        replan = true;
        break;
    case Disc:
        // A discount typed as an amount is turned into a percent of quantity × price. Either way
        // the result is clamped to 0–100, so a typed 150 percent becomes 100.
        in.discountPercent = std::clamp(
            ok ? (m_discountAsAmount ? discountPercentFromAmount(value, in.quantity, in.unitPrice) : value)
               : 0.0,
            0.0, 100.0);
        break;
    case Tax:
        in.taxPercent = ok ? std::max(0.0, value) : 0;
        break;
    case Batch:
        in.batchNumber = typed;
        break;
    case Expiry:
        line.expiryText = typed;
        break;
    case Mrp:
        // MRP is kept only when it is a readable, positive number; zero, negative or unreadable
        // text clears it.
        in.mrp = ok && value > 0 ? std::optional<double>(value) : std::nullopt;
        break;
    // The name, amount and remove columns change nothing and emit nothing.
    default:
        return;
    }
    // Cents and number cells are refreshed for every handled column, including the batch and
    // expiry texts.
    recomputeCents(row);
    writeNumbers(row);
    // Only quantity and rate replan. A tracked line's quantity changes what it holds from the
    // other lines of its item, so all of them are replanned; a rate change affects only this
    // line's MRP and price checks.
    if (replan) {
        if (line.tracked && column == Qty)
            planItem(in.itemId);
        else
            planLine(row);
    }
    Q_EMIT linesChanged();
}

void InvoiceLinesTable::planItem(const QString& itemId)
{
    // Only lines of the same item hold stock for one another.
    for (int row = 0; row < m_lines.size(); ++row) {
        if (m_lines.at(row).input.itemId == itemId)
            planLine(row);
    }
}

// Plans one line and sets its message. A tracked line is planned strictly against its item's batch
// rows, which fills the Expiry and MRP cells and may reset the price under sell-at-MRP. Every
// non-service line can also get a last-units warning.
void InvoiceLinesTable::planLine(int row)
{
    FormLine& line = m_lines[row];
    core::sales::SaleLineInput& in = line.input;
    QStringList messages;
    bool warning = false;
    if (line.tracked) {
        const QList<BatchStockRow> rows = stockRows(in.itemId);
        core::inventory::LinePlanOptions options;
        options.mode = core::inventory::AllocationMode::Strict;
        options.today = m_setup.today;
        // Other lines of the same item that chose a batch hold their quantity of it; lines left on
        // automatic hold nothing. Example: line A chose B1 with 3 and line B chose B1 with 2, so
        // planning line C gives held[B1] = 5.
        for (int other = 0; other < m_lines.size(); ++other) {
            const FormLine& o = m_lines.at(other);
            if (other != row && o.input.itemId == in.itemId && o.input.batchId)
                options.held[*o.input.batchId] += o.input.quantity;
        }
        options.minimum = m_minimum;
        options.minimumMonths = m_minimumMonths;
        options.chosenBatch = in.batchId;
        const core::inventory::LinePlan plan = core::inventory::planLine(rows, in.quantity, options);
        const core::inventory::PlanRefusal& refusal = plan.refusal;
        auto labelOf = [&](const QString& batchId) {
            const BatchStockRow* stock = rowOf(rows, batchId);
            return stock ? core::inventory::batchLabel(*stock) : itext(QStringLiteral("lines.noBatch"));
        };
        using Kind = core::inventory::PlanRefusal::Kind;
        // Each refusal kind gets its own message. When there is no refusal and the plan takes from
        // two or more batches, the message lists them.
        if (refusal.kind == Kind::ShelfLife) {
            messages << iplural(
                QStringLiteral("lines.shelfLife"), m_minimumMonths,
                {{QStringLiteral("sellable"), core::inventory::quantityText(refusal.sellable)}});
        } else if (refusal.kind == Kind::ExpiredChoice) {
            messages << itext(QStringLiteral("lines.expiredChoice"));
        } else if (refusal.kind == Kind::Short || refusal.kind == Kind::UnknownBatch) {
            const QString sellable = core::inventory::quantityText(refusal.sellable);
            if (refusal.expiredRows.isEmpty()) {
                messages << itext(QStringLiteral("lines.onlySellable"),
                                  {{QStringLiteral("sellable"), sellable}});
            } else {
                QStringList expired;
                // Each expired batch is listed with its on-hand count.
                for (const BatchStockRow& gone : refusal.expiredRows)
                    expired << QStringLiteral("%1 (%2)").arg(core::inventory::batchLabel(gone),
                                                             core::inventory::quantityText(gone.onHand));
                messages << itext(QStringLiteral("lines.onlySellableExpired"),
                                  {{QStringLiteral("sellable"), sellable},
                                   {QStringLiteral("list"), expired.join(QStringLiteral(", "))}});
            }
        } else if (plan.parts.size() >= 2) {
            QStringList parts;
            for (const core::inventory::PlanPart& part : plan.parts)
                parts << QStringLiteral("%1 (%2)").arg(labelOf(part.batchId),
                                                       core::inventory::quantityText(part.quantity));
            // The last part is passed apart from the rest so the message can set it off. Parts B1
            // (3), B2 (2) and B3 (1) give the list "B1 (3), B2 (2)" and the last "B3 (1)".
            const QString last = parts.takeLast();
            messages << itext(
                QStringLiteral("lines.takesFrom"),
                {{QStringLiteral("list"), parts.join(QStringLiteral(", "))}, {QStringLiteral("last"), last}});
        }
        // A refused plan marks the message as a warning.
        warning = plan.refused();
        // A chosen batch that falls short of the customer's minimum expiry adds a warning, but not
        // on a loaded line.
        if (in.batchId && !in.batchId->isEmpty() && m_minimum && !line.loaded) {
            const BatchStockRow* chosen = rowOf(rows, *in.batchId);
            if (chosen && !core::inventory::meetsMinimum(chosen->expiryDate, *m_minimum)) {
                messages << itext(QStringLiteral("lines.shortNeeds"),
                                  {{QStringLiteral("date"), core::inventory::monthYearText(*m_minimum)}});
                warning = true;
            }
        }
        // The row the line takes first sets the MRP shown and, under sell-at-MRP, the price.
        const BatchStockRow* first = plan.parts.isEmpty() ? (in.batchId ? rowOf(rows, *in.batchId) : nullptr)
                                                          : rowOf(rows, plan.parts.first().batchId);
        // The Expiry and MRP cells are written under m_filling so readCell does not take them as
        // edits.
        m_filling = true;
        item(row, Expiry)->setText(first ? core::inventory::monthYearText(first->expiryDate) : QString());
        item(row, Mrp)->setText(first && first->mrp ? priceText(*first->mrp) : QString());
        m_filling = false;
        // Under sell-at-MRP the price follows the first batch's MRP, or the sale price when that
        // batch has none. The reset is skipped when the price was typed, already matches, or the
        // line was loaded.
        if (first && m_setup.sellAtMrp) {
            const double target = first->mrp ? *first->mrp : line.salePrice;
            if (!line.priceTyped && std::abs(in.unitPrice - target) > 0.0005 && !line.loaded) {
                // The line's old cents leave the sums and its new cents enter them, so m_sums
                // stays equal to the sum over all lines.
                addToSums(line.cents, -1);
                in.unitPrice = target;
                // Stored as the automatic price so readCell does not count it as typed if the user
                // retypes it.
                line.autoPrice = target;
                line.cents = core::documents::computeDocumentTotals(
                                 {{in.quantity, in.unitPrice, in.discountPercent, in.taxPercent}}, {},
                                 m_setup.unit)
                                 .lines.first();
                addToSums(line.cents, 1);
                writeNumbers(row);
            }
        }
        // A price more than half a cent above the batch's MRP adds a warning.
        if (first && first->mrp && in.unitPrice > *first->mrp + 0.005) {
            messages << itext(QStringLiteral("lines.aboveMrp"),
                              {{QStringLiteral("price"), imoney(in.unitPrice)},
                               {QStringLiteral("mrp"), imoney(*first->mrp)}});
            warning = true;
        }
    }
    // A non-service line whose known positive stock this quantity would use up gets a warning.
    // With stock 3, a quantity of 3 warns and 2 does not. This uses the line's own stock figure,
    // not reduced by other lines.
    if (line.itemType != QLatin1String("service") && !in.itemId.isEmpty() && line.stock > 0.0005 &&
        line.stock - in.quantity <= 0.0005) {
        messages << iplural(QStringLiteral("lines.lastUnits"), line.stock,
                            {{QStringLiteral("count"), core::inventory::quantityText(line.stock)},
                             {QStringLiteral("itemName"), in.itemName}});
        warning = true;
    }
    // The whole message, one entry per line, is kept on the record and shown as the name's
    // tooltip; only its first line is painted.
    line.message = messages.join(QLatin1Char('\n'));
    line.messageIsWarning = warning;
    if (QTableWidgetItem* name = item(row, Item)) {
        // The earlier m_filling value is restored rather than cleared, so a caller that is itself
        // filling keeps its guard.
        const bool filling = m_filling;
        m_filling = true;
        name->setData(kMessageRole, line.message.section(QLatin1Char('\n'), 0, 0));
        name->setData(kWarningRole, warning);
        name->setToolTip(line.message);
        m_filling = filling;
    }
}

// Replaces one line's cents in the running sums: the old cents are subtracted, the line is
// recomputed alone with no document discount, and the new cents are added.
void InvoiceLinesTable::recomputeCents(int row)
{
    FormLine& line = m_lines[row];
    addToSums(line.cents, -1);
    const core::sales::SaleLineInput& in = line.input;
    line.cents = core::documents::computeDocumentTotals(
                     {{in.quantity, in.unitPrice, in.discountPercent, in.taxPercent}}, {}, m_setup.unit)
                     .lines.first();
    addToSums(line.cents, 1);
}

void InvoiceLinesTable::addToSums(const core::documents::LineTotals& cents, int sign)
{
    m_sums.subtotalCents += sign * cents.subtotalCents;
    m_sums.discountTotalCents += sign * cents.discountCents;
    m_sums.taxTotalCents += sign * cents.taxCents;
    // The total adds each line's net (after its discount) and its tax.
    m_sums.totalCents += sign * (cents.netCents() + cents.taxCents);
}

// With no document discount the running sums are returned as they are. Otherwise every line is
// recomputed together with the discount. !(x > 0) also treats NaN as no discount.
core::documents::DocumentTotals
InvoiceLinesTable::totals(const core::documents::DocumentDiscount& discount) const
{
    const bool none = !(discount.percent > 0) && !(discount.amount > 0);
    if (none)
        return m_sums;
    QList<core::documents::TotalsLine> lines;
    lines.reserve(m_lines.size());
    for (const FormLine& line : m_lines)
        lines.append(
            {line.input.quantity, line.input.unitPrice, line.input.discountPercent, line.input.taxPercent});
    return core::documents::computeDocumentTotals(lines, discount, m_setup.unit);
}

// An unchanged minimum does nothing. Otherwise every tracked line's box is refilled, for its
// short-for-customer labels, and the line is replanned. No linesChanged is emitted.
void InvoiceLinesTable::setCustomerMinimum(const std::optional<QString>& minimum, int months)
{
    if (minimum == m_minimum && months == m_minimumMonths)
        return;
    m_minimum = minimum;
    m_minimumMonths = months;
    for (int row = 0; row < m_lines.size(); ++row) {
        if (m_lines.at(row).tracked) {
            fillBatchBox(row);
            planLine(row);
        }
    }
}

// Only the display changes: the stored discount percent stays the same, and the header and every
// Disc cell are rewritten in the new form.
void InvoiceLinesTable::setDiscountAsAmount(bool amount)
{
    if (amount == m_discountAsAmount)
        return;
    m_discountAsAmount = amount;
    horizontalHeaderItem(Disc)->setText(
        itext(amount ? QStringLiteral("lines.discAmount") : QStringLiteral("lines.disc")));
    for (int row = 0; row < m_lines.size(); ++row)
        writeNumbers(row);
}

// Blank arguments leave the stored values alone. The cells are rewritten only for untracked lines,
// because tracked lines show their plan's batch under the combo box. Nothing is replanned and no
// signal is emitted.
void InvoiceLinesTable::setBatchDetails(int row, const QString& batchNumber, const QString& expiryText)
{
    if (row < 0 || row >= m_lines.size())
        return;
    FormLine& line = m_lines[row];
    if (!batchNumber.trimmed().isEmpty())
        line.input.batchNumber = batchNumber.trimmed();
    if (!expiryText.trimmed().isEmpty())
        line.expiryText = expiryText.trimmed();
    if (!line.tracked) {
        m_filling = true;
        item(row, Batch)->setText(line.input.batchNumber);
        item(row, Expiry)->setText(line.expiryText);
        m_filling = false;
    }
}

// Commits the open editor's text into its item, which reaches readCell through cellChanged, and
// closes it with NoHint so nextItemWanted is not posted.
void InvoiceLinesTable::commitEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Makes the line's quantity cell current, scrolls to it and focuses the table without opening an
// editor; with AllEditTriggers, typing then starts editing.
void InvoiceLinesTable::editQuantity(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    setCurrentCell(row, Qty);
    scrollToItem(item(row, Qty));
    setFocus();
}

// When rows were appended since the last layout and the table is visible, the base layout is
// skipped. Geometry is updated and only the band from the first appended or written row to the
// last row is repainted. Example: rows 0–10 with row 10 appended and row 4 written while waiting
// repaints rows 4 to 10.
void InvoiceLinesTable::doItemsLayout()
{
    // Every pending marker is taken and reset at entry, so a full layout also clears them.
    const int from = std::exchange(m_appendedFrom, -1);
    m_relayoutAll = false;
    const int writtenFrom = std::exchange(m_writtenFrom, -1);
    const int writtenTo = std::exchange(m_writtenTo, -1);
    if (from < 0 || !isVisible()) {
        QTableWidget::doItemsLayout();
        return;
    }
    const int topBefore = verticalHeader()->offset();
    const int leftBefore = horizontalHeader()->offset();
    updateGeometries();
    // If updating the geometry scrolled the view, the rows shown have moved, so the whole viewport
    // is repainted.
    if (verticalHeader()->offset() != topBefore || horizontalHeader()->offset() != leftBefore) {
        viewport()->update(); // the layout moved the rows shown itself: paint them all
        return;
    }
    const int first = writtenFrom >= 0 ? std::min(from, writtenFrom) : from;
    const int last = std::max(rowCount() - 1, writtenTo);
    if (first > last)
        return;
    const int top = rowViewportPosition(first);
    const int bottom = rowViewportPosition(last) + rowHeight(last);
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

// While an append waits for layout, the rows written are recorded so doItemsLayout repaints them;
// the base handler still runs.
void InvoiceLinesTable::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles)
{
    // While rows wait to be laid out the view paints no single cell; the layout above paints these rows.
    if (m_appendedFrom >= 0 && topLeft.isValid() && bottomRight.isValid()) {
        m_writtenFrom = m_writtenFrom < 0 ? topLeft.row() : std::min(m_writtenFrom, topLeft.row());
        m_writtenTo = std::max(m_writtenTo, bottomRight.row());
    }
    QTableWidget::dataChanged(topLeft, bottomRight, roles);
}

// With a current cell, the base handler is skipped. The input method is enabled only for an
// editable cell, and only the frame and the current cell are repainted.
void InvoiceLinesTable::focusInEvent(QFocusEvent* event)
{
    if (!currentIndex().isValid()) {
        QTableWidget::focusInEvent(event); // the view picks its first cell
        return;
    }
    setAttribute(Qt::WA_InputMethodEnabled, currentIndex().flags() & Qt::ItemIsEditable);
    showFocusChange();
}

// Like focusInEvent: with a current cell, only the frame and that cell are repainted.
void InvoiceLinesTable::focusOutEvent(QFocusEvent* event)
{
    if (!currentIndex().isValid()) {
        QTableWidget::focusOutEvent(event);
        return;
    }
    showFocusChange();
}

bool InvoiceLinesTable::event(QEvent* event)
{
    // The base handles the event first; the viewport's fill is set again afterwards, so it follows
    // any style change.
    const bool done = QTableWidget::event(event);
    keepViewportFilled(event);
    return done;
}

bool InvoiceLinesTable::viewportEvent(QEvent* event)
{
    const bool done = QTableWidget::viewportEvent(event);
    keepViewportFilled(event);
    return done;
}

// The delegate paints no panel under plain cells, so their background comes from the viewport's
// own fill; turning it back on after polish or a style change keeps it.
void InvoiceLinesTable::keepViewportFilled(const QEvent* event)
{
    // The style sheet is applied to the table and to its viewport separately: after either, fill again.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        viewport()->setAutoFillBackground(true);
}

void InvoiceLinesTable::showFocusChange()
{
    // The table's area outside the viewport is repainted.
    update(QRegion(rect()) - viewport()->geometry()); // the frame
    update(currentIndex());
}

// Outside editing, Enter or Return with no modifiers asks for the next item, and Delete removes
// the current line. While editing, and for every other key, the base handler runs.
void InvoiceLinesTable::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            Q_EMIT nextItemWanted();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && currentRow() >= 0) {
            removeLine(currentRow());
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace ui::sales

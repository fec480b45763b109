#pragma once

#include "core/documents/document_totals.h"
#include "core/inventory/batch_stock.h"
#include "core/sales/sale_invoice_input.h"
#include "host/result_row.h"

#include <QDate>
#include <QHash>
#include <QTableWidget>
#include <optional>

class QComboBox;

namespace core::data {
class Adapter;
}

namespace ui::sales {

// One line of the sale form as typed, with what the screen knows of its item.
struct FormLine
{
    core::sales::SaleLineInput input; // batchId: nothing = Automatic, "" = No batch, else a batch id
    QString itemType;                 // "product", "service"
    QString prescriptionClass;        // "", "prescription", "controlled"
    bool tracked = false;             // under batch tracking: the batch selector instead of typed fields
    double stock = 0;                 // the item's cached stock when the line was added
    double salePrice = 0;
    QString noBatchNumber; // the item's own batch number (its No batch row)
    QString expiryText;    // the typed expiry, MM/YYYY (untracked lines)
    bool loaded = false;   // read from the saved invoice, not added during this edit
    bool priceTyped = false;
    double autoPrice = 0; // the price sell-at-MRP set last
    QString message;      // the plan explanation and warnings shown under the item
    bool messageIsWarning = false;
    core::documents::LineTotals cents; // the line alone, without the bill discount
};

// What the table needs to know of the business and the sale.
struct LinesSetup
{
    bool showBatch = false;  // the batch number field is shown
    bool showExpiry = false; // the expiry field is shown
    bool showMrp = false;    // the MRP field is shown
    bool sellAtMrp = false;  // batches.sell_at_mrp
    QDate today;
    QString businessId;
    core::money::MinorUnit unit = {}; // the company currency's: running amounts and totals round to it
};

// The lines of the sale form, edited in place: item (with the plan explanation and warnings under its
// name), batch (the batch selector for tracked items, a typed batch number for others), expiry (MM/YYYY),
// MRP, quantity, rate, discount (a percentage, or while the bill discount is an amount the line discount
// as an amount), tax, the running amount and a remove button.
//
// Adding a line costs the same at line 1 as at line 1,000: one row is inserted at the end with fixed row
// heights, only its own cells are written, only lines of the same item are planned again, and the summary
// figures are kept as running sums of each line's cents (the whole arithmetic runs only while a bill
// discount is given, because its shares move every line).
class InvoiceLinesTable : public QTableWidget
{
    Q_OBJECT

public:
    enum Column { Item, Batch, Expiry, Mrp, Qty, Rate, Disc, Tax, Amount, Remove, ColumnCount };

    InvoiceLinesTable(core::data::Adapter& adapter, const LinesSetup& setup, QWidget* parent = nullptr);

    const QList<FormLine>& lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }

    // Commits a cell being edited (before saving).
    void commitEditing();
    // Adds a line for an items row (as the item picker gives it): quantity 1, the sale price, the item's tax
    // rate and No batch number, Automatic for tracked items.
    void addItem(const host::Row& item, bool tracked);
    // Adds a line read from the saved invoice (not prompted for batch numbers later).
    void addLoadedLine(const FormLine& line, const QList<core::inventory::BatchStockRow>& rows);
    void removeLine(int row);

    // The customer's minimum expiry and its months (a pharmacy's shelf-life rule); replans every line.
    void setCustomerMinimum(const std::optional<QString>& minimum, int months);
    // Stock an invoice being edited gives back, by item and batch ("" for No batch): added to the rows read.
    void setGivenBack(const QHash<QString, QHash<QString, double>>& quantities) { m_givenBack = quantities; }
    // Shows the discount column as amounts (the bill discount is an amount) or percentages.
    void setDiscountAsAmount(bool amount);
    bool discountAsAmount() const { return m_discountAsAmount; }

    // Writes a batch number and expiry text onto a line (the batch prompt).
    void setBatchDetails(int row, const QString& batchNumber, const QString& expiryText);

    // The document's figures with a bill discount: running sums without one, the whole arithmetic with one.
    core::documents::DocumentTotals totals(const core::documents::DocumentDiscount& discount) const;

    // The stock rows of a tracked item as the selector plans with them (read once, with what an edited
    // invoice gives back).
    QList<core::inventory::BatchStockRow> stockRows(const QString& itemId);

    QComboBox* batchBox(int row) const;
    // The first line of the line's message as shown under its name (empty when there is none).
    QString lineMessage(int row) const;
    // Starts editing the quantity of a line.
    void editQuantity(int row);

Q_SIGNALS:
    void linesChanged();
    // Enter on a line with nothing being edited, or a cell just committed with Enter: back to the item
    // field.
    void nextItemWanted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // After lines were only appended, the rows already shown have not moved: only the new rows (and any row
    // written meanwhile) are painted, instead of everything the view shows. Scrolling the new line into
    // view then moves the rest as pixels.
    void doItemsLayout() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    // Focus moves between the item field and the lines at every scan. Item views repaint every cell they
    // show when focus comes or goes; here only the frame and the current cell show it.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The style sheet's frame rules leave the view's viewport without a background of its own, and then
    // every scroll repaints the whole viewport; filled with the palette's base, scrolling moves pixels.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void appendRow(FormLine line);
    void writeRow(int row);
    void writeNumbers(int row);
    void readCell(int row, int column);
    void chooseBatch(int row, int index);
    void fillBatchBox(int row);
    void planLine(int row);
    void planItem(const QString& itemId);
    void recomputeCents(int row);
    void addToSums(const core::documents::LineTotals& cents, int sign);
    void updateColumns();
    void showFocusChange();
    void keepViewportFilled(const QEvent* event);

    core::data::Adapter& m_adapter;
    LinesSetup m_setup;
    QList<FormLine> m_lines;
    QHash<QString, QList<core::inventory::BatchStockRow>> m_rows;
    QHash<QString, QHash<QString, double>> m_givenBack;
    std::optional<QString> m_minimum;
    int m_minimumMonths = 0;
    bool m_discountAsAmount = false;
    bool m_filling = false;
    int m_trackedLines = 0;
    int m_appendedFrom = -1; // the first row appended since the view last laid out its rows (-1: none)
    int m_writtenFrom = -1;  // rows written while that layout was pending, first and last
    int m_writtenTo = -1;
    bool m_relayoutAll = false;             // a line was removed since the last layout
    core::documents::DocumentTotals m_sums; // lines alone, without any bill discount
};

} // namespace ui::sales

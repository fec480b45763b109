#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace core::inventory {

// Where labels go on label stock: the A4 sheets and printer rolls labels are printed on, and the
// placement of each item's copies on their pages. Pure geometry in points (1/72 inch) with the origin at
// the top left of the page; no painting.

// One kind of label stock. Sizes are in millimetres, as the stock is sold.
struct LabelStock
{
    QString id; // stable name: "a4-3x8", "roll-50x25", ...
    bool roll;  // a roll printer: one label per page, the page the label's size
    double pageWidthMm, pageHeightMm;
    int columns, rows; // labels across and down one page
    double labelWidthMm, labelHeightMm;
    double leftMm, topMm;  // from the page's corner to the first label's corner
    double gapXMm, gapYMm; // between neighbouring labels

    int labelsPerPage() const { return columns * rows; }
    QSizeF pageSize() const; // in points
    // The label at `slot` (0-based, across each row left to right, rows top to bottom) in points.
    QRectF labelRect(int slot) const;
};

// The stock offered, sheets first: A4 3 x 8 (70 x 37 mm), A4 3 x 7 (63.5 x 38.1 mm), A4 4 x 10
// (48.5 x 25.4 mm), then rolls of 50 x 25, 38 x 25 and 58 x 40 mm labels.
const QList<LabelStock>& labelStocks();

// The stock named `id`, or the first sheet when no stock has that name.
const LabelStock& labelStock(const QString& id);

// One printed label: which item (index into the list of copies given), on which page (0-based), in
// which slot of that page, and the label's rectangle in points.
struct LabelPlacement
{
    int item = 0;
    int page = 0;
    int slot = 0;
    QRectF rect;

    friend bool operator==(const LabelPlacement&, const LabelPlacement&) = default;
};

// Places `copies[i]` labels of item i, item after item in the given order, each item's copies together.
// On a sheet the first label goes to slot `startSlot` (1-based, clamped to the sheet) of the first page
// so a partly used sheet can be fed again, and the labels fill slot after slot, page after page. On a
// roll every label is a page of its own and `startSlot` does not apply. A count of 0 or less places
// nothing for that item.
QList<LabelPlacement> placeLabels(const LabelStock& stock, const QList<int>& copies, int startSlot = 1);

// The number of pages the placements cover (0 for none).
int labelPageCount(const QList<LabelPlacement>& placements);

} // namespace core::inventory

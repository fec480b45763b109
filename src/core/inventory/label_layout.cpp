/*
 * Holds the catalogue of label stock and turns per-item copy counts into placed labels. Every size
 * is kept in millimetres and converted to points only when a rectangle or page size is asked for.
 * The helper `sheet` fixes an A4 page of 210 x 297 mm. The helper `roll` makes the page the
 * label's own size, with one slot and no margins. `placeLabels` walks one running position across
 * slots and pages, and `labelRect` maps each slot to its rectangle.
 */
#include "label_layout.h"

#include <algorithm>

namespace core::inventory {

namespace {

// 72 points to the inch over 25.4 mm to the inch, so a 70 mm label is about 198.4 points wide.
constexpr double kPointsPerMm = 72.0 / 25.4;

LabelStock sheet(const char* id, int columns, int rows, double width, double height, double left, double top,
                 double gapX, double gapY)
{
    // The braced values follow the declaration order of LabelStock's fields: id, roll, page size,
    // columns, rows, label size, left, top, then the gaps.
    return {QString::fromLatin1(id), false, 210, 297, columns, rows, width, height, left, top, gapX, gapY};
}

LabelStock roll(const char* id, double width, double height)
{
    // A roll has a 1 x 1 grid at offset 0, so labelRect(0) covers the whole page.
    return {QString::fromLatin1(id), true, width, height, 1, 1, width, height, 0, 0, 0, 0};
}

} // namespace

QSizeF LabelStock::pageSize() const
{
    return {pageWidthMm * kPointsPerMm, pageHeightMm * kPointsPerMm};
}

QRectF LabelStock::labelRect(int slot) const
{
    // The slot is assumed to lie within one page and columns to be above 0. For a4-3x7, slot 4 is
    // column 1, row 1: x = 7.25 + 1 * (63.5 + 2.5) = 73.25 mm and y = 15.15 + 1 * 38.1 = 53.25 mm.
    const int column = slot % columns;
    const int row = slot / columns;
    const double x = leftMm + column * (labelWidthMm + gapXMm);
    const double y = topMm + row * (labelHeightMm + gapYMm);
    return {x * kPointsPerMm, y * kPointsPerMm, labelWidthMm * kPointsPerMm, labelHeightMm * kPointsPerMm};
}

const QList<LabelStock>& labelStocks()
{
    // The sheets are the common A4 layouts: their labels and margins as the makers print them.
    static const QList<LabelStock> stocks{
        sheet("a4-3x8", 3, 8, 70, 37, 0, 0.5, 0, 0),
        sheet("a4-3x7", 3, 7, 63.5, 38.1, 7.25, 15.15, 2.5, 0),
        sheet("a4-4x10", 4, 10, 48.5, 25.4, 8, 21.5, 0, 0),
        roll("roll-50x25", 50, 25),
        roll("roll-38x25", 38, 25),
        roll("roll-58x40", 58, 40),
    };
    // A function-local static is built once on first use, so the references handed out by
    // labelStock stay valid.
    return stocks;
}

const LabelStock& labelStock(const QString& id)
{
    const QList<LabelStock>& stocks = labelStocks();
    const auto found =
        std::find_if(stocks.cbegin(), stocks.cend(), [&](const LabelStock& stock) { return stock.id == id; });
    // Never fails: an unknown id gets the first entry, a4-3x8.
    return found != stocks.cend() ? *found : stocks.first();
}

QList<LabelPlacement> placeLabels(const LabelStock& stock, const QList<int>& copies, int startSlot)
{
    QList<LabelPlacement> placements;
    // The floor of 1 keeps the % and / below from dividing by zero.
    const int perPage = std::max(1, stock.labelsPerPage());
    // The running position counts slots from the first slot of the first page.
    int position = stock.roll ? 0 : std::clamp(startSlot, 1, perPage) - 1;
    for (int item = 0; item < copies.size(); ++item) {
        // A count of 0 or less skips the inner loop, so the position moves only for labels
        // actually placed.
        for (int copy = 0; copy < copies.at(item); ++copy, ++position) {
            // Example: a4-3x8 (24 per page) with startSlot 5 starts at position 4. An item with 22
            // copies takes slots 4 to 23 of page 0, then slots 0 and 1 of page 1. On a roll
            // perPage is 1, so each label is its own page at slot 0.
            const int slot = position % perPage;
            placements.append({item, position / perPage, slot, stock.labelRect(slot)});
        }
    }
    return placements;
}

int labelPageCount(const QList<LabelPlacement>& placements)
{
    // This relies on placeLabels appending in page order, so the last placement has the highest
    // page.
    return placements.isEmpty() ? 0 : placements.last().page + 1;
}

} // namespace core::inventory

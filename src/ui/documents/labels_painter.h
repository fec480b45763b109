#pragma once

#include "core/inventory/label_items.h"
#include "core/inventory/label_layout.h"
#include "core/result.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

class QFont;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace ui::documents {

// Labels drawn with QPainter: shelf-edge labels (name, price, unit or pack price, barcode) and barcode
// stickers (name and barcode), placed on label sheets or roll labels as core/inventory/label_layout.h
// places them. Painter units are points: the PDF, the printer and the preview images are set up so.

enum class LabelStyle {
    ShelfEdge,
    Sticker,
};

// Everything one print run draws: the stock, the style, one label text per item (each with a code that
// can be printed) and the placements of their copies.
struct LabelJob
{
    core::inventory::LabelStock stock = core::inventory::labelStocks().first();
    LabelStyle style = LabelStyle::ShelfEdge;
    QList<core::inventory::LabelText> labels;
    QList<core::inventory::LabelPlacement> placements; // `item` indexes `labels`
    QStringList families;                              // the fonts every text is drawn with
    int startSlot = 1;                                 // where the first sheet starts (1-based)

    int pageCount() const { return core::inventory::labelPageCount(placements); }
};

// The job for `labels` (those without a printable code are left out) with `copies` of each, from slot
// `startSlot` of a sheet. Refused when nothing is left to print, or no installed font can draw the texts.
core::Result<LabelJob> makeLabelJob(const core::inventory::LabelStock& stock, LabelStyle style,
                                    const QList<core::inventory::LabelText>& labels, int copies,
                                    int startSlot);

// Draws one label inside `rect`.
void paintLabel(QPainter& painter, const QRectF& rect, const core::inventory::LabelText& label,
                LabelStyle style, const QStringList& families);

// Draws page `page` (0-based) of the job; with `outlines`, the outline of every label of the page too
// (for the preview: the printed page has none), with the slots before the start of a partly used
// sheet shaded.
void paintLabelPage(QPainter& painter, const LabelJob& job, int page, bool outlines = false);

// A page as a picture at `dotsPerInch`, on white.
QImage labelPageImage(const LabelJob& job, int page, double dotsPerInch, bool outlines = false);

// The job as a PDF with one page per page of the job, each page the stock's page size. Refused when
// the PDF comes out empty.
core::Result<QByteArray> renderLabelsPdf(const LabelJob& job);

// Writes the PDF to `path`, replacing the file only once it is whole. Answers the number of pages.
core::Result<int> saveLabelsPdf(const LabelJob& job, const QString& path);

// Sets the printer to the stock's page (A4 for sheets, the label's own size for a roll) without
// margins, at 72 dots per inch.
void prepareLabelPrinter(const LabelJob& job, QPrinter& printer);

// Shows the print preview of the job over `parent`; its print button asks for the printer.
void printLabels(const LabelJob& job, QWidget* parent);

// The lines `text` takes in `width` with `font` on `device`: broken between words, at most `maxLines`;
// when it needs more, the last line ends in "…", cut between two graphemes (never between a letter
// and its marks, nor inside an emoji sequence).
QStringList fitLines(const QString& text, const QFont& font, double width, int maxLines,
                     QPaintDevice* device);

} // namespace ui::documents

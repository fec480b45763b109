#pragma once

#include "core/documents/escpos_encoder.h"
#include "core/documents/receipt.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;
class QWidget;

namespace ui::documents {

// The page a receipt prints on: exactly the roll's width, and as tall as the text plus 10 mm. The text
// sits 2 mm from the top, centred on the printable width, in a monospaced face whose size in millimetres is
// printable width / (columns x 0.6) x 0.98, with lines 1.2 times that apart.
struct ReceiptPageGeometry
{
    double widthMm = 0;
    double heightMm = 0;
    double fontMm = 0;
    double lineHeightMm = 0;
    double leftMm = 0;
    double topMm = 2;
    double cellMm = 0; // one display column

    static ReceiptPageGeometry of(int lineCount, const core::documents::ReceiptPaper& paper);
};

// The receipt's lines (its final line break ends the last line, it adds none).
QStringList receiptLines(const QString& text);

// The face receipts print in: Courier New, Courier, Liberation Mono, then any monospaced face.
QFont receiptFont();

// Draws the lines on the character grid: every run of text between stretches of two or more blanks starts
// at its own column and is fitted to the columns it takes, so wide, combining and right-to-left scripts
// keep the grid that the numbers are aligned on. `origin` is the top left of the first line.
void drawReceiptLines(QPainter& painter, const QStringList& lines, QPointF origin, double cellWidth,
                      double lineHeight, double fontPixels);

// Sets the printer's page to the receipt's page (custom size, no margins) and prints the text on it as one
// page. False when the printer cannot be painted on.
bool printReceipt(QPrinter& printer, const QString& text, int rollWidthMm);

// Asks for a printer through the system's print dialog, then prints. Sent, cancelled or failed.
enum class ReceiptDialogOutcome { Sent, Cancelled, Failed };
ReceiptDialogOutcome printReceiptWithDialog(QWidget* parent, const QString& text, int rollWidthMm);

// The receipt as a picture for a thermal printer at 8 dots per millimetre (203 dpi): the printable width
// (384 dots on 58 mm, 576 on 80 mm) in 12-dot columns; white with black text.
QImage renderReceiptImage(const QString& text, const core::documents::ReceiptPaper& paper);

// One bit per dot: a pixel darker than mid-grey prints. The width is rounded up to whole bytes (white).
core::documents::MonoBitmap toMonoBitmap(const QImage& image);

// The bitmap as a black-on-white picture (for previews and checks).
QImage fromMonoBitmap(const core::documents::MonoBitmap& bitmap);

} // namespace ui::documents

/*
 * Draws receipt text on a fixed character grid, both for a system printer and as a picture for
 * thermal printers, and converts such pictures to and from a one-bit bitmap. receiptLines splits
 * the text, and ReceiptPageGeometry::of sizes the printer page in millimetres. drawReceiptLines
 * does the drawing for both targets. Each caller turns its own units, printer pixels per
 * millimetre or thermal dots, into cell width, line height and font size.
 */
#include "receipt_printing.h"

#include "core/documents/receipt_columns.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>

namespace ui::documents {

namespace {

using core::documents::displayWidth;
using core::documents::ReceiptPaper;

// Thermal printers print 8 dots per millimetre; a column is 12 dots on either roll (384 / 32, 576 / 48).
constexpr double kDotsPerMm = 8.0;
// A line is two columns tall (24 dots), the font is 20 dots, and 16 dots of white go above and
// below the text.
constexpr int kCellDots = 12;
constexpr int kLineDots = 24;
constexpr int kFontDots = 20;
constexpr int kMarginDots = 16;

} // namespace

ReceiptPageGeometry ReceiptPageGeometry::of(int lineCount, const ReceiptPaper& paper)
{
    ReceiptPageGeometry page;
    page.widthMm = paper.rollWidthMm;
    // Example: a 48 mm printable width with 32 columns gives 48 / 19.2 × 0.98 = 2.45 mm. The cell
    // is then 1.47 mm, and 32 cells take 47.04 mm, just inside the printable width.
    page.fontMm = paper.printableWidthMm() / (paper.columns() * 0.6) * 0.98;
    page.lineHeightMm = page.fontMm * 1.2;
    page.leftMm = (paper.rollWidthMm - paper.printableWidthMm()) / 2.0;
    page.cellMm = page.fontMm * 0.6;
    // A negative line count counts as zero. Example: 20 lines of 2.94 mm make 2 + 58.8 = 60.8 mm,
    // plus 10 mm is 70.8 mm, rounded up to 71 mm.
    const double contentMm = page.topMm + qMax(0, lineCount) * page.lineHeightMm;
    page.heightMm = std::ceil(contentMm + 10.0);
    return page;
}

QStringList receiptLines(const QString& text)
{
    // Carriage returns are removed so CRLF text splits the same as LF. Dropping a trailing empty
    // piece means "a\nb\n" gives two lines and empty text gives none.
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QFont receiptFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Courier"),
                      QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

void drawReceiptLines(QPainter& painter, const QStringList& lines, QPointF origin, double cellWidth,
                      double lineHeight, double fontPixels)
{
    QFont font = receiptFont();
    // The pixel size is rounded and kept at 1 or more.
    font.setPixelSize(qMax(1, int(std::lround(fontPixels))));
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    // The baseline sits where a line of 1.2 x the font size puts it: half the extra space above the ascent.
    const double baseline = (lineHeight - (metrics.ascent() + metrics.descent())) / 2.0 + metrics.ascent();
    // A run is non-blank text joined by single spaces, so two or more blanks separate runs. Each
    // run's x comes from the display width of the line before it, not from the font's advance,
    // which keeps columns aligned.
    static const QRegularExpression runs(QStringLiteral("\\S+(?: \\S+)*"));
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const QString& line = lines.at(row);
        const double y = origin.y() + row * lineHeight + baseline;
        for (auto match = runs.globalMatch(line); match.hasNext();) {
            const QRegularExpressionMatch run = match.next();
            const QString part = run.captured();
            const double x =
                origin.x() + displayWidth(QStringView(line).left(run.capturedStart())) * cellWidth;
            const double allotted = displayWidth(part) * cellWidth;
            const double natural = metrics.horizontalAdvance(part);
            // Runs that take no columns or have no drawn width are skipped.
            if (allotted <= 0 || natural <= 0)
                continue;
            painter.save();
            // When each character takes exactly one column, the run is scaled to fill its columns
            // exactly, stretching as well as squeezing.
            if (natural > allotted || part.size() == displayWidth(part)) {
                // Squeezed (or, for single-column text, set exactly) onto its columns.
                painter.translate(x, y);
                painter.scale(allotted / natural, 1.0);
                painter.drawText(QPointF(0, 0), part);
            } else {
                // Narrower than its columns: against the side the script reads from.
                painter.drawText(QPointF(part.isRightToLeft() ? x + allotted - natural : x, y), part);
            }
            painter.restore();
        }
    }
}

bool printReceipt(QPrinter& printer, const QString& text, int rollWidthMm)
{
    const ReceiptPaper paper = ReceiptPaper::fromWidth(rollWidthMm);
    const QStringList lines = receiptLines(text);
    const ReceiptPageGeometry page = ReceiptPageGeometry::of(int(lines.size()), paper);
    printer.setDocName(QStringLiteral("Receipt"));
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter,
                                                QStringLiteral("Receipt"), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // After the layout: a new layout brings its own page mode, and the receipt is drawn on the whole page.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Printer pixels per millimetre come from its resolution in dots per inch divided by 25.4.
    const double perMm = printer.resolution() / 25.4;
    painter.setPen(Qt::black);
    drawReceiptLines(painter, lines, QPointF(page.leftMm * perMm, page.topMm * perMm), page.cellMm * perMm,
                     page.lineHeightMm * perMm, page.fontMm * perMm);
    // The result of end() tells whether the page was sent.
    return painter.end();
}

ReceiptDialogOutcome printReceiptWithDialog(QWidget* parent, const QString& text, int rollWidthMm)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return ReceiptDialogOutcome::Cancelled;
    return printReceipt(printer, text, rollWidthMm) ? ReceiptDialogOutcome::Sent
                                                    : ReceiptDialogOutcome::Failed;
}

QImage renderReceiptImage(const QString& text, const ReceiptPaper& paper)
{
    const QStringList lines = receiptLines(text);
    // Example: 48 mm printable gives 384 dots wide. Ten lines give 16 × 2 + 10 × 24 = 272 dots
    // tall.
    const int width = int(std::lround(paper.printableWidthMm() * kDotsPerMm));
    const int height = kMarginDots * 2 + int(lines.size()) * kLineDots;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // The text starts at the image's left edge, since the image is only the printable width.
    drawReceiptLines(painter, lines, QPointF(0, kMarginDots), kCellDots, kLineDots, kFontDots);
    painter.end();
    return image;
}

core::documents::MonoBitmap toMonoBitmap(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The bitmap width is rounded up to whole bytes: a 385-pixel image gives 392 dots, and the
    // extra dots stay blank.
    auto bitmap = core::documents::MonoBitmap::blank((grey.width() + 7) / 8 * 8, grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        char* out = bitmap.bits.data() + qsizetype(y) * bitmap.bytesPerRow();
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] < 128)
                out[x / 8] = char(out[x / 8] | (0x80 >> (x % 8)));
    }
    return bitmap;
}

QImage fromMonoBitmap(const core::documents::MonoBitmap& bitmap)
{
    // Negative sizes give an empty image rather than an invalid one.
    QImage image(qMax(0, bitmap.width), qMax(0, bitmap.height), QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < bitmap.height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.dot(x, y))
                row[x] = 0;
    }
    return image;
}

} // namespace ui::documents

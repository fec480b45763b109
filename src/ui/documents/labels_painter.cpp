/*
 * Draws label print runs, in memory or on a device. makeLabelJob drops texts without a printable
 * code, places the copies with placeLabels and picks font families for every text. paintLabelPage
 * draws one page's placements through paintLabel, which lays out the name with fitLines, then the
 * price rows for shelf-edge labels, then the barcode. That same page painter serves the preview
 * images, the PDF and the printer, and each is set to 72 units per inch so one painter unit is one
 * point. renderLabelsPdf builds the whole PDF in memory, and saveLabelsPdf then writes it through
 * QSaveFile.
 */
#include "labels_painter.h"

#include "core/i18n/catalog.h"
#include "document_fonts.h"
#include "labels_barcode.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace ui::documents {

namespace {

using core::inventory::BarcodeSymbology;
using core::inventory::LabelStock;
using core::inventory::LabelText;

// About 2.835 points per millimetre, so 2 mm is about 5.67 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

QString labelsText(const char* key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QStringLiteral("inventory:labels.") + QLatin1String(key), values);
}

// Wraps a message as an error with the Failed code.
core::Error failed(const QString& message)
{
    return core::Error::withCode(core::ErrorCode::Failed, message);
}

QFont labelFont(const QStringList& families, double size, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(size);
    font.setBold(bold);
    // Unhinted glyphs keep measured widths in step with the point size instead of snapping to
    // device pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Used before appending "…" so a cut after a space gives "Organic…", not "Organic …".
QString chopTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The longest start of `text` that fits `width` with "…" after it, cut at a grapheme boundary.
QString elideAtGrapheme(const QString& text, const QFontMetricsF& metrics, double width)
{
    // Text that already fits is returned trimmed and whole.
    const QString whole = text.trimmed();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    const QString ellipsis(QChar(0x2026));
    QString best;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    // Each step extends the prefix by one grapheme and stops at the first candidate that is too
    // wide. The loop never reaches the whole text, which is already known not to fit.
    for (qsizetype end = finder.toNextBoundary(); end > 0 && end < whole.size();
         end = finder.toNextBoundary()) {
        const QString candidate = chopTrailingBlanks(whole.left(end)) + ellipsis;
        if (metrics.horizontalAdvance(candidate) > width)
            break;
        best = candidate;
    }
    // If even one grapheme with "…" is too wide, only "…" is returned.
    return best.isEmpty() ? ellipsis : best;
}

void drawLine(QPainter& painter, const QString& text, const QFont& font, const QRectF& box,
              Qt::Alignment alignment)
{
    painter.setFont(font);
    // The direction follows the text, so right-to-left text is laid out right to left;
    // AlignAbsolute at the calls keeps left meaning left.
    painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // One line, centred vertically in the box.
    painter.drawText(box, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

QPageSize pageSizeOf(const LabelStock& stock)
{
    // Sheets are A4. A roll page is the label's own size, named by the stock id, and ExactMatch
    // keeps that size instead of snapping it to a nearby standard size.
    if (!stock.roll)
        return QPageSize(QPageSize::A4);
    return QPageSize(QSizeF(stock.pageWidthMm, stock.pageHeightMm), QPageSize::Millimeter, stock.id,
                     QPageSize::ExactMatch);
}

QPageLayout pageLayoutOf(const LabelStock& stock)
{
    // No margins, so label rects given in page coordinates land on the paper where they are
    // placed.
    return QPageLayout(pageSizeOf(stock), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void paintPages(QPainter& painter, QPagedPaintDevice& device, const LabelJob& job)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A page is already open when painting begins, so a new one is started only before the second
    // and later pages.
    for (int page = 0; page < job.pageCount(); ++page) {
        if (page > 0)
            device.newPage();
        paintLabelPage(painter, job, page);
    }
}

} // namespace

QStringList fitLines(const QString& text, const QFont& font, double width, int maxLines, QPaintDevice* device)
{
    QStringList lines;
    const QString whole = text.simplified();
    // Empty text, fewer than 1 line or no width give an empty list.
    if (whole.isEmpty() || maxLines < 1 || width <= 0)
        return lines;
    QTextLayout layout(whole, font, device);
    QTextOption option;
    // Breaking anywhere as a fallback lets one word longer than the width still split.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    // Only where each line starts is kept; the text of each line is cut from `whole` below.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    // A closing start at the end of the text lets line i run from starts[i] to starts[i + 1].
    starts << int(whole.size());
    const QFontMetricsF metrics(font, device);
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        if (i == maxLines - 1 && starts.size() - 1 > maxLines) {
            lines << elideAtGrapheme(whole.mid(starts.at(i)), metrics, width);
            break;
        }
        // Trimmed to drop the space left at the break.
        lines << whole.mid(starts.at(i), starts.at(i + 1) - starts.at(i)).trimmed();
    }
    return lines;
}

core::Result<LabelJob> makeLabelJob(const LabelStock& stock, LabelStyle style, const QList<LabelText>& labels,
                                    int copies, int startSlot)
{
    LabelJob job;
    job.stock = stock;
    job.style = style;
    // Rolls always start at 1; on a sheet the start is clamped to 1..labelsPerPage.
    job.startSlot = stock.roll ? 1 : std::clamp(startSlot, 1, stock.labelsPerPage());
    QList<int> counts;
    QStringList texts;
    // counts grows in step with job.labels, so a placement's item index points into job.labels.
    for (const LabelText& label : labels) {
        if (label.code.symbology == BarcodeSymbology::None)
            continue;
        job.labels << label;
        counts << copies;
        // Every text that will be drawn is gathered so the chosen fonts cover all of them.
        texts << label.name << label.price << label.unitPrice << label.code.text;
    }
    job.placements = core::inventory::placeLabels(stock, counts, job.startSlot);
    // An empty placement list is refused before any fonts are looked up.
    if (job.placements.isEmpty())
        return core::Error::invalid(labelsText("nothingToPrint"));
    const core::Result<QStringList> families = documentFontFamilies(core::i18n::language(), texts);
    if (!families)
        return families.error();
    job.families = *families;
    return job;
}

void paintLabel(QPainter& painter, const QRectF& rect, const LabelText& label, LabelStyle style,
                const QStringList& families)
{
    // Padding is 6% of the height, kept between 3 points and 2 mm: a 50-point label gets 3, a
    // 120-point label about 5.67.
    const double pad = std::clamp(rect.height() * 0.06, 3.0, 2 * kPointsPerMm);
    const QRectF inner = rect.adjusted(pad, pad, -pad, -pad);
    const double height = inner.height();
    // 3% of the inner height, never under 1 point.
    const double gap = std::max(1.0, height * 0.03);
    QPaintDevice* device = painter.device();
    // Saved and restored so the pen and fonts set here do not reach the next label.
    painter.save();
    painter.setPen(Qt::black);
    double y = inner.top();

    const bool shelf = style == LabelStyle::ShelfEdge;
    // The name is 11% of the inner height and bold on shelf-edge labels, 10% and regular on
    // stickers, and always 5.5 to 10 points.
    const QFont nameFont = labelFont(families, std::clamp(height * (shelf ? 0.11 : 0.1), 5.5, 10.0), shelf);
    const double nameHeight = QFontMetricsF(nameFont, device).height();
    // Two name lines only on shelf-edge labels with at least 80 points (about 28 mm) of inner
    // height.
    const int nameLines = shelf && height >= 80 ? 2 : 1;
    // The name's room is the same on every label of a run, so prices and barcodes line up.
    double lineTop = y;
    for (const QString& line : fitLines(label.name, nameFont, inner.width(), nameLines, device)) {
        drawLine(painter, line, nameFont, QRectF(inner.left(), lineTop, inner.width(), nameHeight),
                 Qt::AlignLeft);
        lineTop += nameHeight;
    }
    y += nameLines * nameHeight;

    if (shelf) {
        y += gap;
        // The price is 19% of the inner height (9 to 20 points, bold) and the unit price 8.5% (5
        // to 8 points).
        const QFont priceFont = labelFont(families, std::clamp(height * 0.19, 9.0, 20.0), true);
        const QFont unitFont = labelFont(families, std::clamp(height * 0.085, 5.0, 8.0), false);
        const QFontMetricsF priceMetrics(priceFont, device);
        const QFontMetricsF unitMetrics(unitFont, device);
        const double priceHeight = priceMetrics.height();
        const QRectF priceRow(inner.left(), y, inner.width(), priceHeight);
        drawLine(painter, label.price, priceFont, priceRow, Qt::AlignLeft | Qt::AlignAbsolute);
        y += priceHeight;
        if (!label.unitPrice.isEmpty()) {
            // The width left beside the price, less two gaps.
            const double room = inner.width() - priceMetrics.horizontalAdvance(label.price) - 2 * gap;
            // If the unit price fits, it sits right-aligned on the price row and y does not move;
            // otherwise it goes on its own row below, elided to the full width, and y moves down.
            if (unitMetrics.horizontalAdvance(label.unitPrice) <= room) {
                // Beside the price, on its baseline.
                const double baseline = priceRow.top() + priceMetrics.ascent();
                // Placed so the unit text's ascent ends on the price's baseline.
                const QRectF box(inner.left(), baseline - unitMetrics.ascent(), inner.width(),
                                 unitMetrics.height());
                drawLine(painter, label.unitPrice, unitFont, box, Qt::AlignRight | Qt::AlignAbsolute);
            } else {
                const QString line = elideAtGrapheme(label.unitPrice, unitMetrics, inner.width());
                drawLine(painter, line, unitFont,
                         QRectF(inner.left(), y, inner.width(), unitMetrics.height()),
                         Qt::AlignLeft | Qt::AlignAbsolute);
                y += unitMetrics.height();
            }
        }
    }

    y += gap;
    // The barcode takes whatever height is left down to the inner bottom.
    const QRectF barcodeRect(inner.left(), y, inner.width(), inner.bottom() - y);
    const BarcodeShapes shapes = encodeBarcode(label.code.text, label.code.symbology);
    // Skipped when the code cannot be encoded or no height is left, so the label prints without a
    // barcode.
    if (shapes.isValid() && barcodeRect.height() > 0)
        paintBarcode(painter, shapes, barcodeRect, families);
    painter.restore();
}

void paintLabelPage(QPainter& painter, const LabelJob& job, int page, bool outlines)
{
    painter.save();
    if (outlines) {
        // Sheet outlines have 2 mm rounded corners; roll outlines are square.
        const double radius = job.stock.roll ? 0 : 2 * kPointsPerMm;
        painter.setPen(QPen(QColor(0xB0, 0xB5, 0xBD), 0.6));
        for (int slot = 0; slot < job.stock.labelsPerPage(); ++slot) {
            // Only page 0 has used slots: with startSlot 4, slots 0 to 2 are shaded.
            const bool used = page == 0 && slot < job.startSlot - 1;
            painter.setBrush(used ? QBrush(QColor(0xE4, 0xE7, 0xEB)) : QBrush(Qt::NoBrush));
            painter.drawRoundedRect(job.stock.labelRect(slot), radius, radius);
        }
    }
    // Each placement is drawn only on its own page.
    for (const core::inventory::LabelPlacement& placement : job.placements) {
        if (placement.page == page)
            paintLabel(painter, placement.rect, job.labels.at(placement.item), job.style, job.families);
    }
    painter.restore();
}

QImage labelPageImage(const LabelJob& job, int page, double dotsPerInch, bool outlines)
{
    const QSizeF size = job.stock.pageSize();
    // Points to pixels: at 144 dpi the scale is 2, so a page 200 points wide gives a 400-pixel
    // image.
    const double scale = dotsPerInch / 72.0;
    QImage image(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)),
                 QImage::Format_RGB32);
    // Seventy-two dots to the inch, so that a font's points are painter units as on the PDF.
    image.setDotsPerMeterX(qRound(72 / 0.0254));
    image.setDotsPerMeterY(qRound(72 / 0.0254));
    // Filled first so the page is white wherever nothing is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paintLabelPage(painter, job, page, outlines);
    painter.end();
    return image;
}

core::Result<QByteArray> renderLabelsPdf(const LabelJob& job)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // 72 dots per inch so painter units are points.
        writer.setResolution(72);
        writer.setPageLayout(pageLayoutOf(job.stock));
        writer.setTitle(labelsText("pdfTitle"));
        writer.setCreator(QStringLiteral("Korvane Offline"));
        QPainter painter;
        // A job without pages, or a painter that cannot start, is refused as an empty PDF.
        if (job.pageCount() < 1 || !painter.begin(&writer))
            return failed(core::i18n::text(QStringLiteral("pdf:errors.emptyPdf")));
        paintPages(painter, writer, job);
        painter.end();
    }
    // The output must start with "%PDF" and have at least 64 bytes.
    if (bytes.size() < 64 || !bytes.startsWith("%PDF"))
        return failed(core::i18n::text(QStringLiteral("pdf:errors.emptyPdf")));
    return bytes;
}

core::Result<int> saveLabelsPdf(const LabelJob& job, const QString& path)
{
    // Rendered fully in memory first, so no file is opened when rendering fails.
    const core::Result<QByteArray> pdf = renderLabelsPdf(job);
    if (!pdf)
        return pdf.error();
    auto notWritable = [&](const QString& reason) {
        return failed(core::i18n::text(
            QStringLiteral("pdf:errors.notWritable"),
            {{QStringLiteral("path"), QDir::toNativeSeparators(path)}, {QStringLiteral("reason"), reason}}));
    };
    // QSaveFile writes beside the target and replaces it only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notWritable(file.errorString());
    // The reason is read before cancelWriting, which drops the partial file.
    if (file.write(*pdf) != pdf->size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return notWritable(reason);
    }
    if (!file.commit())
        return notWritable(file.errorString());
    // After the commit the file on disk must be exactly the rendered size.
    if (QFileInfo(path).size() != pdf->size())
        return notWritable(core::i18n::text(QStringLiteral("pdf:errors.emptyPdf")));
    return job.pageCount();
}

void prepareLabelPrinter(const LabelJob& job, QPrinter& printer)
{
    // 72 dots per inch, so painter units are points as on the PDF.
    printer.setResolution(72);
    printer.setPageLayout(pageLayoutOf(job.stock));
    // After the layout, which brings its own mode: the painter's origin is the paper's corner.
    printer.setFullPage(true);
    // The document name is the same translated title the PDF uses.
    printer.setDocName(labelsText("pdfTitle"));
}

void printLabels(const LabelJob& job, QWidget* parent)
{
    // Created at high resolution, then set to 72 dots per inch by prepareLabelPrinter.
    QPrinter printer(QPrinter::HighResolution);
    prepareLabelPrinter(job, printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(labelsText("previewTitle"));
    // The layout is applied again to the printer passed to the slot before each paint, then every
    // page is drawn onto it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&job](QPrinter* target) {
        prepareLabelPrinter(job, *target);
        QPainter painter;
        if (painter.begin(target)) {
            paintPages(painter, *target, job);
            painter.end();
        }
    });
    // exec blocks until the preview closes, so `job`, captured by reference, outlives every paint
    // request.
    preview.exec();
}

} // namespace ui::documents

/*
 * Turns a code string into vector shapes with libzint and paints those shapes scaled into a
 * rectangle. encodeBarcode maps the symbology, has zint encode it straight to vectors, and copies
 * zint's rectangles and strings into a BarcodeShapes, which then owns no zint memory. paintBarcode
 * draws only shapes that are valid, and maps zint's units to the target with one horizontal scale
 * and a separate vertical stretch for the bars.
 */
#include "labels_barcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace ui::documents {

namespace {

using core::inventory::BarcodeSymbology;

// Code128 and None both fall through to Code128, though encodeBarcode refuses None before calling
// this.
int zintSymbology(BarcodeSymbology symbology)
{
    switch (symbology) {
    case BarcodeSymbology::Ean13:
    case BarcodeSymbology::Ean8:
        return BARCODE_EANX_CHK; // the length chooses EAN-13 or EAN-8; the check digit is verified
    case BarcodeSymbology::UpcA:
        return BARCODE_UPCA_CHK;
    case BarcodeSymbology::Code128:
    case BarcodeSymbology::None:
        break;
    }
    return BARCODE_CODE128;
}

struct ZintDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

BarcodeShapes encodeBarcode(const QString& code, BarcodeSymbology symbology)
{
    BarcodeShapes shapes;
    if (symbology == BarcodeSymbology::None) {
        shapes.error = QStringLiteral("no symbology");
        return shapes;
    }
    // The deleter frees the symbol on every return path, including the error returns.
    const std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        shapes.error = QStringLiteral("out of memory");
        return shapes;
    }
    symbol->symbology = zintSymbology(symbology);
    symbol->show_hrt = 1;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data = code.trimmed().toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Statuses below ZINT_ERROR are warnings and still give usable shapes; an empty errtxt falls
    // back to the numeric status.
    if (status >= ZINT_ERROR || !symbol->vector) {
        shapes.error = QString::fromUtf8(symbol->errtxt);
        if (shapes.error.isEmpty())
            shapes.error = QStringLiteral("zint error %1").arg(status);
        return shapes;
    }
    const zint_vector& vector = *symbol->vector;
    shapes.width = vector.width;
    shapes.height = vector.height;
    // barHeight ends as the smallest rectangle height, the first rectangle seeding it.
    for (const zint_vector_rect* rect = vector.rectangles; rect; rect = rect->next) {
        shapes.bars << QRectF(rect->x, rect->y, rect->width, rect->height);
        shapes.barHeight =
            shapes.barHeight == 0 ? rect->height : std::min<double>(shapes.barHeight, rect->height);
    }
    for (const zint_vector_string* string = vector.strings; string; string = string->next) {
        shapes.texts << BarcodeShapes::Text{
            QString::fromUtf8(reinterpret_cast<const char*>(string->text), string->length),
            QPointF(string->x, string->y), string->fsize, string->halign};
    }
    return shapes;
}

void paintBarcode(QPainter& painter, const BarcodeShapes& shapes, const QRectF& target,
                  const QStringList& families)
{
    if (!shapes.isValid() || target.width() <= 0 || target.height() <= 0)
        return;
    // Horizontally one scale for everything; the part below the ordinary bars (guard bars reaching down,
    // the digits) keeps that scale, and the bars take the rest of the height.
    double scale = target.width() / shapes.width;
    // Example: target 100×8, shapes 200 wide, 60 high, bars 50: scale 0.5 leaves 8−5=3 for bars,
    // under the minimum 4, so scale becomes (8−4)/10=0.4 and bars get 4. When below is 0 the test
    // fails, so there is no division by zero.
    const double below = shapes.height - shapes.barHeight;
    const double minimumBars = target.height() * 0.5;
    if (target.height() - below * scale < minimumBars)
        scale = (target.height() - minimumBars) / below;
    const double barHeight = target.height() - below * scale;
    // A scale shrunk for height leaves the symbol narrower than the target; this centres it.
    const double left = target.left() + (target.width() - shapes.width * scale) / 2;
    // Points within the bar height are stretched to barHeight; points below it keep the common
    // scale.
    auto mapY = [&](double y) {
        return target.top() + (y <= shapes.barHeight ? y / shapes.barHeight * barHeight
                                                     : barHeight + (y - shapes.barHeight) * scale);
    };

    // save/restore leaves the caller's pen, brush and font untouched.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : shapes.bars) {
        const double top = mapY(bar.top());
        painter.drawRect(
            QRectF(left + bar.left() * scale, top, bar.width() * scale, mapY(bar.bottom()) - top));
    }
    painter.setPen(Qt::black);
    for (const BarcodeShapes::Text& text : shapes.texts) {
        QFont font;
        font.setFamilies(families);
        // A little under zint's size: Noto's digits stand taller than the OCR-B digits it sizes for.
        font.setPointSizeF(std::max(1.0, text.size * scale * 0.85));
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setFont(font);
        // Measuring against the painter's device makes the width match what drawText will produce
        // there.
        const QFontMetricsF metrics(font, painter.device());
        const double width = metrics.horizontalAdvance(text.text);
        double x = left + text.baseline.x() * scale;
        if (text.align == 0)
            x -= width / 2;
        else if (text.align == 2)
            x -= width;
        painter.drawText(QPointF(x, mapY(text.baseline.y())), text.text);
    }
    painter.restore();
}

} // namespace ui::documents

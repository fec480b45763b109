#pragma once

#include "core/inventory/barcode_symbology.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace ui::documents {

// A barcode as vector shapes, encoded by libzint: the bars, the human-readable digits under them in the
// symbology's own arrangement (EAN's first digit beside the bars, UPC-A's outer digits small), and the
// quiet zones the symbology asks for on either side, all in zint's units (two to a module).
struct BarcodeShapes
{
    struct Text
    {
        QString text;
        QPointF baseline; // the anchor point on the baseline
        double size = 0;  // font size
        int align = 0;    // 0 centred on the anchor, 1 starting at it, 2 ending at it
    };

    QList<QRectF> bars;
    QList<Text> texts;
    double width = 0;     // quiet zones included
    double height = 0;    // texts included
    double barHeight = 0; // the height of the ordinary bars; guard bars reach below it
    QString error;        // libzint's message when the code could not be encoded; nothing else is set

    bool isValid() const { return error.isEmpty() && !bars.isEmpty(); }
};

// Encodes `code` (trimmed) as `symbology`. EAN-13, EAN-8 and UPC-A are given with their check digit and
// refused by libzint when it is wrong.
BarcodeShapes encodeBarcode(const QString& code, core::inventory::BarcodeSymbology symbology);

// Draws the barcode in `target` (painter units): the modules as wide as the width allows, the bars as
// tall as the height leaves after the digits; black on white, the quiet zones left white. `families`
// are the fonts the digits are drawn with.
void paintBarcode(QPainter& painter, const BarcodeShapes& shapes, const QRectF& target,
                  const QStringList& families);

} // namespace ui::documents

#pragma once

#include <QImage>
#include <QString>

namespace ui::inventory {

// Reads the first barcode in a picture: EAN-13, EAN-8, UPC-A, UPC-E, Code 128, Code 39 or QR code.
// Answers its text, or an empty text when none can be read.
QString decodeBarcode(const QImage& image);

} // namespace ui::inventory

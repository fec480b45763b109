/*
 * Reads one barcode from a Qt image with ZXing, restricted to the seven symbologies passed as
 * hints. The image is converted to 8-bit grey and wrapped in a view without copying, and the
 * decoded text is returned trimmed. A null image or a failed read gives an empty string.
 */
#include "barcode_decoder.h"

// zxing-cpp 1.4 answers texts as UTF-8 only when asked to.
#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

namespace ui::inventory {

QString decodeBarcode(const QImage& image)
{
    if (image.isNull())
        return QString();
    // ZXing is told the pixels are one luminance byte each, so the image must first be in
    // Format_Grayscale8.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA |
                     ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::Code39 |
                     ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The stride is passed from bytesPerLine because Qt pads rows; using the width would skew
    // every row after the first.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return QString();
    return QString::fromStdString(result.text()).trimmed();
}

} // namespace ui::inventory

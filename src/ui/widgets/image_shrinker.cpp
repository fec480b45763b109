/*
 * Converts image bytes of any readable format into a data URL whose base64 text fits a budget, and
 * converts such a URL back. shrinkImage decodes the bytes and scales them down. It then tries PNG
 * when the output mode or a transparent PNG input calls for it. Otherwise, or when that PNG is too
 * large, it composites the image on white and tries JPEG at falling qualities until one fits.
 * imageFromDataUrl accepts only the two prefixes that shrinkImage writes.
 */
#include "image_shrinker.h"

#include "core/i18n/catalog.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui::widgets {

namespace {

core::Error imageError(const char* key)
{
    return core::Error{core::i18n::text(QLatin1String(key))};
}

qint64 base64Length(qint64 bytes)
{
    // Base64 gives 4 characters for each started group of 3 bytes: 10 bytes give (12 / 3) * 4 =
    // 16.
    return (bytes + 2) / 3 * 4;
}

bool hasTransparency(const QImage& image)
{
    // Without an alpha channel there is no scan. An image that has alpha but only opaque pixels
    // counts as opaque. Converting to ARGB32 lets each scanline be read as QRgb values.
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    // An empty array marks failure, and fits() treats it as not fitting.
    if (!writer.write(image))
        return {};
    return bytes;
}

QString dataUrl(const char* mediaType, const QByteArray& bytes)
{
    return QStringLiteral("data:") + QLatin1String(mediaType) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

} // namespace

core::Result<QString> shrinkImage(const QByteArray& file, const ImageShrinkOptions& options)
{
    QBuffer input;
    input.setData(file);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // The format is taken before decoding; only a PNG input can take the automatic PNG path.
    const bool inputIsPng = reader.format() == "png";
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return imageError("common:image.notAnImage");

    const int longer = std::max(decoded.width(), decoded.height());
    // The scale is capped at 1, so images are never enlarged: 1200x800 with longestSide 600 gives
    // 0.5 and a 600x400 result.
    const double scale = std::min(1.0, static_cast<double>(options.longestSide) / longer);
    // Rounding plus the max keeps thin images at least one pixel wide: 3000x2 at scale 0.2 gives a
    // height of 0.4, which rounds to 0 and is raised to 1.
    const int width = std::max(1, static_cast<int>(std::lround(decoded.width() * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(decoded.height() * scale)));
    // Both branches give ARGB32, so later steps see one format whether or not the image was
    // scaled.
    const QImage scaled = (width == decoded.width() && height == decoded.height())
                              ? decoded.convertToFormat(QImage::Format_ARGB32)
                              : decoded.convertToFormat(QImage::Format_ARGB32)
                                    .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto fits = [&](const QByteArray& bytes) {
        return !bytes.isEmpty() && base64Length(bytes.size()) <= options.byteBudget;
    };

    using Output = ImageShrinkOptions::Output;
    const bool forcedPng = options.output == Output::Png;
    if (forcedPng || (options.output == Output::Automatic && inputIsPng)) {
        // In automatic mode, a PNG whose pixels are all opaque goes straight to the JPEG path.
        if (forcedPng || hasTransparency(scaled)) {
            const QByteArray png = encode(scaled, "png");
            if (fits(png))
                return dataUrl("image/png", png);
            // A transparent PNG that is too large falls through to JPEG. A forced PNG has no
            // fallback. Output::Jpeg never reaches the PNG branch.
            if (forcedPng)
                return imageError("common:image.tooLarge");
        }
    }

    // JPEG has no alpha, so transparent areas are composited on white here.
    QImage onWhite(scaled.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, scaled);
    }
    // Qualities are tried from highest to lowest, and the first that fits is returned. Below 50
    // the call gives up.
    for (int quality : {90, 80, 70, 60, 50}) {
        const QByteArray jpeg = encode(onWhite, "jpeg", quality);
        if (fits(jpeg))
            return dataUrl("image/jpeg", jpeg);
    }
    return imageError("common:image.tooLarge");
}

QImage imageFromDataUrl(const QString& dataUrl)
{
    const QString png = QStringLiteral("data:image/png;base64,");
    const QString jpeg = QStringLiteral("data:image/jpeg;base64,");
    const char* format = nullptr;
    qsizetype start = 0;
    if (dataUrl.startsWith(png)) {
        format = "png";
        start = png.size();
    } else if (dataUrl.startsWith(jpeg)) {
        format = "jpeg";
        start = jpeg.size();
    } else {
        return {};
    }
    // The text after the prefix is decoded from base64 and read in the format the prefix names;
    // data that does not decode gives a null image.
    const QByteArray bytes = QByteArray::fromBase64(QStringView(dataUrl).mid(start).toLatin1());
    return QImage::fromData(bytes, format);
}

} // namespace ui::widgets

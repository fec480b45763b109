#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ui::widgets {

// Turns an image file into a data URL small enough to keep in a settings row: logos, signatures, stamps
// and page backgrounds.
struct ImageShrinkOptions
{
    enum class Output { Automatic, Png, Jpeg };

    int longestSide = 600;    // the larger side is scaled down to this many pixels (never up)
    int byteBudget = 150'000; // most characters the base64 text may have
    Output output = Output::Automatic;
};

// Decodes `file` (the bytes of any image format Qt reads) and scales it so that its longer side is at
// most options.longestSide, each side at least one pixel. The size test is the length of the base64
// text, ceil(bytes / 3) * 4, against options.byteBudget.
//
// A PNG input with any pixel less than fully opaque, or a forced PNG, is kept as a PNG
// ("data:image/png;base64,..."); a forced PNG that does not fit fails. Everything else, and a transparent
// PNG that does not fit, is drawn on white and encoded as JPEG at quality 90, 80, 70, 60 and 50 in turn;
// the first that fits is returned ("data:image/jpeg;base64,...").
//
// Fails with "The file is not an image" when the bytes do not decode, and with "The image could not be
// made small enough" when nothing fits.
core::Result<QString> shrinkImage(const QByteArray& file, const ImageShrinkOptions& options = {});

// The image inside a PNG or JPEG data URL, or a null image for anything else.
QImage imageFromDataUrl(const QString& dataUrl);

} // namespace ui::widgets

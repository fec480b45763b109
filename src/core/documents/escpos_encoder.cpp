/*
 * Turns receipts into ESC/POS printer bytes. A text receipt is encoded line by line into a
 * single-byte code page through an ICU converter. A picture receipt is sent as GS v 0 raster bands
 * of a MonoBitmap. Both start with the printer reset and end with the optional cut and drawer-kick
 * bytes from EscPosFinish. decodeRaster reads raster bands back into a MonoBitmap, which makes it
 * the inverse of raster.
 */
#include "escpos_encoder.h"

#include <initializer_list>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace core::documents {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

QByteArray bytesOf(std::initializer_list<char> values)
{
    return QByteArray(values.begin(), qsizetype(values.size()));
}

} // namespace

bool MonoBitmap::dot(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // Dots are stored one bit each, a row at a time from the top, with the leftmost dot in the
    // byte's most significant bit. Example: x=10 is in byte 1 of its row, at shift 7-2=5.
    const auto byte = static_cast<unsigned char>(bits.at(qsizetype(y) * bytesPerRow() + x / 8));
    return (byte >> (7 - x % 8)) & 1;
}

void MonoBitmap::setDot(int x, int y, bool black)
{
    // Writes outside the picture are ignored, just as reads outside it give white.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    char& byte = bits[qsizetype(y) * bytesPerRow() + x / 8];
    const char mask = char(0x80 >> (x % 8));
    byte = black ? char(byte | mask) : char(byte & ~mask);
}

MonoBitmap MonoBitmap::blank(int width, int height)
{
    MonoBitmap picture;
    picture.width = qMax(0, width);
    picture.height = qMax(0, height);
    // Negative sizes become 0, and every bit starts at 0, so a blank picture is all white.
    picture.bits = QByteArray(qsizetype(picture.bytesPerRow()) * picture.height, '\0');
    return picture;
}

const QList<EscPosCodePage>& EscPosCodePage::all()
{
    static const QList<EscPosCodePage> pages = {
        {QStringLiteral("CP437"), 0, "ibm-437_P100-1995"},
        {QStringLiteral("CP858"), 19, "ibm-858_P100-1997"},
    };
    return pages;
}

EscPosCodePage EscPosCodePage::named(const QString& name)
{
    for (const EscPosCodePage& page : all())
        if (page.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return page;
    // A name that matches no page, ignoring case and surrounding spaces, falls back to the first
    // listed page, CP437.
    return all().constFirst();
}

std::optional<QByteArray> encodeInCodePage(const QString& text, const EscPosCodePage& page)
{
    // NFC composes a letter and its combining mark into one character, which a single-byte page
    // may hold where the separate mark would fail.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(page.icuName, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // A character without a byte in the page is an error, never a substitute.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // The buffer is sized for the worst case of the converter's widest character, then truncated
    // to what was written.
    QByteArray bytes(
        qsizetype(UCNV_GET_MAX_BYTES_FOR_STRING(composed.size(), ucnv_getMaxCharSize(converter))), '\0');
    const int32_t written =
        ucnv_fromUChars(converter, bytes.data(), int32_t(bytes.size()),
                        reinterpret_cast<const UChar*>(composed.utf16()), int32_t(composed.size()), &status);
    // The converter is closed before the status is checked, so it is released on failure as well.
    ucnv_close(converter);
    if (U_FAILURE(status))
        return std::nullopt;
    bytes.truncate(written);
    return bytes;
}

namespace escpos {

QByteArray initialise()
{
    return bytesOf({kEsc, '@'});
}

QByteArray selectCodePage(int number)
{
    return bytesOf({kEsc, 't', char(number)});
}

QByteArray feedAndCut(int lines)
{
    // The count of lines to feed is clamped to a single byte, 0 to 255.
    return bytesOf({kGs, 'V', char(66), char(qBound(0, lines, 255))});
}

QByteArray drawerKick()
{
    return bytesOf({kEsc, 'p', char(0), char(25), char(250)});
}

QByteArray raster(const MonoBitmap& picture, int bandRows)
{
    QByteArray out;
    if (picture.isNull())
        return out;
    const int rowBytes = picture.bytesPerRow();
    // Example: a 300-row picture in bands of 128 rows is sent as bands of 128, 128 and 44 rows.
    // Each band header gives the row width in bytes and the row count, both low byte first.
    bandRows = qBound(1, bandRows, 0xFFFF);
    for (int top = 0; top < picture.height; top += bandRows) {
        const int rows = qMin(bandRows, picture.height - top);
        out += bytesOf({kGs, 'v', '0', char(0), char(rowBytes & 0xFF), char(rowBytes >> 8), char(rows & 0xFF),
                        char(rows >> 8)});
        out += picture.bits.mid(qsizetype(top) * rowBytes, qsizetype(rows) * rowBytes);
    }
    return out;
}

} // namespace escpos

namespace {

QByteArray finishBytes(const EscPosFinish& finish)
{
    QByteArray out;
    // The cut comes before the drawer kick.
    if (finish.cut)
        out += escpos::feedAndCut();
    if (finish.openDrawer)
        out += escpos::drawerKick();
    return out;
}

} // namespace

std::optional<QByteArray> encodeTextReceipt(const QString& text, const EscPosCodePage& page,
                                            const EscPosFinish& finish)
{
    QByteArray out = escpos::initialise() + escpos::selectCodePage(page.number);
    // Carriage returns are dropped, so both CRLF and LF line ends work. Each line is encoded on
    // its own and ends with a single LF.
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines.at(i).isEmpty())
            break; // the text's own final line break
        const std::optional<QByteArray> bytes = encodeInCodePage(lines.at(i), page);
        if (!bytes)
            return std::nullopt;
        out += *bytes;
        out += '\n';
    }
    return out + finishBytes(finish);
}

QByteArray encodeRasterReceipt(const MonoBitmap& picture, const EscPosFinish& finish)
{
    return escpos::initialise() + escpos::raster(picture) + finishBytes(finish);
}

MonoBitmap decodeRaster(const QByteArray& bytes)
{
    MonoBitmap picture;
    qsizetype at = 0;
    // The search resumes after each band's data, so bitmap bytes are never mistaken for a header.
    // The mode byte at offset 3 is not checked.
    while ((at = bytes.indexOf(bytesOf({kGs, 'v', '0'}), at)) >= 0) {
        if (at + 8 > bytes.size())
            return {};
        const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(bytes.at(i))); };
        const int rowBytes = byte(at + 4) | byte(at + 5) << 8;
        const int rows = byte(at + 6) | byte(at + 7) << 8;
        const qsizetype size = qsizetype(rowBytes) * rows;
        // A truncated band, or a band whose width differs from the first one, makes the whole
        // result an empty picture.
        if (at + 8 + size > bytes.size())
            return {};
        if (picture.width == 0)
            picture.width = rowBytes * 8;
        else if (picture.width != rowBytes * 8)
            return {};
        picture.bits += bytes.mid(at + 8, size);
        picture.height += rows;
        at += 8 + size;
    }
    return picture;
}

} // namespace core::documents

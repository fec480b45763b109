#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::documents {

// ESC/POS bytes for receipt printers: the commands every thermal printer of that family understands.

// A picture of one bit per dot, rows of ceil(width / 8) bytes, the leftmost dot in the highest bit; a set
// bit prints black.
struct MonoBitmap
{
    int width = 0;
    int height = 0;
    QByteArray bits;

    int bytesPerRow() const { return (width + 7) / 8; }
    bool isNull() const { return width <= 0 || height <= 0; }
    bool dot(int x, int y) const;
    void setDot(int x, int y, bool black);
    static MonoBitmap blank(int width, int height);
    bool operator==(const MonoBitmap& other) const = default;
};

// A code page the printer is switched to with ESC t n, and the ICU converter that writes it.
struct EscPosCodePage
{
    QString name;                  // "CP437", "CP858"
    int number = 0;                // n of ESC t n
    const char* icuName = nullptr; // ICU converter name

    static const QList<EscPosCodePage>& all();
    // The page of that name (case-insensitive), or CP437.
    static EscPosCodePage named(const QString& name);
};

// `text` in the code page, or nothing when any character of it has no byte there. The text is brought to
// its composed form first, so "e" + combining acute becomes the page's "é".
std::optional<QByteArray> encodeInCodePage(const QString& text, const EscPosCodePage& page);

// What to do after the receipt is printed.
struct EscPosFinish
{
    bool cut = true;         // feed past the cutter and cut (GS V 66 n)
    bool openDrawer = false; // pulse the cash drawer (ESC p 0), after a cash sale only
};

namespace escpos {
QByteArray initialise();               // ESC @
QByteArray selectCodePage(int number); // ESC t n
QByteArray feedAndCut(int lines = 4);  // GS V 66 n: feed n lines then a partial cut
QByteArray drawerKick();               // ESC p 0 25 250: pin 2, 50 ms on, 500 ms off
// GS v 0 blocks of at most `bandRows` rows each.
QByteArray raster(const MonoBitmap& picture, int bandRows = 256);
} // namespace escpos

// The whole job for a receipt in text form: initialise, select the code page, the lines (already encoded,
// each followed by LF), then the finish. Nothing when some character does not fit the page.
std::optional<QByteArray> encodeTextReceipt(const QString& text, const EscPosCodePage& page,
                                            const EscPosFinish& finish);

// The whole job for a receipt as a picture: initialise, the raster blocks, then the finish.
QByteArray encodeRasterReceipt(const MonoBitmap& picture, const EscPosFinish& finish);

// The picture of the GS v 0 blocks in `bytes`, stacked top to bottom (for checks and diagnostics); a
// null bitmap when there are none or their widths differ or a block is cut short. The width is whole
// bytes: 8 dots for every byte of a row.
MonoBitmap decodeRaster(const QByteArray& bytes);

} // namespace core::documents

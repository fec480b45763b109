/*
 * Checks shrinkImage and imageFromDataUrl on PNG and JPEG bytes made in the test. picture draws
 * the source image and file encodes it. Each shrinks row gives the requested output, the byte
 * budget and the expected media type, size and transparency, where an empty media type means the
 * image must be refused. A result is a base64 data URL whose payload must fit the budget, and
 * decoding it back checks its size and its corner pixel. Other tests feed bytes that are not an
 * image and URLs that are not image data URLs.
 */
#include "ui/widgets/image_shrinker.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using ui::widgets::ImageShrinkOptions;
using Output = ImageShrinkOptions::Output;

namespace {

// Plain and OpaqueWithAlphaChannel draw the same picture. Only the latter stores an alpha channel,
// and every pixel in it is opaque.
enum class Fill { Plain, TransparentCorner, OpaqueWithAlphaChannel, Noise, TransparentNoise };

// An image of the given size drawn in the test: a plain gradient-free colour block with a darker bar, a
// copy with a transparent corner, or random noise (which compresses badly).
QImage picture(QSize size, Fill fill)
{
    // Every fill except Plain and Noise gets an ARGB32 image.
    const bool alpha = fill == Fill::TransparentCorner || fill == Fill::OpaqueWithAlphaChannel ||
                       fill == Fill::TransparentNoise;
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (fill == Fill::Noise || fill == Fill::TransparentNoise) {
        // A fixed seed gives the same noise on every run, so the encoded sizes repeat from run to
        // run.
        QRandomGenerator random(42);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Each pixel is random RGB with its alpha forced to 255, so the noise is opaque.
            for (int x = 0; x < size.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
    } else {
        image.fill(QColor(15, 118, 110));
        QPainter painter(&image);
        painter.fillRect(QRect(0, size.height() / 3, size.width(), size.height() / 3), QColor(245, 158, 11));
    }
    if (fill == Fill::TransparentCorner || fill == Fill::TransparentNoise) {
        // The top-left quarter, plus one more row and column, becomes fully transparent. This area
        // includes pixel (0,0), which shrinks checks later.
        for (int y = 0; y < size.height() / 4 + 1; ++y) {
            for (int x = 0; x < size.width() / 4 + 1; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return image;
}

QByteArray file(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG sources are saved at quality 95, while -1 leaves PNG at Qt's default setting.
    image.save(&buffer, format, format == QByteArray("jpeg") ? 95 : -1);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Fill)
Q_DECLARE_METATYPE(Output)

// The shrinker on real PNG and JPEG files: which format comes out, at what size, within the budget.
class TestImageShrinker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shrinks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<Output>("output");
        QTest::addColumn<int>("budget");
        QTest::addColumn<QString>("mediaType"); // empty: refused
        QTest::addColumn<QSize>("outputSize");
        QTest::addColumn<bool>("keepsTransparency");

        const int big = 150'000;
        // shrinks asks for a longest side of 600, so images that already fit keep their size.
        QTest::newRow("opaque png becomes jpeg")
            << QSize(300, 200) << Fill::Plain << QByteArray("png") << Output::Automatic << big << "image/jpeg"
            << QSize(300, 200) << false;
        QTest::newRow("png with an unused alpha channel becomes jpeg")
            << QSize(300, 200) << Fill::OpaqueWithAlphaChannel << QByteArray("png") << Output::Automatic
            << big << "image/jpeg" << QSize(300, 200) << false;
        QTest::newRow("transparent png stays png")
            << QSize(300, 200) << Fill::TransparentCorner << QByteArray("png") << Output::Automatic << big
            << "image/png" << QSize(300, 200) << true;
        // 2400x1200 is scaled by a factor of 4 so that its longest side becomes 600, giving
        // 600x300.
        QTest::newRow("large transparent png is scaled down")
            << QSize(2400, 1200) << Fill::TransparentCorner << QByteArray("png") << Output::Automatic << big
            << "image/png" << QSize(600, 300) << true;
        // The height of 1600 is the longest side here, and scaling it to 600 takes the 800 width
        // to 300.
        QTest::newRow("tall jpeg is scaled by its height")
            << QSize(800, 1600) << Fill::Plain << QByteArray("jpeg") << Output::Automatic << big
            << "image/jpeg" << QSize(300, 600) << false;
        // A forced JPEG has no alpha channel, so the transparent corner must come out near white.
        QTest::newRow("transparent jpeg request drawn on white")
            << QSize(200, 200) << Fill::TransparentCorner << QByteArray("png") << Output::Jpeg << big
            << "image/jpeg" << QSize(200, 200) << false;
        QTest::newRow("forced png of an opaque jpeg")
            << QSize(200, 100) << Fill::Plain << QByteArray("jpeg") << Output::Png << big << "image/png"
            << QSize(200, 100) << false;
        // Scaling 3000x2 by 600/3000 gives a height of 0.4, which must be kept at 1 pixel rather
        // than 0.
        QTest::newRow("a thin strip keeps one pixel")
            << QSize(3000, 2) << Fill::Plain << QByteArray("png") << Output::Automatic << big << "image/jpeg"
            << QSize(600, 1) << false;
        // With a 400,000-byte budget, Automatic output is expected to give up transparency and
        // return a JPEG.
        QTest::newRow("transparent noise too big as png falls back to jpeg")
            << QSize(600, 600) << Fill::TransparentNoise << QByteArray("png") << Output::Automatic << 400'000
            << "image/jpeg" << QSize(600, 600) << false;
        // Opaque noise forced to PNG cannot fit in 150,000 bytes, and the forced format cannot
        // change, so the image is refused.
        QTest::newRow("forced png too big is refused") << QSize(600, 600) << Fill::Noise << QByteArray("png")
                                                       << Output::Png << big << "" << QSize() << false;
        // At a 20,000-byte budget no JPEG of 600x600 noise fits, so the image is refused.
        QTest::newRow("noise that no quality fits is refused")
            << QSize(600, 600) << Fill::Noise << QByteArray("jpeg") << Output::Automatic << 20'000 << ""
            << QSize() << false;
    }
    void shrinks()
    {
        QFETCH(QSize, size);
        QFETCH(Fill, fill);
        QFETCH(QByteArray, format);
        QFETCH(Output, output);
        QFETCH(int, budget);
        QFETCH(QString, mediaType);
        QFETCH(QSize, outputSize);
        QFETCH(bool, keepsTransparency);

        // longestSide 600 is the value the outputSize column was worked out from.
        const core::Result<QString> shrunk =
            ui::widgets::shrinkImage(file(picture(size, fill), format.constData()),
                                     {.longestSide = 600, .byteBudget = budget, .output = output});
        if (mediaType.isEmpty()) {
            QVERIFY(!shrunk.ok());
            QCOMPARE(shrunk.error().message, QStringLiteral("The image could not be made small enough"));
            return;
        }
        QVERIFY2(shrunk.ok(), qPrintable(shrunk.error().message));
        const QString prefix = QStringLiteral("data:") + mediaType + QStringLiteral(";base64,");
        QVERIFY(shrunk->startsWith(prefix));
        // The budget counts only the base64 payload after the prefix.
        QVERIFY(shrunk->size() - prefix.size() <= budget);

        const QImage decoded = ui::widgets::imageFromDataUrl(*shrunk);
        QVERIFY(!decoded.isNull());
        QCOMPARE(decoded.size(), outputSize);
        const QRgb corner = decoded.pixel(0, 0);
        if (keepsTransparency) {
            QCOMPARE(qAlpha(corner), 0);
        } else {
            // An opaque result either has no alpha channel or has a fully opaque corner.
            QVERIFY(!decoded.hasAlphaChannel() || qAlpha(corner) == 255);
            if (fill == Fill::TransparentCorner || fill == Fill::TransparentNoise) {
                // What was transparent is white now (JPEG may shift it a little).
                QVERIFY(qRed(corner) > 235 && qGreen(corner) > 235 && qBlue(corner) > 235);
            }
        }
    }

    void refusesWhatIsNotAnImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("name,rate\nGST,17\n");
        // Keeps the first 40 bytes of a valid PNG, a file cut off early.
        QTest::newRow("cut-off png") << file(picture(QSize(50, 50), Fill::Plain), "png").left(40);
    }
    void refusesWhatIsNotAnImage()
    {
        QFETCH(QByteArray, bytes);
        const core::Result<QString> shrunk = ui::widgets::shrinkImage(bytes);
        QVERIFY(!shrunk.ok());
        QCOMPARE(shrunk.error().message, QStringLiteral("The file is not an image"));
    }

    void readsOnlyImageDataUrls()
    {
        // An empty string, a web link and a GIF data URL must all give null images.
        QVERIFY(ui::widgets::imageFromDataUrl(QString()).isNull());
        QVERIFY(ui::widgets::imageFromDataUrl(QStringLiteral("https://example.com/logo.png")).isNull());
        QVERIFY(ui::widgets::imageFromDataUrl(QStringLiteral("data:image/gif;base64,R0lGODlhAQABAAAAACw="))
                    .isNull());
    }
};

QTEST_MAIN(TestImageShrinker)
#include "tst_image_shrinker.moc"

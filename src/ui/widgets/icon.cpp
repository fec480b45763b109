/*
 * Provides named icons from compiled-in SVG resources through a custom icon engine that renders
 * each file at the exact pixel size asked for and recolours it. icon() checks that the resource
 * exists and wraps its path in a TintedSvgEngine. QIcon's paint and pixmap calls both go through
 * scaledPixmap, which keeps a small cache per engine keyed by pixel size and final colour.
 * iconNames lists the same resource directory that iconPath builds paths into.
 */
#include "icon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>

namespace ui::widgets {

namespace {

Q_LOGGING_CATEGORY(lcIcons, "korvane.ui.icons")

// Draws an SVG line icon at the requested size and paints every drawn pixel in one colour.
class TintedSvgEngine : public QIconEngine
{
public:
    TintedSvgEngine(QString path, QColor colour) : m_path(std::move(path)), m_colour(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The device ratio turns the logical rect into device pixels: at ratio 2, a 16x16 rect
        // reads a 32x32 image, and drawPixmap fits it back into the 16x16 rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = scaledPixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state, ratio);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already (QIcon::pixmap multiplies by the ratio); `scale` is that ratio.
    QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (pixels.isEmpty())
            return QPixmap();
        // An invalid colour is resolved from the application palette on every call, not at
        // construction, so a theme change shows at the next paint.
        QColor colour = m_colour.isValid() ? m_colour : QGuiApplication::palette().color(QPalette::Text);
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.45f);
        // The key holds the resolved colour, including the lowered alpha of the disabled mode, so
        // normal and disabled pixmaps of one size are cached apart.
        const QString key = QStringLiteral("%1x%2:%3")
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(colour.name(QColor::HexArgb));
        if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
            return *found;
        QImageReader reader(m_path);
        // Setting the scaled size makes the reader render the vector at the target resolution
        // rather than scale a bitmap.
        reader.setScaledSize(pixels);
        QImage image = reader.read();
        if (image.isNull())
            return QPixmap();
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&image);
        // SourceIn keeps each pixel's alpha from the rendered SVG and replaces its colour, so
        // antialiased edges keep their coverage while all pixels take the one colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), colour);
        tint.end();
        QPixmap result = QPixmap::fromImage(image);
        result.setDevicePixelRatio(scale);
        // Once the cache holds more than 16 entries, the whole cache is dropped instead of
        // evicting a single entry.
        if (m_cache.size() > 16)
            m_cache.clear();
        m_cache.insert(key, result);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The clone starts with an empty cache.
    QIconEngine* clone() const override { return new TintedSvgEngine(m_path, m_colour); }
    QString key() const override { return QStringLiteral("korvane-tinted-svg"); }
    // A missing file is caught in icon(), and a failed read gives an empty pixmap instead.
    bool isNull() override { return false; }

private:
    QString m_path;
    QColor m_colour;
    QHash<QString, QPixmap> m_cache;
};

} // namespace

QString iconPath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QIcon icon(const QString& name, const QColor& colour)
{
    const QString path = iconPath(name);
    if (!QFile::exists(path)) {
        qCWarning(lcIcons) << "No icon named" << name;
        return QIcon();
    }
    return QIcon(new TintedSvgEngine(path, colour));
}

QStringList iconNames()
{
    QStringList names;
    for (const QString& file :
         QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files))
        names.append(file.chopped(4));
    names.sort();
    return names;
}

} // namespace ui::widgets

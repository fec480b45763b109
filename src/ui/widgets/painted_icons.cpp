/*
 * Draws each icon with QPainter into transparent pixmaps through one helper. The helper renders
 * the same drawing at ratios 1 and 2 and puts both into one QIcon. Shapes are laid out on a fixed
 * grid (16 units for search, 48 for the tray) scaled by size, so any size keeps the proportions.
 * The two badges share one routine and differ only in the mark.
 */
#include "painted_icons.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace ui::widgets::icons {

namespace {

// Draws `paint` at 1x and 2x so the icon is sharp on high-density screens. The painter's coordinates
// are device-independent pixels of a `size` square.
QIcon drawn(int size, const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        // The pixmap has size*ratio physical pixels but is painted in size logical ones once its
        // device pixel ratio is set: size 16 at ratio 2 gives a 32 by 32 pixmap.
        QPixmap pixmap(int(size * ratio), int(size * ratio));
        pixmap.setDevicePixelRatio(ratio);
        // Filled transparent before drawing, since a newly made pixmap's contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
        // The painter is ended before the pixmap is added, so the drawing is complete when the
        // icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon badge(const QColor& fill, const QColor& foreground, int size, QChar mark)
{
    // Capturing by reference is sound here because drawn runs the lambda before it returns.
    return drawn(size, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(0, 0, size, size));
        QFont font = QGuiApplication::font();
        font.setBold(true);
        // The mark's pixel size follows the badge: size 40 gives a 22-pixel glyph.
        font.setPixelSize(qRound(size * 0.55));
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(mark));
    });
}

} // namespace

QIcon search(const QColor& color, int size)
{
    return drawn(size, [&](QPainter& painter) {
        // One unit is a sixteenth of size, so at 16 pixels a unit is one pixel and the stroke is
        // 1.6 pixels wide.
        const qreal unit = size / 16.0;
        QPen pen(color, 1.6 * unit, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // The lens spans 2.5 to 10.5 units; the handle starts just outside its lower right edge
        // and runs to 13.5.
        painter.drawEllipse(QRectF(2.5 * unit, 2.5 * unit, 8 * unit, 8 * unit));
        painter.drawLine(QPointF(9.6 * unit, 9.6 * unit), QPointF(13.5 * unit, 13.5 * unit));
    });
}

QIcon emptyTray(const QColor& color, int size)
{
    return drawn(size, [&](QPainter& painter) {
        const qreal unit = size / 48.0;
        QPen pen(color, 2.2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The tray: slanted sides rising from a flat bottom with a dip in the middle.
        QPainterPath tray;
        tray.moveTo(6 * unit, 26 * unit);
        tray.lineTo(13 * unit, 12 * unit);
        tray.lineTo(35 * unit, 12 * unit);
        tray.lineTo(42 * unit, 26 * unit);
        tray.lineTo(42 * unit, 38 * unit);
        tray.quadTo(42 * unit, 40 * unit, 40 * unit, 40 * unit);
        tray.lineTo(8 * unit, 40 * unit);
        tray.quadTo(6 * unit, 40 * unit, 6 * unit, 38 * unit);
        tray.closeSubpath();
        painter.drawPath(tray);
        QPainterPath dip;
        dip.moveTo(6 * unit, 26 * unit);
        dip.lineTo(17 * unit, 26 * unit);
        dip.lineTo(19.5 * unit, 31 * unit);
        dip.lineTo(28.5 * unit, 31 * unit);
        dip.lineTo(31 * unit, 26 * unit);
        dip.lineTo(42 * unit, 26 * unit);
        painter.drawPath(dip);
    });
}

QIcon warningBadge(const QColor& fill, const QColor& foreground, int size)
{
    return badge(fill, foreground, size, QLatin1Char('!'));
}

QIcon questionBadge(const QColor& fill, const QColor& foreground, int size)
{
    return badge(fill, foreground, size, QLatin1Char('?'));
}

} // namespace ui::widgets::icons

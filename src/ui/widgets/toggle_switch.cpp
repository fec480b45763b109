/*
 * Paints a checkable button as a track, a knob, an optional focus ring and a label, laid out in
 * left-to-right coordinates and mirrored with QStyle::visualRect for right-to-left layouts.
 * sizeHint() reserves the same 36 by 20 px track, 10 px gap and text width that paintEvent() draws
 * with.
 */
#include "toggle_switch.h"

#include <QPainter>
#include <QStyle>

namespace ui::widgets {

namespace {

constexpr int kTrackWidth = 36;
constexpr int kTrackHeight = 20;
constexpr int kGap = 10;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("toggleSwitch"));
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = text().isEmpty() ? 0 : kGap + metrics.horizontalAdvance(text());
    // A non-empty label adds 10 px plus its advance; the 4 and 6 px leave room around the track,
    // including its 2 px left inset.
    return {kTrackWidth + textWidth + 4, std::max(kTrackHeight, metrics.height()) + 6};
}

bool ToggleSwitch::hitButton(const QPoint& pos) const
{
    // The whole widget, label included, toggles on a click.
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    // Laid out left to right, then mirrored as a whole in a right-to-left layout.
    auto visual = [this](const QRectF& logical) {
        // toAlignedRect rounds a half-pixel track top outward before mirroring.
        return QRectF(QStyle::visualRect(layoutDirection(), rect(), logical.toAlignedRect()));
    };
    const QRectF logicalTrack(2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const QRectF track = visual(logicalTrack);

    QColor trackColour = colours.color(isChecked() ? QPalette::Highlight : QPalette::WindowText);
    if (!isChecked())
        trackColour.setAlphaF(0.25);
    if (!isEnabled())
        trackColour.setAlphaF(trackColour.alphaF() * 0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);

    const double knobSize = kTrackHeight - 4;
    // With the track from x 2 to 38 and a 16 px knob, on puts it at 20 and off at 4, both 2 px
    // inside the track.
    const double knobX = isChecked() ? logicalTrack.right() - knobSize - 2 : logicalTrack.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(visual(QRectF(knobX, logicalTrack.top() + 2, knobSize, knobSize)));

    if (hasFocus()) {
        QPen ring(colours.color(QPalette::Highlight));
        ring.setWidthF(1.5);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The ring sits 1.5 px outside the track, its radii grown by the same.
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), kTrackHeight / 2.0 + 1.5,
                                kTrackHeight / 2.0 + 1.5);
    }

    if (!text().isEmpty()) {
        painter.setPen(
            colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // The label starts 10 px after the track, at x 48, and takes the rest of the width.
        const QRect label(static_cast<int>(logicalTrack.right()) + kGap, 0,
                          width() - static_cast<int>(logicalTrack.right()) - kGap, height());
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), label),
                         QStyle::visualAlignment(layoutDirection(), Qt::AlignVCenter | Qt::AlignLeft),
                         text());
    }
}

} // namespace ui::widgets

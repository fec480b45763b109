#pragma once

#include <QAbstractButton>

namespace ui::widgets {

// An on/off switch with its label to the right: a checkable button drawn as a rounded track with a knob.
// Space toggles it when focused, a click anywhere on it toggles it, and toggled(bool) reports the change.
// The track takes the palette's highlight colour when on, so it follows the theme.
//
// Style sheet: object name "toggleSwitch".
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace ui::widgets

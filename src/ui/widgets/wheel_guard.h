#pragma once

#include <QObject>

class QWidget;

namespace ui::widgets {

// Keeps the mouse wheel from changing values by accident. A drop-down, a number or date field or a
// slider takes the wheel only while it has the keyboard focus; otherwise the wheel scrolls the page
// (the nearest scroll area around the control) as if the control were not there. Installed once on the
// application, so every screen, present and future, behaves the same. Guarded controls lose the wheel
// focus Qt gives them by default (it would focus them on the first notch): they take the focus by click
// and by Tab.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    explicit WheelGuard(QObject* parent = nullptr) : QObject(parent) {}

    // Installs one guard on the running application (a second call does nothing).
    static void install();

    // Whether `widget` is a value control that must have the focus before the wheel may change it.
    static bool guards(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui::widgets

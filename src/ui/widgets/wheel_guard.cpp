#include "wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui::widgets {

namespace {

QPointer<WheelGuard> installed;

// The value control a wheel event aimed at `widget` would change: the widget itself, or the control
// whose inner part it is (the text field inside an editable drop-down or a spin box).
QWidget* guardedControl(QWidget* widget)
{
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (WheelGuard::guards(candidate))
            return candidate;
        if (candidate->isWindow())
            break;
        // Only the control's own children count; a control inside a scrolled page is not "inside" it.
        if (qobject_cast<QAbstractScrollArea*>(candidate))
            break;
    }
    return nullptr;
}

} // namespace

void WheelGuard::install()
{
    if (installed || !qApp)
        return;
    installed = new WheelGuard(qApp);
    qApp->installEventFilter(installed);
}

bool WheelGuard::guards(const QWidget* widget)
{
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // Scroll bars are there to take the wheel.
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        // The application gives the focus to a control with wheel focus before any filter sees the wheel,
        // which would make every notch over it "focused". Guarded controls take the focus by click and
        // Tab only.
        auto* widget = static_cast<QWidget*>(watched);
        if (guards(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    QWidget* control = guardedControl(static_cast<QWidget*>(watched));
    if (!control || control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()))
        return false;
    // Hand the wheel to the page around the control: the nearest scroll area's viewport.
    auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* outer = control->parentWidget(); outer; outer = outer->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(outer);
        if (!area)
            continue;
        QWidget* viewport = area->viewport();
        const QPointF global = wheel->globalPosition();
        QWheelEvent forwarded(viewport->mapFromGlobal(global), global, wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                              wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &forwarded);
        break;
    }
    // Whether or not a page took it, the control's value stays as it is.
    return true;
}

} // namespace ui::widgets

#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Turns the wheel `notches` notches down over the middle of `target` as the window system delivers it:
// a spontaneous event, so the application applies its own rules first (a control with wheel focus is
// focused by the notch) before any event filter or the control sees it.
inline void turnWheel(QWidget* target, int notches = 1)
{
    const QPoint inside = target->rect().center();
    QWheelEvent wheel(inside, target->mapToGlobal(inside), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

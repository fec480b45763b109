#pragma once

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace app {

// For start-up measurements only, and off unless the environment variable KORVANE_FIRST_PAINT_MARK is set:
// once `window` has painted and shown its first picture, one line "first-paint <ns>" goes to the standard
// error, <ns> being the steady clock in nanoseconds (the system-wide monotonic clock, so that the program
// that started this one can subtract its own reading taken before the start).
class FirstPaintMark : public QObject
{
public:
    static void watch(QWidget* window)
    {
        if (qEnvironmentVariableIsEmpty("KORVANE_FIRST_PAINT_MARK"))
            return;
        window->installEventFilter(new FirstPaintMark(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        watched->removeEventFilter(this);
        // The window's children are painted and the picture handed to the screen in the same pass as the
        // window's own paint event: what is queued now runs once that pass is over.
        QMetaObject::invokeMethod(
            this,
            [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::fprintf(stderr, "first-paint %lld\n",
                             static_cast<long long>(std::chrono::nanoseconds(now).count()));
                std::fflush(stderr);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    explicit FirstPaintMark(QObject* parent) : QObject(parent) {}
};

} // namespace app

#pragma once

#include <QSize>

class QDialog;
class QScrollArea;
class QWidget;

namespace ui::widgets {

// A dialog's or a pane's body in a frameless scroll area that owns it: it scrolls up and down when the
// room is short, and sideways only when the body cannot be made narrower. The area's own minimum is small,
// so what holds it (a dialog on an 800 x 600 screen) can shrink below the body's natural size.
QScrollArea* scrollingBody(QWidget* body, QWidget* parent);

// Opens `dialog` at `preferred` size, capped to the room its screen has for windows (the available
// geometry: without the task bar), and keeps it there each time it is shown: the whole window, frame and
// button row included, lies inside that room. The dialog's layout must let it shrink (its body in
// scrollingBody, the button row able to be narrow); it is never made smaller than its minimum size.
void fitToScreen(QDialog* dialog, QSize preferred);

// The room for windows on the screen `widget` is on (the primary screen when it has none yet).
QSize availableScreenSize(const QWidget* widget);

} // namespace ui::widgets

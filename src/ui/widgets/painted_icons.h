#pragma once

#include <QColor>
#include <QIcon>

// Small line icons drawn in code, so they take the colours of the current theme and stay sharp at any
// device pixel ratio. Each is drawn in `color` on a transparent square of `size` device-independent
// pixels; call again after a palette change to follow the theme.
namespace ui::widgets::icons {

// A magnifying glass.
QIcon search(const QColor& color, int size = 16);

// An open tray: the default picture of an empty list.
QIcon emptyTray(const QColor& color, int size = 48);

// A filled round badge with an exclamation mark in `foreground`: the mark of a destructive question.
QIcon warningBadge(const QColor& fill, const QColor& foreground, int size = 40);

// A filled round badge with a question mark in `foreground`: the mark of an ordinary question.
QIcon questionBadge(const QColor& fill, const QColor& foreground, int size = 40);

} // namespace ui::widgets::icons

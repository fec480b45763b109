#pragma once

#include <QColor>
#include <QIcon>
#include <QStringList>

namespace ui::widgets {

// The application's line icons: one set (Tabler Icons, MIT licence, resources/icons/<name>.svg, compiled
// in), drawn sharp at any size in one colour. Use them for the sidebar, tiles, buttons and empty states,
// so every screen speaks the same visual language.
//
// `icon("trash")` is drawn in `colour`; without one, in the text colour of the application palette at the
// moment it is painted, so it follows the theme. The disabled mode is drawn faded. An unknown name gives
// a null icon and a warning in the log.
QIcon icon(const QString& name, const QColor& colour = QColor());

// The resource path of an icon (":/icons/<name>.svg").
QString iconPath(const QString& name);

// The names of every icon compiled in, sorted.
QStringList iconNames();

} // namespace ui::widgets

#pragma once

class QWidget;

namespace ui::widgets {

// Makes `widget`'s font `scale` times larger and semi-bold: how titles and figures stand out before a
// style sheet gives them their own font (a style sheet rule with a font wins). Works for fonts set in
// points and in pixels alike.
void emphasise(QWidget* widget, double scale);

} // namespace ui::widgets

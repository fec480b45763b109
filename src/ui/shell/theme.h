#pragma once

#include <QString>

class QApplication;

namespace ui::shell {

// The application's look: Fusion with one style sheet in the brand colours.
QString styleSheet();

// Applies the style and the style sheet to the whole application.
void applyTheme(QApplication& application);

} // namespace ui::shell

#pragma once

#include <QString>

class QApplication;

namespace ui::shell {

enum class Theme { Light, Dark };

// The application's look: Fusion with one style sheet in the brand colours, light or dark, normal or
// compact (tighter padding for small screens).
QString styleSheet(Theme theme = Theme::Light, bool compact = false);

// Which theme a stored preference means: "dark", "light", or anything else follows the system.
Theme themeFor(const QString& preference);

// Applies the style, the palette and the style sheet to the whole application.
void applyTheme(QApplication& application, Theme theme = Theme::Light, bool compact = false);

} // namespace ui::shell

#pragma once

class QScrollArea;
class QWidget;

namespace ui::settings {

// A frameless, transparent vertical scroll area around `body` (which it takes over), so a long settings
// screen scrolls under its fixed header while the page colour shows through.
//
// Style sheet: the area is "settingsScroll" and the body "settingsScrollBody".
QScrollArea* settingsScrollArea(QWidget* body, QWidget* parent);

// The widest a settings form grows; on a wider window it stands centred.
constexpr int kSettingsMaxWidth = 1100;

// Side margins of a settings screen `width` pixels wide: at least `minimum`, more when the screen is
// wider than kSettingsMaxWidth plus the minimum margins, so the content stays centred at that width.
int settingsSideMargin(int width, int minimum = 28);

} // namespace ui::settings

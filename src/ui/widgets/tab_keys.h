#pragma once

class QTabWidget;

namespace ui::widgets {

// Ctrl+Tab goes to the next tab of `tabs` and Ctrl+Shift+Tab to the previous one (wrapping, skipping
// hidden and disabled tabs) from any field inside it, a drop-down too (which would otherwise take the
// key as a letter to search its entries by).
void switchTabsByKeyboard(QTabWidget* tabs);

} // namespace ui::widgets

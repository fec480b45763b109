/*
 * Binds Ctrl+Tab and its reverse to shortcuts owned by the tab widget, which step to the next
 * usable tab in either direction.
 */
#include "tab_keys.h"

#include <QShortcut>
#include <QTabWidget>

namespace ui::widgets {

namespace {

void step(QTabWidget* tabs, int direction)
{
    const int count = tabs->count();
    // Tries each other tab once; with no eligible tab, or with one tab or none, the current tab
    // stays.
    for (int moved = 1; moved < count; ++moved) {
        // Adding count before the second modulo keeps a step back from 0 in range: (-1 % 5 + 5) %
        // 5 = 4.
        const int index = ((tabs->currentIndex() + direction * moved) % count + count) % count;
        if (tabs->isTabVisible(index) && tabs->isTabEnabled(index)) {
            tabs->setCurrentIndex(index);
            return;
        }
    }
}

void bind(QTabWidget* tabs, const QKeySequence& keys, int direction)
{
    auto* shortcut = new QShortcut(keys, tabs);
    // Active while focus is anywhere inside the tab widget.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, tabs, [tabs, direction] { step(tabs, direction); });
}

} // namespace

void switchTabsByKeyboard(QTabWidget* tabs)
{
    bind(tabs, QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    bind(tabs, QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1);
    bind(tabs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
}

} // namespace ui::widgets

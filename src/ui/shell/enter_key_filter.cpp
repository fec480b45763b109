/*
 * Turns a plain Return or keypad Enter press on a focused, enabled push button outside any dialog
 * into an animated click and swallows the key; every other event passes on.
 */
#include "enter_key_filter.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace ui::shell {

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only the keypad modifier is tolerated, so Shift+Enter or Ctrl+Enter reach the button as
    // usual.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled() || !button->hasFocus() || qobject_cast<QDialog*>(button->window()))
        return QObject::eventFilter(watched, event);
    button->animateClick();
    return true;
}

} // namespace ui::shell

#pragma once

#include <QObject>

namespace ui::shell {

// Makes Enter press the focused push button everywhere, as Space does: a keyboard-first till should not
// need the Space bar for "Sign out" or a card's button. Dialogs keep their own default-button handling.
class EnterKeyFilter : public QObject
{
    Q_OBJECT

public:
    explicit EnterKeyFilter(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui::shell

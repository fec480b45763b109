#pragma once

#include <QPointer>
#include <QScrollArea>

namespace ui::shell {

// Holds one screen in the window. The screen fills the room it is given and scrolls inside the window
// when the window is smaller than the screen can be, so a screen never makes the window grow, and the
// window can always be made smaller again. Transparent and frameless: the screen paints the page.
class ScreenFrame : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScreenFrame(QWidget* screen, QWidget* parent = nullptr);

    QWidget* screen() const { return m_screen; }

    // Small: the frame, not the screen's content, decides how small the window may be.
    QSize minimumSizeHint() const override;

private:
    QPointer<QWidget> m_screen;
};

} // namespace ui::shell

#include "screen_frame.h"

namespace ui::shell {

ScreenFrame::ScreenFrame(QWidget* screen, QWidget* parent) : QScrollArea(parent), m_screen(screen)
{
    setObjectName(QStringLiteral("screenFrame"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(screen);
    // setWidget() makes the screen fill itself with the window colour; the page colour behind (or the
    // screen's own style sheet background) should show instead.
    screen->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(screen);
}

QSize ScreenFrame::minimumSizeHint() const
{
    return QSize(120, 120);
}

} // namespace ui::shell

#include "screen_frame.h"

namespace ui::shell {

ScreenFrame::ScreenFrame(QWidget* screen, QWidget* parent) : QScrollArea(parent), m_screen(screen)
{
    setObjectName(QStringLiteral("screenFrame"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(screen);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(screen);
}

QSize ScreenFrame::minimumSizeHint() const
{
    return QSize(120, 120);
}

} // namespace ui::shell

/*
 * Keeps dialogs inside the part of the screen left for windows. fitToScreen sizes the dialog once
 * against its parent's screen and installs a ScreenKeeper, an event filter owned by the dialog
 * that on every Show shrinks and moves the whole framed window into that room. availableRect falls
 * back to the primary screen, then to an empty rect. An empty room makes both steps keep the sizes
 * they already have.
 */
#include "screen_fit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>

namespace ui::widgets {

namespace {

QRect availableRect(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves and shrinks its dialog into the screen's room for windows whenever the dialog is shown.
class ScreenKeeper : public QObject
{
public:
    explicit ScreenKeeper(QDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

    void keepInside()
    {
        const QRect room = availableRect(m_dialog);
        if (room.isEmpty())
            return;
        // The frame (title bar, borders) around the dialog, once the window system has given it one.
        const QRect frame = m_dialog->frameGeometry();
        const QRect inner = m_dialog->geometry();
        // The frame's thickness on each side, taken from the gap between the outer and inner
        // geometry.
        const QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(),
                                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
        const QSize most(room.width() - decoration.left() - decoration.right(),
                         room.height() - decoration.top() - decoration.bottom());
        // Capped to the room minus the frame, but never below the minimum size, which wins when
        // the two disagree.
        const QSize size = m_dialog->size().boundedTo(most).expandedTo(m_dialog->minimumSize());
        if (size != m_dialog->size())
            m_dialog->resize(size);
        QRect outer(m_dialog->frameGeometry().topLeft(),
                    QSize(size.width() + decoration.left() + decoration.right(),
                          size.height() + decoration.top() + decoration.bottom()));
        outer.moveLeft(
            std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() - outer.width() + 1)));
        outer.moveTop(
            std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() - outer.height() + 1)));
        if (outer.topLeft() != m_dialog->frameGeometry().topLeft())
            m_dialog->move(outer.topLeft());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            keepInside();
        // Returns false so the Show event still reaches the dialog.
        return false;
    }

private:
    QDialog* m_dialog;
};

} // namespace

QScrollArea* scrollingBody(QWidget* body, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("scrollingBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(body);
    return scroll;
}

QSize availableScreenSize(const QWidget* widget)
{
    return availableRect(widget).size();
}

void fitToScreen(QDialog* dialog, QSize preferred)
{
    const QWidget* anchor = dialog->parentWidget() ? dialog->parentWidget() : dialog;
    const QSize room = availableScreenSize(anchor);
    dialog->resize(room.isEmpty() ? preferred : preferred.boundedTo(room));
    // The keeper's parent is the dialog, so it is deleted with the dialog; calling this twice
    // installs two keepers.
    auto* keeper = new ScreenKeeper(dialog);
    dialog->installEventFilter(keeper);
}

} // namespace ui::widgets

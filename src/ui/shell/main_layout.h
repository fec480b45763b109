#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace ui::shell {

class Sidebar;

// The frame of the signed-in screens: the sidebar on the left, the current screen on the right. A window
// 767 pixels wide or narrower starts with the sidebar collapsed, collapses it whenever it becomes that
// narrow, and collapses it again after each navigation from the sidebar; nothing else collapses it (the
// shell opens it as the person left it).
class MainLayout : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNarrowWidth = 767;

    MainLayout(Sidebar* sidebar, QWidget* parent = nullptr);

    Sidebar* sidebar() const { return m_sidebar; }

    // Shows a screen in the content area, in a ScreenFrame; the previous one is deleted.
    void setContent(QWidget* screen, const QString& path);
    QWidget* content() const { return m_content; }

    // Whether the window holding the layout is 767 pixels wide or narrower: the window's width, never the
    // layout's own, which is a made-up size until the window has placed it (as when the interface is
    // built again after a restore or a reload, before its first layout pass).
    bool isNarrow() const { return window()->width() <= kNarrowWidth; }

Q_SIGNALS:
    void collapsedChanged(bool collapsed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Sidebar* m_sidebar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_frame; // the ScreenFrame around m_content
    bool m_wasNarrow = false;
};

} // namespace ui::shell

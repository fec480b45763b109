/*
 * Puts the sidebar beside a stacked content area holding one ScreenFrame at a time; setContent
 * swaps frames, and the sidebar collapses by itself only on entering the narrow width or after a
 * sidebar navigation while narrow, each reported through collapsedChanged.
 */
#include "main_layout.h"

#include "screen_frame.h"
#include "sidebar.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedLayout>

namespace ui::shell {

MainLayout::MainLayout(Sidebar* sidebar, QWidget* parent) : QWidget(parent), m_sidebar(sidebar)
{
    setObjectName(QStringLiteral("mainLayout"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar->setParent(this);
    row->addWidget(sidebar);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("contentArea"));
    area->setAttribute(Qt::WA_StyledBackground);
    m_stack = new QStackedLayout(area);
    // Stretch 1 gives the content area all the width the sidebar does not take.
    row->addWidget(area, 1);
    connect(sidebar, &Sidebar::navigateRequested, this, [this] {
        if (isNarrow() && !m_sidebar->isCollapsed()) {
            m_sidebar->setCollapsed(true);
            Q_EMIT collapsedChanged(true);
        }
    });
}

void MainLayout::setContent(QWidget* screen, const QString& path)
{
    QPointer<QWidget> previous = m_frame;
    auto* frame = new ScreenFrame(screen);
    m_stack->addWidget(frame);
    // The new frame is shown before the old one is removed, so the stack is never empty between
    // screens.
    m_stack->setCurrentWidget(frame);
    m_frame = frame;
    m_content = screen;
    if (previous) {
        m_stack->removeWidget(previous);
        previous->hide();
        // Deferred deletion lets a call that began inside the old screen finish before its widgets
        // go.
        previous->deleteLater();
    }
    m_sidebar->setActivePath(path);
}

void MainLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize comes as the layout is shown in its window: a narrow window starts collapsed.
    const bool narrow = isNarrow();
    // Only the crossing into narrow collapses; resizing while already narrow leaves a sidebar the
    // person reopened as it is.
    if (narrow && !m_wasNarrow && !m_sidebar->isCollapsed()) {
        m_sidebar->setCollapsed(true);
        Q_EMIT collapsedChanged(true);
    }
    m_wasNarrow = narrow;
}

} // namespace ui::shell

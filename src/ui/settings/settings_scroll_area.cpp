#include "settings_scroll_area.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace ui::settings {

QScrollArea* settingsScrollArea(QWidget* body, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("settingsScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setObjectName(QStringLiteral("settingsScrollBody"));
    area->setWidget(body);
    // setWidget() makes the body paint its own background; the page colour should show instead.
    body->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // The page reflows to its width and never scrolls sideways, not even to show a focused field.
    QScrollBar* sideways = area->horizontalScrollBar();
    QObject::connect(sideways, &QScrollBar::valueChanged, area, [sideways](int value) {
        if (value != 0)
            sideways->setValue(0);
    });
    return area;
}

int settingsSideMargin(int width, int minimum)
{
    return minimum + std::max(0, width - 2 * minimum - kSettingsMaxWidth) / 2;
}

} // namespace ui::settings

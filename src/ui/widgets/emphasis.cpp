/*
 * Scales a widget's font by its point size or its pixel size, whichever is set, and makes it
 * semi-bold.
 */
#include "emphasis.h"

#include <QWidget>
#include <cmath>

namespace ui::widgets {

void emphasise(QWidget* widget, double scale)
{
    QFont font = widget->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0)
        font.setPixelSize(int(std::lround(font.pixelSize() * scale)));
    font.setWeight(QFont::DemiBold);
    widget->setFont(font);
}

} // namespace ui::widgets

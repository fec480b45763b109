#pragma once

#include <QColor>

namespace ui::widgets {

// A colour `share` of the way from `under` to `over` (0 gives `under`, 1 gives `over`), opaque: for tints
// drawn as plain fills, such as a handle faded into its track or a badge into its card.
inline QColor blend(const QColor& under, const QColor& over, double share)
{
    return QColor::fromRgbF(float(under.redF() * (1 - share) + over.redF() * share),
                            float(under.greenF() * (1 - share) + over.greenF() * share),
                            float(under.blueF() * (1 - share) + over.blueF() * share));
}

} // namespace ui::widgets

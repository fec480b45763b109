#pragma once

#include <QColor>
#include <QString>

// The product's colours, shared by every screen.
namespace ui::brand {

inline QColor primary()
{
    return QColor(0x0f, 0x76, 0x6e);
} // deep teal
inline QColor primaryDark()
{
    return QColor(0x0b, 0x5a, 0x54);
}
// The product's word mark, the same in every language.
inline QString wordMark()
{
    return QStringLiteral("Korvane");
}

inline QColor accent()
{
    return QColor(0xf5, 0x9e, 0x0b);
} // amber

} // namespace ui::brand

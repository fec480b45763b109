#pragma once

#include "core/i18n/catalog.h"

#include <QString>

namespace ui::inventory {

// A text of the inventory catalog: invText("page.title") reads "inventory:page.title".
inline QString invText(const char* key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QStringLiteral("inventory:") + QLatin1String(key), values);
}

inline QString invPlural(const char* key, double count, const core::i18n::Values& values = {})
{
    return core::i18n::pluralText(QStringLiteral("inventory:") + QLatin1String(key), count, values);
}

} // namespace ui::inventory

#pragma once

#include "core/i18n/catalog.h"

#include <QString>

namespace core::purchases {

// The purchases catalog: "purchases:" + key, with its values.
inline QString purchaseText(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("purchases:") + QLatin1String(key), values);
}

} // namespace core::purchases

#pragma once

#include "core/i18n/catalog.h"

#include <QAnyStringView>
#include <QString>

namespace ui::settings {

// A text of the settings and business screens by its full catalog key: text("settings:company.title").
inline QString text(QAnyStringView key, const core::i18n::Values& values = {})
{
    return core::i18n::text(key.toString(), values);
}

} // namespace ui::settings

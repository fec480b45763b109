#pragma once

#include "core/i18n/catalog.h"

#include <QAnyStringView>
#include <QString>

namespace ui::sales {

// A text of the sales screens by its full catalog key: text("customers:title").
inline QString text(QAnyStringView key, const core::i18n::Values& values = {})
{
    return core::i18n::text(key.toString(), values);
}

} // namespace ui::sales

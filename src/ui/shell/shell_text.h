#pragma once

#include "core/i18n/catalog.h"

#include <QAnyStringView>
#include <QString>

namespace ui::shell {

// A text of the shell screens by its full catalog key: text("layout:notFound.title").
inline QString text(QAnyStringView key, const core::i18n::Values& values = {})
{
    return core::i18n::text(key.toString(), values);
}

} // namespace ui::shell

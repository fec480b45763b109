#pragma once

#include "core/i18n/catalog.h"

#include <QAnyStringView>
#include <QString>

namespace ui::money {

// A text of the cash, bank and cheque screens by its full catalog key: text("cashbank:accounts.title").
inline QString text(QAnyStringView key, const core::i18n::Values& values = {})
{
    return core::i18n::text(key.toString(), values);
}

} // namespace ui::money

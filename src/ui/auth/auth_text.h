#pragma once

#include "core/i18n/catalog.h"

#include <QAnyStringView>
#include <QString>

namespace ui::auth {

// A text of the sign-in and set-up screens by its full catalog key: text("auth:signIn.submit").
inline QString text(QAnyStringView key, const core::i18n::Values& values = {})
{
    return core::i18n::text(key.toString(), values);
}

} // namespace ui::auth

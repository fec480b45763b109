#pragma once

#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/purchases/purchase_types.h"
#include "core/result.h"
#include "ui/widgets/screen_format.h"

#include <QString>

namespace ui::shell {
struct AppContext;
}

namespace ui::purchases {

// The purchases catalog: "purchases:" + key.
inline QString ptext(const char* key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QStringLiteral("purchases:") + QLatin1String(key), values);
}

// Money as the screens write it: in the screen format.
inline QString money(double amount)
{
    return widgets::screenMoney(amount);
}

// The acting business, user and branch of the signed-in member; the author error when nobody is.
core::Result<core::purchases::PurchaseContext> purchaseContext(shell::AppContext& context);

// The words of a status ("Ordered", "Overdue", ...).
QString statusText(const QString& status);

} // namespace ui::purchases

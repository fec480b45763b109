#pragma once

#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/result.h"
#include "core/sales/sale_context.h"
#include "ui/widgets/screen_format.h"

#include <QString>
#include <QStringList>

namespace ui::shell {
struct AppContext;
}

namespace ui::payments {

// The payments-in texts: "sales:paymentIn." + key.
inline QString paytext(const char* key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QStringLiteral("sales:paymentIn.") + QLatin1String(key), values);
}

// Money as the payment screens write it: in the screen format.
inline QString money(double amount)
{
    return widgets::screenMoney(amount);
}

// The six payment modes in the order the screens offer them, and the words of one ("Bank Transfer").
const QStringList& paymentModes();
QString modeText(const QString& mode);

// A business date (YYYY-MM-DD) and the local time of an entry timestamp, as the screens write them.
QString dateText(const QString& date);
QString timeText(const QString& timestamp);
// The local date of an entry timestamp.
QString stampDateText(const QString& timestamp);

// The acting business, user and branch for the payment operations; the author error when nobody is
// signed in.
core::Result<core::sales::SaleContext> paymentContext(shell::AppContext& context);

} // namespace ui::payments

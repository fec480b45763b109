#pragma once

#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "ui/widgets/screen_format.h"

#include <QDate>
#include <QString>

namespace ui::money {

// The cheque screens' texts: "cashbank:cheques." + key.
inline QString chequeText(const char* key, const core::i18n::Values& values = {})
{
    return core::i18n::text(QStringLiteral("cashbank:cheques.") + QLatin1String(key), values);
}

// Money as the cheque screens write it: in the screen format.
inline QString chequeMoney(double amount)
{
    return widgets::screenMoney(amount);
}

// "Pending", "Cleared", "Bounced", "Cancelled".
inline QString chequeStatusText(const QString& status)
{
    return core::i18n::text(QStringLiteral("cashbank:cheques.status.") + status);
}

// Whether a cheque is pending and due today or within the next 7 days.
inline bool chequeDueSoon(const QString& status, const QString& dueDate, const QDate& today)
{
    const QDate due = QDate::fromString(dueDate.left(10), Qt::ISODate);
    return status == QLatin1String("pending") && due.isValid() && due >= today && due <= today.addDays(7);
}

// The badge a cheque wears in the list and in its detail: its status, followed by "Due Soon" when
// chequeDueSoon says so.
inline QString chequeBadgeText(const QString& status, const QString& dueDate, const QDate& today)
{
    QString badge = chequeStatusText(status);
    if (chequeDueSoon(status, dueDate, today))
        badge += QStringLiteral("  \u00b7  ") + chequeText("dueSoon");
    return badge;
}

} // namespace ui::money

/*
 * Small helpers for the payment-in screens: a fixed list of payment modes and their catalogue
 * words, texts for business dates, entry times and entry dates, and the sale context built from
 * the signed-in author and the write branch.
 */
#include "payment_ui.h"

#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/detail_text.h"

#include <QDateTime>
#include <QLocale>

namespace ui::payments {

const QStringList& paymentModes()
{
    static const QStringList modes = {QStringLiteral("cash"),   QStringLiteral("bank"),
                                      QStringLiteral("card"),   QStringLiteral("ach"),
                                      QStringLiteral("cheque"), QStringLiteral("other")};
    return modes;
}

QString modeText(const QString& mode)
{
    // A mode outside the fixed list comes back unchanged instead of going to the catalogue, so an
    // unknown stored mode still shows as itself.
    if (!paymentModes().contains(mode))
        return mode;
    return core::i18n::text(QStringLiteral("sales:paymentIn.modes.") + mode);
}

QString dateText(const QString& date)
{
    return widgets::dateText(date);
}

QString timeText(const QString& timestamp)
{
    const QDateTime at = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
    // A timestamp that is not ISO 8601 (milliseconds optional) gives an empty text instead of a
    // time.
    if (!at.isValid())
        return {};
    return at.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

QString stampDateText(const QString& timestamp)
{
    return widgets::stampDateText(timestamp);
}

core::Result<core::sales::SaleContext> paymentContext(shell::AppContext& context)
{
    const core::Result<core::identity::AuthorStamp> author = context.organisation.authorStamp();
    if (!author)
        return author.error();
    core::sales::SaleContext sale;
    sale.author = *author;
    // With no write branch, activeBranch stays empty instead of the context failing.
    sale.activeBranch = context.organisation.writeBranch().value_or(QString());
    return sale;
}

} // namespace ui::payments

/*
 * Helpers shared by the sale invoice screens. They look up catalog texts, including plural forms,
 * and build the seller's SaleContext from the app context. They also give the status words and the
 * status menu's choices, and work out line amounts in two-decimal steps. ReadExecutor lets
 * read-only building blocks that expect an Executor run on the adapter's reads, and it turns every
 * write away.
 */
#include "invoice_ui.h"

#include "core/documents/document_totals.h"
#include "core/identity/organisation_context.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"

#include <cmath>
#include <limits>

namespace ui::sales {

QString iplural(const QString& key, double count, const core::i18n::Values& values)
{
    core::i18n::Values all = values;
    return core::i18n::pluralText(QStringLiteral("sales:invoiceScreens.") + key, count, all);
}

core::Result<core::sales::SaleContext> saleContext(shell::AppContext& context)
{
    const core::Result<core::identity::AuthorStamp> author = context.organisation.authorStamp();
    // With no author stamp (nobody signed in) the author's own error is returned and nothing else
    // is read.
    if (!author)
        return author.error();
    // A missing write branch becomes an empty string. Without a profile provider, the batch,
    // business-type and expiry fields keep SaleContext's defaults.
    core::sales::SaleContext sale{*author, context.organisation.writeBranch().value_or(QString())};
    if (context.profile) {
        const core::settings::EffectiveProfile& profile = context.profile->profile();
        sale.batchesModuleOn = profile.batchesOn();
        sale.businessType = profile.businessType().value_or(QString());
        sale.expiryFieldHidden = !profile.isShown(QStringLiteral("batch.expiry_date"));
    }
    // Set whether or not a profile exists, because it depends only on the member's permission.
    sale.creditOverride = context.organisation.can(QStringLiteral("credit.override"));
    return sale;
}

QString invoiceStatusText(const QString& status)
{
    return itext(QStringLiteral("status.") + status);
}

QStringList statusChoices(const QString& storedStatus)
{
    // The stored status always comes first in its own list. Any status not matched below, unpaid
    // included, gets the full five-entry list.
    if (storedStatus == QLatin1String("partial"))
        return {QStringLiteral("partial"), QStringLiteral("paid"), QStringLiteral("returned")};
    if (storedStatus == QLatin1String("paid"))
        return {QStringLiteral("paid"), QStringLiteral("returned")};
    if (storedStatus == QLatin1String("overdue"))
        return {QStringLiteral("overdue"), QStringLiteral("partial"), QStringLiteral("paid"),
                QStringLiteral("cancelled")};
    if (storedStatus == QLatin1String("cancelled"))
        return {QStringLiteral("cancelled")};
    if (storedStatus == QLatin1String("returned"))
        return {};
    return {QStringLiteral("unpaid"), QStringLiteral("partial"), QStringLiteral("paid"),
            QStringLiteral("returned"), QStringLiteral("cancelled")};
}

namespace {

// Half up to cents after the smallest step above the value, so 1.005 reads as 1.01.
double round2(double value)
{
    // Stepping one ulp upward lifts a value stored just below a half cent. floor(x*100 + 0.5) then
    // rounds it up instead of down.
    const double nudged = std::nextafter(value, std::numeric_limits<double>::infinity());
    return std::floor(nudged * 100.0 + 0.5) / 100.0;
}

} // namespace

double lineRunningAmount(double quantity, double price, double discountPercent, double taxPercent)
{
    // Example: quantity 3, price 9.99, discount 10, tax 5. Gross is 29.97, the discount 2.997
    // rounds to 3.00 and net is 26.97. Tax 1.3485 rounds to 1.35, so the amount is 28.32.
    const double gross = round2(quantity * price);
    const double net = round2(gross - round2(gross * discountPercent / 100.0));
    return round2(net + round2(net * taxPercent / 100.0));
}

double discountPercentFromAmount(double amount, double quantity, double price)
{
    const double gross = price * quantity;
    // The negated comparison also catches a NaN gross. Example: amount 5, quantity 2, price 25
    // gives a gross of 50, so the result is 10.
    if (!(std::abs(gross) > 0) || !std::isfinite(amount))
        return 0;
    return amount / gross * 100.0;
}

core::Result<host::Rows> ReadExecutor::execute(const QString&, const QJsonArray&)
{
    // Any write sent through this executor fails as a refusal carrying the generic "unexpected"
    // text, so no data is touched.
    return core::Error::refused(itext(QStringLiteral("toasts.unexpected")));
}

core::Result<host::Rows> ReadExecutor::getAll(const QString& sql, const QJsonArray& params)
{
    return m_adapter.getAll(sql, params);
}

} // namespace ui::sales

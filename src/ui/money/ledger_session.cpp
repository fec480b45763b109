#include "ledger_session.h"

#include "core/identity/organisation_context.h"
#include "ui/shell/app_context.h"

#include <QLocale>
#include <cmath>

namespace ui::money {

core::Result<core::money::LedgerContext> ledgerContext(const shell::AppContext& context)
{
    const core::Result<core::identity::AuthorStamp> author = context.organisation.authorStamp();
    if (!author)
        return author.error();
    return core::money::LedgerContext{*author, context.organisation.writeBranch()};
}

std::optional<double> typedAmount(const QString& typed)
{
    const QString compact = typed.trimmed().remove(QLatin1Char(','));
    if (compact.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(compact, &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace ui::money

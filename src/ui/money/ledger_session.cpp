/*
 * Builds the ledger context that screens post with, from the signed-in member's author stamp and
 * the organisation's write branch, and forwards typed-amount parsing to the widgets.
 */
#include "ledger_session.h"

#include "core/identity/organisation_context.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/number_input.h"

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
    return widgets::typedAmount(typed);
}

} // namespace ui::money

/*
 * Builds the purchase context from the signed-in member's author stamp and write branch, and looks
 * up a status's words in the purchases catalog.
 */
#include "purchase_ui.h"

#include "core/identity/organisation_context.h"
#include "ui/shell/app_context.h"

namespace ui::purchases {

core::Result<core::purchases::PurchaseContext> purchaseContext(shell::AppContext& context)
{
    const core::Result<core::identity::AuthorStamp> author = context.organisation.authorStamp();
    if (!author)
        return author.error();
    // With no write branch set, the context gets an empty branch id rather than an error.
    return core::purchases::PurchaseContext{*author, context.organisation.writeBranch().value_or(QString())};
}

QString statusText(const QString& status)
{
    return core::i18n::text(QStringLiteral("purchases:status.") + status);
}

} // namespace ui::purchases

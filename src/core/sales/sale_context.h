#pragma once

#include "core/identity/author_stamp.h"
#include "core/money/ledger_context.h"

#include <QString>
#include <optional>

namespace core::sales {

// Who sells and under which settings: the business every statement is scoped to (author.businessId), the
// acting user recorded in history and trash rows, the branch the user works in (empty, or the business id,
// for the main branch), and the profile and permission answers that the sale rules need. A screen fills it
// from the OrganisationContext and the business profile; tests fill it by hand.
struct SaleContext
{
    identity::AuthorStamp author;
    QString activeBranch = {};
    bool batchesModuleOn = false;   // the profile's batches module: tracked items are split over batches
    QString businessType = {};      // shelf-life rules apply to a pharmacy only
    bool expiryFieldHidden = false; // the profile hides the item expiry field (changes a refusal's text)
    bool creditOverride = false;    // the member holds credit.override: a credit-limit breach is allowed

    const QString& organisationId() const { return author.businessId; }

    // The branch new documents are written in: nothing for the main branch.
    std::optional<QString> branch() const
    {
        if (activeBranch.isEmpty() || activeBranch == author.businessId)
            return std::nullopt;
        return activeBranch;
    }

    money::LedgerContext ledger() const { return {author, branch()}; }
};

} // namespace core::sales

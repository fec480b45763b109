#pragma once

#include "core/data/sql_query.h"

#include <QString>
#include <optional>

namespace core::sales {

// Which parties a list shows.
struct PartyFilter
{
    // "customer": customers and both; "supplier": suppliers and both; "both": both only; empty: all.
    QString type = {};
    std::optional<bool> isActive = std::nullopt;
    QString search = {}; // found inside the name by the search rule (i18n/search_fold.h; names only)
    enum class Balance { All, ToReceive, ToPay } balance = Balance::All;
};

// The parties of the business under the filter, every column, ordered by name (then id, so that pages
// are stable). Read whole or in pages by the caller.
data::SqlQuery customersQuery(const QString& organisationId, const PartyFilter& filter);

// One row, column `count`: how many parties the filter selects.
data::SqlQuery customersCountQuery(const QString& organisationId, const PartyFilter& filter);

// One row, columns `to_receive` (sum of positive balances) and `to_pay` (sum of the absolute values of the
// others), over the parties selected by the filter's type and search, active or not, whatever its balance
// and active choices.
data::SqlQuery partyTotalsQuery(const QString& organisationId, const PartyFilter& filter);

// The party with this id, when it is the business's.
data::SqlQuery customerByIdQuery(const QString& organisationId, const QString& id);

} // namespace core::sales

#pragma once

#include "core/data/sql_query.h"
#include "core/result.h"
#include "host/result_row.h"

#include <QString>

namespace core::data {
class Adapter;
}

namespace core::sales {

// The reads of estimates: the list for a filter and one estimate with its lines.

struct EstimateFilter
{
    QString status = {}; // the stored status; empty: all
    QString customerId = {};
    QString dateFrom = {}; // inclusive, on `date`
    QString dateTo = {};
    QString search = {};       // estimate number or party name containing the text (search rule)
    QString viewedBranch = {}; // the branch being viewed (the business id for the main branch); empty: all
    QString sort = {};         // "valid" (validity date), "amount" (largest first), "party"; else by date
};

// The estimates of the business for the filter, each with its line count (column `item_count`) and branch
// name (`branch_name`, none for the main branch), by date descending then newest entry first (or by the sort
// asked for, then so).
data::SqlQuery estimateListQuery(const QString& organisationId, const EstimateFilter& filter);

struct EstimateWithLines
{
    host::Row header;
    host::Rows lines; // in stored order
};

// NotFound ("Estimate not found") when the estimate is not the business's.
Result<EstimateWithLines> loadEstimate(data::Adapter& adapter, const QString& organisationId,
                                       const QString& id);

} // namespace core::sales

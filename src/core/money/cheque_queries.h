#pragma once

#include "core/data/sql_query.h"

#include <QString>

namespace core::money {

// The reads of the cheques page, scoped to the business. The register shows at most 500 cheques, by due
// date ascending; filters apply within them.

struct ChequeFilter
{
    QString search = {}; // number, party or bank containing the text (search rule)
    QString type = {};   // "received", "issued" or empty for both
    QString status = {}; // one of the four statuses or empty for all
};

// The filtered cheques (at most 500) with `bank_account_id` and `bank_account_name` of a cleared cheque's
// bank row (NULL when none), ordered by due date, then entry time and id.
data::SqlQuery chequePageQuery(const QString& organisationId, const ChequeFilter& filter);

// One row over the same cheques: `pending_received` and `pending_issued`, the sums of pending amounts.
data::SqlQuery chequeFiguresQuery(const QString& organisationId, const ChequeFilter& filter);

// One cheque with `bank_account_id` and `bank_account_name` as above.
data::SqlQuery chequeQuery(const QString& organisationId, const QString& id);

} // namespace core::money

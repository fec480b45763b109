#pragma once

#include "host/result_row.h"

#include <QString>

class QWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::sales {

// "Convert to Invoice" from the estimates page, asking what the conversion needs:
// 1. an estimate without a party: "Choose a customer" (a party picker; "Convert to Invoice");
// 2. when the profile requires prescription fields for the estimate's items: "Prescription details",
//    prefilled from the estimate, missing required ones marked "Required";
// 3. the credit limit with the estimate's total and nothing paid: "Over credit limit" / "Save anyway" for a
//    member with credit.override, else the staff message and stop (a check that cannot run is no breach);
// 4. convertEstimateToInvoice with the due date today + 30 days; a shelf-life refusal asks "Use shorter
//    batches?" and retries with short-dated stock allowed.
// Success shows "Estimate converted to invoice" and opens the invoice on the invoices page; other errors show
// their text or "Failed to convert estimate to invoice". Answers the new invoice id, empty when nothing was
// converted.
QString convertEstimate(shell::AppContext& context, QWidget* parent, const host::Row& estimate,
                        const host::Rows& lines);

} // namespace ui::sales

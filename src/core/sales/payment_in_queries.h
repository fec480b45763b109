#pragma once

#include "core/data/sql_query.h"

#include <QString>

namespace core::sales {

// The reads of the payments-in screens. Every query is scoped to the business; a payment, invoice or party
// of another business never appears.

// The filter and order of the payments page.
struct PaymentPageFilter
{
    QString search = {};      // receipt number, party name or reference number containing the text, any case
    QString paymentMode = {}; // empty: every mode
    QString dateFrom = {};    // YYYY-MM-DD, inclusive; empty: open
    QString dateTo = {};
    QString viewedBranch = {}; // the branch being viewed (the business id for the main branch); empty: all
    QString sort = {};         // "" (date, newest first), "amount" (largest first), "party" (A to Z)
};

// The payments of the filter with `branch_name` (the branch's name when not the main branch), fully ordered
// (ties broken by entry time and id) for a windowed list.
data::SqlQuery paymentPageQuery(const QString& organisationId, const PaymentPageFilter& filter);

// One row over the same payments: `total`, `cash` (mode cash) and `bank` (mode bank).
data::SqlQuery paymentFiguresQuery(const QString& organisationId, const PaymentPageFilter& filter);

// One payment with `bank_account_id` (the account of its bank row, NULL when none), `cheque_status` (the
// status of the received cheque of the same party and number, NULL when none) and `branch_name`.
data::SqlQuery paymentInQuery(const QString& organisationId, const QString& id);

// The sale invoices of a party that can take a payment: something due, neither cancelled nor returned,
// oldest first; `alsoInvoiceId` is listed whatever its due (the invoice of a payment being edited).
data::SqlQuery payableInvoicesQuery(const QString& organisationId, const QString& customerId,
                                    const QString& alsoInvoiceId = {});

// One sale invoice of the business (id, invoice_number, customer_id, customer_name, total, amount_paid,
// amount_due, status).
data::SqlQuery invoiceForPaymentQuery(const QString& organisationId, const QString& invoiceId);

// One party of the business (id, name, phone, type) whatever its state.
data::SqlQuery paymentPartyQuery(const QString& organisationId, const QString& customerId);

} // namespace core::sales

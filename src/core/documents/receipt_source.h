#pragma once

#include "core/documents/receipt.h"
#include "core/result.h"

namespace core::data {
class Adapter;
}

namespace core::documents {

// The sale receipt of a saved sale invoice, read from the database and scoped to the business: the
// invoice's number, creation time, customer (none for a walk-in sale, which has no customer record),
// prescription, lines with their batch (the batch's own expiry when the line names one) and the item's
// shelf location, the stored figures, and the payment mode of its first payment (none when unpaid).
// Only reads. NotFound when the invoice is not the business's.
Result<SaleReceiptData> readSaleReceipt(data::Adapter& adapter, const QString& businessId,
                                        const QString& invoiceId);

// The business's receipt header: the company's name and address (both blank without a company row) and
// the invoice setting of whether line amounts exclude tax. Only reads.
Result<ReceiptStoreHeader> readReceiptStoreHeader(data::Adapter& adapter, const QString& businessId);

// The slip data of the business's estimate `estimateId`: its number, dates, customer (blank for a
// walk-in) and lines as stored. NotFound for another business's or a missing estimate.
Result<EstimateSlipData> readEstimateSlip(data::Adapter& adapter, const QString& businessId,
                                          const QString& estimateId);

} // namespace core::documents

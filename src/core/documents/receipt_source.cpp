/*
 * Reads the printable data for two kinds of documents, a saved sale invoice (receipt) and an
 * estimate (slip), plus the store header printed above them. Each reader runs its queries first,
 * returning the adapter's error at the first failure, and only then copies the rows into the
 * result struct. Every query filters on both the document id and the business id, so another
 * business's document gives no row and ends as NotFound. Header, lines and payment are separate
 * queries with no transaction between them.
 */
#include "receipt_source.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/settings/company_settings.h"
#include "core/settings/invoice_settings.h"

namespace core::documents {

namespace {

// The column's value as text. Callers test for empty text to learn whether a reference such as
// customer_id or batch_id is set.
QString textOf(const host::Row& row, const char16_t* column)
{
    return row.value(QStringView(column)).toString();
}

// The column's value as a double. Lines and totals take their amounts straight from the stored
// columns through this.
double numberOf(const host::Row& row, const char16_t* column)
{
    return row.value(QStringView(column)).toDouble();
}

} // namespace

Result<SaleReceiptData> readSaleReceipt(data::Adapter& adapter, const QString& businessId,
                                        const QString& invoiceId)
{
    // The adapter returns a Result holding an optional row: the outer check catches a query
    // failure, the inner one catches no matching row. Filtering on user_id as well as id is what
    // turns another business's invoice into NotFound.
    const auto header = adapter.get(
        QStringLiteral("SELECT * FROM sale_invoices WHERE id = ? AND user_id = ?"), {invoiceId, businessId});
    if (!header)
        return header.error();
    if (!*header)
        return Error::notFound(i18n::text(QStringLiteral("sales:invoices.errors.notFound")));
    // Both joins are LEFT JOINs, so a line still appears when its batch or item row is gone; those
    // joined columns then read as empty. Each join is also scoped by user_id. ORDER BY rowid keeps
    // the lines in the order they were stored.
    const auto lines = adapter.getAll(
        QStringLiteral("SELECT l.item_name, l.quantity, l.unit_price, l.discount_percent, l.tax_percent, "
                       "l.batch_id, l.batch_number, l.expiry_date, l.mrp, "
                       "b.expiry_date AS batch_expiry, i.location "
                       "FROM sale_invoice_items l "
                       "LEFT JOIN item_batches b ON b.id = l.batch_id AND b.user_id = l.user_id "
                       "LEFT JOIN items i ON i.id = l.item_id AND i.user_id = l.user_id "
                       "WHERE l.invoice_id = ? AND l.user_id = ? ORDER BY l.rowid"),
        {invoiceId, businessId});
    if (!lines)
        return lines.error();
    // Only the earliest payment is read, ordered by created_at with rowid breaking ties between
    // payments made at the same instant. No payment row is not an error; it is handled where
    // paymentMode is set.
    const auto payment = adapter.get(QStringLiteral("SELECT payment_mode FROM payment_ins "
                                                    "WHERE invoice_id = ? AND user_id = ? "
                                                    "ORDER BY created_at, rowid LIMIT 1"),
                                     {invoiceId, businessId});
    if (!payment)
        return payment.error();

    const host::Row& row = **header;
    SaleReceiptData sale;
    sale.invoiceId = invoiceId;
    sale.invoiceNumber = textOf(row, u"invoice_number");
    // The header's created_at is parsed as ISO with milliseconds; text in another shape gives an
    // invalid QDateTime, not an error.
    sale.createdAt = QDateTime::fromString(textOf(row, u"created_at"), Qt::ISODateWithMs);
    // A walk-in sale has no customer_id, so any stored customer_name is ignored and the name stays
    // blank.
    if (!textOf(row, u"customer_id").isEmpty())
        sale.customerName = textOf(row, u"customer_name");
    sale.patientName = textOf(row, u"patient_name");
    sale.doctorName = textOf(row, u"doctor_name");
    sale.prescriptionNumber = textOf(row, u"prescription_number");
    for (const host::Row& stored : *lines) {
        ReceiptLine line;
        line.name = textOf(stored, u"item_name");
        line.quantity = numberOf(stored, u"quantity");
        line.unitPrice = numberOf(stored, u"unit_price");
        line.discountPercent = numberOf(stored, u"discount_percent");
        line.taxRate = numberOf(stored, u"tax_percent");
        line.shelfLocation = textOf(stored, u"location");
        line.batchNumber = textOf(stored, u"batch_number");
        // The batch's own expiry wins only when the line names a batch and the joined batch row
        // has an expiry. With no batch_id, or a batch row that is missing (empty after the LEFT
        // JOIN) or has no expiry, the expiry stored on the line is used.
        const QString expiry =
            textOf(stored, u"batch_id").isEmpty() || textOf(stored, u"batch_expiry").isEmpty()
                ? textOf(stored, u"expiry_date")
                : textOf(stored, u"batch_expiry");
        // Only the first ten characters are parsed, so a timestamp and a plain date both give the
        // date part; empty or malformed text gives an invalid QDate.
        line.expiry = QDate::fromString(expiry.left(10), Qt::ISODate);
        line.mrp = numberOf(stored, u"mrp");
        sale.lines << line;
    }
    // The totals are the figures stored on the invoice header, not sums of the lines read above.
    sale.subtotal = numberOf(row, u"subtotal");
    sale.taxTotal = numberOf(row, u"tax_amount");
    sale.discountTotal = numberOf(row, u"discount_amount");
    sale.billDiscountPercent = numberOf(row, u"bill_discount_percent");
    sale.grandTotal = numberOf(row, u"total");
    sale.amountPaid = numberOf(row, u"amount_paid");
    // When no payment row exists, the mode is left empty.
    sale.paymentMode = *payment ? textOf(**payment, u"payment_mode") : QString();
    return sale;
}

// Follows the same query and NotFound pattern as readSaleReceipt, but reads only the line's own
// item fields: no batch, shelf location, expiry, MRP or payment.
Result<EstimateSlipData> readEstimateSlip(data::Adapter& adapter, const QString& businessId,
                                          const QString& estimateId)
{
    const auto header = adapter.get(QStringLiteral("SELECT * FROM estimates WHERE id = ? AND user_id = ?"),
                                    {estimateId, businessId});
    if (!header)
        return header.error();
    if (!*header)
        return Error::notFound(i18n::text(QStringLiteral("sales:estimates.errors.notFound")));
    const auto lines = adapter.getAll(
        QStringLiteral("SELECT item_name, quantity, unit_price, discount_percent, tax_percent "
                       "FROM estimate_items WHERE estimate_id = ? AND user_id = ? ORDER BY rowid"),
        {estimateId, businessId});
    if (!lines)
        return lines.error();
    const host::Row& row = **header;
    EstimateSlipData slip;
    slip.estimateId = estimateId;
    slip.estimateNumber = textOf(row, u"estimate_number");
    slip.createdAt = QDateTime::fromString(textOf(row, u"created_at"), Qt::ISODateWithMs);
    // The date part of valid_until, parsed like a line expiry; empty text gives an invalid date.
    slip.validUntil = QDate::fromString(textOf(row, u"valid_until").left(10), Qt::ISODate);
    if (!textOf(row, u"customer_id").isEmpty())
        slip.customerName = textOf(row, u"customer_name");
    for (const host::Row& stored : *lines) {
        ReceiptLine line;
        line.name = textOf(stored, u"item_name");
        line.quantity = numberOf(stored, u"quantity");
        line.unitPrice = numberOf(stored, u"unit_price");
        line.discountPercent = numberOf(stored, u"discount_percent");
        line.taxRate = numberOf(stored, u"tax_percent");
        slip.lines << line;
    }
    slip.subtotal = numberOf(row, u"subtotal");
    slip.taxTotal = numberOf(row, u"tax_amount");
    slip.discountTotal = numberOf(row, u"discount_amount");
    slip.billDiscountPercent = numberOf(row, u"bill_discount_percent");
    slip.grandTotal = numberOf(row, u"total");
    return slip;
}

// Company settings are read before invoice settings, and an error from either is returned at once.
// Each read yields an optional row, and a missing row is not an error.
Result<ReceiptStoreHeader> readReceiptStoreHeader(data::Adapter& adapter, const QString& businessId)
{
    const auto company = settings::readCompanySettings(adapter, businessId);
    if (!company)
        return company.error();
    const auto invoice = settings::readInvoiceSettings(adapter, businessId);
    if (!invoice)
        return invoice.error();
    ReceiptStoreHeader store;
    // Without a company row, the header keeps its default-constructed name and address. Missing
    // address parts become empty strings before being passed to makeReceiptStoreHeader.
    if (company->has_value()) {
        const settings::CompanySettings& row = **company;
        store = makeReceiptStoreHeader(
            row.name, {row.addressStreet.value_or(QString()), row.addressCity.value_or(QString()),
                       row.addressState.value_or(QString()), row.addressPostalCode.value_or(QString())});
    }
    // Without an invoice-settings row, lineAmountsExcludeTax keeps the default of
    // ReceiptStoreHeader.
    if (invoice->has_value())
        store.lineAmountsExcludeTax = (*invoice)->lineAmountsExcludeTax;
    return store;
}

} // namespace core::documents

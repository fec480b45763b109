/*
 * Builds the SQL for listing, counting and totalling a business's sale invoices, and rebuilds an
 * invoice's shown figures from its stored rows. The list, count and totals queries all share
 * appendFilter, and only the list query selects the effective status. The effective status is an
 * SQL CASE with one placeholder for today. So each query places today's date in its parameters
 * before the filter's values, in the order the placeholders appear. invoiceFigures and
 * restoredBillDiscount recompute line totals in minor units and take the bill discount as what the
 * stored header amounts leave over.
 */
#include "sale_invoice_queries.h"

#include "core/data/adapter.h"
#include "core/data/text_search.h"
#include "core/i18n/catalog.h"
#include "core/money/money.h"

#include <algorithm>

namespace core::sales {

namespace {

// The WHERE clause of the filter over `i`, with its parameters after the one for today.
void appendFilter(QString& sql, QJsonArray& params, const QString& organisationId,
                  const InvoiceFilter& filter, const QDate& today)
{
    sql += QStringLiteral(" WHERE i.user_id = ?");
    params.append(organisationId);
    // The status test compares the effective status, not the stored column, so its placeholder for
    // today goes before the status value.
    if (!filter.status.isEmpty()) {
        sql +=
            QStringLiteral(" AND ") + effectiveStatusExpression(QStringLiteral("i")) + QStringLiteral(" = ?");
        params.append(today.toString(Qt::ISODate));
        params.append(filter.status);
    }
    if (!filter.customerId.isEmpty()) {
        sql += QStringLiteral(" AND i.customer_id = ?");
        params.append(filter.customerId);
    }
    if (!filter.dateFrom.isEmpty()) {
        sql += QStringLiteral(" AND i.date >= ?");
        params.append(filter.dateFrom);
    }
    if (!filter.dateTo.isEmpty()) {
        sql += QStringLiteral(" AND i.date <= ?");
        params.append(filter.dateTo);
    }
    if (const data::SqlCondition search = data::containsAny(
            {QStringLiteral("i.invoice_number"), QStringLiteral("i.customer_name")}, filter.search);
        !search.sql.isEmpty()) {
        sql += QStringLiteral(" AND ") + search.sql;
        for (const QJsonValue& value : search.params)
            params.append(value);
    }
    // Rows with no branch count as the main branch, whose viewed value is the business id.
    if (!filter.viewedBranch.isEmpty()) {
        sql += QStringLiteral(" AND COALESCE(i.branch_id, i.user_id) = ?");
        params.append(filter.viewedBranch);
    }
}

} // namespace

QString effectiveStatusExpression(const QString& alias)
{
    const QString a = alias + QLatin1Char('.');
    // Overdue needs an open status, more than half a minor unit due, and a due date (or the
    // invoice date when the due date is blank) before today. A stored 'overdue' that no longer
    // qualifies is shown as paid, partial or unpaid from its amounts.
    return QStringLiteral(
               "(CASE WHEN COALESCE(%1status, '') NOT IN ('cancelled', 'returned', 'draft', 'ordered') "
               "AND COALESCE(%1amount_due, 0) > 0.005 "
               "AND SUBSTR(COALESCE(NULLIF(%1due_date, ''), %1date), 1, 10) < ? THEN 'overdue' "
               "WHEN %1status = 'overdue' THEN CASE WHEN COALESCE(%1amount_due, 0) <= 0.005 THEN 'paid' "
               "WHEN COALESCE(%1amount_paid, 0) > 0.005 THEN 'partial' ELSE 'unpaid' END "
               "ELSE %1status END)")
        .arg(a);
}

data::SqlQuery invoiceListQuery(const QString& organisationId, const InvoiceFilter& filter,
                                const QDate& today, int limit, int offset)
{
    QString sql = QStringLiteral("SELECT i.*, ") + effectiveStatusExpression(QStringLiteral("i")) +
                  QStringLiteral(" AS effective_status FROM sale_invoices i");
    // Today comes first because the SELECT's status expression holds the first placeholder, ahead
    // of the WHERE clause's.
    QJsonArray params{today.toString(Qt::ISODate)};
    appendFilter(sql, params, organisationId, filter, today);
    sql += QStringLiteral(" ORDER BY i.date DESC, i.created_at DESC");
    // A limit of 0 or less returns every row, and a negative offset is raised to 0.
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params.append(limit);
        params.append(std::max(0, offset));
    }
    return {sql, params};
}

data::SqlQuery invoiceCountQuery(const QString& organisationId, const InvoiceFilter& filter,
                                 const QDate& today)
{
    // There is no status expression in the SELECT, so the parameters start empty and today is
    // added only if the status filter asks for it.
    QString sql = QStringLiteral("SELECT COUNT(*) AS count FROM sale_invoices i");
    QJsonArray params;
    appendFilter(sql, params, organisationId, filter, today);
    return {sql, params};
}

data::SqlQuery invoiceTotalsQuery(const QString& organisationId, const InvoiceFilter& filter,
                                  const QDate& today)
{
    // Revenue and unpaid leave out returned and cancelled invoices, while paid sums every matching
    // invoice.
    QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN i.status NOT IN ('returned', 'cancelled') THEN i.total END), 0) AS "
        "revenue, "
        "COALESCE(SUM(i.amount_paid), 0) AS paid, "
        "COALESCE(SUM(CASE WHEN i.status NOT IN ('returned', 'cancelled') AND (i.status = 'unpaid' OR "
        "i.amount_due > 0) THEN i.amount_due END), 0) AS unpaid FROM sale_invoices i");
    QJsonArray params;
    appendFilter(sql, params, organisationId, filter, today);
    return {sql, params};
}

Result<InvoiceWithLines> loadInvoice(data::Adapter& adapter, const QString& organisationId, const QString& id)
{
    const auto header = adapter.get(
        QStringLiteral("SELECT * FROM sale_invoices WHERE id = ? AND user_id = ?"), {id, organisationId});
    if (!header)
        return header.error();
    if (!*header)
        return Error::notFound(i18n::text(QStringLiteral("sales:invoices.errors.notFound")));
    // Rowid order gives the lines back in the order they were inserted.
    const auto lines = adapter.getAll(
        QStringLiteral(
            "SELECT * FROM sale_invoice_items WHERE invoice_id = ? AND user_id = ? ORDER BY rowid"),
        {id, organisationId});
    if (!lines)
        return lines.error();
    const auto payments = adapter.get(
        QStringLiteral("SELECT COUNT(*) AS count FROM payment_ins WHERE invoice_id = ? AND user_id = ?"),
        {id, organisationId});
    if (!payments)
        return payments.error();
    // When no count row comes back, the payment count is taken as 0.
    return InvoiceWithLines{**header, *lines, *payments ? (*payments)->value(u"count").toInt() : 0};
}

InvoiceFigures invoiceFigures(const host::Row& header, const host::Rows& lines, bool linesExcludeTax,
                              money::MinorUnit unit)
{
    QList<documents::TotalsLine> totalsLines;
    for (const host::Row& line : lines) {
        totalsLines << documents::TotalsLine{
            line.value(u"quantity").toDouble(), line.value(u"unit_price").toDouble(),
            line.value(u"discount_percent").toDouble(), line.value(u"tax_percent").toDouble()};
    }
    // Line totals are recomputed with no document discount, so each line shows only its own
    // discount.
    const documents::DocumentTotals totals = documents::computeDocumentTotals(totalsLines, {}, unit);
    InvoiceFigures figures;
    figures.linesExcludeTax = linesExcludeTax;
    // Tax and total are read from the header as stored and are not recomputed from the lines.
    figures.tax = header.value(u"tax_amount").toDouble();
    figures.total = header.value(u"total").toDouble();
    const QVariant percent = header.value(u"bill_discount_percent");
    if (!percent.isNull() && percent.toDouble() > 0)
        figures.billDiscountPercent = percent.toDouble();

    qint64 subtotal = 0;
    qint64 amounts = 0;
    for (qsizetype i = 0; i < totals.lines.size(); ++i) {
        const documents::LineTotals& line = totals.lines.at(i);
        const double taxPercent = totalsLines.at(i).taxPercent;
        InvoiceFigureLine shown;
        if (linesExcludeTax) {
            shown.gross = line.subtotal();
            shown.amount = money::fromMinor(line.netCents(), unit);
            subtotal += line.subtotalCents;
            amounts += line.netCents();
        } else {
            // When prices include tax, the gross amount adds tax on the undiscounted subtotal. For
            // example, a subtotal of 10000 minor units at 5% gets a grossTax of 500, so it shows
            // as 10500 minor units.
            const qint64 grossTax = documents::roundHalfUp(double(line.subtotalCents) * taxPercent / 100.0);
            const qint64 ownTax = line.taxCents;
            shown.gross = money::fromMinor(line.subtotalCents + grossTax, unit);
            shown.amount = money::fromMinor(line.netCents() + ownTax, unit);
            subtotal += line.subtotalCents + grossTax;
            amounts += line.netCents() + ownTax;
        }
        figures.lines << shown;
    }
    figures.subtotal = money::fromMinor(subtotal, unit);
    // Item discounts are whatever separates the summed gross amounts from the summed line amounts.
    figures.itemDiscounts = money::fromMinor(subtotal - amounts, unit);
    if (linesExcludeTax) {
        const qint64 stored = money::toMinor(header.value(u"discount_amount").toDouble(), unit);
        // When lines exclude tax, the stored discount_amount also holds the item discounts, so
        // those are taken off. The result is floored at 0.
        figures.billDiscount = money::fromMinor(std::max<qint64>(0, stored - (subtotal - amounts)), unit);
    } else {
        // When prices include tax, the bill discount is the part of the line amounts that the
        // stored total does not reach, floored at 0.
        figures.billDiscount =
            money::fromMinor(std::max<qint64>(0, amounts - money::toMinor(figures.total, unit)), unit);
    }
    return figures;
}

documents::DocumentDiscount restoredBillDiscount(const host::Row& header, const host::Rows& lines,
                                                 money::MinorUnit unit)
{
    // A stored percent takes priority. Otherwise the amount is rebuilt from the stored
    // discount_amount.
    const QVariant percent = header.value(u"bill_discount_percent");
    if (!percent.isNull() && percent.toDouble() > 0)
        return documents::DocumentDiscount::ofPercent(percent.toDouble());
    QList<documents::TotalsLine> totalsLines;
    for (const host::Row& line : lines) {
        totalsLines << documents::TotalsLine{line.value(u"quantity").toDouble(),
                                             line.value(u"unit_price").toDouble(),
                                             line.value(u"discount_percent").toDouble(), 0};
    }
    qint64 lineDiscounts = 0;
    for (const documents::LineTotals& line : documents::computeDocumentTotals(totalsLines, {}, unit).lines)
        lineDiscounts += line.discountCents;
    const qint64 stored = money::toMinor(header.value(u"discount_amount").toDouble(), unit);
    // For example, a stored discount_amount of 15.00 and line discounts of 10.00 restore a bill
    // discount of 5.00. If the line discounts exceed the stored amount, the result is 0.
    return documents::DocumentDiscount::ofAmount(
        money::fromMinor(std::max<qint64>(0, stored - lineDiscounts), unit));
}

} // namespace core::sales

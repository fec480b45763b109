#include "books_check_parts.h"

namespace support::books {

// Estimates move no stock and no balance; what they must keep is their link to the invoice made from
// them: a converted estimate names an existing sale invoice of its own business, an estimate naming an
// invoice is converted (an accepted one names none, so deleting the invoice gives it back), and its lines
// add up to its total. A scoped check looks at the estimates of the invoices the operation touched.
QStringList estimates(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = moneyOf(adapter, business);
    QJsonArray params{business};
    const QString sql =
        QStringLiteral(
            "SELECT e.id, e.status, e.total, e.converted_to_invoice_id AS invoice, "
            "(SELECT COUNT(*) FROM sale_invoices i WHERE i.id = e.converted_to_invoice_id AND "
            "i.user_id = e.user_id) AS invoices, (SELECT SUM(l.amount) FROM estimate_items l WHERE "
            "l.estimate_id = e.id AND l.user_id = e.user_id) AS lines FROM estimates e WHERE +e.user_id = "
            "?") +
        within(scope, scope.invoices, QStringLiteral("e.converted_to_invoice_id"), params);
    for (const host::Row& row : rows(adapter, problems, sql, params)) {
        const QString status = row.value(u"status").toString();
        const QString invoice = row.value(u"invoice").toString();
        auto fail = [&](const QString& what) {
            problems << QStringLiteral("estimate %1 (%2): ").arg(row.value(u"id").toString(), status) + what;
        };
        if (status == QLatin1String("converted") && row.value(u"invoices").toInt() != 1)
            fail(QStringLiteral("converted to invoice '%1' that the business does not have").arg(invoice));
        if (status != QLatin1String("converted") && !invoice.isEmpty())
            fail(QStringLiteral("names invoice %1 without being converted").arg(invoice));
        if (money.units(row.value(u"lines")) != money.units(row.value(u"total")))
            fail(QStringLiteral("lines add up to %1, total %2")
                     .arg(money.text(row.value(u"lines")), money.text(row.value(u"total"))));
    }
    return problems;
}

} // namespace support::books

/*
 * Builds the invoice list's columns on the shared list view, each pairing a row field with a
 * format lambda that turns the whole row into the text shown. The two due columns share owes(), so
 * an invoice that is settled, returned or cancelled shows nothing in either of them.
 */
#include "invoice_list.h"

#include "core/i18n/date_format.h"
#include "invoice_ui.h"
#include "ui/widgets/windowed_query_model.h"

namespace ui::sales {

namespace {

// An invoice owes only while its amount due is above half a cent and its status is neither
// "returned" nor "cancelled"; the 0.005 margin absorbs floating-point remainders, so a due of
// 0.004 counts as settled.
bool owes(const host::Row& row)
{
    return row.value(u"amount_due").toDouble() > 0.005 &&
           row.value(u"status").toString() != QLatin1String("returned") &&
           row.value(u"status").toString() != QLatin1String("cancelled");
}

} // namespace

InvoiceList::InvoiceList(core::data::Adapter& adapter, QWidget* parent) : widgets::ListView(adapter, parent)
{
    setObjectName(QStringLiteral("invoiceList"));
    setKeyField(QStringLiteral("id"));
    widgets::ListColumn number = widgets::ListColumn::text(itext(QStringLiteral("page.number")),
                                                           QStringLiteral("invoice_number"), 130);
    // The number is followed by the name in brackets only when a name exists: number "INV-7" with
    // name "Repair" shows "INV-7 (Repair)", an empty name shows "INV-7".
    number.format = [](const host::Row& row) {
        const QString name = row.value(u"invoice_name").toString();
        return row.value(u"invoice_number").toString() +
               (name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')'));
    };
    widgets::ListColumn status = widgets::ListColumn::text(itext(QStringLiteral("page.status")),
                                                           QStringLiteral("effective_status"), 90);
    status.format = [](const host::Row& row) {
        return invoiceStatusText(row.value(u"effective_status").toString());
    };
    widgets::ListColumn party =
        widgets::ListColumn::text(itext(QStringLiteral("page.party")), QStringLiteral("customer_name"));
    party.format = [](const host::Row& row) {
        QString text = row.value(u"customer_name").toString();
        const QString branch = row.value(u"branch_name").toString();
        // The branch is appended after a spaced middle dot only when the row carries one, so rows
        // without a branch show the bare customer name.
        if (!branch.isEmpty())
            text += QStringLiteral("  \u00b7  ") + branch;
        return text;
    };
    widgets::ListColumn dueDate =
        widgets::ListColumn::text(itext(QStringLiteral("detail.dueDate")), QStringLiteral("due_date"), 140);
    dueDate.format = [](const host::Row& row) {
        const QString date = row.value(u"due_date").toString();
        // Blank when nothing is owed or the row has no due date, so paid, returned and cancelled
        // invoices never show a due date.
        if (!owes(row) || date.isEmpty())
            return QString();
        return itext(QStringLiteral("page.dueValue"), {{QStringLiteral("value"), widgets::screenDate(date)}});
    };
    widgets::ListColumn dueAmount = widgets::ListColumn::amount(itext(QStringLiteral("detail.balanceDue")),
                                                                QStringLiteral("amount_due"), 120);
    dueAmount.format = [](const host::Row& row) {
        const double due = row.value(u"amount_due").toDouble();
        // Blank when nothing is due or the due equals the total to within half a cent: total
        // 100.00 with due 100.00 shows nothing, while due 40.00 shows the due text with 40.00.
        if (!(due > 0.005) || std::abs(due - row.value(u"total").toDouble()) < 0.005)
            return QString();
        return itext(QStringLiteral("page.dueValue"), {{QStringLiteral("value"), imoney(due)}});
    };
    setColumns(
        {number, status, party,
         widgets::ListColumn::date(itext(QStringLiteral("page.date")), QStringLiteral("date"), 100), dueDate,
         widgets::ListColumn::amount(itext(QStringLiteral("page.total")), QStringLiteral("total"), 110),
         dueAmount});
}

} // namespace ui::sales

#pragma once

#include "ui/widgets/list_view.h"

namespace ui::sales {

// The invoices of the page, newest first: number (with the name in brackets), the effective status, the
// customer (and the branch when the business has more than one), the date, "Due: <date>" while something
// is due on an invoice that is not returned, the total, and "Due: <amount>" when the amount due differs
// from the total. Every row matching the filter is read up to 500 invoices, else windows of 50 (see
// WindowedQueryModel), so a year of sales scrolls like a day's.
class InvoiceList : public widgets::ListView
{
    Q_OBJECT

public:
    explicit InvoiceList(core::data::Adapter& adapter, QWidget* parent = nullptr);
};

} // namespace ui::sales

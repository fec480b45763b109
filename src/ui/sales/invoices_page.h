#pragma once

#include "core/sales/sale_invoice_queries.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
class LiveQuery;
struct Location;
} // namespace ui::shell

namespace ui::widgets {
class EmptyState;
class SearchBox;
class StatCell;
} // namespace ui::widgets

namespace ui::sales {

class InvoiceDetail;
class InvoiceList;

// /sale/invoices, "Sale Invoices": "New Invoice" (or the address parameter `new`) opens the sale form,
// `invoiceId` opens an invoice. Filters: search by number or customer (300 ms after typing), the effective
// status, from and to dates; the figures "Total Revenue", "Paid" and "Unpaid" over the filter; the count,
// the windowed list and the chosen invoice's detail beside it. The detail's actions open the form, the
// payment, return and delete dialogs; the status menu changes the status (or, for paid with something
// due, opens the payment dialog; for returned, the return dialog).
class InvoicesPage : public QWidget
{
    Q_OBJECT

public:
    InvoicesPage(shell::AppContext& context, const shell::Location& location, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* statusBox() const { return m_status; }
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    InvoiceList* list() const { return m_list; }
    InvoiceDetail* detail() const { return m_detail; }
    QPushButton* newButton() const { return m_new; }
    widgets::StatCell* revenueCell() const { return m_revenue; }
    widgets::StatCell* paidCell() const { return m_paid; }
    widgets::StatCell* unpaidCell() const { return m_unpaid; }
    QLabel* countLabel() const { return m_count; }
    widgets::EmptyState* emptyState() const { return m_empty; }

    core::sales::InvoiceFilter filter() const;

    // Opens the form for a new invoice, or for the invoice shown in the detail.
    void openForm(bool editing);
    // The status menu's choice, as the detail reports it.
    void changeStatus(const QString& status);
    void recordPayment();
    void openReturn();
    void openDelete();

private:
    void applyFilter();
    void updateFigures();

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_status = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    widgets::StatCell* m_revenue = nullptr;
    widgets::StatCell* m_paid = nullptr;
    widgets::StatCell* m_unpaid = nullptr;
    QLabel* m_count = nullptr;
    InvoiceList* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    InvoiceDetail* m_detail = nullptr;
    QPushButton* m_new = nullptr;
    shell::LiveQuery* m_figures = nullptr;
};

} // namespace ui::sales

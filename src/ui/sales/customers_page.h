#pragma once

#include "core/sales/party_queries.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
class LiveQuery;
struct Location;
} // namespace ui::shell

namespace ui::widgets {
class EmptyState;
class ListView;
class SearchBox;
class StatCell;
} // namespace ui::widgets

namespace ui::sales {

class CustomerDetail;

// /customers: the business's customers and suppliers. Filters (search by name, type, balance), the "To
// Receive" and "To Pay" totals over the parties of the type and search (active or not), the count, the
// windowed list, and the chosen party's detail beside it. "Add Customer" (or the address parameter `new`)
// opens the empty form; the detail's edit and delete open the form and the delete dialog.
class CustomersPage : public QWidget
{
    Q_OBJECT

public:
    CustomersPage(shell::AppContext& context, const shell::Location& location, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* balanceBox() const { return m_balance; }
    widgets::StatCell* toReceiveCell() const { return m_toReceive; }
    widgets::StatCell* toPayCell() const { return m_toPay; }
    QLabel* countLabel() const { return m_count; }
    widgets::ListView* list() const { return m_list; }
    CustomerDetail* detail() const { return m_detail; }
    QPushButton* addButton() const { return m_add; }
    widgets::EmptyState* emptyState() const { return m_empty; }

    // The filter the list shows now.
    core::sales::PartyFilter filter() const;

    // Opens the form for a new party, or for the party shown in the detail.
    void openForm(bool editing);
    // Opens the delete dialog for the party shown in the detail.
    void openDeleteDialog();

private:
    void applyFilter();
    void updateTotals();
    void updateCount();

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_balance = nullptr;
    widgets::StatCell* m_toReceive = nullptr;
    widgets::StatCell* m_toPay = nullptr;
    QLabel* m_count = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    CustomerDetail* m_detail = nullptr;
    QPushButton* m_add = nullptr;
    shell::LiveQuery* m_totals = nullptr;
    shell::LiveQuery* m_countQuery = nullptr;
};

} // namespace ui::sales

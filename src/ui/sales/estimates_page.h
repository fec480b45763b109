#pragma once

#include "core/sales/estimate_queries.h"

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

class EstimateDetail;

// /sale/estimates, "Estimates/Quotations": "New Estimate" opens the estimate form; search by number or
// party, the status filter ("All Status" and the six statuses) and the sort (date, validity, amount,
// party); "Total Value", "Pending" (sent) and "Accepted" over the listed estimates; the count, the list
// (number, status with "Expiring Soon", party with the branch when the business has more than one, date,
// "Valid until", total, items) and the chosen estimate's detail, whose actions change the status, convert,
// edit and delete (into Trash).
class EstimatesPage : public QWidget
{
    Q_OBJECT

public:
    EstimatesPage(shell::AppContext& context, const shell::Location& location, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* statusBox() const { return m_status; }
    QComboBox* sortBox() const { return m_sort; }
    widgets::ListView* list() const { return m_list; }
    EstimateDetail* detail() const { return m_detail; }
    QPushButton* newButton() const { return m_new; }
    widgets::StatCell* totalCell() const { return m_totalValue; }
    widgets::StatCell* pendingCell() const { return m_pending; }
    widgets::StatCell* acceptedCell() const { return m_accepted; }
    QLabel* countLabel() const { return m_count; }
    widgets::EmptyState* emptyState() const { return m_empty; }

    core::sales::EstimateFilter filter() const;

    void openForm(bool editing);
    void changeStatus(const QString& status);
    void convert();
    void openDelete();

private:
    void applyFilter();
    void updateFigures();

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_sort = nullptr;
    widgets::StatCell* m_totalValue = nullptr;
    widgets::StatCell* m_pending = nullptr;
    widgets::StatCell* m_accepted = nullptr;
    QLabel* m_count = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    EstimateDetail* m_detail = nullptr;
    QPushButton* m_new = nullptr;
    shell::LiveQuery* m_figures = nullptr;
};

} // namespace ui::sales

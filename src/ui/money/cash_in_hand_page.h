#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::widgets {
class AmountDisplay;
class EmptyState;
class ListView;
class SearchBox;
class StatCell;
} // namespace ui::widgets

namespace ui::money {

// /cash-bank/cash, "Cash in Hand": the cash balance of the chosen branch (or of all branches added up),
// "Cash In" and "Cash Out" over the entries shown, a search and a type filter, and the newest entries
// (each with its description, branch, date, party, signed amount and the balance after it). "Adjust
// Balance", shown with "cash.adjust", opens the adjustment dialog.
class CashInHandPage : public QWidget
{
    Q_OBJECT

public:
    explicit CashInHandPage(shell::AppContext& context, QWidget* parent = nullptr);

    widgets::StatCell* balanceCell() const { return m_balance; }
    // The cash in hand shown now.
    double balance() const { return m_balanceAmount; }
    widgets::StatCell* cashInCell() const { return m_in; }
    widgets::StatCell* cashOutCell() const { return m_out; }
    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* typeBox() const { return m_type; }
    widgets::ListView* list() const { return m_list; }
    QPushButton* adjustButton() const { return m_adjust; }
    widgets::EmptyState* emptyState() const { return m_empty; }

    void openAdjustDialog();

private:
    void applyFilter();
    void updateFigures();

    shell::AppContext& m_context;
    widgets::StatCell* m_balance = nullptr;
    double m_balanceAmount = 0;
    widgets::StatCell* m_in = nullptr;
    widgets::StatCell* m_out = nullptr;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_type = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    QPushButton* m_adjust = nullptr;
    QLabel* m_error = nullptr;
    shell::LiveQuery* m_balanceQuery = nullptr;
    shell::LiveQuery* m_entries = nullptr;
};

} // namespace ui::money

#pragma once

#include "core/sales/party_history.h"
#include "host/result_row.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QTableWidget;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::widgets {
class EmptyState;
class StatCell;
} // namespace ui::widgets

namespace ui::sales {

// The detail of one party beside the customers list: name, type badge, "Inactive", the balance to
// receive or pay, the contact lines, credit limit, "Payment In" / "Payment Out", edit and delete (delete
// only with "customers.delete"), and the transaction history newest first with its running balance and
// overdue marks. Choosing a history row (Enter or a double click) opens the document. Follows the party's
// row and its documents after every committed write.
class CustomerDetail : public QWidget
{
    Q_OBJECT

public:
    explicit CustomerDetail(shell::AppContext& context, QWidget* parent = nullptr);

    // Shows the party with this id; empty shows the prompt to choose one.
    void setCustomerId(const QString& id);
    const QString& customerId() const { return m_id; }
    // The party's row as last read (empty when none).
    const host::Row& record() const { return m_row; }

    QLabel* nameLabel() const { return m_name; }
    QLabel* badgeLabel() const { return m_badge; }
    widgets::StatCell* balanceCell() const { return m_balance; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QTableWidget* historyTable() const { return m_history; }
    const QList<core::sales::PartyHistoryRow>& historyRows() const { return m_rows; }

    // Opens the document of history row `row`.
    void openHistoryRow(int row);

Q_SIGNALS:
    void editRequested();
    void deleteRequested();

private:
    void showRecord();
    void loadHistory();

    shell::AppContext& m_context;
    QString m_id;
    host::Row m_row;
    QList<core::sales::PartyHistoryRow> m_rows;
    shell::LiveQuery* m_query = nullptr;
    QStackedLayout* m_stack = nullptr;
    widgets::EmptyState* m_prompt = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_inactive = nullptr;
    widgets::StatCell* m_balance = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QTableWidget* m_history = nullptr;
    widgets::EmptyState* m_noHistory = nullptr;
};

} // namespace ui::sales

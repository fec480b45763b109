#pragma once

#include "host/result_row.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;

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

// /cash-bank/accounts, "Bank Accounts": the active accounts (search by name, bank or number; filter by
// type) with "Assets", "Liabilities" and "Net Balance" over those listed; the chosen account's detail
// with its balance, "Deposit", "Withdraw" and "Transfer", its information, the 5 newest entries, notes
// and times, "Edit Account" and "Delete Account" (a refusal offers "Deactivate"). "Add Account" opens the
// account form.
class BankAccountsPage : public QWidget
{
    Q_OBJECT

public:
    explicit BankAccountsPage(shell::AppContext& context, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* typeBox() const { return m_type; }
    widgets::StatCell* assetsCell() const { return m_assets; }
    widgets::StatCell* liabilitiesCell() const { return m_liabilities; }
    widgets::StatCell* netCell() const { return m_net; }
    widgets::ListView* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QLabel* detailTitle() const { return m_detailName; }
    widgets::StatCell* detailBalance() const { return m_detailBalance; }
    QLabel* recentLabel() const { return m_recent; }
    // The account shown in the detail (empty when none).
    const host::Row& account() const { return m_account; }

    void openAccountForm(bool editing);
    void openEntryDialog(int bankType);
    void deleteAccount();

private:
    void applyFilter();
    void updateFigures();
    void showAccount();

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_type = nullptr;
    widgets::StatCell* m_assets = nullptr;
    widgets::StatCell* m_liabilities = nullptr;
    widgets::StatCell* m_net = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    QPushButton* m_add = nullptr;
    shell::LiveQuery* m_accounts = nullptr;
    shell::LiveQuery* m_recentQuery = nullptr;

    QString m_accountId;
    host::Row m_account;
    QStackedLayout* m_detailStack = nullptr;
    QLabel* m_detailName = nullptr;
    QLabel* m_detailType = nullptr;
    widgets::StatCell* m_detailBalance = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_recent = nullptr;
    QLabel* m_notes = nullptr;
};

} // namespace ui::money

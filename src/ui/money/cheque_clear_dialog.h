#pragma once

#include "host/result_row.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::money {

// "Mark Cheque Cleared": the account the money goes into ("Deposit into", a received cheque) or comes
// out of ("Pay from", an issued one), required, among the active accounts with their balances; "Cleared
// Date" (today); the hint that the amount is recorded in the account. Confirming clears the cheque with
// changeChequeStatus; a refusal (an issued cheque that would overdraw the account) stays in the dialog
// with its own message, and the cheque keeps its status. "Add New" beside the accounts opens the new bank
// account form; the account saved there is chosen, so a business without an account can clear at once.
class ChequeClearDialog : public QDialog
{
    Q_OBJECT

public:
    ChequeClearDialog(shell::AppContext& context, const host::Row& cheque, QWidget* parent = nullptr);

    QComboBox* accountBox() const { return m_account; }
    QDateEdit* dateField() const { return m_date; }
    QPushButton* addAccountButton() const { return m_addAccount; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* confirmButton() const { return m_confirm; }

    bool confirm();
    // Opens the new bank account form and chooses the account saved there.
    void addAccount();

    // Closed with the account or date changed (Esc, Cancel), it asks first whether to clear the cheque.
    void reject() override;

private:
    void loadAccounts(const QString& select);

    shell::AppContext& m_context;
    host::Row m_cheque;
    QComboBox* m_account = nullptr;
    QPushButton* m_addAccount = nullptr;
    QDateEdit* m_date = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace ui::money

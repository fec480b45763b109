#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::money {

// "Adjust Cash Balance": add or subtract cash by hand. Shows the current balance, the signed adjustment and
// the new balance as the amount is typed. Saving needs an amount above 0 and a description, and
// subtracting more than the current balance (in cents) is blocked with "Insufficient balance: available
// {{amount}}". Saves an "in" or "out" entry with the description and the trimmed category, then the toast.
class AdjustCashDialog : public QDialog
{
    Q_OBJECT

public:
    AdjustCashDialog(shell::AppContext& context, double currentBalance, QWidget* parent = nullptr);

    QRadioButton* addChoice() const { return m_add; }
    QRadioButton* subtractChoice() const { return m_subtract; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* descriptionField() const { return m_description; }
    QLineEdit* categoryField() const { return m_category; }
    QLabel* newBalanceLabel() const { return m_newBalance; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* saveButton() const { return m_save; }

    bool save();

    // Closed with anything typed or chosen (Esc, Cancel), it asks first whether to save them.
    void reject() override;

private:
    void update();

    shell::AppContext& m_context;
    double m_current = 0;
    QRadioButton* m_add = nullptr;
    QRadioButton* m_subtract = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_category = nullptr;
    QLabel* m_adjustment = nullptr;
    QLabel* m_newBalance = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::money

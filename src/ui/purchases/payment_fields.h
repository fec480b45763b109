#pragma once

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::purchases {

// How a payment is made, as the document forms and payment dialogs ask it: the mode ("Cash", "Bank
// Transfer", "Cheque"); for bank the account paid from, or deposited to for money coming in (the business's
// active accounts, with "Add New" to create one on the spot); for a cheque its number, bank name and date.
// Shows only the fields of the mode.
class PaymentFields : public QWidget
{
    Q_OBJECT

public:
    enum class Direction { Out, In };

    explicit PaymentFields(shell::AppContext& context, QWidget* parent = nullptr,
                           Direction direction = Direction::Out);

    QString mode() const;
    QString bankAccountId() const;
    QString chequeNumber() const;
    QString chequeBankName() const;
    QString chequeDate() const;

    // The first problem of the fields for the mode ("Please select a bank account", "Please fill in all
    // cheque details"), or empty.
    QString problem() const;

    QComboBox* modeBox() const { return m_mode; }
    QComboBox* accountBox() const { return m_account; }

Q_SIGNALS:
    void changed();

private:
    void loadAccounts(const QString& select = {});
    void updateVisibility();

    shell::AppContext& m_context;
    QComboBox* m_mode = nullptr;
    QComboBox* m_account = nullptr;
    QPushButton* m_addAccount = nullptr;
    QLineEdit* m_chequeNumber = nullptr;
    QLineEdit* m_chequeBank = nullptr;
    QDateEdit* m_chequeDate = nullptr;
    QWidget* m_bankRow = nullptr;
    QWidget* m_chequeRow = nullptr;
};

} // namespace ui::purchases

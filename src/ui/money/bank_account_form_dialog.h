#pragma once

#include "host/result_row.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::money {

// "Add Bank Account" / "Edit Bank Account": name, type, bank name, the number field (its label, placeholder
// and help follow the type; its check shows once the field loses focus), opening balance (may be negative)
// and notes. Saving needs a name, a bank name and a number that passes the check.
class BankAccountFormDialog : public QDialog
{
    Q_OBJECT

public:
    BankAccountFormDialog(shell::AppContext& context, std::optional<host::Row> existing,
                          QWidget* parent = nullptr);

    const QString& savedId() const { return m_savedId; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* bankField() const { return m_bank; }
    QLineEdit* numberField() const { return m_number; }
    QLabel* numberLabel() const { return m_numberLabel; }
    QLabel* numberError() const { return m_numberError; }
    QLineEdit* openingField() const { return m_opening; }
    QLabel* errorLabel() const { return m_error; }

    bool save();

    // Closed with anything typed or chosen (Esc, Cancel), it asks first whether to save them.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateNumberField();
    void checkNumber();

    shell::AppContext& m_context;
    std::optional<host::Row> m_existing;
    QString m_savedId;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_bank = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_numberError = nullptr;
    QLineEdit* m_opening = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace ui::money

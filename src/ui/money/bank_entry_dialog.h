#pragma once

#include "core/money/bank_ledger.h"
#include "host/result_row.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::money {

// "Add Transaction - {{name}}": a deposit, a withdrawal or a transfer to another active account of the
// business. Checks the date, an amount above 0, a description, a destination for a transfer, and for an
// account that may not overdraw an amount above its balance (in cents: "Insufficient balance: available
// {{amount}}"), then records it and shows "Transfer completed successfully" or "Transaction recorded
// successfully".
class BankEntryDialog : public QDialog
{
    Q_OBJECT

public:
    BankEntryDialog(shell::AppContext& context, const host::Row& account, core::money::BankType type,
                    QWidget* parent = nullptr);

    QComboBox* typeBox() const { return m_type; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* destinationBox() const { return m_destination; }
    QLineEdit* referenceField() const { return m_reference; }
    QLineEdit* descriptionField() const { return m_description; }
    QLabel* errorLabel() const { return m_error; }

    bool save();

    // Closed with anything typed or chosen (Esc, Cancel), it asks first whether to save them.
    void reject() override;

private:
    void updateFields();
    void fail(const QString& message);

    shell::AppContext& m_context;
    host::Row m_account;
    QComboBox* m_type = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_amount = nullptr;
    QWidget* m_destinationRow = nullptr;
    QComboBox* m_destination = nullptr;
    QLineEdit* m_reference = nullptr;
    QWidget* m_invoiceRow = nullptr;
    QLineEdit* m_invoice = nullptr;
    QLineEdit* m_description = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace ui::money

#pragma once

#include "host/result_row.h"

#include <QDialog>

class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::purchases {
class PaymentFields;
}

namespace ui::sales {

// "Record Payment" for a sale invoice: the amount (the amount due to start with; more than is due shows
// "Amount exceeds balance due ({{amount}})" and saving stays off), the payment date (today) and how it
// was paid ("Cash", "Bank Transfer" with the account it went into, "Add New" for a new one, or "Cheque"
// with number, bank and date). Saving takes the next payment_in number and records a payment in against
// the invoice; a refusal shows its own message, any other failure "Failed to record payment".
class InvoicePaymentDialog : public QDialog
{
    Q_OBJECT

public:
    // `invoice` is the invoice row (id, invoice_number, customer_id, amount_due).
    InvoicePaymentDialog(shell::AppContext& context, const host::Row& invoice, QWidget* parent = nullptr);

    QDoubleSpinBox* amountBox() const { return m_amount; }
    QDateEdit* dateBox() const { return m_date; }
    purchases::PaymentFields* fields() const { return m_fields; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* problemLabel() const { return m_problem; }

    // Saves as the button does; answers whether the payment was recorded.
    bool save();

    // Closed with the amount, date or payment details changed (Esc, Cancel), it asks first whether to record
    // the payment.
    void reject() override;

private:
    void update();

    shell::AppContext& m_context;
    host::Row m_invoice;
    QDoubleSpinBox* m_amount = nullptr;
    QDateEdit* m_date = nullptr;
    purchases::PaymentFields* m_fields = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::sales

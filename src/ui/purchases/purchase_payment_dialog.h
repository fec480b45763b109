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

// "Record Payment" for one purchase: its number and "Amount Due: {{amount}}", the amount (the amount due
// by default), the date (today) and how it is paid. An amount above what is due shows "Amount exceeds
// balance due ({{amount}})" and disables saving, as do an amount of 0 and missing bank or cheque details.
class PurchasePaymentDialog : public QDialog
{
    Q_OBJECT

public:
    PurchasePaymentDialog(shell::AppContext& context, const host::Row& purchase, QWidget* parent = nullptr);

    QDoubleSpinBox* amountBox() const { return m_amount; }
    PaymentFields* fields() const { return m_fields; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* problemLabel() const { return m_problem; }
    bool save();

    // Closed with the amount or payment details changed (Esc, Cancel), it asks first whether to record the
    // payment.
    void reject() override;

private:
    void update();

    shell::AppContext& m_context;
    host::Row m_purchase;
    QDoubleSpinBox* m_amount = nullptr;
    QDateEdit* m_date = nullptr;
    PaymentFields* m_fields = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::purchases

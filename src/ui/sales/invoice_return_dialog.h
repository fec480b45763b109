#pragma once

#include "host/result_row.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::widgets {
class ToggleSwitch;
}

namespace ui::sales {

// "Return Invoice": the reason (required), "Return items to stock" (on; off writes the goods off again) and,
// when something was paid, "Keep as Store Credit" or "Refund Payment" (cash). "Confirm Return" runs the
// return; "Invoice returned successfully", or the refusal's own message, else "Failed to return invoice".
class InvoiceReturnDialog : public QDialog
{
    Q_OBJECT

public:
    InvoiceReturnDialog(shell::AppContext& context, const host::Row& invoice, int lineCount,
                        QWidget* parent = nullptr);

    QLineEdit* reasonField() const { return m_reason; }
    widgets::ToggleSwitch* restockSwitch() const { return m_restock; }
    QRadioButton* refundChoice() const { return m_refund; }
    QPushButton* confirmButton() const { return m_confirm; }

    bool confirm();

    // Closed with a reason typed or a choice changed (Esc, Cancel), it asks first whether to confirm the
    // return.
    void reject() override;

private:
    shell::AppContext& m_context;
    host::Row m_invoice;
    QLineEdit* m_reason = nullptr;
    widgets::ToggleSwitch* m_restock = nullptr;
    QRadioButton* m_credit = nullptr;
    QRadioButton* m_refund = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace ui::sales

#pragma once

#include "host/result_row.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::sales {

// "Delete Sale Invoice": what goes with it (its lines, "Stock will be reversed"; its payments, "Will be
// deleted") and that it goes to Trash for 30 days. Needs documents.delete, checked again on confirming.
// "Invoice deleted successfully", or the refusal's own message (a credit note against it, a cleared
// cheque), else "Failed to delete invoice".
class InvoiceDeleteDialog : public QDialog
{
    Q_OBJECT

public:
    InvoiceDeleteDialog(shell::AppContext& context, const host::Row& invoice, int lineCount, int paymentCount,
                        QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QLabel* problemLabel() const { return m_problem; }
    bool confirm();

private:
    shell::AppContext& m_context;
    host::Row m_invoice;
    QLabel* m_problem = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace ui::sales

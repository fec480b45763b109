#pragma once

#include "core/inventory/batch_stock.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// "Correct batch": the batch number, manufacture and expiry dates (typed as MM/YYYY) and MRP, each when
// the profile shows it, prefilled from the batch. Only changed fields are sent to correctBatch (dates as
// the first or last day of the month, an emptied field as none). Success closes with "Batch updated"; a
// refusal stays in the dialog with its own message, any other failure as "Could not save this batch.".
class BatchCorrectDialog : public QDialog
{
    Q_OBJECT

public:
    BatchCorrectDialog(shell::AppContext& context, const core::inventory::BatchStockRow& row,
                       QWidget* parent = nullptr);

    QLineEdit* numberField() const { return m_number; }
    QLineEdit* manufactureField() const { return m_manufacture; }
    QLineEdit* expiryField() const { return m_expiry; }
    QLineEdit* mrpField() const { return m_mrp; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* saveButton() const { return m_save; }

    // Closed with a field changed (Esc, Cancel), it asks first whether to save the correction.
    void reject() override;

private:
    void save();

    shell::AppContext& m_context;
    core::inventory::BatchStockRow m_row;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_manufacture = nullptr;
    QLineEdit* m_expiry = nullptr;
    QLineEdit* m_mrp = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::inventory

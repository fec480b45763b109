#pragma once

#include "core/inventory/batch_stock.h"
#include "host/result_row.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

class BatchFields;

// "{{title}}: {{name}}" for one stock row of an item: Adjust (batch, "Change (+ or -)", reason; "New batch"
// shows the batch fields), Move (quantity and the unexpired row to move into), Assign (No batch stock into
// a batch named by the batch fields, prefilled from the item) and Write off (the row's whole expired stock).
// Errors stay in the dialog; success closes it with the toast "Saved".
class BatchActionDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Adjust, Move, Assign, WriteOff };

    BatchActionDialog(shell::AppContext& context, const host::Row& item,
                      const QList<core::inventory::BatchStockRow>& rows, const core::inventory::BatchStockRow& row,
                      Mode mode, QWidget* parent = nullptr);

    QComboBox* batchBox() const { return m_batch; }
    QComboBox* targetBox() const { return m_target; }
    QComboBox* reasonBox() const { return m_reason; }
    QLineEdit* quantityField() const { return m_quantity; }
    BatchFields* batchFields() const { return m_fields; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* saveButton() const { return m_save; }

    // Closed with a quantity, batch or reason changed (Esc, Cancel), it asks first whether to save.
    void reject() override;

private:
    void save();
    void showError(const QString& message);

    shell::AppContext& m_context;
    host::Row m_item;
    QList<core::inventory::BatchStockRow> m_rows;
    core::inventory::BatchStockRow m_row;
    Mode m_mode;
    QComboBox* m_batch = nullptr;
    QComboBox* m_target = nullptr;
    QComboBox* m_reason = nullptr;
    QLineEdit* m_quantity = nullptr;
    BatchFields* m_fields = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::inventory

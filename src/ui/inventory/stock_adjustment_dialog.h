#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// "Adjust Stock" for an item without batch tracking: the current stock, "Add Stock" or "Remove Stock",
// and one quantity read as a whole number (anything else reads as 0, so "2.5" adds 2). A quantity of 0
// or less gives "Enter a quantity greater than 0"; removing more than the stock gives "Cannot remove
// {{quantity}} - only {{stock}} in stock". While valid it previews "New Stock Level". Saving runs
// adjustStock; success closes with "Stock adjusted successfully", failure toasts "Failed to adjust stock".
class StockAdjustmentDialog : public QDialog
{
    Q_OBJECT

public:
    StockAdjustmentDialog(shell::AppContext& context, const QString& itemId, const QString& name, double stock,
                          const QString& unit, QWidget* parent = nullptr);

    QRadioButton* addMode() const { return m_addMode; }
    QRadioButton* removeMode() const { return m_removeMode; }
    QLineEdit* quantityField() const { return m_quantity; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* previewLabel() const { return m_preview; }
    QPushButton* saveButton() const { return m_save; }

    // Closed with a quantity typed or the mode changed (Esc, Cancel), it asks first whether to save.
    void reject() override;

    // The typed quantity read as a whole number (0 when it is not one).
    int quantity() const;

private:
    void update();
    void save();

    shell::AppContext& m_context;
    QString m_itemId;
    double m_stock = 0;
    QString m_unit;
    QRadioButton* m_addMode = nullptr;
    QRadioButton* m_removeMode = nullptr;
    QLabel* m_quantityLabel = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::inventory

#pragma once

#include "core/sales/estimates.h"
#include "host/result_row.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::widgets {
class ItemPicker;
class PartyPicker;
} // namespace ui::widgets

namespace ui::sales {

class InvoiceLinesTable;

// The estimate form: "New Estimate" or "Edit Estimate", keyboard first like the sale form (it reuses the
// sale form's party and item pickers and its lines table): the customer is found by name or phone, or left
// as "Walk-in Customer"; Enter in the item field adds the line and moves to its quantity, Enter there goes
// back for the next item; Ctrl+Enter saves; Esc closes, asking first when something was typed. An
// estimate holds no stock, so lines take no batch.
//
// Saving refuses no lines ("Please add at least one item to the estimate") and invalid lines ("Please fix
// invalid items before creating estimate"), then calls createEstimate with the next estimate number (the
// status as chosen) or updateEstimate (keeping the number).
class EstimateForm : public QDialog
{
    Q_OBJECT

public:
    // `estimateId` empty: a new estimate.
    EstimateForm(shell::AppContext& context, const QString& estimateId, QWidget* parent = nullptr);

    const QString& savedId() const { return m_savedId; }

    // Chooses a customer as the picker would (an empty row: walk-in), and adds an item line as the item
    // field would.
    void chooseCustomer(const host::Row& customer);
    void addItem(const host::Row& item);

    // Checks and saves as the save button does; answers whether the estimate was saved.
    bool save();

    widgets::PartyPicker* customerPicker() const { return m_customer; }
    widgets::ItemPicker* itemPicker() const { return m_itemPicker; }
    InvoiceLinesTable* linesTable() const { return m_lines; }
    QComboBox* statusBox() const { return m_status; }
    QComboBox* discountKindBox() const { return m_discountKind; }
    QDoubleSpinBox* discountBox() const { return m_discount; }
    QDateEdit* validUntilField() const { return m_validUntil; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* totalLabel() const { return m_totalValue; }

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildLower(QWidget* parent);
    void load();
    void updateSummary();
    // Marks the prescription fields the profile requires for the items on the estimate with " *".
    void markPrescriptionFields();
    void showProblem(const QString& message);
    QString validationProblem() const;
    core::sales::EstimateInput collect() const;

    shell::AppContext& m_context;
    QString m_id;
    QString m_savedId;
    host::Row m_header;

    widgets::PartyPicker* m_customer = nullptr;
    QLabel* m_customerInfo = nullptr;
    QDateEdit* m_date = nullptr;
    QDateEdit* m_validUntil = nullptr;
    QComboBox* m_status = nullptr;
    QLineEdit* m_patient = nullptr;
    QLineEdit* m_doctor = nullptr;
    QLineEdit* m_prescriptionNumber = nullptr;
    widgets::ItemPicker* m_itemPicker = nullptr;
    InvoiceLinesTable* m_lines = nullptr;
    QWidget* m_noLines = nullptr;
    QComboBox* m_discountKind = nullptr;
    QDoubleSpinBox* m_discount = nullptr;
    QLabel* m_subtotalValue = nullptr;
    QLabel* m_discountValue = nullptr;
    QLabel* m_taxValue = nullptr;
    QLabel* m_totalValue = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPlainTextEdit* m_terms = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::sales

#pragma once

#include "core/sales/sale_context.h"
#include "core/sales/sale_invoice_input.h"
#include "host/result_row.h"
#include "ui/widgets/unsaved_changes.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::widgets {
class ItemPicker;
class PartyPicker;
} // namespace ui::widgets

namespace ui::purchases {
class PaymentFields;
}

namespace ui::sales {

class InvoiceLinesTable;

// The sale form: "New Sale Invoice" or "Edit Sale Invoice". Keyboard first: the customer is found by name
// or phone (Enter chooses it and moves to the item field); the item field finds by name, code or a
// scanned barcode and Enter adds the line and moves to its quantity; Enter there goes back to the item
// field for the next one; Tab walks the cells; Delete removes the current line; Ctrl+Enter saves; Esc
// closes (asking first when something was typed).
//
// Saving checks in this order and shows the first problem under the form: customer, lines, invalid
// lines, typed expiries, on new invoices the required prescription, name and delivery fields, an amount
// paid above the total, the payment's account or cheque; then a pharmacy's batch prompt for lines added
// during this edit, then the credit limit (a confirmation for credit.override, else the refusal), then
// createInvoice with the next sale_invoice number or updateInvoice (an empty due date becomes the date plus
// 30 days).
class InvoiceForm : public QDialog, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    // `invoiceId` empty: a new invoice.
    InvoiceForm(shell::AppContext& context, const QString& invoiceId, QWidget* parent = nullptr);

    const QString& savedId() const { return m_savedId; }

    // Chooses a customer as the picker would, and adds an item line as the item field would.
    void chooseCustomer(const host::Row& customer);
    void addItem(const host::Row& item);

    // Runs the checks and saves as the save button does; answers whether the invoice was saved.
    bool save();
    // The first problem of the checks before the batch prompt, or empty.
    QString validationProblem() const;

    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override { return save(); }

    widgets::PartyPicker* customerPicker() const { return m_customer; }
    widgets::ItemPicker* itemPicker() const { return m_itemPicker; }
    InvoiceLinesTable* linesTable() const { return m_lines; }
    QComboBox* discountKindBox() const { return m_discountKind; }
    QDoubleSpinBox* discountBox() const { return m_discount; }
    QComboBox* paymentStatusBox() const { return m_paymentStatus; }
    QDoubleSpinBox* amountPaidBox() const { return m_amountPaid; }
    purchases::PaymentFields* paymentFields() const { return m_payment; }
    QLineEdit* invoiceNameField() const { return m_name; }
    QLineEdit* transportNameField() const { return m_transportName; }
    QLineEdit* deliveryLocationField() const { return m_deliveryLocation; }
    QDateEdit* deliveryDateField() const { return m_deliveryDate; }
    QLineEdit* patientField() const { return m_patient; }
    QDateEdit* dueDateField() const { return m_dueDate; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* draftButton() const { return m_draft; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* totalLabel() const { return m_totalValue; }
    QLabel* balanceLabel() const { return m_balanceValue; }

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildHeader(QWidget* parent, class QVBoxLayout* layout);
    void buildLower(QWidget* parent, class QVBoxLayout* layout);
    void load();
    void updateSummary();
    void updateButtons();
    void showProblem(const QString& message);
    // The refusal the save would give for a product line asking more than its item holds, empty when none.
    QString stockProblem() const;
    bool runBatchPrompt();
    bool passCreditCheck(const core::sales::SaleContext& sale, double total);
    core::sales::SaleInvoiceInput collect() const;
    double paidNow(double total) const;

    shell::AppContext& m_context;
    QString m_id;
    QString m_savedId;
    host::Row m_header;
    bool m_dirty = false;
    bool m_pharmacyPrompt = false;
    bool m_showExpiry = false;

    widgets::PartyPicker* m_customer = nullptr;
    QLabel* m_customerInfo = nullptr;
    QDateEdit* m_date = nullptr;
    QDateEdit* m_dueDate = nullptr;
    QLineEdit* m_name = nullptr;
    QWidget* m_transportBox = nullptr;
    QLineEdit* m_transportName = nullptr;
    QDateEdit* m_deliveryDate = nullptr;
    QLineEdit* m_deliveryLocation = nullptr;
    QWidget* m_prescriptionBox = nullptr;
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
    QLabel* m_paidLabel = nullptr;
    QLabel* m_paidValue = nullptr;
    QLabel* m_balanceLabel = nullptr;
    QLabel* m_balanceValue = nullptr;
    QWidget* m_paymentBox = nullptr;
    QComboBox* m_paymentStatus = nullptr;
    QDoubleSpinBox* m_amountPaid = nullptr;
    purchases::PaymentFields* m_payment = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPlainTextEdit* m_terms = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_draft = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::sales

#pragma once

#include "host/result_row.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::widgets {
class PartyPicker;
}

namespace ui::money {

// The cheque form, for a cheque made by hand or an edit: the kind ("Cheque Received" or "Cheque
// Issued"); "Cheque Details": "Cheque Number", "Received From" (customers) or "Issued To" (suppliers),
// "Bank Name", "Amount"; "Dates": "Cheque Date" and "Due Date" (today); notes. "Save Cheque" is enabled
// only with a number, a party, a bank name and an amount above 0. Cheques made here name no document; an
// edit keeps the one it had. Editing a cheque recorded with a payment leaves its kind, number, party and
// amount fixed and says which payment they follow (bank, dates and notes stay editable). Writes through
// createCheque / updateCheque; refusals show their own message, other failures "Failed to save cheque".
// Enter saves; Esc cancels.
class ChequeFormDialog : public QDialog
{
    Q_OBJECT

public:
    // `existing`: the stored cheque to edit; none for a new one.
    ChequeFormDialog(shell::AppContext& context, std::optional<host::Row> existing,
                     QWidget* parent = nullptr);

    const QString& savedId() const { return m_savedId; }

    QComboBox* typeBox() const { return m_type; }
    QLineEdit* numberField() const { return m_number; }
    widgets::PartyPicker* partyPicker() const { return m_party; }
    QLineEdit* bankField() const { return m_bank; }
    QLineEdit* amountField() const { return m_amount; }
    QDateEdit* dueDateField() const { return m_dueDate; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* linkNote() const { return m_linkNote; }
    QPushButton* saveButton() const { return m_save; }

    bool save();

    // Closed with anything typed or chosen (Esc, Cancel), it asks first whether to save them.
    void reject() override;

private:
    void typeChanged();
    void update();

    shell::AppContext& m_context;
    std::optional<host::Row> m_existing;
    QString m_savedId;
    QComboBox* m_type = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_partyLabel = nullptr;
    widgets::PartyPicker* m_party = nullptr;
    widgets::PartyPicker* m_customerPicker = nullptr;
    widgets::PartyPicker* m_supplierPicker = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_amount = nullptr;
    QDateEdit* m_date = nullptr;
    QDateEdit* m_dueDate = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_linkNote = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::money

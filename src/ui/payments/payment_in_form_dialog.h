#pragma once

#include "core/money/minor_unit.h"
#include "host/result_row.h"
#include "ui/widgets/unsaved_changes.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QFormLayout;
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

namespace ui::payments {

// What the payment-in form opens with (see PaymentInFormDialog).
struct PaymentInFormOptions
{
    QString paymentId = {};  // edit this payment
    QString customerId = {}; // a new payment from this customer
    QString invoiceId = {};  // a new payment against this invoice
    std::optional<double> amount = std::nullopt;
};

// The payment-in form: "Record Payment" for a new payment, "Edit Payment" for a stored one.
//
// Open it for a new payment with nothing, or pre-filled for one invoice, as the sale invoice detail's
// "Record Payment" does:
//     PaymentInFormDialog::Options options;
//     options.invoiceId = invoiceId;      // sets the customer and, without an amount, the amount due
//     options.amount = 25.0;              // optional: the amount to start with
//     PaymentInFormDialog dialog(appContext, options, this);
//     dialog.exec();                      // Accepted once saved; savedId() is the payment's id
// To edit, set options.paymentId (the other options are then ignored).
//
// Fields: "Customer" (required, customers and parties of both kinds, with the chosen one's name and
// phone), "Payment Date" (today), "Amount", "Payment Mode" (Cash by default), "Reference Number",
// "Against Invoice" (enabled once a customer is chosen: "No invoice (advance payment)" or the customer's
// invoices with something due, each "{{number}} - Due: {{amount}}", with the chosen invoice's total, due
// and paid below). Cheque asks the number (required), the cheque date (today) and the issuing bank; bank
// the account it went into (required), the bank name and account number; card the last four digits and
// the provider. "Notes", and a "Payment Summary" beside the fields.
//
// Save is disabled without a customer, with an amount of 0 or less, above what the invoice has due (plus
// this payment's own amount when it is edited against the same invoice; "Amount exceeds balance due
// ({{amount}})"), or for a cheque without number. Saving draws the next payment_in number for a new
// payment and calls createPayment / updatePayment; refusals show their message in the form and as a toast,
// other failures "Failed to save payment". Enter saves from a one-line field; Esc cancels, asking first
// when something was changed.
class PaymentInFormDialog : public QDialog, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    using Options = PaymentInFormOptions;

    explicit PaymentInFormDialog(shell::AppContext& context, const Options& options = {},
                                 QWidget* parent = nullptr);

    // The id written once saved.
    const QString& savedId() const { return m_savedId; }
    bool isEditing() const { return !m_options.paymentId.isEmpty(); }

    widgets::PartyPicker* customerPicker() const { return m_customer; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* modeBox() const { return m_mode; }
    QComboBox* invoiceBox() const { return m_invoice; }
    QComboBox* accountBox() const { return m_account; }
    QLineEdit* chequeNumberField() const { return m_chequeNumber; }
    QLineEdit* cardNumberField() const { return m_cardNumber; }
    QDateEdit* dateField() const { return m_date; }
    QLabel* problemLabel() const { return m_problem; }
    QLabel* invoiceSummary() const { return m_invoiceSummary; }
    QPushButton* saveButton() const { return m_save; }

    // Checks and saves; false when something stopped it (the form shows why).
    bool save();

    bool hasUnsavedChanges() const override { return m_dirty && m_savedId.isEmpty(); }
    bool saveUnsavedChanges() override { return save(); }

    void reject() override;

private:
    QWidget* buildFields();
    QWidget* buildSummary();
    void loadPayment();
    void chooseCustomer(const host::Row& party, const QString& selectInvoice = {});
    void loadInvoices(const QString& select);
    void loadAccounts(const QString& select = {});
    void invoiceChosen();
    void modeChanged();
    void update();
    std::optional<double> amount() const;
    qint64 allowedCents() const;
    host::Row chosenInvoice() const;
    void showProblem(const QString& message);

    shell::AppContext& m_context;
    Options m_options;
    host::Row m_stored; // the payment being edited
    host::Rows m_invoices;
    QString m_savedId;
    bool m_amountTyped = false;
    bool m_dirty = false;
    bool m_loading = false;
    core::money::MinorUnit m_unit; // the company currency's, read once as the dialog opens

    widgets::PartyPicker* m_customer = nullptr;
    QLabel* m_customerInfo = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_reference = nullptr;
    QComboBox* m_invoice = nullptr;
    QLabel* m_invoiceSummary = nullptr;
    QFormLayout* m_form = nullptr;
    QLineEdit* m_chequeNumber = nullptr;
    QDateEdit* m_chequeDate = nullptr;
    QLineEdit* m_issuingBank = nullptr;
    QComboBox* m_account = nullptr;
    QLineEdit* m_bankName = nullptr;
    QLineEdit* m_accountNumber = nullptr;
    QLineEdit* m_cardNumber = nullptr;
    QLineEdit* m_provider = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_summaryCustomer = nullptr;
    QLabel* m_summaryInvoice = nullptr;
    QLabel* m_summaryAmount = nullptr;
    QLabel* m_summaryRemaining = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::payments

#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

// The password part of the user profile: "Change Password" opens the current, new and confirm fields;
// "Update Password" checks them in order and then asks the account service to change the password.
// Success closes the form with "Password updated successfully"; a refusal of the service (a wrong
// current password) shows its message under the fields; any other failure "Failed to update password".
class PasswordForm : public QWidget
{
    Q_OBJECT

public:
    explicit PasswordForm(shell::AppContext& context, QWidget* parent = nullptr);

    // The first check the typed values fail, in this order: "Current password required", "New passwords
    // do not match", "Password must be at least 8 characters" and, when a verification code was asked
    // for, "Enter the 6-digit code" (exactly six digits). Empty when all pass.
    static QString problem(const QString& current, const QString& next, const QString& confirm,
                           bool codeAsked, const QString& code);

    bool isOpen() const;
    void open();
    void close();
    // Shows the verification-code field, as when the account service asks for one.
    void setCodeAsked(bool asked);

    // "Update Password": checks, then starts the change. False when a check stopped it.
    bool submit();

    QPushButton* changeButton() const { return m_change; }
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLineEdit* currentField() const { return m_current; }
    QLineEdit* newField() const { return m_new; }
    QLineEdit* confirmField() const { return m_confirm; }
    QLineEdit* codeField() const { return m_code; }
    // The message under the fields (a failed check or the service's refusal).
    QLabel* errorLabel() const { return m_error; }

Q_SIGNALS:
    // The service answered: true when the password was changed.
    void finished(bool changed);

private:
    void showError(const QString& message);
    void setBusy(bool busy);

    shell::AppContext& m_context;
    bool m_codeAsked = false;
    QPushButton* m_change = nullptr;
    QWidget* m_fields = nullptr;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QWidget* m_codeRow = nullptr;
    QLineEdit* m_code = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_submit = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ui::settings

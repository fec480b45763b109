#pragma once

#include "auth_frame.h"

class QLineEdit;
class QPushButton;

namespace core::identity {
class AuthStore;
}

namespace ui::auth {

// /setup: the first run creates the administrator account from a name and a password. Enter in any
// field submits; the checks run in the order the fields stand.
class SetupPage : public AuthFrame
{
    Q_OBJECT

public:
    explicit SetupPage(core::identity::AuthStore& auth, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* confirmField() const { return m_confirm; }
    QPushButton* submitButton() const { return m_submit; }

    // The first check the fields fail, as the sentence to show, or an empty string.
    QString validationError() const;

Q_SIGNALS:
    void accountCreated();

private:
    void submit();
    void setBusy(bool busy);

    core::identity::AuthStore& m_auth;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_submit = nullptr;
};

} // namespace ui::auth

#pragma once

#include "auth_frame.h"

class QLineEdit;
class QPushButton;

namespace core::identity {
class AuthStore;
}

namespace ui::auth {

// /login: the password alone signs in. Enter in the field submits.
class SignInPage : public AuthFrame
{
    Q_OBJECT

public:
    explicit SignInPage(core::identity::AuthStore& auth, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return m_password; }
    QPushButton* submitButton() const { return m_submit; }

Q_SIGNALS:
    // Signed in: the shell shows the welcome notice and goes on.
    void signedIn();

private:
    void submit();
    void setBusy(bool busy);

    core::identity::AuthStore& m_auth;
    QLineEdit* m_password = nullptr;
    QPushButton* m_submit = nullptr;
};

} // namespace ui::auth

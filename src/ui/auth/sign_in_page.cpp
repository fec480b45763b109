/*
 * Builds the password-only sign-in form in the frame's content layout and sends its password to
 * the shared AuthStore's signIn. Enter in the field and the button both reach submit. submit
 * rejects an empty password locally, then locks the form until the store answers. A failure shows
 * the store's message and selects the password for retyping. Success clears the field and emits
 * signedIn. An error already in the store's state when the page is built is shown at once.
 */
#include "sign_in_page.h"

#include "auth_text.h"
#include "core/i18n/catalog.h"
#include "core/identity/auth_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::auth {

SignInPage::SignInPage(core::identity::AuthStore& auth, QWidget* parent)
    : AuthFrame(text("auth:signIn.title"), text("auth:signIn.subtitle"), parent), m_auth(auth)
{
    setObjectName(QStringLiteral("signInPage"));
    auto* label = new QLabel(text("auth:signIn.password"), this);
    label->setObjectName(QStringLiteral("fieldLabel"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    label->setBuddy(m_password);

    m_submit = new QPushButton(text("auth:signIn.submit"), this);
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setProperty("primary", true);
    m_submit->setDefault(true);

    auto* edition = new QLabel(text("auth:signIn.edition"), this);
    edition->setObjectName(QStringLiteral("footnote"));
    edition->setAlignment(Qt::AlignCenter);

    content()->addWidget(label);
    content()->addWidget(m_password);
    content()->addSpacing(8);
    content()->addWidget(m_submit);
    content()->addSpacing(10);
    content()->addWidget(edition);

    // Both paths share the enabled-button guard at the top of submit.
    connect(m_password, &QLineEdit::returnPressed, this, &SignInPage::submit);
    connect(m_submit, &QPushButton::clicked, this, &SignInPage::submit);
    // The proxy is set before focusing, so focus given to the page later goes to the password
    // field.
    setFocusProxy(m_password);
    m_password->setFocus();
    // A start-up account check that failed left its message in the store.
    if (const auto& failure = m_auth.state().error)
        showError(failure->message);
}

void SignInPage::setBusy(bool busy)
{
    // The disabled button is the busy flag that submit checks, so Enter cannot start a second
    // request.
    m_submit->setEnabled(!busy);
    m_password->setReadOnly(busy);
    m_submit->setText(text(busy ? "auth:signIn.submitting" : "auth:signIn.submit"));
}

void SignInPage::submit()
{
    if (!m_submit->isEnabled())
        return;
    // No request is made for an empty field, and focus returns to it so the user can type at once.
    if (m_password->text().isEmpty()) {
        showError(text("auth:signIn.passwordRequired"));
        m_password->setFocus();
        return;
    }
    // Clears any earlier message before the request, including one shown from the start-up check.
    showError({});
    setBusy(true);
    m_auth.signIn(QString(), m_password->text()).then(this, [this](const core::Status& status) {
        setBusy(false);
        if (!status) {
            showError(status.message());
            // Selecting the whole password lets the next keystrokes replace it instead of
            // appending.
            m_password->selectAll();
            m_password->setFocus();
            return;
        }
        // The field is cleared only on success, so the password does not stay in the widget after
        // the page is left.
        m_password->clear();
        Q_EMIT signedIn();
    });
}

} // namespace ui::auth

/*
 * Builds the first-run account form (three labelled fields, a submit button and a footnote) in the
 * frame's content layout, and turns a submission into an asynchronous sign-up call on the shared
 * AuthStore. Enter in any field and the button both reach submit. submit validates first, then
 * locks the form through setBusy until the store's status arrives. Success emits accountCreated. A
 * failure shows the store's message through showError and makes the fields editable again.
 */
#include "setup_page.h"

#include "auth_text.h"
#include "core/i18n/catalog.h"
#include "core/identity/auth_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::auth {

namespace {

// Compared against QString::size, which counts UTF-16 code units: "abcd" passes and "abc" is
// refused.
constexpr int kMinimumPasswordLength = 4;

} // namespace

SetupPage::SetupPage(core::identity::AuthStore& auth, QWidget* parent)
    : AuthFrame(text("auth:setup.title"), text("auth:setup.subtitle"), parent), m_auth(auth)
{
    setObjectName(QStringLiteral("setupPage"));
    // Each call appends its label and field to content() in call order, so the three calls below
    // fix the order on screen and the order of the checks. The buddy lets the label's mnemonic
    // focus the field, and returnPressed makes Enter in any field submit.
    auto addField = [this](const char* labelKey, const char* name, bool secret) {
        auto* label = new QLabel(text(labelKey), this);
        label->setObjectName(QStringLiteral("fieldLabel"));
        auto* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        if (secret)
            field->setEchoMode(QLineEdit::Password);
        label->setBuddy(field);
        content()->addWidget(label);
        content()->addWidget(field);
        connect(field, &QLineEdit::returnPressed, this, &SetupPage::submit);
        return field;
    };
    m_name = addField("auth:setup.name", "displayName", false);
    m_password = addField("auth:setup.password", "password", true);
    m_confirm = addField("auth:setup.confirm", "confirmPassword", true);

    m_submit = new QPushButton(text("auth:setup.submit"), this);
    m_submit->setObjectName(QStringLiteral("submit"));
    m_submit->setProperty("primary", true);
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &SetupPage::submit);

    auto* note = new QLabel(text("auth:setup.note"), this);
    note->setObjectName(QStringLiteral("footnote"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);

    content()->addSpacing(8);
    content()->addWidget(m_submit);
    content()->addSpacing(10);
    content()->addWidget(note);
    // The proxy is set before focusing, so focus given to the page later also lands in the name
    // field.
    setFocusProxy(m_name);
    m_name->setFocus();
}

QString SetupPage::validationError() const
{
    // Only the name is trimmed. The passwords are compared exactly as typed, so leading or
    // trailing spaces count toward length and matching.
    if (m_name->text().trimmed().isEmpty())
        return text("auth:setup.nameRequired");
    if (m_password->text().isEmpty())
        return text("auth:setup.passwordRequired");
    if (m_password->text().size() < kMinimumPasswordLength)
        return text("auth:setup.passwordTooShort");
    // The mismatch check comes last, so an empty or short password is reported even when the
    // confirmation also differs.
    if (m_password->text() != m_confirm->text())
        return text("auth:setup.mismatch");
    return {};
}

void SetupPage::setBusy(bool busy)
{
    // The button's enabled state doubles as the busy flag that submit tests. The fields go
    // read-only rather than disabled, so their text stays as typed while the request runs.
    m_submit->setEnabled(!busy);
    for (QLineEdit* field : {m_name, m_password, m_confirm})
        field->setReadOnly(busy);
    m_submit->setText(text(busy ? "auth:setup.submitting" : "auth:setup.submit"));
}

void SetupPage::submit()
{
    // Enter in a field still calls submit while a request is pending. This guard stops a second
    // sign-up then, because only setBusy(true) disables the button.
    if (!m_submit->isEnabled())
        return;
    const QString problem = validationError();
    // Called before the early return, so a valid form passes an empty string and any earlier
    // message is replaced before the request.
    showError(problem);
    if (!problem.isEmpty())
        return;
    setBusy(true);
    // The first argument is passed as an empty string, and the name is trimmed as in validation.
    // The continuation clears busy before either branch, so the form can be used again after a
    // failure.
    m_auth.signUp(QString(), m_password->text(), m_name->text().trimmed())
        .then(this, [this](const core::Status& status) {
            setBusy(false);
            if (!status) {
                showError(status.message());
                return;
            }
            // Emitted only after the form has left the busy state.
            Q_EMIT accountCreated();
        });
}

} // namespace ui::auth

/*
 * Builds the password-change form as a "change" button plus a hidden panel of password fields, an
 * optional six-digit code row, an error label and submit and cancel buttons. open swaps the button
 * for the panel, and close clears every field, hides the error and swaps back. submit runs the
 * static problem check and shows the first failure, or else disables the buttons through setBusy
 * and hands the typed values to the account store. The store's asynchronous answer re-enables the
 * form, reports through a toast or the error label, and emits finished. setCodeAsked decides both
 * whether the code row shows and whether problem demands a code.
 */
#include "password_form.h"

#include "core/i18n/catalog.h"
#include "core/identity/auth_store.h"
#include "settings_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ui::settings {

namespace {

Q_LOGGING_CATEGORY(lcPasswordForm, "korvane.settings.password")

constexpr int kMinimumLength = 8;

// Creates a masked line edit owned by parent; the object name lets styles and lookups find it.
QLineEdit* passwordField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setEchoMode(QLineEdit::Password);
    return field;
}

// The buddy link lets the label's mnemonic move focus to the field it names.
QLabel* fieldLabel(const QString& label, QWidget* buddy, QWidget* parent)
{
    auto* title = new QLabel(label, parent);
    title->setObjectName(QStringLiteral("fieldLabel"));
    title->setBuddy(buddy);
    return title;
}

} // namespace

// Checks run in a fixed order and return at the first failure, so an empty current password is
// reported even when the new ones also mismatch. Example: current "old", next "abc", confirm "abc"
// passes the first two checks and fails on length, since 3 is below 8. Only next is measured,
// because by then it equals confirm.
QString PasswordForm::problem(const QString& current, const QString& next, const QString& confirm,
                              bool codeAsked, const QString& code)
{
    if (current.isEmpty())
        return text("settings:profile.password.currentRequired");
    if (next != confirm)
        return text("settings:profile.password.mismatch");
    if (next.size() < kMinimumLength)
        return text("settings:profile.password.tooShort");
    // Static so the pattern is built once; it is anchored, so "12345" or "1234567" fail, and
    // submit trims the code before checking.
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    // The code is checked only when one was asked for; otherwise whatever sits in the field is
    // ignored.
    if (codeAsked && !sixDigits.match(code).hasMatch())
        return text("settings:profile.password.codeRequired");
    return {};
}

PasswordForm::PasswordForm(shell::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("passwordForm"));
    m_change = new QPushButton(text("settings:profile.password.change"), this);
    m_change->setObjectName(QStringLiteral("changePassword"));
    connect(m_change, &QPushButton::clicked, this, &PasswordForm::open);

    m_fields = new QWidget(this);
    m_current = passwordField("currentPassword", m_fields);
    m_new = passwordField("newPassword", m_fields);
    m_confirm = passwordField("confirmPassword", m_fields);
    m_codeRow = new QWidget(m_fields);
    m_code = new QLineEdit(m_codeRow);
    m_code->setObjectName(QStringLiteral("verificationCode"));
    // Six characters at most, to match the check; the digits hint does not stop letters, which
    // problem then rejects.
    m_code->setMaxLength(6);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* codeHint = new QLabel(text("settings:profile.password.codeHint"), m_codeRow);
    codeHint->setObjectName(QStringLiteral("footnote"));
    codeHint->setWordWrap(true);
    auto* codeColumn = new QVBoxLayout(m_codeRow);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(4);
    codeColumn->addWidget(fieldLabel(text("settings:profile.password.code"), m_code, m_codeRow));
    codeColumn->addWidget(m_code);
    codeColumn->addWidget(codeHint);
    // Stays hidden until setCodeAsked(true).
    m_codeRow->hide();

    m_error = new QLabel(m_fields);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_submit = new QPushButton(text("settings:profile.password.submit"), m_fields);
    m_submit->setObjectName(QStringLiteral("updatePassword"));
    m_submit->setProperty("primary", true);
    m_cancel = new QPushButton(text("settings:profile.password.cancel"), m_fields);
    m_cancel->setObjectName(QStringLiteral("cancelPassword"));
    connect(m_submit, &QPushButton::clicked, this, &PasswordForm::submit);
    connect(m_cancel, &QPushButton::clicked, this, &PasswordForm::close);
    // Enter in any field submits, and any edit hides a stale error message.
    for (QLineEdit* field : {m_current, m_new, m_confirm, m_code}) {
        connect(field, &QLineEdit::returnPressed, this, &PasswordForm::submit);
        connect(field, &QLineEdit::textEdited, m_error, &QWidget::hide);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_submit);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto* fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    fields->addWidget(fieldLabel(text("settings:profile.password.current"), m_current, m_fields));
    fields->addWidget(m_current);
    fields->addWidget(fieldLabel(text("settings:profile.password.new"), m_new, m_fields));
    fields->addWidget(m_new);
    fields->addWidget(fieldLabel(text("settings:profile.password.confirm"), m_confirm, m_fields));
    fields->addWidget(m_confirm);
    fields->addWidget(m_codeRow);
    fields->addWidget(m_error);
    fields->addSpacing(8);
    fields->addLayout(buttons);
    m_fields->setMaximumWidth(420);
    // The panel starts collapsed; isOpen reads its hidden state.
    m_fields->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_change, 0, Qt::AlignLeft);
    layout->addWidget(m_fields);
}

bool PasswordForm::isOpen() const
{
    // isHidden rather than isVisible, so the form counts as open even while the page itself is not
    // on screen.
    return !m_fields->isHidden();
}

void PasswordForm::open()
{
    m_change->hide();
    m_fields->show();
    m_current->setFocus();
}

void PasswordForm::close()
{
    // Clearing here means a reopened form never shows earlier passwords or code.
    for (QLineEdit* field : {m_current, m_new, m_confirm, m_code})
        field->clear();
    m_error->hide();
    m_fields->hide();
    m_change->show();
    m_change->setFocus();
}

void PasswordForm::setCodeAsked(bool asked)
{
    m_codeAsked = asked;
    m_codeRow->setVisible(asked);
}

void PasswordForm::showError(const QString& message)
{
    m_error->setText(message);
    m_error->show();
}

// Both buttons are disabled during a request, and submit refuses while the submit button is
// disabled, so Enter cannot start a second request.
void PasswordForm::setBusy(bool busy)
{
    m_submit->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_submit->setText(text(busy ? "settings:profile.password.updating" : "settings:profile.password.submit"));
}

bool PasswordForm::submit()
{
    // Stops Enter or direct calls while the form is closed or a request is running.
    if (!isOpen() || !m_submit->isEnabled())
        return false;
    const QString problem = PasswordForm::problem(m_current->text(), m_new->text(), m_confirm->text(),
                                                  m_codeAsked, m_code->text().trimmed());
    if (!problem.isEmpty()) {
        showError(problem);
        return false;
    }
    m_error->hide();
    setBusy(true);
    // The guarded pointer lets the callback detect that the form was destroyed before the answer
    // arrived.
    const QPointer<PasswordForm> self(this);
    m_context.auth
        .updatePassword(m_current->text(), m_new->text(), m_codeAsked ? m_code->text().trimmed() : QString())
        .then(this, [self](const core::Status& changed) {
            if (!self)
                return;
            self->setBusy(false);
            // A Status converts to true on success.
            if (changed) {
                self->m_context.toasts.show(text("settings:profile.password.updated"),
                                            shell::ToastOverlay::Kind::Success);
                self->close();
            } else if (changed.error().is(core::ErrorCode::Refused)) {
                self->showError(changed.message());
            } else {
                qCWarning(lcPasswordForm) << "Password not changed:" << changed.message();
                self->showError(text("settings:profile.password.failed"));
                self->m_context.toasts.showError(text("settings:profile.password.failed"));
            }
            // On success this is emitted after close, so listeners see an already reset form.
            Q_EMIT self->finished(changed.ok());
        });
    return true;
}

} // namespace ui::settings

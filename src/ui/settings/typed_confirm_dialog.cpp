/*
 * Builds a modal question whose confirm button stays disabled until the person types the catalog's
 * confirm word, ignoring case and surrounding spaces. The static ask builds one on the stack, runs
 * it, and returns whether it was accepted.
 */
#include "typed_confirm_dialog.h"

#include "core/i18n/catalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::settings {

TypedConfirmDialog::TypedConfirmDialog(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("typedConfirmDialog"));
    setWindowTitle(title);
    setModal(true);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("cardTitle"));
    auto* body = new QLabel(message, this);
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    // The word comes from the catalog, so the check follows the active language, and the
    // placeholder shows the person exactly what to type.
    const QString word = core::i18n::text(QStringLiteral("settings:backup.danger.confirmWord"));
    auto* prompt = new QLabel(core::i18n::text(QStringLiteral("settings:backup.danger.typeDelete")), this);
    prompt->setObjectName(QStringLiteral("fieldLabel"));
    m_word = new QLineEdit(this);
    m_word->setPlaceholderText(word);
    prompt->setBuddy(m_word);

    auto* cancel = new QPushButton(core::i18n::text(QStringLiteral("common:actions.cancel")), this);
    // The confirm button repeats the title as its label, so it names the action being confirmed.
    m_confirm = new QPushButton(title, this);
    m_confirm->setProperty("destructive", true);
    m_confirm->setEnabled(false);
    // Confirm is the dialog's default button and Cancel never becomes one, so Enter goes to
    // confirm, and only once it is enabled.
    m_confirm->setAutoDefault(true);
    m_confirm->setDefault(true);
    cancel->setAutoDefault(false);
    connect(m_word, &QLineEdit::textChanged, this, [this, word](const QString& typed) {
        // Trimmed and compared without case: "  DELETE " enables the button when the word is
        // "delete", but "deleted" leaves it disabled.
        m_confirm->setEnabled(typed.trimmed().compare(word, Qt::CaseInsensitive) == 0);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addWidget(prompt);
    layout->addWidget(m_word);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    m_word->setFocus();
}

bool TypedConfirmDialog::ask(QWidget* parent, const QString& title, const QString& message)
{
    TypedConfirmDialog dialog(title, message, parent);
    // exec runs its own event loop until the dialog closes; Esc or Cancel rejects it, so ask
    // returns false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui::settings

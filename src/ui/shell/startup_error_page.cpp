#include "startup_error_page.h"

#include "centred_card.h"
#include "core/i18n/catalog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::shell {

StartupErrorPage::StartupErrorPage(const QString& message, bool signedIn, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startupError"));
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    card->setFixedWidth(520);

    auto* title = new QLabel(core::i18n::text(QStringLiteral("layout:startupError.title")), card);
    title->setObjectName(QStringLiteral("pageTitle"));
    const QString shown =
        message.isEmpty() ? core::i18n::text(QStringLiteral("layout:startupError.unknown")) : message;
    m_message = new QLabel(shown, card);
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* tryAgain = new QPushButton(core::i18n::text(QStringLiteral("layout:startupError.tryAgain")), card);
    tryAgain->setObjectName(QStringLiteral("tryAgain"));
    tryAgain->setProperty("primary", true);
    tryAgain->setDefault(true);
    connect(tryAgain, &QPushButton::clicked, this, &StartupErrorPage::tryAgainRequested);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (signedIn) {
        auto* signOut =
            new QPushButton(core::i18n::text(QStringLiteral("layout:startupError.signOut")), card);
        signOut->setObjectName(QStringLiteral("signOut"));
        connect(signOut, &QPushButton::clicked, this, &StartupErrorPage::signOutRequested);
        buttons->addWidget(signOut);
    }
    buttons->addWidget(tryAgain);

    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(28, 24, 28, 24);
    inner->setSpacing(12);
    inner->addWidget(title);
    inner->addWidget(m_message);
    inner->addSpacing(8);
    inner->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    ui::shell::addCentred(outer, card);
    outer->addStretch(2);
    tryAgain->setFocus();
}

QString StartupErrorPage::message() const
{
    return m_message->text();
}

} // namespace ui::shell

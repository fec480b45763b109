/*
 * Builds centred message pages: stretches of 2 above and 3 below set the block a little above the
 * middle, and addAction fills a button row between two stretches, making the first button the
 * primary, default one and the page's focus proxy. Three factories assemble the not-found,
 * coming-soon and error pages from catalog texts.
 */
#include "message_page.h"

#include "core/i18n/catalog.h"
#include "shell_text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::shell {

MessagePage::MessagePage(const QString& objectName, const QString& code, const QString& title,
                         const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->addStretch(2);
    // With no code the big label is left out, so the title heads the block.
    if (!code.isEmpty()) {
        auto* codeLabel = new QLabel(code, this);
        codeLabel->setObjectName(QStringLiteral("bigCode"));
        codeLabel->setAlignment(Qt::AlignCenter);
        m_layout->addWidget(codeLabel);
    }
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    auto* messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("pageSubtitle"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    // Selectable by mouse so the message text can be copied.
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_layout->addWidget(titleLabel);
    m_layout->addWidget(messageLabel);
    m_layout->addSpacing(16);
    m_actions = new QHBoxLayout;
    m_actions->addStretch(1);
    // Two stretches with nothing between yet: addAction inserts before the last one, keeping the
    // buttons centred.
    m_actions->addStretch(1);
    m_layout->addLayout(m_actions);
    m_layout->addStretch(3);
}

QPushButton* MessagePage::addAction(const QString& name, const QString& label)
{
    auto* button = new QPushButton(label, this);
    button->setObjectName(name);
    // The row holds just its two stretches until a button arrives, so a count of 2 marks the
    // first; the second addAction sees 3 and gets no primary flag.
    const bool first = m_actions->count() == 2;
    if (first) {
        button->setProperty("primary", true);
        button->setDefault(true);
        setFocusProxy(button);
    }
    // Inserting at count() - 1 places each button after the earlier ones and before the trailing
    // stretch.
    m_actions->insertWidget(m_actions->count() - 1, button);
    return button;
}

MessagePage* makeNotFoundPage(QWidget* parent)
{
    auto* page = new MessagePage(QStringLiteral("notFound"), text("layout:notFound.code"),
                                 text("layout:notFound.title"), text("layout:notFound.message"), parent);
    page->addAction(QStringLiteral("home"), text("layout:notFound.home"));
    return page;
}

MessagePage* makeComingPage(const QString& name, QWidget* parent)
{
    // The title is looked up with the screen's name substituted for its name placeholder.
    auto* page = new MessagePage(
        QStringLiteral("comingSoon"), QString(),
        core::i18n::text(QStringLiteral("layout:coming.title"), {{QStringLiteral("name"), name}}),
        text("layout:coming.message"), parent);
    page->addAction(QStringLiteral("home"), text("layout:coming.home"));
    return page;
}

MessagePage* makeScreenErrorPage(const QString& message, QWidget* parent)
{
    auto* page = new MessagePage(QStringLiteral("screenError"), QString(), text("layout:error.title"),
                                 message, parent);
    // Try Again is added first, so it becomes the default, focused button ahead of Back.
    page->addAction(QStringLiteral("tryAgain"), text("layout:error.tryAgain"));
    page->addAction(QStringLiteral("back"), text("layout:error.back"));
    return page;
}

} // namespace ui::shell

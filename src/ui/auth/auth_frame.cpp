/*
 * Builds the shared frame of the sign-in and set-up pages. A centred card holds the word mark,
 * title, subtitle, a hidden error box and an empty layout that subclasses fill through content().
 * showError() and errorText() are the only parts that change after construction.
 */
#include "auth_frame.h"

#include "ui/shell/brand.h"
#include "ui/shell/centred_card.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::auth {

AuthFrame::AuthFrame(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authPage"));
    // Lets a style sheet paint the background of this plain QWidget.
    setAttribute(Qt::WA_StyledBackground);

    QFrame* card = ui::shell::raisedCard(this, 400);

    auto* wordMark = new QLabel(ui::brand::wordMark(), card);
    wordMark->setObjectName(QStringLiteral("wordMark"));
    wordMark->setAlignment(Qt::AlignCenter);
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    auto* subtitleLabel = new QLabel(subtitle, card);
    subtitleLabel->setObjectName(QStringLiteral("pageSubtitle"));
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setWordWrap(true);

    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("errorBox"));
    m_error->setWordWrap(true);
    // Hidden until showError() gets a non-empty message.
    m_error->hide();

    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(32, 28, 32, 28);
    inner->setSpacing(6);
    inner->addWidget(wordMark);
    inner->addSpacing(6);
    inner->addWidget(titleLabel);
    inner->addWidget(subtitleLabel);
    inner->addSpacing(14);
    inner->addWidget(m_error);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    // Fields that a subclass adds land below the error box.
    inner->addLayout(m_content);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // Equal stretches above and below keep the card vertically centred.
    outer->addStretch(1);
    ui::shell::addCentred(outer, card);
    outer->addStretch(1);
}

void AuthFrame::showError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString AuthFrame::errorText() const
{
    // A hidden box reads as no error, even if it still holds an old message.
    return m_error->isVisible() ? m_error->text() : QString();
}

} // namespace ui::auth

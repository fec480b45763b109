/*
 * Builds the home screen shown after sign-in: a fixed-width card that names the user above a
 * placeholder note, placed above the vertical middle of the screen.
 */
#include "signed_in_home.h"

#include "centred_card.h"
#include "core/i18n/catalog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui::shell {

SignedInHome::SignedInHome(const QString& userName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signedInHome"));
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    card->setFixedWidth(480);

    auto* who = new QLabel(
        core::i18n::text(QStringLiteral("layout:home.signedInAs"), {{QStringLiteral("name"), userName}}),
        card);
    who->setObjectName(QStringLiteral("pageTitle"));
    who->setWordWrap(true);
    auto* note = new QLabel(core::i18n::text(QStringLiteral("layout:home.placeholder")), card);
    note->setObjectName(QStringLiteral("pageSubtitle"));
    note->setWordWrap(true);

    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(28, 24, 28, 24);
    inner->setSpacing(10);
    inner->addWidget(who);
    inner->addWidget(note);

    auto* outer = new QVBoxLayout(this);
    // Stretch 1 above and 2 below puts the card one third of the spare height down.
    outer->addStretch(1);
    ui::shell::addCentred(outer, card);
    outer->addStretch(2);
}

} // namespace ui::shell

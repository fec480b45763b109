/*
 * Helpers for raised cards on pages: one centres a widget between two equal stretches in a page
 * layout, the other makes a fixed-width framed card with a soft drop shadow.
 */
#include "centred_card.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGraphicsDropShadowEffect>

namespace ui::shell {

void addCentred(QBoxLayout* pageLayout, QWidget* card)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card);
    row->addStretch(1);
    pageLayout->addLayout(row);
}

QFrame* raisedCard(QWidget* parent, int width)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card"));
    card->setFixedWidth(width);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 6);
    // The alpha of 40 out of 255 keeps the dark shadow faint.
    shadow->setColor(QColor(15, 23, 42, 40));
    card->setGraphicsEffect(shadow);
    return card;
}

} // namespace ui::shell

#include "centred_card.h"

#include <QBoxLayout>

namespace ui::shell {

void addCentred(QBoxLayout* pageLayout, QWidget* card)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card);
    row->addStretch(1);
    pageLayout->addLayout(row);
}

} // namespace ui::shell

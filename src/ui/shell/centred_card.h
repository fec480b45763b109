#pragma once

class QBoxLayout;
class QWidget;

namespace ui::shell {

// Adds `card` to a page's vertical layout centred across its width. Side stretches rather than an
// alignment flag, so that wrapped texts inside the card get their full height.
void addCentred(QBoxLayout* pageLayout, QWidget* card);

} // namespace ui::shell

#pragma once

class QBoxLayout;
class QFrame;
class QWidget;

namespace ui::shell {

// Adds `card` to a page's vertical layout centred across its width. Side stretches rather than an
// alignment flag, so that wrapped texts inside the card get their full height.
void addCentred(QBoxLayout* pageLayout, QWidget* card);

// A card of the given width that stands off the page with a soft shadow (sign-in, set-up).
QFrame* raisedCard(QWidget* parent, int width);

} // namespace ui::shell

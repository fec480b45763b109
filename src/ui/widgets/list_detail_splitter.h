#pragma once

#include <QSplitter>

namespace ui::widgets {

// A list and its detail panel: side by side where the splitter is at least `sideBySideWidth` wide, the
// detail under the list on a small window (an 800 x 600 screen), so neither is squeezed into a sliver.
// Children cannot be collapsed to nothing. Until the user drags the handle, the two share the room by
// their stretch factors (1 : 1 unless the page sets others), however wide the detail's content would like
// to be.
class ListDetailSplitter : public QSplitter
{
    Q_OBJECT

public:
    ListDetailSplitter(QWidget* list, QWidget* detail, QWidget* parent = nullptr, int sideBySideWidth = 900);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_sideBySideWidth;
    bool m_dragged = false;
};

} // namespace ui::widgets

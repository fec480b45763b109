#pragma once

#include <QScrollBar>

namespace ui::widgets {

// A scroll bar drawn as a flat track with a square-cornered handle, both plain fills in colours taken from
// the palette (the handle is the text colour faded into the base). Where it sits, how it scrolls and what
// a click or a drag does stay the style's (and the style sheet's): only the drawing is its own.
//
// It exists for views that grow on every keystroke, like a sale's lines: the style's own scroll bar is
// repainted each time the range grows and costs more to draw than the row that was added.
class FlatScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit FlatScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect handleRect() const;

    bool m_overHandle = false; // the pointer is over the handle
};

} // namespace ui::widgets

#pragma once

#include <QLabel>

namespace ui::widgets {

// A one-line plain-text label that never wraps and never forces its layout wider than an ellipsis:
// when the room is too small it draws the start of its text followed by "…". While the text is cut
// short and no tooltip was set, hovering shows the whole text. Size hint: the whole text on one line.
// A short form, when set (a compact amount, "$3.3K" for "$3,334.28"), is drawn instead of a cut text
// while the whole does not fit; it is cut in its turn only when even it does not fit.
// Styled like any QLabel (colour, font, padding, border from the style sheet).
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the current width: the whole text, else the short form, else the start of
    // either and an ellipsis.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    void setShortText(const QString& text);
    QString shortText() const { return m_shortText; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int availableWidth() const;

    QString m_shortText;
};

} // namespace ui::widgets

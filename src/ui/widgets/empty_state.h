#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui::widgets {

// What a list or panel shows when it has nothing to show: a picture, a title, a line of text and an
// optional action ("Create invoice"), centred in the space it is given. The picture is a drawn tray
// unless the screen sets an icon or a glyph (a character or two shown large); the tray and the glyph
// take the text colour of "emptyStateIcon", so they follow the theme. The text wraps; the button is hidden
// until an action is set. Given less height than it needs (a short list), it leaves out the picture, then
// the line of text, then the room above and below, then the title, rather than letting its parts overlap
// or squeezing the button: the action always stays, whole.
//
// Style sheet: the widget is "emptyState"; its parts "emptyStateIcon" (a round badge behind the
// picture), "emptyStateTitle", "emptyStateText" and "emptyStateAction" (with "primary" true).
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyState(const QString& title, const QString& text = QString(), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setText(const QString& text);
    QString text() const;

    // Shows `icon` as the picture.
    void setIcon(const QIcon& icon);
    // Shows `glyph` (an emoji, a symbol) as the picture.
    void setGlyph(const QString& glyph);

    // Shows the action button with `text`; an empty text hides it. Pressing it emits actionTriggered().
    void setAction(const QString& text);
    QString actionText() const;
    QPushButton* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePicture();
    void fitToHeight();
    int neededHeight() const;

    QLabel* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_action = nullptr;
    QVBoxLayout* m_outer = nullptr;
    QVBoxLayout* m_column = nullptr;
    QIcon m_icon;
    QString m_glyph;
};

} // namespace ui::widgets

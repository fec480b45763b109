#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace ui::widgets {

// The top of a screen: a title, a one-line description under it, and the screen's actions (buttons,
// a range switch, a search box) on the right, in the order they are added. The description is hidden
// while empty. When the window is narrow the title and description are cut with an ellipsis before
// the actions are squeezed.
//
// Style sheet: the header is "pageHeader"; its labels "pageTitle" and "pageSubtitle"; the actions sit in
// "pageHeaderActions". Buttons made by addButton carry "primary" (true for the main action).
class PageHeader : public QWidget
{
    Q_OBJECT

public:
    explicit PageHeader(const QString& title, const QString& description = QString(),
                        QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setDescription(const QString& description);
    QString description() const;

    // Adds a widget to the right end of the actions; the header becomes its parent.
    void addActionWidget(QWidget* widget);

    // Adds a button with `text`; the primary one is the screen's main action (styled in the brand
    // colour). The header owns the button; connect to its clicked signal.
    QPushButton* addButton(const QString& text, bool primary = false);

private:
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QHBoxLayout* m_actions = nullptr;
};

} // namespace ui::widgets

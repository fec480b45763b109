#pragma once

#include <QFrame>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace ui::settings {

// One card of a settings screen: a title, an optional line under it, and a body in which fields stand in
// two columns, each with its label above and an optional hint below. Widgets added with addWidget() span
// the whole width. Each label is the buddy of its field, so screen readers name the field after it.
// Drop-down lists in fields are sized to the column, not to their longest choice.
// Without a title it is a bare grid of fields ("settingsFields", no card, no margins) to place inside a
// card, for a group of fields that is shown or hidden together.
//
// Style sheet: the card is "card"; its title "cardTitle", its line "pageSubtitle", the labels
// "fieldLabel" and the hints "footnote".
class SettingsSection : public QFrame
{
    Q_OBJECT

public:
    explicit SettingsSection(const QString& title, const QString& description = QString(),
                             QWidget* parent = nullptr);

    // Places a labelled field in the next free column; a wide one takes a row of its own. Returns the
    // label.
    QLabel* addField(const QString& label, QWidget* field, const QString& hint = QString(),
                     bool wide = false);

    // Adds a widget across both columns, below what is there.
    void addWidget(QWidget* widget);

private:
    QGridLayout* m_grid = nullptr;
    int m_row = 0;
    int m_column = 0;
};

} // namespace ui::settings

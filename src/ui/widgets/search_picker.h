#pragma once

#include "host/result_row.h"

#include <QLineEdit>

class QListWidget;
class QTimer;

namespace core::data {
class Adapter;
}

namespace ui::widgets {

// A line edit that finds records as the person types and lets them choose one by keyboard: the matches
// show in a list under the field (Down and Up move, Enter chooses, Esc closes the list, a click chooses).
// Subclasses say how text becomes matches and how a match is written. Enter with no list open asks
// exactMatch() first, so a code typed by a keyboard-wedge scanner (characters, then Enter) chooses its
// record at once. Choosing emits chosen(row) and shows the row's label (or empties the field, see below).
class SearchPicker : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchPicker(core::data::Adapter& adapter, QWidget* parent = nullptr);
    ~SearchPicker() override;

    // The record chosen last (an empty Row before any).
    const host::Row& current() const { return m_current; }
    // Shows a record as chosen without emitting chosen().
    void setCurrent(const host::Row& row);
    // Clears the text and the choice.
    void clearChoice();
    // After a choice the field is emptied instead of showing the label (for adding lines one after another).
    void setEmptiesAfterChoice(bool empty) { m_emptyAfterChoice = empty; }

    // The visible list of matches (for tests and styling); null before the first search.
    QListWidget* popup() const { return m_popup; }
    // Runs the search for the current text now (otherwise it runs 150 ms after the last keystroke).
    void searchNow();

Q_SIGNALS:
    void chosen(const host::Row& row);

protected:
    core::data::Adapter& adapter() const { return m_adapter; }
    // The matches of a text.
    virtual host::Rows search(const QString& text) const = 0;
    // The record a whole typed text names exactly (a scanned code), if any.
    virtual std::optional<host::Row> exactMatch(const QString& text) const;
    // How a match reads in the list, and in the field once chosen.
    virtual QString label(const host::Row& row) const = 0;
    virtual QString detail(const host::Row& row) const;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showMatches();
    void choose(const host::Row& row);
    void placePopup();

    core::data::Adapter& m_adapter;
    QListWidget* m_popup = nullptr;
    QTimer* m_debounce = nullptr;
    host::Rows m_matches;
    host::Row m_current;
    bool m_emptyAfterChoice = false;
    bool m_settingText = false;
};

} // namespace ui::widgets

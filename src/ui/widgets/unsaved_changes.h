#pragma once

#include <QDialog>

class QPushButton;

namespace ui::widgets {

// A screen that collects edits before a Save implements this next to QWidget, and the shell asks before
// anything takes the screen away (another page, Reload, signing out, closing the window): "Save",
// "Discard" or "Cancel". Screens that save every control at once need nothing.
class UnsavedChanges
{
public:
    virtual ~UnsavedChanges() = default;

    // Whether the screen holds edits that leaving would lose.
    virtual bool hasUnsavedChanges() const = 0;

    // Saves them as the screen's own Save would. False when they could not be saved: the screen shows
    // why (at the field or as a toast) and the person stays on it.
    virtual bool saveUnsavedChanges() = 0;
};

// The question before leaving a screen with unsaved edits: a title, one line, and the buttons
// "Save" (the default), "Discard" and "Cancel". Esc and closing the window mean Cancel.
//
// Style sheet: the dialog is "unsavedChangesDialog"; its buttons "unsavedSave", "unsavedDiscard" and
// "unsavedCancel".
class UnsavedChangesDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Answer { Save, Discard, Cancel };

    explicit UnsavedChangesDialog(QWidget* parent = nullptr);

    Answer answer() const { return m_answer; }

    QPushButton* saveButton() const { return m_save; }
    QPushButton* discardButton() const { return m_discard; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    Answer m_answer = Answer::Cancel;
    QPushButton* m_save = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Whether `screen` may be left now: true when it has no unsaved edits (or is not an UnsavedChanges),
// when the person discards them, or when they chose Save and the save succeeded. Asks and waits.
bool mayLeave(QWidget* screen);

} // namespace ui::widgets

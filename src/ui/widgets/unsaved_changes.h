#pragma once

#include <QDialog>

class QAbstractButton;
class QPushButton;

namespace ui::widgets {

// A screen or form that collects edits before a Save implements this next to QWidget or QDialog, and is
// asked before anything takes it away: the shell asks for a page (another page, Reload, signing out,
// closing the window), a form dialog asks in its reject() (Esc, Cancel, the window's close button) through
// mayReject(). "Save", "Discard" or "Cancel". Screens that save every control at once need nothing.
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

// For a form dialog's reject(): whether it may close as cancelled now. True when it holds no unsaved edits
// or the person chose Discard; false when they chose Cancel (they stay), and when they chose Save (its save
// has closed the form as saved, or shows why it could not and the form stays).
//     void MyForm::reject() { if (widgets::mayReject(this)) QDialog::reject(); }
bool mayReject(QDialog* form);

// Holds a form dialog that does not implement UnsavedChanges itself to the same rule, in one call once its
// inputs exist: what they hold when the form is shown is "as filled", and from then on mayReject() in its
// reject() asks whenever they hold something else. "Save" in the question clicks `save`, the form's own
// save button, so it saves (and closes) exactly as that button does, or shows why it cannot.
//     MyForm::MyForm(...) { ...; widgets::askBeforeDiscarding(this, saveButton); }
//     void MyForm::reject() { if (widgets::mayReject(this)) QDialog::reject(); }
void askBeforeDiscarding(QDialog* form, QAbstractButton* save);

// What a person has put into a form: the text of every line, text and number field, the choice of every
// drop-down, the state of every check box and radio button, and the cells of every table under `form`.
// A form keeps the one taken when it was filled; a different one now means unsaved edits.
QString inputSnapshot(const QWidget* form);

} // namespace ui::widgets

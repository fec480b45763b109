#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui::widgets {

// A modal question before an action: a title, a message, an optional second line, and two buttons,
// cancel and confirm. Enter presses the focused button: confirm for an ordinary question, cancel for a
// destructive one (deleting, voiding), which also shows a warning mark and a red confirm button that has
// to be chosen on purpose (click, Tab then Enter, or Space). Esc cancels, as does closing the window.
// The wording of the confirm button is the screen's ("Delete") or else "Confirm".
//
// Style sheet: the dialog is "confirmDialog" with the property "destructive"; its parts are
// "confirmIcon", "confirmTitle", "confirmMessage", "confirmDetail", "confirmCancel" and "confirmAccept";
// the confirm button carries "primary" (ordinary question) or "destructive" (both as true/false).
class ConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Normal, Destructive };

    struct Options
    {
        QString title = {};
        QString message = {};
        QString detail = {};      // a second, quieter line; hidden when empty
        QString confirmText = {}; // empty: the catalog's "Confirm"
        QString cancelText = {};  // empty: the catalog's "Cancel"
        Kind kind = Kind::Normal;
    };

    explicit ConfirmDialog(const Options& options, QWidget* parent = nullptr);

    // Asks and waits: true when the person confirmed, false when they cancelled or closed the dialog.
    static bool ask(QWidget* parent, const Options& options);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ui::widgets

#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ui::settings {

// A question before an action that cannot be undone, confirmed only after the person types the word
// "delete" (in any case). Esc cancels; Enter confirms once the word is typed.
//
// Style sheet: the dialog is "typedConfirmDialog"; the confirm button carries "destructive".
class TypedConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    TypedConfirmDialog(const QString& title, const QString& message, QWidget* parent = nullptr);

    static bool ask(QWidget* parent, const QString& title, const QString& message);

    QLineEdit* wordEdit() const { return m_word; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QLineEdit* m_word = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace ui::settings

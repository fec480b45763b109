#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// "Add New Category": a required name and an optional description; Enter saves. The new category's id is
// in savedId() once accepted.
class CategoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CategoryDialog(shell::AppContext& context, QWidget* parent = nullptr);

    QString savedId() const { return m_savedId; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* errorLabel() const { return m_error; }

    // Closed with a name or description typed (Esc, Cancel), it asks first whether to save them.
    void reject() override;

private:
    void save();

    shell::AppContext& m_context;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    QLabel* m_error = nullptr;
    QString m_savedId;
};

} // namespace ui::inventory

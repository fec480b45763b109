#pragma once

#include "core/result.h"
#include "core/settings/own_field.h"
#include "core/settings/own_field_definitions.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui::settings {

// Adds or edits one of the business's own fields: name, kind (fixed once the field exists), the options
// of a choice (one per line), its state on the item form, and whether items are searched by it and
// documents print it. Save hands the input to `submit`; on a refusal the dialog stays open and shows the
// reason above its buttons (the caller may also show it), success closes it. Enter saves (outside the
// options box), Esc cancels.
class OwnFieldDialog : public QDialog
{
    Q_OBJECT

public:
    using Submit = std::function<core::Status(const core::settings::OwnFieldInput&)>;

    OwnFieldDialog(const std::optional<core::settings::OwnField>& editing, Submit submit,
                   QWidget* parent = nullptr);

    core::settings::OwnFieldInput input() const;

    QLineEdit* nameField() const { return m_name; }
    QComboBox* kindBox() const { return m_kind; }
    QPlainTextEdit* optionsField() const { return m_options; }
    QComboBox* stateBox() const { return m_state; }
    QCheckBox* searchBox() const { return m_search; }
    QCheckBox* printBox() const { return m_print; }
    QPushButton* saveButton() const { return m_save; }
    // The reason the last Save was refused; empty while there is none.
    QString errorText() const;

    // Closed with anything typed or chosen (Esc, Cancel), it asks first whether to save them.
    void reject() override;

private:
    void updateForKind();
    void save();

    Submit m_submit;
    QLabel* m_error = nullptr; // why the last Save was refused
    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QLabel* m_optionsLabel = nullptr;
    QPlainTextEdit* m_options = nullptr;
    QComboBox* m_state = nullptr;
    QCheckBox* m_search = nullptr;
    QCheckBox* m_print = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::settings

#pragma once

#include <QComboBox>

namespace ui::shell {
struct AppContext;
}

namespace ui::settings {

// The "Language" row's picker: the 25 interface languages by their native names, the current one
// chosen. Choosing one switches the interface at once, on this device only (ui::shell::switchLanguage).
//
// Style sheet: object name "languagePicker".
class LanguagePicker : public QComboBox
{
    Q_OBJECT

public:
    explicit LanguagePicker(shell::AppContext& context, QWidget* parent = nullptr);

    // Switches to the language with `code` as a choice in the list does.
    void choose(const QString& code);

private:
    void showCurrent();

    shell::AppContext& m_context;
};

} // namespace ui::settings

#pragma once

#include "core/settings/user_preferences.h"
#include "ui/widgets/unsaved_changes.h"

#include <QHash>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
}
namespace ui::widgets {
class ToggleSwitch;
}

namespace ui::settings {

// /settings/preferences: what the signed-in user sets for themselves - theme, language, compact mode,
// date and number format, default invoice terms, auto-save and print settings - saved together with
// "Save Preferences" ("Preferences updated successfully" / "Failed to save preferences"). The shell
// applies the saved theme, compact mode and formats everywhere at once.
//
// Two rows belong to this device rather than to the user and apply as soon as they change: the
// interface language and "Right-to-left layout". "Payment Terms Text" has no column of its own and is
// kept on the device as well.
class PreferencesPage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit PreferencesPage(shell::AppContext& context, QWidget* parent = nullptr);

    // The theme button of "light", "dark" or "system".
    QPushButton* themeButton(const QString& theme) const { return m_themes.value(theme); }
    widgets::ToggleSwitch* compactSwitch() const { return m_compact; }
    widgets::ToggleSwitch* rightToLeftSwitch() const { return m_rightToLeft; }
    QComboBox* dateFormatBox() const { return m_dateFormat; }
    QComboBox* decimalSeparatorBox() const { return m_decimalSeparator; }
    QComboBox* thousandsSeparatorBox() const { return m_thousandsSeparator; }
    QComboBox* decimalPlacesBox() const { return m_decimalPlaces; }
    QComboBox* invoiceTermsBox() const { return m_invoiceTerms; }
    QComboBox* paymentTermsBox() const { return m_paymentTerms; }
    widgets::ToggleSwitch* autoSaveSwitch() const { return m_autoSave; }
    QComboBox* paperSizeBox() const { return m_paperSize; }
    widgets::ToggleSwitch* printSwitch(const QString& name) const { return m_print.value(name); }
    QLabel* exampleLabel() const { return m_example; }
    QPushButton* saveButton() const { return m_save; }

    // The whole preference set as the form has it now.
    core::settings::UserPreferences formPreferences() const;

    // Writes the whole set. False (with "Failed to save preferences") when it was not written.
    bool save();

    // A choice changed and not saved (the device rows apply at once and never count).
    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override { return save(); }

    // The device key of the "Payment Terms Text" choice.
    static QString paymentTermsKey();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill(const core::settings::UserPreferences& preferences);
    void showExample();

    shell::AppContext& m_context;
    QString m_userId;
    core::settings::UserPreferences m_loaded;
    QButtonGroup* m_themeGroup = nullptr;
    QHash<QString, QPushButton*> m_themes;
    widgets::ToggleSwitch* m_compact = nullptr;
    widgets::ToggleSwitch* m_rightToLeft = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_decimalSeparator = nullptr;
    QComboBox* m_thousandsSeparator = nullptr;
    QComboBox* m_decimalPlaces = nullptr;
    QComboBox* m_invoiceTerms = nullptr;
    QComboBox* m_paymentTerms = nullptr;
    widgets::ToggleSwitch* m_autoSave = nullptr;
    QComboBox* m_paperSize = nullptr;
    QHash<QString, widgets::ToggleSwitch*> m_print;
    QLabel* m_example = nullptr;
    QLabel* m_loadError = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace ui::settings

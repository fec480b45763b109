#pragma once

#include "core/settings/user_profile.h"
#include "ui/widgets/unsaved_changes.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::shell {
struct AppContext;
}
namespace ui::widgets {
class ToggleSwitch;
}

namespace ui::settings {

class PasswordForm;

// /settings/profile, "User Profile": the signed-in user's names and phone (saved with "Save Changes"),
// the interface language, the password change, the stock alerts they want (owners and managers only;
// "Stock expiring" only while batch tracking is on) and what the account is.
//
// The form starts from the stored profile, or from the account's name when there is none. The alert
// switches are written as soon as they are turned. Leaving with names or phone edited and not saved
// asks first.
class ProfilePage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit ProfilePage(shell::AppContext& context, QWidget* parent = nullptr);

    QLineEdit* firstNameField() const { return m_firstName; }
    QLineEdit* lastNameField() const { return m_lastName; }
    QLineEdit* phoneField() const { return m_phone; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* avatar() const { return m_avatar; }
    QLabel* roleLabel() const { return m_role; }
    PasswordForm* passwordForm() const { return m_password; }
    // The card of the alert switches; null when the member may not choose alerts.
    QWidget* notificationsCard() const { return m_notifications; }
    // The switch of an alert ("stockBelowZero", "stockLow", "stockExpiring"); null when not shown.
    widgets::ToggleSwitch* alertSwitch(const QString& alert) const { return m_alerts.value(alert); }
    QLabel* accountValue(const QString& row) const { return m_account.value(row); }

    // "Save Changes": checks the names and writes names and phone. False when nothing was saved.
    bool save();

    // Names or phone edited and not saved.
    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override { return save(); }

    // The initials shown without a picture: the first letters of the first and last names, or "U".
    static QString initials(const QString& firstName, const QString& lastName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void showAvatar();
    void writeAlert(const QString& alert, bool on);

    shell::AppContext& m_context;
    QString m_userId;
    core::settings::UserProfile m_profile;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_phone = nullptr;
    QLabel* m_firstNameError = nullptr;
    QLabel* m_lastNameError = nullptr;
    QLabel* m_loadError = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_role = nullptr;
    PasswordForm* m_password = nullptr;
    QWidget* m_notifications = nullptr;
    QHash<QString, widgets::ToggleSwitch*> m_alerts;
    QHash<QString, QLabel*> m_account;
};

} // namespace ui::settings

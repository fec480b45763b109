#pragma once

#include "core/settings/user_preferences.h"

#include <QObject>

namespace core::data {
class Adapter;
}
namespace core::identity {
class AuthStore;
class OrganisationContext;
} // namespace core::identity

namespace ui::shell {

class LiveQuery;
class UiState;

// The signed-in user's preferences and the active business's currency and locale, read live, and put
// to work: the screen format (money, numbers, dates) follows them, and so do the theme and compact
// mode once the user has stored preferences ("system" follows the desktop's colour scheme and its
// changes). The theme in use is also kept in the device's interface state, so the next start opens in
// it before anyone signs in.
class DisplaySettings : public QObject
{
    Q_OBJECT

public:
    DisplaySettings(core::data::Adapter& adapter, core::identity::AuthStore& auth,
                    core::identity::OrganisationContext& organisation, UiState& uiState,
                    QObject* parent = nullptr);

    const core::settings::UserPreferences& preferences() const { return m_preferences.preferences; }
    bool hasStoredPreferences() const { return m_preferences.stored; }

    // Reads both records now instead of on the next turn of the event loop (after a screen's own save).
    void refresh();

Q_SIGNALS:
    // The user's stored preferences changed (or another user signed in).
    void preferencesChanged();

private:
    void follow();
    void read();
    void applyAppearance();

    core::identity::AuthStore& m_auth;
    core::identity::OrganisationContext& m_organisation;
    UiState& m_uiState;
    LiveQuery* m_company = nullptr;
    LiveQuery* m_user = nullptr;
    core::settings::StoredPreferences m_preferences;
    QString m_currency;
    QString m_locale;
    bool m_read = false;
    // The look last applied, to apply the style sheet again only when it changes.
    int m_appliedTheme = -1;
    bool m_appliedCompact = false; // as main() applies it before anyone signs in
};

} // namespace ui::shell

/*
 * Keeps the signed-in user's preferences and the active organisation's company settings applied to
 * the screen format and the application's look. Two live queries watch the stored rows. follow
 * points them at the current user and organisation whenever the member or sign-in state changes,
 * and read recomputes the screen format on every change. It reapplies the look and emits
 * preferencesChanged only when the stored preferences differ. A system colour-scheme change is
 * followed only while the stored theme is "system".
 */
#include "display_settings.h"

#include "core/identity/auth_store.h"
#include "core/identity/organisation_context.h"
#include "core/settings/company_settings.h"
#include "live_query.h"
#include "system_colour_scheme.h"
#include "theme.h"
#include "ui/widgets/screen_format.h"
#include "ui_state.h"

#include <QApplication>

namespace ui::shell {

DisplaySettings::DisplaySettings(core::data::Adapter& adapter, core::identity::AuthStore& auth,
                                 core::identity::OrganisationContext& organisation, UiState& uiState,
                                 QObject* parent)
    : QObject(parent), m_auth(auth), m_organisation(organisation), m_uiState(uiState),
      m_company(new LiveQuery(adapter, this)), m_user(new LiveQuery(adapter, this))
{
    // The look main() applied from the device's interface state.
    m_appliedTheme = static_cast<int>(themeFor(m_uiState.theme()));
    connect(m_company, &LiveQuery::rowsChanged, this, &DisplaySettings::read);
    connect(m_user, &LiveQuery::rowsChanged, this, &DisplaySettings::read);
    connect(&m_organisation, &core::identity::OrganisationContext::memberChanged, this,
            &DisplaySettings::follow);
    connect(&m_auth, &core::identity::AuthStore::stateChanged, this, &DisplaySettings::follow);
    connect(&SystemColourScheme::instance(), &SystemColourScheme::changed, this, [this] {
        if (m_preferences.stored && m_preferences.preferences.theme == u"system")
            applyAppearance();
    });
    follow();
}

void DisplaySettings::follow()
{
    const QString organisationId = m_organisation.organisationId();
    // With no organisation the query is cleared, and read then falls back to default company
    // settings.
    if (organisationId.isEmpty()) {
        m_company->setQuery(QString());
    } else {
        const core::data::SqlQuery query = core::settings::companySettingsQuery(organisationId);
        m_company->setQuery(query.sql, query.params);
    }
    const QString userId = m_auth.state().user ? m_auth.state().user->id : QString();
    if (userId.isEmpty()) {
        m_user->setQuery(QString());
    } else {
        const core::data::SqlQuery query = core::settings::userPreferencesQuery(userId);
        m_user->setQuery(query.sql, query.params);
    }
    // Read at once, so the format follows the new session without waiting for a rows signal.
    read();
}

void DisplaySettings::refresh()
{
    m_company->refresh();
    m_user->refresh();
}

void DisplaySettings::read()
{
    const bool signedIn = m_auth.state().user.has_value();
    // Signed out, the preferences count as not stored, so the look is left alone.
    const core::settings::StoredPreferences preferences =
        signedIn ? core::settings::userPreferencesFromRows(m_user->rows())
                 : core::settings::StoredPreferences();
    core::settings::CompanySettings company;
    if (!m_organisation.organisationId().isEmpty()) {
        if (const auto stored = core::settings::companySettingsFromRows(m_company->rows()))
            company = *stored;
    }
    // Set on every read, because the company currency or locale can change while the preferences
    // stay the same.
    ui::widgets::ScreenFormatNotifier::instance().setFormat(
        core::settings::screenFormatFor(preferences.preferences, company.currency, company.locale));

    // The first read always counts as a change, so preferencesChanged is emitted once at start.
    const bool preferencesDiffer = !m_read || preferences.stored != m_preferences.stored ||
                                   !(preferences.preferences == m_preferences.preferences);
    m_read = true;
    m_preferences = preferences;
    if (!preferencesDiffer)
        return;
    if (m_preferences.stored)
        applyAppearance();
    Q_EMIT preferencesChanged();
}

void DisplaySettings::applyAppearance()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    const Theme theme = themeFor(m_preferences.preferences.theme);
    const bool compact = m_preferences.preferences.compactMode;
    // The resolved light or dark is saved before the early return, so the device keeps the look
    // that main() applies on the next start.
    m_uiState.setTheme(theme == Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    if (m_appliedTheme == static_cast<int>(theme) && m_appliedCompact == compact)
        return;
    m_appliedTheme = static_cast<int>(theme);
    m_appliedCompact = compact;
    applyTheme(*application, theme, compact);
}

} // namespace ui::shell

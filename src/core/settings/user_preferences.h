#pragma once

#include "core/data/adapter.h"
#include "core/data/sql_query.h"
#include "core/i18n/format_settings.h"
#include "core/result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace core::settings {

// How documents are laid out on paper by default.
struct PrintSettings
{
    QString paperSize = QStringLiteral("A4"); // "A4", "A5", "Letter" or "Legal"
    int marginTop = 10;                       // millimetres
    int marginRight = 10;
    int marginBottom = 10;
    int marginLeft = 10;
    bool showLogo = true;
    bool showSignature = true;
    bool showTerms = true;

    QJsonObject toJson() const;
    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// What each user sets for themselves. One row per user in user_preferences, created on the first save;
// readers use these defaults until then.
struct UserPreferences
{
    QString theme = QStringLiteral("system"); // "light", "dark" or "system"
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QString decimalSeparator = QStringLiteral(".");   // "." or ","
    QString thousandsSeparator = QStringLiteral(","); // ",", "." or " "
    int decimalPlaces = 2;                            // 0 to 3
    bool compactMode = false;
    bool autoSave = true;
    int defaultInvoiceTerms = 30; // days
    QStringList dashboardWidgets = defaultDashboardWidgets();
    PrintSettings printSettings;
    QJsonObject guideState; // named flags of the getting-started checklist and the tours

    static QStringList defaultDashboardWidgets();
    friend bool operator==(const UserPreferences&, const UserPreferences&) = default;
};

// The user's preferences as stored, with `stored` false when the user has no row (all defaults).
struct StoredPreferences
{
    UserPreferences preferences;
    bool stored = false;
};

// The user's row, for a live query; userPreferencesFromRows() reads its rows.
data::SqlQuery userPreferencesQuery(const QString& userId);

// Reads the rows of userPreferencesQuery(). A missing or empty text column reads as its default, as
// does a value outside its choices; print_settings is merged over the defaults; an unreadable JSON
// column reads as its default with a warning in the log. Never fails.
StoredPreferences userPreferencesFromRows(const data::Rows& rows);

// Reads the user's row once. Fails when the database fails.
Result<StoredPreferences> readUserPreferences(data::Adapter& adapter, const QString& userId);

// The format settings the screen uses for this user in a business with `currency` and `locale`.
i18n::FormatSettings screenFormatFor(const UserPreferences& preferences, const QString& currency,
                                     const QString& locale);

// Writes a partial preference set (keys theme, dateFormat, decimalSeparator, thousandsSeparator,
// decimalPlaces, compactMode, autoSave, defaultInvoiceTerms, dashboardWidgets, printSettings,
// guideState) in one write job: inserts the row when the user has none, else updates the given
// columns and updated_at. dashboardWidgets, printSettings and guideState are stored as JSON text.
// Refused with "Authenticated user required to update preferences" without a user, and with the
// generic failure for an unknown key or a value of the wrong kind or outside its choices.
Status updateUserPreferences(data::Adapter& adapter, const QString& userId, const QJsonObject& changes);

// Sets (value given) or clears (null value) one guide-state flag and writes the whole object back in
// one write job. With no row yet, inserts one holding `currentTheme` ("dark" or "light"), auto-save on
// (as it read without a row) and the guide state.
Status setGuideFlag(data::Adapter& adapter, const QString& userId, const QString& flag,
                    const QJsonValue& value, const QString& currentTheme);

} // namespace core::settings

#pragma once

#include "core/result.h"

#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::settings {

// Which notices a user wants. The channel flags (e-mail, push, SMS) are on only when stored as 1; the
// stock-alert flags are on unless stored as 0, so a row written before they existed keeps them on. The
// stock alerts read the four alert flags.
struct NotificationSettings
{
    bool email = true;
    bool push = true;
    bool sms = false;
    bool stockBelowZero = true;
    bool stockLow = true;
    bool stockAdjusted = true;
    bool stockExpiring = true;

    friend bool operator==(const NotificationSettings&, const NotificationSettings&) = default;
};

// The signed-in user's own record: one row per user in user_profiles, created on the first save.
struct UserProfile
{
    bool stored = false; // false: no row yet, everything below is derived from the account
    QString firstName;
    QString lastName;
    QString phone;
    QString avatarUrl;
    QString role = QStringLiteral("owner");
    QString language = QStringLiteral("en");
    NotificationSettings notifications;
    QString accountCreatedAt;           // the account's creation timestamp, as stored
    std::optional<QString> lastLoginAt; // the newest sign-in recorded for the user, if any

    friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

// The first word of a full name and the rest joined by single blanks ("Mary Ann Lee" -> "Mary",
// "Ann Lee"). Blanks around and between the words do not count; an empty name gives two empty texts.
std::pair<QString, QString> splitFullName(const QString& fullName);

// Reads the user's profile. Without a row: first and last name from the account's display name
// (splitFullName), role "owner", language "en", every flag on except SMS. With a row: its values, a NULL
// or empty role or language reading as "owner" and "en". In both cases the creation time is the
// account's (local_users.created_at) and the last login the newest login_history timestamp of the user;
// the account keeps no sign-in time of its own, so without history there is none. Fails when the
// database fails.
Result<UserProfile> readUserProfile(data::Adapter& adapter, const QString& userId);

// A partial profile: only the given parts are written.
struct ProfileChanges
{
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> phone;
    std::optional<QString> avatarUrl;
    std::optional<QString> role;
    std::optional<QString> language;
    // When given, all seven flags are written.
    std::optional<NotificationSettings> notifications;
};

// Writes a partial profile in one write job: when the user has no row, inserts one with the given parts
// and, for the rest, empty names, role "owner", language "en" and the stock alerts on; otherwise updates
// the given columns and updated_at. Refused with "Authenticated user required to update your profile"
// without a user; fails when the database fails (nothing is written then).
Status updateUserProfile(data::Adapter& adapter, const QString& userId, const ProfileChanges& changes);

// Some notification flags; only the given ones are written.
struct NotificationChanges
{
    std::optional<bool> email;
    std::optional<bool> push;
    std::optional<bool> sms;
    std::optional<bool> stockBelowZero;
    std::optional<bool> stockLow;
    std::optional<bool> stockAdjusted;
    std::optional<bool> stockExpiring;
};

// Writes only the given flags, in one write job, inserting the row as updateUserProfile does when the
// user has none. Refused and failing as updateUserProfile.
Status updateNotifications(data::Adapter& adapter, const QString& userId, const NotificationChanges& changes);

} // namespace core::settings

/*
 * Reads and writes the signed-in user's profile row in user_profiles, and fills in the account's
 * creation time and the newest sign-in from local_users and login_history. The kFlags table drives
 * the seven notification columns for the read and for both writes. One loop therefore ties each
 * column name to its NotificationSettings and NotificationChanges member and to its reading rule.
 * Both update functions only collect column/value pairs. writeProfile then checks the user and
 * hands the pairs to writeOwnerRow inside a single adapter write job, with insertDefaults
 * supplying the columns a new row was not given.
 */
#include "user_profile.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "owner_row.h"
#include "stored_values.h"

#include <QRegularExpression>

namespace core::settings {

namespace {

const QString kTable = QStringLiteral("user_profiles");

// The flag columns in NotificationSettings order.
struct FlagColumn
{
    const char* column;
    // Pointers to members let one loop read or set the matching flag in a NotificationSettings or
    // NotificationChanges without naming each field.
    bool NotificationSettings::*flag;
    std::optional<bool> NotificationChanges::*change;
    bool onUnlessZero; // the alert flags; the channel flags are on only for 1
};

constexpr FlagColumn kFlags[] = {
    {"notification_email", &NotificationSettings::email, &NotificationChanges::email, false},
    {"notification_push", &NotificationSettings::push, &NotificationChanges::push, false},
    {"notification_sms", &NotificationSettings::sms, &NotificationChanges::sms, false},
    {"notification_stock_below_zero", &NotificationSettings::stockBelowZero,
     &NotificationChanges::stockBelowZero, true},
    {"notification_stock_low", &NotificationSettings::stockLow, &NotificationChanges::stockLow, true},
    {"notification_stock_adjusted", &NotificationSettings::stockAdjusted, &NotificationChanges::stockAdjusted,
     true},
    {"notification_stock_expiring", &NotificationSettings::stockExpiring, &NotificationChanges::stockExpiring,
     true},
};

// What a row inserted by a partial write holds for the columns it was not given.
ColumnValues insertDefaults()
{
    // Only the four alert flags get a default of 1 here; the three channel columns are not listed,
    // so an inserted row holds for them only what the caller gave.
    ColumnValues defaults{{QStringLiteral("first_name"), QString()},
                          {QStringLiteral("last_name"), QString()},
                          {QStringLiteral("role"), QStringLiteral("owner")},
                          {QStringLiteral("language"), QStringLiteral("en")}};
    for (const FlagColumn& flag : kFlags) {
        if (flag.onUnlessZero)
            defaults.append({QLatin1String(flag.column), 1});
    }
    return defaults;
}

Status writeProfile(data::Adapter& adapter, const QString& userId, const ColumnValues& columns)
{
    // The user check comes before the empty check, so even an empty change list without a user is
    // refused.
    if (userId.isEmpty())
        return Error::refused(i18n::text(QStringLiteral("settings:errors.profileAuthRequired")));
    // Nothing to write succeeds without touching the database, so no row is created for the user
    // either.
    if (columns.isEmpty())
        return Status();
    return adapter.write(
        [&](data::Executor& db) { return writeOwnerRow(db, kTable, userId, columns, insertDefaults()); });
}

} // namespace

// Example: "  Cher " gives ("Cher", ""), and "Mary\tAnn  Lee" gives ("Mary", "Ann Lee"), because
// tabs and runs of blanks all split and the rest is rejoined with one space.
std::pair<QString, QString> splitFullName(const QString& fullName)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = fullName.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString first = words.takeFirst();
    return {first, words.join(QLatin1Char(' '))};
}

// Runs three independent lookups in turn and returns the first database error unchanged. Missing
// rows are not errors: each only leaves its part of the profile at the struct defaults.
Result<UserProfile> readUserProfile(data::Adapter& adapter, const QString& userId)
{
    Result<std::optional<data::Row>> account = adapter.get(
        QStringLiteral("SELECT display_name, created_at FROM local_users WHERE id = ?"), {userId});
    if (!account)
        return account.error();
    Result<std::optional<data::Row>> login = adapter.get(
        QStringLiteral("SELECT timestamp FROM login_history WHERE user_id = ? AND timestamp IS NOT NULL "
                       "ORDER BY timestamp DESC LIMIT 1"),
        {userId});
    if (!login)
        return login.error();
    // The oldest row, should an older version have left several: the one partial writes update.
    Result<std::optional<data::Row>> row = adapter.get(
        QStringLiteral("SELECT * FROM user_profiles WHERE user_id = ? ORDER BY created_at, id LIMIT 1"),
        {userId});
    if (!row)
        return row.error();

    UserProfile profile;
    if (account->has_value()) {
        profile.accountCreatedAt = (*account)->value(u"created_at").toString();
        // The display name is split only when no profile row exists; once a row is stored its
        // names win, even when they are empty.
        if (!row->has_value())
            std::tie(profile.firstName, profile.lastName) =
                splitFullName((*account)->value(u"display_name").toString());
    }
    if (login->has_value())
        profile.lastLoginAt = stored::optionalText((*login)->value(u"timestamp"));
    if (!row->has_value())
        return profile;

    const data::Row& stored = **row;
    profile.stored = true;
    profile.firstName = stored::textOr(stored.value(u"first_name"), QString());
    profile.lastName = stored::textOr(stored.value(u"last_name"), QString());
    profile.phone = stored::textOr(stored.value(u"phone"), QString());
    profile.avatarUrl = stored::textOr(stored.value(u"avatar_url"), QString());
    profile.role = stored::textOr(stored.value(u"role"), QStringLiteral("owner"));
    profile.language = stored::textOr(stored.value(u"language"), QStringLiteral("en"));
    // Each flag column is read by its kind. For example, a stored 0 turns stockLow off. A stored 2
    // for email reads as off, because channel flags count only an exact 1.
    for (const FlagColumn& flag : kFlags) {
        const QVariant value = stored.value(QString::fromLatin1(flag.column));
        profile.notifications.*flag.flag =
            flag.onUnlessZero ? stored::isNotZero(value) : stored::isOne(value);
    }
    return profile;
}

// Text fields are appended only when present, in a fixed order; a present but empty string is
// written and clears the column.
Status updateUserProfile(data::Adapter& adapter, const QString& userId, const ProfileChanges& changes)
{
    ColumnValues columns;
    auto text = [&columns](const char* column, const std::optional<QString>& value) {
        if (value)
            columns.append({QLatin1String(column), *value});
    };
    text("first_name", changes.firstName);
    text("last_name", changes.lastName);
    text("phone", changes.phone);
    text("avatar_url", changes.avatarUrl);
    text("role", changes.role);
    text("language", changes.language);
    // A given NotificationSettings overwrites all seven columns as 1 or 0, including flags the
    // caller did not mean to change.
    if (changes.notifications) {
        for (const FlagColumn& flag : kFlags)
            columns.append({QLatin1String(flag.column), (*changes.notifications).*flag.flag ? 1 : 0});
    }
    return writeProfile(adapter, userId, columns);
}

// Only the flags that are set are written. When all seven are nullopt, the column list stays empty
// and writeProfile returns success without a write job.
Status updateNotifications(data::Adapter& adapter, const QString& userId, const NotificationChanges& changes)
{
    ColumnValues columns;
    for (const FlagColumn& flag : kFlags) {
        if (const std::optional<bool>& value = changes.*flag.change)
            columns.append({QLatin1String(flag.column), *value ? 1 : 0});
    }
    return writeProfile(adapter, userId, columns);
}

} // namespace core::settings

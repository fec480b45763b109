/*
 * Reads and writes the local_users table and turns its rows into SessionUser values. Sign-in and
 * password change check stored verifiers with verifyPassword. Account creation and password change
 * make new verifiers with createPasswordVerifier before calling adapter.write, so the slow
 * derivation runs outside the write. Only rows with is_active = 1 can be found or signed into,
 * while changePassword looks an account up by id alone.
 */
#include "local_accounts.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "password_verifier.h"

#include <QUuid>

namespace core::identity::local_accounts {

namespace {

QString text(const char* key)
{
    return i18n::text(QLatin1String(key));
}

// The e-mail field falls back to the display name when the column is null or empty, so an account
// without an e-mail shows its name there.
SessionUser userFromRow(const host::Row& row)
{
    const QString name = row.value(u"display_name").toString();
    const QVariant email = row.value(u"email");
    return SessionUser{row.value(u"id").toString(),
                       email.isNull() || email.toString().isEmpty() ? name : email.toString(),
                       row.value(u"role").toString(), name, row.value(u"created_at").toString()};
}

} // namespace

// Any row, active or not, makes this true; a query failure comes back as the error, not as false.
Result<bool> hasAnyAccount(data::Adapter& adapter)
{
    Result<std::optional<host::Row>> row = adapter.get(QStringLiteral("SELECT id FROM local_users LIMIT 1"));
    if (!row)
        return row.error();
    return row->has_value();
}

Result<bool> hasActiveAccount(data::Adapter& adapter)
{
    Result<std::optional<host::Row>> row =
        adapter.get(QStringLiteral("SELECT * FROM local_users WHERE is_active = 1 LIMIT 1"));
    if (!row)
        return row.error();
    return row->has_value();
}

Result<std::optional<SessionUser>> findActive(data::Adapter& adapter, const QString& id)
{
    Result<std::optional<host::Row>> row =
        adapter.get(QStringLiteral("SELECT * FROM local_users WHERE id = ? AND is_active = 1"), {id});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<SessionUser>();
    return std::optional<SessionUser>(userFromRow(**row));
}

Result<SessionUser> signIn(data::Adapter& adapter, const QString& password)
{
    Result<host::Rows> accounts =
        adapter.getAll(QStringLiteral("SELECT * FROM local_users WHERE is_active = 1"));
    if (!accounts)
        return accounts.error();
    // Each active account's verifier is checked with the full iteration count until one matches. A
    // wrong password therefore costs one derivation per active account, and the first match in the
    // order the rows arrive wins.
    for (const host::Row& account : *accounts) {
        if (verifyPassword(password, account.value(u"password_hash").toString()))
            return userFromRow(account);
    }
    return Error{text("auth:signIn.invalidPassword")};
}

Result<SessionUser> createAccount(data::Adapter& adapter, const QString& displayName, const QString& password)
{
    // A blank or whitespace-only name becomes Admin; any other name is stored trimmed.
    const QString name = displayName.trimmed().isEmpty() ? QStringLiteral("Admin") : displayName.trimmed();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString verifier = createPasswordVerifier(password);
    const QString now = Clock::timestamp();
    const Status written = adapter.write([&](data::Executor& db) -> Status {
        Result<host::Rows> inserted = db.execute(
            QStringLiteral("INSERT INTO local_users (id, display_name, password_hash, role, is_active, "
                           "created_at, updated_at) VALUES (?, ?, ?, 'admin', 1, ?, ?)"),
            {id, name, verifier, now, now});
        return inserted ? Status() : Status(inserted.error());
    });
    if (!written)
        return written.error();
    // Built from the values just written rather than read back, so the e-mail field holds the
    // name.
    return SessionUser{id, name, QStringLiteral("admin"), name, now};
}

Status changePassword(data::Adapter& adapter, const QString& id, const QString& currentPassword,
                      const QString& newPassword)
{
    Result<std::optional<host::Row>> account =
        adapter.get(QStringLiteral("SELECT password_hash FROM local_users WHERE id = ?"), {id});
    if (!account)
        return account.error();
    // An id with no row, active or not, is refused before any password work.
    if (!account->has_value())
        return Error::refused(text("auth:errors.noUser"));
    // Either verifier form is accepted here, and the replacement is always written in the salted
    // PBKDF2 form.
    if (!verifyPassword(currentPassword, (*account)->value(u"password_hash").toString()))
        return Error::refused(text("auth:errors.currentPasswordWrong"));
    const QString verifier = createPasswordVerifier(newPassword);
    const QString now = Clock::timestamp();
    return adapter.write([&](data::Executor& db) -> Status {
        Result<host::Rows> updated = db.execute(
            QStringLiteral("UPDATE local_users SET password_hash = ?, updated_at = ? WHERE id = ?"),
            {verifier, now, id});
        return updated ? Status() : Status(updated.error());
    });
}

} // namespace core::identity::local_accounts

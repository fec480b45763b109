#pragma once

#include "core/result.h"

#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::identity {

// The signed-in person, as screens see it.
struct SessionUser
{
    QString id;
    QString email;       // the account's e-mail, else its display name
    QString accountRole; // the account's role word (admin)
    QString fullName;    // the display name
    QString createdAt;

    friend bool operator==(const SessionUser&, const SessionUser&) = default;
};

// The local accounts kept in local_users. Every function is safe to call from a worker thread; those
// that check or make a password verifier are slow on purpose (key stretching), so screens call them off
// the interface thread.
namespace local_accounts {

// Whether any account exists at all (active or not).
Result<bool> hasAnyAccount(data::Adapter& adapter);

// Whether an active account exists.
Result<bool> hasActiveAccount(data::Adapter& adapter);

// The active account with that id, if there is one.
Result<std::optional<SessionUser>> findActive(data::Adapter& adapter, const QString& id);

// The first active account, in row order, whose verifier matches the password; refused with
// "Invalid password" when none does.
Result<SessionUser> signIn(data::Adapter& adapter, const QString& password);

// Creates an administrator account with a fresh verifier. An empty name becomes "Admin".
Result<SessionUser> createAccount(data::Adapter& adapter, const QString& displayName,
                                  const QString& password);

// Replaces the account's verifier after checking its current password ("Current password is incorrect").
Status changePassword(data::Adapter& adapter, const QString& id, const QString& currentPassword,
                      const QString& newPassword);

} // namespace local_accounts
} // namespace core::identity

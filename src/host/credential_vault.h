#pragma once

#include "database.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace host {

// The operating system's credential store (Windows Credential Manager; the Secret Service, such as GNOME
// Keyring or KWallet, on Linux; the Keychain on macOS) through QtKeychain. Entries belong to one service
// name, the application identifier. Values are stored as UTF-8 in pieces of at most 2048 bytes: piece 0
// under the account name, piece n under "<account>.<n>"; reading joins pieces until the first missing
// one. Never falls back to a plain file, never logs a value.
//
// Every call blocks until the store answers (it runs a local event loop), and needs a QCoreApplication.
class CredentialVault
{
public:
    static constexpr int kPieceSize = 2048;

    // What a call gave: a value (absent when there is none), or the store's reason it failed.
    struct Outcome
    {
        std::optional<QString> value;
        QString error;
        bool unavailable = false; // no credential store could be reached at all
        bool ok() const { return error.isEmpty(); }
    };

    explicit CredentialVault(QString service = QString());
    virtual ~CredentialVault() = default;

    // Reads a value; absent when piece 0 is missing. Bytes that are not UTF-8 are an error.
    Outcome read(const QString& account) const;
    // Writes the pieces in order, then removes the pieces after the last one until one is missing. All
    // or nothing: when any step fails, the pieces stored before are written back and the extra ones
    // removed, so a reader finds the old value whole (the error says so when even that fails).
    Outcome write(const QString& account, const QString& value) const;
    // Removes pieces 0, 1, ... until one is missing; nothing stored is not an error.
    Outcome remove(const QString& account) const;

    const QString& service() const { return m_service; }

protected:
    // Stores one piece under `name` (replacing what is there).
    virtual Outcome writePiece(const QString& name, const QByteArray& bytes) const;

private:
    Outcome putBack(const QString& account, const std::vector<QByteArray>& pieces) const;

    QString m_service;
};

// backup_secret_get: the secret text, null when none is stored, or the store's error text.
CommandOutcome backupSecretGet(const CredentialVault& vault);

// backup_secret_set {"secret": text or null}: a text is stored, null removes it. A missing or mistyped
// argument is refused.
CommandOutcome backupSecretSet(const CredentialVault& vault, const QJsonObject& arguments);

} // namespace host

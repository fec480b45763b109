#pragma once

#include "core/result.h"

#include <QString>
#include <optional>

namespace host {
class CredentialVault;
class JsonStore;
} // namespace host

namespace core::safety {

// The one backup secret of this computer (the WebDAV password or the S3 secret access key), kept in the
// operating system's credential store through backup_secret_get / backup_secret_set. It never goes into a
// file, a log line or an error text.
class BackupSecretStore
{
public:
    // `legacyFile` is the key-value file where an earlier version left the secret in the clear
    // (backup-credentials.json in the data folder); empty to use that default.
    explicit BackupSecretStore(const host::CredentialVault& vault, QString legacyFile = QString());
    virtual ~BackupSecretStore() = default;

    // The stored secret, nothing when there is none. When the vault holds nothing but the legacy file
    // holds a text under "secret", that text is moved into the vault and removed from the file; when the
    // vault holds one, a legacy copy is removed from the file all the same. Fails with a sentence for the
    // person when the credential store cannot be reached (the file is left alone then).
    virtual Result<std::optional<QString>> load() const;

    // Stores the secret; nothing removes it. Once stored, a legacy copy is removed from the file.
    Status save(const std::optional<QString>& secret) const;

private:
    void forgetLegacySecret(host::JsonStore& legacy) const;

    const host::CredentialVault& m_vault;
    QString m_legacyFile;
};

} // namespace core::safety

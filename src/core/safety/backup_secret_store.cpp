#include "backup_secret_store.h"

#include "core/i18n/catalog.h"
#include "host/credential_vault.h"
#include "host/data_dir.h"
#include "host/json_store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackupSecret, "korvane.safety.secret")

namespace core::safety {

namespace {

Error vaultError(const host::CommandOutcome& outcome, bool reading)
{
    qCWarning(lcBackupSecret) << "Credential store failed:" << outcome.error;
    return Error{i18n::text(reading ? QStringLiteral("settings:backup.secret.readFailed")
                                    : QStringLiteral("settings:backup.secret.saveFailed"),
                            {{QStringLiteral("reason"), outcome.error}})};
}

} // namespace

BackupSecretStore::BackupSecretStore(const host::CredentialVault& vault, QString legacyFile)
    : m_vault(vault),
      m_legacyFile(legacyFile.isEmpty() ? host::dataFilePath(QStringLiteral("backup-credentials.json"))
                                        : std::move(legacyFile))
{
}

Result<std::optional<QString>> BackupSecretStore::load() const
{
    const host::CommandOutcome stored = host::backupSecretGet(m_vault);
    if (!stored.ok())
        return vaultError(stored, true);
    host::JsonStore legacy(m_legacyFile);
    if (stored.value.isString()) {
        // The vault's secret wins; a copy an earlier version left in the clear has no business staying.
        forgetLegacySecret(legacy);
        return std::optional<QString>(stored.value.toString());
    }

    const QJsonValue old = legacy.get(QStringLiteral("secret"));
    if (!old.isString())
        return std::optional<QString>();
    // Into the vault first; only then out of the file, so a failure loses nothing.
    if (const Status moved = save(old.toString()); !moved)
        return moved.error();
    return std::optional<QString>(old.toString());
}

void BackupSecretStore::forgetLegacySecret(host::JsonStore& legacy) const
{
    if (!legacy.load().contains(QStringLiteral("secret")))
        return;
    if (!legacy.remove(QStringLiteral("secret")))
        qCWarning(lcBackupSecret) << "The old credentials file could not be rewritten";
}

Status BackupSecretStore::save(const std::optional<QString>& secret) const
{
    const host::CommandOutcome saved = host::backupSecretSet(
        m_vault, {{QStringLiteral("secret"), secret ? QJsonValue(*secret) : QJsonValue(QJsonValue::Null)}});
    if (!saved.ok())
        return vaultError(saved, false);
    // Once the vault holds the secret (or holds none by choice), no copy stays in the clear.
    host::JsonStore legacy(m_legacyFile);
    forgetLegacySecret(legacy);
    return {};
}

} // namespace core::safety

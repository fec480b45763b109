#pragma once

#include "core/result.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace host {
class DeviceStore;
}

namespace core::safety {

// Where automatic backups go on this computer (kept on the device, not in the database, so each computer
// backs up on its own). The password or secret key is not part of it: it lives in the credential vault.
struct BackupDestination
{
    enum class Kind { Folder, WebDav, S3 };
    Kind kind = Kind::Folder;
    QString path;          // folder
    QString url, username; // WebDAV
    QString endpoint, region = QStringLiteral("auto"), bucket, prefix = QStringLiteral("korvane"),
                      accessKeyId; // S3-compatible

    // "local", "webdav" or "s3": the word the history records.
    QString historyKind() const;
    bool needsSecret() const { return kind != Kind::Folder; }

    QJsonObject toJson() const;
    // Nothing when the object does not have one of the three shapes.
    static std::optional<BackupDestination> fromJson(const QJsonObject& object);

    friend bool operator==(const BackupDestination&, const BackupDestination&) = default;
};

// The stored destination: the device key korvane-backup-destination, else an older bare folder path under
// korvane-backup-folder; nothing when neither holds a usable value.
std::optional<BackupDestination> loadBackupDestination(const host::DeviceStore& device);

// Stores the destination and removes the older key. False when the device store could not be written.
bool saveBackupDestination(host::DeviceStore& device, const BackupDestination& destination);

// The checks made before a destination is tried: addresses must use https and must not carry credentials,
// a query or a fragment, every needed field must be filled, and an S3 prefix must not hold "." or ".."
// segments. Errors carry ErrorCode::Invalid and the sentence for the person.
Status validateBackupDestination(const BackupDestination& destination, const QString& secret);

} // namespace core::safety

#pragma once

#include "backup_target.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace core::safety {

// Backups on a WebDAV server (Nextcloud, a NAS, nginx or Apache with DAV). Every request carries HTTP
// Basic authorisation; a file's address is the base address, a slash, and the percent-encoded name. Write
// is PUT, list is PROPFIND with Depth 1 (every href but the folder's own, its last segment decoded),
// remove is DELETE.
class WebDavBackupTarget : public BackupTarget
{
public:
    WebDavBackupTarget(const QString& address, const QString& username, const QString& password);

    Result<QString> write(const QString& name, QIODevice& content) override;
    Result<QStringList> list() override;
    Status remove(const QString& name) override;

    // The folder address requests are made against: trimmed, trailing slashes replaced by one.
    const QString& base() const { return m_base; }

private:
    Result<QUrl> fileUrl(const QString& name) const;

    QString m_base;
    QByteArray m_authorization;
};

} // namespace core::safety

#pragma once

#include "backup_target.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace core::safety {

// Backups on a WebDAV server (Nextcloud, a NAS, nginx or Apache with DAV). Every request carries HTTP
// Basic authorisation; a file's address is the base address's path, a slash, and the percent-encoded name,
// set as a path (never pasted into the address text). A base address with a query or a fragment ("?",
// "#") is refused by every request, since no name could be told apart there. Write is PUT (with
// If-None-Match: * when a file must not be replaced), list is PROPFIND with Depth 1 (every href but the
// folder's own, its last segment decoded), remove is DELETE.
class WebDavBackupTarget : public BackupTarget
{
public:
    WebDavBackupTarget(const QString& address, const QString& username, const QString& password);

    Result<QString> write(const QString& name, QIODevice& content,
                          Existing existing = Existing::Replace) override;
    Result<QStringList> list() override;
    Status remove(const QString& name) override;

    // The folder address requests are made against: trimmed, trailing slashes replaced by one.
    const QString& base() const { return m_base; }

private:
    Result<QUrl> fileUrl(const QString& name) const;
    Status checkBase() const;

    QString m_base;
    QUrl m_baseUrl;
    QByteArray m_authorization;
};

} // namespace core::safety

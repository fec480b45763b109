#pragma once

#include "backup_target.h"
#include "s3_signer.h"

namespace core::safety {

struct BackupDestination;

// Backups in an S3-compatible bucket (Amazon S3, Cloudflare R2, Backblaze B2, MinIO), path-style:
// endpoint/bucket/prefix-segments/name, every part percent-encoded. Requests are signed with Signature
// Version 4 over an unsigned payload, so uploads stream. Write is PUT, list is GET with list-type=2 (keys
// directly under the prefix), remove is DELETE. No retries.
class S3BackupTarget : public BackupTarget
{
public:
    S3BackupTarget(const BackupDestination& destination, const QString& secretAccessKey);

    Result<QString> write(const QString& name, QIODevice& content) override;
    Result<QStringList> list() override;
    Status remove(const QString& name) override;

    // The address of an object.
    QString objectUrl(const QString& name) const;

private:
    struct Reply;
    Reply send(const QByteArray& method, const QString& url, QIODevice* body, const QByteArray& contentType);

    QString m_endpoint;   // trimmed, without trailing slashes
    QString m_bucketPath; // "/" + encoded bucket
    QString m_prefix;     // as configured, without surrounding slashes
    QString m_prefixPath; // each segment encoded and followed by "/"
    S3Credentials m_credentials;
};

} // namespace core::safety

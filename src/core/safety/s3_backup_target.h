#pragma once

#include "backup_target.h"
#include "s3_signer.h"

namespace core::safety {

struct BackupDestination;

// Backups in an S3-compatible bucket (Amazon S3, Cloudflare R2, Backblaze B2, MinIO), path-style:
// endpoint/bucket/prefix-segments/name, every part percent-encoded and set as the address's path (never
// pasted into its text); an endpoint with a query or a fragment ("?", "#") is refused by every request.
// Requests are signed with Signature Version 4 over an unsigned payload, so uploads stream. Write is PUT
// (with If-None-Match: * when a file must not be replaced), list is GET with list-type=2 (keys directly
// under the prefix; at most kMaxListingPages pages, and a continuation token the server repeats ends it
// as a failure), remove is DELETE. No retries.
class S3BackupTarget : public BackupTarget
{
public:
    // Pages of 1000 keys: far more backups than any retention keeps.
    static constexpr int kMaxListingPages = 1000;

    S3BackupTarget(const BackupDestination& destination, const QString& secretAccessKey);

    Result<QString> write(const QString& name, QIODevice& content,
                          Existing existing = Existing::Replace) override;
    Result<QStringList> list() override;
    Status remove(const QString& name) override;

    // The address of an object.
    QString objectUrl(const QString& name) const;

private:
    struct Reply;
    Reply send(const QByteArray& method, const QUrl& url, QIODevice* body, const QByteArray& contentType,
               const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {});
    QUrl objectAddress(const QString& name) const;
    Status checkEndpoint() const;

    QUrl m_endpoint;      // trimmed, without trailing slashes
    QString m_bucketPath; // the endpoint's own path, "/" and the encoded bucket
    QString m_prefix;     // as configured, without surrounding slashes
    QString m_prefixPath; // each segment encoded and followed by "/"
    S3Credentials m_credentials;
};

} // namespace core::safety

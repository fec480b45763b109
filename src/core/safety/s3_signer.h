#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace core::safety {

// AWS Signature Version 4 for S3-compatible storage, with HMAC-SHA256 from OpenSSL.
struct S3Credentials
{
    QString accessKeyId;
    QString secretAccessKey;
    QString region;
};

// The payload hash sent when the body is streamed and not hashed.
inline QByteArray unsignedPayload()
{
    return QByteArrayLiteral("UNSIGNED-PAYLOAD");
}

// The x-amz-date form of a moment: 20130524T000000Z.
QByteArray amzDate(const QDateTime& utc);

// The Authorization header value for a request. `url` carries the path and query exactly as they will be
// sent (already percent-encoded); `headers` are every header to sign, names in any case, and must include
// host, x-amz-date and x-amz-content-sha256 (whose value is `payloadHash`).
QByteArray signS3Request(const QByteArray& method, const QUrl& url,
                         const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& payloadHash,
                         const S3Credentials& credentials, const QDateTime& utc);

// The Host header value Qt sends for `url`: the host, and the port when it is not the scheme's default.
QByteArray hostHeader(const QUrl& url);

} // namespace core::safety

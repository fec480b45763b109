#include "s3_backup_target.h"

#include "backup_destination.h"
#include "core/i18n/catalog.h"
#include "host/http_client.h"

#include <QXmlStreamReader>

namespace core::safety {

namespace {

QString encoded(const QString& part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

} // namespace

struct S3BackupTarget::Reply
{
    host::HttpReply http;
};

S3BackupTarget::S3BackupTarget(const BackupDestination& destination, const QString& secretAccessKey)
    : m_credentials{destination.accessKeyId, secretAccessKey, destination.region.trimmed()}
{
    m_endpoint = destination.endpoint.trimmed();
    while (m_endpoint.endsWith(QLatin1Char('/')))
        m_endpoint.chop(1);
    m_bucketPath = QLatin1Char('/') + encoded(destination.bucket.trimmed());
    QStringList segments;
    for (const QString& segment : destination.prefix.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        segments << segment;
        m_prefixPath += encoded(segment) + QLatin1Char('/');
    }
    m_prefix = segments.join(QLatin1Char('/'));
}

QString S3BackupTarget::objectUrl(const QString& name) const
{
    return m_endpoint + m_bucketPath + QLatin1Char('/') + m_prefixPath + encoded(name);
}

S3BackupTarget::Reply S3BackupTarget::send(const QByteArray& method, const QString& address, QIODevice* body,
                                           const QByteArray& contentType)
{
    const QUrl url(address, QUrl::StrictMode);
    // The real time, not the business clock: servers refuse requests signed too far from their own time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QPair<QByteArray, QByteArray>> signedHeaders = {
        {"host", hostHeader(url)}, {"x-amz-content-sha256", unsignedPayload()}, {"x-amz-date", amzDate(now)}};
    host::HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.headers = {
        {"x-amz-content-sha256", unsignedPayload()},
        {"x-amz-date", amzDate(now)},
        {"Authorization", signS3Request(method, url, signedHeaders, unsignedPayload(), m_credentials, now)}};
    if (!contentType.isEmpty())
        request.headers.append({"Content-Type", contentType});
    if (body)
        request.headers.append({"Content-Length", QByteArray::number(body->size() - body->pos())});
    return Reply{host::sendHttp(request)};
}

Result<QString> S3BackupTarget::write(const QString& name, QIODevice& content)
{
    const QString url = objectUrl(name);
    const Reply reply = send("PUT", url, &content, "application/json");
    if (!reply.http.answered())
        return Error{reply.http.error};
    if (!reply.http.successful())
        return httpFailure("upload", reply.http.status);
    return url;
}

Result<QStringList> S3BackupTarget::list()
{
    const QString prefix = m_prefix.isEmpty() ? QString() : m_prefix + QLatin1Char('/');
    QStringList names;
    QString continuation;
    do {
        QString address =
            m_endpoint + m_bucketPath + QStringLiteral("?list-type=2&prefix=") + encoded(prefix);
        if (!continuation.isEmpty())
            address += QStringLiteral("&continuation-token=") + encoded(continuation);
        const Reply reply = send("GET", address, nullptr, {});
        if (!reply.http.answered())
            return Error{reply.http.error};
        if (!reply.http.successful())
            return httpFailure("listing", reply.http.status);
        continuation.clear();
        bool truncated = false;
        QXmlStreamReader xml(reply.http.body);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("Key")) {
                const QString key = xml.readElementText();
                if (!key.startsWith(prefix))
                    continue;
                const QString name = key.mid(prefix.size());
                if (!name.isEmpty() && !name.contains(QLatin1Char('/')))
                    names << name;
            } else if (xml.name() == QLatin1String("IsTruncated")) {
                truncated = xml.readElementText() == QLatin1String("true");
            } else if (xml.name() == QLatin1String("NextContinuationToken")) {
                continuation = xml.readElementText();
            }
        }
        if (!truncated)
            continuation.clear();
    } while (!continuation.isEmpty());
    return names;
}

Status S3BackupTarget::remove(const QString& name)
{
    const Reply reply = send("DELETE", objectUrl(name), nullptr, {});
    if (!reply.http.answered())
        return Error{reply.http.error};
    if (!reply.http.successful())
        return httpFailure("delete", reply.http.status);
    return {};
}

} // namespace core::safety

#include "s3_backup_target.h"

#include "backup_destination.h"
#include "core/i18n/catalog.h"
#include "host/http_client.h"

#include <QSet>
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
    QString endpoint = destination.endpoint.trimmed();
    while (endpoint.endsWith(QLatin1Char('/')))
        endpoint.chop(1);
    m_endpoint = QUrl(endpoint, QUrl::StrictMode);
    QString path = m_endpoint.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    m_bucketPath = path + QLatin1Char('/') + encoded(destination.bucket.trimmed());
    QStringList segments;
    for (const QString& segment : destination.prefix.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        segments << segment;
        m_prefixPath += encoded(segment) + QLatin1Char('/');
    }
    m_prefix = segments.join(QLatin1Char('/'));
}

Status S3BackupTarget::checkEndpoint() const
{
    if (!m_endpoint.isValid() || m_endpoint.hasQuery() || m_endpoint.hasFragment())
        return addressWithQueryOrFragment();
    return {};
}

QUrl S3BackupTarget::objectAddress(const QString& name) const
{
    QUrl url = m_endpoint;
    url.setPath(m_bucketPath + QLatin1Char('/') + m_prefixPath + encoded(name), QUrl::StrictMode);
    return url;
}

QString S3BackupTarget::objectUrl(const QString& name) const
{
    return objectAddress(name).toString(QUrl::FullyEncoded);
}

S3BackupTarget::Reply S3BackupTarget::send(const QByteArray& method, const QUrl& url, QIODevice* body,
                                           const QByteArray& contentType,
                                           const QList<QPair<QByteArray, QByteArray>>& extraHeaders)
{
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
    request.headers.append(extraHeaders);
    return Reply{host::sendHttp(request)};
}

Result<QString> S3BackupTarget::write(const QString& name, QIODevice& content, Existing existing)
{
    if (Status endpoint = checkEndpoint(); !endpoint)
        return endpoint.error();
    const QUrl url = objectAddress(name);
    QList<QPair<QByteArray, QByteArray>> conditions;
    if (existing == Existing::Refuse)
        conditions.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    const Reply reply = send("PUT", url, &content, "application/json", conditions);
    if (!reply.http.answered())
        return Error{reply.http.error};
    if (existing == Existing::Refuse && reply.http.status == 412)
        return nameTaken();
    if (!reply.http.successful())
        return httpFailure("upload", reply.http.status);
    return url.toString(QUrl::FullyEncoded);
}

Result<QStringList> S3BackupTarget::list()
{
    if (Status endpoint = checkEndpoint(); !endpoint)
        return endpoint.error();
    const QString prefix = m_prefix.isEmpty() ? QString() : m_prefix + QLatin1Char('/');
    QStringList names;
    QString continuation;
    QSet<QString> tokens; // every continuation token met: one the server repeats would loop for ever
    for (int page = 0;; ++page) {
        if (page == kMaxListingPages)
            return Error{i18n::text(QStringLiteral("settings:backup.destination.listingTooLong"),
                                    {{QStringLiteral("pages"), QString::number(kMaxListingPages)}})};
        QUrl url = m_endpoint;
        url.setPath(m_bucketPath, QUrl::StrictMode);
        QString query = QStringLiteral("list-type=2&prefix=") + encoded(prefix);
        if (!continuation.isEmpty())
            query += QStringLiteral("&continuation-token=") + encoded(continuation);
        url.setQuery(query, QUrl::StrictMode);
        const Reply reply = send("GET", url, nullptr, {});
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
        if (!truncated || continuation.isEmpty())
            return names;
        if (tokens.contains(continuation))
            return Error{i18n::text(QStringLiteral("settings:backup.destination.listingTooLong"),
                                    {{QStringLiteral("pages"), QString::number(page + 1)}})};
        tokens.insert(continuation);
    }
}

Status S3BackupTarget::remove(const QString& name)
{
    if (Status endpoint = checkEndpoint(); !endpoint)
        return endpoint.error();
    const Reply reply = send("DELETE", objectAddress(name), nullptr, {});
    if (!reply.http.answered())
        return Error{reply.http.error};
    if (!reply.http.successful())
        return httpFailure("delete", reply.http.status);
    return {};
}

} // namespace core::safety

/*
 * Talks to a WebDAV folder through requests sent with host::sendHttp. The constructor fixes the
 * base address and the Basic credentials once, and fileUrl turns a backup name into an address
 * under that base. Write, list and remove each send one request and map the reply. Each call
 * validates the base first, so a bad address is reported when used rather than at construction. A
 * reply that never arrived becomes the transport error; a non-success status becomes httpFailure
 * with the step's name.
 */
#include "webdav_backup_target.h"

#include "core/i18n/catalog.h"
#include "host/http_client.h"

#include <QXmlStreamReader>

namespace core::safety {

namespace {

Error noAnswer(const host::HttpReply& reply)
{
    return Error{reply.error};
}

} // namespace

WebDavBackupTarget::WebDavBackupTarget(const QString& address, const QString& username,
                                       const QString& password)
{
    QString base = address.trimmed();
    // Example: a base ending in three slashes keeps exactly one, so an appended name never
    // produces an empty segment.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    m_base = base + QLatin1Char('/');
    m_baseUrl = QUrl(m_base, QUrl::StrictMode);
    // Built once from "user:password" in UTF-8, base64-encoded, and sent with every request.
    m_authorization = "Basic " + (username + QLatin1Char(':') + password).toUtf8().toBase64();
}

Status WebDavBackupTarget::checkBase() const
{
    if (!m_baseUrl.isValid() || m_baseUrl.hasQuery() || m_baseUrl.hasFragment())
        return addressWithQueryOrFragment();
    return {};
}

Result<QUrl> WebDavBackupTarget::fileUrl(const QString& name) const
{
    if (Status base = checkBase(); !base)
        return base.error();
    // "." and ".." would point at the folder or its parent; every other name is percent-encoded
    // whole, so a "/" in it becomes %2F and stays one segment.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return Error::invalid(i18n::text(QStringLiteral("settings:backup.destination.errors.badName")));
    QUrl url = m_baseUrl;
    url.setPath(m_baseUrl.path(QUrl::FullyEncoded) + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
    return url;
}

Result<QString> WebDavBackupTarget::write(const QString& name, QIODevice& content, Existing existing)
{
    const Result<QUrl> url = fileUrl(name);
    if (!url)
        return url.error();
    host::HttpRequest request;
    request.method = "PUT";
    request.url = *url;
    request.body = &content;
    request.headers = {{"Authorization", m_authorization},
                       {"Content-Type", "application/json"},
                       {"Content-Length", QByteArray::number(content.size() - content.pos())}};
    if (existing == Existing::Refuse)
        request.headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    const host::HttpReply reply = host::sendHttp(request);
    if (!reply.answered())
        return noAnswer(reply);
    // 412 means If-None-Match failed, that is, a file of that name exists; with Replace the same
    // status is an ordinary upload failure.
    if (existing == Existing::Refuse && reply.status == 412)
        return nameTaken();
    if (!reply.successful())
        return httpFailure("upload", reply.status);
    return url->toString();
}

Result<QStringList> WebDavBackupTarget::list()
{
    if (Status base = checkBase(); !base)
        return base.error();
    host::HttpRequest request;
    request.method = "PROPFIND";
    request.url = m_baseUrl;
    request.headers = {
        {"Authorization", m_authorization}, {"Depth", "1"}, {"Content-Type", "application/xml"}};
    request.data =
        R"(<?xml version="1.0" encoding="utf-8"?><propfind xmlns="DAV:"><prop><resourcetype/></prop></propfind>)";
    const host::HttpReply reply = host::sendHttp(request);
    if (!reply.answered())
        return noAnswer(reply);
    if (!reply.successful())
        return httpFailure("listing", reply.status);

    const QUrl& base = m_baseUrl;
    QStringList names;
    QXmlStreamReader xml(reply.body);
    while (!xml.atEnd()) {
        // name() is the local name, so "href" matches whatever prefix the server gives the DAV
        // namespace.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("href"))
            continue;
        // Resolving against the base handles hrefs given as absolute paths as well as full
        // addresses.
        const QUrl href = base.resolved(QUrl(xml.readElementText().trimmed()));
        QString path = href.path(QUrl::FullyEncoded);
        if (path == base.path(QUrl::FullyEncoded) || path + QLatin1Char('/') == base.path(QUrl::FullyEncoded))
            continue;
        // Subfolder hrefs end in a slash; it is stripped so their last segment is kept as a name,
        // the same as a file's. Entries are kept whatever their resource type.
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const QString name = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

Status WebDavBackupTarget::remove(const QString& name)
{
    const Result<QUrl> url = fileUrl(name);
    if (!url)
        return url.error();
    host::HttpRequest request;
    request.method = "DELETE";
    request.url = *url;
    request.headers = {{"Authorization", m_authorization}};
    const host::HttpReply reply = host::sendHttp(request);
    if (!reply.answered())
        return noAnswer(reply);
    if (!reply.successful())
        return httpFailure("delete", reply.status);
    return {};
}

} // namespace core::safety

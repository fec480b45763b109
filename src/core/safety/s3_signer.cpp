/*
 * Builds the AWS Signature Version 4 Authorization header for S3 requests. signS3Request
 * lowercases and sorts the headers, then joins method, encoded path, sorted query, headers and
 * payload hash into a canonical request. It hashes that request into a string to sign and signs it
 * with a key chained through HMACs of the day, region, service and terminator. amzDate and
 * hostHeader produce values the caller must also send, so the signed headers match the sent ones.
 */
#include "s3_signer.h"

#include <QCryptographicHash>
#include <algorithm>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace core::safety {

namespace {

QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The HMAC call writes up to EVP_MAX_MD_SIZE bytes and reports the real length (32 for
    // SHA-256), so the result is sized by length, not by the buffer.
    HMAC(EVP_sha256(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), out, &length);
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

QByteArray sha256Hex(const QByteArray& data)
{
    // toHex yields lowercase hex, the form the canonical request and the signature use.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// RFC 3986 encoding: everything but A-Z a-z 0-9 - _ . ~ is percent-encoded.
QByteArray uriEncode(const QByteArray& raw)
{
    return raw.toPercentEncoding(QByteArray(), QByteArrayLiteral("~"));
}

QByteArray canonicalQuery(const QUrl& url)
{
    QList<QPair<QByteArray, QByteArray>> pairs;
    // Each key and value is decoded and then re-encoded one way, so the canonical text does not
    // depend on how QUrl encoded them. A part without "=" gets an empty value. Example:
    // "prefix=a&list-type=2" becomes "list-type=2&prefix=a".
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    if (query.isEmpty())
        return {};
    for (const QByteArray& part : query.split('&')) {
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = QByteArray::fromPercentEncoding(eq < 0 ? part : part.left(eq));
        const QByteArray value = eq < 0 ? QByteArray() : QByteArray::fromPercentEncoding(part.mid(eq + 1));
        pairs.append({uriEncode(key), uriEncode(value)});
    }
    // Pairs sort byte-wise by encoded key, then by value.
    std::sort(pairs.begin(), pairs.end());
    QByteArray out;
    for (const auto& [key, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += key + '=' + value;
    }
    return out;
}

} // namespace

QByteArray amzDate(const QDateTime& utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    const int port = url.port();
    const int standard = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (port != -1 && port != standard)
        host += ':' + QByteArray::number(port);
    return host;
}

QByteArray signS3Request(const QByteArray& method, const QUrl& url,
                         const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& payloadHash,
                         const S3Credentials& credentials, const QDateTime& utc)
{
    const QByteArray date = amzDate(utc);
    // The first eight characters of the x-amz-date form are yyyyMMdd, the day of the credential
    // scope.
    const QByteArray day = date.left(8);

    QList<QPair<QByteArray, QByteArray>> signedHeaders;
    // Names are lowercased and values trimmed before sorting, so callers may pass headers in any
    // case and order.
    for (const auto& [name, value] : headers)
        signedHeaders.append({name.toLower(), value.trimmed()});
    std::sort(signedHeaders.begin(), signedHeaders.end());
    QByteArray canonicalHeaders;
    QByteArray headerNames;
    for (const auto& [name, value] : std::as_const(signedHeaders)) {
        canonicalHeaders += name + ':' + value + '\n';
        if (!headerNames.isEmpty())
            headerNames += ';';
        headerNames += name;
    }
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    // An empty path is signed as "/".
    if (path.isEmpty())
        path = "/";

    const QByteArray canonicalRequest = method + '\n' + path + '\n' + canonicalQuery(url) + '\n' +
                                        canonicalHeaders + '\n' + headerNames + '\n' + payloadHash;
    const QByteArray region = credentials.region.toUtf8();
    const QByteArray scope = day + '/' + region + "/s3/aws4_request";
    const QByteArray stringToSign =
        "AWS4-HMAC-SHA256\n" + date + '\n' + scope + '\n' + sha256Hex(canonicalRequest);

    // The signing key depends only on secret, day, region and service, and each HMAC feeds the
    // next as key.
    QByteArray key = hmac("AWS4" + credentials.secretAccessKey.toUtf8(), day);
    key = hmac(key, region);
    key = hmac(key, "s3");
    key = hmac(key, "aws4_request");
    const QByteArray signature = hmac(key, stringToSign).toHex();

    return "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId.toUtf8() + '/' + scope +
           ", SignedHeaders=" + headerNames + ", Signature=" + signature;
}

} // namespace core::safety

/*
 * Describes, stores and checks where automatic backups go. A BackupDestination converts to a JSON
 * object shaped by its kind, and fromJson converts such an object back. loadBackupDestination and
 * saveBackupDestination keep that object in the device store and take over an older bare folder
 * path. validateBackupDestination checks fields in a fixed order and refuses the first one that
 * cannot be used, with a translated sentence.
 */
#include "backup_destination.h"

#include "backup_target.h"
#include "core/i18n/catalog.h"
#include "host/device_store.h"

#include <QUrl>

namespace core::safety {

namespace {

const QString kDestinationKey = QStringLiteral("korvane-backup-destination");
const QString kLegacyFolderKey = QStringLiteral("korvane-backup-folder");

// The key is appended to the destination-errors prefix, so invalid("bucket") looks up
// settings:backup.destination.errors.bucket.
Error invalid(const char* key)
{
    return Error::invalid(
        i18n::text(QStringLiteral("settings:backup.destination.errors.") + QLatin1String(key)));
}

bool isHttps(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool carriesCredentials(const QString& address)
{
    const QUrl url(address.trimmed());
    return !url.userInfo().isEmpty() || address.section(QStringLiteral("://"), 1)
                                            .section(QLatin1Char('/'), 0, 0)
                                            .contains(QLatin1Char('@'));
}

// ok is only ever cleared, never set, so one flag collects the outcome of several fields. A
// missing or non-string field clears it and yields empty text.
QString textField(const QJsonObject& object, const char* key, bool* ok)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        *ok = false;
    return value.toString();
}

} // namespace

QString BackupDestination::historyKind() const
{
    switch (kind) {
    case Kind::Folder:
        return QStringLiteral("local");
    case Kind::WebDav:
        return QStringLiteral("webdav");
    case Kind::S3:
        return QStringLiteral("s3");
    }
    // Reached only when kind holds none of the three enumerators.
    return QStringLiteral("unknown");
}

QJsonObject BackupDestination::toJson() const
{
    switch (kind) {
    case Kind::Folder:
        return {{QStringLiteral("kind"), QStringLiteral("folder")}, {QStringLiteral("path"), path}};
    case Kind::WebDav:
        return {{QStringLiteral("kind"), QStringLiteral("webdav")},
                {QStringLiteral("url"), url},
                {QStringLiteral("username"), username}};
    case Kind::S3:
        return {{QStringLiteral("kind"), QStringLiteral("s3")},
                {QStringLiteral("endpoint"), endpoint},
                {QStringLiteral("region"), region},
                {QStringLiteral("bucket"), bucket},
                {QStringLiteral("prefix"), prefix},
                {QStringLiteral("accessKeyId"), accessKeyId}};
    }
    return {};
}

std::optional<BackupDestination> BackupDestination::fromJson(const QJsonObject& object)
{
    BackupDestination d;
    bool ok = true;
    // A missing or non-string kind reads as empty text, which matches no shape and gives nothing.
    const QString kind = object.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("folder")) {
        d.kind = Kind::Folder;
        d.path = textField(object, "path", &ok);
        // Only a folder's path must be non-empty here. Empty WebDAV and S3 texts are accepted and
        // left for validateBackupDestination to report.
        ok = ok && !d.path.isEmpty();
    } else if (kind == QLatin1String("webdav")) {
        d.kind = Kind::WebDav;
        d.url = textField(object, "url", &ok);
        d.username = textField(object, "username", &ok);
    } else if (kind == QLatin1String("s3")) {
        d.kind = Kind::S3;
        d.endpoint = textField(object, "endpoint", &ok);
        d.bucket = textField(object, "bucket", &ok);
        d.accessKeyId = textField(object, "accessKeyId", &ok);
        // Absent region and prefix keys keep the struct's defaults. A present key with a
        // non-string value still clears ok.
        if (object.contains(QStringLiteral("region")))
            d.region = textField(object, "region", &ok);
        if (object.contains(QStringLiteral("prefix")))
            d.prefix = textField(object, "prefix", &ok);
    } else {
        return std::nullopt;
    }
    // One wrongly typed field refuses the whole object instead of keeping the fields that did
    // read.
    if (!ok)
        return std::nullopt;
    return d;
}

std::optional<BackupDestination> loadBackupDestination(const host::DeviceStore& device)
{
    const QJsonValue stored = device.value(kDestinationKey);
    // A stored object decides the answer alone. If fromJson refuses it, the older key is not
    // consulted.
    if (stored.isObject())
        return BackupDestination::fromJson(stored.toObject());
    // Text, a number or an array under the new key counts as unusable. Only an absent or null
    // value falls back to the older key.
    if (!stored.isUndefined() && !stored.isNull())
        return std::nullopt;
    const QString folder = device.text(kLegacyFolderKey);
    if (folder.isEmpty())
        return std::nullopt;
    // Kind defaults to Folder, so only the path needs setting.
    BackupDestination d;
    d.path = folder;
    return d;
}

bool saveBackupDestination(host::DeviceStore& device, const BackupDestination& destination)
{
    // The older key is removed only after the new one is written. A failed write therefore leaves
    // the older folder still loadable.
    if (!device.set(kDestinationKey, destination.toJson()))
        return false;
    device.remove(kLegacyFolderKey);
    return true;
}

Status validateBackupDestination(const BackupDestination& d, const QString& secret)
{
    // Checks stop at the first failure, so the person sees one sentence for the earliest field at
    // fault.
    switch (d.kind) {
    case BackupDestination::Kind::Folder:
        // Trimmed, so a path of only spaces counts as empty.
        if (d.path.trimmed().isEmpty())
            return invalid("chooseFolder");
        return {};
    case BackupDestination::Kind::WebDav:
        if (!isHttps(d.url))
            return invalid("webdavHttps");
        if (carriesCredentials(d.url))
            return invalid("credentialsInAddress");
        if (hasQueryOrFragment(d.url))
            return invalid("queryOrFragment");
        // Unlike the S3 region and bucket, the username and access key are not trimmed: a single
        // space passes. The secret comes from the vault, so it arrives as a separate argument.
        if (d.username.isEmpty())
            return invalid("username");
        if (secret.isEmpty())
            return invalid("password");
        return {};
    case BackupDestination::Kind::S3:
        if (!isHttps(d.endpoint))
            return invalid("endpointHttps");
        if (carriesCredentials(d.endpoint))
            return invalid("credentialsInAddress");
        if (hasQueryOrFragment(d.endpoint))
            return invalid("queryOrFragment");
        if (d.region.trimmed().isEmpty())
            return invalid("region");
        if (d.bucket.trimmed().isEmpty())
            return invalid("bucket");
        // split keeps empty segments, so a/b/ and a//b pass. Only a segment that is exactly . or
        // .. is refused, as in backups/../x.
        for (const QString& segment : d.prefix.split(QLatin1Char('/'))) {
            if (segment == QLatin1String(".") || segment == QLatin1String(".."))
                return invalid("prefixDots");
        }
        if (d.accessKeyId.isEmpty())
            return invalid("accessKey");
        if (secret.isEmpty())
            return invalid("secretKey");
        return {};
    }
    // Reached only when kind holds none of the three enumerators.
    return {};
}

} // namespace core::safety

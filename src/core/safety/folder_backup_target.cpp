#include "folder_backup_target.h"

#include "core/i18n/catalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace core::safety {

namespace {

Error fileError(const QString& reason)
{
    return Error{i18n::text(QStringLiteral("settings:backup.errors.writeFailed"),
                            {{QStringLiteral("reason"), reason}})};
}

} // namespace

Result<QString> FolderBackupTarget::pathOf(const QString& name) const
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return Error::invalid(i18n::text(QStringLiteral("settings:backup.destination.errors.badName")));
    return QDir(m_folder).filePath(name);
}

Result<QString> FolderBackupTarget::write(const QString& name, QIODevice& content, Existing existing)
{
    const Result<QString> path = pathOf(name);
    if (!path)
        return path;
    if (!QDir().mkpath(m_folder))
        return fileError(QDir::toNativeSeparators(m_folder));
    if (existing == Existing::Refuse && QFileInfo::exists(*path))
        return nameTaken();
    auto copy = [&content](QFileDevice& file) {
        QByteArray chunk;
        while (!content.atEnd()) {
            chunk = content.read(1 << 16);
            if (chunk.isEmpty() || file.write(chunk) != chunk.size())
                return false;
        }
        return true;
    };
    if (existing == Existing::Replace) {
        QSaveFile file(*path);
        if (!file.open(QIODevice::WriteOnly))
            return fileError(file.errorString());
        if (!copy(file)) {
            file.cancelWriting();
            return fileError(file.errorString());
        }
        if (!file.commit())
            return fileError(file.errorString());
        return QDir::toNativeSeparators(*path);
    }
    QTemporaryFile file(QDir(m_folder).filePath(QStringLiteral(".korvane-backup-XXXXXX.part")));
    if (!file.open())
        return fileError(file.errorString());
    if (!copy(file) || !file.flush())
        return fileError(file.errorString());
    file.close();
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(file.fileName(), *path)) {
        if (QFileInfo::exists(*path))
            return nameTaken();
        return fileError(QDir::toNativeSeparators(*path));
    }
    file.setAutoRemove(false);
    return QDir::toNativeSeparators(*path);
}

Result<QStringList> FolderBackupTarget::list()
{
    const QDir folder(m_folder);
    if (!folder.exists())
        return Error{i18n::text(QStringLiteral("settings:backup.errors.folderMissing"),
                                {{QStringLiteral("folder"), QDir::toNativeSeparators(m_folder)}})};
    return folder.entryList(QDir::Files | QDir::Hidden);
}

Status FolderBackupTarget::remove(const QString& name)
{
    const Result<QString> path = pathOf(name);
    if (!path)
        return path.error();
    QFile file(*path);
    if (!file.remove())
        return fileError(file.errorString());
    return {};
}

} // namespace core::safety

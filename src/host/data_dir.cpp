/*
 * Works out where the data folder and the downloads folder are, from an environment override or
 * else the system's standard locations. Only ensureDataDirectory touches the disk; the other
 * functions just build paths.
 */
#include "data_dir.h"

#include "app_identity.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <shlobj.h>
#endif

namespace host {

namespace {

QString roamingAppDataRoot()
{
#ifdef Q_OS_WIN
    PWSTR raw = nullptr;
    QString root;
    // The memory the shell returns is released on both the success and the failure path.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw)))
        root = QDir::fromNativeSeparators(QString::fromWCharArray(raw));
    CoTaskMemFree(raw);
    return root;
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

} // namespace

QString dataDirectory()
{
    const QString overridden = qEnvironmentVariable("KORVANE_DATA_DIR");
    // A relative override is resolved against the current working directory before it is cleaned.
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir(overridden).absolutePath());
    const QString root = roamingAppDataRoot();
    // An empty root is passed on as an empty result; callers treat that as "folder unknown".
    if (root.isEmpty())
        return {};
    return QDir::cleanPath(root + QLatin1Char('/') + identity::identifier());
}

bool ensureDataDirectory(QString* error)
{
    const QString folder = dataDirectory();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("The application data folder could not be determined");
        return false;
    }
    if (QDir().mkpath(folder))
        return true;
    if (error) {
        // Errno is read at once, before any other call can overwrite it, and is then turned into
        // the system's message.
        const int code = errno;
        *error = QStringLiteral("Could not create the folder %1: %2")
                     .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(code)));
    }
    return false;
}

QString downloadsDirectory()
{
    const QString overridden = qEnvironmentVariable("KORVANE_DOWNLOADS_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir(overridden).absolutePath());
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // When the system reports no Downloads location, it falls back to a Downloads folder under the
    // home folder, without checking that it exists.
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Downloads");
    return QDir::cleanPath(folder);
}

QString dataFilePath(const QString& fileName)
{
    return dataDirectory() + QLatin1Char('/') + fileName;
}

} // namespace host

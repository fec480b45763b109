/*
 * Keeps one running copy per data folder, using a lock file in that folder and a local socket
 * whose name is hashed from the folder's path. claim takes the lock and listens; when the lock is
 * already held, it knocks on the socket until the holder answers. Each failure records a kind, a
 * log text and the system's reason. A later copy's knock sends a line that the primary's
 * onNewConnection turns into activationRequested, while holdQuietly takes only the lock.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcInstance, "korvane.host.instance")

namespace host {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kConnectTimeoutMs = 1000;

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_folder(dataFolder), m_name(serverName(dataFolder))
{
}

// Destroying the unique_ptr releases the lock file along with this object.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& dataFolder)
{
    // Cleaning the absolute path gives different spellings of one folder, such as a trailing slash
    // or a ./ segment, the same name; the first 20 hex digits of its SHA-256 are then appended.
    const QByteArray key = QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(20);
    return QStringLiteral("korvane-offline-") + QString::fromLatin1(hash);
}

SingleInstance::Outcome SingleInstance::claim()
{
    const QString folder = QDir::toNativeSeparators(m_folder);
    if (m_folder.isEmpty()) {
        m_failureKind = Failure::NoFolder;
        m_failure = QStringLiteral("The data folder could not be determined.");
        return Outcome::Failed;
    }
    std::error_code error;
    // The error_code overload reports failure without throwing. The isDir check catches a path
    // that exists but is not a folder even when no error was reported.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(m_folder).toStdString()), error);
    if (error || !QFileInfo(m_folder).isDir()) {
        m_failureKind = Failure::CannotCreate;
        m_systemReason = error ? QString::fromLocal8Bit(error.message().c_str()) : QString();
        m_failure = QStringLiteral("The data folder %1 could not be created: %2")
                        .arg(folder, error ? QString::fromLocal8Bit(error.message().c_str())
                                           : QStringLiteral("a file of that name is in the way"));
        qCWarning(lcInstance) << m_failure;
        return Outcome::Failed;
    }
    const QString lockPath = QDir(m_folder).filePath(QStringLiteral("korvane-offline.lock"));
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0); // a lock left by a crashed copy is recognised by its dead process
    // A zero time-out tries once without waiting. LockFailedError means another process holds the
    // lock; any other error means the lock file itself could not be made.
    if (!m_lock->tryLock(0)) {
        const QLockFile::LockError lockError = m_lock->error();
        m_lock.reset();
        if (lockError != QLockFile::LockFailedError) {
            // Not held by anyone: the folder refuses the lock file.
            QFile probe(lockPath + QStringLiteral(".probe"));
            // The probe file tells apart a folder that refuses writes, whose open error becomes
            // the reason, from a writable one, where only the generic text is given.
            const bool written = probe.open(QIODevice::WriteOnly);
            const QString reason = written ? QStringLiteral("the lock file cannot be written") : probe.errorString();
            if (written)
                probe.remove();
            m_failureKind = Failure::CannotLock;
            m_systemReason = written ? QString() : probe.errorString();
            m_failure = QStringLiteral("The data folder %1 cannot be used: %2").arg(folder, reason);
            qCWarning(lcInstance) << m_failure;
            return Outcome::Failed;
        }
        // Another copy holds the lock; it may still be starting its listener, so knock a few times.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (notifyRunningCopy())
                return Outcome::AlreadyRunning;
            QThread::msleep(200);
        }
        m_failureKind = Failure::NotAnswering;
        m_failure = QStringLiteral("Another Korvane Offline is using the data folder %1 but does not answer. "
                                   "Close it (or end its process) and start again.")
                        .arg(folder);
        qCWarning(lcInstance) << m_failure;
        return Outcome::Failed;
    }

    m_primary = true;
    // A leftover socket is removed only after the lock is won, so it cannot belong to a live copy.
    QLocalServer::removeServer(m_name); // a socket left by a crashed copy; we hold the lock
    m_server = new QLocalServer(this);
    // UserAccessOption limits connections to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen is only logged: the copy still runs as primary, but later starts get no
    // answer and end as NotAnswering.
    if (!m_server->listen(m_name))
        qCWarning(lcInstance) << "cannot listen for later starts:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return Outcome::Primary;
}

bool SingleInstance::holdQuietly()
{
    // Unlike claim, this records no failure reason and never contacts the running copy.
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("korvane-offline.lock")));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    return true;
}

QString SingleInstance::failureFolder() const
{
    return QDir::toNativeSeparators(m_folder);
}

bool SingleInstance::notifyRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // A successful connection counts as an answer; the write that follows is not checked.
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kActivate);
    socket.flush();
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::onNewConnection()
{
    // Every pending connection is taken, and each socket deletes itself once the peer disconnects.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The message without its newline is searched for in each chunk that is read.
            if (socket->readAll().contains(kActivate.trimmed()))
                Q_EMIT activationRequested();
        });
    }
}

} // namespace host

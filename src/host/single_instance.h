#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace host {

// Keeps one running copy per data folder. The first copy takes a lock file in the data folder and
// listens on a local socket; a later copy finds the lock taken, tells the running copy to show itself
// and should then exit without opening a window.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `dataFolder` keys both the lock file and the socket name, so copies with different data folders
    // (tests, tools) do not see each other.
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        Primary,        // this process is now the running copy
        AlreadyRunning, // another copy answered and has been asked to show its window
        Failed,         // the data folder cannot be used; failureReason() says why
    };

    // Tries to become the running copy. Only a copy that really answers counts as running: a lock held
    // by a process that does not answer, a folder that cannot be created and a lock file that cannot be
    // written are failures, with the operating system's reason.
    Outcome claim();

    // What kind of failure the last claim met, for the text shown to the person.
    enum class Failure { None, NoFolder, CannotCreate, CannotLock, NotAnswering };
    Failure failure() const { return m_failureKind; }
    // The folder in its native form, and the operating system's own reason (empty when it gave none).
    QString failureFolder() const;
    const QString& systemReason() const { return m_systemReason; }

    // Why the last claim failed, in English for the log (names the folder and the system's reason).
    const QString& failureReason() const { return m_failure; }

    // Takes the lock without listening and without disturbing a running copy: for command-line runs that
    // must not work on the database while the application has it open. False when another copy holds it.
    bool holdQuietly();

    bool isPrimary() const { return m_primary; }

    // The local socket name derived from the data folder.
    static QString serverName(const QString& dataFolder);

Q_SIGNALS:
    // A later start asked this copy to bring its window to the front (delivered on the main thread).
    void activationRequested();

private:
    bool notifyRunningCopy();
    void onNewConnection();

    QString m_folder;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
    QString m_failure;
    Failure m_failureKind = Failure::None;
    QString m_systemReason;
};

} // namespace host

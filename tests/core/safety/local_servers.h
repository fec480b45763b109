/*
 * Runs an nginx WebDAV server and an s3rver on loopback for the destination tests, each in its own
 * temporary folder and stopped when its object is destroyed. Each start() picks a free port,
 * launches the process with output merged into one channel, then polls the port until it accepts a
 * connection; it returns an empty string on success and a reason otherwise. url, folder and
 * endpoint only point at a live server after start() has returned empty; before that the port is
 * 0.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Real servers on loopback for the destination tests, started and stopped by the test itself. A server
// that cannot start fails the test (it never skips): the test scripts install what they need.
namespace local_servers {

// Listening on port 0 makes the system choose an unused port; the probe closes when it goes out of
// scope, leaving the port free for the server started next.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// True once a TCP connection to the port succeeds within 200 ms.
inline bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// Asks the process to exit, then kills it if it has not finished within five seconds.
inline void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// nginx serving a WebDAV folder at http://127.0.0.1:<port>/dav/ behind Basic authentication.
class WebDav
{
public:
    static inline const QString kUser = QStringLiteral("shop");
    // nginx's password file ends a password at a colon; Basic authentication itself allows one.
    static inline const QString kPassword = QStringLiteral("p@ss wörd");

    // Empty when it runs, else why not.
    QString start()
    {
        // Prefers the usual system path and falls back to a search of PATH.
        const QString nginx = QFile::exists(QStringLiteral("/usr/sbin/nginx"))
                                  ? QStringLiteral("/usr/sbin/nginx")
                                  : QStandardPaths::findExecutable(QStringLiteral("nginx"));
        if (nginx.isEmpty())
            return QStringLiteral("nginx is not installed (scripts/test.sh installs it)");
        const QString module = QStringLiteral("/usr/lib/nginx/modules/ngx_http_dav_ext_module.so");
        if (!QFile::exists(module))
            return QStringLiteral("the nginx WebDAV module is not installed");
        QDir(m_dir.path()).mkpath(QStringLiteral("root/dav"));
        QDir(m_dir.path()).mkpath(QStringLiteral("temp"));
        // The {PLAIN} scheme lets nginx compare the password as written, so no hashing is needed
        // here.
        QFile users(m_dir.filePath(QStringLiteral("users")));
        users.open(QIODevice::WriteOnly);
        users.write((kUser + QStringLiteral(":{PLAIN}") + kPassword + QLatin1Char('\n')).toUtf8());
        users.close();
        m_port = freePort();
        // daemon off and master_process off keep nginx a single foreground process that QProcess
        // owns and can stop; the pid file, log and every temp path sit in the temporary folder,
        // and client_max_body_size 0 removes the upload size limit. %1 is the module, %2 the
        // folder and %3 the port.
        const QString config = QStringLiteral(R"(load_module %1;
daemon off;
master_process off;
worker_processes 1;
pid %2/nginx.pid;
error_log %2/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path %2/temp;
    proxy_temp_path %2/temp;
    fastcgi_temp_path %2/temp;
    uwsgi_temp_path %2/temp;
    scgi_temp_path %2/temp;
    client_max_body_size 0;
    server {
        listen 127.0.0.1:%3;
        root %2/root;
        location /dav/ {
            auth_basic "backups";
            auth_basic_user_file %2/users;
            dav_methods PUT DELETE MKCOL COPY MOVE;
            dav_ext_methods PROPFIND OPTIONS;
            create_full_put_path on;
        }
    }
}
)")
                                   .arg(module, m_dir.path())
                                   .arg(m_port);
        QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
        file.open(QIODevice::WriteOnly);
        file.write(config.toUtf8());
        file.close();
        // Merging the channels lets readAll return nginx's error output if it exits during
        // startup.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(nginx, {QStringLiteral("-c"), file.fileName(), QStringLiteral("-p"), m_dir.path()});
        if (!m_process.waitForStarted(5000))
            return m_process.errorString();
        // Up to 100 tries; each waitForFinished(50) both paces the loop and notices an nginx that
        // has already exited.
        for (int i = 0; i < 100 && !answers(m_port); ++i) {
            if (m_process.waitForFinished(50))
                return QStringLiteral("nginx stopped: ") + QString::fromUtf8(m_process.readAll());
        }
        // Checked once more because the loop can end on its last try without a final answer.
        return answers(m_port) ? QString() : QStringLiteral("nginx does not answer");
    }

    ~WebDav() { stop(m_process); }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/dav/").arg(m_port); }
    QString folder() const { return m_dir.filePath(QStringLiteral("root/dav")); }

private:
    // Members are destroyed in reverse order, so the process is gone before the temporary folder
    // is removed.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// s3rver (an S3 look-alike) with one bucket, at http://127.0.0.1:<port>. It knows one access key and
// refuses others, but does not recompute Version 4 signatures: the signer is checked against Amazon's own
// example instead.
class S3
{
public:
    static inline const QString kBucket = QStringLiteral("shop-backups");
    // s3rver's fixed credentials.
    static inline const QString kAccessKey = QStringLiteral("S3RVER");
    static inline const QString kSecret = QStringLiteral("S3RVER");

    QString start()
    {
        // The s3rver path comes from the environment; an empty or missing path fails start with
        // that path appended.
        const QString s3rver = qEnvironmentVariable("KORVANE_S3RVER");
        if (s3rver.isEmpty() || !QFile::exists(s3rver))
            return QStringLiteral("s3rver is not installed (scripts/test.sh installs it): ") + s3rver;
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        m_port = freePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // --configure-bucket creates the bucket at startup, so tests can upload without making it
        // first.
        m_process.start(s3rver, {QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("--port"), QString::number(m_port),
                                 QStringLiteral("--directory"), m_dir.filePath(QStringLiteral("data")),
                                 QStringLiteral("--configure-bucket"), kBucket, QStringLiteral("--silent")});
        if (!m_process.waitForStarted(5000))
            return m_process.errorString();
        // Up to 300 tries, three times nginx's allowance, polling the same way.
        for (int i = 0; i < 300 && !answers(m_port); ++i) {
            if (m_process.waitForFinished(50))
                return QStringLiteral("s3rver stopped: ") + QString::fromUtf8(m_process.readAll());
        }
        return answers(m_port) ? QString() : QStringLiteral("s3rver does not answer");
    }

    ~S3() { stop(m_process); }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace local_servers

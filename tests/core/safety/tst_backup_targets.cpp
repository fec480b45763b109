#include "backup_fixture.h"
#include "core/clock.h"
#include "core/safety/backup_destination.h"
#include "core/safety/backup_names.h"
#include "core/safety/backup_schedule.h"
#include "core/safety/backup_secret_store.h"
#include "core/safety/backup_service.h"
#include "core/safety/backup_settings.h"
#include "core/safety/backup_target.h"
#include "core/safety/s3_signer.h"
#include "host/credential_vault.h"
#include "local_servers.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace core::safety;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A secret store that answers a fixed value, for runs whose subject is not the vault.
class FixedSecret : public BackupSecretStore
{
public:
    explicit FixedSecret(std::optional<QString> secret)
        : BackupSecretStore(s_vault, s("unused")), m_secret(std::move(secret))
    {
    }
    core::Result<std::optional<QString>> load() const override { return m_secret; }

private:
    static inline const host::CredentialVault s_vault{QStringLiteral("com.korvane.offline.unused")};
    std::optional<QString> m_secret;
};

core::Result<QString> put(BackupTarget& target, const QString& name, QByteArray content)
{
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    return target.write(name, buffer);
}

// An S3 look-alike on loopback that answers every listing with one more page: the same continuation
// token each time, or a new one each time. It runs on the test's thread, served while the client waits
// in its own event loop.
class EndlessListing : public QObject
{
public:
    explicit EndlessListing(bool sameToken) : m_sameToken(sameToken)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests = 0;

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        m_requests.remove(socket);
        ++requests;
        const QByteArray token = m_sameToken ? QByteArray("again") : QByteArray::number(requests);
        const QByteArray body = "<?xml version=\"1.0\"?><ListBucketResult><IsTruncated>true</IsTruncated>"
                                "<Contents><Key>korvane/a.json</Key></Contents><NextContinuationToken>" +
                                token + "</NextContinuationToken></ListBucketResult>";
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    bool m_sameToken;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

} // namespace

// Where backups go: a folder, a WebDAV server (nginx) and S3-compatible storage (s3rver), all real and on
// this machine; and the automatic run that writes to them on schedule.
class TestBackupTargets : public QObject
{
    Q_OBJECT

private:
    support::TempFolder m_folder;
    local_servers::WebDav m_webdav;
    local_servers::S3 m_s3;

    std::unique_ptr<BackupTarget> target(const QString& kind, const QString& secret = {})
    {
        BackupDestination d;
        if (kind == QLatin1String("folder")) {
            d.path = m_folder.file(s("backups"));
        } else if (kind == QLatin1String("webdav")) {
            d.kind = BackupDestination::Kind::WebDav;
            d.url = m_webdav.url() + s("//");
            d.username = local_servers::WebDav::kUser;
            return makeBackupTarget(d, secret.isEmpty() ? local_servers::WebDav::kPassword : secret);
        } else {
            d.kind = BackupDestination::Kind::S3;
            d.endpoint = m_s3.endpoint() + s("/");
            d.region = s("us-east-1");
            d.bucket = local_servers::S3::kBucket;
            d.prefix = s("korvane/shop one");
            d.accessKeyId = local_servers::S3::kAccessKey;
            return makeBackupTarget(d, secret.isEmpty() ? local_servers::S3::kSecret : secret);
        }
        return makeBackupTarget(d, secret);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString webdav = m_webdav.start();
        QVERIFY2(webdav.isEmpty(), qPrintable(webdav));
        const QString s3 = m_s3.start();
        QVERIFY2(s3.isEmpty(), qPrintable(s3));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << s("folder");
        QTest::newRow("webdav") << s("webdav");
        QTest::newRow("s3") << s("s3");
    }

    void writesListsAndRemoves_data() { kinds_data(); }
    void writesListsAndRemoves()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<BackupTarget> t = target(kind);
        const core::Status tested = testBackupTarget(*t);
        QVERIFY2(tested.ok(), qPrintable(tested.message()));
        const QString name = backupFileName(QDateTime(QDate(2024, 3, 1), QTime(2, 0)));
        const QByteArray content = "{\n  \"_meta\": {}\n}\n";
        const core::Result<QString> where = put(*t, name, content);
        QVERIFY2(where.ok(), qPrintable(where.error().message));
        QVERIFY(where->endsWith(name));
        const core::Result<QString> odd = put(*t, s("a name with spaces & ü.json"), "x");
        QVERIFY2(odd.ok(), qPrintable(odd.error().message));

        core::Result<QStringList> listed = t->list();
        QVERIFY2(listed.ok(), qPrintable(listed.error().message));
        QStringList names = *listed;
        names.sort();
        QCOMPARE(names, QStringList({s("a name with spaces & ü.json"), name}));
        if (kind == QLatin1String("webdav")) {
            QFile stored(QDir(m_webdav.folder()).filePath(name));
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), content);
        }

        QVERIFY(t->remove(name).ok());
        QVERIFY(t->remove(s("a name with spaces & ü.json")).ok());
        listed = t->list();
        QVERIFY(listed.ok());
        QCOMPARE(*listed, QStringList());
    }

    void refusesWrongCredentials_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("webdav") << s("webdav")
                                << s("Could not reach the destination: Upload failed: HTTP 401");
        QTest::newRow("s3") << s("s3") << s("Could not reach the destination: Upload failed: HTTP 403");
    }
    void refusesWrongCredentials()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        std::unique_ptr<BackupTarget> t = target(kind, s("wrong secret"));
        if (kind == QLatin1String("s3")) {
            BackupDestination d;
            d.kind = BackupDestination::Kind::S3;
            d.endpoint = m_s3.endpoint();
            d.bucket = local_servers::S3::kBucket;
            d.accessKeyId = s("UNKNOWNKEY");
            t = makeBackupTarget(d, local_servers::S3::kSecret);
        }
        const core::Status tested = testBackupTarget(*t);
        QCOMPARE(tested.message(), message);
    }

    // Old backups go; the newest always stays, and so does anything not named like one of ours.
    void prunesByRetention_data() { kinds_data(); }
    void prunesByRetention()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<BackupTarget> t = target(kind);
        const QDateTime now(QDate(2024, 6, 30), QTime(12, 0));
        const QStringList old = {backupFileName(now.addDays(-40)), backupFileName(now.addDays(-20)),
                                 backupFileName(now.addDays(-10))};
        const QStringList others = {s("korvane-backup-2020-01-01T00-00-00.json"),
                                    s("pre-restore-korvane-backup-2020-01-01T00-00-00.json"), s("notes.txt")};
        for (const QString& name : old + others)
            QVERIFY2(put(*t, name, "{}").ok(), qPrintable(name));
        QCOMPARE(pruneBackups(*t, 7, now), QStringList({old[1], old[0]}));
        QStringList left = *t->list();
        left.sort();
        QStringList expected = others;
        expected << old[2];
        expected.sort();
        QCOMPARE(left, expected);
        for (const QString& name : std::as_const(left))
            QVERIFY(t->remove(name).ok());
    }

    // A base address holding a query or a fragment would send every file to one resource: it is refused
    // when the destination is checked, and by the target itself, before any request.
    void addressesWithQueryOrFragmentAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tail");
        for (const char* kind : {"webdav", "s3"}) {
            for (const char* tail : {"#backups", "?folder=a", "/x?", "/x#"})
                QTest::addRow("%s %s", kind, tail) << s(kind) << s(tail);
        }
    }
    void addressesWithQueryOrFragmentAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tail);
        const QString message = s("Enter the address without a ? or # part.");
        BackupDestination d;
        QString secret;
        if (kind == QLatin1String("webdav")) {
            d.kind = BackupDestination::Kind::WebDav;
            d.url = s("https://dav.example.com/backups") + tail;
            d.username = local_servers::WebDav::kUser;
            secret = local_servers::WebDav::kPassword;
        } else {
            d.kind = BackupDestination::Kind::S3;
            d.endpoint = s("https://s3.example.com") + tail;
            d.region = s("us-east-1");
            d.bucket = local_servers::S3::kBucket;
            d.accessKeyId = local_servers::S3::kAccessKey;
            secret = local_servers::S3::kSecret;
        }
        QCOMPARE(validateBackupDestination(d, secret).message(), message);

        // The same address on the local server: nothing is written, listed or removed anywhere.
        if (kind == QLatin1String("webdav"))
            d.url = m_webdav.url() + tail;
        else
            d.endpoint = m_s3.endpoint() + tail;
        const std::unique_ptr<BackupTarget> t = makeBackupTarget(d, secret);
        for (int second = 0; second < 2; ++second) {
            const core::Result<QString> written =
                put(*t, backupFileName(QDateTime(QDate(2024, 3, 1), QTime(2, 0, second))), "{}");
            QVERIFY(!written.ok());
            QCOMPARE(written.error().message, message);
        }
        QCOMPARE(t->list().error().message, message);
        QCOMPARE(t->remove(s("x.json")).message(), message);
        QCOMPARE(*target(kind)->list(), QStringList());
        if (kind == QLatin1String("webdav"))
            QCOMPARE(QDir(m_webdav.folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                     QStringList());
    }

    // A new backup never replaces a file already there, however many are made in one second: it takes the
    // name of the next free second, in the form pruning reads.
    void newBackupsNeverReplaceAFile_data() { kinds_data(); }
    void newBackupsNeverReplaceAFile()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<BackupTarget> t = target(kind);
        const QDateTime when(QDate(2024, 3, 1), QTime(2, 0, 0));
        QVERIFY(put(*t, backupFileName(when), "first").ok());
        QStringList names;
        for (const QByteArray& content : {QByteArray("second"), QByteArray("third")}) {
            QByteArray bytes = content;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QString name;
            const core::Result<QString> where = writeNewBackup(*t, when, buffer, {}, &name);
            QVERIFY2(where.ok(), qPrintable(where.error().message));
            QVERIFY(where->endsWith(name));
            names << name;
        }
        QCOMPARE(names, QStringList({backupFileName(when.addSecs(1)), backupFileName(when.addSecs(2))}));
        QStringList listed = *t->list();
        listed.sort();
        QCOMPARE(listed, QStringList({backupFileName(when)}) + names);
        if (kind != QLatin1String("s3")) {
            const QString folder =
                kind == QLatin1String("webdav") ? m_webdav.folder() : m_folder.file(s("backups"));
            QCOMPARE(BackupFixture::readAll(QDir(folder).filePath(backupFileName(when))),
                     QByteArray("first"));
            QCOMPARE(BackupFixture::readAll(QDir(folder).filePath(names[1])), QByteArray("third"));
        }
        if (kind == QLatin1String("folder")) {
            // Asked outright not to replace, the folder refuses on its own, without a listing.
            const core::Result<QString> again = [&] {
                QByteArray bytes("fourth");
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                return t->write(backupFileName(when), buffer, BackupTarget::Existing::Refuse);
            }();
            QVERIFY(!again.ok());
            QVERIFY(again.error().is(core::ErrorCode::Duplicate));
        }
        const QStringList written = *t->list();
        for (const QString& name : written)
            QVERIFY(t->remove(name).ok());
    }

    // A listing ends: a server that repeats its continuation token, or never stops giving new ones, is a
    // failure rather than a loop without end.
    void listingHasABound_data()
    {
        QTest::addColumn<bool>("sameToken");
        QTest::addColumn<int>("requests");
        QTest::newRow("repeated token") << true << 2;
        QTest::newRow("endless tokens") << false << 1000;
    }
    void listingHasABound()
    {
        QFETCH(bool, sameToken);
        QFETCH(int, requests);
        EndlessListing server(sameToken);
        BackupDestination d;
        d.kind = BackupDestination::Kind::S3;
        d.endpoint = server.endpoint();
        d.region = s("us-east-1");
        d.bucket = s("b");
        d.accessKeyId = s("AK");
        const core::Result<QStringList> listed = makeBackupTarget(d, s("sk"))->list();
        QVERIFY(!listed.ok());
        QVERIFY2(listed.error().message.startsWith(s("Listing stopped after ")),
                 qPrintable(listed.error().message));
        QCOMPARE(server.requests, requests);
    }

    // The example of Amazon's Signature Version 4 documentation (GET Object).
    void signsLikeAmazonsExample()
    {
        const QUrl url(s("https://examplebucket.s3.amazonaws.com/test.txt"));
        const QDateTime when(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC);
        const QByteArray emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        const QByteArray authorization = signS3Request(
            "GET", url,
            {{"Host", hostHeader(url)},
             {"Range", "bytes=0-9"},
             {"x-amz-content-sha256", emptyHash},
             {"x-amz-date", amzDate(when)}},
            emptyHash,
            {s("AKIAIOSFODNN7EXAMPLE"), s("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"), s("us-east-1")}, when);
        QCOMPARE(
            authorization,
            QByteArray("AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
                       "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
                       "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"));
    }

    void destinationsAreCheckedBeforeAnyRequest_data()
    {
        QTest::addColumn<QJsonObject>("destination");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("message");
        const QJsonObject dav{
            {"kind", "webdav"}, {"url", "https://dav.example.com/backups"}, {"username", "shop"}};
        const QJsonObject s3{{"kind", "s3"},        {"endpoint", "https://s3.example.com"},
                             {"region", "auto"},    {"bucket", "b"},
                             {"prefix", "korvane"}, {"accessKeyId", "AK"}};
        auto with = [](QJsonObject o, const char* key, const QJsonValue& v) {
            o.insert(QLatin1String(key), v);
            return o;
        };
        QTest::newRow("folder ok") << QJsonObject{{"kind", "folder"}, {"path", "/tmp"}} << QString()
                                   << QString();
        QTest::newRow("webdav ok") << dav << s("pw") << QString();
        QTest::newRow("webdav http")
            << with(dav, "url", "http://dav.example.com") << s("pw")
            << s("Enter the WebDAV address starting with https:// so your password is encrypted in transit.");
        QTest::newRow("webdav credentials")
            << with(dav, "url", "https://shop:pw@dav.example.com/") << s("pw")
            << s("Enter the username and password in their own fields, not in the address.");
        QTest::newRow("webdav user") << with(dav, "username", "") << s("pw") << s("Enter the username.");
        QTest::newRow("webdav password") << dav << QString() << s("Enter the password.");
        QTest::newRow("s3 ok") << s3 << s("sk") << QString();
        QTest::newRow("s3 http") << with(s3, "endpoint", "http://s3.example.com") << s("sk")
                                 << s("Enter the endpoint starting with https://.");
        QTest::newRow("s3 region") << with(s3, "region", " ") << s("sk")
                                   << s("Enter the region (use auto for Cloudflare R2).");
        QTest::newRow("s3 bucket") << with(s3, "bucket", "") << s("sk") << s("Enter the bucket name.");
        QTest::newRow("s3 dots") << with(s3, "prefix", "a/../b") << s("sk")
                                 << s("The folder prefix cannot contain . or .. segments.");
        QTest::newRow("s3 key") << with(s3, "accessKeyId", "") << s("sk") << s("Enter the access key ID.");
        QTest::newRow("s3 secret") << s3 << QString() << s("Enter the secret access key.");
    }
    void destinationsAreCheckedBeforeAnyRequest()
    {
        QFETCH(QJsonObject, destination);
        QFETCH(QString, secret);
        QFETCH(QString, message);
        const std::optional<BackupDestination> d = BackupDestination::fromJson(destination);
        QVERIFY(d);
        QCOMPARE(BackupDestination::fromJson(d->toJson()), d);
        QCOMPARE(validateBackupDestination(*d, secret).message(), message);
    }

    void storedDestinationReadsLeniently()
    {
        BackupFixture f;
        QVERIFY(!loadBackupDestination(f.device()));
        f.device().set(s("korvane-backup-folder"), s("/srv/backups"));
        QCOMPARE(loadBackupDestination(f.device())->path, s("/srv/backups"));
        f.device().set(s("korvane-backup-destination"), QJsonObject{{"kind", "webdav"}, {"url", 5}});
        QVERIFY(!loadBackupDestination(f.device()));
        BackupDestination d;
        d.path = s("/srv/new");
        QVERIFY(saveBackupDestination(f.device(), d));
        QVERIFY(f.device().value(s("korvane-backup-folder")).isUndefined());
        QCOMPARE(*loadBackupDestination(f.device()), d);
    }

    // The automatic run: writes when due, records the attempt, keeps the device's markers, backs off after
    // a failure, and prunes.
    void automaticRunFollowsTheSchedule_data() { kinds_data(); }
    void automaticRunFollowsTheSchedule()
    {
        QFETCH(QString, kind);
        const QDateTime start(QDate(2024, 6, 10), QTime(3, 0), Qt::UTC);
        BackupFixture f(start);
        f.seedEverything(BackupFixture::kBusiness, s("mine"), 1);
        BackupSettings settings;
        settings.autoBackupEnabled = true;
        settings.time = start.toLocalTime().addSecs(-3600).time().toString(s("HH:mm"));
        settings.retentionDays = 7;
        QVERIFY(updateBackupSettings(f.adapter(), BackupFixture::kBusiness, settings).ok());

        BackupDestination d;
        QString secret;
        if (kind == QLatin1String("folder")) {
            d.path = m_folder.file(s("automatic"));
        } else if (kind == QLatin1String("webdav")) {
            d.kind = BackupDestination::Kind::WebDav;
            d.url = m_webdav.url();
            d.username = local_servers::WebDav::kUser;
            secret = local_servers::WebDav::kPassword;
        } else {
            d.kind = BackupDestination::Kind::S3;
            d.endpoint = m_s3.endpoint();
            d.region = s("us-east-1");
            d.bucket = local_servers::S3::kBucket;
            d.prefix = s("auto");
            d.accessKeyId = local_servers::S3::kAccessKey;
            secret = local_servers::S3::kSecret;
        }
        const FixedSecret noSecret(std::nullopt);
        const FixedSecret rightSecret(secret);

        // No destination yet: nothing runs.
        QVERIFY(
            !runAutomaticBackup(f.adapter(), f.device(), rightSecret, BackupFixture::kBusiness, start).ran);
        QVERIFY(saveBackupDestination(f.device(), d));

        if (d.needsSecret()) {
            const BackupOutcome missing =
                runAutomaticBackup(f.adapter(), f.device(), noSecret, BackupFixture::kBusiness, start);
            QVERIFY(missing.ran && !missing.ok);
            QCOMPARE(missing.message,
                     s("Automatic backup failed: The saved password for the backup destination is "
                       "missing. Enter it again on the Backup page."));
            QCOMPARE(lastAutomaticBackupFailure(f.device()), std::optional<QDateTime>(start));
            // Backing off for 6 hours.
            QVERIFY(!runAutomaticBackup(f.adapter(), f.device(), rightSecret, BackupFixture::kBusiness,
                                        start.addSecs(5 * 3600))
                         .ran);
            clearAutomaticBackupFailure(f.device());
        }

        const std::unique_ptr<BackupTarget> t = makeBackupTarget(d, secret);
        const QString stale = backupFileName(start.toLocalTime().addDays(-30));
        const QString older = backupFileName(start.toLocalTime().addDays(-31));
        const core::Result<QString> written = put(*t, stale, "{}");
        QVERIFY2(written.ok(), qPrintable(written.error().message));
        QVERIFY(put(*t, older, "{}").ok());

        const BackupOutcome done =
            runAutomaticBackup(f.adapter(), f.device(), rightSecret, BackupFixture::kBusiness, start);
        QVERIFY2(done.ran && done.ok, qPrintable(done.message));
        QCOMPARE(lastAutomaticBackup(f.device()), std::optional<QDateTime>(start));
        QVERIFY(!lastAutomaticBackupFailure(f.device()));
        QCOMPARE(*t->list(), QStringList({backupFileName(start.toLocalTime())}));

        const host::Rows history = *recentBackupHistory(f.adapter(), BackupFixture::kBusiness);
        const host::Row newest = history.first();
        QCOMPARE(newest.value(u"type").toString(), s("automatic"));
        QCOMPARE(newest.value(u"destination").toString(), d.historyKind());
        QCOMPARE(newest.value(u"status").toString(), s("success"));
        QCOMPARE(newest.value(u"file_size").toLongLong(), done.size);
        QCOMPARE(newest.value(u"file_path").toString(), done.location);

        // Not due again an hour later.
        QVERIFY(!runAutomaticBackup(f.adapter(), f.device(), rightSecret, BackupFixture::kBusiness,
                                    start.addSecs(3600))
                     .ran);
        QVERIFY(t->remove(backupFileName(start.toLocalTime())).ok());
    }
};

QTEST_GUILESS_MAIN(TestBackupTargets)
#include "tst_backup_targets.moc"

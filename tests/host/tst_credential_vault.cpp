#include "core/safety/backup_secret_store.h"
#include "host/credential_vault.h"
#include "host/json_store.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A private session bus: the test's own socket, and no service directories, so that a call made before
// the test's keyring is up can never start another keyring (with the person's own home) in its place.
QByteArray busConfig(const QString& address)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>" +
           address.toUtf8() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// Whether a name has an owner on the bus at `address`, asked with dbus-send (bounded by its own time-out).
bool nameHasOwner(const QString& dbusSend, const QString& address, const QString& name)
{
    QProcess ask;
    ask.start(dbusSend, {s("--bus=") + address, s("--print-reply"), s("--reply-timeout=2000"),
                         s("--dest=org.freedesktop.DBus"), s("/org/freedesktop/DBus"),
                         s("org.freedesktop.DBus.NameHasOwner"), s("string:") + name});
    if (!ask.waitForFinished(5000)) {
        ask.kill();
        ask.waitForFinished(1000);
        return false;
    }
    return ask.exitCode() == 0 && ask.readAllStandardOutput().contains("boolean true");
}

// A vault whose store fails the piece write number `failAt` (counted from 1), as a store that breaks
// half-way through a value would.
class FailingVault : public host::CredentialVault
{
public:
    explicit FailingVault(int failAt) : m_failAt(failAt) {}

protected:
    Outcome writePiece(const QString& name, const QByteArray& bytes) const override
    {
        if (++m_writes == m_failAt)
            return {std::nullopt, QStringLiteral("store failed"), false};
        return host::CredentialVault::writePiece(name, bytes);
    }

private:
    int m_failAt;
    mutable int m_writes = 0;
};

// A value of `pieces` full pieces and a few bytes more (so pieces + 1 pieces), every byte saying which value
// it belongs to.
QString valueOf(char mark, int pieces)
{
    return QString(pieces * host::CredentialVault::kPieceSize + 10, QLatin1Char(mark));
}

} // namespace

// The credential vault against a real Secret Service: GNOME Keyring in a private D-Bus session that the
// test starts for itself, so nothing touches the keyring of the person running it.
class TestCredentialVault : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    host::CredentialVault m_vault;

    bool exists(const QString& account) { return m_vault.read(account).value.has_value(); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString dbus = QStandardPaths::findExecutable(s("dbus-daemon"));
        const QString dbusSend = QStandardPaths::findExecutable(s("dbus-send"));
        const QString keyring = QStandardPaths::findExecutable(s("gnome-keyring-daemon"));
        QVERIFY2(!dbus.isEmpty() && !dbusSend.isEmpty() && !keyring.isEmpty(),
                 "dbus-daemon, dbus-send and gnome-keyring must be installed (scripts/test.sh)");
        QDir(m_home.path()).mkpath(s("runtime"));
        QFile::setPermissions(m_home.filePath(s("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString address = s("unix:path=") + m_home.filePath(s("runtime/bus"));
        QFile config(m_home.filePath(s("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(busConfig(address));
        config.close();
        m_bus.setProcessChannelMode(QProcess::MergedChannels);
        m_bus.start(dbus, {s("--config-file=") + config.fileName(), s("--nofork"), s("--nopidfile")});
        QVERIFY(m_bus.waitForStarted(5000));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(m_home.filePath(s("runtime/bus"))) ||
                                      m_bus.state() == QProcess::NotRunning,
                                  "the session bus did not open its socket", 10000);
        QVERIFY2(m_bus.state() == QProcess::Running, m_bus.readAll().constData());

        // This process and the keyring use the private bus and a private home.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath(s("runtime")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(s("data")).toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("HOME"), m_home.path());
        m_keyring.setProcessEnvironment(env);
        m_keyring.setProcessChannelMode(QProcess::MergedChannels);
        m_keyring.start(keyring, {s("--foreground"), s("--unlock"), s("--components=secrets")});
        QVERIFY(m_keyring.waitForStarted(5000));
        m_keyring.write("\n");
        m_keyring.closeWriteChannel();
        // Nothing asks the vault before the keyring owns its name on the bus: asked a bounded number of
        // times, each answer bounded too; a keyring that stops or never appears fails the test at once.
        bool owned = false;
        for (int attempt = 0; attempt < 300 && !owned && m_keyring.state() == QProcess::Running; ++attempt) {
            owned = nameHasOwner(dbusSend, address, s("org.freedesktop.secrets"));
            if (!owned)
                m_keyring.waitForFinished(100);
        }
        QVERIFY2(owned, qPrintable(s("the keyring did not appear on the bus: ") +
                                   QString::fromUtf8(m_keyring.readAll())));
        const host::CredentialVault::Outcome ready = m_vault.write(s("ready"), s("yes"));
        QVERIFY2(ready.ok(), qPrintable(ready.error));
        QVERIFY(m_vault.remove(s("ready")).ok());
    }

    void cleanupTestCase()
    {
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    void nothingStoredAnswersNull()
    {
        QVERIFY(host::backupSecretSet(m_vault, {{"secret", QJsonValue::Null}}).ok());
        const host::CommandOutcome got = host::backupSecretGet(m_vault);
        QVERIFY2(got.ok(), qPrintable(got.error));
        QVERIFY(got.value.isNull());
    }

    void longSecretsAreSplitAndTheTailCleared()
    {
        QString longSecret;
        for (int i = 0; longSecret.toUtf8().size() < 5000; ++i)
            longSecret += QStringLiteral("ключ-%1-").arg(i); // two-byte letters across the cuts
        longSecret = QString::fromUtf8(longSecret.toUtf8().left(5000)).chopped(1);
        QVERIFY(host::backupSecretSet(m_vault, {{"secret", longSecret}}).ok());
        QVERIFY(exists(s("backup-secret.2")));
        QVERIFY(!exists(s("backup-secret.3")));
        QCOMPARE(host::backupSecretGet(m_vault).value.toString(), longSecret);

        const QString shortSecret = QString(100, QLatin1Char('k'));
        QVERIFY(host::backupSecretSet(m_vault, {{"secret", shortSecret}}).ok());
        QVERIFY(!exists(s("backup-secret.1")));
        QCOMPARE(host::backupSecretGet(m_vault).value.toString(), shortSecret);

        QVERIFY(host::backupSecretSet(m_vault, {{"secret", QJsonValue::Null}}).ok());
        QVERIFY(host::backupSecretGet(m_vault).value.isNull());
        QVERIFY(!exists(s("backup-secret")));
    }

    void mistypedArgumentIsRefused()
    {
        const host::CommandOutcome refused = host::backupSecretSet(m_vault, {{"secret", 42}});
        QVERIFY(!refused.ok());
        QVERIFY(refused.error.contains(s("secret")));
        QVERIFY(!host::backupSecretSet(m_vault, {}).ok());
    }

    // A write that fails half-way leaves the old value whole, whatever the lengths of the two values and
    // wherever the failure comes.
    void failedWriteKeepsTheOldValue_data()
    {
        QTest::addColumn<int>("oldPieces");
        QTest::addColumn<int>("newPieces");
        QTest::addColumn<int>("failAt");
        QTest::newRow("longer value, second piece") << 1 << 3 << 2;
        QTest::newRow("longer value, last piece") << 1 << 3 << 4;
        QTest::newRow("shorter value, second piece") << 3 << 2 << 2;
        QTest::newRow("same length, third piece") << 3 << 3 << 3;
        QTest::newRow("nothing before, second piece") << -1 << 2 << 2;
    }
    void failedWriteKeepsTheOldValue()
    {
        QFETCH(int, oldPieces);
        QFETCH(int, newPieces);
        QFETCH(int, failAt);
        const QString account = s("all-or-nothing");
        QVERIFY(m_vault.remove(account).ok());
        const QString before = oldPieces >= 0 ? valueOf('o', oldPieces) : QString();
        if (oldPieces >= 0)
            QVERIFY(m_vault.write(account, before).ok());

        const FailingVault failing(failAt);
        const host::CredentialVault::Outcome written = failing.write(account, valueOf('n', newPieces));
        QVERIFY(!written.ok());
        QCOMPARE(written.error, s("store failed"));
        const host::CredentialVault::Outcome read = m_vault.read(account);
        QVERIFY2(read.ok(), qPrintable(read.error));
        if (oldPieces < 0)
            QVERIFY(!read.value);
        else
            QCOMPARE(read.value.value_or(QString()), before);
        QVERIFY(m_vault.remove(account).ok());
    }

    // A secret an earlier version left in the clear goes once the vault holds one, even when the vault's
    // came from elsewhere: it is never read back, and never stays in the file.
    void legacySecretGoesWhenTheVaultHoldsOne()
    {
        support::TempFolder folder;
        const QString file = folder.file(s("backup-credentials.json"));
        host::JsonStore legacy(file);
        QVERIFY(legacy.set(s("secret"), s("old-password")));
        QVERIFY(legacy.set(s("other"), s("kept")));
        QVERIFY(host::backupSecretSet(m_vault, {{"secret", s("vault-password")}}).ok());

        const core::safety::BackupSecretStore store(m_vault, file);
        const auto loaded = store.load();
        QVERIFY2(loaded.ok(), qPrintable(loaded.error().message));
        QCOMPARE(loaded->value_or(QString()), s("vault-password"));
        QVERIFY(!legacy.load().contains(s("secret")));
        QCOMPARE(legacy.get(s("other")).toString(), s("kept"));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("old-password"));
        QVERIFY(store.save(std::nullopt).ok());
    }

    // A secret an earlier version left in the clear moves into the vault and out of the file.
    void legacySecretMovesIntoTheVault()
    {
        support::TempFolder folder;
        const QString file = folder.file(s("backup-credentials.json"));
        host::JsonStore legacy(file);
        QVERIFY(legacy.set(s("secret"), s("old-password")));
        QVERIFY(legacy.set(s("other"), s("kept")));
        QVERIFY(host::backupSecretSet(m_vault, {{"secret", QJsonValue::Null}}).ok());

        const core::safety::BackupSecretStore store(m_vault, file);
        const auto loaded = store.load();
        QVERIFY2(loaded.ok(), qPrintable(loaded.error().message));
        QCOMPARE(loaded->value_or(QString()), s("old-password"));
        QCOMPARE(host::backupSecretGet(m_vault).value.toString(), s("old-password"));
        QVERIFY(!legacy.load().contains(s("secret")));
        QCOMPARE(legacy.get(s("other")).toString(), s("kept"));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("old-password"));

        // The vault wins over the file from now on; saving nothing removes it.
        QVERIFY(store.save(std::nullopt).ok());
        QVERIFY(!store.load()->has_value());
    }
};

QTEST_GUILESS_MAIN(TestCredentialVault)
#include "tst_credential_vault.moc"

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
        const QString keyring = QStandardPaths::findExecutable(s("gnome-keyring-daemon"));
        QVERIFY2(!dbus.isEmpty() && !keyring.isEmpty(),
                 "dbus-daemon and gnome-keyring must be installed (scripts/test.sh)");
        QDir(m_home.path()).mkpath(s("runtime"));
        QFile::setPermissions(m_home.filePath(s("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString address = s("unix:path=") + m_home.filePath(s("runtime/bus"));
        m_bus.start(dbus, {s("--session"), s("--nofork"), s("--nopidfile"), s("--address=") + address});
        QVERIFY(m_bus.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home.filePath(s("runtime/bus"))), 10000);

        // This process and the keyring use the private bus and a private home.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath(s("runtime")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(s("data")).toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("HOME"), m_home.path());
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(keyring, {s("--foreground"), s("--unlock"), s("--components=secrets")});
        QVERIFY(m_keyring.waitForStarted(5000));
        m_keyring.write("\n");
        m_keyring.closeWriteChannel();
        // Ready once a value can be written.
        QTRY_VERIFY_WITH_TIMEOUT(m_vault.write(s("ready"), s("yes")).ok(), 60000);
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

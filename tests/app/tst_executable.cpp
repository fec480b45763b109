/*
 * Launches the real executable as a child process, the way a person would. It checks that the
 * version is printed, that a start with no display is refused with an explanation, and that a
 * first start creates the database and the state file while a second start with the same data
 * folder exits at once. environment() sets up each child's variables. tableCount reads the child's
 * database directly to watch its schema appear.
 */
#include "host/database.h"
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// Starts the real program as a person would, with its own data folder.
class TestExecutable : public QObject
{
    Q_OBJECT

private:
    // With display, the child uses the offscreen platform. Without it, every display variable is
    // removed. Platform-plugin logging is turned off either way.
    static QProcessEnvironment environment(const QString& dataFolder, bool display = true)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_DATA_DIR"), dataFolder);
        env.insert(QStringLiteral("HOME"), dataFolder + QStringLiteral("/home"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
        if (display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        return env;
    }

    static int tableCount(const QString& folder)
    {
        // Opens the database in the given folder. It gives -1 when the query fails, for example
        // before the file exists, so QTRY keeps polling.
        host::Database db([folder](QString*) { return folder; });
        const host::QueryOutcome outcome =
            db.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
        return outcome.ok() ? outcome.rows.first().jsonAt(0).toInt() : -1;
    }

private Q_SLOTS:
    void printsItsVersion()
    {
        QProcess process;
        process.start(QStringLiteral(KORVANE_EXECUTABLE), {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("Korvane Offline 2.3.0\n"));
    }

    void explainsAMissingDisplay()
    {
        support::TempFolder folder;
        QProcess process;
        process.setProcessEnvironment(environment(folder.path(), false));
        process.start(QStringLiteral(KORVANE_EXECUTABLE), {});
        QVERIFY(process.waitForFinished(10000));
        // The child must end normally with a nonzero code, not crash.
        QVERIFY(process.exitCode() != 0);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString message = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(message.contains(QStringLiteral("needs a graphical display")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Xvfb")), qPrintable(message));
    }

    void startsOnceAndCreatesItsFiles()
    {
        support::TempFolder folder;
        QProcess first;
        first.setProcessEnvironment(environment(folder.path()));
        first.start(QStringLiteral(KORVANE_EXECUTABLE), {});
        QVERIFY(first.waitForStarted(10000));

        // The schema appears in a new korvane.db and the placement is written.
        QTRY_COMPARE_WITH_TIMEOUT(tableCount(folder.path()), 46, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder.file(QStringLiteral("app-state.json"))), 10000);

        // A second start hands over to the running copy and leaves at once.
        QProcess second;
        second.setProcessEnvironment(environment(folder.path()));
        second.start(QStringLiteral(KORVANE_EXECUTABLE), {});
        // The second copy exits with 0 within 15 s while the first one keeps running.
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Asks the first copy to quit and kills it if it has not ended after 10 s, so no child
        // outlives the test.
        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"

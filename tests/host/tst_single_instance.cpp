/*
 * Tests host::SingleInstance, which claims a data folder for one running copy. The first claim on
 * a folder returns Primary. A later claim on the same folder returns AlreadyRunning and makes the
 * first object emit activationRequested, which this test connects to MainWindow::bringToFront.
 * Different folders get different server names, and a folder can be claimed again once its holder
 * is destroyed. A failed claim is described by failure(), failureReason() and systemReason().
 */
#include "app/main_window.h"
#include "host/single_instance.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

using Outcome = host::SingleInstance::Outcome;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondClaimFocusesTheFirstWindow()
    {
        support::TempDatabase folder;
        host::SingleInstance first(folder.path());
        QCOMPARE(first.claim(), Outcome::Primary);
        QVERIFY(first.isPrimary());

        app::MainWindow window(folder.db(), folder.device(), folder.file(QStringLiteral("app-state.json")));
        connect(&first, &host::SingleInstance::activationRequested, &window, &app::MainWindow::bringToFront);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window is minimized first, so that the second claim has a visible effect to wait
        // for.
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());

        QSignalSpy activated(&first, &host::SingleInstance::activationRequested);
        host::SingleInstance second(folder.path());
        QCOMPARE(second.claim(), Outcome::AlreadyRunning);
        QVERIFY(!second.isPrimary());
        // The request reaches the first object through the event loop, so the count and the
        // restore are polled with QTRY rather than checked at once.
        QTRY_COMPARE(activated.count(), 1);
        QTRY_VERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    void differentDataFoldersDoNotMeet()
    {
        support::TempFolder a;
        support::TempFolder b;
        QVERIFY(host::SingleInstance::serverName(a.path()) != host::SingleInstance::serverName(b.path()));
        host::SingleInstance first(a.path());
        host::SingleInstance other(b.path());
        QCOMPARE(first.claim(), Outcome::Primary);
        QCOMPARE(other.claim(), Outcome::Primary);
    }

    void theFolderIsFreeAgainAfterTheFirstCopyEnds()
    {
        support::TempFolder folder;
        {
            // The inner block destroys the first holder before the next claim, and the next claim
            // must then come out Primary.
            host::SingleInstance first(folder.path());
            QCOMPARE(first.claim(), Outcome::Primary);
        }
        host::SingleInstance next(folder.path());
        QCOMPARE(next.claim(), Outcome::Primary);
    }

    // A copy that holds the lock but never answers is not "already running": the start fails, and says so.
    void aHolderThatDoesNotAnswerIsAFailure()
    {
        support::TempFolder folder;
        // The lock file is taken directly with QLockFile, with no SingleInstance behind it.
        // claim() therefore finds the lock held but gets no answer.
        QLockFile stale(folder.file(QStringLiteral("korvane-offline.lock")));
        QVERIFY(stale.tryLock(0));
        host::SingleInstance later(folder.path());
        QCOMPARE(later.claim(), Outcome::Failed);
        QVERIFY2(later.failureReason().contains(QStringLiteral("does not answer")), qPrintable(later.failureReason()));
        QVERIFY(!later.isPrimary());
        QCOMPARE(later.failure(), host::SingleInstance::Failure::NotAnswering);
    }

    // A data folder that cannot be made names the folder and the system's reason.
    void aFolderThatCannotBeMadeIsAFailure()
    {
        support::TempFolder folder;
        // A regular file named "blocker" means "blocker/data" cannot be made as a folder, so the
        // system reports "Not a directory".
        QFile blocker(folder.file(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString wanted = folder.file(QStringLiteral("blocker/data"));
        host::SingleInstance copy(wanted);
        QCOMPARE(copy.claim(), Outcome::Failed);
        QCOMPARE(copy.failure(), host::SingleInstance::Failure::CannotCreate);
        QCOMPARE(copy.systemReason(), QStringLiteral("Not a directory"));
        QVERIFY2(copy.failureReason().contains(QDir::toNativeSeparators(wanted)), qPrintable(copy.failureReason()));
        QVERIFY2(copy.failureReason().contains(QStringLiteral("Not a directory")), qPrintable(copy.failureReason()));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

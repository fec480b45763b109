#include "app/main_window.h"
#include "host/single_instance.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondClaimFocusesTheFirstWindow()
    {
        support::TempDatabase folder;
        host::SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QVERIFY(first.isPrimary());

        app::MainWindow window(folder.db(), folder.device(), folder.file(QStringLiteral("app-state.json")));
        connect(&first, &host::SingleInstance::activationRequested, &window, &app::MainWindow::bringToFront);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());

        QSignalSpy activated(&first, &host::SingleInstance::activationRequested);
        host::SingleInstance second(folder.path());
        QVERIFY(!second.claim());
        QVERIFY(!second.isPrimary());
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
        QVERIFY(first.claim());
        QVERIFY(other.claim());
    }

    void theFolderIsFreeAgainAfterTheFirstCopyEnds()
    {
        support::TempFolder folder;
        {
            host::SingleInstance first(folder.path());
            QVERIFY(first.claim());
        }
        host::SingleInstance next(folder.path());
        QVERIFY(next.claim());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

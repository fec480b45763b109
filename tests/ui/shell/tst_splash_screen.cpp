#include "host/database.h"
#include "support/test_support.h"
#include "ui/shell/app_root.h"
#include "ui/shell/splash_screen.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestSplashScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheInitializingLineAfterADelay()
    {
        ui::shell::SplashScreen splash;
        splash.resize(800, 600);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));

        auto* tagline = splash.findChild<QLabel*>(QStringLiteral("splashTagline"));
        QVERIFY(tagline);
        QCOMPARE(tagline->text(), QStringLiteral("Inventory & POS"));
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("splashWordMark"))->text(),
                 QStringLiteral("Korvane"));
        QVERIFY(!splash.statusLabel()->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(splash.statusLabel()->isVisible(), 3000);
        QCOMPARE(splash.statusLabel()->text(), QStringLiteral("Initializing Korvane..."));

        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            splash.grab().save(shot + QStringLiteral("/splash.png"));
    }

    void rootPreparesTheDatabaseBehindTheSplash()
    {
        support::TempFolder folder;
        auto db = support::databaseIn(folder.path());
        ui::shell::AppRoot root(*db);
        QSignalSpy ready(&root, &ui::shell::AppRoot::databaseReady);
        QVERIFY(root.splash());
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
        QVERIFY(root.isDatabaseReady());
        QCOMPARE(
            support::mustQuery(*db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                .first()
                .jsonAt(0),
            QJsonValue(45));
    }

    void rootShowsWhyTheDatabaseCouldNotBePrepared()
    {
        support::TempFolder folder;
        const QString blocked = folder.file(QStringLiteral("blocked"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        host::Database db([blocked](QString*) { return blocked; });
        ui::shell::AppRoot root(db);
        QSignalSpy failed(&root, &ui::shell::AppRoot::startupFailed);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        QVERIFY(!root.isDatabaseReady());
        QVERIFY(root.splash()->statusLabel()->text().startsWith(
            QStringLiteral("The database could not be prepared: ")));
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"

#include "ui/shell/splash_screen.h"

#include <QLabel>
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
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"

/*
 * Checks that the splash screen shows its word mark and tagline at once, brings in a status line
 * only after a delay, and emits firstPainted exactly once after its first paint.
 */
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
        // Right after the window is exposed, the status line is still hidden.
        QVERIFY(!splash.statusLabel()->isVisible());

        // The delayed status line must appear within three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(splash.statusLabel()->isVisible(), 3000);
        QCOMPARE(splash.statusLabel()->text(), QStringLiteral("Initializing Korvane..."));

        // An image is saved only when the environment variable names a folder.
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            splash.grab().save(shot + QStringLiteral("/splash.png"));
    }

    // The interface waits for the splash's first picture before it builds the first screen: told once, after
    // the paint, however often the splash is drawn again.
    void tellsOnceThatItsFirstPictureIsOnScreen()
    {
        ui::shell::SplashScreen splash;
        QSignalSpy painted(&splash, &ui::shell::SplashScreen::firstPainted);
        splash.resize(400, 300);
        // Nothing has been painted before the window is shown.
        QVERIFY(!splash.hasBeenPainted());
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTRY_COMPARE(painted.count(), 1);
        QVERIFY(splash.hasBeenPainted());
        // A forced repaint and a resize both draw the splash again, yet the signal count stays at
        // one.
        splash.repaint();
        splash.resize(500, 400);
        QTest::qWait(50);
        QCOMPARE(painted.count(), 1);
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"

/*
 * Tests the saved window placement. loadWindowState reads the "window-state" object from a JSON
 * file and returns nothing unless every member has the right type and the size and position are in
 * range. saveWindowState writes the object back, keeps the file's other keys and creates missing
 * folders. fitsScreens decides whether a rectangle can still be shown on the current screens. An
 * accepted record is compared through toJson with the object that was written, so values must come
 * back unchanged.
 */
#include "host/window_state.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QTest>

class TestWindowState : public QObject
{
    Q_OBJECT

private:
    // QVERIFY in a void helper only returns from the helper, so the calling test goes on after a
    // failed open, but the failure is still recorded.
    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private Q_SLOTS:
    // The rows mark the limits. A width of 800 and a height of 600 pass, while 799 and 599 fail. A
    // negative x or y fails, and fractional numbers pass. A missing member, a null, a number given
    // as text or a numeric "maximized" rejects the whole record, and so does an array.
    void restoresOnlyValidPlacements_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("restored");
        QTest::newRow("smallest allowed")
            << QByteArray(R"({"x":0,"y":0,"width":800,"height":600,"maximized":false})") << true;
        QTest::newRow("799 wide") << QByteArray(R"({"x":0,"y":0,"width":799,"height":600,"maximized":false})")
                                  << false;
        QTest::newRow("599 high") << QByteArray(R"({"x":0,"y":0,"width":800,"height":599,"maximized":false})")
                                  << false;
        QTest::newRow("x = -8") << QByteArray(
                                       R"({"x":-8,"y":10,"width":1200,"height":800,"maximized":false})")
                                << false;
        QTest::newRow("y = -1") << QByteArray(
                                       R"({"x":10,"y":-1,"width":1200,"height":800,"maximized":false})")
                                << false;
        QTest::newRow("fractional logical pixels")
            << QByteArray(R"({"x":10.5,"y":20.25,"width":1066.67,"height":700,"maximized":true})") << true;
        QTest::newRow("member missing") << QByteArray(R"({"x":0,"y":0,"width":900,"height":700})") << false;
        QTest::newRow("number as text")
            << QByteArray(R"({"x":0,"y":0,"width":"900","height":700,"maximized":false})") << false;
        QTest::newRow("maximized as a number")
            << QByteArray(R"({"x":0,"y":0,"width":900,"height":700,"maximized":1})") << false;
        QTest::newRow("null member") << QByteArray(
                                            R"({"x":null,"y":0,"width":900,"height":700,"maximized":false})")
                                     << false;
        QTest::newRow("not an object") << QByteArray(R"([0,0,900,700,false])") << false;
    }
    void restoresOnlyValidPlacements()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, restored);
        support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("app-state.json"));
        // Each record is wrapped under the "window-state" key, the same shape that
        // savingKeepsOtherKeysAndRoundTrips reads back after a save.
        writeFile(path, "{\"window-state\":" + record + "}");
        const std::optional<host::WindowState> state = host::loadWindowState(path);
        QCOMPARE(state.has_value(), restored);
        if (restored) {
            const QJsonObject expected = QJsonDocument::fromJson(record).object();
            // The record must come back equal to the input object, so 10.5, 20.25 and 1066.67 are
            // kept as written, not rounded to whole pixels.
            QCOMPARE(state->toJson(), expected);
        }
    }

    // Every row here must leave loadWindowState empty: no file, zero bytes, truncated JSON, JSON
    // without the key, and bytes that are not JSON.
    void unreadableFilesKeepTheDefault_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("corrupt json") << QByteArray("{\"window-state\": {\"x\": 1,") << true;
        QTest::newRow("no window-state key") << QByteArray("{\"other\": 1}") << true;
        // The explicit length makes QByteArray keep the bytes after the leading zero byte instead
        // of stopping at it.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe garbage", 12) << true;
    }
    void unreadableFilesKeepTheDefault()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("app-state.json"));
        if (create)
            writeFile(path, content);
        QVERIFY(!host::loadWindowState(path).has_value());
    }

    void savingKeepsOtherKeysAndRoundTrips()
    {
        support::TempFolder folder;
        const QString path = folder.file(QStringLiteral("app-state.json"));
        // Another key is written first, so the save has to merge into the existing object rather
        // than replace the file.
        writeFile(path, R"({"other-key":{"kept":true}})");
        const host::WindowState state{120, 80, 1024, 768, true};
        QVERIFY(host::saveWindowState(path, state));
        // std::optional compares equal only when both sides hold a value and the values match, so
        // this checks both the load and each field.
        QCOMPARE(host::loadWindowState(path), std::optional<host::WindowState>(state));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(all.value(QStringLiteral("other-key")).toObject().value(QStringLiteral("kept")),
                 QJsonValue(true));
        // QJsonObject::keys returns the keys sorted, so this list checks that exactly these five
        // members are written, not their order in the file.
        QCOMPARE(all.value(QStringLiteral("window-state")).toObject().keys(),
                 QStringList({"height", "maximized", "width", "x", "y"}));
    }

    void placementMustFitAScreenNow_data()
    {
        QTest::addColumn<QRect>("placement");
        QTest::addColumn<bool>("fits");
        // Two screens side by side: 1920x1080 and, to its right, 1366x768.
        QTest::newRow("on the first") << QRect(40, 30, 1024, 700) << true;
        // The second screen starts at x 1920, so x 2000 with 1200 by 700 lies wholly inside its
        // 1366 by 768.
        QTest::newRow("on the second") << QRect(2000, 10, 1200, 700) << true;
        QTest::newRow("filling the first exactly") << QRect(0, 0, 1920, 1080) << true;
        // 1820 to 2819 across leaves 100 px of the top edge on the first screen, where 1000 by 500
        // fits, and that is enough.
        QTest::newRow("title bar just on a screen") << QRect(1820, 500, 1000, 500) << true;
        QTest::newRow("a monitor that is gone") << QRect(3400, 40, 1024, 700) << false;
        QTest::newRow("above every screen") << QRect(40, -800, 1024, 700) << false;
        // At 2000 by 1100 it is larger than both 1920 by 1080 and 1366 by 768, so its position
        // does not matter.
        QTest::newRow("larger than any screen") << QRect(0, 0, 2000, 1100) << false;
        // 1200 by 900 would fit the first screen but lies wholly right of it, and at 900 high it
        // is taller than the second screen's 768.
        QTest::newRow("too tall for the second, beyond the first") << QRect(2000, 0, 1200, 900) << false;
        // 800 high rules out the second screen, and only x 1870 to 1919 of the top edge, 50 px,
        // lies on the first, which is too little.
        QTest::newRow("only 50 px of title bar on the one screen it fits")
            << QRect(1870, 200, 1000, 800) << false;
    }
    void placementMustFitAScreenNow()
    {
        QFETCH(QRect, placement);
        QFETCH(bool, fits);
        const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1366, 768)};
        QCOMPARE(host::fitsScreens(placement, screens), fits);
        // With no screens, no placement fits.
        QVERIFY(!host::fitsScreens(placement, {}));
    }

    void savingIntoAMissingFolderCreatesIt()
    {
        support::TempFolder folder;
        // The "new" subfolder does not exist yet, so the save has to create it before writing the
        // file.
        const QString path = folder.file(QStringLiteral("new/app-state.json"));
        QVERIFY(host::saveWindowState(path, {0, 0, 800, 600, false}));
        QVERIFY(host::loadWindowState(path).has_value());
    }
};

QTEST_GUILESS_MAIN(TestWindowState)
#include "tst_window_state.moc"

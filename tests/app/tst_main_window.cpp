/*
 * Tests app::MainWindow in-process, with a fresh temporary database for each test made in init and
 * dropped in cleanup. It covers the window's name, size and menus, the About box, the fullscreen
 * toggle, and how the placement is restored from and saved to the "window-state" object in
 * app-state.json. It also covers Reload rebuilding the AppRoot and asking about unsaved edits,
 * pages never growing the window, and bringToFront. Helpers write and read the state file, walk
 * through first-time setup, and answer the unsaved-changes dialog from a queued timer.
 */
#include "app/main_window.h"
#include "host/database.h"
#include "host/window_state.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/settings/business_setup_page.h"
#include "ui/settings/company_settings_page.h"
#include "ui/shell/splash_screen.h"
#include "ui/widgets/unsaved_changes.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Replaced before every test, so no test sees another's database or state file.
    std::unique_ptr<support::TempDatabase> m_fixture;

    QString stateFile() const { return m_fixture->file(QStringLiteral("app-state.json")); }

    // Gives an empty object when the file is missing or does not parse, so QTRY polls simply keep
    // waiting.
    QJsonObject savedRecord() const
    {
        QFile file(stateFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QStringLiteral("window-state"))
            .toObject();
    }

    // Writes the bytes as they are, so tests can store corrupt records. A failed QVERIFY here only
    // returns from this helper.
    void writeRecord(const QByteArray& record)
    {
        QFile file(stateFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"window-state\":" + record + "}");
    }

    // A window that applied the record in app-state.json at start, shown.
    // The screens attached: one of 1920x1080 unless said otherwise.
    std::unique_ptr<app::MainWindow> showRestored(const QByteArray& record,
                                                  const QList<QRect>& screens = {QRect(0, 0, 1920, 1080)})
    {
        // The record is written before the window is built. The screens are passed in explicitly,
        // so the result does not depend on the monitor the test runs on. Returns nullptr if the
        // window is never exposed, and callers QVERIFY that.
        writeRecord(record);
        auto window = std::make_unique<app::MainWindow>(m_fixture->db(), m_fixture->device(), stateFile());
        window->restoreWindowState(screens);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    // Creates the first account through the set-up page and waits for the business questions.
    static bool createAccount(app::MainWindow& window)
    {
        // Waits up to 20 s for the /setup route, fills in the name and the same password twice,
        // and submits with Return. It then waits up to 30 s for the business questions. Returns
        // false if either wait times out.
        if (!QTest::qWaitFor([&] { return window.appRoot()->currentPath() == QLatin1String("/setup"); },
                             20000))
            return false;
        auto* setup = qobject_cast<ui::auth::SetupPage*>(window.appRoot()->currentPage());
        setup->nameField()->setText(QStringLiteral("Asha General Store"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        return QTest::qWaitFor(
            [&] { return qobject_cast<ui::settings::BusinessSetupPage*>(window.appRoot()->currentPage()); },
            30000);
    }

    static bool skipBusinessSetup(app::MainWindow& window)
    {
        // Returns false if the business questions are not the current page; otherwise waits up to
        // 5 s for the main layout to exist.
        auto* form = qobject_cast<ui::settings::BusinessSetupPage*>(window.appRoot()->currentPage());
        if (!form)
            return false;
        QTest::mouseClick(form->skipButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return window.appRoot()->mainLayout() != nullptr; }, 5000);
    }

    // Answers the next "Unsaved changes" question with the button named `button`.
    void answerUnsaved(const QString& button, bool* asked)
    {
        // The queued call runs inside the modal loop that trigger() opens, so it can click the
        // dialog before trigger() returns. If no dialog is showing, asked stays false and the
        // caller's check fails.
        QTimer::singleShot(0, this, [button, asked] {
            auto* dialog =
                qobject_cast<ui::widgets::UnsavedChangesDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            *asked = true;
            // The button is found by its object name.
            dialog->findChild<QPushButton*>(button)->click();
        });
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void hasItsIdentityAndMenu()
    {
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        QCOMPARE(window.objectName(), QStringLiteral("main"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvane Offline"));
        // Without a record, the window starts at 800x600.
        QCOMPARE(window.size(), QSize(800, 600));

        QStringList menus;
        for (QAction* action : window.menuBar()->actions())
            menus.append(action->text().remove(QLatin1Char('&')));
        QCOMPARE(menus, QStringList({"File", "Edit", "View", "Help"}));

        auto texts = [&](int menu) {
            QStringList items;
            for (QAction* action : window.menuBar()->actions().at(menu)->menu()->actions())
                items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            return items;
        };
        QCOMPARE(texts(0), QStringList({"Quit"}));
        QCOMPARE(texts(1), QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}));
        QCOMPARE(texts(2), QStringList({"Reload", "Toggle Fullscreen"}));
        QCOMPARE(texts(3), QStringList({"About Korvane"}));
    }

    void aboutShowsTheVersion()
    {
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        window.show();
        window.findChild<QAction*>(QStringLiteral("about"))->trigger();
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("aboutBox"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Korvane Offline v2.3.0"));
        QVERIFY(box->isVisible());
        box->accept();
    }

    void toggleFullscreenTwiceRestoresTheMode_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false;
        QTest::newRow("maximized") << true;
    }
    void toggleFullscreenTwiceRestoresTheMode()
    {
        QFETCH(bool, maximized);
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        if (maximized)
            window.showMaximized();
        else
            window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Qt::WindowStates before = window.windowState();
        QAction* toggle = window.findChild<QAction*>(QStringLiteral("toggle-fullscreen"));
        toggle->trigger();
        QTRY_VERIFY(window.isFullScreen());
        toggle->trigger();
        QTRY_VERIFY(!window.isFullScreen());
        // Leaving fullscreen must return to the earlier state, either normal or maximized.
        QCOMPARE(window.windowState(), before);
    }

    void restoresAValidPlacement()
    {
        const auto shown = showRestored(R"({"x":40,"y":30,"width":1024,"height":700,"maximized":false})");
        QVERIFY(shown);
        app::MainWindow& window = *shown;
        QCOMPARE(window.size(), QSize(1024, 700));
        QCOMPARE(window.pos(), QPoint(40, 30));
        QVERIFY(!window.isMaximized());
    }

    void ignoresAnInvalidPlacement_data()
    {
        QTest::addColumn<QByteArray>("record");
        // Each row must be ignored: 799 wide (one short of the default width), x of -8 (which also
        // drops the maximized flag), and JSON that does not parse.
        QTest::newRow("799 wide") << QByteArray(
            R"({"x":40,"y":30,"width":799,"height":700,"maximized":false})");
        QTest::newRow("x = -8") << QByteArray(
            R"({"x":-8,"y":30,"width":1024,"height":700,"maximized":true})");
        QTest::newRow("corrupt") << QByteArray(R"({"x":40,)");
    }
    void ignoresAnInvalidPlacement()
    {
        QFETCH(QByteArray, record);
        const auto shown = showRestored(record);
        QVERIFY(shown);
        app::MainWindow& window = *shown;
        QCOMPARE(window.size(), QSize(800, 600));
        QVERIFY(!window.isMaximized());
    }

    // A place on a monitor that is no longer attached, or larger than the screen now, is not used.
    void opensAtTheDefaultPlaceWhenTheSavedOneIsOffScreen_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("a monitor that is gone") << QByteArray(
            R"({"x":2100,"y":30,"width":1024,"height":700,"maximized":false})");
        QTest::newRow("larger than the screen") << QByteArray(
            R"({"x":0,"y":0,"width":1366,"height":800,"maximized":false})");
    }
    void opensAtTheDefaultPlaceWhenTheSavedOneIsOffScreen()
    {
        QFETCH(QByteArray, record);
        const auto shown = showRestored(record, {QRect(0, 0, 1280, 720)});
        QVERIFY(shown);
        QCOMPARE(shown->size(), QSize(800, 600));
        // The default place keeps the window on the only screen.
        QVERIFY(shown->pos().x() < 1280);
    }

    void restoresMaximisedOverTheSavedPlacement()
    {
        const auto shown = showRestored(R"({"x":50,"y":60,"width":900,"height":650,"maximized":true})");
        QVERIFY(shown);
        app::MainWindow& window = *shown;
        QTRY_VERIFY(window.isMaximized());
        // The record written while maximised keeps the placement it returns to.
        window.saveWindowState();
        QCOMPARE(savedRecord(),
                 (QJsonObject{{"x", 50}, {"y", 60}, {"width", 900}, {"height", 650}, {"maximized", true}}));
        window.showNormal();
        QTRY_VERIFY(!window.isMaximized());
        QTRY_COMPARE(window.size(), QSize(900, 650));
    }

    void savesThePlacementWhenMovedResizedAndClosed()
    {
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.move(120, 90);
        // Moves and resizes are saved after a delay, so these values are polled.
        QTRY_COMPARE(savedRecord().value(QStringLiteral("x")).toInt(), 120);
        QCOMPARE(savedRecord().value(QStringLiteral("y")).toInt(), 90);

        window.resize(1000, 720);
        QTRY_COMPARE(savedRecord().value(QStringLiteral("width")).toInt(), 1000);
        QCOMPARE(savedRecord().value(QStringLiteral("height")).toInt(), 720);
        QCOMPARE(savedRecord().value(QStringLiteral("maximized")), QJsonValue(false));

        window.resize(1100, 760);
        window.close(); // written at once, not after the gathering delay
        QCOMPARE(savedRecord().value(QStringLiteral("width")).toInt(), 1100);

        // The next start applies it.
        app::MainWindow next(m_fixture->db(), m_fixture->device(), stateFile());
        // A new window on the same state file applies the size saved on close.
        next.restoreWindowState(QList<QRect>{QRect(0, 0, 1920, 1080)});
        QCOMPARE(next.size(), QSize(1100, 760));
    }

    void reloadRebuildsTheInterfaceOnTheSameConnection()
    {
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        window.show();
        // A guarded pointer shows whether the old root has been deleted.
        QPointer<ui::shell::AppRoot> first = window.appRoot();
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(first->isDatabaseReady(), 10000);
        QVERIFY(m_fixture->db().isOpen());
        const QString file = m_fixture->db().filePath();

        // A transaction left open by the old interface is rolled back by the new one's start-up.
        support::mustQuery(m_fixture->db(), QStringLiteral("BEGIN"));
        support::mustQuery(m_fixture->db(),
                           QStringLiteral("INSERT INTO categories (id, name) VALUES ('c1', 'Left open')"));
        window.findChild<QAction*>(QStringLiteral("reload"))->trigger();
        // The new interface starts from its splash.
        QVERIFY(window.appRoot());
        QVERIFY(window.appRoot() != first);
        // The new root exists, showing its splash, as soon as trigger() returns. The old root is
        // only deleted later, hence the QTRY.
        QVERIFY(window.appRoot()->splash()->isVisibleTo(window.appRoot()));
        QTRY_VERIFY(first.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(window.appRoot()->isDatabaseReady(), 10000);
        QCOMPARE(m_fixture->db().filePath(), file);
        QCOMPARE(support::mustQuery(m_fixture->db(), QStringLiteral("SELECT count(*) FROM categories"))
                     .first()
                     .jsonAt(0),
                 QJsonValue(0));
    }

    void reloadKeepsThePage()
    {
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        window.resize(1100, 760);
        window.show();
        QVERIFY(createAccount(window));
        QVERIFY(skipBusinessSetup(window));
        window.appRoot()->navigate(QStringLiteral("/settings/company"));
        QCOMPARE(window.appRoot()->currentPath(), QStringLiteral("/settings/company"));
        auto* company = qobject_cast<ui::settings::CompanySettingsPage*>(window.appRoot()->currentPage());
        QVERIFY(company);
        // An enabled save button shows the page has finished loading.
        QTRY_VERIFY(company->saveButton()->isEnabled());

        // Unsaved edits: Reload asks, and Cancel keeps the interface and the typing.
        QPointer<ui::shell::AppRoot> first = window.appRoot();
        company->field(QStringLiteral("addressCity"))->setText(QStringLiteral("Multan"));
        bool asked = false;
        answerUnsaved(QStringLiteral("unsavedCancel"), &asked);
        window.findChild<QAction*>(QStringLiteral("reload"))->trigger();
        QVERIFY(asked);
        // Cancel keeps the same root and the typed city.
        QCOMPARE(window.appRoot(), first.data());
        QCOMPARE(company->field(QStringLiteral("addressCity"))->text(), QStringLiteral("Multan"));

        // Discard: the interface is built again, on the same page.
        asked = false;
        answerUnsaved(QStringLiteral("unsavedDiscard"), &asked);
        window.findChild<QAction*>(QStringLiteral("reload"))->trigger();
        QVERIFY(asked);
        QVERIFY(window.appRoot() != first);
        // After Discard, the rebuilt interface comes back on the same path, which can take up to
        // 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(window.appRoot()->currentPath(), QStringLiteral("/settings/company"),
                                  20000);
        QVERIFY(qobject_cast<ui::settings::CompanySettingsPage*>(window.appRoot()->currentPage()));
    }

    // Screens scroll inside the window; none of them makes it grow, and it can always be made smaller.
    void screensNeverGrowTheWindow()
    {
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(createAccount(window));
        QApplication::processEvents();
        // Creating the account must not change the 800x600 size.
        QCOMPARE(window.size(), QSize(800, 600));
        QVERIFY(skipBusinessSetup(window));
        // No settings page may enlarge the window when opened.
        for (const char* path : {"/settings", "/settings/company", "/settings/tax", "/settings/business-type",
                                 "/settings/team"}) {
            window.appRoot()->navigate(QLatin1String(path));
            QApplication::processEvents();
            QCOMPARE(window.size(), QSize(800, 600));
        }
        // Shrinking to 640x420 must succeed, so no page sets a larger minimum.
        window.resize(640, 420);
        QApplication::processEvents();
        QCOMPARE(window.size(), QSize(640, 420));
    }

    void bringToFrontUnminimises()
    {
        app::MainWindow window(m_fixture->db(), m_fixture->device(), stateFile());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        // bringToFront must restore a minimized window and leave it visible.
        window.bringToFront();
        QTRY_VERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }
};

// A widget application, since real windows and dialogs are shown.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

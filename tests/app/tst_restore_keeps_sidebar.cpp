// A restore from Backup & Data rebuilds the whole interface; the sidebar comes back as the person left it
// (open or collapsed, the same groups open), on a real window, a real database and a real backup file.

#include "app/main_window.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/settings/backup_settings_page.h"
#include "ui/settings/business_setup_page.h"
#include "ui/shell/app_root.h"
#include "ui/shell/main_layout.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/toast_overlay.h"
#include "ui/shell/ui_state.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using ui::settings::BackupSettingsPage;

// Each test drives a real MainWindow over a fresh fixture: it signs up, saves a backup, restores
// it, and then checks both the rebuilt sidebar and the values UiState keeps on the device.
class TestRestoreKeepsSidebar : public QObject
{
    Q_OBJECT

private:
    // Made in init and dropped in cleanup, so every data row gets its own database, device store
    // and files.
    std::unique_ptr<support::TempDatabase> m_fixture;

    // Walks the first-run path: it waits up to 20 s for /setup, fills the name and two matching
    // passwords, submits with Return, waits up to 30 s for the business setup page, skips it, and
    // waits up to 5 s for the main layout. It returns false at the first wait that times out, so
    // callers wrap it in QVERIFY.
    static bool signUp(app::MainWindow& window)
    {
        if (!QTest::qWaitFor([&] { return window.appRoot()->currentPath() == QLatin1String("/setup"); },
                             20000))
            return false;
        auto* setup = qobject_cast<ui::auth::SetupPage*>(window.appRoot()->currentPage());
        setup->nameField()->setText(QStringLiteral("Asha Pharmacy"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        if (!QTest::qWaitFor(
                [&] {
                    return qobject_cast<ui::settings::BusinessSetupPage*>(window.appRoot()->currentPage());
                },
                30000))
            return false;
        auto* form = qobject_cast<ui::settings::BusinessSetupPage*>(window.appRoot()->currentPage());
        QTest::mouseClick(form->skipButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return window.appRoot()->mainLayout() != nullptr; }, 5000);
    }

    // Only the newest toast is checked, and an empty list gives false; the text is matched on its
    // start.
    static bool toasted(app::MainWindow& window, const QString& start)
    {
        const QStringList messages = window.appRoot()->toasts()->messages();
        return !messages.isEmpty() && messages.last().startsWith(start);
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void restoreKeepsTheSidebar_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QSize>("size");
        // Open and collapsed at one size, plus an open sidebar on a smaller window.
        QTest::newRow("open-1366") << false << QSize(1366, 768);
        QTest::newRow("collapsed-1366") << true << QSize(1366, 768);
        QTest::newRow("open-800") << false << QSize(800, 600);
    }
    void restoreKeepsTheSidebar()
    {
        QFETCH(bool, collapsed);
        QFETCH(QSize, size);
        app::MainWindow window(m_fixture->db(), m_fixture->device(),
                               m_fixture->file(QStringLiteral("app-state.json")));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The main layout, and with it the sidebar, exists only after sign-up finishes.
        QVERIFY(signUp(window));

        // The person sets the sidebar up: the Purchase group open, and the column collapsed or not.
        ui::shell::Sidebar* sidebar = window.appRoot()->mainLayout()->sidebar();
        // The sidebar starts open, so the collapsed row depends on the click below.
        QVERIFY(!sidebar->isCollapsed());
        // Opening the purchase group makes its child purchase-invoices visible; the expanded group
        // must survive the restore.
        QTest::mouseClick(sidebar->entryButton(QStringLiteral("purchase")), Qt::LeftButton);
        QVERIFY(sidebar->visibleIds().contains(QStringLiteral("purchase-invoices")));
        if (collapsed)
            QTest::mouseClick(sidebar->collapseButton(), Qt::LeftButton);
        QCOMPARE(sidebar->isCollapsed(), collapsed);

        window.appRoot()->navigate(QStringLiteral("/settings/backup"));
        auto* page = qobject_cast<BackupSettingsPage*>(window.appRoot()->currentPage());
        QVERIFY(page);
        // The downloads folder and the save picker point into the fixture, so no dialog opens. The
        // picker captures file by reference, which stays valid because file lives until the test
        // ends.
        page->setDownloadsFolder(m_fixture->file(QStringLiteral("Downloads")));
        const QString file = m_fixture->file(QStringLiteral("backup.json"));
        page->setSavePicker([&](const QString&) { return file; });
        page->backupNowButton()->click();
        // The check is polled for up to 20 s while the backup is written in the background.
        QTRY_VERIFY_WITH_TIMEOUT(toasted(window, QStringLiteral("Backup saved")), 20000);

        // The QPointer turns null once the old AppRoot is deleted, which is how the test sees that
        // the interface was rebuilt.
        QPointer<ui::shell::AppRoot> before = window.appRoot();
        page->setOpenPicker([&] { return file; });
        // The open picker returns the saved file and the confirmation always accepts, so the
        // restore runs without prompts.
        page->setConfirm([](const QString&) { return true; });
        page->restoreButton()->click();
        // The interface is built again, on the same screen.
        QTRY_VERIFY_WITH_TIMEOUT(before.isNull(), 30000);
        // The new root must have its main layout and be back on the backup page before the sidebar
        // is looked at.
        QTRY_VERIFY_WITH_TIMEOUT(window.appRoot()->mainLayout() &&
                                     window.appRoot()->currentPath() == QLatin1String("/settings/backup"),
                                 30000);
        // Let every queued resize and layout pass run before looking.
        QTest::qWait(200);

        // The pointer taken before the restore belonged to the deleted root, so the sidebar is
        // fetched again.
        sidebar = window.appRoot()->mainLayout()->sidebar();
        QVERIFY(sidebar->isVisible());
        QCOMPARE(sidebar->isCollapsed(), collapsed);
        // The width must match the state for collapsed and for open, not only the flag.
        QCOMPARE(sidebar->width(), collapsed ? 64 : 236);
        // A fresh UiState read from the device checks what was stored, apart from what the widgets
        // show.
        const ui::shell::UiState state(m_fixture->device());
        QCOMPARE(state.sidebarCollapsed(), collapsed);
        QVERIFY(state.expandedIds().contains(QStringLiteral("purchase")));
        // Children of an expanded group are checked as visible only when the sidebar is open.
        if (!collapsed)
            QVERIFY(sidebar->visibleIds().contains(QStringLiteral("purchase-invoices")));
        // When the environment variable names a folder, a PNG named after the data row is saved
        // there.
        if (const QString folder = qEnvironmentVariable("KORVANE_SHOTS"); !folder.isEmpty())
            window.grab().save(folder + QStringLiteral("/after-restore-") +
                               QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
        window.close();
    }

    // The interface a restore builds again may have the restored data ready before its window has given
    // it a size: the sidebar still opens as the person left it, and the window's width alone decides
    // the narrow rule once it shows.
    void interfaceReadyBeforeItsSize_data()
    {
        // shownCollapsed is the state expected once the window shows. The 768 and 767 rows sit one
        // pixel apart, on either side of the narrow rule; at 767 an open choice shows collapsed.
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shownCollapsed");
        QTest::newRow("open, wide window") << false << QSize(1366, 768) << false;
        QTest::newRow("collapsed, wide window") << true << QSize(1366, 768) << true;
        QTest::newRow("open, 768 wide") << false << QSize(768, 600) << false;
        QTest::newRow("open, 767 wide") << false << QSize(767, 600) << true;
    }
    void interfaceReadyBeforeItsSize()
    {
        QFETCH(bool, collapsed);
        QFETCH(QSize, size);
        QFETCH(bool, shownCollapsed);
        {
            app::MainWindow window(m_fixture->db(), m_fixture->device(),
                                   m_fixture->file(QStringLiteral("app-state.json")));
            // Always a wide window here, so the narrow rule cannot change the stored choice.
            window.resize(1366, 768);
            window.show();
            QVERIFY(signUp(window));
            window.appRoot()->navigate(QStringLiteral("/settings/backup"));
            auto* page = qobject_cast<BackupSettingsPage*>(window.appRoot()->currentPage());
            QVERIFY(page);
            page->setDownloadsFolder(m_fixture->file(QStringLiteral("Downloads")));
            const QString file = m_fixture->file(QStringLiteral("backup.json"));
            page->setSavePicker([&](const QString&) { return file; });
            page->backupNowButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(toasted(window, QStringLiteral("Backup saved")), 20000);
            // The sidebar is collapsed after the backup is saved and before the restore.
            if (collapsed)
                QTest::mouseClick(window.appRoot()->mainLayout()->sidebar()->collapseButton(),
                                  Qt::LeftButton);
            QPointer<ui::shell::AppRoot> before = window.appRoot();
            page->setOpenPicker([&] { return file; });
            page->setConfirm([](const QString&) { return true; });
            page->restoreButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(before.isNull(), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(window.appRoot()->mainLayout(), 30000);
        }
        // After the first window is gone, the device still holds the choice made before the
        // restore.
        QCOMPARE(ui::shell::UiState(m_fixture->device()).sidebarCollapsed(), collapsed);

        // Built, signed in and on its screen while still hidden at a made-up size; then shown.
        ui::shell::AppRoot root(
            m_fixture->db(), m_fixture->device(), nullptr,
            [this] { return m_fixture->file(QStringLiteral("copy.db")); },
            QStringLiteral("/settings/backup"));
        // The root reaches its main layout and the backup page while hidden, before any size is
        // given.
        QTRY_VERIFY_WITH_TIMEOUT(root.mainLayout() && root.currentPath() == QLatin1String("/settings/backup"),
                                 30000);
        // The size and show come only now, after the data is ready.
        root.resize(size);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // The shown state comes from the stored choice and from the window width alone.
        QCOMPARE(root.mainLayout()->sidebar()->isCollapsed(), shownCollapsed);
        // What the person chose stays stored for the next start on a wide window.
        if (size.width() > ui::shell::MainLayout::kNarrowWidth)
            QCOMPARE(ui::shell::UiState(m_fixture->device()).sidebarCollapsed(), collapsed);
    }
};

// A full GUI application is needed, since real windows are shown and grabbed.
QTEST_MAIN(TestRestoreKeepsSidebar)
#include "tst_restore_keeps_sidebar.moc"

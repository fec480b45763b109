#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/safety/backup_settings.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/settings/backup_destination_card.h"
#include "ui/settings/backup_settings_page.h"
#include "ui/settings/typed_confirm_dialog.h"
#include "ui/shell/app_root.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

using ui::settings::BackupSettingsPage;
using ui::shell::AppRoot;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The Backup & Data screen, driven as a person would, on a real database and real files.
class TestBackupPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::TempDatabase> m_fixture;
    std::unique_ptr<AppRoot> m_root;
    ui::shell::EnterKeyFilter m_enterKeys;

    host::Database& db() { return m_fixture->db(); }
    QString owner() { return m_root->organisation()->organisationId(); }
    bool toasted(const QString& message) { return m_root->toasts()->messages().contains(message); }
    int count(const char* table)
    {
        return support::mustQuery(db(), QStringLiteral("SELECT count(*) AS n FROM ") + QLatin1String(table))
            .first()
            .value(u"n")
            .toInt();
    }

    BackupSettingsPage* openSignedIn(QSize size = QSize(1200, 860))
    {
        m_root = std::make_unique<AppRoot>(db(), m_fixture->device(), nullptr,
                                           [this] { return m_fixture->file(s("copy.db")); });
        m_root->resize(size);
        m_root->show();
        if (!QTest::qWaitFor([&] { return m_root->currentPath() == QLatin1String("/setup"); }, 20000))
            return nullptr;
        auto* setup = qobject_cast<ui::auth::SetupPage*>(m_root->currentPage());
        setup->nameField()->setText(s("Asha General Store"));
        setup->passwordField()->setText(s("pass1"));
        setup->confirmField()->setText(s("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return m_root->currentPath() == QLatin1String("/"); }, 30000))
            return nullptr;
        m_root->navigate(s("/settings/backup"));
        auto* page = qobject_cast<BackupSettingsPage*>(m_root->currentPage());
        if (page)
            page->setDownloadsFolder(m_fixture->file(s("Downloads")));
        return page;
    }

    void addCustomer(const QString& id)
    {
        support::mustQuery(
            db(), s("INSERT INTO customers (id, user_id, name, type) VALUES (?, ?, 'Ravi', 'customer')"),
            {id, owner()});
    }

    static void shoot(QWidget* widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_fixture = std::make_unique<support::TempDatabase>();
    }
    void cleanup()
    {
        m_root.reset();
        m_fixture.reset();
        core::Clock::reset();
    }

    void scheduleIsSavedAndShown()
    {
        BackupSettingsPage* page = openSignedIn();
        QVERIFY(page);
        QCOMPARE(page->lastBackupLabel()->text(), s("Never"));
        QCOMPARE(page->nextBackupLabel()->text(), s("Disabled"));
        QVERIFY(!page->frequencyBox()->isVisibleTo(page));
        QCOMPARE(page->historyTexts(), QStringList());

        page->enableSwitch()->click();
        QVERIFY(page->frequencyBox()->isVisibleTo(page));
        page->frequencyBox()->setCurrentIndex(page->frequencyBox()->findData(s("weekly")));
        page->timeEdit()->setTime(QTime(3, 30));
        page->retentionBox()->setCurrentIndex(page->retentionBox()->findData(14));
        QCOMPARE(page->retentionBox()->itemText(page->retentionBox()->count() - 1), s("1 year"));
        page->saveButton()->click();
        QTRY_VERIFY(toasted(s("Backup settings saved")));
        const host::Row row = support::mustQuery(db(), s("SELECT * FROM backup_settings")).first();
        QCOMPARE(row.value(u"user_id").toString(), owner());
        QCOMPARE(row.value(u"auto_backup_enabled").toInt(), 1);
        QCOMPARE(row.value(u"backup_frequency").toString(), s("weekly"));
        QCOMPARE(row.value(u"backup_time").toString(), s("03:30"));
        QCOMPARE(row.value(u"retention_days").toInt(), 14);
        QCOMPARE(page->nextBackupLabel()->text(), s("Choose a destination"));
        shoot(page, s("backup-schedule"));
    }

    // Backup Now writes the file and records it; restoring it after a change puts the data back, with a
    // copy of the data before the restore in Downloads.
    void backupNowThenRestore()
    {
        BackupSettingsPage* page = openSignedIn();
        QVERIFY(page);
        addCustomer(s("c-before"));
        const QString file = m_fixture->file(s("mine.json"));
        QString suggested;
        page->setSavePicker([&](const QString& name) {
            suggested = name;
            return file;
        });
        page->backupNowButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(toasted(s("Backup saved")), 20000);
        QCOMPARE(suggested, s("korvane-offline-backup-") +
                                core::Clock::nowUtc().toLocalTime().toString(s("yyyy-MM-dd'T'HH-mm-ss")) +
                                s(".json"));
        QVERIFY(QFile::exists(file));
        QTRY_COMPARE(page->historyTexts().size(), 1);
        QVERIFY(page->historyTexts().first().contains(s("Success")));
        QCOMPARE(page->lastBackupLabel()->text(), s("Less than an hour ago"));

        support::mustQuery(db(), s("DELETE FROM customers"));
        addCustomer(s("c-after"));
        QString asked;
        page->setOpenPicker([&] { return file; });
        page->setConfirm([&](const QString& message) {
            asked = message;
            return true;
        });
        page->restoreButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy() && !m_root->toasts()->messages().isEmpty() &&
                                     m_root->toasts()->messages().last().startsWith(s("Restored.")),
                                 30000);
        QVERIFY(asked.startsWith(s("Restoring replaces your current data")));
        const host::Rows customers = support::mustQuery(db(), s("SELECT id FROM customers"));
        QCOMPARE(customers.size(), 1);
        QCOMPARE(customers.first().value(u"id").toString(), s("c-before"));
        const QStringList copies =
            QDir(m_fixture->file(s("Downloads"))).entryList({s("pre-restore-korvane-backup-*.json")});
        QCOMPARE(copies.size(), 1);
        QFile copy(QDir(m_fixture->file(s("Downloads"))).filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll().contains("c-after"));
    }

    void cancelledOrInvalidFilesChangeNothing()
    {
        BackupSettingsPage* page = openSignedIn();
        QVERIFY(page);
        addCustomer(s("c1"));
        bool askedToConfirm = false;
        page->setConfirm([&](const QString&) { return askedToConfirm = true; });
        page->setOpenPicker([] { return QString(); });
        page->restoreButton()->click();
        page->setSavePicker([](const QString&) { return QString(); });
        page->backupNowButton()->click();
        QCOMPARE(count("backup_history"), 0);

        const QString bad = m_fixture->file(s("bad.json"));
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[]");
        out.close();
        page->setOpenPicker([&] { return bad; });
        page->restoreButton()->click();
        QTRY_VERIFY(toasted(s("Not a valid backup file: Invalid backup file: not a Korvane backup")));
        QVERIFY(!askedToConfirm);
        QCOMPARE(count("customers"), 1);
    }

    void destinationIsCheckedTestedAndSaved()
    {
        BackupSettingsPage* page = openSignedIn();
        QVERIFY(page);
        page->enableSwitch()->click();
        ui::settings::BackupDestinationCard* card = page->destinationCard();
        card->kindBox()->setCurrentIndex(1);
        card->field(s("url"))->setText(s("https://shop:secret@dav.example.com/"));
        card->field(s("username"))->setText(s("shop"));
        card->field(s("password"))->setText(s("secret"));
        QVERIFY(!card->testAndSave());
        QCOMPARE(card->errorLabel()->text(),
                 s("Enter the username and password in their own fields, not in the address."));
        QVERIFY(card->kindBox()->model()->index(3, 0).flags() == Qt::NoItemFlags ||
                !(card->kindBox()->model()->index(3, 0).flags() & Qt::ItemIsEnabled));
        QCOMPARE(card->kindBox()->itemText(3), s("Google Drive (coming soon)"));

        card->kindBox()->setCurrentIndex(0);
        card->field(s("path"))->setText(m_fixture->file(s("auto")));
        QSignalSpy saved(card, &ui::settings::BackupDestinationCard::saved);
        card->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 20000);
        QTRY_VERIFY(toasted(s("Backup destination saved")));
        QCOMPARE(
            m_fixture->device().value(s("korvane-backup-destination")).toObject().value(s("path")).toString(),
            m_fixture->file(s("auto")));
        // The test file is gone again.
        QCOMPARE(QDir(m_fixture->file(s("auto"))).entryList(QDir::Files), QStringList());
        QCOMPARE(page->nextBackupLabel()->text(), s("Due now"));
        shoot(page, s("backup-destination"));
    }

    void dangerZoneNeedsTheTypedWord()
    {
        ui::settings::TypedConfirmDialog dialog(s("Delete All Data"), s("Gone for good."));
        QVERIFY(!dialog.confirmButton()->isEnabled());
        QTest::keyClicks(dialog.wordEdit(), s("delet"));
        QVERIFY(!dialog.confirmButton()->isEnabled());
        QTest::keyClicks(dialog.wordEdit(), s("E"));
        QVERIFY(dialog.confirmButton()->isEnabled());

        BackupSettingsPage* page = openSignedIn();
        QVERIFY(page);
        addCustomer(s("c1"));
        QVERIFY(m_root->adapter());
        QVERIFY(core::safety::createBackupRecord(*m_root->adapter(), owner(),
                                                 {s("manual"), s("local"), 2048, s("success"), {}, s("/x")})
                    .ok());
        QTRY_COMPARE(page->historyTexts().size(), 1);
        page->setTypedConfirm([](const QString&, const QString&) { return false; });
        page->clearHistoryButton()->click();
        page->deleteAllButton()->click();
        QCOMPARE(count("backup_history"), 1);
        QCOMPARE(count("customers"), 1);

        page->setTypedConfirm([](const QString&, const QString&) { return true; });
        page->clearHistoryButton()->click();
        QTRY_VERIFY(toasted(s("Backup history cleared")));
        QCOMPARE(count("backup_history"), 0);
        const int companies = count("company_settings");
        page->deleteAllButton()->click();
        QTRY_VERIFY(toasted(s("All business data deleted")));
        QCOMPARE(count("customers"), 0);
        QCOMPARE(count("company_settings"), companies);
    }

    void looksRightInEveryTheme_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("small light") << QSize(800, 600) << false;
        QTest::newRow("small dark") << QSize(800, 600) << true;
        QTest::newRow("large light") << QSize(1920, 1080) << false;
        QTest::newRow("large dark") << QSize(1920, 1080) << true;
    }
    void looksRightInEveryTheme()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        ui::shell::applyTheme(*qApp, dark ? ui::shell::Theme::Dark : ui::shell::Theme::Light);
        BackupSettingsPage* page = openSignedIn(size);
        QVERIFY(page);
        page->enableSwitch()->click();
        // Nothing is cut off at the right: the scrolled body is never wider than its window.
        auto* scroll = page->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QApplication::processEvents();
        QVERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(scroll->widget()->minimumSizeHint().width())
                                .arg(scroll->viewport()->width())));
        // Every button of the screen fits its text.
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(page))
                QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()),
                         qPrintable(button->text()));
        }
        shoot(m_root.get(), QStringLiteral("backup-%1x%2-%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(dark ? s("dark") : s("light")));
        ui::shell::applyTheme(*qApp);
    }
};

QTEST_MAIN(TestBackupPage)
#include "tst_backup_page.moc"

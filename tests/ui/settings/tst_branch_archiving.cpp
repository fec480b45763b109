#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/identity/organisation_context.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/settings/team_settings_page.h"
#include "ui/shell/app_root.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using ui::shell::AppRoot;
using ui::widgets::ConfirmDialog;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The owner archives a branch from the team page, as a person would: the button, the question, the
// answer, the notice, and what is stored afterwards.
class TestBranchArchiving : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::TempDatabase> m_fixture;

    std::unique_ptr<AppRoot> start()
    {
        const QString copies = m_fixture->file(s("Downloads/copy.db"));
        auto root = std::make_unique<AppRoot>(m_fixture->db(), m_fixture->device(), nullptr,
                                              [copies] { return copies; });
        root->resize(1000, 680);
        root->show();
        return root;
    }

    static void shoot(QWidget* widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (!folder.isEmpty())
            widget->grab().save(folder + QLatin1Char('/') + name + s(".png"));
    }

    host::Rows query(const char* sql, const QJsonArray& params = {})
    {
        return support::mustQuery(m_fixture->db(), s(sql), params);
    }

    void addBranch(ui::settings::TeamSettingsPage* team, const char* name, const char* code)
    {
        QTest::keyClicks(team->nameField(), s(name));
        QTest::keyClicks(team->codeField(), s(code));
        QTest::keyClick(team->codeField(), Qt::Key_Return);
    }

    // Answers the next confirmation the page asks, noting its texts.
    void answerNextQuestion(QWidget* page, bool confirm, QStringList* texts)
    {
        QTimer::singleShot(0, this, [page, confirm, texts] {
            auto* dialog = page->findChild<ConfirmDialog*>();
            if (!dialog)
                return;
            for (const char* part : {"confirmTitle", "confirmMessage"})
                *texts << dialog->findChild<QLabel*>(QLatin1String(part))->text();
            *texts << dialog->confirmButton()->text();
            shoot(dialog, s("branch-archive-question"));
            (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        });
    }

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup() { m_fixture.reset(); }

    void ownerArchivesABranch()
    {
        // Two entries wait in the trash from earlier days: the one past its 30 days goes at start.
        QCOMPARE(core::data::createSchema(m_fixture->db()), QString());
        const QString today = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        const QString longAgo = QDateTime::currentDateTimeUtc().addDays(-31).toString(Qt::ISODateWithMs);
        for (const QString& deletedAt : {today, longAgo}) {
            query("INSERT INTO trash (id, user_id, entity_type, record_id, snapshot, deleted_at) "
                  "VALUES (?, 'someone', 'customer', 'c', '{}', ?)",
                  {deletedAt == today ? s("recent") : s("expired"), deletedAt});
        }

        auto root = start();
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), s("/setup"), 20000);
        QCOMPARE(query("SELECT id FROM trash").size(), 1);
        QCOMPARE(query("SELECT id FROM trash").first().value(u"id").toString(), s("recent"));

        auto* setup = qobject_cast<ui::auth::SetupPage*>(root->currentPage());
        setup->nameField()->setText(s("Ravi Hardware"));
        setup->passwordField()->setText(s("pass1"));
        setup->confirmField()->setText(s("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(root->currentPath(), s("/"), 30000);
        // The owner skips the first-run business set-up on this device.
        m_fixture->device().set(s("korvane.setupSkipped.") + root->organisation()->organisationId(), s("1"));
        root->navigate(s("/settings/team"));
        auto* team = qobject_cast<ui::settings::TeamSettingsPage*>(root->currentPage());
        QVERIFY(team);
        addBranch(team, "North", "N1");
        addBranch(team, "South", "S2");
        QTRY_COMPARE(team->branchList()->count(), 3);

        const QString organisation = root->organisation()->organisationId();
        const QString north =
            query("SELECT id FROM branches WHERE name = 'North'").first().value(u"id").toString();
        const QString south =
            query("SELECT id FROM branches WHERE name = 'South'").first().value(u"id").toString();
        QVERIFY(!team->archiveButton(organisation)); // the main branch has none
        // The list is rebuilt after each write; let the last rebuild happen before holding a button.
        QApplication::processEvents();
        QPushButton* archive = team->archiveButton(north);
        QVERIFY(archive && team->archiveButton(south));
        QTRY_VERIFY(archive->isVisible());
        QCOMPARE(archive->text(), s("Archive"));
        QCOMPARE(team->branchList()->item(1)->text(), s("North (N1)"));
        shoot(root.get(), s("team-with-archive"));

        // Cancelling the question leaves everything as it was.
        QStringList asked;
        answerNextQuestion(team, false, &asked);
        archive->click();
        QCOMPARE(asked,
                 (QStringList{s("Archive North?"),
                              s("It goes to Trash for 30 days, where an owner or manager can restore it."),
                              s("Archive")}));
        QCOMPARE(query("SELECT id FROM trash").size(), 1);
        QVERIFY(query("SELECT archived_at FROM branches WHERE id = ?", {north})
                    .first()
                    .value(u"archived_at")
                    .isNull());
        QCOMPARE(team->branchList()->count(), 3);

        // Confirming archives it: the notice, the list without it, the trash entry; the lists that were
        // limited to it show all branches again.
        root->organisation()->setActiveBranchId(north);
        asked.clear();
        answerNextQuestion(team, true, &asked);
        archive->click();
        QCOMPARE(asked.size(), 3);
        QVERIFY(root->toasts()->messages().contains(s("Branch archived")));
        QTRY_COMPARE(team->branchList()->count(), 2);
        QCOMPARE(team->branchList()->item(0)->text(), s("Main (MAIN)"));
        QCOMPARE(team->branchList()->item(1)->text(), s("South (S2)"));
        QVERIFY(!team->archiveButton(north));
        QCOMPARE(root->organisation()->activeBranchId(), QString());
        QVERIFY(!query("SELECT archived_at FROM branches WHERE id = ?", {north})
                     .first()
                     .value(u"archived_at")
                     .isNull());
        const host::Rows entries = query("SELECT * FROM trash WHERE entity_type = 'branch'");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value(u"record_id").toString(), north);
        QCOMPARE(entries.first().value(u"label").toString(), s("North"));
        QCOMPARE(entries.first().value(u"user_id").toString(), organisation);
        QCOMPARE(entries.first().value(u"deleted_by_name").toString(), s("Ravi Hardware"));
        shoot(root.get(), s("team-after-archive"));
    }
};

QTEST_MAIN(TestBranchArchiving)
#include "tst_branch_archiving.moc"

/*
 * Drives the personal settings screens through a live SignedInRoot, one fresh app per test. Each
 * test opens a page by its route, clicks and types into its widgets as a user would, and then
 * checks both what the widgets show and the rows the page wrote to the local database. init fixes
 * the clock, starts the app and gets past first-run business setup. cleanup destroys the app and
 * releases the clock, so no test sees another's database or windows. Data-driven tests pair a
 * _data function with its test through QFETCH columns of the same names.
 */
#include "core/clock.h"
#include "core/identity/local_accounts.h"
#include "core/identity/member.h"
#include "core/settings/business_profile_operations.h"
#include "core/settings/business_setup.h"
#include "core/settings/checklist.h"
#include "ui/sales/signed_in_root.h"
#include "ui/settings/getting_started_checklist.h"
#include "ui/settings/help_page.h"
#include "ui/settings/language_picker.h"
#include "ui/settings/password_form.h"
#include "ui/settings/preferences_page.h"
#include "ui/settings/profile_page.h"
#include "ui/settings/settings_home_page.h"
#include "ui/settings/settings_tile.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/unsaved_changes.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The user's own settings screens as a person uses them: the profile with its password change, the
// settings home for each role, and the help page with the getting-started checklist.
class TestPersonalSettings : public QObject
{
    Q_OBJECT

private:
    // The app under test. It is created in init and reset in cleanup, so every test starts from a
    // new database and a new window tree.
    std::unique_ptr<SignedInRoot> m_app;

    // Dereferences without a check, so it is valid only between init and cleanup.
    SignedInRoot& app() { return *m_app; }

    // Copies the organisation's current member, changes its role and branch binding, and writes it
    // back, so later permission checks and the settings home see the new role. Dereferencing
    // member() relies on start() having already set a member.
    void becomeMember(const QString& role, bool bound)
    {
        core::identity::Member member = *app().root().organisation()->member();
        member.role = role;
        // A bound member gets a fixed branch id and an unbound one has none.
        // roleDecidesWhatIsShown relies on this difference: a manager bound to a branch does not
        // get the company settings tile.
        member.branchId = bound
                              ? std::optional<QString>(QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001"))
                              : std::nullopt;
        app().root().organisation()->setMember(member);
    }

    // Reads the owner account's stored password hash. Tests compare it before and after a password
    // attempt to show whether anything was written, without depending on how the hash is made.
    QString verifier()
    {
        return app()
            .value(QStringLiteral("SELECT password_hash FROM local_users WHERE id = ?"), {app().owner()})
            .toString();
    }

    // Types into the password form and presses "Update Password".
    static void typePasswords(ui::settings::PasswordForm* form, const QString& current, const QString& next,
                              const QString& confirm)
    {
        // Clears the fields first because keyClicks appends to whatever text a field already
        // holds.
        for (QLineEdit* field : {form->currentField(), form->newField(), form->confirmField()})
            field->clear();
        QTest::keyClicks(form->currentField(), current);
        QTest::keyClicks(form->newField(), next);
        QTest::keyClicks(form->confirmField(), confirm);
        // Submits with the button rather than Return. A check that reaches the account service
        // finishes later, so callers wait on the finished signal.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        // A business opened on 2026-11-01: new enough for the checklist.
        core::Clock::fix(QDateTime(QDate(2026, 11, 1), QTime(9, 0), Qt::UTC));
        // The clock is fixed before the app starts, so the account's created date reads 01/11/2026
        // in profileSave and the checklist treats the business as new.
        m_app = std::make_unique<SignedInRoot>();
        // A failed startup fails the test here instead of in a later step that would be harder to
        // trace.
        QVERIFY(m_app->start());
        // Past the first-run business question, which stands in for every screen of a new business.
        QVERIFY(core::settings::skipBusinessSetup(app().files().device(), app().owner()));
    }
    // The reverse order of init: the app is destroyed first, then the fixed clock is released for
    // the next test.
    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    // Without a profile the names come from the account; both are required; Save writes names and phone.
    void profileSave()
    {
        // There is no user_profiles row yet, so the name fields are filled from the signed-in
        // account.
        auto* page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        QVERIFY(page);
        QCOMPARE(page->firstNameField()->text(), QStringLiteral("Asha"));
        QCOMPARE(page->lastNameField()->text(), QStringLiteral("General Store"));
        // The initials are the first letter of the first-name field plus the first letter of the
        // last-name field, so a last name of two words still adds only one letter.
        QCOMPARE(page->avatar()->property("initials").toString(), QStringLiteral("AG"));
        QCOMPARE(page->accountValue(QStringLiteral("role"))->text(), QStringLiteral("Owner"));
        QCOMPARE(page->accountValue(QStringLiteral("created"))->text(), QStringLiteral("01/11/2026"));
        // The account has never signed in before, so the last login reads as a word rather than a
        // date.
        QCOMPARE(page->accountValue(QStringLiteral("lastLogin"))->text(), QStringLiteral("Never"));
        app().shoot(QStringLiteral("profile"));

        // With a required field empty, Save is refused. No toast appears, an error label is
        // created and no profile row is written.
        page->lastNameField()->clear();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(!app().toasted(QStringLiteral("Profile updated successfully")));
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("errorMessage")) != nullptr);
        QCOMPARE(app().value(QStringLiteral("SELECT COUNT(*) FROM user_profiles")).toLongLong(), 0);
        // The initials follow the fields as they are edited, without a save. With the last name
        // empty, only the first initial remains.
        QCOMPARE(page->avatar()->property("initials").toString(), QStringLiteral("A"));

        page->firstNameField()->clear();
        // With both names empty, the avatar falls back to the letter "U".
        QCOMPARE(page->avatar()->property("initials").toString(), QStringLiteral("U"));
        QTest::keyClicks(page->firstNameField(), QStringLiteral("Mary"));
        QTest::keyClicks(page->lastNameField(), QStringLiteral("Ann Lee"));
        QTest::keyClicks(page->phoneField(), QStringLiteral("+254 700 000 111"));
        // Pressing Return in the phone field submits the form just as Save does.
        QTest::keyClick(page->phoneField(), Qt::Key_Return);
        QVERIFY(app().toasted(QStringLiteral("Profile updated successfully")));
        const auto rows = app().adapter().getAll(
            QStringLiteral("SELECT first_name, last_name, phone, role FROM user_profiles WHERE user_id = ?"),
            {app().owner()});
        QVERIFY(rows.ok());
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().value(u"first_name").toString(), QStringLiteral("Mary"));
        QCOMPARE(rows->first().value(u"last_name").toString(), QStringLiteral("Ann Lee"));
        QCOMPARE(rows->first().value(u"phone").toString(), QStringLiteral("+254 700 000 111"));
        // The role is stored as the lower-case key, while the page shows the capitalised label
        // "Owner".
        QCOMPARE(rows->first().value(u"role").toString(), QStringLiteral("owner"));

        // Opened again, the stored names are shown.
        page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        QCOMPARE(page->firstNameField()->text(), QStringLiteral("Mary"));
        // The stored names give "MA": the first letter of the first name and only the first letter
        // of the two-word last name.
        QCOMPARE(page->avatar()->property("initials").toString(), QStringLiteral("MA"));
    }

    // Several rows fail two checks at once to prove their order. The current password is checked
    // before the match, the match before the length, and the length before the service is asked.
    // "seven77" has seven characters, one fewer than the eight required.
    void passwordChecksInOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "Current password required";
        QTest::newRow("no current, short mismatch") << ""
                                                    << "abc"
                                                    << "xyz"
                                                    << "Current password required";
        QTest::newRow("mismatch before length") << "pass1"
                                                << "abc"
                                                << "xyz"
                                                << "New passwords do not match";
        QTest::newRow("long mismatch") << "pass1"
                                       << "longenough1"
                                       << "longenough2"
                                       << "New passwords do not match";
        QTest::newRow("too short") << "pass1"
                                   << "seven77"
                                   << "seven77"
                                   << "Password must be at least 8 characters";
        // This row passes every local check, so only the account service can refuse it.
        QTest::newRow("wrong current") << "wrong"
                                       << "longenough1"
                                       << "longenough1"
                                       << "Current password is incorrect";
    }
    // The first failing check is shown and the stored verifier stays; a wrong current password is the
    // service's own refusal.
    void passwordChecksInOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        auto* page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        QVERIFY(page);
        ui::settings::PasswordForm* form = page->passwordForm();
        QVERIFY(!form->isOpen());
        // The form starts closed, and the Change button opens it.
        QTest::mouseClick(form->changeButton(), Qt::LeftButton);
        QVERIFY(form->isOpen());
        // The hash is read after the form opens but before typing, so any write caused by the
        // submit would change it.
        const QString before = verifier();
        QSignalSpy finished(form, &ui::settings::PasswordForm::finished);
        typePasswords(form, current, next, confirm);
        // Only the service-refusal row finishes asynchronously. The local checks set the label at
        // once, and QTRY_COMPARE polls in either case.
        if (message == u"Current password is incorrect")
            QVERIFY(finished.wait(20000));
        QTRY_COMPARE(form->errorLabel()->text(), message);
        QVERIFY(form->errorLabel()->isVisibleTo(form));
        QVERIFY(form->isOpen());
        // An unchanged hash shows that no failed attempt wrote a password.
        QCOMPARE(verifier(), before);
        // Failures are shown on the form's own label, not through the generic failure toast.
        QVERIFY(!app().toasted(QStringLiteral("Failed to update password")));
    }

    // problem is a static check that needs no widget. Its fourth argument says whether a code is
    // asked for and its fifth is the code. An empty result means nothing is wrong. It does not
    // compare the current password against the store, so "a" passes.
    void verificationCodeWhenAsked()
    {
        using ui::settings::PasswordForm;
        QCOMPARE(PasswordForm::problem(QStringLiteral("a"), QStringLiteral("longenough"),
                                       QStringLiteral("longenough"), true, QStringLiteral("12345")),
                 QStringLiteral("Enter the 6-digit code"));
        // A letter among six characters fails just as five digits do, so the code must be six
        // digits.
        QCOMPARE(PasswordForm::problem(QStringLiteral("a"), QStringLiteral("longenough"),
                                       QStringLiteral("longenough"), true, QStringLiteral("12345a")),
                 QStringLiteral("Enter the 6-digit code"));
        QCOMPARE(PasswordForm::problem(QStringLiteral("a"), QStringLiteral("longenough"),
                                       QStringLiteral("longenough"), true, QStringLiteral("123456")),
                 QString());
        // When no code is asked for, a null code is accepted.
        QCOMPARE(PasswordForm::problem(QStringLiteral("a"), QStringLiteral("longenough"),
                                       QStringLiteral("longenough"), false, QString()),
                 QString());
    }

    // The right current password and a good new one: the form closes, the old password stops working and
    // the new one signs in.
    void passwordChanged()
    {
        auto* page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        ui::settings::PasswordForm* form = page->passwordForm();
        // open() shows the form directly instead of going through the Change button.
        form->open();
        const QString before = verifier();
        QSignalSpy finished(form, &ui::settings::PasswordForm::finished);
        // "pass1" is the owner's password after start(). The wrong-current row of
        // passwordChecksInOrder relies on the same value.
        typePasswords(form, QStringLiteral("pass1"), QStringLiteral("new-secret-9"),
                      QStringLiteral("new-secret-9"));
        QVERIFY(finished.wait(20000));
        // The first argument of finished is a success flag, which is true here.
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(app().toasted(QStringLiteral("Password updated successfully")));
        QVERIFY(!form->isOpen());
        // On success the form closes and empties its fields.
        QVERIFY(form->currentField()->text().isEmpty());
        QVERIFY(verifier() != before);
        // Signing in through local_accounts checks the new hash end to end: the old password is
        // refused and the new one is accepted.
        QVERIFY(!core::identity::local_accounts::signIn(app().adapter(), QStringLiteral("pass1")).ok());
        QVERIFY(core::identity::local_accounts::signIn(app().adapter(), QStringLiteral("new-secret-9")).ok());
    }

    // The bound column marks a manager tied to one branch. The alerts column says whether the
    // profile page should show the notifications card.
    void roleDecidesWhatIsShown_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("alerts");
        QTest::newRow("owner") << "owner" << false << true;
        QTest::newRow("manager") << "manager" << false << true;
        QTest::newRow("manager of one branch") << "manager" << true << true;
        QTest::newRow("staff") << "staff" << false << false;
    }
    // The settings home offers each section only when the member's role holds its permission, as the
    // permission table has it; only owners and managers choose stock alerts.
    void roleDecidesWhatIsShown()
    {
        QFETCH(QString, role);
        QFETCH(bool, bound);
        QFETCH(bool, alerts);
        becomeMember(role, bound);
        // Reads back the member just set, so the expected tiles come from the same hasPermission
        // the app itself uses.
        const std::optional<core::identity::Member> member = *app().root().organisation()->member();
        auto holds = [&](const char* key) {
            return core::identity::hasPermission(member, QString::fromLatin1(key));
        };
        QStringList expected;
        // The list order is the order the tiles are expected to appear on the page. An empty
        // permission means the tile is always shown.
        for (auto [path, permission] :
             {std::pair{"/settings/company", "settings.business"},
              std::pair{"/settings/business-type", "settings.business"}, std::pair{"/settings/profile", ""},
              std::pair{"/settings/preferences", ""}, std::pair{"/settings/tax", "settings.business"},
              std::pair{"/settings/templates", ""}, std::pair{"/settings/trash", "trash.manage"},
              std::pair{"/settings/backup", "data.manage"}, std::pair{"/settings/team", "team.manage"},
              std::pair{"/help", ""}}) {
            // `!*permission` is true for an empty C string, so tiles without a permission are
            // always expected.
            if (!*permission || holds(permission))
                expected << QString::fromLatin1(path);
        }
        auto* home = app().open<ui::settings::SettingsHomePage>(QStringLiteral("/settings"));
        QVERIFY(home);
        QStringList shown;
        for (const ui::settings::SettingsTile* tile : home->tiles())
            shown << tile->path();
        QCOMPARE(shown, expected);
        // A separate check on the permission table: only owners and unbound managers hold
        // settings.business, so a branch-bound manager gets no company tile.
        QCOMPARE(shown.contains(QStringLiteral("/settings/company")),
                 role == u"owner" || (role == u"manager" && !bound));

        auto* profile = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        QVERIFY(profile);
        // The card exists only for roles that choose stock alerts. For staff, the switch checks
        // that follow are skipped.
        QCOMPARE(profile->notificationsCard() != nullptr, alerts);
        if (alerts) {
            QVERIFY(profile->alertSwitch(QStringLiteral("stockBelowZero")));
            QVERIFY(profile->alertSwitch(QStringLiteral("stockLow")));
            // Batch tracking is off in a general business: no expiry alert.
            QVERIFY(!profile->alertSwitch(QStringLiteral("stockExpiring")));
        }
    }

    // Turning an alert off writes that flag at once and leaves the others on.
    void alertSwitchWritesAtOnce()
    {
        auto* page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        ui::widgets::ToggleSwitch* low = page->alertSwitch(QStringLiteral("stockLow"));
        // With no profile row yet, the low-stock alert reads as on by default.
        QVERIFY(low && low->isChecked());
        QTest::mouseClick(low, Qt::LeftButton);
        QVERIFY(!low->isChecked());
        // The click alone writes the flag and creates the profile row, with no Save step.
        QCOMPARE(
            app()
                .value(QStringLiteral("SELECT notification_stock_low FROM user_profiles WHERE user_id = ?"),
                       {app().owner()})
                .toLongLong(),
            0);
        // The query has no user filter because the owner's row is the only one. The other alert
        // flag was written as on.
        QCOMPARE(app()
                     .value(QStringLiteral("SELECT notification_stock_below_zero FROM user_profiles"))
                     .toLongLong(),
                 1);
        // The reopened page reads the stored off value back.
        page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        QVERIFY(!page->alertSwitch(QStringLiteral("stockLow"))->isChecked());
    }

    // "Stock expiring" is offered only while batch tracking is on.
    void expiryAlertFollowsBatchTracking()
    {
        // Turning batch tracking on is what makes the expiry alert appear on the profile page.
        QVERIFY(core::settings::setBatchTracking(app().adapter(), app().owner(), true, QStringLiteral("Asha"))
                    .ok());
        QTest::qWait(50); // the business profile reads the change on its next turn
        auto* page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        QVERIFY(page->alertSwitch(QStringLiteral("stockExpiring")));
        // A newly offered alert starts switched on.
        QVERIFY(page->alertSwitch(QStringLiteral("stockExpiring"))->isChecked());
        // Called without the name argument this time, so it relies on that parameter's default.
        QVERIFY(core::settings::setBatchTracking(app().adapter(), app().owner(), false).ok());
        QTest::qWait(50);
        page = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        // With batch tracking off, the switch is removed from the page, not just unchecked.
        QVERIFY(!page->alertSwitch(QStringLiteral("stockExpiring")));
    }

    // With everything else done, the test-receipt step is the open one and says that receipts cannot be
    // printed yet instead of offering a button that would do nothing.
    void testReceiptStepSaysItCannotPrint()
    {
        const QString owner = app().owner();
        // These four direct inserts complete four of the five checklist steps: company details, an
        // item, a customer and a sale.
        for (const QString& sql :
             {QStringLiteral(
                  "INSERT INTO company_settings (id, user_id, name, business_type, created_at, updated_at) "
                  "VALUES ('c1', ?, 'Asha Store', 'general', 'a', 'a')"),
              QStringLiteral(
                  "INSERT INTO items (id, user_id, name, created_at, updated_at) VALUES ('i1', ?, 'Tea', "
                  "'a', 'a')"),
              QStringLiteral(
                  "INSERT INTO customers (id, user_id, name, type, created_at, updated_at) VALUES ('p1', ?, "
                  "'Ali', 'customer', 'a', 'a')"),
              QStringLiteral(
                  "INSERT INTO sale_invoices (id, user_id, invoice_number, date, created_at, updated_at) "
                  "VALUES ('s1', ?, 'INV-1', '2026-11-01', 'a', 'a')")})
            QVERIFY(app().adapter().execute(sql, {owner}).ok());
        auto* help = app().open<ui::settings::HelpPage>(QStringLiteral("/help"));
        // Only the test-receipt step is left open.
        QCOMPARE(help->checklist()->progressLabel()->text(), QStringLiteral("4 of 5 done"));
        // The open step offers no button, because printing cannot be done.
        QVERIFY(!help->checklist()->stepButton());
        bool said = false;
        // Scans every label, since the explanation label is not looked up by name.
        for (const QLabel* label : help->checklist()->findChildren<QLabel*>())
            said = said ||
                   label->text() == QStringLiteral("Receipt printing is not part of this version yet, so "
                                                   "there is no test receipt to print.");
        QVERIFY(said);
        app().shoot(QStringLiteral("help-receipt-step"));
    }

    // Leaving either form with edits not saved asks first; Discard leaves without writing, and a form
    // as loaded leaves without a question.
    void leavingWithEditsAsks()
    {
        using ui::widgets::UnsavedChangesDialog;
        // A form left as loaded reports no edits, so navigating away from it goes through without
        // a dialog.
        auto* profile = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        QVERIFY(!profile->hasUnsavedChanges());
        app().root().navigate(QStringLiteral("/help"));
        QCOMPARE(app().root().currentPath(), QStringLiteral("/help"));

        profile = app().open<ui::settings::ProfilePage>(QStringLiteral("/settings/profile"));
        // Typing into the phone field is enough to mark the profile as edited.
        QTest::keyClicks(profile->phoneField(), QStringLiteral("0700"));
        QVERIFY(profile->hasUnsavedChanges());
        bool asked = false;
        // The handler is registered before navigate, because the navigate call is what raises the
        // dialog.
        SignedInRoot::whenDialog<UnsavedChangesDialog>([&](UnsavedChangesDialog* dialog) {
            asked = true;
            dialog->discardButton()->click();
        });
        app().root().navigate(QStringLiteral("/settings/preferences"));
        QVERIFY(asked);
        QCOMPARE(app().root().currentPath(), QStringLiteral("/settings/preferences"));
        // Discard leaves without writing, so there is still no profile row.
        QCOMPARE(app().value(QStringLiteral("SELECT COUNT(*) FROM user_profiles")).toLongLong(), 0);

        auto* preferences = qobject_cast<ui::settings::PreferencesPage*>(app().root().currentPage());
        QVERIFY(preferences && !preferences->hasUnsavedChanges());
        // The right-to-left switch is a device choice written on the click, so it never makes the
        // form count as edited.
        QTest::mouseClick(preferences->rightToLeftSwitch(), Qt::LeftButton);
        QVERIFY(!preferences->hasUnsavedChanges());
        // Changing the decimal places is a form edit that needs saving.
        preferences->decimalPlacesBox()->setCurrentIndex(preferences->decimalPlacesBox()->findData(3));
        QVERIFY(preferences->hasUnsavedChanges());
        asked = false;
        SignedInRoot::whenDialog<UnsavedChangesDialog>([&](UnsavedChangesDialog* dialog) {
            asked = true;
            // Save in the dialog writes the form and then lets navigation continue.
            dialog->saveButton()->click();
        });
        app().root().navigate(QStringLiteral("/help"));
        QVERIFY(asked);
        QCOMPARE(app().value(QStringLiteral("SELECT decimal_places FROM user_preferences")).toLongLong(), 3);
        // Clicks the switch again to undo the right-to-left device choice made above.
        QTest::mouseClick(app()
                              .open<ui::settings::PreferencesPage>(QStringLiteral("/settings/preferences"))
                              ->rightToLeftSwitch(),
                          Qt::LeftButton);
    }

    // The help page always shows the checklist; hidden from the dashboard, it offers to show it again.
    void helpPageHiddenChecklist()
    {
        auto* help = app().open<ui::settings::HelpPage>(QStringLiteral("/help"));
        QVERIFY(help);
        QVERIFY(help->checklist());
        // A new business has five steps and none of them done. The first open step offers "Add
        // details".
        QCOMPARE(help->checklist()->steps().size(), 5);
        QCOMPARE(help->checklist()->progressLabel()->text(), QStringLiteral("0 of 5 done"));
        QVERIFY(help->checklist()->stepButton());
        QCOMPARE(help->checklist()->stepButton()->text(), QStringLiteral("Add details"));
        // The hidden-checklist row stays out of view while the checklist is still shown on the
        // dashboard.
        QVERIFY(!help->hiddenRow()->isVisibleTo(help));
        app().shoot(QStringLiteral("help"));

        // What the dashboard's "Hide" does (the help page itself offers no "Hide").
        QVERIFY(!help->checklist()->hideButton());
        // hide() returns whether it succeeded and shows the same toast the dashboard shows.
        QVERIFY(help->checklist()->hide());
        QVERIFY(app().toasted(QStringLiteral("Hidden. You can open it again from Help.")));
        // The hidden flag is a per-user key inside the guide_state JSON of user_preferences.
        const QString key = core::settings::checklistHiddenKey(app().owner());
        // Re-reads the row on each call, so every check sees the latest stored JSON.
        auto guide = [&] {
            return QJsonDocument::fromJson(
                       app()
                           .value(
                               QStringLiteral("SELECT guide_state FROM user_preferences WHERE user_id = ?"),
                               {app().owner()})
                           .toString()
                           .toUtf8())
                .object();
        };
        QVERIFY(guide().contains(key));

        // A reopened help page sees the flag and shows the row offering to bring the checklist
        // back.
        help = app().open<ui::settings::HelpPage>(QStringLiteral("/help"));
        QVERIFY(help->hiddenRow()->isVisibleTo(help));
        QVERIFY(help->hiddenRow()->findChild<QLabel*>()->text() ==
                QStringLiteral("Hidden on your dashboard."));
        // Showing the checklist again removes the key instead of storing it as false.
        QTest::mouseClick(help->showOnDashboardButton(), Qt::LeftButton);
        QVERIFY(!guide().contains(key));
        QVERIFY(!help->hiddenRow()->isVisibleTo(help));

        // "Start tour" opens the counter with its tour.
        QTest::mouseClick(help->tourButton(), Qt::LeftButton);
        // The tour opens on the counter route.
        QCOMPARE(app().root().currentPath(), QStringLiteral("/pos"));
    }

    // The screen starts from the defaults; Save writes the whole set, the screen format follows it, and
    // the guide flags stored beside it stay.
    void preferencesSaveWritesTheWholeSet()
    {
        auto* help = app().open<ui::settings::HelpPage>(QStringLiteral("/help"));
        // Hiding first creates the preferences row with the guide flag in it, so this test also
        // proves that Save keeps the flag.
        QVERIFY(help->checklist()->hide());
        auto* page = app().open<ui::settings::PreferencesPage>(QStringLiteral("/settings/preferences"));
        QVERIFY(page);
        // Hiding the checklist stored the theme in use with the flag.
        QVERIFY(page->themeButton(QStringLiteral("light"))->isChecked());
        QVERIFY(!page->themeButton(QStringLiteral("system"))->isChecked());
        // These are the defaults shown before any save.
        QCOMPARE(page->dateFormatBox()->currentData().toString(), QStringLiteral("DD/MM/YYYY"));
        QCOMPARE(page->invoiceTermsBox()->currentText(), QStringLiteral("30 days"));
        QCOMPARE(page->paymentTermsBox()->currentText(), QStringLiteral("Net 30"));
        // The flag's row keeps auto-save on, as it read before there was a row.
        QVERIFY(page->autoSaveSwitch()->isChecked());
        QVERIFY(!page->compactSwitch()->isChecked());
        QVERIFY(!page->rightToLeftSwitch()->isChecked());
        // The example is built from the current separators and decimal places: the defaults give
        // 1,234,567.89 and a day/month/year date.
        QCOMPARE(page->exampleLabel()->text(), QStringLiteral("Example: $1,234,567.89 on 25/12/2024"));
        app().shoot(QStringLiteral("preferences"));

        QTest::mouseClick(page->themeButton(QStringLiteral("dark")), Qt::LeftButton);
        page->dateFormatBox()->setCurrentIndex(
            page->dateFormatBox()->findData(QStringLiteral("DD-MMM-YYYY")));
        page->decimalSeparatorBox()->setCurrentIndex(
            page->decimalSeparatorBox()->findData(QStringLiteral(",")));
        page->thousandsSeparatorBox()->setCurrentIndex(
            page->thousandsSeparatorBox()->findData(QStringLiteral(".")));
        page->decimalPlacesBox()->setCurrentIndex(page->decimalPlacesBox()->findData(0));
        page->invoiceTermsBox()->setCurrentIndex(page->invoiceTermsBox()->findData(45));
        page->paperSizeBox()->setCurrentIndex(page->paperSizeBox()->findData(QStringLiteral("Letter")));
        QTest::mouseClick(page->autoSaveSwitch(), Qt::LeftButton);
        QTest::mouseClick(page->printSwitch(QStringLiteral("showSignature")), Qt::LeftButton);
        // With "," as the decimal separator, "." for thousands and 0 places, 1,234,567.89 rounds
        // to 1.234.568, and DD-MMM-YYYY gives 25-Dec-2024. The example updates before any save.
        QCOMPARE(page->exampleLabel()->text(), QStringLiteral("Example: $1.234.568 on 25-Dec-2024"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(app().toasted(QStringLiteral("Preferences updated successfully")));

        // SELECT * reads the whole row, so the checks can see fields the test never touched.
        const auto rows = app().adapter().getAll(
            QStringLiteral("SELECT * FROM user_preferences WHERE user_id = ?"), {app().owner()});
        QVERIFY(rows.ok());
        QCOMPARE(rows->size(), 1);
        const host::Row row = rows->first();
        QCOMPARE(row.value(u"theme").toString(), QStringLiteral("dark"));
        QCOMPARE(row.value(u"date_format").toString(), QStringLiteral("DD-MMM-YYYY"));
        QCOMPARE(row.value(u"decimal_separator").toString(), QStringLiteral(","));
        QCOMPARE(row.value(u"thousands_separator").toString(), QStringLiteral("."));
        QCOMPARE(row.value(u"decimal_places").toLongLong(), 0);
        QCOMPARE(row.value(u"default_invoice_terms").toLongLong(), 45);
        // Auto-save was on and one click turned it off.
        QCOMPARE(row.value(u"auto_save").toLongLong(), 0);
        // Compact mode was never touched, but it is written as part of the whole set.
        QCOMPARE(row.value(u"compact_mode").toLongLong(), 0);
        const QJsonObject print =
            QJsonDocument::fromJson(row.value(u"print_settings").toString().toUtf8()).object();
        QCOMPARE(print.value(u"paperSize").toString(), QStringLiteral("Letter"));
        // Each fallback in toBool is the opposite of the expected value, so a key missing from the
        // JSON fails the check.
        QCOMPARE(print.value(u"showSignature").toBool(true), false);
        // showLogo was never touched and is still stored as true.
        QCOMPARE(print.value(u"showLogo").toBool(false), true);
        QVERIFY(QJsonDocument::fromJson(row.value(u"guide_state").toString().toUtf8())
                    .object()
                    .contains(core::settings::checklistHiddenKey(app().owner())));
        // Every screen now writes dates and numbers this way.
        QTRY_COMPARE(ui::widgets::screenFormat().decimalSeparator, QStringLiteral(","));
        QCOMPARE(ui::widgets::screenFormat().dateFormat, core::i18n::DateFormat::DayMonthNameYear);

        // Opened again, the form shows what was saved.
        page = app().open<ui::settings::PreferencesPage>(QStringLiteral("/settings/preferences"));
        // The reopened form reads back the saved theme, decimal places and print switch.
        QVERIFY(page->themeButton(QStringLiteral("dark"))->isChecked());
        QCOMPARE(page->decimalPlacesBox()->currentData().toInt(), 0);
        QVERIFY(!page->printSwitch(QStringLiteral("showSignature"))->isChecked());
    }

    // "Right-to-left layout" is a device choice that mirrors the window only in a right-to-left language.
    void rightToLeftLayout()
    {
        auto* page = app().open<ui::settings::PreferencesPage>(QStringLiteral("/settings/preferences"));
        // The click writes the device setting at once.
        QTest::mouseClick(page->rightToLeftSwitch(), Qt::LeftButton);
        QCOMPARE(app().files().device().value(QStringLiteral("korvane.rtlLayout")).toBool(), true);
        // The window is not mirrored yet because the language is still left-to-right.
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        auto* picker = page->findChild<ui::settings::LanguagePicker*>();
        QVERIFY(picker);
        // Choosing a right-to-left language stores it on the device, and with the switch on the
        // window mirrors.
        picker->choose(QStringLiteral("ar"));
        QCOMPARE(app().files().device().text(QStringLiteral("korvane.language")), QStringLiteral("ar"));
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        app().shoot(QStringLiteral("preferences-rtl"));
        // The reopened page reads the switch from the device, not from the preferences row.
        page = app().open<ui::settings::PreferencesPage>(QStringLiteral("/settings/preferences"));
        QVERIFY(page->rightToLeftSwitch()->isChecked());
        // Turning the switch off un-mirrors the window even while the language is right-to-left.
        QTest::mouseClick(page->rightToLeftSwitch(), Qt::LeftButton);
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        // Restores English, so the device is left in English with the layout left-to-right.
        page->findChild<ui::settings::LanguagePicker*>()->choose(QStringLiteral("en"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc include is required because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPersonalSettings)
#include "tst_personal_settings.moc"

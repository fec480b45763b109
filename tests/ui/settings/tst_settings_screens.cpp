/*
 * Drives the settings home, company settings and tax and invoice settings screens through a real
 * AppRoot shell over a temporary database, checking both what the screens show and what they
 * write. Before each test, init fixes the clock and creates a fresh database. startSignedIn then
 * builds the shell, completes first-run setup through its form and waits for the home path. The
 * helpers open pages by path, query the database directly and look up toast messages. cleanup
 * tears down the shell before the database and resets the clock, so every test starts again from
 * first-run setup.
 */
#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/settings/tax_rates.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/settings/company_settings_page.h"
#include "ui/settings/design_card.h"
#include "ui/settings/settings_home_page.h"
#include "ui/settings/settings_tile.h"
#include "ui/settings/tax_rate_row.h"
#include "ui/settings/tax_settings_page.h"
#include "ui/shell/app_root.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/unsaved_changes.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using ui::shell::AppRoot;

// The settings home, the company screen and the tax and invoice screen, driven as a person would.
class TestSettingsScreens : public QObject
{
    Q_OBJECT

private:
    // Created anew in init and dropped in cleanup; db() and the file helpers dereference it, so it
    // must exist before startSignedIn builds the shell on it.
    std::unique_ptr<support::TempDatabase> m_fixture;
    // Null until startSignedIn runs; root() dereferences it, so every helper that goes through
    // root() needs a successful startSignedIn first.
    std::unique_ptr<AppRoot> m_root;
    // Installed on the whole application in initTestCase and kept as a member, so it lives as long
    // as the test object; the tests press Return throughout to submit forms and save rows.
    ui::shell::EnterKeyFilter m_enterKeys;

    AppRoot& root() { return *m_root; }
    host::Database& db() { return m_fixture->db(); }

    // A signed-in owner on a fresh database, with the window at `size`.
    bool startSignedIn(QSize size = QSize(1200, 860))
    {
        // The shell is built on the fixture's database and device, with a null third argument and
        // a callback that returns the path of copy.db inside the fixture's folder.
        m_root = std::make_unique<AppRoot>(db(), m_fixture->device(), nullptr,
                                           [this] { return m_fixture->file(QStringLiteral("copy.db")); });
        m_root->resize(size);
        m_root->show();
        // A fresh database is expected to route to /setup; waits up to 20 seconds and returns
        // false otherwise, so the caller's QVERIFY fails instead of the cast below working on the
        // wrong page.
        if (!QTest::qWaitFor([&] { return m_root->currentPath() == QLatin1String("/setup"); }, 20000))
            return false;
        // Fills the setup form with a business name and matching password and confirmation, then
        // presses Return in the confirmation field to submit it.
        auto* setup = qobject_cast<ui::auth::SetupPage*>(m_root->currentPage());
        setup->nameField()->setText(QStringLiteral("Asha General Store"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        // True only if the shell reaches the home path within 30 seconds of submitting setup.
        return QTest::qWaitFor([&] { return m_root->currentPath() == QLatin1String("/"); }, 30000);
    }

    // Returns null both when navigation ends on another path and when the current page is not a
    // Page, so each caller QVERIFYs the result before using it.
    template <typename Page> Page* open(const QString& path)
    {
        root().navigate(path);
        if (root().currentPath() != path)
            return nullptr;
        return qobject_cast<Page*>(root().currentPage());
    }

    // The signed-in organisation's id; tests compare user_id columns and pass it as the owner when
    // seeding rows.
    QString owner() { return root().organisation()->organisationId(); }

    // Runs SQL straight against the fixture's database, bypassing the screens, to see exactly what
    // they stored.
    host::Rows rows(const QString& sql) { return support::mustQuery(db(), sql); }

    // A membership test on every message the overlay holds, not just the latest, so it checks that
    // a message was shown rather than that it is showing now.
    bool toasted(const QString& message) { return root().toasts()->messages().contains(message); }

    // Does nothing unless KORVANE_SHOTS names a folder; otherwise it writes the widget's current
    // look as name.png there.
    static void shoot(QWidget* widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (folder.isEmpty())
            return;
        QApplication::processEvents(); // let pending layout settle first
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Writes an image file into the test folder.
    QString imageFile(const QString& name, const QImage& image, const char* format)
    {
        // The path is returned whether or not the save succeeded; callers hand it to the page as
        // the chosen file.
        const QString path = m_fixture->file(name);
        image.save(path, format);
        return path;
    }

    // Moves the fixed clock forward, for example 60 seconds from 09:00 to 09:01, so a real write
    // would give updated_at a new value and an unchanged one proves nothing was written.
    static void advanceClock(int seconds) { core::Clock::fix(core::Clock::nowUtc().addSecs(seconds)); }

private Q_SLOTS:
    // Runs once for the whole run: the default theme and the Enter key filter stay in place across
    // all tests.
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        // A business set up before the first-run business questions were introduced.
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        // A new temporary database per test, so startSignedIn always begins at first-run setup.
        m_fixture = std::make_unique<support::TempDatabase>();
    }
    // The shell is destroyed before the fixture because it was built on the fixture's database and
    // device; the clock is released last.
    void cleanup()
    {
        m_root.reset();
        m_fixture.reset();
        core::Clock::reset();
    }

    // Each row gives a role, whether the member is tied to a branch, and the tile paths the home
    // must show in that exact order.
    void homeListsWhatTheMemberMayOpen_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QStringList>("paths");
        const QStringList personal{QStringLiteral("/settings/profile"),
                                   QStringLiteral("/settings/preferences"),
                                   QStringLiteral("/settings/templates")};
        // The owner sees all ten tiles, including backup and team.
        QTest::newRow("owner")
            << "owner" << false
            << QStringList{QStringLiteral("/settings/company"), QStringLiteral("/settings/business-type"),
                           QStringLiteral("/settings/profile"), QStringLiteral("/settings/preferences"),
                           QStringLiteral("/settings/tax"),     QStringLiteral("/settings/templates"),
                           QStringLiteral("/settings/trash"),   QStringLiteral("/settings/backup"),
                           QStringLiteral("/settings/team"),    QStringLiteral("/help")};
        // A manager gets the owner's list without backup and team, eight tiles.
        QTest::newRow("manager")
            << "manager" << false
            << QStringList{QStringLiteral("/settings/company"), QStringLiteral("/settings/business-type"),
                           QStringLiteral("/settings/profile"), QStringLiteral("/settings/preferences"),
                           QStringLiteral("/settings/tax"),     QStringLiteral("/settings/templates"),
                           QStringLiteral("/settings/trash"),   QStringLiteral("/help")};
        // A manager tied to one branch keeps only the three personal tiles plus trash and help.
        QTest::newRow("manager of one branch")
            << "manager" << true
            << personal + QStringList{QStringLiteral("/settings/trash"), QStringLiteral("/help")};
        // Staff get the personal tiles and help only.
        QTest::newRow("staff") << "staff" << false << personal + QStringList{QStringLiteral("/help")};
    }
    // Signs in as the owner, swaps in the member row under test, then reads the tile paths from
    // the settings home.
    void homeListsWhatTheMemberMayOpen()
    {
        QFETCH(QString, role);
        QFETCH(bool, bound);
        QFETCH(QStringList, paths);
        QVERIFY(startSignedIn());
        // The member is copied, changed and set back, so the home page opened afterwards builds
        // its tiles from the changed role and branch.
        core::identity::Member member = *root().organisation()->member();
        member.role = role;
        // Any non-empty branch id marks the member as bound to a branch for this row.
        if (bound)
            member.branchId = QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001");
        root().organisation()->setMember(member);
        auto* home = open<ui::settings::SettingsHomePage>(QStringLiteral("/settings"));
        QVERIFY(home);
        QStringList shown;
        for (const ui::settings::SettingsTile* tile : home->tiles())
            shown << tile->path();
        QCOMPARE(shown, paths);
        // The owner row also checks the tile title, the links label and keyboard use; the other
        // rows only check the list.
        if (role == QLatin1String("owner")) {
            QCOMPARE(home->tiles().first()->text(), QStringLiteral("Company Settings"));
            QVERIFY(home->findChild<QLabel*>(QStringLiteral("settingsLinks"))
                        ->text()
                        .contains(QStringLiteral("Privacy Policy")));
            shoot(&root(), QStringLiteral("settings-home"));
            // The first tile has the focus; Enter opens it.
            QTRY_COMPARE(QApplication::focusWidget(), home->tiles().first());
            QTest::keyClick(home->tiles().first(), Qt::Key_Return);
            QCOMPARE(root().currentPath(), QStringLiteral("/settings/company"));
        }
    }

    // No row yet: the form shows the defaults, and the first Save stores the whole form as shown.
    void companyFirstSaveStoresWhatIsShown()
    {
        QVERIFY(startSignedIn());
        auto* page = open<ui::settings::CompanySettingsPage>(QStringLiteral("/settings/company"));
        QVERIFY(page);
        QLineEdit* name = page->field(QStringLiteral("name"));
        QTRY_COMPARE(QApplication::focusWidget(), name);
        // With no company_settings row the form shows defaults: the placeholder name, USD, the
        // time zone shown, and 28 day choices.
        QCOMPARE(name->text(), QStringLiteral("Your Company Name"));
        QCOMPARE(page->currencyBox()->currentData().toString(), QStringLiteral("USD"));
        QCOMPARE(page->currencyBox()->currentText(), QStringLiteral("USD - US Dollar ($)"));
        QCOMPARE(page->currencyBox()->count(), 39);
        QCOMPARE(page->timeZoneBox()->currentText(), QStringLiteral("America/New_York"));
        QVERIFY(page->timeZoneBox()->findText(QStringLiteral("Asia/Karachi")) >= 0);
        QCOMPARE(page->dayBox()->count(), 28);
        QCOMPARE(page->field(QStringLiteral("ein"))->placeholderText(), QStringLiteral("12-3456789"));
        QVERIFY(page->saveButton()->isEnabled());
        shoot(&root(), QStringLiteral("company-empty"));

        // Selecting all first makes the typed name replace the default instead of appending to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Asha General Store"));
        // Tab is expected to move focus to the legal name field, which is where the next
        // keystrokes land, as the stored legal_name later confirms.
        QTest::keyClick(name, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Asha Traders Pvt Ltd"));
        // The currency is picked by its data code, not its display text.
        page->currencyBox()->setCurrentIndex(page->currencyBox()->findData(QStringLiteral("PKR")));
        page->timeZoneBox()->setCurrentText(QStringLiteral("Asia/Karachi"));
        // Month index 6 is stored as 7, so the month box is zero-based over the months: index 0 is
        // month 1.
        page->monthBox()->setCurrentIndex(6);
        // Return in any field saves the whole form; this first save writes every shown value.
        QTest::keyClick(page->field(QStringLiteral("legalName")), Qt::Key_Return);
        QVERIFY(toasted(QStringLiteral("Company settings saved")));

        // Exactly one row, owned by the signed-in organisation.
        host::Rows stored = rows(QStringLiteral("SELECT * FROM company_settings"));
        QCOMPARE(stored.size(), 1);
        host::Row row = stored.first();
        QCOMPARE(row.value(u"user_id").toString(), owner());
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("Asha General Store"));
        QCOMPARE(row.value(u"legal_name").toString(), QStringLiteral("Asha Traders Pvt Ltd"));
        QCOMPARE(row.value(u"currency").toString(), QStringLiteral("PKR"));
        QCOMPARE(row.value(u"timezone").toString(), QStringLiteral("Asia/Karachi"));
        QCOMPARE(row.value(u"financial_year_start_month").toLongLong(), 7);
        QCOMPARE(row.value(u"financial_year_start_day").toLongLong(), 1);
        QCOMPARE(row.value(u"contact_phone").toString(), QString()); // written as shown: empty
        QVERIFY(row.value(u"locale").isNull());                      // no control, never written
        // Kept to prove the following unchanged save writes nothing.
        const QString firstSave = row.value(u"updated_at").toString();

        // Nothing changed: nothing is written, and the save is still reported.
        advanceClock(60);
        root().toasts()->hide();
        QTest::keyClick(name, Qt::Key_Return);
        // The clock moved 60 seconds, so an identical updated_at shows no write happened even
        // though the save was reported.
        QCOMPARE(rows(QStringLiteral("SELECT updated_at FROM company_settings"))
                     .first()
                     .value(u"updated_at")
                     .toString(),
                 firstSave);
        QVERIFY(toasted(QStringLiteral("Company settings saved")));

        // One field changed: only that field is sent, so a value changed elsewhere meanwhile survives.
        support::mustQuery(db(),
                           QStringLiteral("UPDATE company_settings SET contact_phone = '0300-1234567'"));
        // The phone was changed straight in the database while the page still shows it empty;
        // saving only the changed city must leave that phone in place.
        QLineEdit* city = page->field(QStringLiteral("addressCity"));
        city->setFocus();
        QTest::keyClicks(city, QStringLiteral("Lahore"));
        QTest::keyClick(city, Qt::Key_Return);
        row = rows(QStringLiteral("SELECT * FROM company_settings")).first();
        QCOMPARE(row.value(u"address_city").toString(), QStringLiteral("Lahore"));
        QCOMPARE(row.value(u"contact_phone").toString(), QStringLiteral("0300-1234567"));
        QVERIFY(row.value(u"updated_at").toString() != firstSave);

        // A blank name is not saved.
        name->clear();
        // An empty name is refused at save: the error label shows and the stored name stays as it
        // was.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(page->nameError()->isVisible());
        QCOMPARE(page->nameError()->text(), QStringLiteral("Company name is required"));
        QCOMPARE(rows(QStringLiteral("SELECT name FROM company_settings")).first().value(u"name").toString(),
                 QStringLiteral("Asha General Store"));
        shoot(&root(), QStringLiteral("company-name-required"));

        // Leaving with the blank name asks first; Discard leaves it unsaved.
        bool asked = false;
        // Queued before navigating, the zero timer fires inside the modal loop of the dialog that
        // navigation opens and clicks Discard; if no UnsavedChangesDialog is active, asked stays
        // false and the test fails.
        QTimer::singleShot(0, this, [&asked] {
            if (auto* dialog =
                    qobject_cast<ui::widgets::UnsavedChangesDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                dialog->discardButton()->click();
            }
        });
        // Opened again, the form shows what is stored.
        auto* again = open<ui::settings::CompanySettingsPage>(QStringLiteral("/settings/company"));
        QVERIFY(asked);
        QVERIFY(again);
        // The reopened page loads from the stored row, including the phone written directly in the
        // database.
        QCOMPARE(again->field(QStringLiteral("name"))->text(), QStringLiteral("Asha General Store"));
        QCOMPARE(again->field(QStringLiteral("contactPhone"))->text(), QStringLiteral("0300-1234567"));
        QCOMPARE(again->currencyBox()->currentData().toString(), QStringLiteral("PKR"));
        QCOMPARE(again->monthBox()->currentData().toInt(), 7);

        // A day past 28 stored by an older version shows as 28, the last day offered.
        support::mustQuery(db(), QStringLiteral("UPDATE company_settings SET financial_year_start_day = 31"));
        // Reopening reads the stored day 31 and shows 28, the highest of the 28 day choices.
        again = open<ui::settings::CompanySettingsPage>(QStringLiteral("/settings/company"));
        QVERIFY(again);
        QCOMPARE(again->dayBox()->currentText(), QStringLiteral("28"));
    }

    // The logo is saved as soon as it is chosen: a first logo makes a row named "My Company".
    void companyLogo()
    {
        QVERIFY(startSignedIn());
        auto* page = open<ui::settings::CompanySettingsPage>(QStringLiteral("/settings/company"));
        QVERIFY(page);
        // With no logo the remove button is disabled and the preview shows text instead of a
        // picture.
        QVERIFY(!page->removeLogoButton()->isEnabled());
        QCOMPARE(page->logoPreview()->text(), QStringLiteral("No logo"));

        // A 1200 by 600 transparent image with a filled circle, large enough to test the size
        // limit on the stored data.
        QImage logo(1200, 600, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        {
            QPainter painter(&logo);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(15, 118, 110));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRect(300, 0, 600, 600));
        }
        // The picker callable captures chosen by reference, so each later reassignment of chosen
        // becomes the file for the next Upload click, and no file dialog is opened.
        QString chosen = imageFile(QStringLiteral("logo.png"), logo, "PNG");
        page->setLogoPicker([&] { return chosen; });
        page->uploadLogoButton()->click();
        // Only the logo was written, and the message says no more than that.
        QVERIFY(toasted(QStringLiteral("Logo saved")));
        QVERIFY(!toasted(QStringLiteral("Company settings saved")));
        host::Row row = rows(QStringLiteral("SELECT * FROM company_settings")).first();
        // With no row yet, saving the logo creates one named My Company rather than the form's
        // shown name.
        QCOMPARE(row.value(u"name").toString(), QStringLiteral("My Company"));
        const QString stored = row.value(u"logo_url").toString();
        QVERIFY(stored.startsWith(QStringLiteral("data:image/png;base64,")));
        // The prefix data:image/png;base64, is 22 characters, so this bounds the encoded payload
        // at 150000 characters.
        QVERIFY(stored.size() <= 150'000 + 22);
        QVERIFY(!page->logoPreview()->pixmap().isNull());
        QVERIFY(page->removeLogoButton()->isEnabled());
        // After a logo is stored the preview shows a picture, Remove is enabled and the upload
        // button reads Change Logo.
        QCOMPARE(page->uploadLogoButton()->text(), QStringLiteral("Change Logo"));
        shoot(&root(), QStringLiteral("company-logo"));

        // A file that is no image is refused and changes nothing.
        chosen = m_fixture->file(QStringLiteral("notes.txt"));
        // A plain text file with the image extension missing; the page must reject it by its
        // content.
        QFile text(chosen);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        page->uploadLogoButton()->click();
        QVERIFY(toasted(QStringLiteral("That file could not be used as a logo. Choose a PNG or JPG image.")));
        // The refused file leaves the stored logo exactly as it was.
        QCOMPARE(rows(QStringLiteral("SELECT logo_url FROM company_settings"))
                     .first()
                     .value(u"logo_url")
                     .toString(),
                 stored);

        // A file over 20 MB is refused before it is read.
        chosen = m_fixture->file(QStringLiteral("huge.png"));
        QFile huge(chosen);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over kLogoFileLimit; the file's bytes are never written, and only a size check
        // before reading gives the 20 MB message asserted below.
        QVERIFY(huge.resize(ui::settings::CompanySettingsPage::kLogoFileLimit + 1));
        huge.close();
        page->uploadLogoButton()->click();
        QVERIFY(
            toasted(QStringLiteral("That file is larger than 20 MB. Choose a smaller PNG or JPG image.")));
        QCOMPARE(rows(QStringLiteral("SELECT logo_url FROM company_settings"))
                     .first()
                     .value(u"logo_url")
                     .toString(),
                 stored);

        // Removing writes an empty logo_url and returns the preview and button to their no-logo
        // state.
        page->removeLogoButton()->click();
        QVERIFY(toasted(QStringLiteral("Logo removed")));
        QCOMPARE(rows(QStringLiteral("SELECT logo_url FROM company_settings"))
                     .first()
                     .value(u"logo_url")
                     .toString(),
                 QString());
        QCOMPARE(page->logoPreview()->text(), QStringLiteral("No logo"));
        QVERIFY(!page->removeLogoButton()->isEnabled());
    }

    void taxScreenStartsFromDefaultsAndTheCounter()
    {
        QVERIFY(startSignedIn());
        // A counter for sale invoices is seeded before the page opens, so the numbering fields
        // must come from the counter when no invoice_settings row exists.
        support::mustQuery(
            db(),
            QStringLiteral("INSERT INTO sequence_counters (id, user_id, prefix, next_number, padding) "
                           "VALUES ('sale_invoice', ?, 'SI/', 1042, 5)"),
            {owner()});
        auto* page = open<ui::settings::TaxSettingsPage>(QStringLiteral("/settings/tax"));
        QVERIFY(page);
        QTRY_COMPARE(QApplication::focusWidget(), page->taxSwitch());
        QVERIFY(page->taxSwitch()->isChecked());
        QCOMPARE(page->prefixField()->text(), QStringLiteral("SI/"));
        QCOMPARE(page->nextNumberField()->text(), QStringLiteral("1042"));
        QCOMPARE(page->paddingBox()->currentText(), QStringLiteral("5 digits"));
        // The preview is the prefix plus the next number zero-padded to the padding width: 1042 at
        // 5 digits is 01042, giving SI/01042.
        QCOMPARE(page->previewLabel()->text(), QStringLiteral("SI/01042"));
        // Index -1 means no choice has been made, and the placeholder says so.
        QCOMPARE(page->lineAmountsBox()->currentIndex(), -1);
        QCOMPARE(page->lineAmountsBox()->placeholderText(), QStringLiteral("Not chosen"));
        QCOMPARE(page->dueDateBox()->currentText(), QStringLiteral("30 days"));
        QCOMPARE(page->dueDateBox()->itemText(0), QStringLiteral("Due on Receipt"));
        QVERIFY(page->bankSwitch()->isChecked());
        QVERIFY(page->bankFields()->isVisible());
        QCOMPARE(page->bankField(QStringLiteral("bankSwiftCode"))->placeholderText(),
                 QStringLiteral("CHASUS33"));
        QCOMPARE(page->notesField()->toPlainText(), QStringLiteral("Thank you for your business!"));
        QVERIFY(page->termsField()->toPlainText().startsWith(
            QStringLiteral("1. Payment is due within 30 days.")));
        // Seven designs, and only classic is checked by default.
        QCOMPARE(page->designCards().size(), 7);
        QStringList names;
        for (const ui::settings::DesignCard* card : page->designCards()) {
            names << card->name();
            QCOMPARE(card->isChecked(), card->designId() == QLatin1String("classic"));
        }
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Classic"), QStringLiteral("Modern"), QStringLiteral("Minimal"),
                              QStringLiteral("Tax invoice"), QStringLiteral("Letterhead"),
                              QStringLiteral("Compact A5"), QStringLiteral("Pharmacy")}));
        shoot(&root(), QStringLiteral("tax-defaults"));

        // Turning bank details off hides the bank fields at once, before any save.
        page->bankSwitch()->click();
        QVERIFY(!page->bankFields()->isVisible());

        // The preview follows what is typed.
        page->prefixField()->setText(QStringLiteral("INV-"));
        page->nextNumberField()->setText(QStringLiteral("7"));
        // The padding entry is found by its data value 5, not by its text.
        page->paddingBox()->setCurrentIndex(page->paddingBox()->findData(5));
        // INV- with 7 padded to 5 digits gives INV-00007.
        QCOMPARE(page->previewLabel()->text(), QStringLiteral("INV-00007"));
        page->nextNumberField()->clear();
        // An emptied next number previews as 1.
        QCOMPARE(page->previewLabel()->text(), QStringLiteral("INV-00001"));
    }

    // Rates are written as soon as their row is saved: added (a draft opened for editing), edited in
    // place, made default, deleted. A rate out of range, or not a number, is refused with its row left
    // open as typed, and nothing is written.
    void taxRatesInPlace()
    {
        QVERIFY(startSignedIn());
        auto* page = open<ui::settings::TaxSettingsPage>(QStringLiteral("/settings/tax"));
        QVERIFY(page);
        // A fresh database has no rates, so the list starts empty.
        QVERIFY(page->rateRows().isEmpty());

        // Add Rate, then Cancel: nothing is left behind, and the focus goes back to Add Rate.
        page->addRateButton()->click();
        // The draft exists only on the page, not in tax_rates, yet it already counts as an unsaved
        // change.
        QCOMPARE(page->rateRows().size(), 1);
        QVERIFY(page->rateRows().first()->isEditing());
        QVERIFY(page->hasUnsavedChanges());
        page->rateRows().first()->cancelButton()->click();
        // The row may be removed after the click returns, hence the polling check.
        QTRY_VERIFY(page->rateRows().isEmpty());
        QVERIFY(rows(QStringLiteral("SELECT id FROM tax_rates")).isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), page->addRateButton());
        QVERIFY(!page->hasUnsavedChanges());

        page->addRateButton()->click();
        QCOMPARE(page->rateRows().size(), 1);
        ui::settings::TaxRateRow* row = page->rateRows().first();
        QVERIFY(row->isEditing());
        QTRY_COMPARE(QApplication::focusWidget(), row->nameEdit());
        // The default draft name is selected so typing replaces it.
        QCOMPARE(row->nameEdit()->selectedText(), QStringLiteral("New Tax"));
        QVERIFY(rows(QStringLiteral("SELECT id FROM tax_rates")).isEmpty());

        // Typed over with 150: Enter refuses it, the row stays open with what was typed, nothing is
        // written. Put right, Enter saves the rate (not the page), and the focus stays on the rate.
        QTest::keyClicks(row->nameEdit(), QStringLiteral("GST"));
        // Tab moves from the name to the rate field of the same row.
        QTest::keyClick(row->nameEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), row->rateEdit());
        row->rateEdit()->selectAll();
        QTest::keyClicks(row->rateEdit(), QStringLiteral("150"));
        QTest::keyClick(row->rateEdit(), Qt::Key_Return);
        QVERIFY(toasted(QStringLiteral("Tax rate must be between 0 and 100")));
        QCOMPARE(page->rateRows().size(), 1);
        row = page->rateRows().first();
        QVERIFY(row->isEditing());
        QCOMPARE(row->nameEdit()->text(), QStringLiteral("GST"));
        QCOMPARE(row->rateEdit()->text(), QStringLiteral("150"));
        // The refused field carries the invalid property, which the theme can style; the focus
        // stays on it.
        QVERIFY(row->rateEdit()->property("invalid").toBool());
        QCOMPARE(QApplication::focusWidget(), row->rateEdit());
        QVERIFY(rows(QStringLiteral("SELECT id FROM tax_rates")).isEmpty());
        QVERIFY(page->hasUnsavedChanges());
        // Pictures of the refused row in both themes at 1366 by 768; the light theme stays applied
        // afterwards.
        for (const char* theme : {"dark", "light"}) {
            ui::shell::applyTheme(*qApp, ui::shell::themeFor(QLatin1String(theme)));
            root().resize(1366, 768);
            shoot(&root(), QStringLiteral("tax-rate-refused-") + QLatin1String(theme));
        }
        QTest::keyClicks(row->rateEdit(), QStringLiteral("18"));
        // Typing clears the invalid mark at once, before the next save attempt.
        QVERIFY(!row->rateEdit()->property("invalid").toBool());
        QTest::keyClick(row->rateEdit(), Qt::Key_Return);
        // Enter in a rate row saves that rate and closes its editing state.
        QTRY_VERIFY(!page->rateRows().isEmpty() && !page->rateRows().first()->isEditing());
        host::Row stored = rows(QStringLiteral("SELECT * FROM tax_rates")).first();
        QCOMPARE(stored.value(u"name").toString(), QStringLiteral("GST"));
        QCOMPARE(stored.value(u"rate").toDouble(), 18.0);
        QCOMPARE(stored.value(u"type").toString(), QStringLiteral("percentage"));
        QCOMPARE(stored.value(u"is_default").toLongLong(), 0);
        QCOMPARE(stored.value(u"is_active").toLongLong(), 1);
        // Saving a rate writes no invoice_settings row, proving Enter saved the rate and not the
        // page.
        QVERIFY(rows(QStringLiteral("SELECT id FROM invoice_settings")).isEmpty());
        // After a save the focus lands on the row's Edit button.
        QTRY_COMPARE(QApplication::focusWidget(), page->rateRows().first()->editButton());

        // A second rate, typed badly: a text that is not a number is refused as well; emptied, it is 0.
        page->addRateButton()->click();
        row = page->rateRows().last(); // the draft stands below the stored rates
        QVERIFY(row->isEditing());
        // Text that is not a number is refused like an out-of-range value: the row stays open and
        // no second rate is written.
        row->rateEdit()->setText(QStringLiteral("abc"));
        row->saveButton()->click();
        QVERIFY(row->isEditing());
        QCOMPARE(rows(QStringLiteral("SELECT id FROM tax_rates")).size(), 1);
        // An emptied rate is saved as 0 under the draft's default name, New Tax.
        row->rateEdit()->clear();
        row->saveButton()->click();
        QTRY_COMPARE(page->rateRows().size(), 2);
        QCOMPARE(rows(QStringLiteral("SELECT rate FROM tax_rates WHERE name = 'New Tax'"))
                     .first()
                     .value(u"rate")
                     .toDouble(),
                 0.0);

        // Edit, then cancel with Esc: nothing changes.
        const QString gst = rows(QStringLiteral("SELECT id FROM tax_rates WHERE name = 'GST'"))
                                .first()
                                .value(u"id")
                                .toString();
        // Rows are looked up again by id after each action, and the checks poll, because row
        // widgets may be rebuilt when the list changes.
        page->rateRow(gst)->editButton()->click();
        QTRY_VERIFY(page->rateRow(gst) && page->rateRow(gst)->isEditing());
        page->rateRow(gst)->rateEdit()->setText(QStringLiteral("17"));
        // Escape cancels the edit, so the stored rate stays 18 despite the typed 17.
        QTest::keyClick(page->rateRow(gst)->rateEdit(), Qt::Key_Escape);
        QTRY_VERIFY(page->rateRow(gst) && !page->rateRow(gst)->isEditing());
        QCOMPARE(rows(QStringLiteral("SELECT rate FROM tax_rates WHERE id = '") + gst + QLatin1Char('\''))
                     .first()
                     .value(u"rate")
                     .toDouble(),
                 18.0);

        // Set Default, on one and then the other: one default at a time.
        page->rateRow(gst)->defaultButton()->click();
        QTRY_VERIFY(page->rateRow(gst) && page->rateRow(gst)->rate().isDefault);
        // A default rate's Set Default button is hidden inside its row.
        QVERIFY(!page->rateRow(gst)->defaultButton()->isVisibleTo(page->rateRow(gst)));
        // The first row's id, made default next; afterwards exactly one rate may have is_default
        // set.
        const QString other = page->rateRows().first()->rate().id;
        page->rateRow(other)->defaultButton()->click();
        QTRY_VERIFY(page->rateRow(other) && page->rateRow(other)->rate().isDefault);
        QCOMPARE(rows(QStringLiteral("SELECT id FROM tax_rates WHERE is_default = 1")).size(), 1);
        shoot(&root(), QStringLiteral("tax-rates"));

        // Delete asks first; Cancel keeps it, Delete moves it to the trash.
        QString asked;
        // Schedules a zero timer that fires inside the confirm dialog's modal loop, records title,
        // message and button text joined by | into asked, then presses confirm or cancel.
        const auto answer = [&](bool confirm) {
            QTimer::singleShot(0, this, [&asked, confirm] {
                auto* dialog = qobject_cast<ui::widgets::ConfirmDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                asked = dialog->windowTitle() + QLatin1Char('|') +
                        dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text() +
                        QLatin1Char('|') + dialog->confirmButton()->text();
                (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
            });
        };
        // Cancelling keeps both rates in tax_rates.
        answer(false);
        page->rateRow(gst)->deleteButton()->click();
        QCOMPARE(asked, QStringLiteral(
                            "Delete tax rate?|GST goes to Trash for 30 days. Items and documents keep their "
                            "rates.|Delete"));
        QCOMPARE(rows(QStringLiteral("SELECT id FROM tax_rates")).size(), 2);
        answer(true);
        // Confirming removes the row from the page and writes one trash entry naming the rate's
        // type and id.
        page->rateRow(gst)->deleteButton()->click();
        QTRY_COMPARE(page->rateRows().size(), 1);
        QVERIFY(!page->rateRow(gst));
        const host::Rows trash = rows(QStringLiteral("SELECT entity_type, record_id, label FROM trash"));
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"entity_type").toString(), QStringLiteral("tax_rate"));
        QCOMPARE(trash.first().value(u"record_id").toString(), gst);
        QVERIFY(toasted(QStringLiteral("Tax rate moved to Trash")));
    }

    // Save writes the form: the first time all of it, then only what changed; numbering goes to the counter
    // too, a picked design to every document kind.
    void taxSaveWritesWhatChanged()
    {
        QVERIFY(startSignedIn());
        auto* page = open<ui::settings::TaxSettingsPage>(QStringLiteral("/settings/tax"));
        QVERIFY(page);
        // The first save changes numbering, bank name and design, then presses Return in a bank
        // field to save the whole page.
        page->nextNumberField()->setText(QStringLiteral("7"));
        page->paddingBox()->setCurrentIndex(page->paddingBox()->findData(5));
        page->bankField(QStringLiteral("bankName"))->setText(QStringLiteral("Meezan Bank"));
        page->designCards().at(1)->click(); // Modern
        QTest::keyClick(page->bankField(QStringLiteral("bankName")), Qt::Key_Return);
        QVERIFY(toasted(QStringLiteral("Tax & invoice settings saved")));

        host::Row stored = rows(QStringLiteral("SELECT * FROM invoice_settings")).first();
        QCOMPARE(stored.value(u"user_id").toString(), owner());
        QCOMPARE(stored.value(u"next_number").toLongLong(), 7);
        QCOMPARE(stored.value(u"padding").toLongLong(), 5);
        QCOMPARE(stored.value(u"bank_name").toString(), QStringLiteral("Meezan Bank"));
        QCOMPARE(stored.value(u"notes").toString(), QStringLiteral("Thank you for your business!"));
        QCOMPARE(stored.value(u"show_bank_details").toLongLong(), 1);
        QCOMPARE(stored.value(u"tax_enabled").toLongLong(), 1);
        QCOMPARE(stored.value(u"due_date_days").toLongLong(), 30);
        QVERIFY(stored.value(u"line_amounts_exclude_tax").isNull()); // not chosen is never written
        QVERIFY(stored.value(u"prefix").isNull());                   // numbering only when changed
        QCOMPARE(stored.value(u"pdf_template").toString(), QStringLiteral("modern"));
        // The template defaults are a JSON object with six document kinds, each set to the picked
        // design; payment-receipt is one of them.
        const QJsonObject defaults =
            QJsonDocument::fromJson(stored.value(u"pdf_template_defaults").toString().toUtf8()).object();
        QCOMPARE(defaults.size(), 6);
        QCOMPARE(defaults.value(QStringLiteral("payment-receipt")).toString(), QStringLiteral("modern"));
        // The counter receives the changed numbering, with prefix INV- even though no prefix was
        // typed in this test.
        host::Row counter =
            rows(QStringLiteral("SELECT * FROM sequence_counters WHERE id = 'sale_invoice'")).first();
        QCOMPARE(counter.value(u"next_number").toLongLong(), 7);
        QCOMPARE(counter.value(u"padding").toLongLong(), 5);
        QCOMPARE(counter.value(u"prefix").toString(), QStringLiteral("INV-"));
        const QString firstSave = stored.value(u"updated_at").toString();

        // Unchanged: nothing written, success still shown.
        advanceClock(60);
        // save() reports success even when nothing differs, and updated_at shows nothing was
        // written.
        QVERIFY(page->save());
        QCOMPARE(rows(QStringLiteral("SELECT updated_at FROM invoice_settings"))
                     .first()
                     .value(u"updated_at")
                     .toString(),
                 firstSave);

        // The counter moves on (an invoice was numbered); a save of other fields leaves it alone.
        support::mustQuery(
            db(), QStringLiteral("UPDATE sequence_counters SET next_number = 9 WHERE id = 'sale_invoice'"));
        // Tax is switched off and line amounts set to index 1, which is stored as 1 and shown as
        // Excluding tax.
        page->taxSwitch()->click();
        page->lineAmountsBox()->setCurrentIndex(1);
        QVERIFY(page->save());
        stored = rows(QStringLiteral("SELECT * FROM invoice_settings")).first();
        QCOMPARE(stored.value(u"tax_enabled").toLongLong(), 0);
        QCOMPARE(stored.value(u"line_amounts_exclude_tax").toLongLong(), 1);
        QVERIFY(stored.value(u"updated_at").toString() != firstSave);
        counter = rows(QStringLiteral("SELECT next_number FROM sequence_counters WHERE id = 'sale_invoice'"))
                      .first();
        // Numbering was not changed in this save, so the counter keeps the 9 written behind the
        // page's back.
        QCOMPARE(counter.value(u"next_number").toLongLong(), 9);

        // Reopened, the form shows the stored choices and the counter.
        auto* again = open<ui::settings::TaxSettingsPage>(QStringLiteral("/settings/tax"));
        QVERIFY(again);
        QVERIFY(!again->taxSwitch()->isChecked());
        QCOMPARE(again->lineAmountsBox()->currentText(), QStringLiteral("Excluding tax"));
        // The reopened page takes the next number from the counter, so the preview reads
        // INV-00009.
        QCOMPARE(again->nextNumberField()->text(), QStringLiteral("9"));
        QCOMPARE(again->previewLabel()->text(), QStringLiteral("INV-00009"));
        for (const ui::settings::DesignCard* card : again->designCards())
            QCOMPARE(card->isChecked(), card->designId() == QLatin1String("modern"));
        shoot(&root(), QStringLiteral("tax-saved"));
    }

    // Two themes at three window sizes, six rows in all.
    void screensLookRight_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light-800") << "light" << QSize(800, 600);
        QTest::newRow("dark-800") << "dark" << QSize(800, 600);
        QTest::newRow("light-1366") << "light" << QSize(1366, 800);
        QTest::newRow("dark-1366") << "dark" << QSize(1366, 800);
        QTest::newRow("light-1920") << "light" << QSize(1920, 1080);
        QTest::newRow("dark-1920") << "dark" << QSize(1920, 1080);
    }
    // Pictures of each screen for a person to look at (saved when KORVANE_SHOTS names a folder); on a small
    // window as on a wide one, no card may stick out past the right edge.
    void screensLookRight()
    {
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        ui::shell::applyTheme(*qApp, ui::shell::themeFor(theme));
        QVERIFY(startSignedIn(size));
        // A rate or two, and a logo, so the pictures show filled screens.
        core::settings::NewTaxRate gst;
        gst.name = QStringLiteral("GST");
        gst.rate = 17;
        gst.isDefault = true;
        // Rates are created through the core call rather than the screen, and each must succeed
        // before pictures are taken.
        QVERIFY(core::settings::createTaxRate(*root().adapter(), owner(), gst).ok());
        // A long name is cut with an ellipsis, and its buttons stay in view.
        gst.name = QStringLiteral("Reduced rate for essential food items (sched.)");
        gst.rate = 5;
        gst.isDefault = false;
        QVERIFY(core::settings::createTaxRate(*root().adapter(), owner(), gst).ok());
        // Each of the four screens is opened in turn and must land on its own path.
        for (const QString& path :
             {QStringLiteral("/settings"), QStringLiteral("/settings/company"),
              QStringLiteral("/settings/tax"), QStringLiteral("/settings/business-type")}) {
            root().navigate(path);
            QCOMPARE(root().currentPath(), path);
            QApplication::processEvents();
            // Every card fits the width of the window: nothing is cut off on the right.
            auto* scroll = root().currentPage()->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
            QVERIFY(scroll);
            for (const QFrame* card : root().currentPage()->findChildren<QFrame*>(QStringLiteral("card"))) {
                // A card's right edge is mapped into viewport coordinates; for example a card at x
                // 24 with width 760 ends at 784, which must not exceed the viewport's width.
                const int right = card->mapTo(scroll->viewport(), QPoint(card->width(), 0)).x();
                // The failure message names the offending card by its title label.
                QVERIFY2(right <= scroll->viewport()->width(),
                         qPrintable(card->findChild<QLabel*>(QStringLiteral("cardTitle"))->text()));
            }
            // So does every button of the page: none is pushed out of view on the right.
            for (const QPushButton* button : scroll->widget()->findChildren<QPushButton*>()) {
                // Hidden buttons are skipped, since they occupy no place on screen.
                if (!button->isVisibleTo(scroll->widget()))
                    continue;
                const int right = button->mapTo(scroll->viewport(), QPoint(button->width(), 0)).x();
                QVERIFY2(right <= scroll->viewport()->width(),
                         qPrintable(path + QLatin1Char(' ') + button->text()));
            }
            // The picture name comes from the path: /settings/company becomes settings-company.
            QString name = path.mid(1);
            name.replace(QLatin1Char('/'), QLatin1Char('-'));
            shoot(&root(), name + QLatin1Char('-') + QLatin1String(QTest::currentDataTag()));
            // And the end of the screen.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            shoot(&root(), name + QStringLiteral("-end-") + QLatin1String(QTest::currentDataTag()));
        }
        // The team page, and the branch list's buttons.
        root().navigate(QStringLiteral("/settings/team"));
        shoot(&root(), QStringLiteral("settings-team-") + QLatin1String(QTest::currentDataTag()));
        // Returns to the default theme so the next data row and later tests start from it.
        ui::shell::applyTheme(*qApp);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"

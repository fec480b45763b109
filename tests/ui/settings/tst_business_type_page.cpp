#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/settings/business_setup.h"
#include "core/settings/stored_json.h"
#include "support/test_support.h"
#include "ui/auth/setup_page.h"
#include "ui/settings/batch_tracking_card.h"
#include "ui/settings/batch_tracking_dialog.h"
#include "ui/settings/business_setup_page.h"
#include "ui/settings/business_type_page.h"
#include "ui/settings/own_field_dialog.h"
#include "ui/settings/own_fields_card.h"
#include "ui/settings/preset_dialog.h"
#include "ui/shell/app_root.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using ui::settings::BusinessSetupPage;
using ui::settings::BusinessTypePage;
using ui::shell::AppRoot;

// The first-run business set-up and the business-type screen, driven as a person would.
class TestBusinessTypePage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::TempDatabase> m_fixture;
    std::unique_ptr<AppRoot> m_root;

    AppRoot& root() { return *m_root; }
    host::Rows rows(const QString& sql, const QJsonArray& params = {})
    {
        return support::mustQuery(m_fixture->db(), sql, params);
    }
    QString owner() { return root().organisation()->organisationId(); }
    bool toasted(const QString& message) { return root().toasts()->messages().contains(message); }

    void start()
    {
        m_root = std::make_unique<AppRoot>(m_fixture->db(), m_fixture->device(), nullptr,
                                           [this] { return m_fixture->file(QStringLiteral("copy.db")); });
        m_root->resize(1200, 860);
        m_root->show();
    }

    // Creates the first account; the set-up form then stands where the home screen would be.
    BusinessSetupPage* createAccount()
    {
        start();
        if (!QTest::qWaitFor([&] { return root().currentPath() == QLatin1String("/setup"); }, 20000))
            return nullptr;
        auto* setup = qobject_cast<ui::auth::SetupPage*>(root().currentPage());
        setup->nameField()->setText(QStringLiteral("Asha"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return root().currentPath() == QLatin1String("/"); }, 30000))
            return nullptr;
        return qobject_cast<BusinessSetupPage*>(root().currentPage());
    }

    BusinessTypePage* openPage()
    {
        root().navigate(QStringLiteral("/settings/business-type"));
        return qobject_cast<BusinessTypePage*>(root().currentPage());
    }

    template <typename Dialog> Dialog* modal()
    {
        Dialog* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (found = qobject_cast<Dialog*>(QApplication::activeModalWidget())) != nullptr; },
            3000);
        return shown ? found : nullptr;
    }

    QJsonObject storedProfile()
    {
        return core::settings::readStoredObject(
            rows(QStringLiteral("SELECT profile_settings FROM company_settings WHERE user_id = ?"), {owner()})
                .first()
                .value(u"profile_settings"));
    }

    // Scrolls the screen so that `target` starts at the top (for pictures).
    static void scrollTo(QWidget* page, QWidget* target)
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* area = page->findChild<QScrollArea*>();
        area->verticalScrollBar()->setValue(target->mapTo(area->widget(), QPoint(0, 0)).y() - 8);
    }

    static void shoot(QWidget* widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        // Let wrapped texts take their height first.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!folder.isEmpty())
            widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }
    void init() { m_fixture = std::make_unique<support::TempDatabase>(); }
    void cleanup()
    {
        m_root.reset();
        m_fixture.reset();
        core::Clock::reset();
    }

    void aNewOwnerSetsUpAPharmacy()
    {
        BusinessSetupPage* form = createAccount();
        QVERIFY(form);
        QVERIFY(!root().mainLayout() || !root().mainLayout()->isVisible());
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(),
                 QStringLiteral("What kind of business is this?"));
        QVERIFY(form->nameField()->isVisible());
        QCOMPARE(form->typeList()->currentItem()->text(), QStringLiteral("General (any other business)"));
        QCOMPARE(form->summaryLabel()->text(), QStringLiteral("Your forms stay as they are."));
        QTRY_COMPARE(QApplication::focusWidget(), form->nameField());
        shoot(&root(), QStringLiteral("setup-gate"));

        // The name given for the account is offered, ready to be typed over.
        QCOMPARE(form->nameField()->text(), QStringLiteral("Asha"));
        QCOMPARE(form->nameField()->selectedText(), QStringLiteral("Asha"));
        form->nameField()->clear();
        // Enter without a name is refused with the form's own words.
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        QCOMPARE(form->errorText(), QStringLiteral("Enter the business name."));

        QTest::keyClicks(form->nameField(), QStringLiteral("Asha Pharmacy"));
        QTest::keyClick(form->nameField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->typeList());
        QTest::keyClick(form->typeList(), Qt::Key_Down);
        QCOMPARE(form->typeList()->currentItem()->text(), QStringLiteral("Pharmacy or medical store"));
        QVERIFY(form->summaryLabel()->text().startsWith(
            QStringLiteral("Pharmacy or medical store shows: pack size, storage condition, generic name")));
        QVERIFY(form->summaryLabel()->text().contains(QStringLiteral("It hides: model number, warranty")));
        shoot(&root(), QStringLiteral("setup-gate-pharmacy"));
        QTest::keyClick(form->typeList(), Qt::Key_Return);
        QTRY_VERIFY(root().mainLayout() && root().mainLayout()->isVisible());
        QCOMPARE(root().currentPath(), QStringLiteral("/"));

        const host::Rows company = rows(QStringLiteral("SELECT name, business_type FROM company_settings"));
        QCOMPARE(company.size(), 1);
        QCOMPARE(company.first().value(u"name").toString(), QStringLiteral("Asha Pharmacy"));
        QCOMPARE(company.first().value(u"business_type").toString(), QStringLiteral("pharmacy"));

        // The business-type screen shows it.
        BusinessTypePage* page = openPage();
        QVERIFY(page);
        QCOMPARE(page->typeLabel()->text(), QStringLiteral("Business type: Pharmacy or medical store"));
        QCOMPARE(page->chooseTypeButton()->text(), QStringLiteral("Change type"));
        QVERIFY(page->prescriptionSwitch()->isChecked());
        QVERIFY(!page->nameField()->isVisibleTo(page));
        for (const char* key :
             {"item.generic_name", "item.strength", "item.dosage_form", "sale.patient_name"})
            QCOMPARE(page->stateBox(QLatin1String(key))->currentText(), QStringLiteral("Optional"));
        QCOMPARE(page->stateBox(QStringLiteral("item.warranty_days"))->currentText(),
                 QStringLiteral("Hidden"));
        // A field that is never required is not offered "Required".
        QCOMPARE(page->stateBox(QStringLiteral("item.prescription_class"))->count(), 2);
        QVERIFY(!page->saveButton()->isEnabled());
        shoot(&root(), QStringLiteral("business-type"));

        // Changes are collected, then saved; they survive a restart.
        QComboBox* barcode = page->stateBox(QStringLiteral("item.barcode"));
        barcode->setFocus();
        QTest::keyClick(barcode, Qt::Key_Down);
        QCOMPARE(barcode->currentText(), QStringLiteral("Required"));
        QVERIFY(page->saveButton()->isEnabled());
        QTest::mouseClick(page->prescriptionSwitch(), Qt::LeftButton);
        QVERIFY(!page->prescriptionSwitch()->isChecked());
        QCOMPARE(
            storedProfile().value(QLatin1String("fields")).toObject().value(QLatin1String("item.barcode")),
            QJsonValue(QStringLiteral("optional")));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(toasted(QStringLiteral("Settings saved")));
        QVERIFY(!page->saveButton()->isEnabled());
        const QJsonObject saved = storedProfile();
        QCOMPARE(saved.value(QLatin1String("fields")).toObject().value(QLatin1String("item.barcode")),
                 QJsonValue(QStringLiteral("required")));
        QCOMPARE(saved.value(QLatin1String("modules")).toObject().value(QLatin1String("prescription")),
                 QJsonValue(false));

        m_root.reset();
        start();
        QTRY_VERIFY_WITH_TIMEOUT(root().mainLayout() && root().mainLayout()->isVisible(), 20000);
        page = openPage();
        QVERIFY(page);
        QCOMPARE(page->typeLabel()->text(), QStringLiteral("Business type: Pharmacy or medical store"));
        QCOMPARE(page->stateBox(QStringLiteral("item.barcode"))->currentText(), QStringLiteral("Required"));
        QVERIFY(!page->prescriptionSwitch()->isChecked());
    }

    void skippingTheSetupIsRememberedOnThisDevice()
    {
        BusinessSetupPage* form = createAccount();
        QVERIFY(form);
        QVERIFY(qobject_cast<BusinessSetupPage*>(root().currentPage()));
        // Every signed-in screen is the form while it is pending.
        root().navigate(QStringLiteral("/settings/business-type"));
        QVERIFY(qobject_cast<BusinessSetupPage*>(root().currentPage()));
        form = qobject_cast<BusinessSetupPage*>(root().currentPage());
        QTest::mouseClick(form->skipButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<BusinessTypePage*>(root().currentPage()));
        QCOMPARE(m_fixture->device().text(core::settings::setupSkippedKey(owner())), QStringLiteral("1"));
        QVERIFY(rows(QStringLiteral("SELECT id FROM company_settings")).isEmpty());

        // Without a company row the screen asks for the name and refuses to save without one.
        BusinessTypePage* page = qobject_cast<BusinessTypePage*>(root().currentPage());
        QCOMPARE(page->typeLabel()->text(), QStringLiteral("Business type: not chosen"));
        QCOMPARE(page->chooseTypeButton()->text(), QStringLiteral("Choose type"));
        QVERIFY(page->nameField()->isVisible());
        QComboBox* sku = page->stateBox(QStringLiteral("item.sku"));
        sku->setCurrentIndex(0);
        Q_EMIT sku->activated(0);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(page->nameError(), QStringLiteral("Enter the business name."));
        QTest::keyClicks(page->nameField(), QStringLiteral("Corner Shop"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(toasted(QStringLiteral("Settings saved")));
        QTRY_VERIFY(!page->nameField()->isVisibleTo(page));
        QCOMPARE(rows(QStringLiteral("SELECT name FROM company_settings")).first().value(u"name").toString(),
                 QStringLiteral("Corner Shop"));

        // A restart does not ask again.
        m_root.reset();
        start();
        QTRY_VERIFY_WITH_TIMEOUT(root().mainLayout() && root().mainLayout()->isVisible(), 20000);
        QVERIFY(!qobject_cast<BusinessSetupPage*>(root().currentPage()));
    }

    void anOlderAccountIsNotAsked()
    {
        core::Clock::fix(QDateTime(QDate(2026, 10, 4), QTime(23, 0), Qt::LocalTime).toUTC());
        start();
        QTRY_COMPARE_WITH_TIMEOUT(root().currentPath(), QStringLiteral("/setup"), 20000);
        auto* setup = qobject_cast<ui::auth::SetupPage*>(root().currentPage());
        setup->nameField()->setText(QStringLiteral("Asha"));
        setup->passwordField()->setText(QStringLiteral("pass1"));
        setup->confirmField()->setText(QStringLiteral("pass1"));
        QTest::keyClick(setup->confirmField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(root().mainLayout() && root().mainLayout()->isVisible(), 30000);
        QVERIFY(!qobject_cast<BusinessSetupPage*>(root().currentPage()));
    }

    void presetDialogChangesTheType()
    {
        QVERIFY(createAccount());
        QVERIFY(core::settings::completeBusinessSetup(*root().adapter(), owner(), QStringLiteral("pharmacy"),
                                                      QStringLiteral("Asha Pharmacy"))
                    .ok());
        root().navigate(QStringLiteral("/"));
        BusinessTypePage* page = openPage();
        QVERIFY(page);

        QTest::mouseClick(page->chooseTypeButton(), Qt::LeftButton);
        auto* dialog = modal<ui::settings::PresetDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                 QStringLiteral("Apply Pharmacy or medical store settings again"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmDetail"))->text(),
                 QStringLiteral("This type suggests no change to your settings."));
        QTest::keyClicks(dialog->typeBox(), QStringLiteral("Cl"));
        QCOMPARE(dialog->type(), QStringLiteral("clothing"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                 QStringLiteral("Change type from Pharmacy or medical store to Clothing"));
        const QString changes = dialog->findChild<QLabel*>(QStringLiteral("presetChanges"))->text();
        QVERIFY(changes.contains(QStringLiteral("Generic name: Optional to Hidden")));
        QVERIFY(changes.contains(QStringLiteral("New field: Size")));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("presetKept"))
                    ->text()
                    .contains(QStringLiteral("Prescription details on sales and estimates stays On")));
        shoot(dialog, QStringLiteral("preset-dialog"));
        QTest::keyClick(dialog->typeBox(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QCOMPARE(page->typeLabel()->text(), QStringLiteral("Business type: Clothing"));
        QCOMPARE(page->ownFieldsCard()->usageText(), QStringLiteral("2 of 20"));
        QVERIFY(page->ownFieldsCard()->actionButton(QStringLiteral("size"), QStringLiteral("edit")));
        QVERIFY(page->prescriptionSwitch()->isChecked());
        QCOMPARE(page->stateBox(QStringLiteral("batch.expiry_date"))->currentText(),
                 QStringLiteral("Hidden"));

        // "Keep my settings" stores the type only.
        QTest::mouseClick(page->chooseTypeButton(), Qt::LeftButton);
        dialog = modal<ui::settings::PresetDialog>();
        QVERIFY(dialog);
        dialog->typeBox()->setCurrentIndex(dialog->typeBox()->findData(QStringLiteral("cafe")));
        QTest::mouseClick(dialog->keepButton(), Qt::LeftButton);
        QTRY_COMPARE(page->typeLabel()->text(), QStringLiteral("Business type: Cafe or restaurant"));
        QCOMPARE(page->stateBox(QStringLiteral("item.barcode"))->currentText(), QStringLiteral("Optional"));

        // A profile set up with an older preset version hears what its type now also suggests.
        rows(QStringLiteral("UPDATE company_settings SET business_type = 'wholesale', profile_settings = ?"),
             {QStringLiteral(R"({"v":1,"preset":0})")});
        root().navigate(QStringLiteral("/"));
        page = openPage();
        QVERIFY(page->suggestionsLabel()->isVisibleTo(page));
        QCOMPARE(
            page->suggestionsLabel()->text(),
            QStringLiteral("Wholesale or distribution now also suggests: Model number, Warranty, Pack size, "
                           "Manufacture date."));
        QTest::mouseClick(page->reviewButton(), Qt::LeftButton);
        dialog = modal<ui::settings::PresetDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
                 QStringLiteral("Apply Wholesale or distribution settings again"));
        QTest::mouseClick(dialog->useButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->suggestionsLabel()->isVisibleTo(page));
        QCOMPARE(page->stateBox(QStringLiteral("item.pack_size"))->currentText(), QStringLiteral("Optional"));
    }

    void ownFieldsThroughTheirWholeLife()
    {
        QVERIFY(createAccount());
        QVERIFY(core::settings::completeBusinessSetup(*root().adapter(), owner(), QStringLiteral("general"),
                                                      QStringLiteral("Corner Shop"))
                    .ok());
        root().navigate(QStringLiteral("/"));
        BusinessTypePage* page = openPage();
        QVERIFY(page);
        ui::settings::OwnFieldsCard* card = page->ownFieldsCard();
        QCOMPARE(card->usageText(), QStringLiteral("0 of 20"));

        // Add "Shelf", searched.
        QTest::mouseClick(card->addButton(), Qt::LeftButton);
        auto* dialog = modal<ui::settings::OwnFieldDialog>();
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->nameField());
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Shelf"));
        dialog->searchBox()->setChecked(true);
        shoot(dialog, QStringLiteral("own-field-dialog"));
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(card->usageText(), QStringLiteral("1 of 20"));

        // A second "shelf" is refused; the dialog stays open with the words of the refusal.
        QTest::mouseClick(card->addButton(), Qt::LeftButton);
        dialog = modal<ui::settings::OwnFieldDialog>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->nameField(), QStringLiteral(" shelf "));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(toasted(QStringLiteral("Another field already has this name.")));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->errorText(), QStringLiteral("Another field already has this name."));
        // A name over 40 characters is not cut short while typing: the rule says what is wrong.
        dialog->nameField()->clear();
        QTest::keyClicks(dialog->nameField(), QString(41, QLatin1Char('x')));
        QCOMPARE(dialog->nameField()->text().size(), 41);
        QVERIFY(dialog->errorText().isEmpty()); // typing cleared the last reason
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), QStringLiteral("Name the field, up to 40 characters."));
        QVERIFY(dialog->isVisible());
        // A number field cannot be searched: the box is off and disabled.
        dialog->nameField()->setText(QStringLiteral("Weight"));
        dialog->kindBox()->setCurrentIndex(
            dialog->kindBox()->findData(int(core::settings::OwnFieldKind::Number)));
        QVERIFY(!dialog->searchBox()->isEnabled());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(card->usageText(), QStringLiteral("2 of 20"));

        const auto idOf = [&](const QString& name) {
            for (const host::Row& row :
                 rows(QStringLiteral("SELECT item_field_definitions AS d FROM company_settings"))) {
                for (const QJsonValue& field : core::settings::readStoredObject(row.value(u"d"))
                                                   .value(QLatin1String("fields"))
                                                   .toArray()) {
                    if (field.toObject().value(QLatin1String("name")).toString() == name)
                        return field.toObject().value(QLatin1String("id")).toString();
                }
            }
            return QString();
        };
        const QString shelf = idOf(QStringLiteral("Shelf"));
        QVERIFY(shelf.startsWith(QLatin1String("f_")));
        QVERIFY(card->actionButton(shelf, QStringLiteral("remove"))->isVisible());

        // Remove, then add another "Shelf": restoring the old one asks for a new name.
        QTest::mouseClick(card->actionButton(shelf, QStringLiteral("remove")), Qt::LeftButton);
        QTRY_COMPARE(card->usageText(), QStringLiteral("1 of 20"));
        QCOMPARE(card->removedToggle()->text(), QStringLiteral("Show removed fields (1)"));
        QTest::mouseClick(card->addButton(), Qt::LeftButton);
        dialog = modal<ui::settings::OwnFieldDialog>();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Shelf"));
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::mouseClick(card->removedToggle(), Qt::LeftButton);
        QCOMPARE(card->removedToggle()->text(), QStringLiteral("Hide removed fields (1)"));
        scrollTo(page, card);
        shoot(&root(), QStringLiteral("own-fields"));
        QTest::mouseClick(card->actionButton(shelf, QStringLiteral("restore")), Qt::LeftButton);
        auto* ask = modal<QInputDialog>();
        QVERIFY(ask);
        QCOMPARE(ask->labelText(), QStringLiteral("Another field has this name. Name the restored field:"));
        ask->setTextValue(QStringLiteral("Old shelf"));
        ask->accept();
        QTRY_COMPARE(card->usageText(), QStringLiteral("3 of 20"));
        QCOMPARE(idOf(QStringLiteral("Old shelf")), shelf);

        // Delete for good goes through the trash.
        QTest::mouseClick(card->actionButton(shelf, QStringLiteral("remove")), Qt::LeftButton);
        QTRY_VERIFY(card->actionButton(shelf, QStringLiteral("delete")));
        QTest::mouseClick(card->actionButton(shelf, QStringLiteral("delete")), Qt::LeftButton);
        auto* confirm = modal<ui::widgets::ConfirmDialog>();
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
                 QStringLiteral("Old shelf is removed from every item form."));
        shoot(confirm, QStringLiteral("delete-field"));
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(toasted(QStringLiteral("Moved to Trash")));
        QVERIFY(idOf(QStringLiteral("Old shelf")).isEmpty());
        const host::Rows trash = rows(QStringLiteral("SELECT entity_type, label FROM trash"));
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().value(u"entity_type").toString(), QStringLiteral("item_field"));
        QCOMPARE(trash.first().value(u"label").toString(), QStringLiteral("Old shelf"));
    }

    // A control saved on its own never claims that the changes collected for Save Changes were saved;
    // those stay collected, and leaving would ask about them.
    void immediateSavesKeepCollectedChanges()
    {
        QVERIFY(createAccount());
        QVERIFY(core::settings::completeBusinessSetup(*root().adapter(), owner(), QStringLiteral("general"),
                                                      QStringLiteral("Corner Shop"))
                    .ok());
        root().navigate(QStringLiteral("/"));
        BusinessTypePage* page = openPage();
        QVERIFY(page);
        QComboBox* sku = page->stateBox(QStringLiteral("item.sku"));
        QVERIFY(sku);
        const int required = sku->findText(QStringLiteral("Required"));
        QVERIFY(required >= 0 && required != sku->currentIndex());
        sku->setCurrentIndex(required);
        Q_EMIT sku->activated(required);
        QVERIFY(page->hasUnsavedChanges());
        QVERIFY(page->saveButton()->isEnabled());

        QTest::mouseClick(page->ownFieldsCard()->addButton(), Qt::LeftButton);
        auto* dialog = modal<ui::settings::OwnFieldDialog>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Shelf"));
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(toasted(QStringLiteral("Saved. Your other changes on this page still need Save Changes.")));
        QVERIFY(!toasted(QStringLiteral("Settings saved")));
        // Still collected and still shown.
        QVERIFY(page->hasUnsavedChanges());
        QTRY_COMPARE(page->stateBox(QStringLiteral("item.sku"))->currentText(), QStringLiteral("Required"));
        QVERIFY(storedProfile()
                    .value(QStringLiteral("fields"))
                    .toObject()
                    .value(QStringLiteral("item.sku"))
                    .toString() != QLatin1String("required"));

        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(toasted(QStringLiteral("Settings saved")));
        QVERIFY(!page->hasUnsavedChanges());
        QCOMPARE(storedProfile()
                     .value(QStringLiteral("fields"))
                     .toObject()
                     .value(QStringLiteral("item.sku"))
                     .toString(),
                 QStringLiteral("required"));
    }

    void batchTrackingAsksAndFixesExpiredStock()
    {
        core::Clock::fix(QDateTime(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC));
        QVERIFY(createAccount());
        QVERIFY(core::settings::completeBusinessSetup(*root().adapter(), owner(), QStringLiteral("hardware"),
                                                      QStringLiteral("Ravi Hardware"))
                    .ok());
        rows(QStringLiteral(
                 "INSERT INTO items (id, user_id, name, type, is_active, stock_quantity, expiry_date, "
                 "barcode) VALUES ('i1', ?, 'Cement', 'product', 1, 4, '2026-11-30', NULL)"),
             {owner()});
        root().navigate(QStringLiteral("/"));
        BusinessTypePage* page = openPage();
        QVERIFY(page);
        ui::settings::BatchTrackingCard* card = page->batchCard();
        QVERIFY(!card->trackingSwitch()->isChecked());

        QTest::mouseClick(card->trackingSwitch(), Qt::LeftButton);
        QVERIFY(!card->trackingSwitch()->isChecked());
        auto* dialog = modal<ui::settings::BatchTrackingDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->listedItems(), 1);
        // Hardware hides the expiry date, so the dialog says it will become optional.
        QVERIFY(dialog->findChildren<QLabel*>().size() > 0);
        bool saysOptional = false;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            saysOptional |= label->isVisibleTo(dialog) &&
                            label->text().startsWith(QStringLiteral("Expiry date is hidden today"));
        QVERIFY(saysOptional);
        shoot(dialog, QStringLiteral("batch-tracking-dialog"));
        QLineEdit* expiry = dialog->expiryField(QStringLiteral("i1"));
        QVERIFY(expiry);
        QTest::keyClicks(expiry, QStringLiteral("28/03"));
        QTest::keyClick(expiry, Qt::Key_Return);
        QVERIFY(toasted(QStringLiteral("Read the date as month and year, for example 03/2028.")));
        QVERIFY(dialog->isVisible());
        expiry->setText(QStringLiteral("03/2028"));
        QTest::keyClick(expiry, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(dialog->listedItems(), 0);
        QCOMPARE(
            rows(QStringLiteral("SELECT expiry_date FROM items")).first().value(u"expiry_date").toString(),
            QStringLiteral("2028-03-31"));
        QTest::mouseClick(dialog->turnOnButton(), Qt::LeftButton);
        QTRY_VERIFY(card->trackingSwitch()->isChecked());
        const QJsonObject stored = storedProfile();
        QCOMPARE(stored.value(QLatin1String("modules")).toObject().value(QLatin1String("batches")),
                 QJsonValue(true));
        QCOMPARE(stored.value(QLatin1String("fields")).toObject().value(QLatin1String("batch.expiry_date")),
                 QJsonValue(QStringLiteral("optional")));
        // While tracking, the expiry date offers optional and required only.
        QCOMPARE(page->stateBox(QStringLiteral("batch.expiry_date"))->count(), 2);

        // The day counts: whole days from 1 to 365.
        card->nearExpiryField()->setText(QStringLiteral("0"));
        QTest::keyClick(card->nearExpiryField(), Qt::Key_Return);
        QCOMPARE(card->daysError(), QStringLiteral("Enter whole days from 1 to 365."));
        card->nearExpiryField()->setText(QStringLiteral("45"));
        QTest::mouseClick(card->saveOptionsButton(), Qt::LeftButton);
        QVERIFY(card->daysError().isEmpty());
        QTest::mouseClick(card->sellAtMrpBox(), Qt::LeftButton);
        const QJsonObject options = storedProfile().value(QLatin1String("options")).toObject();
        QCOMPARE(options.value(QLatin1String("batches.near_expiry_days")).toInt(), 45);
        QCOMPARE(options.value(QLatin1String("batches.sell_at_mrp")), QJsonValue(true));
        scrollTo(page, card);
        shoot(&root(), QStringLiteral("batch-card"));

        // Turning off asks too; declining changes nothing.
        QTest::mouseClick(card->trackingSwitch(), Qt::LeftButton);
        auto* confirm = modal<ui::widgets::ConfirmDialog>();
        QVERIFY(confirm);
        QTest::keyClick(confirm, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(card->trackingSwitch()->isChecked());
        QTest::mouseClick(card->trackingSwitch(), Qt::LeftButton);
        confirm = modal<ui::widgets::ConfirmDialog>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!card->trackingSwitch()->isChecked());
    }

    void missingDetailsNotice()
    {
        QVERIFY(createAccount());
        QVERIFY(core::settings::completeBusinessSetup(*root().adapter(), owner(), QStringLiteral("general"),
                                                      QStringLiteral("Corner Shop"))
                    .ok());
        rows(QStringLiteral("INSERT INTO items (id, user_id, name, type, is_active, barcode) VALUES "
                            "('i1', ?1, 'Tea', 'product', 1, NULL), ('i2', ?1, 'Rice', 'product', 1, '890'), "
                            "('i3', ?1, 'Salt', 'product', 1, '')"),
             {owner()});
        root().navigate(QStringLiteral("/"));
        BusinessTypePage* page = openPage();
        QVERIFY(page);
        QVERIFY(!page->missingNotice()->isVisibleTo(page));
        QComboBox* barcode = page->stateBox(QStringLiteral("item.barcode"));
        barcode->setCurrentIndex(barcode->findText(QStringLiteral("Required")));
        Q_EMIT barcode->activated(barcode->currentIndex());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->missingNotice()->isVisibleTo(page));
        QCOMPARE(page->missingNotice()->text(),
                 QStringLiteral(
                     "2 items have no barcode. They keep working and are listed under \"Details missing\" in "
                     "Items."));
        QTest::mouseClick(page->showMissingButton(), Qt::LeftButton);
        QCOMPARE(root().currentPath(), QStringLiteral("/items"));
    }
};

QTEST_MAIN(TestBusinessTypePage)
#include "tst_business_type_page.moc"

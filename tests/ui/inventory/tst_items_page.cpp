/*
 * Drives the item screens through SignedInRoot, which init starts fresh for each test with the
 * clock fixed and cleanup tears down. Helpers create items through createItem and read stock
 * straight from the items table, so each check sets what a screen did against what the database
 * holds. Dialogs opened by the page are handled in whenDialog callbacks that fill fields and
 * submit. Their findings go into locals that are checked after the opening call returns. Tests
 * that depend on the business profile change it first, then wait until the page's profile shows
 * the change.
 */
#include "../sales/signed_in_root.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/batch_actions.h"
#include "core/inventory/item_operations.h"
#include "core/settings/business_profile_operations.h"
#include "core/settings/profile_fields.h"
#include "ui/inventory/barcode_decoder.h"
#include "ui/inventory/barcode_scan_dialog.h"
#include "ui/inventory/batch_action_dialog.h"
#include "ui/inventory/batch_correct_dialog.h"
#include "ui/inventory/batch_fields.h"
#include "ui/inventory/batches_card.h"
#include "ui/inventory/item_detail.h"
#include "ui/inventory/item_form_dialog.h"
#include "ui/inventory/items_page.h"
#include "ui/inventory/stock_adjustment_dialog.h"
#include "ui/inventory/stock_count_page.h"
#include "ui/inventory/stock_ledger_dialog.h"
#include "ui/inventory/substitutes_dialog.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/windowed_query_model.h"

// Defined before the ZXing headers are included, so they see it when selecting the std::string
// interface used in barcodeImage.
#define ZX_USE_UTF8 1
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using ui::inventory::ItemFormDialog;
using ui::inventory::ItemsPage;

namespace {

// Turns UTF-8 literals, including non-ASCII text, into QString.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A barcode drawn as a picture with a white margin, as a camera would see it held up close.
QImage barcodeImage(ZXing::BarcodeFormat format, const std::string& text, int width, int height)
{
    // The writer scales the code to the requested size. The picture is the matrix plus a 20 px
    // white border on every side (40 px in each dimension), with set modules drawn black one pixel
    // at a time.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).encode(text, width, height);
    QImage image(matrix.width() + 40, matrix.height() + 40, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                image.setPixel(x + 20, y + 20, qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace

// The item screens as a shop owner uses them: the form's checks in their order, the stock adjustment's
// whole-number rule, the list's reading rule at 500 and 501 items, the batches card, the stock count, and a
// barcode read from a picture.
class TestItemsPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    // One application-wide event filter, installed once in initTestCase, so it outlives every
    // test's SignedInRoot.
    ui::shell::EnterKeyFilter m_enterKeys;

    core::data::Adapter& adapter() { return *m_app->root().adapter(); }
    // The context every helper writes under: the organisation's author stamp and an empty string.
    core::inventory::InventoryContext inventory()
    {
        return {*m_app->root().organisation()->authorStamp(), QString()};
    }
    // Adds the name to the given fields and creates the item. Returns the new id, or an empty
    // string if creation failed, which callers test with isEmpty.
    QString product(const QString& name, QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("name"), name);
        const core::Result<QString> id = core::inventory::createItem(adapter(), inventory(), fields, false);
        return id ? *id : QString();
    }
    // Reads stock_quantity straight from the table. It returns -999 when the query fails or finds
    // no row, so any comparison with a real quantity fails.
    double stock(const QString& item)
    {
        const auto row =
            adapter().get(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {item});
        return row && *row ? (*row)->value(u"stock_quantity").toDouble() : -999;
    }
    ItemsPage* openItems(const QString& path = QStringLiteral("/items"))
    {
        auto* page = m_app->open<ItemsPage>(path);
        return page;
    }
    // Waits until the profile the screens read has caught up with the database.
    bool profileBatchesOn(bool on)
    {
        // Opens the items page and polls its profile for up to five seconds. Returns false if the
        // page did not open or the setting never arrived.
        ItemsPage* page = openItems();
        return page &&
               QTest::qWaitFor([&] { return page->context().profile->profile().batchesOn() == on; }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        // Fixed before the app starts, so everything the test creates gets the same time. cleanup
        // resets it only after the app is destroyed.
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
    }
    void cleanup()
    {
        // The reverse of init: first the app, then the clock.
        m_app.reset();
        core::Clock::reset();
    }

    void formChecksInOrder_data()
    {
        // Each row fills the form and names the tab it must end on, the toast, and the field whose
        // message is checked; tab -1 means the save succeeds. Rows run in the order the checks
        // fire: name, sale price, a required profile field, pack unit, SKU.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("salePrice");
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("packUnit");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        const QString check = s("Please check the form for errors\nFix the highlighted fields to continue.");
        // The required-field toast lists the field's profile label under its heading.
        const QString required =
            s("Fill in the required fields\n") + core::settings::findProfileField(s("item.barcode"))->label();
        QTest::newRow("a missing name comes before a required field")
            << ""
            << "10"
            << ""
            << ""
            << "" << int(ItemFormDialog::BasicTab) << check << "name"
            << "Item name is required";
        QTest::newRow("a negative sale price moves to Pricing")
            << "Soap"
            << "-1"
            << ""
            << ""
            << "" << int(ItemFormDialog::PricingTab) << check << "salePrice"
            << "Sale price must be positive";
        QTest::newRow("a required barcode opens More Details")
            << "Soap"
            << "10"
            << ""
            << ""
            << "" << int(ItemFormDialog::MoreTab) << required << "barcode"
            << "Required";
        // Pack unit PCS with a pack size of 10 must be refused with the pack-name message, even
        // with a barcode given.
        QTest::newRow("the pack name equals the unit")
            << "Soap"
            << "10"
            << ""
            << "PCS"
            << "111" << int(ItemFormDialog::BasicTab) << "The pack name must differ from the item's unit"
            << "packUnit"
            << "The pack name must differ from the item's unit";
        // 'abc-1' against the stored 'ABC-1' shows the SKU check ignores case.
        QTest::newRow("a SKU differing only in case is taken")
            << "Soap"
            << "10"
            << "abc-1"
            << ""
            << "111" << int(ItemFormDialog::BasicTab) << "SKU must be unique"
            << "sku"
            << "This SKU is already in use by another item";
        // A distinct SKU and a barcode let the item save, making two items with Existing.
        QTest::newRow("a sound item is created") << "Soap"
                                                 << "10"
                                                 << "SOAP-2"
                                                 << ""
                                                 << "111" << -1 << "Item created successfully"
                                                 << ""
                                                 << "";
    }
    void formChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, salePrice);
        QFETCH(QString, sku);
        QFETCH(QString, packUnit);
        QFETCH(QString, barcode);
        QFETCH(int, tab);
        QFETCH(QString, toast);
        QFETCH(QString, field);
        QFETCH(QString, message);
        core::settings::ProfileChange change;
        // Barcode is made required and pack size optional, so an empty barcode is refused and the
        // pack fields are checked.
        change.fields = {{s("item.barcode"), s("required")}, {s("item.pack_size"), s("optional")}};
        QVERIFY(
            core::settings::saveProfileChange(adapter(), m_app->owner(), change, s("Asha General Store")));
        // Existing holds SKU ABC-1 and barcode 999, which the uniqueness row runs into.
        QVERIFY(!product(s("Existing"), {{s("sku"), s("ABC-1")}, {s("barcode"), s("999")}}).isEmpty());
        ItemsPage* page = openItems();
        QVERIFY(page);
        // Waits until the page's profile shows barcode as required; otherwise the required-field
        // row could pass the form unchecked.
        QVERIFY(
            QTest::qWaitFor([&] { return page->context().profile->isRequired(s("item.barcode")); }, 5000));

        bool checked = false;
        // whenDialog runs the lambda once the item form appears. openForm below shows it, and
        // checked is read only after openForm returns.
        SignedInRoot::whenDialog<ItemFormDialog>([&](ItemFormDialog* form) {
            form->lineField(s("name"))->setText(name);
            form->lineField(s("salePrice"))->setText(salePrice);
            form->lineField(s("sku"))->setText(sku);
            form->lineField(s("packUnit"))->setText(packUnit);
            // Pack size is filled only when a pack unit is given, so an empty pack unit leaves
            // both empty.
            form->lineField(s("packSize"))->setText(packUnit.isEmpty() ? QString() : s("10"));
            form->lineField(s("barcode"))->setText(barcode);
            const bool saved = form->submit();
            if (tab < 0) {
                checked = saved && !form->savedId().isEmpty();
                return;
            }
            // A refused save must leave the form on the row's tab with the row's message under its
            // field. The tab and message are logged when they differ.
            checked = !saved && form->tabs()->currentIndex() == tab && form->fieldMessage(field) == message;
            if (!checked)
                qWarning() << "tab" << form->tabs()->currentIndex() << "message" << form->fieldMessage(field);
            SignedInRoot::shootWidget(form, s("item-form-") + QString::number(tab));
            form->done(QDialog::Rejected); // without the unsaved-changes question
        });
        page->openForm(false);
        QVERIFY(checked);
        QVERIFY2(m_app->toasted(toast), qPrintable(m_app->root().toasts()->messages().join(s(" | "))));
        const auto count =
            adapter().get(s("SELECT count(*) AS n FROM items WHERE user_id = ?"), {m_app->owner()});
        // For this owner: one item, Existing, after a refusal, and two after a save.
        QCOMPARE((*count)->value(u"n").toInt(), tab < 0 ? 2 : 1);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab move between the form's tabs from any field, as in any tabbed window.
    void ctrlTabSwitchesTheFormsTabs_data()
    {
        // One field of each kind: a line, a drop-down and the description.
        QTest::addColumn<QString>("field");
        QTest::newRow("from a line") << s("name");
        QTest::newRow("from a drop-down") << s("type");
        QTest::newRow("from the description") << s("description");
    }
    void ctrlTabSwitchesTheFormsTabs()
    {
        QFETCH(QString, field);
        ItemsPage* page = openItems();
        QList<int> visited;
        SignedInRoot::whenDialog<ItemFormDialog>([&](ItemFormDialog* form) {
            // Makes the form the active window, so key clicks reach its focus widget.
            QApplication::setActiveWindow(form);
            QWidget* start = form->field(field);
            QVERIFY(start);
            start->setFocus();
            QTRY_VERIFY(start->hasFocus());
            visited << form->tabs()->currentIndex();
            for (int step = 0; step < 2; ++step) {
                // Each key goes to whichever widget has focus now, since switching tabs can move
                // focus.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                visited << form->tabs()->currentIndex();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
            visited << form->tabs()->currentIndex();
            form->done(QDialog::Rejected);
        });
        page->openForm(false);
        // Two forward steps go from Basic through Pricing to Stock, and one step back returns to
        // Pricing.
        QCOMPARE(visited, (QList<int>{ItemFormDialog::BasicTab, ItemFormDialog::PricingTab,
                                      ItemFormDialog::StockTab, ItemFormDialog::PricingTab}));
    }

    // "2.5" adds 2; removing more than the stock is refused with both numbers.
    void adjustmentReadsWholeNumbers()
    {
        const QString item = product(s("Rice 1kg"), {{s("openingStock"), 1}});
        ItemsPage* page = openItems(s("/items?id=") + item);
        QTRY_COMPARE(page->detail()->itemId(), item);
        QTRY_VERIFY(page->detail()->record().size() > 0);
        using ui::inventory::StockAdjustmentDialog;
        SignedInRoot::whenDialog<StockAdjustmentDialog>([](StockAdjustmentDialog* dialog) {
            // With 2.5 typed, only 2 is added to the opening stock of 1, giving 3.
            QTest::keyClicks(dialog->quantityField(), s("2.5"));
            SignedInRoot::shootWidget(dialog, s("adjust-stock"));
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        });
        page->detail()->openAdjustment();
        QCOMPARE(stock(item), 3.0);
        QVERIFY(m_app->toasted(s("Stock adjusted successfully")));
        QTRY_COMPARE(page->detail()->stockLabel()->text(), s("3 pcs"));

        QString refusal;
        bool saveRefused = false;
        // Removing 5 from a stock of 3: the error label shows both numbers as soon as they are
        // typed, and Save leaves the dialog open.
        SignedInRoot::whenDialog<StockAdjustmentDialog>([&](StockAdjustmentDialog* dialog) {
            dialog->removeMode()->setChecked(true);
            QTest::keyClicks(dialog->quantityField(), s("5"));
            refusal = dialog->errorLabel()->text();
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            // Still visible after Save means the save was refused.
            saveRefused = dialog->isVisible();
            dialog->done(QDialog::Rejected); // closed by the test, past the unsaved-edits question
        });
        page->detail()->openAdjustment();
        QCOMPARE(refusal, s("Cannot remove 5 - only 3 in stock"));
        QVERIFY(saveRefused);
        QCOMPARE(stock(item), 3.0);
        m_app->shoot(s("items"));
    }

    // At most 500 matching items are read whole; from 501 the list reads windows of 50.
    void listReadsWholeUpTo500()
    {
        const QString owner = m_app->owner();
        auto insert = [&](int from, int count) {
            return adapter().write([&](core::data::Executor& tx) -> core::Status {
                // A recursive CTE counts from 'from' up to from + count - 1. Each number becomes
                // an item named 'Item ' plus the number padded to five digits, so names sort in
                // insertion order. Ids are random hex.
                const auto done = tx.execute(
                    s("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                      "INSERT INTO items (id, user_id, name, type, unit, sale_price, purchase_price, "
                      "stock_quantity, "
                      "opening_stock, low_stock_alert, tax_rate, is_active, created_at, updated_at) "
                      "SELECT lower(hex(randomblob(16))), ?, printf('Item %05d', i), 'product', 'pcs', 10, "
                      "5, 20, 20, "
                      "5, 0, 1, '2026-06-01T09:00:00.000Z', '2026-06-01T09:00:00.000Z' FROM n"),
                    {from, from + count - 1, owner});
                return done ? core::Status() : core::Status(done.error());
            });
        };
        QVERIFY(insert(1, 500));
        ItemsPage* page = openItems();
        ui::widgets::WindowedQueryModel* model = page->list()->listModel();
        // At exactly 500 rows the model holds them all and is not windowed.
        QCOMPARE(model->rowCount(), 500);
        QVERIFY(!model->isWindowed());
        QCOMPARE(page->countLabel()->text(), s("500 items"));

        QVERIFY(insert(501, 1));
        // One more item, 501 in all, switches the model to windowed reading without the page being
        // reopened.
        QTRY_COMPARE(model->rowCount(), 501);
        QVERIFY(model->isWindowed());
        QTRY_COMPARE(page->countLabel()->text(), s("501 items"));
        // Scrolling to the bottom loads the last page. Zero-based row 500 is Item 00501.
        page->list()->scrollToBottom();
        QApplication::processEvents();
        QCOMPARE(model->rowAt(500).value(u"name").toString(), s("Item 00501"));
        const QList<int> held = model->heldPages();
        QVERIFY(!held.isEmpty());
        // 501 rows in pages of 50 make 11 pages (10 full plus 1 row). Fewer than 11 held means the
        // whole list was never in memory.
        QVERIFY(held.size() < 11); // never all 501 rows at once
        // The jump to the end reads the pages by key, from the positions read once.
        QCOMPARE(model->anchorReads(), 1u);
        // Rows are cards of 88 px with an 8 px gap.
        QCOMPARE(page->list()->verticalHeader()->defaultSectionSize(), 96);
    }

    void batchesCardFollowsTracking()
    {
        QVERIFY(core::settings::setBatchTracking(adapter(), m_app->owner(), true, s("Asha General Store")));
        QVERIFY(profileBatchesOn(true));
        const QString item = product(s("Amoxicillin 500"));
        // A1 gets 5. B2 gets 2 and then -2, leaving it empty but with movements.
        core::inventory::BatchAdjustment a;
        a.itemId = item;
        a.newBatch = core::inventory::BatchDetails{s("A1"), {}, s("2027-03-31"), std::nullopt};
        a.delta = 5;
        QVERIFY(core::inventory::adjustBatch(adapter(), inventory(), a));
        core::inventory::BatchAdjustment b = a;
        b.newBatch = core::inventory::BatchDetails{s("B2"), {}, s("2027-06-30"), std::nullopt};
        b.delta = 2;
        const core::Result<QString> second = core::inventory::adjustBatch(adapter(), inventory(), b);
        QVERIFY(second);
        core::inventory::BatchAdjustment empty;
        empty.itemId = item;
        empty.batchId = *second;
        empty.delta = -2;
        QVERIFY(core::inventory::adjustBatch(adapter(), inventory(), empty));

        ItemsPage* page = openItems(s("/items?id=") + item);
        ui::inventory::BatchesCard* card = page->detail()->batchesCard();
        QTRY_VERIFY(card->isVisibleTo(page));
        auto labels = [&] {
            QStringList shown;
            for (int i = 0; i < card->table()->rowCount(); ++i)
                shown << card->table()->item(i, 0)->text();
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        // Empty batches are hidden at first, so only A1 and No batch show. Labels are sorted, so
        // row order does not matter.
        QTRY_COMPARE(labels(), (QStringList{s("A1"), s("No batch")}));
        QCOMPARE(card->totalLabel()->text(), s("Total: 5"));
        auto rowOf = [&](const QString& label) {
            for (int i = 0; i < card->table()->rowCount(); ++i) {
                if (card->table()->item(i, 0)->text() == label)
                    return i;
            }
            return -1;
        };
        // The action lists are looked up by label, since the table's row order is not fixed.
        const QStringList a1 = card->actionsOf(rowOf(s("A1")));
        QVERIFY(a1.contains(s("moveBatch")));
        QVERIFY(a1.contains(s("adjustBatch")));
        QVERIFY(a1.contains(s("returnBatch")));
        QVERIFY(!a1.contains(s("writeOffBatch")));                                  // not expired
        QVERIFY(!card->actionsOf(rowOf(s("No batch"))).contains(s("assignBatch"))); // No batch holds nothing
        QVERIFY(card->noticeLabel()->isHidden());
        // With empty batches shown, B2 appears. Its movements keep it from being deleted, but it
        // can still be edited.
        card->showEmptyBox()->setChecked(true);
        QCOMPARE(labels(), (QStringList{s("A1"), s("B2"), s("No batch")}));
        QVERIFY(!card->actionsOf(rowOf(s("B2"))).contains(s("deleteBatch"))); // B2 has movements
        QVERIFY(card->actionsOf(rowOf(s("B2"))).contains(s("editBatch")));
        m_app->shoot(s("items-batches"));

        // The batch dialogs start on the quantity and Tab goes down the form to the buttons.
        const core::inventory::BatchStockRow noBatch = card->rows().at(rowOf(s("No batch")));
        const host::Row itemRow = page->detail()->record();
        {
            // Built directly on the No batch row. Focus must start on the quantity, and Tab must
            // reach the batch number field next.
            ui::inventory::BatchActionDialog assign(page->context(), itemRow, card->rows(), noBatch,
                                                    ui::inventory::BatchActionDialog::Mode::Assign, page);
            assign.show();
            QVERIFY(QTest::qWaitForWindowActive(&assign));
            QCOMPARE(assign.focusWidget(), assign.quantityField());
            QTest::keyClick(assign.focusWidget(), Qt::Key_Tab);
            QCOMPARE(assign.focusWidget(), assign.batchFields()->numberField());
            SignedInRoot::shootWidget(&assign, s("batch-assign"));
        }
        // Each mode opens on A1. Starting focus is checked for every mode except WriteOff.
        for (auto mode :
             {ui::inventory::BatchActionDialog::Mode::Adjust, ui::inventory::BatchActionDialog::Mode::Move,
              ui::inventory::BatchActionDialog::Mode::WriteOff}) {
            ui::inventory::BatchActionDialog dialog(page->context(), itemRow, card->rows(),
                                                    card->rows().at(rowOf(s("A1"))), mode, page);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            if (mode != ui::inventory::BatchActionDialog::Mode::WriteOff)
                QCOMPARE(dialog.focusWidget(), dialog.quantityField());
            SignedInRoot::shootWidget(&dialog, s("batch-action-%1").arg(int(mode)));
        }
        // Dark-theme shots are taken only when the shots variable is set. The default theme is
        // restored at the end of the block.
        if (!qEnvironmentVariable("KORVANE_SHOTS").isEmpty()) {
            ui::shell::applyTheme(*qApp, ui::shell::Theme::Dark);
            ui::inventory::BatchCorrectDialog correct(page->context(), card->rows().at(rowOf(s("A1"))), page);
            correct.show();
            SignedInRoot::shootWidget(&correct, s("batch-correct-dark"));
            ui::inventory::BarcodeScanDialog scan([](const QString&) {}, page);
            scan.show();
            // Gives the scan dialog a moment to settle before its shot.
            QTest::qWait(300);
            SignedInRoot::shootWidget(&scan, s("scan-dark"));
            ui::inventory::BatchActionDialog adjust(page->context(), itemRow, card->rows(), noBatch,
                                                    ui::inventory::BatchActionDialog::Mode::Adjust, page);
            adjust.show();
            SignedInRoot::shootWidget(&adjust, s("batch-adjust-dark"));
            m_app->shoot(s("items-batches-again"));
            ui::shell::applyTheme(*qApp);
        }

        // Tracking off while A1 still holds stock: the notice, and Return only.
        QVERIFY(core::inventory::updateItem(adapter(), inventory(), item, {{s("trackingMode"), s("none")}}));
        QTRY_VERIFY(!card->noticeLabel()->isHidden());
        QVERIFY(card->isVisibleTo(page));
        QVERIFY(!card->showEmptyBox()->isVisibleTo(page));
        QCOMPARE(labels(), (QStringList{s("A1"), s("No batch")}));
        QCOMPARE(card->actionsOf(rowOf(s("A1"))), QStringList{s("returnBatch")});
        QVERIFY(card->actionsOf(rowOf(s("No batch"))).isEmpty());
        // The detail's Adjust Stock now opens the dialog (no batch tracking) rather than the notice.
        QCOMPARE(stock(item), 5.0);
    }

    void stockCountSavesInOneGo()
    {
        QVERIFY(core::settings::setBatchTracking(adapter(), m_app->owner(), true, s("Asha General Store")));
        QVERIFY(profileBatchesOn(true));
        // The tracked item holds 5 in A1. Bandage is set to -3 from nothing, and Cotton opens at
        // 7.
        const QString tracked = product(s("Amoxicillin 500"));
        core::inventory::BatchAdjustment a;
        a.itemId = tracked;
        a.newBatch = core::inventory::BatchDetails{s("A1"), {}, s("2027-03-31"), std::nullopt};
        a.delta = 5;
        const core::Result<QString> batch = core::inventory::adjustBatch(adapter(), inventory(), a);
        QVERIFY(batch);
        const QString plain = product(s("Bandage"), {{s("trackingMode"), s("none")}});
        QVERIFY(core::inventory::adjustStock(adapter(), inventory(), plain, -3));
        const QString same = product(s("Cotton"), {{s("openingStock"), 7}, {s("trackingMode"), s("none")}});

        auto* page = m_app->open<ui::inventory::StockCountPage>(s("/inventory/count"));
        QVERIFY(page);
        // Save is disabled until a count differs from the stock.
        QVERIFY(!page->saveButton()->isEnabled());
        QCOMPARE(page->correctionsLabel()->text(), s("0 corrections"));
        // Counting 0 against 5 and 2 against -3 are corrections, while 7 against 7 is not, so two
        // in all.
        page->setCount(tracked, *batch, s("0"));
        page->setCount(plain, QString(), s("2"));
        page->setCount(same, QString(), s("7"));
        QCOMPARE(page->saveButton()->text(), s("Save count (2)"));
        QCOMPARE(page->correctionsLabel()->text(), s("2 corrections"));
        // Filters narrow the table but keep what was typed.
        page->searchField()->setText(s("band"));
        QCOMPARE(page->table()->rowCount(), 1);
        // The search leaves only Bandage, whose difference is 2 - (-3) = +5. The typed counts
        // survive the filter.
        QCOMPARE(page->table()->item(0, ui::inventory::StockCountPage::DifferenceColumn)->text(), s("+5"));
        page->searchField()->clear();
        m_app->shoot(s("stock-count"));
        // The printable count sheet lists the tracked item.
        QVERIFY(page->countSheetHtml().contains(s("Amoxicillin 500")));

        // One save writes both corrections and sets the count back to zero.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY2(m_app->toasted(s("2 corrections saved")),
                 qPrintable(m_app->root().toasts()->messages().join(s("|"))));
        QCOMPARE(stock(tracked), 0.0);
        QCOMPARE(stock(plain), 2.0);
        QCOMPARE(stock(same), 7.0);
        QCOMPARE(page->correctionsLabel()->text(), s("0 corrections"));
    }

    // A service has no Stock tab; saving it unchanged writes no history row and still says it was updated.
    // Substitutes are the business's other products of the same medicine and strength, with their stock.
    void substitutesListTheSameMedicineOnly()
    {
        const QString crocin =
            product(s("Crocin 500"), {{s("genericName"), s("Paracetamol")}, {s("strength"), s("500 mg")}});
        product(s("Dolo 500"), {{s("genericName"), s("Paracetamol")}, {s("strength"), s("500 mg")}});
        product(s("Calpol 250"), {{s("genericName"), s("Paracetamol")}, {s("strength"), s("250 mg")}});
        product(s("Brufen 400"), {{s("genericName"), s("Ibuprofen")}, {s("strength"), s("400 mg")}});
        // Another business's product of the same medicine is never offered.
        QVERIFY(
            adapter()
                .write([](core::data::Executor& tx) -> core::Status {
                    // An item with the same medicine and strength, but a different user_id, so it
                    // belongs to another business.
                    const auto inserted = tx.execute(s(
                        "INSERT INTO items (id, user_id, name, type, unit, generic_name, strength, "
                        "is_active) VALUES ('other-para', 'other-business', 'Para Other', 'product', 'pcs', "
                        "'Paracetamol', '500 mg', 1)"));
                    return inserted ? core::Status() : core::Status(inserted.error());
                })
                .ok());
        ItemsPage* page = openItems(s("/items?id=") + crocin);
        QTRY_COMPARE(page->detail()->record().value(u"id").toString(), crocin);
        // The dialog is built fresh for each theme. Only the item with the same medicine and
        // strength is offered: the 250 mg item differs in strength, the ibuprofen item in
        // medicine, and the inserted one in business.
        for (const auto theme : {ui::shell::Theme::Light, ui::shell::Theme::Dark}) {
            ui::shell::applyTheme(*qApp, theme);
            ui::inventory::SubstitutesDialog dialog(page->context(), page->detail()->record(), page);
            dialog.show();
            QCOMPARE(dialog.shownNames(), QStringList{s("Dolo 500")});
            SignedInRoot::shootWidget(&dialog, theme == ui::shell::Theme::Dark ? s("substitutes-dark")
                                                                               : s("substitutes"));
        }
        // Puts the default theme back for the tests that follow.
        ui::shell::applyTheme(*qApp);
    }

    void unchangedServiceEdit()
    {
        const QString service = product(s("Delivery"), {{s("type"), s("service")}, {s("salePrice"), 50}});
        ItemsPage* page = openItems(s("/items?id=") + service);
        QTRY_VERIFY(page->detail()->record().size() > 0);
        bool stockTabHidden = false;
        SignedInRoot::whenDialog<ItemFormDialog>([&](ItemFormDialog* form) {
            // A service's form hides the Stock tab. Submitting unchanged must still report the
            // item as updated.
            stockTabHidden = !form->tabs()->isTabVisible(ItemFormDialog::StockTab);
            form->submit();
        });
        page->openForm(true);
        QVERIFY(stockTabHidden);
        QVERIFY(m_app->toasted(s("Item updated successfully")));
        const auto rows =
            adapter().get(s("SELECT count(*) AS n FROM item_history WHERE item_id = ?"), {service});
        // The item's history count stays at 1 after the unchanged save.
        QCOMPARE((*rows)->value(u"n").toInt(), 1);
    }

    // A scanner types the code into the search and presses Enter: the item opens; the ledger lists its
    // movements with the running balance.
    void scannedCodeOpensTheItemAndItsLedger()
    {
        // A second item exists, so the code has to pick the right item rather than the only one.
        product(s("Other"));
        const QString item =
            product(s("Tea 250g"), {{s("barcode"), s("8901234567890")}, {s("openingStock"), 4}});
        // An opening stock of 4 plus 3 gives 7. The ledger lists balances newest first: 7, then 4.
        QVERIFY(core::inventory::adjustStock(adapter(), inventory(), item, 3));
        ItemsPage* page = openItems();
        QTest::keyClicks(page->searchBox(), s("8901234567890"));
        // Return after the typed code acts as a scanner's Enter and opens the matching item.
        QTest::keyClick(page->searchBox(), Qt::Key_Return);
        QTRY_COMPARE(page->detail()->itemId(), item);
        QTRY_VERIFY(page->detail()->record().size() > 0);

        QStringList balances;
        using ui::inventory::StockLedgerDialog;
        SignedInRoot::whenDialog<StockLedgerDialog>([&](StockLedgerDialog* dialog) {
            for (int i = 0; i < dialog->table()->rowCount(); ++i)
                balances << dialog->table()->item(i, StockLedgerDialog::Balance)->text();
            SignedInRoot::shootWidget(dialog, s("stock-ledger"));
            dialog->accept();
        });
        page->detail()->openLedger();
        QCOMPARE(balances, (QStringList{s("7"), s("4")}));
    }

    void barcodeFromAPicture_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("code");
        QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << "4006381333931";
        QTest::newRow("Code 128") << int(ZXing::BarcodeFormat::Code128) << "KRV-000123";
        QTest::newRow("QR code") << int(ZXing::BarcodeFormat::QRCode) << "https://example.org/item/42";
    }
    void barcodeFromAPicture()
    {
        QFETCH(int, format);
        QFETCH(QString, code);
        const auto kind = ZXing::BarcodeFormat(format);
        const bool square = kind == ZXing::BarcodeFormat::QRCode;
        // The QR code is drawn square at 240 px. Linear codes are drawn wide, at 420 by 140.
        const QImage image = barcodeImage(kind, code.toStdString(), square ? 240 : 420, square ? 240 : 140);
        // The decoder must read back exactly the encoded text from the picture alone.
        QCOMPARE(ui::inventory::decodeBarcode(image), code);

        // The dialog hands the first code read to its caller and closes; without a camera it says so.
        QString received;
        ui::inventory::BarcodeScanDialog dialog([&](const QString& read) { received = read; });
        const QStringList failures{s("No camera found. Use a barcode scanner or the phone app instead."),
                                   s("Could not start the camera."),
                                   s("Hold the barcode in front of the camera.")};
        // With no camera, or one that fails, the label shows one of three messages, depending on
        // what the machine has.
        QVERIFY2(failures.contains(dialog.messageLabel()->text()), qPrintable(dialog.messageLabel()->text()));
        QImage blank(200, 100, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        // A blank picture is rejected. The drawn code is taken, handed to the callback, and the
        // dialog ends Accepted.
        QVERIFY(!dialog.offerImage(blank));
        QVERIFY(dialog.offerImage(image));
        QCOMPARE(received, code);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestItemsPage)
#include "tst_items_page.moc"

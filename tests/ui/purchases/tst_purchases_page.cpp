// The purchases screens as a new user meets them: ordering from a supplier with the keyboard pickers,
// receiving in two batches with a bonus, receiving more later, closing the rest, paying and deleting; the
// figures on screen are checked against the database.

#include "../sales/signed_in_root.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/member.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/purchases/purchase_operations.h"
#include "core/sales/customer_operations.h"
#include "ui/purchases/purchase_delete_dialog.h"
#include "ui/purchases/purchase_detail.h"
#include "ui/purchases/purchase_form_dialog.h"
#include "ui/purchases/purchase_payment_dialog.h"
#include "ui/purchases/purchase_receipt_dialog.h"
#include "ui/purchases/purchases_page.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/item_picker.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <memory>

using namespace ui::purchases;

class TestPurchasesPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    // Installed on the whole application in initTestCase and owned by the test object, which
    // outlives every test function, so the installed filter never refers to a destroyed object.
    ui::shell::EnterKeyFilter m_enterKeys;
    // Ids set in init from createCustomer and createItem, used later to pick rows in queries and
    // to check which party a picker chose.
    QString m_supplier;
    QString m_item;

    core::data::Adapter& adapter() { return m_app->adapter(); }
    QVariant value(const QString& sql, const QJsonArray& params = {}) { return m_app->value(sql, params); }

private Q_SLOTS:
    // Runs once before any test function, so the theme and the Enter-key filter hold for every
    // test that follows.
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    // Runs before each test function and before each data row, building the shop the tests expect:
    // batches switched on, one supplier and one item.
    void init()
    {
        // Fixed before the application starts, so every date the app stamps is the same on each
        // run; deleteShowsOnlyWithThePermission writes a header date that matches it.
        core::Clock::fix(QDateTime(QDate(2026, 9, 15), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
        const QString owner = m_app->owner();
        // Turns on the batches module for the owner. The UPDATE runs first, and a row is inserted
        // only if none existed, so the settings end up the same whether or not start() created the
        // row.
        QVERIFY(adapter().write([&](core::data::Executor& db) -> core::Status {
            const auto done = db.execute(
                QStringLiteral("UPDATE company_settings SET profile_settings = ? WHERE user_id = ?"),
                {QStringLiteral(R"({"modules":{"batches":true}})"), owner});
            // A failed UPDATE aborts the write with its own error, and QVERIFY then fails the
            // setup.
            if (!done)
                return done.error();
            const auto exists =
                db.get(QStringLiteral("SELECT id FROM company_settings WHERE user_id = ?"), {owner});
            // The INSERT happens only when the lookup succeeded and returned no row; an existing
            // row has already been updated above.
            if (exists && !*exists)
                return db.execute(QStringLiteral(
                                      "INSERT INTO company_settings (id, user_id, name, profile_settings) "
                                      "VALUES ('cs1', ?, 'Shop', ?)"),
                                  {owner, QStringLiteral(R"({"modules":{"batches":true}})")})
                               .ok()
                           ? core::Status()
                           : core::Status(core::Error{QStringLiteral("insert failed")});
            // The row existed, so the UPDATE was all that was needed.
            return {};
        }));
        core::sales::NewParty party;
        party.fields.name = QStringLiteral("Medline Distributors");
        party.fields.type = QStringLiteral("supplier");
        // The digits 5556 in this phone number are what the first test types to find this
        // supplier, and they match no other party.
        party.fields.phone = QStringLiteral("0301-5556677");
        // The result is dereferenced without a check, so the setup assumes that creating the
        // customer succeeds.
        m_supplier = *core::sales::createCustomer(adapter(), owner, party);
        const core::inventory::InventoryContext inventory{
            {owner, QStringLiteral("u"), QStringLiteral("Owner")}, {}};
        // The purchase price of 12.5 drives every total checked later, for example 10 units giving
        // $125.00. The barcode is what the form's item picker receives as a scan.
        m_item = *core::inventory::createItem(adapter(), inventory,
                                              {{QStringLiteral("name"), QStringLiteral("Amoxicillin 500mg")},
                                               {QStringLiteral("barcode"), QStringLiteral("8901234567890")},
                                               {QStringLiteral("purchasePrice"), 12.5},
                                               {QStringLiteral("salePrice"), 20}},
                                              false);
    }
    // Destroys the application and then restores the real clock, so the next init starts from
    // nothing.
    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    void orderReceiveInTwoBatchesReceiveMoreAndCloseTheRest()
    {
        // No purchase exists yet, so the invoices route shows its empty state.
        auto* page = m_app->open<PurchasesPage>(QStringLiteral("/purchase/invoices"));
        QVERIFY(page);
        QCOMPARE(page->emptyState()->title(), QStringLiteral("No purchases yet"));
        m_app->shoot(QStringLiteral("purchases-empty"));

        // Order 10 with the keyboard: the supplier by phone, the item by its scanned barcode.
        SignedInRoot::whenDialog<PurchaseFormDialog>([&](PurchaseFormDialog* form) {
            // Save stays disabled until a supplier and at least one line are set.
            QVERIFY(!form->saveButton()->isEnabled());
            QTest::keyClicks(form->supplierPicker(), QStringLiteral("5556"));
            // The search is forced here, so the popup count can be read straight away. The other
            // picker test instead waits for the popup with QTRY.
            form->supplierPicker()->searchNow();
            QCOMPARE(form->supplierPicker()->popup()->count(), 1);
            // Enter on the single match chooses it, which the id comparison confirms.
            QTest::keyClick(form->supplierPicker(), Qt::Key_Return);
            QCOMPARE(form->supplierPicker()->current().value(u"id").toString(), m_supplier);
            form->itemPicker()->setFocus();
            QTest::keyClicks(form->itemPicker(), QStringLiteral("8901234567890"));
            QTest::keyClick(form->itemPicker(), Qt::Key_Return); // a scanner's Enter, before any list shows
            // The Enter adds the scanned item as a line and empties the picker, ready for the next
            // scan.
            QCOMPARE(form->linesTable()->rowCount(), 1);
            QCOMPARE(form->itemPicker()->text(), QString());
            // Column 1 holds the quantity: 10 × 12.5 gives the $125.00 total checked next.
            form->linesTable()->item(0, 1)->setText(QStringLiteral("10"));
            QCOMPARE(form->totalLabel()->text(), QStringLiteral("$125.00"));
            QVERIFY(form->saveButton()->isEnabled());
            SignedInRoot::shootWidget(form, QStringLiteral("purchase-form"));
            // Saved from the keyboard, as on the sale form.
            QApplication::setActiveWindow(form);
            QTest::keyClick(form->itemPicker(), Qt::Key_S, Qt::ControlModifier);
        });
        // The handler was registered before this click, so it is waiting when the form opens.
        QTest::mouseClick(page->newButton(), Qt::LeftButton);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Purchase invoice created successfully")));
        // Only one purchase invoice exists, so these unqualified SELECTs read that one.
        const QString id = value(QStringLiteral("SELECT id FROM purchase_invoices")).toString();
        QCOMPARE(value(QStringLiteral("SELECT status FROM purchase_invoices")).toString(),
                 QStringLiteral("ordered"));
        // After saving, the detail pane shows the new invoice, and the receive steps act on it.
        QTRY_COMPARE(page->detail()->purchaseId(), id);

        // Receive 6 in two batches with different expiries, a bonus of 1 on the second.
        SignedInRoot::whenDialog<PurchaseReceiptDialog>([&](PurchaseReceiptDialog* receipt) {
            // The receipt starts with the whole open quantity of 10 in one batch row.
            QCOMPARE(receipt->field(0, 0, QStringLiteral("quantity"))->text(), QStringLiteral("10"));
            receipt->field(0, 0, QStringLiteral("quantity"))->setText(QStringLiteral("4"));
            receipt->field(0, 0, QStringLiteral("batchNumber"))->setText(QStringLiteral("AX-1"));
            receipt->field(0, 0, QStringLiteral("expiryDate"))->setText(QStringLiteral("06/2027"));
            receipt->split(0);
            QCOMPARE(receipt->field(0, 1, QStringLiteral("quantity"))->text(), QStringLiteral("6"));
            receipt->field(0, 1, QStringLiteral("quantity"))->setText(QStringLiteral("2"));
            receipt->field(0, 1, QStringLiteral("batchNumber"))->setText(QStringLiteral("AX-2"));
            // The expiry is typed as "12/27", unlike the first row's "06/2027"; the check below
            // shows it is stored as the last day of December 2027.
            receipt->field(0, 1, QStringLiteral("expiryDate"))->setText(QStringLiteral("12/27"));
            receipt->field(0, 1, QStringLiteral("bonus"))->setText(QStringLiteral("1"));
            // Only 4 + 2 = 6 of the 10 are received, so the first confirm stops to warn about the
            // 4 still open, and the second goes through.
            QVERIFY(!receipt->confirm()); // the warning first
            QVERIFY(receipt->messages()->text().contains(QStringLiteral("Part of this order stays open")));
            SignedInRoot::shootWidget(receipt, QStringLiteral("purchase-receipt"));
            QVERIFY(receipt->confirm());
        });
        // The activated signal is emitted directly with the index of "received", as if the user
        // had picked it; that choice opens the receipt dialog.
        page->detail()->statusBox()->activated(
            page->detail()->statusBox()->findData(QStringLiteral("received")));
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Receipt confirmed")));
        // Stock is 4 + 2 + the free bonus of 1 = 7.
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_item}).toDouble(),
                 7.0);
        QCOMPARE(value(QStringLiteral("SELECT expiry_date FROM item_batches WHERE batch_number = 'AX-2'"))
                     .toString(),
                 QStringLiteral("2027-12-31"));
        // A partly received purchase offers to receive the rest and no longer allows editing.
        QTRY_VERIFY(page->detail()->button(QStringLiteral("receiveRest"))->isVisible());
        QVERIFY(!page->detail()->button(QStringLiteral("editPurchase"))->isVisible());
        m_app->shoot(QStringLiteral("purchases-partly-received"));

        // 3 more arrive later in the second batch.
        SignedInRoot::whenDialog<PurchaseReceiptDialog>([&](PurchaseReceiptDialog* receipt) {
            // The open quantity is now 10 − 6 = 4.
            QCOMPARE(receipt->field(0, 0, QStringLiteral("quantity"))->text(), QStringLiteral("4"));
            // The rest starts in the line's own batch, with its expiry, so confirming as it stands adds to
            // that batch instead of making an undated one of the same number.
            QCOMPARE(receipt->field(0, 0, QStringLiteral("batchNumber"))->text(), QStringLiteral("AX-1"));
            QCOMPARE(receipt->field(0, 0, QStringLiteral("expiryDate"))->text(), QStringLiteral("06/2027"));
            receipt->field(0, 0, QStringLiteral("quantity"))->setText(QStringLiteral("3"));
            receipt->field(0, 0, QStringLiteral("batchNumber"))->setText(QStringLiteral("AX-2"));
            // The date is typed in the stored form, equal to AX-2's expiry, so the 3 units are
            // aimed at that existing batch.
            receipt->field(0, 0, QStringLiteral("expiryDate"))->setText(QStringLiteral("2027-12-31"));
            // One unit is still open, so this first confirm stops at the warning; its result is
            // ignored, and the second confirm must succeed.
            receipt->confirm();
            QVERIFY(receipt->confirm());
        });
        QTest::mouseClick(page->detail()->button(QStringLiteral("receiveRest")), Qt::LeftButton);
        // Stock rises from 7 to 10 with the 3 more received.
        QTRY_COMPARE(
            value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_item}).toDouble(),
            10.0);

        // Close the rest: the purchase is cut to the 9 received (the bonus is free).
        SignedInRoot::whenDialog<ui::widgets::ConfirmDialog>([&](ui::widgets::ConfirmDialog* confirm) {
            QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        });
        // The closeRest button opens a confirmation, which the handler above accepts.
        QTest::mouseClick(page->detail()->button(QStringLiteral("closeRest")), Qt::LeftButton);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("The rest of the order is closed.")));
        // The paid units received are 4 + 2 + 3 = 9, and 9 × 12.5 = 112.5. The bonus unit adds
        // nothing, and stock stays at 10.
        QCOMPARE(value(QStringLiteral("SELECT total FROM purchase_invoices")).toDouble(), 112.5);
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_item}).toDouble(),
                 10.0);
        // The supplier's balance is −112.5, the amount the shop now owes on this invoice.
        QCOMPARE(value(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {m_supplier})
                     .toDouble(),
                 -112.5);
        QTRY_COMPARE(page->totalCell()->value(), QStringLiteral("$112.50"));
        // With nothing left open, closing the rest is no longer offered.
        QTRY_VERIFY(!page->detail()->button(QStringLiteral("closeRest"))->isVisible());

        // Paying more than is due is stopped in the dialog; paying the due settles it.
        SignedInRoot::whenDialog<PurchasePaymentDialog>([&](PurchasePaymentDialog* payment) {
            // The amount starts at the balance due of 112.5. Typing 200 disables Save and names
            // that due amount in the problem label.
            QCOMPARE(payment->amountBox()->value(), 112.5);
            payment->amountBox()->setValue(200);
            QVERIFY(!payment->saveButton()->isEnabled());
            QCOMPARE(payment->problemLabel()->text(), QStringLiteral("Amount exceeds balance due ($112.50)"));
            payment->amountBox()->setValue(112.5);
            SignedInRoot::shootWidget(payment, QStringLiteral("purchase-payment"));
            QVERIFY(payment->save());
        });
        QTest::mouseClick(page->detail()->button(QStringLiteral("recordPayment")), Qt::LeftButton);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Payment recorded successfully")));
        // Paying the full due marks the invoice paid and brings the supplier's balance back to 0.
        QCOMPARE(value(QStringLiteral("SELECT status FROM purchase_invoices")).toString(),
                 QStringLiteral("paid"));
        QCOMPARE(value(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {m_supplier})
                     .toDouble(),
                 0.0);
        m_app->shoot(QStringLiteral("purchases-paid"));

        // Delete through the trash: everything is reversed.
        SignedInRoot::whenDialog<PurchaseDeleteDialog>([&](PurchaseDeleteDialog* dialog) {
            SignedInRoot::shootWidget(dialog, QStringLiteral("purchase-delete"));
            QVERIFY(dialog->confirm());
        });
        // Deleting undoes the stock received, down to 0, and leaves no cash transactions from the
        // payment.
        QTest::mouseClick(page->detail()->button(QStringLiteral("deletePurchase")), Qt::LeftButton);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Purchase invoice deleted successfully")));
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_item}).toDouble(),
                 0.0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM cash_transactions")).toInt(), 0);
    }

    void formChecksInOrderAndRefusesAChequeClearly()
    {
        // Opening the new-order route brings up the form without any click on the page.
        auto* page = m_app->open<PurchasesPage>(QStringLiteral("/purchase/orders/new"));
        QVERIFY(page);
        SignedInRoot::whenDialog<PurchaseFormDialog>([&](PurchaseFormDialog* form) {
            // Each save below is refused with exactly one message, in a fixed order: supplier,
            // then items, then the expiry date, then the bank account, then the cheque details.
            QVERIFY(!form->save(false));
            QCOMPARE(form->errorLabel()->text(), QStringLiteral("Please select a supplier"));
            QTest::keyClicks(form->supplierPicker(), QStringLiteral("Medline"));
            form->supplierPicker()->searchNow();
            QTest::keyClick(form->supplierPicker(), Qt::Key_Return);
            QVERIFY(!form->save(false));
            QCOMPARE(form->errorLabel()->text(),
                     QStringLiteral("Please add at least one item to the invoice"));
            // The lowercase "amox" finds "Amoxicillin 500mg".
            QTest::keyClicks(form->itemPicker(), QStringLiteral("amox"));
            form->itemPicker()->searchNow();
            QTest::keyClick(form->itemPicker(), Qt::Key_Return);
            form->paymentStatusBox()->setCurrentIndex(
                form->paymentStatusBox()->findData(QStringLiteral("paid")));
            // Paying now receives now: the batch columns appear for the tracked item.
            QVERIFY(!form->linesTable()->isColumnHidden(8));
            // Column 9 holds the expiry. Month 13 does not exist, so the save is refused.
            form->linesTable()->item(0, 9)->setText(QStringLiteral("13/2027"));
            QVERIFY(!form->save(false));
            QCOMPARE(form->errorLabel()->text(),
                     QStringLiteral("Read the date as month and year, for example 03/2028."));
            // A valid month and year, stored later as 2028-03-31, the last day of that month.
            form->linesTable()->item(0, 9)->setText(QStringLiteral("03/2028"));
            auto* mode = form->findChild<QComboBox*>(QStringLiteral("paymentMode"));
            mode->setCurrentIndex(mode->findData(QStringLiteral("bank")));
            // Paying by bank needs an account and paying by cheque needs its details; cash needs
            // neither, so the save after switching to cash succeeds.
            QVERIFY(!form->save(false));
            QCOMPARE(form->errorLabel()->text(), QStringLiteral("Please select a bank account"));
            mode->setCurrentIndex(mode->findData(QStringLiteral("cheque")));
            QVERIFY(!form->save(false));
            QCOMPARE(form->errorLabel()->text(), QStringLiteral("Please fill in all cheque details"));
            mode->setCurrentIndex(mode->findData(QStringLiteral("cash")));
            m_app->shoot(QStringLiteral("purchase-form-paid"));
            SignedInRoot::shootWidget(form, QStringLiteral("purchase-form-paid"));
            // The quantity was never changed, so the line's one unit is received at once: the
            // status is paid, one batch row holds the expiry, and stock is 1.
            QVERIFY(form->save(false));
        });
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Purchase invoice created successfully")));
        QCOMPARE(value(QStringLiteral("SELECT status FROM purchase_invoices")).toString(),
                 QStringLiteral("paid"));
        QCOMPARE(value(QStringLiteral("SELECT expiry_date FROM item_batches")).toString(),
                 QStringLiteral("2028-03-31"));
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_item}).toDouble(),
                 1.0);
    }

    // Typing part of a name opens the list of matching suppliers under the field, every name readable in a
    // row of its own, and a click on a row chooses that supplier (a mouse user needs no keyboard for it).
    void supplierMatchesShowTheirNamesAndAClickChoosesOne_data()
    {
        // "medl" matches this shop's two Medline suppliers. "wholesale" matches only the long
        // name, because "Medline Wholesale" belongs to another user_id.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("matches");
        QTest::newRow("two matches") << QStringLiteral("medl") << 2;
        QTest::newRow("a single match") << QStringLiteral("wholesale") << 1;
    }
    void supplierMatchesShowTheirNamesAndAClickChoosesOne()
    {
        QFETCH(QString, typed);
        QFETCH(int, matches);
        // Another business's supplier of the same words is never offered here.
        QVERIFY(adapter().write([](core::data::Executor& db) -> core::Status {
            // This row is written straight into another business's data, to prove the picker
            // filters by owner.
            const auto done = db.execute(
                QStringLiteral("INSERT INTO customers (id, user_id, name, type, phone, is_active) VALUES "
                               "('s2', 'other-business', 'Medline Wholesale', 'supplier', '0301-1', 1)"));
            return done ? core::Status() : core::Status(done.error());
        }));
        core::sales::NewParty party;
        // A very long name, used to test that the popup widens to show it whole.
        party.fields.name = QStringLiteral("Medline Surgical and Pharmaceutical Wholesale Distributors");
        party.fields.type = QStringLiteral("supplier");
        party.fields.phone = QStringLiteral("0301-5550000");
        const QString longName = *core::sales::createCustomer(adapter(), m_app->owner(), party);
        auto* page = m_app->open<PurchasesPage>(QStringLiteral("/purchase/orders/new"));
        QVERIFY(page);
        // Set only at the end of the handler, so the QTRY_VERIFY at the end fails whenever a check
        // inside returned early, instead of the test passing without checking.
        bool checked = false;
        SignedInRoot::whenDialog<PurchaseFormDialog>([&](PurchaseFormDialog* form) {
            // Closed however the checks end, so that a failed check does not leave the test waiting.
            const auto close = qScopeGuard([form] { form->done(QDialog::Rejected); });
            ui::widgets::PartyPicker* picker = form->supplierPicker();
            // The click gives the picker focus, so the typed keys reach it.
            QTest::mouseClick(picker, Qt::LeftButton);
            QTest::keyClicks(picker, typed);
            // No search is forced here; the test waits for the popup to open by itself from the
            // typing.
            QTRY_VERIFY(picker->popup() && picker->popup()->isVisible());
            QListWidget* popup = picker->popup();
            QCOMPARE(popup->count(), matches);
            // The popup is at least as wide as the field under it; on failure, its width is
            // printed.
            QVERIFY2(popup->width() >= picker->width(), qPrintable(QString::number(popup->width())));
            // Grabbed once, before the loop, so every row is checked against the same image.
            const QImage shot = popup->grab().toImage();
            const QStringList names{QStringLiteral("Medline Distributors"), party.fields.name};
            for (int row = 0; row < popup->count(); ++row) {
                QListWidgetItem* item = popup->item(row);
                // A row's text is the name, then a dot separator, then more; only the part before
                // the separator is compared.
                QVERIFY2(names.contains(item->text().section(QStringLiteral("  \u00b7  "), 0, 0)),
                         qPrintable(item->text()));
                const QRect rect = popup->visualItemRect(item);
                QVERIFY2(rect.height() > 10, qPrintable(QString::number(rect.height())));
                // The whole row shows inside the list, and the name fits across it.
                QVERIFY2(popup->viewport()->rect().contains(rect),
                         qPrintable(QStringLiteral("row %1 at %2,%3 %4x%5 in a %6x%7 list")
                                        .arg(row)
                                        .arg(rect.x())
                                        .arg(rect.y())
                                        .arg(rect.width())
                                        .arg(rect.height())
                                        .arg(popup->viewport()->width())
                                        .arg(popup->viewport()->height())));
                // The row is wider than the full text, so nothing is cut off.
                QVERIFY(rect.width() > popup->fontMetrics().horizontalAdvance(item->text()));
                // Something is drawn in the row: the name in a colour other than the row's background.
                const QRect drawn(popup->viewport()->mapTo(popup, rect.topLeft()), rect.size());
                // The background is sampled 2 pixels in from the row's right edge, at mid-height,
                // where no text is expected.
                const QColor background = shot.pixelColor(drawn.right() - 2, drawn.center().y());
                int inked = 0;
                // Only the left half of the row is scanned, where the name starts. More than 20
                // pixels unlike the background means text was drawn.
                for (int x = drawn.left(); x < drawn.left() + drawn.width() / 2; ++x) {
                    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
                        inked += shot.pixelColor(x, y) != background ? 1 : 0;
                }
                QVERIFY2(inked > 20, qPrintable(QString::number(inked)));
            }
            SignedInRoot::shootWidget(popup, QStringLiteral("purchase-supplier-matches"));
            QVERIFY(!popup->horizontalScrollBar()->isVisible());
            QVERIFY(!popup->verticalScrollBar()->isVisible());
            // The order of the rows is not fixed, so the long name's row is looked up. With a
            // single match it is row 0, and row 1 is never read.
            const int longRow = popup->item(0)->text().startsWith(names.at(1)) ? 0 : 1;
            QVERIFY(popup->item(longRow)->text().startsWith(names.at(1)));
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                              popup->visualItemRect(popup->item(longRow)).center());
            QTRY_VERIFY(!popup->isVisible());
            QCOMPARE(picker->current().value(u"id").toString(), longName);
            // Choosing a row puts just the name into the field, without the rest of the row's
            // text.
            QCOMPARE(picker->text(), names.at(1));
            checked = true;
        });
        QTRY_VERIFY(checked);
    }

    // Delete Purchase shows only to a member whose role holds documents.delete in the permission table;
    // asking for the dialog without it opens nothing and deletes nothing.
    void deleteShowsOnlyWithThePermission_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allowed");
        // Owner and manager may delete; staff and an unknown role may not.
        QTest::newRow("owner") << QStringLiteral("owner") << true;
        QTest::newRow("manager") << QStringLiteral("manager") << true;
        QTest::newRow("staff") << QStringLiteral("staff") << false;
        QTest::newRow("unknown role") << QStringLiteral("cashier") << false;
    }
    void deleteShowsOnlyWithThePermission()
    {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        core::purchases::PurchaseHeaderInput header;
        header.supplierId = m_supplier;
        header.date = QStringLiteral("2026-09-15");
        header.status = QStringLiteral("ordered");
        core::purchases::PurchaseLineInput line;
        line.itemId = m_item;
        line.itemName = QStringLiteral("Amoxicillin 500mg");
        line.quantity = 2;
        line.unitPrice = 12.5;
        // The order is created through the core calls, with no UI, so only the detail pane's
        // buttons are under test.
        const auto created = core::purchases::createOrder(
            adapter(), {{m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")}, QString()}, header,
            {line});
        QVERIFY2(created.ok(), qPrintable(created.error().message));

        // The member's role is changed on the organisation before the page opens, so the page
        // reads the new role.
        auto* organisation = m_app->root().organisation();
        core::identity::Member member = *organisation->member();
        member.role = role;
        organisation->setMember(member);
        // The permission table itself is checked against the expected row first, then the button.
        QCOMPARE(core::identity::hasPermission(member, QStringLiteral("documents.delete")), allowed);

        auto* page =
            m_app->open<PurchasesPage>(QStringLiteral("/purchase/invoices?invoiceId=") + created->id);
        QVERIFY(page);
        QTRY_COMPARE(page->detail()->purchaseId(), created->id);
        QPushButton* remove = page->detail()->button(QStringLiteral("deletePurchase"));
        // isVisibleTo compares with the detail pane rather than the screen. Edit stays visible for
        // every role.
        QCOMPARE(remove->isVisibleTo(page->detail()), allowed);
        QVERIFY(page->detail()->button(QStringLiteral("editPurchase"))->isVisibleTo(page->detail()));
        if (allowed)
            return;
        // Even asked for directly, no dialog opens; a dialog that did would be closed at once and noted.
        auto opened = std::make_shared<bool>(false);
        // The zero-delay timer runs at the next event processing: from processEvents below, or
        // from inside a modal dialog's event loop if one had opened.
        QTimer::singleShot(0, qApp, [opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                *opened = true;
                modal->close();
            }
        });
        // Emits the signal the hidden button would send, to show the page refuses it on its own.
        Q_EMIT page->detail()->deleteRequested();
        QCoreApplication::processEvents();
        QVERIFY(!*opened);
        // The invoice is still there: nothing was deleted.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM purchase_invoices")).toInt(), 1);
    }
};

QTEST_MAIN(TestPurchasesPage)
#include "tst_purchases_page.moc"

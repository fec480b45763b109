// The sale invoice screens as a shop owner meets them: the form's checks in their order, a whole sale
// typed by keyboard, the bill discount as an amount, the pharmacy's batch prompt for new lines only, and
// the detail's status menu and payment dialog; figures are checked against the database.

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/author_stamp.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/sales/customer_operations.h"
#include "core/sales/sale_invoices.h"
#include "loopback_printer.h"
#include "signed_in_root.h"
#include "ui/purchases/payment_fields.h"
#include "ui/sales/batch_prompt_dialog.h"
#include "ui/sales/invoice_detail.h"
#include "ui/sales/invoice_form.h"
#include "ui/sales/invoice_lines_table.h"
#include "ui/sales/invoice_list.h"
#include "ui/sales/invoice_payment_dialog.h"
#include "ui/sales/invoices_page.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/item_picker.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

using namespace ui::sales;

// Each test gets a fresh signed-in root from init, with the clock fixed, the customer Ravi
// Traders, the item Tea 250g and another business's invoice already stored. cleanup drops it all.
// So no data, theme or dialog outlives a test except what the tests restore themselves.
class TestInvoiceScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    // The Enter filter is installed on the whole application in initTestCase and must outlive
    // every test, so it is a member rather than a local. wholeSaleTypedByKeyboard relies on it to
    // turn Return on a focused button into a press.
    ui::shell::EnterKeyFilter m_enterKeys;
    // Id of the customer created in init for the signed-in business; the inactive and same-phone
    // checks in wholeSaleTypedByKeyboard update this row.
    QString m_customer;
    // Id of the Tea 250g item from init: sale price 10, opening stock 50, barcode 8900000000011.
    QString m_tea;

    core::data::Adapter& adapter() { return m_app->adapter(); }
    // Forwards to the root's single-value query; the tests read counts, statuses and figures
    // straight from the database with it.
    QVariant value(const QString& sql, const QJsonArray& params = {}) { return m_app->value(sql, params); }
    host::Row row(const QString& sql, const QJsonArray& params = {})
    {
        // Runs the query through the adapter and keeps only its first row.
        const auto rows = adapter().getAll(sql, params);
        // A failed query or an empty result both give an empty row, so a later field comparison
        // fails on an empty value instead of dereferencing nothing.
        return rows && !rows->isEmpty() ? rows->first() : host::Row();
    }
    host::Row customerRow()
    {
        // The customer as a stored row, in the shape the form's chooseCustomer takes when a test
        // skips the picker.
        return row(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {m_customer});
    }
    host::Row itemRow(const QString& id)
    {
        // The item as a stored row, handed to addItem as if it had been picked.
        return row(QStringLiteral("SELECT * FROM items WHERE id = ?"), {id});
    }

    // The item field and the lines table alone, as a till uses them: a chosen item becomes a line whose
    // quantity is brought into view.
    void buildTill(QWidget& window, ui::widgets::ItemPicker*& picker, InvoiceLinesTable*& table)
    {
        // The picker reads its price from the items' sale_price column and lives in `window`, so
        // both widgets go when the caller's window goes out of scope.
        picker =
            new ui::widgets::ItemPicker(adapter(), m_app->owner(), QStringLiteral("sale_price"), &window);
        // Emptied after every choice, so each scan's code is typed into a clear field and not
        // appended to the last one.
        picker->setEmptiesAfterChoice(true);
        LinesSetup setup;
        // Same day as the fixed clock in init, so expiry and date rules judge lines as of
        // 2026-09-15.
        setup.today = QDate(2026, 9, 15);
        setup.businessId = m_app->owner();
        table = new InvoiceLinesTable(adapter(), setup, &window);
        // Each chosen item becomes a new last line, and its quantity is then edited at index
        // lineCount() - 1. After the third scan, for example, the count is 3 and row 2 is edited.
        // That leaves focus in the table, so callers put focus back on the picker before the next
        // scan.
        connect(picker, &ui::widgets::ItemPicker::chosen, table, [table](const host::Row& item) {
            table->addItem(item, false);
            table->editQuantity(table->lineCount() - 1);
        });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(picker);
        layout->addWidget(table);
        // At 900x420 the 30 and 40 lines the tests scan overflow the table, which the scroll and
        // fresh-paint checks depend on.
        window.resize(900, 420);
        window.show();
    }

    QString createItem(const QString& name, const QString& barcode, double price, double stock)
    {
        // Creates the item as the owner; only name, barcode, sale price and opening stock are
        // given.
        const core::inventory::InventoryContext inventory{
            {m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")}, {}};
        return *core::inventory::createItem(adapter(), inventory,
                                            {{QStringLiteral("name"), name},
                                             {QStringLiteral("barcode"), barcode},
                                             {QStringLiteral("salePrice"), price},
                                             {QStringLiteral("openingStock"), stock}},
                                            false);
    }

    // The business type and stored profile of the signed-in business.
    void setProfile(const QString& type, const QString& profile)
    {
        // Looks the settings row up by owner and either updates it or inserts one with id cs1 and
        // name Shop, all inside one adapter write.
        const QString owner = m_app->owner();
        QVERIFY(adapter().write([&](core::data::Executor& db) -> core::Status {
            const auto exists =
                db.get(QStringLiteral("SELECT id FROM company_settings WHERE user_id = ?"), {owner});
            // `!exists` is a failed query, while `*exists` below says whether a row was found. A
            // lookup error is returned as the write's status so the QVERIFY fails.
            if (!exists)
                return exists.error();
            const auto done =
                *exists ? db.execute(QStringLiteral("UPDATE company_settings SET business_type = ?, "
                                                    "profile_settings = ? WHERE user_id = ?"),
                                     {type, profile, owner})
                        : db.execute(QStringLiteral(
                                         "INSERT INTO company_settings (id, user_id, name, business_type, "
                                         "profile_settings) VALUES ('cs1', ?, 'Shop', ?, ?)"),
                                     {owner, type, profile});
            // A failed update or insert likewise ends the write with its error.
            return done ? core::Status() : core::Status(done.error());
        }));
        // Gives queued events a turn after the write, before the caller opens a page.
        QApplication::processEvents();
    }

    // An unpaid invoice of the signed-in business for the customer: `quantity` teas at 10.00.
    QString createInvoice(const QString& number, double quantity)
    {
        // No tax, discount or payment is set, so the invoice is unpaid and its total is quantity ×
        // 10. Quantity 2 gives the 20.00 due that the payment test expects.
        core::sales::SaleContext sale{{m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")}};
        core::sales::SaleInvoiceInput input;
        input.invoiceNumber = number;
        input.customerId = m_customer;
        input.date = QStringLiteral("2026-09-15");
        core::sales::SaleLineInput line;
        line.itemId = m_tea;
        line.quantity = quantity;
        line.unitPrice = 10;
        input.lines << line;
        const auto id = core::sales::createInvoice(adapter(), sale, input);
        // An empty id when creation fails, so a later comparison against the opened detail's id
        // fails.
        return id ? *id : QString();
    }

    // How many pixels of what the window holds on screen differ from painting the window afresh (both
    // pictures are saved to the temporary folder when some do).
    static int pixelsUnlikeAFreshPaint(QWidget* window)
    {
        // The window's on-screen contents as the platform holds them, set against a full fresh
        // render from grab(). Both are converted to RGB32 so pixels compare as plain 32-bit words.
        const QImage shown =
            window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // -1 marks a size mismatch; callers compare with 0, so it fails like any difference.
        if (shown.size() != fresh.size())
            return -1;
        int differing = 0;
        // Counts each pixel whose word differs, scan line by scan line; one wrongly moved row
        // shows as many pixels.
        for (int y = 0; y < shown.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                differing += a[x] != b[x];
        }
        // Both pictures go to the system temporary folder under fixed names, so each failure
        // overwrites the last one's.
        if (differing != 0) {
            shown.save(QDir::temp().filePath(QStringLiteral("lines-shown.png")));
            fresh.save(QDir::temp().filePath(QStringLiteral("lines-fresh.png")));
        }
        return differing;
    }

    // Opens the invoices list, or whatever route is given, such as one with ?invoiceId= to open a
    // detail.
    InvoicesPage* openPage(const QString& path = QStringLiteral("/sale/invoices"))
    {
        return m_app->open<InvoicesPage>(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The default theme; tests that switch to dark switch back the same way.
        ui::shell::applyTheme(*qApp);
        // Application-wide, so Enter reaches the filter whichever widget or dialog has focus.
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        // Fixed at 2026-09-15 09:00 UTC. An expiry of 08/2026 (through 2026-08-31) has therefore
        // passed, while 03/2028 has not.
        core::Clock::fix(QDateTime(QDate(2026, 9, 15), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        // Started at the root's default size; no test here depends on a screen size.
        QVERIFY(m_app->start());
        core::sales::NewParty party;
        party.fields.name = QStringLiteral("Ravi Traders");
        party.fields.type = QStringLiteral("customer");
        party.fields.phone = QStringLiteral("0300-1112233");
        // The phone 0300-1112233 is what the keyboard test finds by typing 1112.
        m_customer = *core::sales::createCustomer(adapter(), m_app->owner(), party);
        m_tea = createItem(QStringLiteral("Tea 250g"), QStringLiteral("8900000000011"), 10, 50);
        // A second business with an invoice for a party of the same name: never listed or counted here.
        QVERIFY(adapter().write([](core::data::Executor& db) -> core::Status {
            // Another business's invoice: same customer name, total 500, unpaid. If any list or
            // total leaked it, the keyboard test would see 2 invoices and $530.00 instead of 1 and
            // $30.00.
            const auto done = db.execute(QStringLiteral(
                "INSERT INTO sale_invoices (id, invoice_number, customer_id, customer_name, date, status, "
                "subtotal, "
                "total, amount_paid, amount_due, user_id, created_at) VALUES ('other-inv', 'INV-9999', 'c2', "
                "'Ravi Traders', '2026-09-14', 'unpaid', 500, 500, 0, 500, 'other-business', "
                "'2026-09-14T08:00:00.000Z')"));
            return done ? core::Status() : core::Status(done.error());
        }));
    }
    void cleanup()
    {
        // The root goes before the clock is reset, so teardown still runs under the fixed time.
        m_app.reset();
        core::Clock::reset();
    }

    // Each attempt fixes the previous problem and makes the next one, so `seen` records which
    // check fires first at each step. One tea at 10 with quantity 2 makes a total of 20
    // throughout.
    void checksStopAtTheFirstProblemInOrder()
    {
        auto* page = openPage();
        QVERIFY(page);
        QStringList seen;
        SignedInRoot::whenDialog<InvoiceForm>([&](InvoiceForm* form) {
            auto attempt = [&] {
                // A refused save leaves its reason in the form's error label; a successful one is
                // recorded as "saved".
                const bool saved = form->save();
                seen << (saved ? QStringLiteral("saved") : form->errorLabel()->text());
            };
            attempt(); // no customer
            form->chooseCustomer(customerRow());
            attempt(); // no lines
            form->addItem(itemRow(m_tea));
            // A quantity of 0 makes the line invalid, the third check.
            form->linesTable()->item(0, InvoiceLinesTable::Qty)->setText(QStringLiteral("0"));
            attempt(); // invalid line
            form->linesTable()->item(0, InvoiceLinesTable::Qty)->setText(QStringLiteral("2"));
            // Month 13 cannot be read as a month and year.
            form->linesTable()->item(0, InvoiceLinesTable::Expiry)->setText(QStringLiteral("13/2028"));
            attempt(); // unreadable expiry
            form->linesTable()->item(0, InvoiceLinesTable::Expiry)->setText(QStringLiteral("08/2026"));
            attempt(); // expiry passed
            form->linesTable()->item(0, InvoiceLinesTable::Expiry)->setText(QStringLiteral("03/2028"));
            // Paid by bank with no account chosen: the bank-account check.
            form->paymentStatusBox()->setCurrentIndex(
                form->paymentStatusBox()->findData(QStringLiteral("paid")));
            auto* mode = form->paymentFields()->modeBox();
            mode->setCurrentIndex(mode->findData(QStringLiteral("bank")));
            // Money comes in: the account is the one deposited to.
            auto* rows = qobject_cast<QFormLayout*>(form->paymentFields()->layout());
            QVERIFY(rows);
            auto* accountLabel = qobject_cast<QLabel*>(
                rows->labelForField(form->paymentFields()->accountBox()->parentWidget()));
            QVERIFY(accountLabel);
            QCOMPARE(accountLabel->text(), QStringLiteral("Deposit To Account"));
            attempt(); // bank without account
            // Cheque with none of its details filled in.
            mode->setCurrentIndex(mode->findData(QStringLiteral("cheque")));
            attempt(); // cheque without details
            mode->setCurrentIndex(mode->findData(QStringLiteral("cash")));
            form->paymentStatusBox()->setCurrentIndex(
                form->paymentStatusBox()->findData(QStringLiteral("partial")));
            // One cent over the total of 20.00; the message quotes the balance as $20.00.
            form->findChild<QDoubleSpinBox*>(QStringLiteral("amountPaid"))->setValue(20.01);
            attempt(); // more than the total of 20
            // Back to paid with cash, which passes every check, so the screenshot and the last
            // attempt show a savable form.
            form->paymentStatusBox()->setCurrentIndex(
                form->paymentStatusBox()->findData(QStringLiteral("paid")));
            SignedInRoot::shootWidget(form, QStringLiteral("invoice-form-light"));
            attempt();
        });
        // The checks on `seen` follow this call, so the dialog callback registered above has run
        // by the time it returns.
        page->openForm(false);
        QCOMPARE(seen, QStringList(
                           {QStringLiteral("Please select a customer"),
                            QStringLiteral("Please add at least one item to the invoice"),
                            QStringLiteral("Please fix invalid items before creating invoice"),
                            QStringLiteral("Read the expiry date as month and year, for example 03/2028."),
                            QStringLiteral("This expiry has passed"),
                            QStringLiteral("Please select a bank account"),
                            QStringLiteral("Please fill in all cheque details"),
                            QStringLiteral("Amount exceeds balance due ($20.00)"), QStringLiteral("saved")}));
        // Only the last attempt wrote anything: one paid invoice with its payment, stock down by 2.
        QCOMPARE(
            value(QStringLiteral("SELECT COUNT(*) FROM sale_invoices WHERE user_id = ?"), {m_app->owner()})
                .toInt(),
            1);
        const host::Row saved =
            row(QStringLiteral("SELECT * FROM sale_invoices WHERE user_id = ?"), {m_app->owner()});
        QCOMPARE(saved.value(u"status").toString(), QStringLiteral("paid"));
        QCOMPARE(saved.value(u"total").toDouble(), 20.0);
        // A month and year is stored as that month's last day: 03/2028 becomes 2028-03-31.
        QCOMPARE(value(QStringLiteral("SELECT expiry_date FROM sale_invoice_items")).toString(),
                 QStringLiteral("2028-03-31"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM payment_ins WHERE invoice_id = ?"),
                       {saved.value(u"id").toString()})
                     .toInt(),
                 1);
        // Opening stock 50 less the 2 sold.
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_tea}).toDouble(),
                 48.0);
        QVERIFY(m_app->toasted(QStringLiteral("Invoice created successfully")));
    }

    void wholeSaleTypedByKeyboard()
    {
        // The sale form offers inactive customers too, never another business's party with the same phone.
        QVERIFY(adapter().write([this](core::data::Executor& db) -> core::Status {
            // Our customer is made inactive, and another business gets a customer with the same
            // name and phone.
            auto done =
                db.execute(QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = ?"), {m_customer});
            // The insert runs only if the update succeeded; the first error becomes the write's
            // status.
            if (done)
                done = db.execute(QStringLiteral(
                    "INSERT INTO customers (id, user_id, name, type, phone, is_active) VALUES ('c2', "
                    "'other-business', 'Ravi Traders', 'customer', '0300-1112233', 1)"));
            return done ? core::Status() : core::Status(done.error());
        }));
        auto* page = openPage();
        QVERIFY(page);
        m_app->shoot(QStringLiteral("invoices-empty"));
        bool typed = false;
        SignedInRoot::whenDialog<InvoiceForm>([&](InvoiceForm* form) {
            // Made active so key clicks reach the focus widget; the form opens with focus on the
            // customer field.
            QApplication::setActiveWindow(form);
            QCOMPARE(form->focusWidget(), form->customerPicker());
            QTest::keyClicks(form->customerPicker(), QStringLiteral("1112"));
            // "1112" is part of our customer's phone. Exactly one match proves an inactive
            // customer is offered and the other business's c2 is not.
            QTest::keyClick(form->customerPicker(), Qt::Key_Down); // the matches, at once
            QVERIFY(form->customerPicker()->popup());
            QCOMPARE(form->customerPicker()->popup()->count(), 1);
            // Return takes the match and moves focus to the item field.
            QTest::keyClick(form->customerPicker(), Qt::Key_Return);
            QCOMPARE(form->customerPicker()->current().value(u"id").toString(), m_customer);
            QCOMPARE(form->focusWidget(), form->itemPicker());
            // A keyboard-wedge scanner: the code, then Enter.
            QTest::keyClicks(form->itemPicker(), QStringLiteral("8900000000011"));
            // The scanned barcode plus Return adds one tea line and moves focus into the lines
            // table.
            QTest::keyClick(form->itemPicker(), Qt::Key_Return);
            QCOMPARE(form->linesTable()->lineCount(), 1);
            QCOMPARE(form->focusWidget(), form->linesTable());
            // Typing 3 on the table opens the quantity with "3", Return commits it, and focus goes
            // back to the item field. The total is then 3 × 10 = $30.00.
            QTest::keyClick(form->linesTable(), Qt::Key_3); // opens the quantity with what is typed
            QTest::keyClick(form->focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(form->focusWidget(), form->itemPicker());
            QCOMPARE(form->linesTable()->lines().first().input.quantity, 3.0);
            QCOMPARE(form->totalLabel()->text(), QStringLiteral("$30.00"));
            SignedInRoot::shootWidget(form, QStringLiteral("invoice-form-keyboard"));
            typed = true;
            // Ctrl+Return from the item field saves; the success toast awaited below confirms it.
            QTest::keyClick(form->itemPicker(), Qt::Key_Return, Qt::ControlModifier);
        });
        // Enter on the focused "New Invoice" presses it as Space would (the application's Enter filter).
        page->newButton()->setFocus();
        QTest::keyClick(page->newButton(), Qt::Key_Return);
        QTRY_VERIFY(typed);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Invoice created successfully")));
        const host::Row saved =
            row(QStringLiteral("SELECT * FROM sale_invoices WHERE user_id = ?"), {m_app->owner()});
        QCOMPARE(saved.value(u"customer_name").toString(), QStringLiteral("Ravi Traders"));
        QCOMPARE(saved.value(u"total").toDouble(), 30.0);
        // No payment was entered, so the invoice is unpaid and the customer's balance grows by its
        // 30.00.
        QCOMPARE(saved.value(u"status").toString(), QStringLiteral("unpaid"));
        QCOMPARE(value(QStringLiteral("SELECT quantity FROM sale_invoice_items WHERE invoice_id = ?"),
                       {saved.value(u"id").toString()})
                     .toDouble(),
                 3.0);
        QCOMPARE(value(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {m_customer})
                     .toDouble(),
                 30.0);
        // The list holds this business's invoice only; the totals likewise.
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        // Singular wording for one invoice; the other business's INV-9999 is not counted.
        QCOMPARE(page->countLabel()->text(), QStringLiteral("1 invoice"));
        QTRY_COMPARE(page->revenueCell()->value(), QStringLiteral("$30.00"));
        QCOMPARE(page->unpaidCell()->value(), QStringLiteral("$30.00"));
        QTRY_COMPARE(page->detail()->invoiceId(), saved.value(u"id").toString());
        m_app->shoot(QStringLiteral("invoices-detail"));
    }

    void scannedLinesOnScreenAreWhatAFullPaintShows()
    {
        // The lines table paints only what a scan changed (the new row, the frame when focus moves) and
        // scrolls the rest as pixels. What the window holds after many scans must be what painting the
        // whole form afresh gives: a row left unpainted or moved wrongly shows as a difference.
        QStringList codes;
        // 24 items with codes of 13 characters, "77000000" plus a 5-digit index: i = 7 gives
        // 7700000000007. Item 3 has one unit in stock, so selling it raises the last-units warning
        // checked below.
        for (int i = 0; i < 24; ++i) {
            const QString code = QStringLiteral("77000000%1").arg(i, 5, 10, QLatin1Char('0'));
            createItem(QStringLiteral("Item %1").arg(i), code, 5 + i, i == 3 ? 1 : 40);
            codes << code;
        }
        auto* page = openPage();
        QVERIFY(page);
        QApplication::setCursorFlashTime(0); // the text cursor shows steadily in both pictures
        bool checked = false;
        SignedInRoot::whenDialog<InvoiceForm>([&](InvoiceForm* form) {
            QApplication::setActiveWindow(form);
            form->resize(1000, 640);
            int lines = 0;
            for (int i = 0; i < codes.size(); ++i) {
                QTest::keyClicks(form->itemPicker(), codes.at(i));
                QTest::keyClick(form->itemPicker(), Qt::Key_Return);
                QCOMPARE(form->linesTable()->lineCount(), ++lines);
                // After the eleventh scan the line at index 4 goes. `lines` drops with it, so the
                // count check stays in step, and the rows below shift up.
                if (i == 10) {
                    form->linesTable()->removeLine(4); // a line taken out in the middle, then more scans
                    --lines;
                }
                QCoreApplication::processEvents();
                // Return commits the quantity edit the scan opened; focus must be back on the item
                // field before the next code is typed.
                QTest::keyClick(form->focusWidget(), Qt::Key_Return); // back to the item field
                QTRY_COMPARE(form->focusWidget(), form->itemPicker());
            }
            // 24 scans less the one removal.
            QCOMPARE(form->linesTable()->lineCount(), codes.size() - 1);
            // The last-units warning of item 3 is painted under its name.
            QVERIFY(form->linesTable()->lineMessage(3).contains(QStringLiteral("Item 3")));
            // Lets pending paints land before the on-screen contents are grabbed.
            QTest::qWait(50);
            QCoreApplication::processEvents();
            QCOMPARE(pixelsUnlikeAFreshPaint(form), 0);
            SignedInRoot::shootWidget(form, QStringLiteral("invoice-form-many-lines"));
            ui::shell::applyTheme(*qApp, ui::shell::Theme::Dark);
            SignedInRoot::shootWidget(form, QStringLiteral("invoice-form-many-lines-dark"));
            ui::shell::applyTheme(*qApp);
            // Brings row 3, with its warning, into view for the screenshot.
            form->linesTable()->scrollToItem(form->linesTable()->item(3, InvoiceLinesTable::Item));
            SignedInRoot::shootWidget(form, QStringLiteral("invoice-form-line-warning"));
            checked = true;
            form->done(QDialog::Rejected); // without the unsaved-changes question
        });
        page->newButton()->setFocus();
        // The form runs inside this key press; the dialog callback has finished when it returns,
        // so `checked` is read without waiting.
        QTest::keyClick(page->newButton(), Qt::Key_Space);
        QVERIFY(checked);
    }

    void linesTableAloneShowsWhatItHolds()
    {
        // The lines table on its own, as a till uses it: each scan appends a row that alone is painted and
        // scrolls the rest; lines are removed in the middle and at the end between scans.
        QStringList codes;
        // 30 items with codes "66000000" plus a 5-digit index, prices 3 to 32, stock 25 each.
        for (int i = 0; i < 30; ++i) {
            const QString code = QStringLiteral("66000000%1").arg(i, 5, 10, QLatin1Char('0'));
            createItem(QStringLiteral("Line item %1").arg(i), code, 3 + i, 25);
            codes << code;
        }
        QApplication::setCursorFlashTime(0);
        QWidget window;
        ui::widgets::ItemPicker* picker = nullptr;
        InvoiceLinesTable* table = nullptr;
        buildTill(window, picker, table);
        // The window must be exposed before grabWindow can read what it holds on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < codes.size(); ++i) {
            // Focus goes back to the picker each time, because the chosen handler moved it into
            // the new line's quantity.
            picker->setFocus();
            QTest::keyClicks(picker, codes.at(i));
            QTest::keyClick(picker, Qt::Key_Return);
            // The scan with i = 12 is followed by removing the middle line at index 5, and the one
            // with i = 20 by removing the last line.
            if (i == 12)
                table->removeLine(5);
            if (i == 20)
                table->removeLine(table->lineCount() - 1);
            QTest::qWait(20);
            // Compared every seventh scan, at i = 6, 13, 20 and 27, and once more after the loop.
            if (i % 7 == 6)
                QCOMPARE(pixelsUnlikeAFreshPaint(&window), 0);
        }
        // 30 scans less the two removals.
        QCOMPARE(table->lineCount(), codes.size() - 2);
        QTest::qWait(20);
        QCOMPARE(pixelsUnlikeAFreshPaint(&window), 0);
        SignedInRoot::shootWidget(&window, QStringLiteral("invoice-lines-light"));
        // The dark theme restyles the table; scans after it paint as before.
        ui::shell::applyTheme(*qApp, ui::shell::Theme::Dark);
        QTest::qWait(20);
        picker->setFocus();
        QTest::keyClicks(picker, codes.first());
        QTest::keyClick(picker, Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(pixelsUnlikeAFreshPaint(&window), 0);
        SignedInRoot::shootWidget(&window, QStringLiteral("invoice-lines-dark"));
        ui::shell::applyTheme(*qApp);
    }

    void linesScrollBarIsGrippedWhereItIsDrawn_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void linesScrollBarIsGrippedWhereItIsDrawn()
    {
        // The lines' scroll bar draws itself; where it draws the handle must be where a press grips it, and
        // the handle must stand out from its track in either theme.
        QFETCH(bool, dark);
        // Each data row runs the whole check in one theme.
        ui::shell::applyTheme(*qApp, dark ? ui::shell::Theme::Dark : ui::shell::Theme::Light);
        // The default theme comes back when the test ends, including when a failed check returns
        // early.
        const auto lightAgain = qScopeGuard([] { ui::shell::applyTheme(*qApp); });
        // 40 items with 12-character codes, "5500000" plus a 5-digit index, all scanned below.
        for (int i = 0; i < 40; ++i)
            createItem(QStringLiteral("Bar item %1").arg(i),
                       QStringLiteral("5500000%1").arg(i, 5, 10, QLatin1Char('0')), 2 + i, 10);
        QWidget window;
        ui::widgets::ItemPicker* picker = nullptr;
        InvoiceLinesTable* table = nullptr;
        buildTill(window, picker, table);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < 40; ++i) {
            picker->setFocus();
            QTest::keyClicks(picker, QStringLiteral("5500000%1").arg(i, 5, 10, QLatin1Char('0')));
            QTest::keyClick(picker, Qt::Key_Return);
        }
        QCOMPARE(table->lineCount(), 40);
        // Ends the quantity edit the last scan opened.
        table->commitEditing();
        QScrollBar* bar = table->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        // The window is made active before the pointer moves, so the bar receives hover state when
        // the pointer reaches it.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The pointer off the bar. Moves go through the window, as the platform's do, so hover events follow.
        QTest::mouseMove(window.windowHandle(),
                         table->viewport()->mapTo(&window, table->viewport()->rect().center()));
        QCOMPARE(bar->value(), bar->maximum()); // the last line is in view

        // The handle as painted: the rows down the bar's middle whose colour is not the track's.
        const auto paintedHandle = [bar] {
            // The bar as it paints itself now, read down its middle column.
            const QImage image = bar->grab().toImage();
            const int x = image.width() / 2;
            const QRgb track = image.pixel(x, 0); // the style sheet keeps a margin of track at either end
            // top and bottom stay -1 when no pixel differs from the track, which the "no handle
            // drawn" check catches.
            int top = -1, bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != track) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
            return std::pair{top, bottom};
        };
        // The option is filled from the bar's own range, position and steps. subControlRect then
        // gives the slider rectangle that the style uses to decide where a press grips.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.upsideDown = false;
        option.subControls = QStyle::SC_All;
        const QRect grip =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const auto [top, bottom] = paintedHandle();
        QVERIFY2(top >= 0, "no handle drawn");
        // Painted and gripped edges may differ by at most one pixel at either end.
        QVERIFY2(qAbs(top - grip.top()) <= 1 && qAbs(bottom - grip.bottom()) <= 1,
                 qPrintable(QStringLiteral("drawn %1-%2, grips %3-%4")
                                .arg(top)
                                .arg(bottom)
                                .arg(grip.top())
                                .arg(grip.bottom())));
        const QImage image = bar->grab().toImage();
        const QColor handle = image.pixelColor(image.width() / 2, (top + bottom) / 2);
        const QColor track = image.pixelColor(image.width() / 2, 0);
        // The handle's lightness must differ from the track's by at least 24.
        QVERIFY2(qAbs(handle.lightness() - track.lightness()) >= 24,
                 qPrintable(QStringLiteral("handle %1 on track %2").arg(handle.name(), track.name())));

        // The pointer over the handle strengthens it.
        const QPoint middle(image.width() / 2, (top + bottom) / 2);
        QTest::mouseMove(window.windowHandle(), bar->mapTo(&window, middle));
        // Hover changes the handle's colour at its middle; it is compared with the colour grabbed
        // before the pointer arrived.
        QTRY_VERIFY(bar->grab().toImage().pixelColor(middle) != handle);

        // Dragging the drawn handle up scrolls the lines back; a press on the track above it pages.
        QTest::mousePress(bar, Qt::LeftButton, {}, middle);
        QVERIFY(bar->isSliderDown());
        // The move is sent straight to the bar with the left button held, 40 pixels above the
        // press.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle - QPoint(0, 40)),
                         bar->mapToGlobal(QPointF(middle - QPoint(0, 40))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, middle - QPoint(0, 40));
        // The drag moved the bar off its maximum, and the first visible row is past row 0, so the
        // lines did not jump to the top.
        QVERIFY(bar->value() < bar->maximum());
        QVERIFY(table->rowAt(0) > 0);
        const int dragged = bar->value();
        const auto [topAfter, bottomAfter] = paintedHandle();
        // Both edges of the painted handle moved up with the drag.
        QVERIFY(topAfter < top && bottomAfter < bottom);
        // Halfway between the bar's top and the handle lies track, so this click pages up rather
        // than grabbing.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(image.width() / 2, topAfter / 2));
        QTRY_VERIFY(bar->value() < dragged);

        // Too narrow for the columns: the sideways bar is drawn the same way.
        window.resize(340, 420);
        // At 340 pixels wide the columns no longer fit, so a horizontal bar appears.
        QTRY_VERIFY(table->horizontalScrollBar()->isVisible());
        SignedInRoot::shootWidget(&window, dark ? QStringLiteral("invoice-lines-narrow-dark")
                                                : QStringLiteral("invoice-lines-narrow-light"));
    }

    void billDiscountAsAmountStoresThePercentage()
    {
        auto* page = openPage();
        SignedInRoot::whenDialog<InvoiceForm>([&](InvoiceForm* form) {
            form->chooseCustomer(customerRow());
            form->addItem(itemRow(m_tea));
            // A line added by mistake goes with a click on its remove mark, and the totals with it.
            form->addItem(itemRow(m_tea));
            QCOMPARE(form->linesTable()->lineCount(), 2);
            QCOMPARE(form->totalLabel()->text(), QStringLiteral("$20.00"));
            InvoiceLinesTable* table = form->linesTable();
            const QRect mark = table->visualItemRect(table->item(1, InvoiceLinesTable::Remove));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, mark.center());
            QCOMPARE(table->lineCount(), 1);
            QCOMPARE(form->totalLabel()->text(), QStringLiteral("$10.00"));
            form->linesTable()->item(0, InvoiceLinesTable::Qty)->setText(QStringLiteral("2"));
            form->discountKindBox()->setCurrentIndex(1); // the bill discount as an amount
            // With the discount as an amount, 5 off a line of 2 × 10 = 20 is stored as 25 percent,
            // leaving 15.00.
            form->linesTable()->item(0, InvoiceLinesTable::Disc)->setText(QStringLiteral("5"));
            QCOMPARE(form->linesTable()->lines().first().input.discountPercent, 25.0);
            QCOMPARE(form->totalLabel()->text(), QStringLiteral("$15.00"));
            // The bill discount of 1.00 comes off the 15.00 line total: 14.00 is saved.
            form->discountBox()->setValue(1); // a bill discount of 1.00 on top
            QCOMPARE(form->totalLabel()->text(), QStringLiteral("$14.00"));
            QVERIFY(form->save());
        });
        page->openForm(false);
        QCOMPARE(value(QStringLiteral("SELECT discount_percent FROM sale_invoice_items")).toDouble(), 25.0);
        QCOMPARE(value(QStringLiteral("SELECT total FROM sale_invoices WHERE user_id = ?"), {m_app->owner()})
                     .toDouble(),
                 14.0);
    }

    void batchPromptAsksOnlyForLinesAddedDuringTheEdit()
    {
        // The pharmacy business type is what brings up the batch prompt.
        setProfile(QStringLiteral("pharmacy"), QStringLiteral("{}"));
        // The tea line is saved with no batch; the prompt must not ask about it again.
        const QString id = createInvoice(QStringLiteral("INV-0100"), 1); // a saved line without batch
        const QString syrup =
            createItem(QStringLiteral("Cough Syrup"), QStringLiteral("8900000000028"), 5, 20);
        auto* page = openPage(QStringLiteral("/sale/invoices?invoiceId=") + id);
        QTRY_COMPARE(page->detail()->invoiceId(), id);
        QStringList prompted;
        SignedInRoot::whenDialog<InvoiceForm>([&](InvoiceForm* form) {
            QCOMPARE(form->linesTable()->lineCount(), 1);
            form->addItem(itemRow(syrup));
            // Registered inside the form's callback, so it is waiting before save brings up the
            // prompt.
            SignedInRoot::whenDialog<BatchPromptDialog>([&](BatchPromptDialog* prompt) {
                // The prompt's item labels are the ones mentioning Qty; their first line is the
                // item name.
                for (QLabel* label : prompt->findChildren<QLabel*>()) {
                    if (label->text().contains(QStringLiteral("Qty")))
                        prompted << label->text().section(QLatin1Char('\n'), 0, 0);
                }
                QVERIFY(prompt->batchField(0));
                // One new line means only one batch field.
                QVERIFY(!prompt->batchField(1));
                prompt->batchField(0)->setText(QStringLiteral("CS-77"));
                prompt->expiryField(0)->setText(QStringLiteral("05/2027"));
                SignedInRoot::shootWidget(prompt, QStringLiteral("invoice-batch-prompt"));
                QTest::mouseClick(prompt->saveButton(), Qt::LeftButton);
            });
            QVERIFY(form->save());
        });
        // The callback's check of one line shows the form opens holding the saved invoice's line.
        page->openForm(true);
        QCOMPARE(prompted, QStringList{QStringLiteral("Cough Syrup")});
        QCOMPARE(
            row(QStringLiteral("SELECT batch_number, expiry_date FROM sale_invoice_items WHERE item_id = ?"),
                {syrup})
                .value(u"batch_number")
                .toString(),
            QStringLiteral("CS-77"));
        // 05/2027 is stored as 2027-05-31, that month's last day.
        QCOMPARE(
            value(QStringLiteral("SELECT expiry_date FROM sale_invoice_items WHERE item_id = ?"), {syrup})
                .toString(),
            QStringLiteral("2027-05-31"));
        // The tea line saved earlier keeps its empty batch.
        QCOMPARE(
            value(QStringLiteral("SELECT batch_number FROM sale_invoice_items WHERE item_id = ?"), {m_tea})
                .toString(),
            QString());
        QVERIFY(m_app->toasted(QStringLiteral("Invoice updated successfully")));
    }

    // The detail's Receipt button sends the invoice's paper receipt to this device's receipt printer.
    void receiptButtonPrintsOnTheReceiptPrinter()
    {
        // The test stops before making an invoice if the loopback printer is not ready.
        LoopbackPrinter printer(m_app->files().device());
        QVERIFY(printer.isReady());

        const QString id = createInvoice(QStringLiteral("INV-0300"), 2);
        auto* page = openPage(QStringLiteral("/sale/invoices?invoiceId=") + id);
        QTRY_COMPARE(page->detail()->record().value(u"id").toString(), id);
        QTest::mouseClick(page->detail()->button(QStringLiteral("printReceipt")), Qt::LeftButton);
        // Waits up to 5000 ms for the received bytes to carry the invoice number.
        QTRY_VERIFY_WITH_TIMEOUT(printer.received().contains("INV-0300"), 5000);
        // The data opens with ESC @, the ESC/POS initialise command.
        QVERIFY(printer.received().startsWith("\x1b@"));
    }

    void paidInTheMenuOpensThePaymentWhichRefusesMoreThanIsDue()
    {
        // Two teas at 10: 20.00 due, nothing paid.
        const QString id = createInvoice(QStringLiteral("INV-0200"), 2);
        auto* page = openPage(QStringLiteral("/sale/invoices?invoiceId=") + id);
        QTRY_COMPARE(page->detail()->record().value(u"id").toString(), id);
        QVERIFY(page->detail()->button(QStringLiteral("recordPayment"))->isVisibleTo(page->detail()));
        bool refused = false;
        SignedInRoot::whenDialog<InvoicePaymentDialog>([&](InvoicePaymentDialog* payment) {
            // The payment dialog offers the whole 20.00 due; 25 is refused with the save button
            // disabled, and save() also returns false.
            QCOMPARE(payment->amountBox()->value(), 20.0);
            payment->amountBox()->setValue(25);
            QVERIFY(!payment->saveButton()->isEnabled());
            QCOMPARE(payment->problemLabel()->text(), QStringLiteral("Amount exceeds balance due ($20.00)"));
            QVERIFY(!payment->save());
            refused = true;
            SignedInRoot::shootWidget(payment, QStringLiteral("invoice-payment-refused"));
            payment->done(QDialog::Rejected); // closed by the test, past the unsaved-edits question
        });
        QComboBox* menu = page->detail()->statusMenu();
        // The menu has five entries while the invoice is unpaid, and two once it is paid.
        QCOMPARE(menu->count(), 5);
        // Partial follows the payments: choosing it by hand is refused with the reason, nothing changes.
        menu->activated(menu->findData(QStringLiteral("partial")));
        QVERIFY(m_app->toasted(
            QStringLiteral("Paid, partial and unpaid follow the payments received: this invoice "
                           "is unpaid. Record or delete a payment to change it.")));
        QCOMPARE(value(QStringLiteral("SELECT status FROM sale_invoices WHERE id = ?"), {id}).toString(),
                 QStringLiteral("unpaid"));
        // Choosing paid opens the payment dialog above. It is rejected there, so the status stays
        // unpaid and no payment_ins row is written.
        menu->activated(menu->findData(QStringLiteral("paid")));
        QVERIFY(refused);
        QCOMPARE(value(QStringLiteral("SELECT status FROM sale_invoices WHERE id = ?"), {id}).toString(),
                 QStringLiteral("unpaid"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM payment_ins")).toInt(), 0);

        // Paying the amount due settles it; the menu then offers paid and returned only.
        SignedInRoot::whenDialog<InvoicePaymentDialog>(
            [&](InvoicePaymentDialog* payment) { QVERIFY(payment->save()); });
        QTest::mouseClick(page->detail()->button(QStringLiteral("recordPayment")), Qt::LeftButton);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Payment recorded successfully")));
        QCOMPARE(value(QStringLiteral("SELECT status FROM sale_invoices WHERE id = ?"), {id}).toString(),
                 QStringLiteral("paid"));
        QCOMPARE(value(QStringLiteral("SELECT amount_due FROM sale_invoices WHERE id = ?"), {id}).toDouble(),
                 0.0);
        QTRY_COMPARE(page->detail()->statusMenu()->count(), 2);
        QTRY_VERIFY(!page->detail()->activityEntries().isEmpty());
        m_app->shoot(QStringLiteral("invoices-paid"));
    }
};

// QTEST_MAIN creates the application and runs every private slot above in declaration order,
// calling init and cleanup around each test.
QTEST_MAIN(TestInvoiceScreens)
#include "tst_invoice_screens.moc"

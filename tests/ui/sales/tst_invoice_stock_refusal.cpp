// The sale form refuses goods that are not in stock as soon as the user saves, before the pharmacy's batch
// prompt asks about them: typed as a person types a sale, by keyboard, on new sales and on edits.

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/sales/customer_operations.h"
#include "core/sales/sale_invoices.h"
#include "signed_in_root.h"
#include "ui/sales/batch_prompt_dialog.h"
#include "ui/sales/invoice_detail.h"
#include "ui/sales/invoice_form.h"
#include "ui/sales/invoice_lines_table.h"
#include "ui/sales/invoices_page.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/item_picker.h"
#include "ui/widgets/party_picker.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <memory>

using namespace ui::sales;

class TestInvoiceStockRefusal : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    // Installed on the whole application once in initTestCase, so every key event the test sends
    // to any widget passes through it.
    ui::shell::EnterKeyFilter m_enterKeys;
    // Id of the customer that init creates for each test; the saved invoice of an edit row uses
    // it, and a new sale picks it by typing its name.
    QString m_customer;

    core::data::Adapter& adapter() { return m_app->adapter(); }
    QVariant value(const QString& sql, const QJsonArray& params = {}) { return m_app->value(sql, params); }

private Q_SLOTS:
    // Both act on qApp and not on a test's own app, so they are set once for the whole run.
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        // The clock is fixed before the app starts, to the same day the saved invoice carries, and
        // is reset only after the app is gone.
        core::Clock::fix(QDateTime(QDate(2026, 9, 15), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
        const QString owner = m_app->owner();
        // A pharmacy whose profile shows the batch number: the batch prompt asks about untracked lines.
        QVERIFY(adapter().write([&](core::data::Executor& db) -> core::Status {
            // Looks for the owner's settings row first, so the profile becomes a pharmacy whether
            // or not starting the app created one; an error ends the write and fails the QVERIFY.
            const auto exists =
                db.get(QStringLiteral("SELECT id FROM company_settings WHERE user_id = ?"), {owner});
            if (!exists)
                return exists.error();
            const auto done =
                *exists ? db.execute(QStringLiteral("UPDATE company_settings SET business_type = 'pharmacy', "
                                                    "profile_settings = '{}' WHERE user_id = ?"),
                                     {owner})
                        : db.execute(QStringLiteral("INSERT INTO company_settings (id, user_id, name, "
                                                    "business_type, profile_settings) VALUES ('cs1', ?, "
                                                    "'Shop', 'pharmacy', '{}')"),
                                     {owner});
            return done ? core::Status() : core::Status(done.error());
        }));
        QApplication::processEvents(); // the profile follows the write
        core::sales::NewParty party;
        party.fields.name = QStringLiteral("Ravi Traders");
        party.fields.type = QStringLiteral("customer");
        // The result is dereferenced unchecked, so a failed customer creation breaks every test
        // that follows.
        m_customer = *core::sales::createCustomer(adapter(), owner, party);
    }
    void cleanup()
    {
        // The app goes before the clock is released, so nothing in it runs against the real time.
        m_app.reset();
        core::Clock::reset();
    }

    // `stock` units of an item without batch tracking; when `saved` is above 0 an invoice already sold
    // that many of them (the stock shown is then stock - saved) and the form edits that invoice, typing
    // the line's new quantity; otherwise a new sale scans the item and types the quantity.
    void stockRefusalComesBeforeTheBatchPrompt_data()
    {
        // Each row's expectations are whether the batch prompt shows, the exact refusal text
        // (empty when the save succeeds) and the item's stock_quantity afterwards.
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("saved");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("prompted");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("stockAfter");
        // The stock figure is %1 and the typed quantity is %2, so more.arg(2).arg(5) gives
        // "Available: 2, Requested: 5".
        const QString more =
            QStringLiteral("Insufficient stock for \"Cough Syrup\". Available: %1, Requested: %2");
        // Five units asked of two: the save is refused before any prompt, and the stock stays at
        // 2.
        QTest::newRow("new sale of more than the stock")
            << 2.0 << 0.0 << "5" << false << more.arg(2).arg(5) << 2.0;
        // Two of two passes the stock check, so the prompt appears and is skipped, and the sale
        // takes the stock to 0.
        QTest::newRow("new sale of the whole stock") << 2.0 << 0.0 << "2" << true << QString() << 0.0;
        // An edit gives the invoice's own units back first; another business's lines never count.
        QTest::newRow("edit within the stock and the saved units")
            << 5.0 << 3.0 << "5" << false << QString() << 0.0;
        // Six exceeds the 5 available, so the refusal reports 5, and the stock stays at the 2 that
        // the saved invoice left.
        QTest::newRow("edit beyond them") << 5.0 << 3.0 << "6" << false << more.arg(5).arg(6) << 2.0;
    }
    void stockRefusalComesBeforeTheBatchPrompt()
    {
        QFETCH(double, stock);
        QFETCH(double, saved);
        QFETCH(QString, typed);
        QFETCH(bool, prompted);
        QFETCH(QString, refusal);
        QFETCH(double, stockAfter);
        const core::inventory::InventoryContext inventory{
            {m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")}, {}};
        // The opening stock is what the final stock_quantity check compares against when a save is
        // refused.
        const QString syrup =
            *core::inventory::createItem(adapter(), inventory,
                                         {{QStringLiteral("name"), QStringLiteral("Cough Syrup")},
                                          {QStringLiteral("barcode"), QStringLiteral("8900000000028")},
                                          {QStringLiteral("salePrice"), 5},
                                          {QStringLiteral("openingStock"), stock}},
                                         false);
        QString invoice;
        if (saved > 0) {
            core::sales::SaleInvoiceInput input;
            input.invoiceNumber = QStringLiteral("INV-0100");
            input.customerId = m_customer;
            input.date = QStringLiteral("2026-09-15");
            core::sales::SaleLineInput line;
            line.itemId = syrup;
            line.quantity = saved;
            line.unitPrice = 5;
            input.lines << line;
            // Saving this invoice takes `saved` units from the stock before the form ever opens.
            const auto created = core::sales::createInvoice(
                adapter(), {{m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")}}, input);
            QVERIFY2(created.ok(), qPrintable(created.error().message));
            invoice = *created;
            // A line on the same invoice and item, but under another user_id, with 100 units; if
            // it counted as given back, the "edit beyond them" row would see enough stock and
            // save.
            QVERIFY(adapter().write([&](core::data::Executor& db) -> core::Status {
                const auto done = db.execute(
                    QStringLiteral(
                        "INSERT INTO sale_invoice_items (id, user_id, invoice_id, item_id, item_name, "
                        "quantity, unit_price) VALUES ('other-line', 'other-business', ?, ?, "
                        "'Cough Syrup', 100, 5)"),
                    {invoice, syrup});
                return done ? core::Status() : core::Status(done.error());
            }));
        }
        // The count is taken before the form opens, so the end check can tell a new invoice from
        // an edit.
        const int invoicesBefore = value(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")).toInt();

        // Whatever batch prompt shows is noted and skipped, so that the save goes on as a user's would.
        bool promptShown = false;
        // The prompt is modal and holds the save inside its own event loop, so a timer polling
        // every 10 ms is what finds it and dismisses it.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto* prompt = qobject_cast<BatchPromptDialog*>(QApplication::activeModalWidget())) {
                promptShown = true;
                QTest::mouseClick(prompt->skipButton(), Qt::LeftButton);
            }
        });
        watch.start();

        // The invoiceId query opens the page on that invoice's detail; a new sale opens the plain
        // list.
        auto* page = m_app->open<InvoicesPage>(invoice.isEmpty()
                                                   ? QStringLiteral("/sale/invoices")
                                                   : QStringLiteral("/sale/invoices?invoiceId=") + invoice);
        QVERIFY(page);
        // openForm(true) edits the invoice in the detail, so the test waits until the detail has
        // loaded it.
        if (!invoice.isEmpty())
            QTRY_COMPARE(page->detail()->invoiceId(), invoice);
        QString shown;
        bool savedNow = false;
        // Registered before openForm, so the checks run once the form appears, and their results
        // leave through `shown` and `savedNow`.
        SignedInRoot::whenDialog<InvoiceForm>([&](InvoiceForm* form) {
            // Closed however the checks end, so that a failed check does not leave the test waiting.
            const auto close = qScopeGuard([form] {
                if (form->isVisible())
                    form->done(QDialog::Rejected);
            });
            // Key clicks go to the focused widget of the active window, so the form must be
            // active.
            QApplication::setActiveWindow(form);
            InvoiceLinesTable* table = form->linesTable();
            if (invoice.isEmpty()) {
                // Typing part of the name, then Down and Return, picks the customer from the
                // suggestions.
                QTest::keyClicks(form->customerPicker(), QStringLiteral("Ravi"));
                QTest::keyClick(form->customerPicker(), Qt::Key_Down);
                QTest::keyClick(form->customerPicker(), Qt::Key_Return);
                // Scanning the barcode and pressing Return adds the line and must move focus into
                // the table.
                QTest::keyClicks(form->itemPicker(), QStringLiteral("8900000000028"));
                QTest::keyClick(form->itemPicker(), Qt::Key_Return);
                QCOMPARE(form->focusWidget(), table);
            } else {
                // The form loads the saved invoice with its single line, and the Qty cell is made
                // current for typing.
                QCOMPARE(table->lineCount(), 1);
                table->setCurrentCell(0, InvoiceLinesTable::Qty);
                table->setFocus();
                QTRY_VERIFY(table->hasFocus());
            }
            QTest::keyClicks(table, typed); // opens the quantity with what is typed
            // Return commits the open editor, wherever focus moved to.
            QTest::keyClick(form->focusWidget(), Qt::Key_Return);
            // Waits until the line itself holds the typed quantity, so the save below checks the
            // new figure.
            QTRY_COMPARE(table->lines().first().input.quantity, typed.toDouble());
            // Ctrl+Return saves: success closes the form, while a refusal keeps it open with the
            // message in its error label.
            QTest::keyClick(form->focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            savedNow = !form->isVisible();
            shown = form->errorLabel()->text();
        });
        page->openForm(!invoice.isEmpty());
        // Either the form closed or an error showed; the order of the checks below matters for
        // neither outcome.
        QTRY_VERIFY(savedNow || !shown.isEmpty());
        QCOMPARE(promptShown, prompted);
        QCOMPARE(savedNow, refusal.isEmpty());
        if (!refusal.isEmpty())
            QCOMPARE(shown, refusal);
        // Only a successful new sale adds a row; an edit saves into the invoice that already
        // exists.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")).toInt(),
                 invoicesBefore + (refusal.isEmpty() && invoice.isEmpty() ? 1 : 0));
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {syrup}).toDouble(),
                 stockAfter);
    }
};

// Creates the application the widgets need and runs every slot, each data row as its own pass
// between init and cleanup.
QTEST_MAIN(TestInvoiceStockRefusal)
#include "tst_invoice_stock_refusal.moc"

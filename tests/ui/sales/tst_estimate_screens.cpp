// The estimate screens as a shop owner meets them: an estimate typed by keyboard for a walk-in customer,
// sent and accepted from the detail, converted (asking for a customer first) into an invoice that opens on
// the invoices page; the list shows nothing of a second business.
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/inventory/inventory_context.h"
#include "core/inventory/item_operations.h"
#include "core/sales/customer_operations.h"
#include "core/sales/estimates.h"
#include "loopback_printer.h"
#include "signed_in_root.h"
#include "ui/sales/estimate_detail.h"
#include "ui/sales/estimate_form.h"
#include "ui/sales/estimates_page.h"
#include "ui/sales/invoice_lines_table.h"
#include "ui/sales/invoices_page.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/shell/theme.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/item_picker.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace ui::sales;

// Each test gets a new signed-in app at 1366x768, one customer with a phone number, one item
// priced 10 with 50 in stock, and an estimate belonging to another user_id, all seeded in init.
class TestEstimateScreens : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    ui::shell::EnterKeyFilter m_enterKeys;
    // Ids filled by init: the customer the convert dialog must find and the item every estimate
    // line uses.
    QString m_customer;
    QString m_tea;

    // Forwarders to the shared app, so the tests read the same adapter and first-column queries
    // without the m_app prefix.
    core::data::Adapter& adapter() { return m_app->adapter(); }
    QVariant value(const QString& sql, const QJsonArray& params = {}) { return m_app->value(sql, params); }

    // Pictures of a window in both themes at 1366x768 and 800x600 when KORVANE_SHOTS names a folder.
    static void shoot(QWidget* window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (folder.isEmpty())
            return;
        // Kept so the window returns to its test size after the pictures; applyTheme with no theme
        // then puts back the default theme.
        const QSize before = window->size();
        for (auto theme : {ui::shell::Theme::Light, ui::shell::Theme::Dark}) {
            ui::shell::applyTheme(*qApp, theme);
            for (QSize size : {QSize(1366, 768), QSize(800, 600)}) {
                window->resize(size);
                QApplication::processEvents();
                // A short wait lets the layout settle at the new size before the grab.
                QTest::qWait(50);
                window->grab().save(
                    folder + QLatin1Char('/') + name + QLatin1Char('-') +
                    (theme == ui::shell::Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                    QLatin1Char('-') + QString::number(size.width()) + QStringLiteral(".png"));
            }
        }
        ui::shell::applyTheme(*qApp);
        window->resize(before);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }

    void init()
    {
        // Every validity check is measured from this day: a valid-until one day earlier is
        // expired, three days later counts as expiring soon.
        core::Clock::fix(QDateTime(QDate(2026, 9, 15), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        core::sales::NewParty party;
        party.fields.name = QStringLiteral("Ravi Traders");
        party.fields.type = QStringLiteral("customer");
        // The phone number is what the convert dialog later finds by typing part of it.
        party.fields.phone = QStringLiteral("0300-1112233");
        m_customer = *core::sales::createCustomer(adapter(), m_app->owner(), party);
        // Author is the owner's id with user "u" named Owner; the second part is left empty.
        const core::inventory::InventoryContext inventory{
            {m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")}, {}};
        // Sale price 10 and opening stock 50: an estimate for 3 gives the 30 total, and converting
        // it leaves 47 in stock.
        m_tea = *core::inventory::createItem(adapter(), inventory,
                                             {{QStringLiteral("name"), QStringLiteral("Tea 250g")},
                                              {QStringLiteral("barcode"), QStringLiteral("8900000000011")},
                                              {QStringLiteral("salePrice"), 10},
                                              {QStringLiteral("openingStock"), 50}},
                                             false);
        // A second business with an estimate for a party of the same name: never listed or counted here.
        QVERIFY(adapter().write([](core::data::Executor& db) -> core::Status {
            // Written through adapter().write with another user_id; a failed insert becomes an
            // error Status, so write returns failure and init's QVERIFY fails.
            const auto done = db.execute(QStringLiteral(
                "INSERT INTO estimates (id, estimate_number, customer_id, customer_name, date, valid_until, "
                "status, subtotal, total, user_id, created_at) VALUES ('other-est', 'EST-9999', 'c2', "
                "'Ravi Traders', '2026-09-14', '2026-10-14', 'sent', 500, 500, 'other-business', "
                "'2026-09-14T08:00:00.000Z')"));
            return done ? core::Status() : core::Status(done.error());
        }));
    }

    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    void typedSentAcceptedAndConverted()
    {
        auto* page = m_app->open<EstimatesPage>(QStringLiteral("/sale/estimates"));
        QVERIFY(page);
        // Empty even though the other business's estimate is in the table.
        QCOMPARE(page->emptyState()->title(), QStringLiteral("No estimates yet"));
        QCOMPARE(page->list()->listModel()->rowCount(), 0);
        shoot(&m_app->root(), QStringLiteral("estimates-empty"));

        bool typed = false;
        // Registered before the key press that opens the form, since the form is modal and the
        // callback has to run while it is shown.
        SignedInRoot::whenDialog<EstimateForm>([&](EstimateForm* form) {
            // Makes the form the active window so key events and focus checks act on it rather
            // than on the main window.
            QApplication::setActiveWindow(form);
            QCOMPARE(form->focusWidget(), form->customerPicker()); // left empty: a walk-in customer
            form->itemPicker()->setFocus();
            // Typing the barcode and pressing Return adds the tea as one line and moves focus into
            // the lines table.
            QTest::keyClicks(form->itemPicker(), QStringLiteral("8900000000011"));
            QTest::keyClick(form->itemPicker(), Qt::Key_Return);
            QCOMPARE(form->linesTable()->lineCount(), 1);
            QCOMPARE(form->focusWidget(), form->linesTable());
            // 3 replaces the quantity and Return sends focus back to the item picker for the next
            // item; 3 × 10 gives the $30.00 total.
            QTest::keyClick(form->linesTable(), Qt::Key_3);
            QTest::keyClick(form->focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(form->focusWidget(), form->itemPicker());
            QCOMPARE(form->totalLabel()->text(), QStringLiteral("$30.00"));
            // One month after the clock's day; 30 days later falls on the same date here, so this
            // check does not tell the two rules apart.
            QCOMPARE(form->validUntilField()->date(), QDate(2026, 10, 15));
            shoot(form, QStringLiteral("estimate-form"));
            typed = true;
            // Ctrl+Return saves from the item picker without leaving the keyboard.
            QTest::keyClick(form->itemPicker(), Qt::Key_Return, Qt::ControlModifier);
        });
        // Return on the focused New button opens the form, so the whole flow stays on the
        // keyboard.
        page->newButton()->setFocus();
        QTest::keyClick(page->newButton(), Qt::Key_Return);
        QTRY_VERIFY(typed);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Estimate created successfully")));
        // Filtered by user_id so the other business's row cannot answer.
        const QString id =
            value(QStringLiteral("SELECT id FROM estimates WHERE user_id = ?"), {m_app->owner()}).toString();
        QVERIFY(!id.isEmpty());
        // This business's numbering starts at EST-1001; the other business's EST-9999 does not
        // move it.
        QCOMPARE(value(QStringLiteral("SELECT estimate_number FROM estimates WHERE id = ?"), {id}).toString(),
                 QStringLiteral("EST-1001"));
        QCOMPARE(value(QStringLiteral("SELECT customer_name FROM estimates WHERE id = ?"), {id}).toString(),
                 QStringLiteral("Walk-in Customer"));
        // Still 50: saving an estimate does not touch stock.
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_tea}).toDouble(),
                 50.0);
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        QCOMPARE(page->countLabel()->text(), QStringLiteral("1 estimate"));

        // After saving, the page's detail is already showing the new estimate.
        EstimateDetail* detail = page->detail();
        QCOMPARE(detail->estimateId(), id);
        // A fresh estimate offers sending but not converting; each step below changes which
        // buttons are visible.
        QVERIFY(detail->sendButton()->isVisibleTo(detail));
        QVERIFY(!detail->convertButton()->isVisibleTo(detail));
        QTest::mouseClick(detail->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Estimate marked as sent")));
        QVERIFY(detail->acceptButton()->isVisibleTo(detail));
        QVERIFY(!detail->sendButton()->isVisibleTo(detail));
        QTest::mouseClick(detail->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Estimate marked as accepted")));
        QVERIFY(detail->convertButton()->isVisibleTo(detail));
        // Both cells read 30 because only this business's estimate counts; the other one's 500
        // would show here otherwise.
        QTRY_COMPARE(page->acceptedCell()->value(), QStringLiteral("$30.00"));
        QCOMPARE(page->totalCell()->value(), QStringLiteral("$30.00"));
        shoot(&m_app->root(), QStringLiteral("estimates-accepted"));

        // Converting a walk-in estimate asks for a customer first.
        bool asked = false;
        // Matches any QDialog, so the object name is checked to make sure it is the customer
        // chooser.
        SignedInRoot::whenDialog<QDialog>([&](QDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("chooseCustomerDialog"));
            auto* picker =
                dialog->findChild<ui::widgets::PartyPicker*>(QStringLiteral("convertCustomerPicker"));
            QVERIFY(picker);
            QApplication::setActiveWindow(dialog);
            picker->setFocus();
            // Part of the customer's phone number finds them; Down and Return pick the match into
            // the picker.
            QTest::keyClicks(picker, QStringLiteral("1112"));
            QTest::keyClick(picker, Qt::Key_Down);
            QTest::keyClick(picker, Qt::Key_Return);
            QCOMPARE(picker->current().value(u"id").toString(), m_customer);
            asked = true;
            // confirmAccept proceeds with the picked customer and the conversion runs.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmAccept")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(detail->convertButton(), Qt::LeftButton);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Estimate converted to invoice")));
        // After conversion the app moves to the invoices page on its own.
        QTRY_COMPARE(m_app->root().currentPath(), QStringLiteral("/sale/invoices"));
        QVERIFY(qobject_cast<InvoicesPage*>(m_app->root().currentPage()));
        QCOMPARE(value(QStringLiteral("SELECT status FROM estimates WHERE id = ?"), {id}).toString(),
                 QStringLiteral("converted"));
        // The estimate keeps the id of the invoice it became, which leads to the invoice rows
        // checked next.
        const QString invoice =
            value(QStringLiteral("SELECT converted_to_invoice_id FROM estimates WHERE id = ?"), {id})
                .toString();
        QCOMPARE(
            value(QStringLiteral("SELECT customer_id FROM sale_invoices WHERE id = ?"), {invoice}).toString(),
            m_customer);
        QCOMPARE(value(QStringLiteral("SELECT total FROM sale_invoices WHERE id = ?"), {invoice}).toDouble(),
                 30.0);
        // 50 - 3 = 47: stock moves only when the estimate becomes an invoice.
        QCOMPARE(value(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ?"), {m_tea}).toDouble(),
                 47.0);
        // The invoice's 30 now appears as the customer's balance.
        QCOMPARE(value(QStringLiteral("SELECT current_balance FROM customers WHERE id = ?"), {m_customer})
                     .toDouble(),
                 30.0);
    }

    // The detail's actions follow the status and the validity date (today is 2026-09-15): a draft past its
    // date still offers sending, a sent one past its date neither accepting nor rejecting, an accepted one
    // past its date converting; the list marks a sent one with three days left.
    void detailActionsFollowTheValidityDate_data()
    {
        // actions lists the names of the visible buttons, space-separated in the order send,
        // accept, reject, convert; listed is the text in column 1 of the list row.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("listed");
        QTest::newRow("draft past its date") << "draft"
                                             << "2026-09-14"
                                             << "send"
                                             << "Expired";
        // Past its date a sent estimate offers neither accepting nor rejecting, and the list says
        // Expired instead of Sent.
        QTest::newRow("sent past its date") << "sent"
                                            << "2026-09-14"
                                            << ""
                                            << "Expired";
        // Three days before the end of validity the list joins the status and the warning with a
        // middle dot.
        QTest::newRow("sent, 3 days left") << "sent"
                                           << "2026-09-18"
                                           << "accept reject"
                                           << "Sent  \u00b7  Expiring Soon";
        // Accepted stays Accepted in the list and can still be converted after its date.
        QTest::newRow("accepted past its date") << "accepted"
                                                << "2026-09-01"
                                                << "convert"
                                                << "Accepted";
        QTest::newRow("rejected") << "rejected"
                                  << "2026-12-31"
                                  << ""
                                  << "Rejected";
    }

    void detailActionsFollowTheValidityDate()
    {
        QFETCH(QString, status);
        QFETCH(QString, validUntil);
        QFETCH(QString, actions);
        QFETCH(QString, listed);
        // Created with the given status and valid-until date, for the customer, with one line of 2
        // × 10.
        core::sales::SaleContext sale;
        sale.author = {m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")};
        core::sales::EstimateInput input;
        input.estimateNumber = QStringLiteral("EST-0001");
        input.customerId = m_customer;
        input.date = QStringLiteral("2026-08-01");
        input.validUntil = validUntil;
        input.status = status;
        core::sales::SaleLineInput line;
        line.itemId = m_tea;
        line.quantity = 2;
        line.unitPrice = 10;
        input.lines = {line};
        const core::Result<QString> id = core::sales::createEstimate(adapter(), sale, input);
        QVERIFY(id);
        // The estimateId query parameter makes the page open this estimate in its detail directly.
        auto* page = m_app->open<EstimatesPage>(QStringLiteral("/sale/estimates?estimateId=") + *id);
        QVERIFY(page);
        EstimateDetail* detail = page->detail();
        QStringList shown;
        // Walked in the same order as the data strings, so the joined names compare directly with
        // the actions column.
        for (const auto& [name, button] :
             {std::pair{"send", detail->sendButton()}, std::pair{"accept", detail->acceptButton()},
              std::pair{"reject", detail->rejectButton()}, std::pair{"convert", detail->convertButton()}}) {
            if (button->isVisibleTo(detail))
                shown << QLatin1String(name);
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), actions);
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        // Column 1 of the list model holds the status text compared with listed.
        QCOMPARE(page->list()->model()->index(0, 1).data().toString(), listed);
    }

    // "Delete Estimate" (the owner holds documents.delete in the permission table) asks, then moves the
    // estimate with its lines into the trash.
    // "Print slip" sends the estimate slip to this device's receipt printer, never opening the drawer.
    void printSlipGoesToTheReceiptPrinter()
    {
        // Created before the slip is printed so the device's receipt-printer setting already
        // points at it.
        LoopbackPrinter printer(m_app->files().device());
        QVERIFY(printer.isReady());

        core::sales::SaleContext sale;
        sale.author = {m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")};
        core::sales::EstimateInput input;
        // No customer is set on this estimate.
        input.estimateNumber = QStringLiteral("EST-0042");
        input.date = QStringLiteral("2026-09-15");
        core::sales::SaleLineInput line;
        line.itemId = m_tea;
        line.quantity = 3;
        line.unitPrice = 10;
        input.lines = {line};
        const core::Result<QString> id = core::sales::createEstimate(adapter(), sale, input);
        QVERIFY(id);
        auto* page = m_app->open<EstimatesPage>(QStringLiteral("/sale/estimates?estimateId=") + *id);
        QVERIFY(page);
        auto* slip = page->detail()->findChild<QPushButton*>(QStringLiteral("printSlip"));
        QVERIFY(slip);
        QTest::mouseClick(slip, Qt::LeftButton);
        // The bytes arrive through the event loop, so the check retries for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(printer.received().contains("EST-0042"), 5000);
        QVERIFY(printer.received().contains("ESTIMATE"));
        // No drawer kick (ESC p) for an estimate.
        QVERIFY(!printer.received().contains(QByteArray("\x1bp", 2)));
    }

    void deletingAsksAndGoesToTrash()
    {
        core::sales::SaleContext sale;
        sale.author = {m_app->owner(), QStringLiteral("u"), QStringLiteral("Owner")};
        core::sales::EstimateInput input;
        input.estimateNumber = QStringLiteral("EST-0001");
        input.date = QStringLiteral("2026-09-15");
        core::sales::SaleLineInput line;
        line.itemId = m_tea;
        line.quantity = 1;
        line.unitPrice = 10;
        input.lines = {line};
        const core::Result<QString> id = core::sales::createEstimate(adapter(), sale, input);
        QVERIFY(id);
        auto* page = m_app->open<EstimatesPage>(QStringLiteral("/sale/estimates?estimateId=") + *id);
        QVERIFY(page);
        // The owner sees the delete button on the estimate's detail.
        QVERIFY(page->detail()->deleteButton()->isVisibleTo(page->detail()));
        bool asked = false;
        SignedInRoot::whenDialog<ui::widgets::ConfirmDialog>([&](ui::widgets::ConfirmDialog* dialog) {
            asked = true;
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        });
        QTest::mouseClick(page->detail()->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Estimate deleted successfully")));
        // Gone from estimates, and exactly one trash row of type estimate holds this id for this
        // owner.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM estimates WHERE id = ?"), {*id}).toInt(), 0);
        QCOMPARE(value(QStringLiteral(
                           "SELECT COUNT(*) FROM trash WHERE entity_type = 'estimate' AND record_id = ? "
                           "AND user_id = ?"),
                       {*id, m_app->owner()})
                     .toInt(),
                 1);
        // After the delete the detail holds no record.
        QCOMPARE(page->detail()->record().size(), 0);
    }
};

// QTEST_MAIN supplies main with an application object and runs each private slot as a test,
// calling init before and cleanup after each one; data-driven tests run once per row.
QTEST_MAIN(TestEstimateScreens)
#include "tst_estimate_screens.moc"

/*
 * Drives the customers page of a freshly set-up app through Qt Test. Each test starts from a new
 * signed-in database with the clock fixed, then seeds parties through createCustomer or raw SQL
 * and opens the page by its route. Dialogs the page opens are answered by whenDialog callbacks,
 * which must be registered before the call that shows the dialog. Results are checked both on
 * screen (stat cells, list rows, toasts) and in the database. The enter-key filter is installed on
 * the application once for the whole run.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/member.h"
#include "core/sales/customer_operations.h"
#include "signed_in_root.h"
#include "ui/sales/customer_delete_dialog.h"
#include "ui/sales/customer_detail.h"
#include "ui/sales/customer_form_dialog.h"
#include "ui/sales/customers_page.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using ui::sales::CustomerDeleteDialog;
using ui::sales::CustomerFormDialog;
using ui::sales::CustomersPage;

namespace {

// Turns a UTF-8 literal into a QString; used for every expected text, route and query in the
// tests.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The customers page as a shop owner uses it: adding parties, the totals, the filters, the detail with
// its history, and the delete dialog's rules.
class TestCustomersPage : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and destroyed in cleanup, so no party, setting or member change carries from
    // one test to the next.
    std::unique_ptr<SignedInRoot> m_app;
    // Lives for the whole run and is installed on the application once in initTestCase, not per
    // test.
    ui::shell::EnterKeyFilter m_enterKeys;

    // Creates the party through the core operation, bypassing the form; returns its id, or an
    // empty string when createCustomer yields no value.
    QString addParty(const char* name, const char* type, double opening)
    {
        core::sales::NewParty party;
        party.fields.name = s(name);
        party.fields.type = s(type);
        // The sign picks the side: Asha's 250 lands under To Receive and Bala's -500 shows as
        // $500.00 under To Pay.
        party.openingBalance = opening;
        const auto id = core::sales::createCustomer(*m_app->root().adapter(), m_app->owner(), party);
        return id ? *id : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        // Fixed before the app starts so every date the app stores during a test comes from the
        // same instant; cleanup releases it.
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        // start fills in the setup page, so each test begins signed in as the owner that setup
        // created.
        QVERIFY(m_app->start());
    }
    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    // The address parameter `new` opens the form; a supplier owed 500 shows under "To Pay".
    void addingASupplierWithAnOpeningBalance()
    {
        // Set inside the dialog callback and checked after the toast; a QCOMPARE failing inside
        // the lambda only leaves the lambda, so the flag shows the test whether the callback got
        // that far.
        bool checkedEmptyName = false;
        // Registered before the page opens, because opening with new=1 shows the modal form, and
        // the callback's 10 ms timer only gets to run inside that dialog's event loop.
        SignedInRoot::whenDialog<CustomerFormDialog>([&](CustomerFormDialog* form) {
            QCOMPARE(form->tabs()->count(), 3);
            QVERIFY(form->creditLimitField()->isEnabled()); // the owner may set limits
            QVERIFY(!form->shelfLifeRow()->isVisible());    // not a pharmacy
            // Saving with the name still empty must fail and leave the error text checked next.
            QVERIFY(!form->save());
            checkedEmptyName = form->errorText() == s("Customer name is required");
            QTest::keyClicks(form->nameField(), s("Bala Stores"));
            form->typeBox()->setCurrentIndex(form->typeBox()->findData(s("supplier")));
            // Minus 500 means the shop owes the supplier 500: stored as -500.0 below, shown as
            // $500.00 under To Pay.
            QTest::keyClicks(form->openingField(), s("-500"));
            SignedInRoot::shootWidget(form, s("customer-form"));
            // Return submits the form; the created toast checked below proves the save went
            // through.
            QTest::keyClick(form->nameField(), Qt::Key_Return);
        });
        auto* page = m_app->open<CustomersPage>(s("/customers?new=1"));
        QVERIFY(page);
        QTRY_VERIFY(m_app->toasted(s("Customer created successfully")));
        QVERIFY(checkedEmptyName);
        const host::Rows rows = support::mustQuery(m_app->db(), s("SELECT * FROM customers"));
        QCOMPARE(rows.size(), 1);
        // The stored balance keeps its sign even though the stat cell shows the amount without it.
        QCOMPARE(rows.first().value(u"opening_balance").toDouble(), -500.0);
        QCOMPARE(rows.first().value(u"type").toString(), s("supplier"));
        // QTRY because the cells fill once the page has read the new row back.
        QTRY_COMPARE(page->toPayCell()->value(), s("$500.00"));
        QCOMPARE(page->toReceiveCell()->value(), s("$0.00"));
        QTRY_COMPARE(page->countLabel()->text(), s("1 customer"));
    }

    // Three parties: 250 to receive (customer), 500 to pay (supplier), zero (both). The balance
    // filter leaves To Pay at $500.00 although only Asha is listed, while the Suppliers type
    // filter drops the only customer, and To Receive then reads $0.00.
    void filtersNarrowTheListButNotTheTotals()
    {
        addParty("Asha Traders", "customer", 250);
        addParty("Bala Stores", "supplier", -500);
        addParty("Chitra & Sons", "both", 0);
        auto* page = m_app->open<CustomersPage>(s("/customers"));
        QVERIFY(page);
        // All three parties before any filter is chosen.
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 3);
        page->balanceBox()->setCurrentIndex(1); // To Receive
        // Only the party with a positive balance is left.
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        QCOMPARE(page->list()->listModel()->rowAt(0).value(u"name").toString(), s("Asha Traders"));
        QCOMPARE(page->toPayCell()->value(), s("$500.00"));
        page->balanceBox()->setCurrentIndex(0);
        // Index 2 keeps the supplier and the party of type both, hence two rows.
        page->typeBox()->setCurrentIndex(2); // Suppliers
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 2);
        QTRY_COMPARE(page->toReceiveCell()->value(), s("$0.00"));
        // The search applies on top of the Suppliers filter; no name contains it, so the list
        // empties and the empty state shows its no-match title.
        QTest::keyClicks(page->searchBox(), s("zzz"));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 0);
        QCOMPARE(page->emptyState()->title(), s("No customers found"));
    }

    // Choosing a party shows its detail and history; its documents open from the history.
    void detailShowsBalanceAndHistory()
    {
        // Opened at 0, then an unpaid invoice of 120 is inserted by SQL and the balance is set to
        // match, so the detail shows a positive balance and a single history row.
        const QString id = addParty("Asha Traders", "customer", 0);
        support::mustQuery(
            m_app->db(),
            s("INSERT INTO sale_invoices (id, user_id, customer_id, invoice_number, total, date, "
              "status, amount_due) VALUES ('inv-1', ?, ?, 'INV-0001', 120, '2026-05-01', 'unpaid', 120)"),
            {m_app->owner(), id});
        // No WHERE clause: the only customer row is this one.
        support::mustQuery(m_app->db(), s("UPDATE customers SET current_balance = 120"));
        auto* page = m_app->open<CustomersPage>(s("/customers"));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        page->list()->setFocus();
        page->list()->selectRow(0);
        QTRY_COMPARE(page->detail()->nameLabel()->text(), s("Asha Traders"));
        QCOMPARE(page->detail()->balanceCell()->label(), s("You will receive"));
        QCOMPARE(page->detail()->historyRows().size(), 1);
        QVERIFY(page->detail()->historyRows().first().overdue);
        // Column 2 of the history table holds the document number.
        QCOMPARE(page->detail()->historyTable()->item(0, 2)->text(), s("INV-0001"));
        m_app->shoot(s("customers"));
        // Opening a history row routes to that document's page with its id in the query, checked
        // against the router below.
        page->detail()->openHistoryRow(0);
        QTRY_COMPARE(m_app->root().router().current().path, s("/sale/invoices"));
        QCOMPARE(m_app->root().router().current().search.value(s("invoiceId")), s("inv-1"));
    }

    void deleteDialogFollowsTheEntries()
    {
        const QString quiet = addParty("Quiet Party", "customer", 0);
        const QString busy = addParty("Busy Party", "supplier", 0);
        // One payment for the supplier gives it exactly one entry; the other party has none.
        support::mustQuery(
            m_app->db(),
            s("INSERT INTO payment_ins (id, user_id, customer_id, amount) VALUES ('p1', ?, ?, 30)"),
            {m_app->owner(), busy});
        auto& context = m_app->root();
        Q_UNUSED(context);
        auto* page = m_app->open<CustomersPage>(s("/customers"));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 2);

        // A party with entries: the box is ticked and locked, and confirming takes the payment too.
        page->list()->selectRow(0); // Busy Party
        QTRY_COMPARE(page->detail()->nameLabel()->text(), s("Busy Party"));
        // The owner sees the delete button; the permission test below shows that a staff member
        // does not.
        QVERIFY(page->detail()->deleteButton()->isVisibleTo(page->detail()));
        SignedInRoot::whenDialog<CustomerDeleteDialog>([&](CustomerDeleteDialog* dialog) {
            QCOMPARE(dialog->entryCount(), 1);
            QVERIFY(dialog->documentsBox()->isChecked());
            QVERIFY(!dialog->documentsBox()->isEnabled());
            QVERIFY(dialog->deactivateButton()->isVisibleTo(dialog));
            QCOMPARE(dialog->warningLabel()->text(),
                     s("The contact and ALL their invoices, bills, payments and history will be deleted."));
            SignedInRoot::shootWidget(dialog, s("customer-delete"));
            // Confirming with the locked box ticked deletes the payment along with the party, so
            // payment_ins ends empty.
            dialog->confirm();
        });
        page->openDeleteDialog();
        QTRY_VERIFY(m_app->toasted(s("Customer deleted successfully")));
        QCOMPARE(support::mustQuery(m_app->db(), s("SELECT COUNT(*) AS n FROM payment_ins"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 0);

        // Without entries the box is free and its warning follows it; unticked keeps the documents.
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        // After the delete the list reloads to the single remaining party.
        page->list()->selectRow(0);
        QTRY_COMPARE(page->detail()->nameLabel()->text(), s("Quiet Party"));
        SignedInRoot::whenDialog<CustomerDeleteDialog>([&](CustomerDeleteDialog* dialog) {
            QVERIFY(dialog->documentsBox()->isEnabled());
            QVERIFY(!dialog->documentsBox()->isChecked());
            QCOMPARE(dialog->warningLabel()->text(),
                     s("The contact will be removed. Their invoices, bills and payments are kept."));
            // Ticking the box by hand switches the warning to the delete-everything wording.
            dialog->documentsBox()->setChecked(true);
            QCOMPARE(dialog->warningLabel()->text(),
                     s("The contact and ALL their invoices, bills, payments and history will be deleted."));
            // Rejecting deletes nothing, so the quiet party is still the one customer row.
            dialog->reject();
        });
        page->openDeleteDialog();
        QCOMPARE(
            support::mustQuery(m_app->db(), s("SELECT id FROM customers")).first().value(u"id").toString(),
            quiet);
    }

    // Without "credit.override" the limit cannot be typed, and an edit keeps the stored one.
    void creditLimitNeedsThePermission()
    {
        const QString id = addParty("Asha Traders", "customer", 0);
        // A stored limit of 750 written straight to the table, which the edit below must leave
        // alone.
        support::mustQuery(m_app->db(), s("UPDATE customers SET credit_limit = 750"));
        auto* organisation = m_app->root().organisation();
        // The signed-in member is copied and given the staff role, then set back on the
        // organisation so the page reads the changed permissions.
        core::identity::Member staff = *organisation->member();
        staff.role = s("staff");
        organisation->setMember(staff);
        QVERIFY(!core::identity::hasPermission(staff, s("credit.override")));
        auto* page = m_app->open<CustomersPage>(s("/customers"));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        page->list()->selectRow(0);
        QTRY_COMPARE(page->detail()->nameLabel()->text(), s("Asha Traders"));
        // Without that permission the staff member does not get the delete button either.
        QVERIFY(!page->detail()->deleteButton()->isVisibleTo(page->detail()));
        SignedInRoot::whenDialog<CustomerFormDialog>([&](CustomerFormDialog* form) {
            QVERIFY(!form->creditLimitField()->isEnabled());
            // Typed into the disabled field anyway, so the check after saving shows that its text
            // is ignored.
            form->creditLimitField()->setText(s("99999"));
            form->creditDaysField()->setText(s("15"));
            form->save();
        });
        // true opens the form to edit the selected party rather than add one.
        page->openForm(true);
        QTRY_VERIFY(m_app->toasted(s("Customer updated successfully")));
        const host::Row row =
            support::mustQuery(m_app->db(), s("SELECT * FROM customers WHERE id = ?"), {id}).first();
        // Still 750, not 99999, while the credit days typed in the same save were stored.
        QCOMPARE(row.value(u"credit_limit").toDouble(), 750.0);
        QCOMPARE(row.value(u"credit_days").toInt(), 15);
    }
};

// QTEST_MAIN supplies main with an application object and runs each private slot as a test,
// calling init before and cleanup after each one.
QTEST_MAIN(TestCustomersPage)
#include "tst_customers_page.moc"

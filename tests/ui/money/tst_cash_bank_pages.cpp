/*
 * Drives the cash-in-hand and bank-accounts pages through their dialogs, then checks the toasts,
 * summary cells and database rows that result. Each test gets a fresh SignedInRoot and a fixed
 * clock in init, and both are torn down in cleanup. For each dialog, a handler is registered with
 * whenDialog first, and then the page call that opens that dialog runs. The handler fills fields,
 * saves or rejects, and records results in captured locals that the test checks afterwards.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/money/bank_accounts.h"
#include "core/money/bank_book.h"
#include "core/money/cash_book.h"
#include "ui/money/adjust_cash_dialog.h"
#include "ui/money/bank_account_form_dialog.h"
#include "ui/money/bank_accounts_page.h"
#include "ui/money/bank_entry_dialog.h"
#include "ui/money/cash_in_hand_page.h"
#include "ui/sales/signed_in_root.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/amount_display.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace ui::money;

namespace {

// Turns a UTF-8 literal into a QString, so the expected texts below compare as QStrings.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Cash in hand and bank accounts, used as a new shop owner would: adjust the cash, open two accounts,
// move money between them and try to overdraw a savings account.
class TestCashBankPages : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init before each test and reset by cleanup, so no accounts or transactions leak
    // from one test into the next.
    std::unique_ptr<SignedInRoot> m_app;
    ui::shell::EnterKeyFilter m_enterKeys;

    // Builds the author stamp from the signed-in organisation, with the optional part left empty,
    // so createAccount can add an account without going through the form.
    core::money::LedgerContext ledger()
    {
        return {*m_app->root().organisation()->authorStamp(), std::nullopt};
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        // Installed once on the whole application, so the Enter-key handling applies to every
        // dialog that these tests open.
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        // Pins the time, so anything the app stamps with the clock is the same on every run;
        // cleanup undoes this after m_app is gone.
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
    }
    void cleanup()
    {
        m_app.reset();
        core::Clock::reset();
    }

    void adjustingCash()
    {
        auto* page = m_app->open<CashInHandPage>(s("/cash-bank/cash"));
        QVERIFY(page);
        QVERIFY(page->adjustButton()->isVisibleTo(page));
        QCOMPARE(page->emptyState()->text(), s("Record your first cash transaction"));

        SignedInRoot::whenDialog<AdjustCashDialog>([](AdjustCashDialog* dialog) {
            QTest::keyClicks(dialog->amountField(), s("100"));
            QVERIFY(!dialog->saveButton()->isEnabled()); // a description is needed
            QTest::keyClicks(dialog->descriptionField(), s("Opening float"));
            // The preview is the current balance of 0 plus the typed 100, shown as currency.
            QCOMPARE(dialog->newBalanceLabel()->text(), s("$100.00"));
            dialog->save();
        });
        page->openAdjustDialog();
        QTRY_VERIFY(m_app->toasted(s("Cash balance adjusted successfully")));
        QTRY_COMPARE(page->balance(), 100.0);
        QCOMPARE(page->balanceCell()->value(), s("$100.00"));
        QTRY_COMPARE(page->cashInCell()->value(), s("$100.00"));

        // Taking out one cent more than there is is blocked.
        bool blocked = false;
        // Captured by reference, so the outcome seen inside the dialog can be checked once
        // openAdjustDialog returns.
        SignedInRoot::whenDialog<AdjustCashDialog>([&](AdjustCashDialog* dialog) {
            dialog->subtractChoice()->setChecked(true);
            QTest::keyClicks(dialog->amountField(), s("100.01"));
            QTest::keyClicks(dialog->descriptionField(), s("Bank deposit"));
            // Counts as blocked only when all three hold: save is disabled, the error names the
            // $100.00 available, and a forced save() still returns false.
            blocked = !dialog->saveButton()->isEnabled() &&
                      dialog->errorLabel()->text() == s("Insufficient balance: available $100.00") &&
                      !dialog->save();
            SignedInRoot::shootWidget(dialog, s("adjust-cash"));
            dialog->done(QDialog::Rejected); // closed by the test, past the unsaved-edits question
        });
        page->openAdjustDialog();
        QVERIFY(blocked);
        // Still one row: the refused withdrawal of 100.01 against 100.00 wrote nothing.
        QCOMPARE(support::mustQuery(m_app->db(), s("SELECT COUNT(*) AS n FROM cash_transactions"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 1);
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        m_app->shoot(s("cash"));
    }

    void accountsTransferAndOverdraft()
    {
        auto* page = m_app->open<BankAccountsPage>(s("/cash-bank/accounts"));
        QVERIFY(page);

        // The form checks the number for the chosen type once the field is left.
        SignedInRoot::whenDialog<BankAccountFormDialog>([](BankAccountFormDialog* form) {
            QTest::keyClicks(form->nameField(), s("Savings"));
            form->typeBox()->setCurrentIndex(form->typeBox()->findData(s("savings")));
            QTest::keyClicks(form->bankField(), s("City Bank"));
            QTest::keyClicks(form->numberField(), s("12AB"));
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(form->numberField(), &leave);
            QCOMPARE(form->numberError()->text(), s("Account number should be 8-20 digits"));
            QVERIFY(!form->save());
            form->numberField()->setText(s("1234 5678 9012"));
            QTest::keyClicks(form->openingField(), s("40"));
            SignedInRoot::shootWidget(form, s("account-form"));
            QVERIFY(form->save());
        });
        page->openAccountForm(false);
        QTRY_VERIFY(m_app->toasted(s("Bank account created successfully")));
        // Opened directly through the core API with an opening balance of 10, next to the
        // form-made Savings account with 40.
        core::money::AccountInput current{s("Current"), s("Metro Bank"), s("87654321"), s("checking"), 10};
        QVERIFY(core::money::createAccount(*m_app->root().adapter(), ledger(), current));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 2);
        // The net cell is 40 from Savings plus 10 from Current, so $50.00.
        QTRY_COMPARE(page->netCell()->value(), s("$50.00"));

        // Finds the Savings row by its name rather than assuming a list order.
        const int savingsRow = page->list()->listModel()->rowAt(0).value(u"name") == s("Savings") ? 0 : 1;
        page->list()->selectRow(savingsRow);
        QTRY_COMPARE(page->detailTitle()->text(), s("Savings"));

        // Overdrawing the savings account is refused with the balance.
        QString refusal;
        SignedInRoot::whenDialog<BankEntryDialog>([&](BankEntryDialog* dialog) {
            QTest::keyClicks(dialog->amountField(), s("50"));
            dialog->destinationBox()->setCurrentIndex(1);
            QTest::keyClicks(dialog->descriptionField(), s("Move to current"));
            dialog->save();
            refusal = dialog->errorLabel()->text();
            SignedInRoot::shootWidget(dialog, s("bank-transfer"));
            dialog->done(QDialog::Rejected); // closed by the test, past the unsaved-edits question
        });
        page->openEntryDialog(int(core::money::BankType::Transfer));
        // Asking for 50 against Savings' 40 is refused, and the message quotes the 40 that is
        // available.
        QCOMPARE(refusal, s("Insufficient balance: available $40.00"));
        // Zero rows here means the refused transfer wrote nothing, and the two opening balances
        // did not land in bank_transactions.
        QCOMPARE(support::mustQuery(m_app->db(), s("SELECT COUNT(*) AS n FROM bank_transactions"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 0);

        // A transfer within the balance moves the money: two rows, one reference.
        SignedInRoot::whenDialog<BankEntryDialog>([&](BankEntryDialog* dialog) {
            QTest::keyClicks(dialog->amountField(), s("25"));
            dialog->destinationBox()->setCurrentIndex(1);
            QTest::keyClicks(dialog->descriptionField(), s("Move to current"));
            dialog->save();
        });
        page->openEntryDialog(int(core::money::BankType::Transfer));
        QTRY_VERIFY(m_app->toasted(s("Transfer completed successfully")));
        const host::Rows rows =
            support::mustQuery(m_app->db(), s("SELECT DISTINCT reference_number FROM bank_transactions"));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value(u"reference_number").toString().startsWith(s("TRF-")));
        // Savings drops from 40 by the 25 moved, so $15.00.
        QTRY_COMPARE(page->detailBalance()->value(), s("$15.00"));
        QTRY_VERIFY(page->recentLabel()->text().contains(s("Move to current")));
        m_app->shoot(s("accounts"));
    }
};

// Expands to a main() that runs the test object's slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCashBankPages)
#include "tst_cash_bank_pages.moc"

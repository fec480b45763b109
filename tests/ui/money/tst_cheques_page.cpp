// The cheques screen as a shop owner uses it: a cheque received with a payment is cleared into an account
// (the account's balance on screen moves), a cleared cheque holds its payment and itself against edits, a
// bounced cheque reverses its payment; another business's cheques never show.

#include "../payments/payment_seed.h"
#include "core/clock.h"
#include "core/money/cheques.h"
#include "core/settings/company_settings.h"
#include "ui/money/bank_accounts_page.h"
#include "ui/money/cheque_clear_dialog.h"
#include "ui/money/cheque_detail.h"
#include "ui/money/cheque_form_dialog.h"
#include "ui/money/cheques_page.h"
#include "ui/payments/payment_in_detail.h"
#include "ui/payments/payment_in_page.h"
#include "ui/shell/enter_key_filter.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/party_picker.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace ui::money;

namespace {

// Decodes a UTF-8 literal, so texts holding the middle dot compare as the screens show them.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Fixture: the owner's customer has a 500 invoice paid in full by cheque 004512, and a Current
// account at City Bank opens with 100. The other business is seeded last.
class TestChequesPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    std::unique_ptr<PaymentSeed> m_seed;
    ui::shell::EnterKeyFilter m_enterKeys;
    // These hold the ids the seed returned; an empty id means that seed step failed.
    QString m_customer;
    QString m_invoice;
    QString m_account;
    QString m_payment;

    // Gives the first column of the first row, or an invalid QVariant when there is no row; that
    // reads as 0 or an empty string in the comparisons.
    QVariant value(const QString& sql, const QJsonArray& params = {}) { return m_seed->value(sql, params); }

    // Opens the cheques page, waits until it lists exactly one row (the owner's own cheque) and
    // selects it. It returns nullptr if the page fails to open or the count never settles, so
    // callers only QVERIFY it. It does not wait for the detail to load, so callers poll the detail
    // with QTRY.
    ChequesPage* openWithCheque()
    {
        auto* page = m_app->open<ChequesPage>(s("/cash-bank/cheques"));
        if (!page)
            return nullptr;
        // qWaitFor gives up after its default timeout and returns false.
        if (!QTest::qWaitFor([&] { return page->list()->listModel()->rowCount() == 1; }))
            return nullptr;
        page->list()->selectRow(0);
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        // The filter is installed on the whole application once, and it lives as long as the test
        // object that owns it.
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
        m_seed = std::make_unique<PaymentSeed>(*m_app);
        m_customer = m_seed->customer(s("Meera Stores"));
        m_invoice = m_seed->invoice(m_customer, s("INV-1001"), 500);
        // With an opening balance of 100, clearing the 500 cheque must bring the account to 600.
        m_account = m_seed->account(s("Current"), 100);
        // A payment of the whole 500 leaves the invoice with nothing due, which
        // bounceReversesThePayment checks first.
        m_payment = m_seed->payment(m_customer, m_invoice, 500, s("cheque"), s("004512"));
        QVERIFY(!m_payment.isEmpty());
        m_seed->otherBusiness();
    }
    void cleanup()
    {
        m_seed.reset();
        m_app.reset();
        core::Clock::reset();
    }

    void clearingMovesTheAccountAndLocksThePayment()
    {
        ChequesPage* page = openWithCheque();
        QVERIFY(page);
        QTRY_COMPARE(page->pendingReceivedCell()->value(), s("$500.00")); // not the other business's 999
        QCOMPARE(page->pendingIssuedCell()->value(), s("$0.00"));
        QTRY_VERIFY(page->detail()->record().size() != 0);
        QVERIFY(page->detail()->statusLabel()->text().startsWith(s("Pending")));
        // isVisibleTo(detail) tests a button's own visibility against the detail, whether or not
        // the window itself is on screen.
        QVERIFY(page->detail()->button(s("markCleared"))->isVisibleTo(page->detail()));
        QVERIFY(!page->detail()->button(s("markPending"))->isVisibleTo(page->detail()));
        m_app->shoot(s("cheques"));

        QString option;
        SignedInRoot::whenDialog<ChequeClearDialog>([&](ChequeClearDialog* dialog) {
            option = dialog->accountBox()->currentText(); // the only account, chosen already
            SignedInRoot::shootWidget(dialog, s("cheque-clear"));
            // Pressing Return in the account box confirms the dialog with the account already
            // chosen.
            QTest::keyClick(dialog->accountBox(), Qt::Key_Return);
        });
        page->detail()->button(s("markCleared"))->click();
        QCOMPARE(option, s("Current (City Bank) \u00b7 $100.00"));
        QTRY_VERIFY(m_app->toasted(s("Cheque marked as cleared")));
        // 100 opening + 500 cleared = 600.
        QCOMPARE(value(s("SELECT current_balance FROM bank_accounts WHERE id = ?"), {m_account}).toDouble(),
                 600.0);
        // The cheque was the only pending received one, so that total drops to nothing.
        QTRY_COMPARE(page->pendingReceivedCell()->value(), s("$0.00"));
        QTRY_VERIFY(page->detail()->statusLabel()->text().startsWith(s("Cleared")));
        QVERIFY(page->detail()->button(s("markPending"))->isVisibleTo(page->detail()));
        // A cleared cheque is locked against edits and deletion.
        QVERIFY(!page->detail()->button(s("editCheque"))->isEnabled());
        QVERIFY(!page->detail()->button(s("deleteCheque"))->isEnabled());
        QVERIFY(page->detail()->lockLabel()->isVisibleTo(page->detail()));
        m_app->shoot(s("cheques-cleared"));

        // The account's balance shown on the accounts page.
        auto* accounts = m_app->open<BankAccountsPage>(s("/cash-bank/accounts"));
        QVERIFY(accounts);
        QTRY_COMPARE(accounts->list()->listModel()->rowCount(), 1);
        accounts->list()->selectRow(0);
        QTRY_COMPARE(accounts->detailBalance()->value(), s("$600.00"));

        // Its payment is held too: no edit, no delete, and the core refuses as well.
        auto* payments = m_app->open<ui::payments::PaymentInPage>(s("/sale/payment-in?id=") + m_payment);
        QVERIFY(payments);
        QTRY_VERIFY(payments->detail()->isLocked());
        QVERIFY(!payments->detail()->editButton()->isEnabled());
        QVERIFY(!payments->detail()->deleteButton()->isEnabled());
        QVERIFY(payments->detail()->lockLabel()->text().startsWith(s("Cheque 004512 has cleared")));
        // The refusal is checked in the core as well as on screen: deleting through the core
        // operation returns the Refused code.
        const core::Status refused =
            core::sales::deletePayment(m_seed->adapter(), m_seed->context(), m_payment);
        QCOMPARE(refused.code(), QString(core::ErrorCode::Refused));
        m_app->shoot(s("payment-in-locked"));

        // Marking it pending takes the money back out and frees the payment.
        page = openWithCheque();
        QVERIFY(page);
        QTRY_VERIFY(page->detail()->button(s("markPending"))->isVisibleTo(page->detail()));
        page->detail()->button(s("markPending"))->click();
        QTRY_VERIFY(m_app->toasted(s("Cheque marked as pending")));
        // The 500 comes back out: 600 - 500 = 100.
        QCOMPARE(value(s("SELECT current_balance FROM bank_accounts WHERE id = ?"), {m_account}).toDouble(),
                 100.0);
        // Once pending again, the cheque can be edited.
        QTRY_VERIFY(page->detail()->button(s("editCheque"))->isEnabled());
    }

    void bounceReversesThePayment()
    {
        ChequesPage* page = openWithCheque();
        QVERIFY(page);
        // Before the bounce the invoice owes nothing, because the seeded payment covered all 500.
        QCOMPARE(value(s("SELECT amount_due FROM sale_invoices WHERE id = ?"), {m_invoice}).toDouble(), 0.0);
        QTRY_VERIFY(page->detail()->button(s("markBounced"))->isVisibleTo(page->detail()));
        // The bounce asks for confirmation first; this handler confirms it.
        SignedInRoot::whenDialog<ui::widgets::ConfirmDialog>([](ui::widgets::ConfirmDialog* ask) {
            SignedInRoot::shootWidget(ask, s("cheque-bounce"));
            ask->confirmButton()->click();
        });
        page->detail()->button(s("markBounced"))->click();
        QTRY_VERIFY(m_app->toasted(
            s("Cheque marked as bounced and its payment reversed. The invoice or bill is owed again.")));
        // After the bounce, the invoice owes 500 again and is unpaid, the owner has no payment in,
        // and the customer's balance is back to the 500 owed.
        QCOMPARE(value(s("SELECT amount_due FROM sale_invoices WHERE id = ?"), {m_invoice}).toDouble(),
                 500.0);
        QCOMPARE(value(s("SELECT status FROM sale_invoices WHERE id = ?"), {m_invoice}).toString(),
                 s("unpaid"));
        QCOMPARE(value(s("SELECT COUNT(*) FROM payment_ins WHERE user_id = ?"), {m_app->owner()}).toInt(), 0);
        QCOMPARE(value(s("SELECT current_balance FROM customers WHERE id = ?"), {m_customer}).toDouble(),
                 500.0);
        // A bounced cheque is final: no status buttons; the other business's cheque is untouched.
        QTRY_VERIFY(page->detail()->statusLabel()->text().startsWith(s("Bounced")));
        // Each of these four status buttons must be hidden on a bounced cheque.
        for (const char* name : {"markCleared", "markPending", "markBounced", "cancelCheque"})
            QVERIFY(!page->detail()->button(s(name))->isVisibleTo(page->detail()));
        // The other business has one cheque, so its first row is cheque 777, which must stay
        // pending.
        QCOMPARE(value(s("SELECT status FROM cheques WHERE user_id = ?"), {PaymentSeed::kOther}).toString(),
                 s("pending"));
    }

    // A cheque recorded with a payment follows it: the detail names the payment, the form keeps the
    // payment's kind, number, party and amount fixed and says why (the bank still changes), and cancelling
    // it, after a warning that names the payment, reverses the payment.
    void aChequeRecordedWithAPaymentFollowsIt()
    {
        ChequesPage* page = openWithCheque();
        QVERIFY(page);
        // The detail reports the payment the cheque was recorded with.
        QTRY_VERIFY(page->detail()->linkedPayment().has_value());
        const QString receipt =
            value(s("SELECT receipt_number FROM payment_ins WHERE id = ?"), {m_payment}).toString();
        QVERIFY(!receipt.isEmpty());
        // The label is looked up by its object name, chequeInfo.
        QVERIFY(
            page->detail()->findChild<QLabel*>(s("chequeInfo"))->text().contains(s("Payment in ") + receipt));

        QString note;
        QList<bool> fixedFields;
        bool bankOpen = false;
        SignedInRoot::whenDialog<ChequeFormDialog>([&](ChequeFormDialog* form) {
            // The note is read only if it is visible, so a hidden note leaves an empty string and
            // fails the comparison.
            note = form->linkNote()->isVisibleTo(form) ? form->linkNote()->text() : QString();
            // The order is type, number, party, amount; all four must be disabled, while the bank
            // field stays open.
            for (QWidget* field : std::initializer_list<QWidget*>{form->typeBox(), form->numberField(),
                                                                  form->partyPicker(), form->amountField()})
                fixedFields << field->isEnabled();
            bankOpen = form->bankField()->isEnabled();
            SignedInRoot::shootWidget(form, s("cheque-form-linked"));
            // The bank is the only field changed before saving.
            form->bankField()->setText(s("Hill Bank"));
            form->saveButton()->click();
        });
        page->detail()->button(s("editCheque"))->click();
        QCOMPARE(note, s("This cheque belongs to Payment in ") + receipt +
                           s(". Its number, party, amount and type change only with that payment."));
        QCOMPARE(fixedFields, (QList<bool>{false, false, false, false}));
        QVERIFY(bankOpen);
        QTRY_VERIFY(m_app->toasted(s("Cheque updated successfully")));
        QCOMPARE(value(s("SELECT bank_name FROM cheques WHERE user_id = ?"), {m_app->owner()}).toString(),
                 s("Hill Bank"));

        QStringList warning;
        // The warning's wording may sit in any of the dialog's labels, so the text of every label
        // is collected.
        SignedInRoot::whenDialog<ui::widgets::ConfirmDialog>([&](ui::widgets::ConfirmDialog* ask) {
            for (QLabel* label : ask->findChildren<QLabel*>())
                warning << label->text();
            ask->confirmButton()->click();
        });
        QTRY_VERIFY(page->detail()->button(s("cancelCheque"))->isVisibleTo(page->detail()));
        page->detail()->button(s("cancelCheque"))->click();
        QVERIFY(warning.contains(s("The payment recorded with this cheque (Payment in ") + receipt +
                                 s(") is reversed, so the invoice or bill is owed again.")));
        QTRY_VERIFY(m_app->toasted(
            s("Cheque cancelled and its payment reversed. The invoice or bill is owed again.")));
        QCOMPARE(value(s("SELECT amount_due FROM sale_invoices WHERE id = ?"), {m_invoice}).toDouble(),
                 500.0);
        QCOMPARE(value(s("SELECT status FROM sale_invoices WHERE id = ?"), {m_invoice}).toString(),
                 s("unpaid"));
        QCOMPARE(value(s("SELECT COUNT(*) FROM payment_ins WHERE user_id = ?"), {m_app->owner()}).toInt(), 0);
        QCOMPARE(value(s("SELECT current_balance FROM customers WHERE id = ?"), {m_customer}).toDouble(),
                 500.0);
        QTRY_VERIFY(page->detail()->statusLabel()->text().startsWith(s("Cancelled")));
        // After cancelling, the detail no longer names a linked payment.
        QVERIFY(!page->detail()->linkedPayment());
        QCOMPARE(value(s("SELECT status FROM cheques WHERE user_id = ?"), {PaymentSeed::kOther}).toString(),
                 s("pending"));
    }

    // In a three-decimal currency the form shows a cheque's amount to the last fils: a cheque recorded with
    // a payment of 250.125 dinars keeps it, and its bank can still be changed (filled to cents, the locked
    // amount read as 250.13 and the edit was refused as a change of the payment's amount).
    void aDinarChequeIsEditedToTheLastFils()
    {
        // The currency is switched to KWD before the invoice and payment below are seeded, so they
        // are recorded in dinars.
        const core::Status set = core::settings::updateCompanySettings(m_seed->adapter(), m_app->owner(),
                                                                       {{s("currency"), s("KWD")}});
        QVERIFY2(set.ok(), qPrintable(set.message()));
        const QString invoice = m_seed->invoice(m_customer, s("INV-1002"), 300);
        // This is a part payment of 250.125 on a 300 invoice, recorded with cheque 778899.
        QVERIFY(!m_seed->payment(m_customer, invoice, 250.125, s("cheque"), s("778899")).isEmpty());
        auto* page = m_app->open<ChequesPage>(s("/cash-bank/cheques"));
        QVERIFY(page);
        // Searching by the cheque number leaves one row, since cheque 004512 from the setup is
        // listed too.
        QTest::keyClicks(page->searchBox(), s("778899"));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        page->list()->selectRow(0);
        QTRY_VERIFY(page->detail()->linkedPayment().has_value());

        QString shown;
        SignedInRoot::whenDialog<ChequeFormDialog>([&](ChequeFormDialog* form) {
            shown = form->amountField()->text();
            form->bankField()->setText(s("Gulf Bank"));
            form->saveButton()->click();
        });
        page->detail()->button(s("editCheque"))->click();
        // The amount is shown with all three decimals rather than rounded to 250.13.
        QCOMPARE(shown, s("250.125"));
        QTRY_VERIFY(m_app->toasted(s("Cheque updated successfully")));
        QCOMPARE(value(s("SELECT bank_name FROM cheques WHERE user_id = ? AND cheque_number = ?"),
                       {m_app->owner(), s("778899")})
                     .toString(),
                 s("Gulf Bank"));
        // The saved amount stays exactly the payment's 250.125.
        QCOMPARE(value(s("SELECT amount FROM cheques WHERE user_id = ? AND cheque_number = ?"),
                       {m_app->owner(), s("778899")})
                     .toDouble(),
                 250.125);
    }

    // A cheque written by hand: the form asks for everything before it saves, and the filters find it.
    void addChequeByHand()
    {
        auto* page = m_app->open<ChequesPage>(s("/cash-bank/cheques"));
        QVERIFY(page);
        bool blocked = false;
        SignedInRoot::whenDialog<ChequeFormDialog>([&](ChequeFormDialog* form) {
            QTest::keyClicks(form->numberField(), s("9001"));
            QTest::keyClicks(form->amountField(), s("75"));
            // Number and amount alone do not enable saving.
            blocked = !form->saveButton()->isEnabled(); // no party, no bank yet
            QTest::keyClicks(form->bankField(), s("City Bank"));
            // The party by keyboard: type, wait for the match, Enter.
            QTest::keyClicks(form->partyPicker(), s("Meera"));
            form->partyPicker()->searchNow();
            QTRY_VERIFY(form->partyPicker()->popup() && form->partyPicker()->popup()->isVisible());
            // Return in the party picker takes the match from the popup.
            QTest::keyClick(form->partyPicker(), Qt::Key_Return);
            SignedInRoot::shootWidget(form, s("cheque-form"));
            // Return in the number field saves the form, which the toast below confirms.
            QTest::keyClick(form->numberField(), Qt::Key_Return);
        });
        page->addButton()->click();
        QVERIFY(blocked);
        QTRY_VERIFY(m_app->toasted(s("Cheque created successfully")));
        // 575 is the setup cheque's 500 plus this 75, so the new cheque counts as a pending
        // received one.
        QTRY_COMPARE(page->pendingReceivedCell()->value(), s("$575.00"));
        // Under the issued filter, both the list and the received total are empty, so the stat
        // cells follow the filter.
        page->typeBox()->setCurrentIndex(page->typeBox()->findData(s("issued")));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 0);
        QTRY_COMPARE(page->pendingReceivedCell()->value(), s("$0.00"));
        page->typeBox()->setCurrentIndex(page->typeBox()->findData(s("received")));
        // Back on received, both cheques are listed.
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 2);
        page->statusBox()->setCurrentIndex(page->statusBox()->findData(s("cleared")));
        // Neither cheque is cleared, so the cleared filter lists nothing.
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 0);
    }
};

QTEST_MAIN(TestChequesPage)
#include "tst_cheques_page.moc"

// The payments-in screen as a shop owner uses it: a payment recorded by keyboard against an invoice lowers
// what the invoice has due; the form refuses what it must; another business's payments never show.

#include "core/clock.h"
#include "core/sales/payments_in.h"
#include "core/settings/company_settings.h"
#include "payment_seed.h"
#include "ui/payments/payment_in_detail.h"
#include "ui/payments/payment_in_form_dialog.h"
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

using namespace ui::payments;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Fixture: the owner's customer owes a single 100 invoice with no payment yet, and the other
// business is seeded last.
class TestPaymentInPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInRoot> m_app;
    std::unique_ptr<PaymentSeed> m_seed;
    ui::shell::EnterKeyFilter m_enterKeys;
    QString m_customer;
    QString m_invoice;

    // The setup invoice's amount_due, or 0 if the row cannot be read.
    double due()
    {
        return m_seed->value(s("SELECT amount_due FROM sale_invoices WHERE id = ?"), {m_invoice}).toDouble();
    }
    // Only this owner's payments are counted, never the other business's.
    int ownPayments()
    {
        return m_seed->value(s("SELECT COUNT(*) FROM payment_ins WHERE user_id = ?"), {m_app->owner()})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::shell::applyTheme(*qApp);
        qApp->installEventFilter(&m_enterKeys);
    }
    void init()
    {
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start());
        m_seed = std::make_unique<PaymentSeed>(*m_app);
        m_customer = m_seed->customer(s("Meera Stores"));
        m_invoice = m_seed->invoice(m_customer, s("INV-1001"), 100);
        QVERIFY(!m_invoice.isEmpty());
        m_seed->otherBusiness();
    }
    void cleanup()
    {
        m_seed.reset();
        m_app.reset();
        core::Clock::reset();
    }

    // In a three-decimal currency the form fills the amount due to the last fils and records it whole: a
    // dinar invoice of 250.125 is paid off from the payments page, not refused as 250.13.
    void aDinarInvoiceIsPaidToTheLastFils()
    {
        const core::Status set = core::settings::updateCompanySettings(m_seed->adapter(), m_app->owner(),
                                                                       {{s("currency"), s("KWD")}});
        QVERIFY2(set.ok(), qPrintable(set.message()));
        // The invoice is seeded after the currency is switched, so it is recorded in dinars.
        const QString invoice = m_seed->invoice(m_customer, s("INV-1002"), 250.125);
        QVERIFY(!invoice.isEmpty());
        auto* page = m_app->open<PaymentInPage>(s("/sale/payment-in"));
        QVERIFY(page);
        QString filled;
        bool enabled = false;
        SignedInRoot::whenDialog<PaymentInFormDialog>([&](PaymentInFormDialog* form) {
            QTest::keyClicks(form->customerPicker(), s("Meera"));
            form->customerPicker()->searchNow();
            QTRY_VERIFY(form->customerPicker()->popup() && form->customerPicker()->popup()->isVisible());
            QTest::keyClick(form->customerPicker(), Qt::Key_Return);
            QTRY_VERIFY(form->invoiceBox()->isEnabled());
            // The invoice is picked by its id, held as the item's data.
            form->invoiceBox()->setCurrentIndex(form->invoiceBox()->findData(invoice));
            filled = form->amountField()->text();
            enabled = form->saveButton()->isEnabled();
            if (enabled)
                form->saveButton()->click();
            else
                form->done(QDialog::Rejected); // a refused amount must fail the test, not hold it open
        });
        page->recordButton()->click();
        // The due amount fills in whole as 250.125, not rounded to cents.
        QCOMPARE(filled, s("250.125"));
        QVERIFY(enabled);
        QTRY_VERIFY(m_app->toasted(s("Payment recorded successfully")));
        // The whole due is paid, so nothing is left, and the payment keeps all three decimals.
        QCOMPARE(m_seed->value(s("SELECT amount_due FROM sale_invoices WHERE id = ?"), {invoice}).toDouble(),
                 0.0);
        QCOMPARE(
            m_seed->value(s("SELECT amount FROM payment_ins WHERE invoice_id = ?"), {invoice}).toDouble(),
            250.125);
    }

    // The whole payment by keyboard: find the customer, pick the invoice, type the amount, Enter.
    void recordAgainstInvoiceByKeyboard()
    {
        auto* page = m_app->open<PaymentInPage>(s("/sale/payment-in"));
        QVERIFY(page);
        QCOMPARE(page->list()->listModel()->rowCount(), 0); // the other business's payment stays out
        QCOMPARE(page->countLabel()->text(), s("0 payments"));
        m_app->shoot(s("payment-in-empty"));

        bool typed = false;
        SignedInRoot::whenDialog<PaymentInFormDialog>([&](PaymentInFormDialog* form) {
            // Until a customer is picked, both saving and the invoice box are disabled.
            QVERIFY(!form->saveButton()->isEnabled());
            QVERIFY(!form->invoiceBox()->isEnabled());
            QTest::keyClicks(form->customerPicker(), s("Meera"));
            form->customerPicker()->searchNow();
            QTRY_VERIFY(form->customerPicker()->popup() && form->customerPicker()->popup()->isVisible());
            QTest::keyClick(form->customerPicker(), Qt::Key_Return);
            QTRY_COMPARE(form->customerPicker()->current().value(u"name").toString(), s("Meera Stores"));
            QVERIFY(form->invoiceBox()->isEnabled());
            // The invoice is the entry at index 1, and a single Key_Down moves onto it.
            QCOMPARE(form->invoiceBox()->itemText(1), s("INV-1001 - Due: $100.00"));
            form->invoiceBox()->setFocus();
            QTest::keyClick(form->invoiceBox(), Qt::Key_Down);
            QCOMPARE(form->amountField()->text(), s("100.00")); // the amount due, until one is typed
            QVERIFY(form->invoiceSummary()->text().contains(s("Due: $100.00")));
            form->amountField()->setFocus();
            // Selecting all first makes the typed 60 replace the filled 100.00.
            form->amountField()->selectAll();
            QTest::keyClicks(form->amountField(), s("60"));
            QVERIFY(form->saveButton()->isEnabled());
            SignedInRoot::shootWidget(form, s("payment-in-form"));
            typed = true;
            // Return in the amount field saves the form.
            QTest::keyClick(form->amountField(), Qt::Key_Return);
        });
        // The record button is focused by keyboard and the test waits for the focus, so the Return
        // below reaches that button.
        page->recordButton()->activateWindow();
        page->recordButton()->setFocus();
        QTRY_VERIFY(page->recordButton()->hasFocus());
        QTest::keyClick(page->recordButton(), Qt::Key_Return);
        // typed is set only at the end of the handler, so this waits until the form has been
        // filled.
        QTRY_VERIFY(typed);
        QTRY_VERIFY(m_app->toasted(s("Payment recorded successfully")));
        // 100 - 60 = 40 left due, which makes the invoice partial.
        QCOMPARE(due(), 40.0);
        QCOMPARE(m_seed->value(s("SELECT status FROM sale_invoices WHERE id = ?"), {m_invoice}).toString(),
                 s("partial"));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        QTRY_COMPARE(page->totalCell()->value(), s("$60.00"));
        // The payment was made in the default cash mode: 60 shows as cash, nothing as bank, and
        // one cash transaction of 60 is written.
        QCOMPARE(page->cashCell()->value(), s("$60.00"));
        QCOMPARE(page->bankCell()->value(), s("$0.00"));
        QTRY_COMPARE(page->detail()->amountLabel()->text(), s("$60.00"));
        QCOMPARE(m_seed->value(s("SELECT amount FROM cash_transactions WHERE user_id = ?"), {m_app->owner()})
                     .toDouble(),
                 60.0);

        // The search and the mode filter narrow the list; the other business's cheque never shows.
        page->modeBox()->setCurrentIndex(page->modeBox()->findData(s("cheque")));
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 0);
        page->modeBox()->setCurrentIndex(0);
        // "zed" matches only the other business's customer, Zed Other Shop, so the list stays
        // empty.
        page->searchBox()->setText(s("zed"));
        QTest::keyClick(page->searchBox(), Qt::Key_Return);
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 0);
        page->searchBox()->setText(s("meera"));
        QTest::keyClick(page->searchBox(), Qt::Key_Return);
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        page->list()->selectRow(0);
        m_app->shoot(s("payment-in"));

        // Deleting (into the trash) gives the invoice its due back.
        SignedInRoot::whenDialog<ui::widgets::ConfirmDialog>([](ui::widgets::ConfirmDialog* ask) {
            SignedInRoot::shootWidget(ask, s("payment-in-delete"));
            ask->confirmButton()->click();
        });
        // The confirm handler above accepts the deletion.
        page->deletePayment();
        QTRY_VERIFY(m_app->toasted(s("Payment deleted successfully")));
        // The invoice owes its full 100 again, the owner has no payment left, and one payment_in
        // entry is in the trash.
        QCOMPARE(due(), 100.0);
        QCOMPARE(ownPayments(), 0);
        QCOMPARE(m_seed->value(s("SELECT COUNT(*) FROM trash WHERE entity_type = 'payment_in'")).toInt(), 1);
    }

    void formRefusals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("chequeNumber");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<QString>("message");
        // One cent over the 100 due.
        QTest::newRow("more than is due") << "100.01"
                                          << "cash"
                                          << "" << false << "Amount exceeds balance due ($100.00)";
        QTest::newRow("nothing") << "0"
                                 << "cash"
                                 << "" << false << "Payment amount must be greater than zero";
        // No message is compared for this row; the disabled save is what is checked.
        QTest::newRow("cheque without number") << "50"
                                               << "cheque"
                                               << "" << false << "";
        // Saving is enabled in bank mode, but save() refuses until an account is chosen.
        QTest::newRow("bank without account")
            << "50"
            << "bank"
            << "" << true << "Select the bank account this payment went into";
        // The duplicate is caught only by save(), and its message is compared after the attempt.
        QTest::newRow("cheque number already used")
            << "50"
            << "cheque"
            << "777" << true << "cheque number \"777\" already exists";
    }

    void formRefusals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, mode);
        QFETCH(QString, chequeNumber);
        QFETCH(bool, saveEnabled);
        QFETCH(QString, message);
        // Cheque 777 is taken by a cheque of this business (the other business's 777 does not count).
        m_seed->payment(m_customer, QString(), 5, s("cheque"), s("777"));
        const int before = ownPayments();

        auto* page = m_app->open<PaymentInPage>(s("/sale/payment-in"));
        QVERIFY(page);
        QString customer, startAmount, shown, afterSave;
        // saved starts true, so if the handler never runs, QVERIFY(!saved) fails.
        bool enabled = false, saved = true;
        SignedInRoot::whenDialog<PaymentInFormDialog>([&](PaymentInFormDialog* form) {
            customer = form->customerPicker()->current().value(u"id").toString();
            // The amount is read before any change; it should already hold the invoice's 100.00.
            startAmount = form->amountField()->text();
            form->modeBox()->setCurrentIndex(form->modeBox()->findData(mode));
            form->amountField()->clear();
            QTest::keyClicks(form->amountField(), amount);
            if (!chequeNumber.isEmpty())
                QTest::keyClicks(form->chequeNumberField(), chequeNumber);
            enabled = form->saveButton()->isEnabled();
            shown = form->problemLabel()->text();
            // save() returns false on refusal, and the problem label is read again afterwards.
            saved = form->save();
            afterSave = form->problemLabel()->text();
            if (QTest::currentDataTag() == QLatin1String("bank without account"))
                SignedInRoot::shootWidget(form, s("payment-in-form-bank"));
            // The dialog is always rejected, so only save() above could have recorded a payment.
            form->done(QDialog::Rejected);
        });
        PaymentInFormDialog::Options options;
        // Opening with an invoice id preselects its customer and fills in its due amount.
        options.invoiceId = m_invoice;
        page->openForm(options);
        QCOMPARE(customer, m_customer);
        QCOMPARE(startAmount, s("100.00"));
        QCOMPARE(enabled, saveEnabled);
        // Only the over-the-due message is expected while typing; the others appear after save().
        if (message.startsWith(s("Amount exceeds")))
            QCOMPARE(shown, message); // shown as soon as it is typed
        QVERIFY(!saved);
        if (!message.isEmpty())
            QCOMPARE(afterSave, message);
        // Nothing was recorded and the invoice still owes 100.
        QCOMPARE(ownPayments(), before);
        QCOMPARE(due(), 100.0);
    }

    // Editing keeps the invoice's arithmetic: the own amount counts towards what may be paid.
    void editAgainstTheSameInvoice()
    {
        // A 70 cash payment leaves 30 due on the invoice.
        const QString id = m_seed->payment(m_customer, m_invoice, 70, s("cash"));
        auto* page = m_app->open<PaymentInPage>(s("/sale/payment-in"));
        QVERIFY(page);
        QString title, invoice;
        bool ownCounts = false, moreRefused = false, saved = false;
        SignedInRoot::whenDialog<PaymentInFormDialog>([&](PaymentInFormDialog* form) {
            title = form->windowTitle();
            invoice = form->invoiceBox()->currentData().toString();
            // Each call replaces the whole amount: select all, then type.
            auto type = [form](const QString& text) {
                form->amountField()->selectAll();
                QTest::keyClicks(form->amountField(), text);
            };
            form->amountField()->setFocus();
            type(s("100"));
            ownCounts = form->saveButton()->isEnabled(); // 30 due + its own 70
            // 100.01 is one cent over the 100 that may be paid.
            type(s("100.01"));
            moreRefused = !form->saveButton()->isEnabled();
            type(s("100"));
            saved = form->save();
            if (!saved)
                form->done(QDialog::Rejected);
        });
        PaymentInFormDialog::Options options;
        // Opening with a payment id edits that payment, under the title Edit Payment.
        options.paymentId = id;
        page->openForm(options);
        QCOMPARE(title, s("Edit Payment"));
        QCOMPARE(invoice, m_invoice);
        QVERIFY(ownCounts);
        QVERIFY(moreRefused);
        QVERIFY(saved);
        // 100 paid in total leaves nothing due, so the invoice is paid.
        QCOMPARE(due(), 0.0);
        QCOMPARE(m_seed->value(s("SELECT status FROM sale_invoices WHERE id = ?"), {m_invoice}).toString(),
                 s("paid"));
        // The toast is checked once, without polling, after save() has returned.
        QVERIFY(m_app->toasted(s("Payment updated successfully")));
    }
};

QTEST_MAIN(TestPaymentInPage)
#include "tst_payment_in_page.moc"

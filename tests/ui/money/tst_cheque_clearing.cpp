// Clearing a received cheque in a business that has no bank account yet: the clearing dialog offers
// "Add New", and the account saved there takes the money at once.

#include "../payments/payment_seed.h"
#include "core/clock.h"
#include "ui/money/bank_account_form_dialog.h"
#include "ui/money/cheque_clear_dialog.h"
#include "ui/money/cheque_detail.h"
#include "ui/money/cheques_page.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ui::money;

// Each test starts from a fresh signed-in app on a fixed clock, with a customer whose 500 invoice
// is paid by cheque 004512 and a second business beside it, but with no bank account seeded for
// the owner.
class TestChequeClearing : public QObject
{
    Q_OBJECT

private:
    // PaymentSeed keeps a reference to this SignedInRoot, so m_seed must be destroyed first;
    // cleanup resets them in that order.
    std::unique_ptr<SignedInRoot> m_app;
    std::unique_ptr<PaymentSeed> m_seed;

private Q_SLOTS:
    void initTestCase() { ui::shell::applyTheme(*qApp); }
    void init()
    {
        // A fixed clock makes the seeded invoice and payment dates the same on every run; cleanup
        // undoes it with Clock::reset().
        core::Clock::fix(QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC));
        m_app = std::make_unique<SignedInRoot>();
        QVERIFY(m_app->start(QSize(1366, 768)));
        m_seed = std::make_unique<PaymentSeed>(*m_app);
        const QString customer = m_seed->customer(QStringLiteral("Meera Stores"));
        const QString invoice = m_seed->invoice(customer, QStringLiteral("INV-1001"), 500);
        // payment() returns an empty id when the core operation fails, so this check stops a test
        // that would otherwise run without its cheque.
        QVERIFY(!m_seed->payment(customer, invoice, 500, QStringLiteral("cheque"), QStringLiteral("004512"))
                     .isEmpty());
        m_seed->otherBusiness(); // its own account list must not show here
    }
    void cleanup()
    {
        // The seed goes before the app because it still refers to the app.
        m_seed.reset();
        m_app.reset();
        core::Clock::reset();
    }

    // Every dialog handler is registered before the click that opens its dialog. The handler's
    // findings are copied to locals and checked once markCleared's click has returned.
    void withNoAccountTheClearingDialogAddsOne()
    {
        auto* page = m_app->open<ChequesPage>(QStringLiteral("/cash-bank/cheques"));
        QVERIFY(page);
        QTRY_COMPARE(page->list()->listModel()->rowCount(), 1);
        page->list()->selectRow(0);
        QTRY_VERIFY(page->detail()->record().size() != 0);

        // These start at values the checks below reject (-1 and true), so a handler that never ran
        // fails the test instead of passing.
        int accountsShown = -1;
        bool confirmWithout = true;
        QString chosen;
        SignedInRoot::whenDialog<ChequeClearDialog>([&](ChequeClearDialog* dialog) {
            // With no account for this business and the other business's account kept out, this
            // gives 0.
            accountsShown = dialog->accountBox()->count() - 1; // the first entry asks to choose
            confirmWithout = dialog->confirmButton()->isEnabled();
            QVERIFY(dialog->addAccountButton()->isVisible());
            for (const char* theme : {"light", "dark"}) {
                ui::shell::applyTheme(*qApp, ui::shell::themeFor(QLatin1String(theme)));
                SignedInRoot::shootWidget(dialog,
                                          QStringLiteral("cheque-clear-no-account-") + QLatin1String(theme));
            }
            // The default theme is put back so the form dialog and the rest of the test run in it.
            ui::shell::applyTheme(*qApp);
            // This nested handler is armed before the Add New click, which opens the account form;
            // it fills every field and saves.
            SignedInRoot::whenDialog<BankAccountFormDialog>([](BankAccountFormDialog* form) {
                QTest::keyClicks(form->nameField(), QStringLiteral("Current"));
                QTest::keyClicks(form->bankField(), QStringLiteral("City Bank"));
                QTest::keyClicks(form->numberField(), QStringLiteral("123456789012"));
                QTest::keyClicks(form->openingField(), QStringLiteral("100"));
                QVERIFY(form->save());
            });
            QTest::mouseClick(dialog->addAccountButton(), Qt::LeftButton);
            // After the form saves, the combo box is expected to select the new account, with its
            // 100 opening shown as $100.00.
            chosen = dialog->accountBox()->currentText();
            QVERIFY(dialog->confirmButton()->isEnabled());
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        });
        page->detail()->button(QStringLiteral("markCleared"))->click();
        QCOMPARE(accountsShown, 0);
        QVERIFY(!confirmWithout);
        QCOMPARE(chosen, QStringLiteral("Current (City Bank) \u00b7 $100.00"));
        QTRY_VERIFY(m_app->toasted(QStringLiteral("Cheque marked as cleared")));
        const QString owner = m_app->owner();
        QCOMPARE(
            m_seed->value(QStringLiteral("SELECT count(*) FROM bank_accounts WHERE user_id = ?"), {owner})
                .toInt(),
            1);
        // 600 is the opening 100 plus the cleared cheque's 500.
        QCOMPARE(m_seed
                     ->value(QStringLiteral("SELECT current_balance FROM bank_accounts WHERE user_id = ?"),
                             {owner})
                     .toDouble(),
                 600.0);
        // value() reads only the first row; the owner has one cheque, so that row is the cheque
        // just cleared.
        QCOMPARE(
            m_seed->value(QStringLiteral("SELECT status FROM cheques WHERE user_id = ?"), {owner}).toString(),
            QStringLiteral("cleared"));
    }
};

QTEST_MAIN(TestChequeClearing)
#include "tst_cheque_clearing.moc"

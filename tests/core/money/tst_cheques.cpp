#include "core/money/cheques.h"
#include "core/sales/payments_in.h"
#include "core/sales/sales_fixture.h"

using core::Result;
using core::Status;
using namespace core::money;

// The cheque register: the status table, clearing into an account and back, bouncing that reverses the
// payment, edits of a cleared cheque, deletion and the business boundary.
class TestCheques : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SalesFixture> f;
    QString m_party;
    QString m_bank; // balance 100
    LedgerContext m_ledger = SalesFixture::context().ledger();

    ChequeInput cheque(const QString& number, double amount, const QString& type = QStringLiteral("received"))
    {
        ChequeInput c;
        c.chequeNumber = number;
        c.type = type;
        c.customerId = m_party;
        c.customerName = QStringLiteral("Meera Stores");
        c.bankName = QStringLiteral("State Bank");
        c.date = SalesFixture::kToday;
        c.amount = amount;
        return c;
    }

    QString create(const ChequeInput& c)
    {
        const Result<QString> id = createCheque(f->adapter(), m_ledger, c);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    QString status(const QString& id)
    {
        return f->row(QStringLiteral("cheques"), id).value(u"status").toString();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SalesFixture>();
        m_party = f->party(QStringLiteral("Meera Stores"));
        m_bank = f->account(QStringLiteral("Current"), 100);
    }

    void cleanup() { f.reset(); }

    void statusTable_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        const QStringList statuses{"pending", "cleared", "bounced", "cancelled"};
        const QStringList allowed{"pending>cleared", "pending>bounced", "pending>cancelled",
                                  "cleared>pending", "cleared>bounced"};
        for (const QString& from : statuses) {
            for (const QString& to : statuses) {
                if (from != to)
                    QTest::newRow(qPrintable(from + QLatin1Char('>') + to))
                        << from << to << allowed.contains(from + QLatin1Char('>') + to);
            }
        }
    }

    void statusTable()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        const QString id = create(cheque(QStringLiteral("100"), 10));
        if (from == QLatin1String("cleared")) // a cleared cheque has its deposit
            QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        else
            support::mustQuery(f->db(), QStringLiteral("UPDATE cheques SET status = ? WHERE id = ?"),
                               {from, id});
        const Result<bool> changed = changeChequeStatus(f->adapter(), m_ledger, id, to, m_bank);
        QCOMPARE(changed.ok(), allowed);
        QCOMPARE(status(id), allowed ? to : from);
        if (!allowed)
            QCOMPARE(changed.error().message,
                     QStringLiteral("A %1 cheque cannot be marked %2").arg(from, to));
        VERIFY_BOOKS(*f);
    }

    void clearingAndMarkingPendingAgain()
    {
        const QString id = create(cheque(QStringLiteral("500"), 500));
        QCOMPARE(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared")).error().message,
                 QStringLiteral("No bank account picked"));
        QCOMPARE(status(id), QStringLiteral("pending"));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank,
                                   QStringLiteral("2026-08-30"))
                    .ok());
        QCOMPARE(f->accountBalance(m_bank), 600.0);
        host::Row row = f->row(QStringLiteral("cheques"), id);
        QCOMPARE(row.value(u"cleared_date").toString(), QStringLiteral("2026-08-30"));
        QCOMPARE(f->value(QStringLiteral("SELECT description FROM bank_transactions WHERE id = ?"), {id})
                     .toString(),
                 QStringLiteral("Cheque 500 from Meera Stores"));
        // The same status again changes nothing.
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        QCOMPARE(f->accountBalance(m_bank), 600.0);
        // Editing the amount re-posts the deposit on the same account and date.
        ChequeInput edited = cheque(QStringLiteral("500"), 450);
        QVERIFY(updateCheque(f->adapter(), m_ledger, id, edited).ok());
        QCOMPARE(f->accountBalance(m_bank), 550.0);
        QCOMPARE(f->value(QStringLiteral("SELECT date FROM bank_transactions WHERE id = ?"), {id}).toString(),
                 QStringLiteral("2026-08-30"));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("pending")).ok());
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        QVERIFY(f->row(QStringLiteral("cheques"), id).value(u"cleared_date").isNull());
        VERIFY_BOOKS(*f);
    }

    void anIssuedChequeObeysTheOverdraftRule()
    {
        const QString id = create(cheque(QStringLiteral("900"), 150, QStringLiteral("issued")));
        const Result<bool> refused =
            changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank);
        QVERIFY(!refused);
        QCOMPARE(refused.error().message, QStringLiteral("Insufficient balance: available 100.00"));
        QCOMPARE(status(id), QStringLiteral("pending"));
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        const QString card = f->account(QStringLiteral("Card"), 0, QStringLiteral("credit"));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), card).ok());
        QCOMPARE(f->accountBalance(card), -150.0);
        VERIFY_BOOKS(*f);
    }

    void bouncingAClearedChequeReversesItsPayment()
    {
        const QString item = f->product(QStringLiteral("Tea"), 50);
        core::sales::SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(item, 5, 10)});
        input.payment = {QStringLiteral("paid"), 0, QStringLiteral("cheque"), {}, QStringLiteral("321")};
        const QString invoice = *core::sales::createInvoice(f->adapter(), SalesFixture::context(), input);
        const QString id = f->value(QStringLiteral("SELECT id FROM cheques")).toString();
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        QCOMPARE(f->accountBalance(m_bank), 150.0);
        QCOMPARE(f->balance(m_party), 0.0);

        const Result<bool> reversed =
            changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("bounced"));
        QVERIFY(reversed.ok());
        QVERIFY(*reversed);
        QCOMPARE(status(id), QStringLiteral("bounced"));
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_ins")), 0);
        const host::Row header = f->row(QStringLiteral("sale_invoices"), invoice);
        QCOMPARE(header.value(u"status").toString(), QStringLiteral("unpaid"));
        QCOMPARE(header.value(u"amount_due").toDouble(), 50.0);
        QCOMPARE(f->balance(m_party), 50.0);
        VERIFY_BOOKS(*f);

        // A cheque without a payment bounces alone.
        const QString loose = create(cheque(QStringLiteral("322"), 5));
        const Result<bool> alone =
            changeChequeStatus(f->adapter(), m_ledger, loose, QStringLiteral("bounced"));
        QVERIFY(alone.ok());
        QVERIFY(!*alone);
    }

    void numbersAndInputs()
    {
        QVERIFY(!create(cheque(QStringLiteral("42"), 10)).isEmpty());
        const Result<QString> duplicate =
            createCheque(f->adapter(), m_ledger, cheque(QStringLiteral(" 42 "), 10));
        QCOMPARE(duplicate.error().code, QStringLiteral("duplicate"));
        QCOMPARE(duplicate.error().message, QStringLiteral("cheque number \"42\" already exists"));
        QCOMPARE(createCheque(f->adapter(), m_ledger, cheque(QStringLiteral("43"), 0)).error().code,
                 QStringLiteral("invalid"));
        QCOMPARE(createCheque(f->adapter(), m_ledger, cheque(QStringLiteral("43"), 5, QStringLiteral("lost")))
                     .error()
                     .code,
                 QStringLiteral("invalid"));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques")), 1);
        const auto list = chequeListQuery(SalesFixture::kBusiness);
        QCOMPARE(support::mustQuery(f->db(), list.sql, list.params).size(), 1);
    }

    void deletingGoesToTheTrashWithItsDeposit()
    {
        const QString id = create(cheque(QStringLiteral("77"), 30));
        QVERIFY(changeChequeStatus(f->adapter(), m_ledger, id, QStringLiteral("cleared"), m_bank).ok());
        const LedgerContext other = SalesFixture::context(SalesFixture::kOther).ledger();
        QCOMPARE(deleteCheque(f->adapter(), other, id).code(), QStringLiteral("not_found"));
        QCOMPARE(changeChequeStatus(f->adapter(), other, id, QStringLiteral("bounced")).error().code,
                 QStringLiteral("not_found"));
        QCOMPARE(updateCheque(f->adapter(), other, id, cheque(QStringLiteral("77"), 1)).code(),
                 QStringLiteral("not_found"));
        QVERIFY(deleteCheque(f->adapter(), m_ledger, id).ok());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cheques")), 0);
        QCOMPARE(f->accountBalance(m_bank), 100.0);
        QCOMPARE(f->count(QStringLiteral(
                              "SELECT COUNT(*) FROM trash WHERE entity_type = 'cheque' AND record_id = ?"),
                          {id}),
                 1);
        VERIFY_BOOKS(*f);
    }
};

QTEST_GUILESS_MAIN(TestCheques)
#include "tst_cheques.moc"

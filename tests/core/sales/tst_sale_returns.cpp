/*
 * Tests returning a sale invoice through createInvoice, returnInvoice, updateInvoiceStatus and
 * deleteInvoice against a fresh fixture. The four cases cover restocking or writing off stock,
 * refunding or keeping credit, refusing a second return, and deleting a returned invoice together
 * with its refund. Each test begins with a paid sale of 3 soap at 10. A second business holds a
 * party and an item with the same names, which checks that lookups stay within one business. One
 * test strips the refund link and runs the schema upgrade; another races two returns behind a held
 * write job.
 */
#include "core/data/schema_upgrade.h"
#include "core/sales/sale_invoices.h"
#include "sales_fixture.h"

#include <QSemaphore>
#include <QThread>

using core::Status;
using namespace core::sales;

// Returning a sale invoice: stock back or written off, store credit or a refund that names the invoice,
// one write job that refuses a second return, and a deleted returned invoice that takes its refund back.
class TestSaleReturns : public QObject
{
    Q_OBJECT

private:
    // The fixture is rebuilt in init and dropped in cleanup, so each test starts from a fresh
    // database.
    std::unique_ptr<SalesFixture> f;
    QString m_party;
    QString m_soap; // 10 in stock, no batch tracking

    // Returns the new invoice id. On failure it logs the error message and returns an empty
    // string.
    QString create(const SaleInvoiceInput& input)
    {
        const core::Result<QString> id = createInvoice(f->adapter(), SalesFixture::context(), input);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SalesFixture>();
        m_party = f->party(QStringLiteral("Meera Stores"));
        m_soap = f->product(QStringLiteral("Soap"), 10);
        // The second business: a party and an item of the same names, never touched by the first.
        f->party(QStringLiteral("Meera Stores"), 0, SalesFixture::kOther);
        f->product(QStringLiteral("Soap"), 10, {}, SalesFixture::kOther);
    }

    void cleanup() { f.reset(); }

    // From a paid sale of 3 at 10 (30 in cash, stock 7), store credit puts stock back to 10,
    // leaves the 30 in cash and sets the balance to -30. A refund also pays the 30 out, leaving
    // balance 0 and cash 0. A write-off keeps the stock at 7.
    void returning_data()
    {
        QTest::addColumn<bool>("restock");
        QTest::addColumn<bool>("refund");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("cash");
        QTest::newRow("store credit, stock back") << true << false << 10.0 << -30.0 << 30.0;
        QTest::newRow("refund") << true << true << 10.0 << 0.0 << 0.0;
        QTest::newRow("written off") << false << false << 7.0 << -30.0 << 30.0;
    }

    void returning()
    {
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_soap, 3, 10)});
        input.payment.status = QStringLiteral("paid");
        const QString id = create(input);
        QFETCH(bool, restock);
        QFETCH(bool, refund);
        // A return with an empty reason is rejected as invalid; the following call with a reason
        // is the one that takes effect.
        const Status empty =
            returnInvoice(f->adapter(), SalesFixture::context(), id, {QString(), restock, refund});
        QCOMPARE(empty.code(), QStringLiteral("invalid"));
        QVERIFY(returnInvoice(f->adapter(), SalesFixture::context(), id,
                              {QStringLiteral("Damaged"), restock, refund})
                    .ok());
        const host::Row header = f->row(QStringLiteral("sale_invoices"), id);
        QCOMPARE(header.value(u"status").toString(), QStringLiteral("returned"));
        QCOMPARE(header.value(u"amount_due").toDouble(), 0.0);
        QTEST(f->stock(m_soap), "stock");
        QTEST(f->balance(m_party), "balance");
        QTEST(f->cashBalance(), "cash");
        // Returning again would refund again: refused, through the return and through the status alike.
        QCOMPARE(returnInvoice(f->adapter(), SalesFixture::context(), id,
                               {QStringLiteral("Again"), restock, refund})
                     .code(),
                 QStringLiteral("refused"));
        // Setting the status to "returned" directly is refused too, so the status path cannot
        // return the invoice a second time.
        QCOMPARE(
            updateInvoiceStatus(f->adapter(), SalesFixture::context(), id, QStringLiteral("returned")).code(),
            QStringLiteral("refused"));
        // Only the successful return wrote a status change; the refused attempts added no history
        // row.
        QCOMPARE(
            f->count(QStringLiteral("SELECT COUNT(*) FROM invoice_history WHERE invoice_id = ? AND action = "
                                    "'status_changed'"),
                     {id}),
            1);
        // The refund must carry a REF- number and a note naming the invoice, which the query
        // expects to be INV-0001 in a fresh fixture.
        QCOMPARE(f->count(QStringLiteral(
                     "SELECT COUNT(*) FROM payment_outs WHERE payment_number LIKE 'REF-%' AND notes = "
                     "'Refund for INV-0001'")),
                 refund ? 1 : 0);
        VERIFY_BOOKS(*f);
    }

    // A refund names the invoice it gave the money back for; deleting the invoice takes the refund back.
    void deletingAReturnedInvoiceTakesItsRefund()
    {
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_soap, 3, 10)});
        input.payment.status = QStringLiteral("paid");
        const QString id = create(input);
        QVERIFY(
            returnInvoice(f->adapter(), SalesFixture::context(), id, {QStringLiteral("Damaged"), true, true})
                .ok());
        // The refund is found through its link column rather than its note.
        const QString refund =
            f->value(QStringLiteral("SELECT id FROM payment_outs WHERE refunded_invoice_id = ?"), {id})
                .toString();
        QVERIFY(!refund.isEmpty());
        // The refund's cash row shares its id and points back at the invoice.
        QCOMPARE(f->row(QStringLiteral("cash_transactions"), refund).value(u"related_invoice_id").toString(),
                 id);
        // The 30 paid in and the 30 refunded cancel to a cash balance of 0.
        QCOMPARE(f->cashBalance(), 0.0);
        QVERIFY(deleteInvoice(f->adapter(), SalesFixture::context(), id).ok());
        // Deleting the invoice removes both the refund and every cash row, and it restores the
        // party's balance and the soap stock to 10.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_outs")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM cash_transactions")), 0);
        QCOMPARE(f->balance(m_party), 0.0);
        QCOMPARE(f->stock(m_soap), 10.0);
        // The trash snapshot of the deleted invoice must contain the refund's id, so the refund is
        // kept with the invoice.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM trash WHERE entity_type = 'sale_invoice' AND "
                                         "record_id = ? AND instr(snapshot, ?) > 0"),
                          {id, refund}),
                 1);
        VERIFY_BOOKS(*f);
    }

    // A file written before refunds named their invoice: the upgrade that adds the link finds each refund's
    // returned invoice by its note, within its own business, so deleting the invoice takes the refund back.
    void anOldFilesRefundIsLinkedByTheUpgrade()
    {
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_soap, 3, 10)});
        input.payment.status = QStringLiteral("paid");
        const QString id = create(input);
        QVERIFY(
            returnInvoice(f->adapter(), SalesFixture::context(), id, {QStringLiteral("Damaged"), true, true})
                .ok());
        // The second business has an invoice of the same number, returned and refunded too.
        const SaleContext other = SalesFixture::context(SalesFixture::kOther);
        const QString otherParty =
            f->value(QStringLiteral("SELECT id FROM customers WHERE user_id = ?"), {SalesFixture::kOther})
                .toString();
        const QString otherSoap =
            f->value(QStringLiteral("SELECT id FROM items WHERE user_id = ?"), {SalesFixture::kOther})
                .toString();
        SaleInvoiceInput theirs = f->invoice(otherParty, {SalesFixture::line(otherSoap, 1, 7)});
        // The same invoice number gives both refunds the same note, so only the business can tell
        // the upgrade which invoice each refund belongs to.
        theirs.invoiceNumber = input.invoiceNumber;
        theirs.payment.status = QStringLiteral("paid");
        const core::Result<QString> theirId = createInvoice(f->adapter(), other, theirs);
        QVERIFY(theirId.ok());
        QVERIFY(
            returnInvoice(f->adapter(), other, *theirId, {QStringLiteral("Wrong item"), true, true}).ok());

        // As an older release left the file: no link on the refunds or their cash rows.
        for (const char* sql :
             {"DROP INDEX idx_payment_outs_by_refunded_invoice",
              "ALTER TABLE payment_outs DROP COLUMN refunded_invoice_id",
              "UPDATE cash_transactions SET related_invoice_id = NULL, related_invoice_number = NULL"})
            support::mustQuery(f->db(), QString::fromLatin1(sql));
        const QString copy = f->folder() + QStringLiteral("/before-upgrade.db");
        const core::Result<core::data::UpgradeReport> upgraded =
            core::data::upgradeSchema(f->db(), [copy] { return copy; });
        QVERIFY2(upgraded.ok(), qPrintable(upgraded.error().message));
        // The upgrade must report the link column as one it added.
        QVERIFY(upgraded->addedColumns.contains(QStringLiteral("payment_outs.refunded_invoice_id")));
        // Each business's single refund, and its cash row, must point at that business's own
        // invoice and not at the other one with the same number.
        for (const auto& [business, invoice] :
             {std::pair{SalesFixture::kBusiness, id}, std::pair{SalesFixture::kOther, *theirId}}) {
            QCOMPARE(
                f->value(QStringLiteral("SELECT refunded_invoice_id FROM payment_outs WHERE user_id = ?"),
                         {business})
                    .toString(),
                invoice);
            QCOMPARE(f->value(QStringLiteral("SELECT c.related_invoice_id FROM cash_transactions c JOIN "
                                             "payment_outs p ON p.id = c.id WHERE c.user_id = ?"),
                              {business})
                         .toString(),
                     invoice);
        }

        // Deleting the first business's invoice removes only its own refund; the other business
        // keeps its one refund.
        QVERIFY(deleteInvoice(f->adapter(), SalesFixture::context(), id).ok());
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_outs WHERE user_id = ?"),
                          {SalesFixture::kBusiness}),
                 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_outs WHERE user_id = ?"),
                          {SalesFixture::kOther}),
                 1);
        QCOMPARE(f->balance(m_party), 0.0);
        QCOMPARE(f->cashBalance(), 0.0);
        VERIFY_BOOKS(*f);
    }

    // Two returns of one invoice at once: the second finds it returned inside its own write job, so the
    // money goes back once. Both returns are held behind a third write job until both have started.
    void twoReturnsAtOnceRefundOnce()
    {
        SaleInvoiceInput input = f->invoice(m_party, {SalesFixture::line(m_soap, 3, 10)});
        input.payment.status = QStringLiteral("paid");
        const QString id = create(input);
        // The holding semaphore signals that the holder is inside its write job, and the release
        // semaphore lets that job finish.
        QSemaphore holding;
        QSemaphore release;
        std::unique_ptr<QThread> holder(QThread::create([&] {
            // This write job does no work; it only occupies the writer so that later write jobs
            // must wait behind it.
            f->adapter().write([&](core::data::Executor&) -> Status {
                holding.release();
                release.acquire();
                return {};
            });
        }));
        holder->start();
        // The returns start only after the holder has the writer, so both of them queue up behind
        // it.
        QVERIFY(holding.tryAcquire(1, 20000));
        Status results[2];
        std::unique_ptr<QThread> returns[2];
        for (int i = 0; i < 2; ++i) {
            // The loop index is captured by value, so each thread fills only its own result slot.
            returns[i].reset(QThread::create([&, i] {
                results[i] = returnInvoice(f->adapter(), SalesFixture::context(), id,
                                           {QStringLiteral("Damaged"), true, true});
            }));
            returns[i]->start();
        }
        // Two waiting writers means both returns are queued; releasing only then makes them run
        // one after the other inside the writer.
        QTRY_COMPARE_WITH_TIMEOUT(f->db().writersWaiting(), 2, 20000);
        release.release();
        QVERIFY(holder->wait(30000));
        for (const auto& thread : returns)
            QVERIFY(thread->wait(30000));
        // Exactly one return succeeds, and the other is refused.
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
        QCOMPARE((results[0].ok() ? results[1] : results[0]).code(), QStringLiteral("refused"));
        // One refund payment, cash at 0 and balance at 0 show the money went back only once.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM payment_outs")), 1);
        QCOMPARE(f->cashBalance(), 0.0);
        QCOMPARE(f->balance(m_party), 0.0);
        VERIFY_BOOKS(*f);
    }
};

QTEST_GUILESS_MAIN(TestSaleReturns)
#include "tst_sale_returns.moc"

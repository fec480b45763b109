/*
 * Checks that killing the process mid-save never leaves part of a sale behind. The test builds a
 * fixture with plain and batch-tracked items, then starts the sale-writer child program 50 times
 * against the same database folder. It reads "saved" lines from the child's standard output and
 * kills the child after a random number of them. After each kill it checks four things against the
 * database: every number reported so far is present, no invoice has fewer than 20 lines, payments
 * and history match the invoice count, and the fixture's books report no problems.
 */
#include "sales_fixture.h"

#include <QProcess>
#include <QRandomGenerator>

// Killing the process while sales are being saved never leaves part of a sale: a child program saves
// 20-line sales with their payments in a loop; it is killed (SIGKILL) at random moments 50 times, and
// after each kill every sale it reported saved is there, whole, and the books hold.
class TestSaleKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWhileSavingLeavesWholeSales()
    {
        SalesFixture f;
        const QString party = f.party(QStringLiteral("Walk-in"));
        const QString account = f.account(QStringLiteral("Current"), 0);
        // The item ids passed to the child are three plain products with large stock and two
        // tracked products with two batches each.
        QStringList items;
        for (int i = 0; i < 3; ++i)
            items << f.product(QStringLiteral("Plain %1").arg(i), 1000000);
        for (int i = 0; i < 2; ++i) {
            const QString item = f.trackedProduct(QStringLiteral("Tracked %1").arg(i));
            f.addBatch(item, QStringLiteral("A%1").arg(i), QStringLiteral("2031-01-31"), 400000);
            f.addBatch(item, QStringLiteral("B%1").arg(i), QStringLiteral("2032-01-31"), 400000);
            items << item;
        }

        // The seed goes into every failure message and the final log line, so a failing sequence
        // of waits can be replayed with the same seed.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // Sale numbers accumulate across rounds, because sales saved before an earlier kill must
        // still be whole after every later one.
        QStringList reported;
        for (int round = 0; round < 50; ++round) {
            const QString context = QStringLiteral("seed %1, round %2").arg(seed).arg(round);
            QProcess child;
            QStringList saved;
            // A read can end mid-line, so this buffer keeps the unfinished tail and only complete
            // lines up to a newline are parsed.
            QByteArray pending;
            connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
                pending += child.readAllStandardOutput();
                for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                    const QString line = QString::fromUtf8(pending.left(end)).trimmed();
                    pending.remove(0, end + 1);
                    // Only "saved X" lines count, and mid(6) strips the prefix to leave X.
                    if (line.startsWith(QLatin1String("saved ")))
                        saved << line.mid(6);
                }
            });
            // Separate channels keep standard error out of the parsed output, so it can be shown
            // if the child exits early.
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QStringLiteral(KORVANE_SALE_WRITER),
                        QStringList{f.folder(), SalesFixture::kBusiness, party, account} + items);
            QVERIFY2(child.waitForStarted(30000), qPrintable(context));
            // A value from 0 to 3 is the number of reported saves to wait for; with 0 the kill may
            // land before the first save finishes.
            const int wait = int(random.bounded(4));
            QTRY_VERIFY2_WITH_TIMEOUT(saved.size() >= wait || child.state() == QProcess::NotRunning,
                                      qPrintable(context), 120000);
            // The child must still be running so that the kill interrupts live work; if it has
            // already exited, its standard error explains why.
            QVERIFY2(
                child.state() == QProcess::Running,
                qPrintable(context + QStringLiteral(": ") + QString::fromUtf8(child.readAllStandardError())));
            child.kill();
            // The process must be fully gone before the database is inspected.
            QVERIFY(child.waitForFinished(30000));
            reported << saved;

            // Every sale reported saved is there, and no sale is there in part.
            for (const QString& number : std::as_const(reported)) {
                QVERIFY2(
                    f.count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices WHERE invoice_number = ?"),
                            {number}) == 1,
                    qPrintable(context + QStringLiteral(": lost ") + number));
            }
            // An invoice with fewer than 20 lines would be a sale cut off mid-write.
            QCOMPARE(
                f.count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices i WHERE (SELECT COUNT(*) FROM "
                                       "sale_invoice_items l WHERE l.invoice_id = i.id) < 20")),
                0);
            const int invoices = f.count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices"));
            // Each sale carries exactly one payment and one "created" history row, so both counts
            // must equal the invoice count.
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM payment_ins")), invoices);
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM invoice_history WHERE action = 'created'")),
                     invoices);
            const QStringList problems = f.books();
            QVERIFY2(problems.isEmpty(),
                     qPrintable(context + QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
        }
        qInfo() << "seed" << seed << "sales saved across 50 kills:" << reported.size();
    }
};

QTEST_GUILESS_MAIN(TestSaleKill)
#include "tst_sale_kill.moc"

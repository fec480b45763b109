// Random sequences of purchase operations from a seed: purchases with payments at creation, receipts in
// several batches with bonuses and price changes, partial receipts, closing the rest, edits, cancels,
// deletes, later payments and refusals. After every step item stock, the on hand of every batch, supplier
// balances, cash and bank must equal their formulas, and a refusal must leave every table as it was. The
// seed is printed with every failure; set KORVANE_SEED to replay one.

#include "purchase_moves.h"
#include "purchases_fixture.h"
#include "support/books_check.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

using namespace core::purchases;

class TstPurchaseBooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomPurchasesKeepTheBooks_data();
    void randomPurchasesKeepTheBooks();
};

namespace {

// The on hand of every batch straight from the purchase lines (only purchases move stock here): counted
// purchases add each line's received quantity, or its quantity when that is NULL.
QHash<QString, double> expectedOnHand(PurchasesFixture& f)
{
    QHash<QString, double> onHand;
    for (const host::Row& row :
         f.query(QStringLiteral(
                     "SELECT l.item_id, COALESCE(b.id, '') AS batch, SUM(COALESCE(l.received_quantity, "
                     "l.quantity)) AS qty FROM purchase_invoice_items l JOIN purchase_invoices d ON d.id = "
                     "l.invoice_id LEFT JOIN item_batches b ON b.id = l.batch_id AND b.item_id = l.item_id "
                     "WHERE l.user_id = ? AND ") +
                     core::inventory::purchaseCountsCondition(QStringLiteral("d")) +
                     QStringLiteral(" GROUP BY l.item_id, COALESCE(b.id, '')"),
                 {PurchasesFixture::kBusiness}))
        onHand.insert(row.value(u"item_id").toString() + QLatin1Char('|') + row.value(u"batch").toString(),
                      row.value(u"qty").toDouble());
    return onHand;
}

QString batchBreach(PurchasesFixture& f)
{
    const QHash<QString, double> expected = expectedOnHand(f);
    const auto rows = core::inventory::loadBusinessBatchStock(f.adapter(), PurchasesFixture::kBusiness);
    if (!rows)
        return rows.error().message;
    for (const core::inventory::BatchStockRow& row : *rows) {
        const double want = expected.value(row.itemId + QLatin1Char('|') + row.batchId);
        if (std::abs(row.onHand - want) > 0.0005)
            return QStringLiteral("batch %1 of %2: on hand %3, lines %4")
                .arg(row.batchId, row.itemId)
                .arg(row.onHand)
                .arg(want);
    }
    return {};
}

// A fingerprint of every table a purchase operation writes.
QByteArray fingerprint(PurchasesFixture& f)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table : {"purchase_invoices", "purchase_invoice_items", "payment_outs",
                              "cash_transactions", "bank_transactions", "bank_accounts", "items",
                              "item_batches", "customers", "trash", "invoice_history"}) {
        for (const host::Row& row :
             f.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
            hash.addData(QJsonDocument(row.toJsonObject()).toJson(QJsonDocument::Compact));
    }
    return hash.result();
}

} // namespace

void TstPurchaseBooks::randomPurchasesKeepTheBooks_data()
{
    QTest::addColumn<quint32>("seed");
    const QByteArray fixed = qgetenv("KORVANE_SEED");
    if (!fixed.isEmpty()) {
        QTest::newRow("given seed") << fixed.toUInt();
        return;
    }
    const quint32 base = QRandomGenerator::global()->generate();
    for (quint32 i = 0; i < 3; ++i)
        QTest::addRow("seed %u", base + i) << base + i;
}

void TstPurchaseBooks::randomPurchasesKeepTheBooks()
{
    QFETCH(quint32, seed);
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    PurchasesFixture f;
    auto pick = [&](int n) { return static_cast<int>(random.bounded(n)); };

    PurchaseMoves::Setup setup;
    setup.adapter = &f.adapter();
    setup.db = &f.db();
    setup.context = f.context();
    setup.suppliers = {f.supplier(QStringLiteral("Medline")), f.supplier(QStringLiteral("Pharmco"))};
    for (int i = 0; i < 4; ++i) {
        QJsonObject fields;
        if (i == 3)
            fields.insert(QStringLiteral("trackingMode"), QStringLiteral("none"));
        setup.items << f.product(QStringLiteral("Item %1").arg(i), fields);
    }
    setup.bankAccount = f.bankAccount(QStringLiteral("Current"), 400);
    setup.date = QStringLiteral("2026-09-15");
    f.product(QStringLiteral("Theirs"), {}, PurchasesFixture::kOther);
    PurchaseMoves moves(setup, pick);

    QStringList trail;
    int refusals = 0;
    for (int step = 0; step < 90; ++step) {
        const int op = pick(10);
        const QByteArray before = fingerprint(f);
        const PurchaseMoves::Move move = op <= 2   ? moves.create()
                                         : op <= 4 ? moves.receive()
                                         : op == 5 ? moves.closeRest()
                                         : op == 6 ? moves.edit()
                                         : op == 7 ? moves.cancelOrDelete()
                                         : op == 8 ? moves.pay()
                                                   : moves.refusal();
        if (move.what.isEmpty())
            continue;
        const core::Status& outcome = move.outcome;
        trail << move.what + (outcome ? QString() : QStringLiteral(" (refused: %1)").arg(outcome.message()));
        const QString context =
            QStringLiteral("seed %1, step %2: %3")
                .arg(seed)
                .arg(step)
                .arg(trail.mid(std::max<qsizetype>(0, trail.size() - 4)).join(QStringLiteral("; ")));
        const QString wrong = PurchaseMoves::unexpectedRefusal(move);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QStringLiteral(": ") + context));
        if (!outcome) {
            ++refusals;
            QVERIFY2(fingerprint(f) == before,
                     qPrintable(QStringLiteral("refusal wrote something: ") + context));
        }
        const QString breach = f.booksBreach();
        QVERIFY2(breach.isEmpty(), qPrintable(breach + QStringLiteral(" after ") + context));
        const QString batches = batchBreach(f);
        QVERIFY2(batches.isEmpty(), qPrintable(batches + QStringLiteral(" after ") + context));
        // The whole books check too: amounts paid and due, and paid, partial and the rest agreeing with them.
        const QStringList books = support::checkBooks(f.adapter(), PurchasesFixture::kBusiness);
        QVERIFY2(books.isEmpty(),
                 qPrintable(books.join(QLatin1Char('\n')) + QStringLiteral("\nafter ") + context));
    }
    QVERIFY2(refusals > 0, qPrintable(QStringLiteral("seed %1 never met a refusal").arg(seed)));
    QCOMPARE(f.booksBreach(PurchasesFixture::kOther), QString());
}

QTEST_GUILESS_MAIN(TstPurchaseBooks)
#include "tst_purchase_books.moc"

// Random sequences of purchase operations from a seed: purchases with payments at creation, receipts in
// several batches with bonuses and price changes, partial receipts, closing the rest, edits, cancels,
// deletes, later payments and refusals. After every step item stock, the on hand of every batch, supplier
// balances, cash and bank must equal their formulas, and a refusal must leave every table as it was. The
// seed is printed with every failure; set KORVANE_SEED to replay one.

#include "core/money/bank_ledger.h"
#include "core/purchases/close_rest.h"
#include "core/purchases/purchase_payments.h"
#include "purchases_fixture.h"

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
    const auto ctx = f.context();
    auto pick = [&](int n) { return static_cast<int>(random.bounded(n)); };
    auto money = [&](int max) { return (1 + pick(max * 4)) / 4.0; };

    const QStringList suppliers{f.supplier(QStringLiteral("Medline")), f.supplier(QStringLiteral("Pharmco"))};
    QStringList items;
    for (int i = 0; i < 4; ++i) {
        QJsonObject fields;
        if (i == 3)
            fields.insert(QStringLiteral("trackingMode"), QStringLiteral("none"));
        items << f.product(QStringLiteral("Item %1").arg(i), fields);
    }
    const QString account = f.bankAccount(QStringLiteral("Current"), 400);
    f.product(QStringLiteral("Theirs"), {}, PurchasesFixture::kOther);
    const QStringList batchNumbers{QString(), QStringLiteral("L1"), QStringLiteral("L2"),
                                   QStringLiteral("l2"), QStringLiteral("L3")};
    const QStringList expiries{QString(), QStringLiteral("2027-03-31"), QStringLiteral("2028-01-31")};

    auto randomLines = [&]() {
        QList<PurchaseLineInput> lines;
        for (int n = 1 + pick(3); n > 0; --n) {
            PurchaseLineInput line = f.line(items.at(pick(items.size())), 1 + pick(12), money(20),
                                            batchNumbers.at(pick(batchNumbers.size())), expiries.at(pick(3)));
            line.discountPercent = pick(3) == 0 ? pick(20) : 0;
            line.taxPercent = pick(2) == 0 ? 5 : 0;
            line.bonusQuantity = pick(4) == 0 ? 1 + pick(3) : 0;
            lines << line;
        }
        return lines;
    };
    auto purchases = [&](const QString& condition) {
        QStringList ids;
        for (const host::Row& row :
             f.query(QStringLiteral("SELECT p.id FROM purchase_invoices p WHERE p.user_id = ? "
                                    "AND ") +
                         condition + QStringLiteral(" ORDER BY p.rowid"),
                     {PurchasesFixture::kBusiness}))
            ids << row.value(u"id").toString();
        return ids;
    };
    const QString partly =
        QStringLiteral("EXISTS (SELECT 1 FROM purchase_invoice_items l WHERE l.invoice_id = p.id "
                       "AND l.received_quantity IS NOT NULL AND l.received_quantity < l.quantity "
                       "- 0.0005)");
    const QString open = QStringLiteral("p.status NOT IN ('cancelled', 'returned')");

    // A receipt plan for what is still to come, some lines left out, some parts split, repriced or with a
    // bonus.
    auto randomPlan = [&](const QString& id) {
        ReceiptPlan plan;
        const bool received = !f.purchase(id).value(u"received_at").isNull();
        for (const host::Row& line : f.lines(id)) {
            const QVariant rq = line.value(u"received_quantity");
            const double so =
                received ? (rq.isNull() ? line.value(u"quantity").toDouble() : rq.toDouble()) : 0;
            double remaining = line.value(u"quantity").toDouble() - so;
            if (remaining <= 0.0005 || pick(4) == 0)
                continue;
            ReceiptPlanLine planLine{line.value(u"id").toString(), {}};
            for (int parts = 1 + pick(2); parts > 0 && remaining > 0.0005; --parts) {
                ReceiptPart part;
                part.quantity =
                    parts == 1 && pick(2) == 0 ? remaining : std::max(1.0, std::floor(remaining / 2));
                part.quantity = std::min(part.quantity, remaining);
                remaining -= part.quantity;
                part.batchNumber = batchNumbers.at(pick(batchNumbers.size()));
                part.expiryDate = expiries.at(pick(3));
                if (pick(4) == 0)
                    part.unitPrice = money(20);
                part.bonusQuantity = pick(4) == 0 ? 1 : 0;
                planLine.parts << part;
            }
            plan << planLine;
        }
        return plan;
    };

    QStringList trail;
    int refusals = 0;
    for (int step = 0; step < 90; ++step) {
        const int op = pick(10);
        QString what;
        QByteArray before;
        core::Status outcome;
        bool mustRefuse = false;
        if (op <= 2) {
            PurchaseHeaderInput header = f.header(suppliers.at(pick(2)));
            const int kind = pick(5);
            header.status = kind == 0   ? QStringLiteral("draft")
                            : kind == 4 ? QStringLiteral("received")
                                        : QStringLiteral("ordered");
            header.discountAmount = pick(3) == 0 ? money(5) : 0;
            if (kind == 2 || kind == 3) {
                header.initialPaymentStatus = kind == 2 ? QStringLiteral("paid") : QStringLiteral("partial");
                header.status = kind == 2 ? QStringLiteral("paid") : header.status;
                header.initialAmountPaid = money(30);
                header.initialPaymentMode = pick(2) == 0 ? QStringLiteral("cash") : QStringLiteral("bank");
                header.initialBankAccountId = account;
            }
            what = QStringLiteral("create %1/%2").arg(header.status, header.initialPaymentStatus);
            before = fingerprint(f);
            const auto created = createOrder(f.adapter(), ctx, header, randomLines());
            outcome = created ? core::Status() : core::Status(created.error());
            // Only an overdraft may refuse a creation here.
            if (!created)
                QVERIFY2(core::money::isInsufficientBalance(created.error()),
                         qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(created.error().message)));
        } else if (op <= 4) {
            const QStringList candidates = purchases(
                open + QStringLiteral(" AND (p.received_at IS NULL OR ") + partly + QLatin1Char(')'));
            if (candidates.isEmpty())
                continue;
            const QString id = candidates.at(pick(candidates.size()));
            StatusOptions options;
            options.receipt = randomPlan(id);
            what = QStringLiteral("receive %1 lines of %2").arg(options.receipt->size()).arg(id.left(6));
            before = fingerprint(f);
            const auto booked =
                updateInvoiceStatus(f.adapter(), ctx, id, QStringLiteral("received"), options);
            outcome = booked ? core::Status() : core::Status(booked.error());
            mustRefuse = options.receipt->isEmpty();
        } else if (op == 5) {
            const QStringList candidates = purchases(open + QStringLiteral(" AND ") + partly);
            if (candidates.isEmpty())
                continue;
            what = QStringLiteral("close the rest");
            before = fingerprint(f);
            outcome = closeRest(f.adapter(), ctx, candidates.at(pick(candidates.size())));
        } else if (op == 6) {
            const QStringList candidates = purchases(QStringLiteral("1 = 1"));
            if (candidates.isEmpty())
                continue;
            const QString id = candidates.at(pick(candidates.size()));
            const bool waiting =
                !purchases(QStringLiteral("p.id = '") + id + QStringLiteral("' AND ") + partly).isEmpty();
            PurchaseHeaderInput header =
                f.header(suppliers.at(pick(2)), f.purchase(id).value(u"status").toString());
            header.invoiceNumber = f.purchase(id).value(u"invoice_number").toString();
            what = QStringLiteral("edit %1").arg(id.left(6));
            before = fingerprint(f);
            outcome = updateInvoice(f.adapter(), ctx, id, header, randomLines());
            mustRefuse = waiting;
        } else if (op == 7) {
            const QStringList candidates = purchases(QStringLiteral("1 = 1"));
            if (candidates.isEmpty())
                continue;
            const QString id = candidates.at(pick(candidates.size()));
            before = fingerprint(f);
            if (pick(2) == 0) {
                what = QStringLiteral("cancel %1").arg(id.left(6));
                const auto done = updateInvoiceStatus(f.adapter(), ctx, id, QStringLiteral("cancelled"));
                outcome = done ? core::Status() : core::Status(done.error());
            } else {
                what = QStringLiteral("delete %1").arg(id.left(6));
                outcome = deleteInvoice(f.adapter(), ctx, id);
            }
        } else if (op == 8) {
            const QStringList candidates = purchases(open + QStringLiteral(" AND p.amount_due > 0.005"));
            if (candidates.isEmpty())
                continue;
            PurchasePaymentInput payment{candidates.at(pick(candidates.size())), money(40)};
            payment.mode = pick(2) == 0 ? QStringLiteral("cash") : QStringLiteral("bank");
            payment.bankAccountId = account;
            what = QStringLiteral("pay %1 by %2").arg(payment.amount).arg(payment.mode);
            before = fingerprint(f);
            const auto paid = recordPurchasePayment(f.adapter(), ctx, payment);
            outcome = paid ? core::Status() : core::Status(paid.error());
            if (!paid)
                QVERIFY2(core::money::isInsufficientBalance(paid.error()), qPrintable(paid.error().message));
        } else {
            // Refusals: a cheque at creation, closing what is not open, receiving too much.
            before = fingerprint(f);
            mustRefuse = true;
            const QStringList received =
                purchases(QStringLiteral("p.received_at IS NOT NULL AND NOT ") + partly);
            if (pick(2) == 0 || received.isEmpty()) {
                PurchaseHeaderInput header = f.header(suppliers.first(), QStringLiteral("paid"));
                header.initialPaymentStatus = QStringLiteral("paid");
                header.initialPaymentMode = QStringLiteral("cheque");
                what = QStringLiteral("refuse a cheque");
                const auto created = createOrder(f.adapter(), ctx, header, randomLines());
                outcome = created ? core::Status() : core::Status(created.error());
            } else {
                what = QStringLiteral("refuse closing a closed purchase");
                outcome = closeRest(f.adapter(), ctx, received.at(pick(received.size())));
            }
        }
        trail << what + (outcome ? QString() : QStringLiteral(" (refused: %1)").arg(outcome.message()));
        const QString context =
            QStringLiteral("seed %1, step %2: %3")
                .arg(seed)
                .arg(step)
                .arg(trail.mid(std::max<qsizetype>(0, trail.size() - 4)).join(QStringLiteral("; ")));
        if (mustRefuse)
            QVERIFY2(!outcome, qPrintable(context));
        if (!outcome) {
            ++refusals;
            QVERIFY2(fingerprint(f) == before,
                     qPrintable(QStringLiteral("refusal wrote something: ") + context));
        }
        const QString breach = f.booksBreach();
        QVERIFY2(breach.isEmpty(), qPrintable(breach + QStringLiteral(" after ") + context));
        const QString batches = batchBreach(f);
        QVERIFY2(batches.isEmpty(), qPrintable(batches + QStringLiteral(" after ") + context));
    }
    QVERIFY2(refusals > 0, qPrintable(QStringLiteral("seed %1 never met a refusal").arg(seed)));
    QCOMPARE(f.booksBreach(PurchasesFixture::kOther), QString());
}

QTEST_GUILESS_MAIN(TstPurchaseBooks)
#include "tst_purchase_books.moc"

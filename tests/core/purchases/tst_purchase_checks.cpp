// What a purchase and its payments accept: the checks of the sale side (discount 0 to 100 %, no negative
// numbers, a payment never above what is due nor of nothing, a known payment status and mode, real dates),
// made in the core whatever the form let through, with nothing written on a refusal; and the status that
// follows from the amounts at their boundaries.

#include "core/purchases/purchase_payments.h"
#include "purchases_fixture.h"

using core::purchases::PurchaseHeaderInput;
using core::purchases::PurchaseLineInput;
using core::purchases::PurchasePaymentInput;

// Qt Test class. QTEST_GUILESS_MAIN runs each private slot as a test function. Each slot ending in
// _data only declares columns and rows, and the slot of the same name without the suffix runs once
// per row, reading its values with QFETCH.
class TstPurchaseChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows for the refusal test: each names one field and the text of the bad value put into it.
    void createRefusesWhatTheSaleSideRefuses_data();
    void createRefusesWhatTheSaleSideRefuses();
    // Rows for the purchase as created: line price and discount, the payment asked for, and the
    // status and amount due expected after it.
    void initialPaymentBoundaries_data();
    void initialPaymentBoundaries();
    // Rows for payments made after creation; the list column lets a row reach the due in several
    // steps.
    void laterPaymentBoundaries_data();
    void laterPaymentBoundaries();
};

namespace {

// Everything a refused creation could have left behind, in one text.
QString traces(PurchasesFixture& f)
{
    // SQLite's || turns each COUNT into text, and the counts of seven tables are joined with '/'.
    // One string comparison before and after a call therefore catches a row left in any of them.
    // If a refused creation left one batch row, the third field would go up by one and the two
    // strings would differ.
    return f
        .query(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM purchase_invoices) || '/' || "
            "(SELECT COUNT(*) FROM purchase_invoice_items) || '/' || (SELECT COUNT(*) FROM item_batches) || "
            "'/' "
            "|| (SELECT COUNT(*) FROM payment_outs) || '/' || (SELECT COUNT(*) FROM cash_transactions) || "
            "'/' || "
            "(SELECT COUNT(*) FROM bank_transactions) || '/' || (SELECT COUNT(*) FROM cheques)"))
        .first()
        .at(0)
        .toString();
}

// The other business's purchase, paid 5 of its 20: it must never change.
QString otherBusinessPurchase(PurchasesFixture& f)
{
    // Both the supplier and the product are made under PurchasesFixture::kOther, so this purchase
    // belongs to the second business sharing the same database.
    const QString supplier = f.supplier(QStringLiteral("Medline"), PurchasesFixture::kOther);
    const QString item = f.product(QStringLiteral("Gauze"), {}, PurchasesFixture::kOther);
    PurchaseHeaderInput header = PurchasesFixture::header(supplier);
    header.initialPaymentStatus = QStringLiteral("partial");
    // The line below is 2 × 10 = 20, so a partial payment of 5 leaves 15 due on this purchase.
    header.initialAmountPaid = 5;
    // f.create is the fixture's helper; only the new purchase's id is kept, to read its row again
    // later.
    return f.create(header, {PurchasesFixture::line(item, 2, 10)}, PurchasesFixture::kOther).id;
}

// Joins status, amount_paid and amount_due with spaces, so one compare of the before and after
// strings catches a change to any of the three.
QString otherState(PurchasesFixture& f, const QString& id)
{
    // The purchase's row is read fresh on every call, so the result reflects what is stored now.
    const host::Row row = f.purchase(id);
    return QStringLiteral("%1 %2 %3")
        .arg(row.value(u"status").toString(), row.value(u"amount_paid").toString(),
             row.value(u"amount_due").toString());
}

} // namespace

// Each row changes one thing of a purchase of 2 × 10 received and paid in cash at creation (or ordered
// with a partial payment), then expects a refusal (code invalid) that writes nothing.
void TstPurchaseChecks::createRefusesWhatTheSaleSideRefuses_data()
{
    // Both columns are text: numeric values are parsed by the test, and date values are passed
    // through as typed.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // 150 and 100.01 are just outside the 0 to 100 range on the high side; -5 is outside it on the
    // low side.
    QTest::newRow("line discount 150 %") << QStringLiteral("discount") << QStringLiteral("150");
    QTest::newRow("line discount 100.01 %") << QStringLiteral("discount") << QStringLiteral("100.01");
    QTest::newRow("line discount -5 %") << QStringLiteral("discount") << QStringLiteral("-5");
    QTest::newRow("line discount nan") << QStringLiteral("discount") << QStringLiteral("nan");
    QTest::newRow("negative price") << QStringLiteral("price") << QStringLiteral("-1");
    QTest::newRow("infinite price") << QStringLiteral("price") << QStringLiteral("inf");
    QTest::newRow("tax 101 %") << QStringLiteral("tax") << QStringLiteral("101");
    QTest::newRow("negative tax") << QStringLiteral("tax") << QStringLiteral("-2");
    QTest::newRow("negative MRP") << QStringLiteral("mrp") << QStringLiteral("-3");
    QTest::newRow("negative bonus") << QStringLiteral("bonus") << QStringLiteral("-1");
    // Document-level discount rows: the percent form is tried above 100, and the amount form below
    // zero.
    QTest::newRow("document discount 120 %") << QStringLiteral("documentPercent") << QStringLiteral("120");
    QTest::newRow("negative document discount") << QStringLiteral("documentAmount") << QStringLiteral("-4");
    // Amount rows run through the else branch of the test: an ordered purchase with a partial
    // payment. The total is 2 × 10 = 20, so 20.01 is one cent too many.
    QTest::newRow("partial 500 on a total of 20") << QStringLiteral("partial") << QStringLiteral("500");
    QTest::newRow("partial one cent above the total") << QStringLiteral("partial") << QStringLiteral("20.01");
    QTest::newRow("negative partial") << QStringLiteral("partial") << QStringLiteral("-1");
    // The status and mode rows replace one field of that same partial payment with a word outside
    // the accepted set.
    QTest::newRow("unknown payment status") << QStringLiteral("status") << QStringLiteral("later");
    QTest::newRow("unknown payment mode") << QStringLiteral("mode") << QStringLiteral("crypto");
    // "bank" and "cheque" are known modes, but their rows leave the account id or the cheque
    // number unset, so the missing detail is what is refused.
    QTest::newRow("bank without account") << QStringLiteral("mode") << QStringLiteral("bank");
    QTest::newRow("cheque without number") << QStringLiteral("mode") << QStringLiteral("cheque");
    // The test also sets a cheque mode and a number for this row, so the slashed due date is the
    // only fault.
    QTest::newRow("cheque date not a date") << QStringLiteral("chequeDate") << QStringLiteral("2026/10/01");
    QTest::newRow("invoice date with slashes") << QStringLiteral("date") << QStringLiteral("2026/09/15");
    // The empty string replaces the header date outright, so the purchase has no date at all.
    QTest::newRow("invoice date empty") << QStringLiteral("date") << QStringLiteral("");
    // The form is right, but the thirtieth of February is not a real day, so a shape check alone
    // would not catch it.
    QTest::newRow("due date not a day") << QStringLiteral("dueDate") << QStringLiteral("2026-02-30");
    // Day-month-year order with dashes; the row expects it to be refused like the slashed forms.
    QTest::newRow("expected delivery day first")
        << QStringLiteral("expected") << QStringLiteral("15-09-2026");
    QTest::newRow("line expiry with slashes") << QStringLiteral("expiry") << QStringLiteral("2027/03/31");
    // The year and month are there but not the day.
    QTest::newRow("line manufacture month only") << QStringLiteral("made") << QStringLiteral("2026-04");
}

// Each row is a separate fixture, so nothing written by one row can be seen by another.
void TstPurchaseChecks::createRefusesWhatTheSaleSideRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    PurchasesFixture f;
    // The other business's purchase is made first and its state recorded, so the last compares
    // show that the refusal did not reach across businesses.
    const QString other = otherBusinessPurchase(f);
    const QString otherBefore = otherState(f, other);
    const QString supplier = f.supplier(QStringLiteral("Medico"));
    // Batch tracking makes the line carry a batch number and an expiry date, so the expiry and
    // manufacture rows reach the batch path.
    const QString item =
        f.product(QStringLiteral("Bandage"), {{QStringLiteral("trackingMode"), QStringLiteral("batch")}});
    // Parsed once for every row; the date rows never read it, since their values go in as text.
    const double number = value.toDouble();

    // 2 units at 10 with batch B1 and an expiry date, for a total of 20 before any change.
    PurchaseLineInput line =
        PurchasesFixture::line(item, 2, 10, QStringLiteral("B1"), QStringLiteral("2027-03-31"));
    // In the base case the purchase is created paid and paid in full, so the goods are received
    // and cash moves. A line or date fault is therefore tested where creation would write stock, a
    // batch, a payment and cash.
    PurchaseHeaderInput header = PurchasesFixture::header(supplier, QStringLiteral("paid"));
    header.initialPaymentStatus = QStringLiteral("paid");
    // Each branch sets exactly one member from the row; every other value stays as built above.
    if (field == QLatin1String("discount"))
        line.discountPercent = value == QLatin1String("nan") ? std::nan("") : number;
    else if (field == QLatin1String("price"))
        line.unitPrice = value == QLatin1String("inf") ? INFINITY : number;
    else if (field == QLatin1String("tax"))
        line.taxPercent = number;
    else if (field == QLatin1String("mrp"))
        line.mrp = number;
    else if (field == QLatin1String("bonus"))
        line.bonusQuantity = number;
    else if (field == QLatin1String("documentPercent"))
        header.discountPercent = number;
    else if (field == QLatin1String("documentAmount"))
        header.discountAmount = number;
    else if (field == QLatin1String("date"))
        header.date = value;
    else if (field == QLatin1String("dueDate"))
        header.dueDate = value;
    else if (field == QLatin1String("expected"))
        header.expectedDeliveryDate = value;
    else if (field == QLatin1String("expiry"))
        line.expiryDate = value;
    else if (field == QLatin1String("made"))
        line.manufactureDate = value;
    else {
        // The payment rows start instead from an ordered purchase with 5 paid in part, and then
        // change only the named payment field.
        header.status = QStringLiteral("ordered");
        header.initialPaymentStatus = QStringLiteral("partial");
        header.initialAmountPaid = 5;
        if (field == QLatin1String("partial"))
            header.initialAmountPaid = number;
        else if (field == QLatin1String("status"))
            header.initialPaymentStatus = value;
        else if (field == QLatin1String("mode"))
            header.initialPaymentMode = value;
        else if (field == QLatin1String("chequeDate")) {
            // Mode and number are filled in so that the cheque branch of the payment is taken.
            header.initialPaymentMode = QStringLiteral("cheque");
            header.initialChequeNumber = QStringLiteral("000123");
            header.initialChequeDueDate = value;
        }
    }

    // Snapshot taken after all setup, including the other business's purchase, so only what
    // createOrder writes can change it.
    const QString before = traces(f);
    // The core is called directly rather than through f.create, so the test holds the result and
    // can read its error.
    const auto created = core::purchases::createOrder(f.adapter(), f.context(), header, {line});
    QVERIFY2(!created.ok(), "accepted");
    // Every row expects the same code, "invalid", and a message that is not empty.
    QCOMPARE(created.error().code, QStringLiteral("invalid"));
    QVERIFY(!created.error().message.isEmpty());
    // The seven table counts are unchanged: a refusal leaves no partial rows behind in any of
    // them.
    QCOMPARE(traces(f), before);
    QCOMPARE(f.cash(), 0.0);
    // No stock was added for the batch-tracked item, whether the refusal came from a line field or
    // from the payment.
    QCOMPARE(f.stock(item), 0.0);
    QCOMPARE(otherState(f, other), otherBefore);
    // An empty string from booksBreach means the fixture's books check found nothing to report.
    QCOMPARE(f.booksBreach(), QString());
}

// The initial payment at its edges: nothing paid leaves the passed status; a payment that leaves exactly
// 0 due is paid (however the cents add up); a 100 % line discount is allowed and gives a total of 0.
void TstPurchaseChecks::initialPaymentBoundaries_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("paymentStatus");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("due");
    // 2 × 10 = 20 with nothing paid: the status stays ordered and all 20 is due.
    QTest::newRow("unpaid") << 10.0 << 0.0 << QStringLiteral("unpaid") << 0.0 << QStringLiteral("ordered")
                            << 20.0;
    // A partial payment of 0 at creation is accepted and behaves like unpaid. Later payments of 0
    // are refused instead.
    QTest::newRow("partial of nothing")
        << 10.0 << 0.0 << QStringLiteral("partial") << 0.0 << QStringLiteral("ordered") << 20.0;
    // 19.99 paid of 20 leaves 0.01 due, so the status becomes partial.
    QTest::newRow("partial one cent short")
        << 10.0 << 0.0 << QStringLiteral("partial") << 19.99 << QStringLiteral("partial") << 0.01;
    // A "partial" payment that covers the whole 20 is recorded as paid, with nothing due.
    QTest::newRow("partial of the whole total")
        << 10.0 << 0.0 << QStringLiteral("partial") << 20.0 << QStringLiteral("paid") << 0.0;
    // 2 × 0.15 gives a total of 0.30, while the double 0.1 + 0.2 is 0.30000000000000004, a hair
    // above it. The row expects this to be accepted and to end paid with 0 due.
    QTest::newRow("partial of 0.1 + 0.2")
        << 0.15 << 0.0 << QStringLiteral("partial") << 0.1 + 0.2 << QStringLiteral("paid") << 0.0;
    // With the status paid the amount column is 0, yet 0 ends up due: the paid status settles the
    // whole total of 20.
    QTest::newRow("paid") << 10.0 << 0.0 << QStringLiteral("paid") << 0.0 << QStringLiteral("paid") << 0.0;
    // A 100 % discount is inside the allowed range. It gives a total of 0, and the status stays
    // ordered with nothing due.
    QTest::newRow("full line discount")
        << 10.0 << 100.0 << QStringLiteral("unpaid") << 0.0 << QStringLiteral("ordered") << 0.0;
}

// Each row creates one purchase of 2 × price and checks its stored status, its amount due and the
// cash moved.
void TstPurchaseChecks::initialPaymentBoundaries()
{
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(QString, paymentStatus);
    QFETCH(double, amount);
    QFETCH(QString, status);
    QFETCH(double, due);
    PurchasesFixture f;
    const QString other = otherBusinessPurchase(f);
    const QString otherBefore = otherState(f, other);
    const QString supplier = f.supplier(QStringLiteral("Medico"));
    const QString item = f.product(QStringLiteral("Bandage"));
    // The line's total before discount is 2 × price: 20 in most rows, 0.30 in the 0.1 + 0.2 row.
    PurchaseLineInput line = PurchasesFixture::line(item, 2, price);
    line.discountPercent = discount;
    PurchaseHeaderInput header = PurchasesFixture::header(supplier);
    header.initialPaymentStatus = paymentStatus;
    header.initialAmountPaid = amount;
    // Every row here must be accepted; QVERIFY2 prints the core's message if it is not.
    const auto created = core::purchases::createOrder(f.adapter(), f.context(), header, {line});
    QVERIFY2(created.ok(), qPrintable(created.error().message));
    const host::Row row = f.purchase(created->id);
    QCOMPARE(row.value(u"status").toString(), status);
    QCOMPARE(row.value(u"amount_due").toDouble(), due);
    // Payments at creation are taken from cash in this test, so cash equals minus amount_paid: -20
    // in the paid rows and 0 when nothing was paid.
    QCOMPARE(f.cash(), -row.value(u"amount_paid").toDouble());
    QCOMPARE(otherState(f, other), otherBefore);
    QCOMPARE(f.booksBreach(), QString());
}

// A later payment on a purchase of 20 with 5 paid at creation (15 due): never of nothing, never above
// the due, of a known mode and a real date; the one that leaves exactly 0 due makes it paid.
void TstPurchaseChecks::laterPaymentBoundaries_data()
{
    // A list lets one row make several payments in turn before the last one is judged.
    QTest::addColumn<QList<double>>("amounts"); // paid one after another; the last one is judged
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("due");
    // Refused rows expect the purchase to be unchanged: still partial, with 15 due.
    QTest::newRow("zero") << QList<double>{0} << QStringLiteral("cash") << QStringLiteral("") << false
                          << QStringLiteral("partial") << 15.0;
    // 0.004 is above zero but comes to nothing at cents, and is refused like 0.
    QTest::newRow("rounds to zero") << QList<double>{0.004} << QStringLiteral("cash") << QStringLiteral("")
                                    << false << QStringLiteral("partial") << 15.0;
    QTest::newRow("negative") << QList<double>{-1} << QStringLiteral("cash") << QStringLiteral("") << false
                              << QStringLiteral("partial") << 15.0;
    // The due is 20 - 5 = 15, so 15.01 is one cent too many.
    QTest::newRow("one cent above the due")
        << QList<double>{15.01} << QStringLiteral("cash") << QStringLiteral("") << false
        << QStringLiteral("partial") << 15.0;
    QTest::newRow("far above the due") << QList<double>{500} << QStringLiteral("cash") << QStringLiteral("")
                                       << false << QStringLiteral("partial") << 15.0;
    // A mode outside the accepted set, on an amount that would otherwise be valid.
    QTest::newRow("unknown mode") << QList<double>{5} << QStringLiteral("barter") << QStringLiteral("")
                                  << false << QStringLiteral("partial") << 15.0;
    // A slashed date is refused; the empty dates in the other rows are accepted.
    QTest::newRow("date with slashes")
        << QList<double>{5} << QStringLiteral("cash") << QStringLiteral("2026/09/15") << false
        << QStringLiteral("partial") << 15.0;
    // The smallest payment that is accepted: 15 - 0.01 leaves 14.99 and the status stays partial.
    QTest::newRow("one cent") << QList<double>{0.01} << QStringLiteral("cash") << QStringLiteral("") << true
                              << QStringLiteral("partial") << 14.99;
    // Paying exactly the 15 due, with a dashed date, makes the purchase paid.
    QTest::newRow("exactly the due") << QList<double>{15} << QStringLiteral("cash")
                                     << QStringLiteral("2026-09-15") << true << QStringLiteral("paid") << 0.0;
    // 14.9 and then 0.1 reach 15 even though the double sum need not be exactly 15; the row
    // expects paid with 0 due.
    QTest::newRow("due reached in steps") << QList<double>{14.9, 0.1} << QStringLiteral("cash")
                                          << QStringLiteral("") << true << QStringLiteral("paid") << 0.0;
    // Once 0 is due, even 0.01 is above the due and refused, and the status stays paid.
    QTest::newRow("after the due is 0") << QList<double>{15, 0.01} << QStringLiteral("cash")
                                        << QStringLiteral("") << false << QStringLiteral("paid") << 0.0;
}

// Each row builds a purchase of 20 with 5 paid, then makes the row's payments one after another.
void TstPurchaseChecks::laterPaymentBoundaries()
{
    QFETCH(QList<double>, amounts);
    QFETCH(QString, mode);
    QFETCH(QString, date);
    QFETCH(bool, accepted);
    QFETCH(QString, status);
    QFETCH(double, due);
    PurchasesFixture f;
    const QString other = otherBusinessPurchase(f);
    const QString otherBefore = otherState(f, other);
    const QString supplier = f.supplier(QStringLiteral("Medico"));
    const QString item = f.product(QStringLiteral("Bandage"));
    PurchaseHeaderInput header = PurchasesFixture::header(supplier);
    header.initialPaymentStatus = QStringLiteral("partial");
    header.initialAmountPaid = 5;
    // Made through the fixture's create; its id is what every payment below refers to.
    const QString id = f.create(header, {PurchasesFixture::line(item, 2, 10)}).id;

    // Payments before the last one are in cash with an empty date and must be accepted. Only the
    // last one takes the row's mode and date and is judged.
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        const bool last = i + 1 == amounts.size();
        PurchasePaymentInput payment{id, amounts.at(i)};
        payment.mode = last ? mode : QStringLiteral("cash");
        payment.date = last ? date : QString();
        const auto paid = core::purchases::recordPurchasePayment(f.adapter(), f.context(), payment);
        if (!last) {
            QVERIFY2(paid.ok(), qPrintable(paid.error().message));
            continue;
        }
        // For refused rows the code must be "invalid", the same code that refuses a bad creation.
        QCOMPARE(paid.ok(), accepted);
        if (!accepted)
            QCOMPARE(paid.error().code, QStringLiteral("invalid"));
    }
    // The row is read after every payment; for refused rows the expected values equal the starting
    // state, so a refusal wrote nothing to the purchase.
    const host::Row row = f.purchase(id);
    QCOMPARE(row.value(u"status").toString(), status);
    QCOMPARE(row.value(u"amount_due").toDouble(), due);
    // Cash matches every payment made, the 5 at creation and each accepted later one, since all of
    // them are in cash.
    QCOMPARE(f.cash(), -row.value(u"amount_paid").toDouble());
    QCOMPARE(otherState(f, other), otherBefore);
    QCOMPARE(f.booksBreach(), QString());
}

// Creates a QCoreApplication without a GUI and runs every private slot of the class in turn.
QTEST_GUILESS_MAIN(TstPurchaseChecks)
#include "tst_purchase_checks.moc"

/*
 * Tests document numbering on a schema database whose clock is fixed, so the updated_at values can
 * be compared exactly. Pure helpers format numbers, build branch prefixes and counter keys; draws
 * read and advance rows in sequence_counters, one row per kind for the business and one per kind
 * and branch, keyed "kind" or "kind:branch". getNextNumber runs as a write job of its own, while
 * drawNumber and drawUnusedNumber run inside a caller's transaction or batch and are rolled back
 * with it. Sequence settings change only the business-wide counter, and ensureDocumentNumberFree
 * refuses a number already stored for the same business, ignoring case.
 */
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/document_number_uniqueness.h"
#include "core/data/document_numbering.h"
#include "core/data/schema.h"
#include "core/data/sequence_settings.h"
#include "support/test_support.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QUuid>

using core::Error;
using core::Result;
using core::Status;
using namespace core::data;

namespace {

const QString kBusiness = QStringLiteral("0b7e3c1a-58f2-4c47-9a52-0d8f9e1b2c3d");
const QString kOtherBusiness = QStringLiteral("5d1c2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");
// kNorth is given a branches row by the tests that need it; kUncoded never is.
const QString kNorth = QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001");
const QString kUncoded = QStringLiteral("a1a1a1a1-0000-4000-8000-000000000002");

// A scope with an empty branch draws from the business-wide counter.
const NumberingScope kMain{kBusiness, {}};

} // namespace

class TestDocumentNumbering : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<support::SchemaDatabase> m_fixture;

    Adapter& adapter() { return m_fixture->adapter(); }
    host::Database& db() { return m_fixture->db(); }

    // Draws through a write job of its own. On error it marks the test failed with the message and
    // returns an empty string; the test keeps running, and its next comparison also fails.
    QString draw(const NumberingScope& scope, DocumentKind kind = DocumentKind::SaleInvoice)
    {
        const Result<QString> number = getNextNumber(adapter(), scope, kind);
        if (!number)
            QTest::qFail(qPrintable(number.error().message), __FILE__, __LINE__);
        return number ? *number : QString();
    }

    // The stored counter row, or an empty row when there is none.
    host::Row counter(const QString& key)
    {
        // Looks the counter up by its key, such as "sale_invoice" or "sale_invoice:" followed by a
        // branch id. An empty Row (size 0) lets tests assert that no counter exists.
        const host::Rows rows =
            support::mustQuery(db(),
                               QStringLiteral("SELECT prefix, next_number, padding, updated_at, user_id FROM "
                                              "sequence_counters WHERE id = ?"),
                               {key});
        return rows.isEmpty() ? host::Row() : rows.first();
    }

    void addBranch(const QString& id, const QVariant& code)
    {
        // An invalid QVariant code becomes a JSON null, giving a branch with no code.
        support::mustQuery(
            db(), QStringLiteral("INSERT INTO branches (id, user_id, name, code) VALUES (?, ?, ?, ?)"),
            {id, kBusiness, QStringLiteral("Branch"), QJsonValue::fromVariant(code)});
    }

    void addSaleInvoice(const QString& owner, const QString& number)
    {
        // A fresh UUID id each time, so several invoices can be stored for one owner.
        support::mustQuery(
            db(), QStringLiteral("INSERT INTO sale_invoices (id, user_id, invoice_number) VALUES (?, ?, ?)"),
            {QUuid::createUuid().toString(QUuid::WithoutBraces), owner, number});
    }

private Q_SLOTS:
    void init()
    {
        // The fixed clock becomes each counter's updated_at when a draw moves it.
        m_fixture = std::make_unique<support::SchemaDatabase>(
            QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
    }
    void cleanup() { m_fixture.reset(); }

    void formatsNumbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("default") << "INV-" << qint64(1001) << 4 << "INV-1001";
        // The padding is a minimum width: 7 with padding 4 becomes 0007, while 1234567 is kept
        // whole, and padding 0 adds nothing.
        QTest::newRow("short number is padded") << "INV-" << qint64(7) << 4 << "INV-0007";
        QTest::newRow("padding 6") << "INV-" << qint64(42) << 6 << "INV-000042";
        QTest::newRow("longer than padding is whole") << "INV-" << qint64(1234567) << 4 << "INV-1234567";
        QTest::newRow("no padding") << "INV-" << qint64(5) << 0 << "INV-5";
        QTest::newRow("no prefix") << "" << qint64(12) << 3 << "012";
        // For -5 with padding 3 the sign goes first and the digits are padded after it, giving
        // X-005.
        QTest::newRow("negative keeps its sign in front") << "X" << qint64(-5) << 3 << "X-005";
    }
    void formatsNumbers()
    {
        QFETCH(QString, prefix);
        QFETCH(qint64, number);
        QFETCH(int, padding);
        QFETCH(QString, formatted);
        QCOMPARE(formatDocumentNumber(prefix, number, padding), formatted);
    }

    void buildsBranchPrefixes_data()
    {
        QTest::addColumn<QString>("businessPrefix");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("prefix");
        // The rows show one trailing '-', '/', '_', '.' or blank being dropped from the business
        // prefix before "-CODE-" is added. "INV" has none to drop, and for "INV--" only one '-'
        // goes, leaving "INV--B1-".
        QTest::newRow("hyphen") << "INV-"
                                << "NORTH"
                                << "INV-NORTH-";
        QTest::newRow("slash replaced") << "INV/"
                                        << "B1"
                                        << "INV-B1-";
        QTest::newRow("underscore replaced") << "INV_"
                                             << "B1"
                                             << "INV-B1-";
        QTest::newRow("full stop replaced") << "INV."
                                            << "B1"
                                            << "INV-B1-";
        QTest::newRow("blank replaced") << "INV "
                                        << "B1"
                                        << "INV-B1-";
        QTest::newRow("no separator") << "INV"
                                      << "B1"
                                      << "INV-B1-";
        QTest::newRow("only one character goes") << "INV--"
                                                 << "B1"
                                                 << "INV--B1-";
        // An empty or blank code falls back to BR.
        QTest::newRow("no code") << "INV-"
                                 << ""
                                 << "INV-BR-";
        QTest::newRow("blank code") << "INV-"
                                    << "  "
                                    << "INV-BR-";
    }
    void buildsBranchPrefixes()
    {
        QFETCH(QString, businessPrefix);
        QFETCH(QString, code);
        QFETCH(QString, prefix);
        QCOMPARE(branchCounterPrefix(businessPrefix, code), prefix);
    }

    void mainBranchMeansNoNumberingBranch()
    {
        // An empty branch, or a branch equal to the business id, means the main branch and yields
        // no numbering branch, so those draws share the business counter key.
        QCOMPARE(numberingBranch(kBusiness, QString()), QString());
        QCOMPARE(numberingBranch(kBusiness, kBusiness), QString());
        QCOMPARE(numberingBranch(kBusiness, kNorth), kNorth);
        QCOMPARE(counterKey(DocumentKind::SaleInvoice), QStringLiteral("sale_invoice"));
        QCOMPARE(counterKey(DocumentKind::CreditNote, kNorth), QStringLiteral("credit_note:") + kNorth);
    }

    void firstDrawsStartEachKindsCounter_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("sale invoice") << DocumentKind::SaleInvoice << "sale_invoice"
                                      << "INV-1001"
                                      << "INV-1002";
        QTest::newRow("purchase invoice") << DocumentKind::PurchaseInvoice << "purchase_invoice"
                                          << "PUR-1001"
                                          << "PUR-1002";
        QTest::newRow("estimate") << DocumentKind::Estimate << "estimate"
                                  << "EST-1001"
                                  << "EST-1002";
        QTest::newRow("credit note") << DocumentKind::CreditNote << "credit_note"
                                     << "CN-1001"
                                     << "CN-1002";
        QTest::newRow("purchase return") << DocumentKind::PurchaseReturn << "purchase_return"
                                         << "DN-1001"
                                         << "DN-1002";
        QTest::newRow("payment in") << DocumentKind::PaymentIn << "payment_in"
                                    << "REC-1001"
                                    << "REC-1002";
        QTest::newRow("payment out") << DocumentKind::PaymentOut << "payment_out"
                                     << "PAY-1001"
                                     << "PAY-1002";
        QTest::newRow("expense") << DocumentKind::Expense << "expense"
                                 << "EXP-1001"
                                 << "EXP-1002";
        QTest::newRow("cheque") << DocumentKind::Cheque << "cheque"
                                << "CHQ-1001"
                                << "CHQ-1002";
    }
    void firstDrawsStartEachKindsCounter()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QString, key);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCOMPARE(documentKindFromKey(key), std::optional<DocumentKind>(kind));

        // The first draw hands out 1001 and stores 1002 as the next number, together with padding
        // 4, the kind's default prefix, the business as owner and the clock time in ISO form with
        // milliseconds and Z.
        QCOMPARE(draw(kMain, kind), first);
        const host::Row row = counter(key);
        QCOMPARE(row.value(u"next_number").toLongLong(), 1002);
        QCOMPARE(row.value(u"padding").toLongLong(), 4);
        QCOMPARE(row.value(u"prefix").toString(), defaultDocumentPrefix(kind));
        QCOMPARE(row.value(u"user_id").toString(), kBusiness);
        QCOMPARE(row.value(u"updated_at").toString(), QStringLiteral("2024-05-06T07:08:09.010Z"));

        // Moving the fixed clock shows that every draw rewrites updated_at.
        core::Clock::fix(QDateTime(QDate(2024, 5, 7), QTime(1, 0), Qt::UTC));
        QCOMPARE(draw(kMain, kind), second);
        QCOMPARE(counter(key).value(u"next_number").toLongLong(), 1003);
        QCOMPARE(counter(key).value(u"updated_at").toString(), QStringLiteral("2024-05-07T01:00:00.000Z"));
        // The main branch given by its id draws from the same counter.
        QCOMPARE(draw({kBusiness, kBusiness}, kind),
                 formatDocumentNumber(defaultDocumentPrefix(kind), 1003, 4));
    }

    void branchesNumberFromCountersOfTheirOwn_data()
    {
        // Each branch counter starts at 1 with the business padding, or 4 when the business has no
        // counter; a business next number such as 1500 never carries over.
        QTest::addColumn<QString>("businessPrefix"); // empty: no business-wide counter yet
        QTest::addColumn<int>("businessPadding");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("NORTH, no business counter")
            << "" << 0 << QVariant(QStringLiteral("NORTH")) << "INV-NORTH-0001"
            << "INV-NORTH-0002";
        QTest::newRow("business prefix INV/, B1")
            << "INV/" << 4 << QVariant(QStringLiteral("B1")) << "INV-B1-0001"
            << "INV-B1-0002";
        QTest::newRow("no code") << "INV-" << 4 << QVariant() << "INV-BR-0001"
                                 << "INV-BR-0002";
        QTest::newRow("business padding 6")
            << "SI-" << 6 << QVariant(QStringLiteral("NORTH")) << "SI-NORTH-000001"
            << "SI-NORTH-000002";
    }
    void branchesNumberFromCountersOfTheirOwn()
    {
        QFETCH(QString, businessPrefix);
        QFETCH(int, businessPadding);
        QFETCH(QVariant, code);
        QFETCH(QString, first);
        QFETCH(QString, second);
        addBranch(kNorth, code);
        if (!businessPrefix.isEmpty()) {
            // This creates the business-wide counter with next number 1500; the check at the end
            // shows branch draws leave it there.
            QVERIFY(updateSequenceSettings(adapter(), kBusiness, DocumentKind::SaleInvoice,
                                           {businessPrefix, qint64(1500), businessPadding}));
        }

        const NumberingScope north{kBusiness, kNorth};
        QCOMPARE(draw(north), first);
        QCOMPARE(draw(north), second);
        const host::Row row = counter(QStringLiteral("sale_invoice:") + kNorth);
        // Two draws starting from 1 leave the next number at 3, and the branch counter is still
        // owned by the business.
        QCOMPARE(row.value(u"next_number").toLongLong(), 3);
        QCOMPARE(row.value(u"user_id").toString(), kBusiness);

        // The business-wide counter is neither created nor moved by branch draws.
        const host::Row business = counter(QStringLiteral("sale_invoice"));
        if (businessPrefix.isEmpty())
            QCOMPARE(business.size(), 0);
        else
            QCOMPARE(business.value(u"next_number").toLongLong(), 1500);
    }

    void branchWithoutARowNumbersAsBR()
    {
        // A branch id with no branches row has no code, so it numbers as BR, here with the
        // estimate prefix EST-.
        QCOMPARE(draw({kBusiness, kUncoded}, DocumentKind::Estimate), QStringLiteral("EST-BR-0001"));
    }

    void settingsShapeTheNextNumbers_data()
    {
        QTest::addColumn<bool>("drawnBefore");
        QTest::addColumn<qint64>("nextNumber");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("new counter, padding 6, next 42") << false << qint64(42) << 6 << "INV-000042";
        QTest::newRow("existing counter, padding 6, next 42") << true << qint64(42) << 6 << "INV-000042";
        QTest::newRow("next 1234567, padding 4") << true << qint64(1234567) << 4 << "INV-1234567";
    }
    void settingsShapeTheNextNumbers()
    {
        QFETCH(bool, drawnBefore);
        QFETCH(qint64, nextNumber);
        QFETCH(int, padding);
        QFETCH(QString, drawn);
        if (drawnBefore)
            QCOMPARE(draw(kMain), QStringLiteral("INV-1001"));
        SequenceSettingsChange change;
        change.nextNumber = nextNumber;
        change.padding = padding;
        const Status saved = updateSequenceSettings(adapter(), kBusiness, DocumentKind::SaleInvoice, change);
        QVERIFY2(saved.ok(), qPrintable(saved.message()));
        QCOMPARE(draw(kMain), drawn);
        // A draw hands out the number that was set and stores it plus one, for example 42 then 43.
        QCOMPARE(counter(QStringLiteral("sale_invoice")).value(u"next_number").toLongLong(), nextNumber + 1);
    }

    void settingsChangeOnlyTheFieldsGiven()
    {
        SequenceSettingsChange prefixOnly;
        prefixOnly.prefix = QStringLiteral("S/");
        // Only the prefix is set, so the next number and padding keep their defaults of 1001 and
        // 4, and the new row is owned by the business.
        QVERIFY(updateSequenceSettings(adapter(), kBusiness, DocumentKind::SaleInvoice, prefixOnly));
        QCOMPARE(readSequenceSettings(adapter(), DocumentKind::SaleInvoice).value(),
                 (SequenceSettings{QStringLiteral("S/"), 1001, 4}));
        QCOMPARE(counter(QStringLiteral("sale_invoice")).value(u"user_id").toString(), kBusiness);

        SequenceSettingsChange paddingOnly;
        paddingOnly.padding = 5;
        // S/1001 is drawn, moving the next number to 1002 before the padding-only change, which
        // keeps 1002 and sets 5.
        QCOMPARE(draw(kMain), QStringLiteral("S/1001"));
        QVERIFY(updateSequenceSettings(adapter(), kBusiness, DocumentKind::SaleInvoice, paddingOnly));
        QCOMPARE(readSequenceSettings(adapter(), DocumentKind::SaleInvoice).value(),
                 (SequenceSettings{QStringLiteral("S/"), 1002, 5}));

        // Branch counters keep their own prefix.
        addBranch(kNorth, QStringLiteral("NORTH"));
        // The branch prefix is built from S/ as "S-NORTH-", and the branch counter takes the
        // business padding of 5, so it starts at 00001.
        QCOMPARE(draw({kBusiness, kNorth}), QStringLiteral("S-NORTH-00001"));
        SequenceSettingsChange next;
        next.nextNumber = 9;
        QVERIFY(updateSequenceSettings(adapter(), kBusiness, DocumentKind::SaleInvoice, next));
        QCOMPARE(draw({kBusiness, kNorth}), QStringLiteral("S-NORTH-00002"));
        // Next number 9 moves only the business counter: the branch goes on to 00002 while the
        // main branch jumps to S/00009.
        QCOMPARE(draw(kMain), QStringLiteral("S/00009"));
    }

    void counterViewFallsBackToDefaults()
    {
        const SqlQuery query = sequenceSettingsQuery(DocumentKind::PaymentIn);
        const auto rowsNow = [&] { return adapter().getAll(query.sql, query.params).value(); };
        // With no counter row the view shows the kind's defaults: REC-, 1001 and 4.
        QCOMPARE(sequenceSettingsFromRows(DocumentKind::PaymentIn, rowsNow()),
                 (SequenceSettings{QStringLiteral("REC-"), 1001, 4}));

        draw(kMain, DocumentKind::PaymentIn);
        QCOMPARE(sequenceSettingsFromRows(DocumentKind::PaymentIn, rowsNow()),
                 (SequenceSettings{QStringLiteral("REC-"), 1002, 4}));

        // A counter row with missing values shows the defaults for them; drawing uses the same ones.
        support::mustQuery(db(),
                           QStringLiteral("UPDATE sequence_counters SET prefix = NULL, padding = NULL"));
        QCOMPARE(sequenceSettingsFromRows(DocumentKind::PaymentIn, rowsNow()),
                 (SequenceSettings{QStringLiteral("REC-"), 1002, 4}));
        // With prefix and padding NULL, the draw falls back to the same defaults but still uses
        // the stored next number 1002.
        QCOMPARE(draw(kMain, DocumentKind::PaymentIn), QStringLiteral("REC-1002"));
        support::mustQuery(db(), QStringLiteral("UPDATE sequence_counters SET next_number = NULL"));
        // With next_number NULL the draw starts again from 1001 and writes 1002, which is what the
        // view then reads.
        QCOMPARE(draw(kMain, DocumentKind::PaymentIn), QStringLiteral("REC-1001"));
        QCOMPARE(sequenceSettingsFromRows(DocumentKind::PaymentIn, rowsNow()).nextNumber, 1002);
    }

    void aNumberTakenOnItsOwnStaysSpentWhenTheDocumentFails()
    {
        const QString number = draw(kMain);
        QCOMPARE(number, QStringLiteral("INV-1001"));
        // The number was taken in a committed job of its own, so this failed transaction cannot
        // give it back.
        const Status failed = adapter().writeTransaction([&](Executor& tx) -> Status {
            Result<Rows> inserted = tx.execute(
                QStringLiteral("INSERT INTO sale_invoices (id, user_id, invoice_number) VALUES (?, ?, ?)"),
                {QStringLiteral("inv-1"), kBusiness, number});
            if (!inserted)
                return inserted.error();
            return Error{QStringLiteral("Not enough stock")};
        });
        QCOMPARE(failed.message(), QStringLiteral("Not enough stock"));
        // The counter stays at 1002 and the next draw is INV-1002, so INV-1001 is never handed out
        // again.
        QCOMPARE(counter(QStringLiteral("sale_invoice")).value(u"next_number").toLongLong(), 1002);
        QCOMPARE(draw(kMain), QStringLiteral("INV-1002"));
    }

    void aNumberDrawnInsideAFailedDocumentIsGivenBack()
    {
        QCOMPARE(draw(kMain), QStringLiteral("INV-1001"));
        addBranch(kNorth, QStringLiteral("NORTH"));
        QString drawnInside;
        // drawNumber runs inside the caller's transaction, so the later refusal rolls back both
        // draws.
        const Status failed = adapter().writeTransaction([&](Executor& tx) -> Status {
            Result<QString> number = drawNumber(tx, kMain, DocumentKind::SaleInvoice);
            if (!number)
                return number.error();
            drawnInside = *number;
            // A branch counter created inside the failed document goes too.
            if (Result<QString> branch = drawNumber(tx, {kBusiness, kNorth}, DocumentKind::SaleInvoice);
                !branch)
                return branch.error();
            return Error{QStringLiteral("Customer is required")};
        });
        QVERIFY(!failed);
        QCOMPARE(drawnInside, QStringLiteral("INV-1002"));
        // The counter is back at 1002, so INV-1002 is drawn again, and the branch counter row
        // created inside the transaction no longer exists.
        QCOMPARE(counter(QStringLiteral("sale_invoice")).value(u"next_number").toLongLong(), 1002);
        QCOMPARE(counter(QStringLiteral("sale_invoice:") + kNorth).size(), 0);
        QCOMPARE(draw(kMain), QStringLiteral("INV-1002"));
    }

    // A batch is a write job like any other: its draws run at once, inside its transaction.
    void drawingInABatchWorksInsideItsTransaction()
    {
        QCOMPARE(draw(kMain), QStringLiteral("INV-1001"));
        QStringList drawn;
        // Draws in a batch are made at once, inside the batch's transaction. The main draw
        // continues from 1002, and the branch draw creates the branch counter, which stays after
        // the commit.
        const Status status = adapter().writeBatch([&](Executor& batch) -> Status {
            for (const NumberingScope& scope : {kMain, NumberingScope{kBusiness, kNorth}}) {
                Result<QString> number = drawNumber(batch, scope, DocumentKind::SaleInvoice);
                if (!number)
                    return number.error();
                drawn << *number;
            }
            return {};
        });
        QVERIFY2(status.ok(), qPrintable(status.message()));
        QCOMPARE(drawn.size(), 2);
        QCOMPARE(drawn.first(), QStringLiteral("INV-1002"));
        QCOMPARE(counter(QStringLiteral("sale_invoice")).value(u"next_number").toLongLong(), 1003);
        QVERIFY(counter(QStringLiteral("sale_invoice:") + kNorth).size() > 0);
    }

    void concurrentDrawsNeverCollide()
    {
        // Half the threads draw on their own, half inside a document transaction; the business counter
        // exists, the branch counter is created by whichever draw comes first.
        addBranch(kNorth, QStringLiteral("NORTH"));
        QCOMPARE(draw(kMain), QStringLiteral("INV-1001"));
        constexpr int kThreads = 8;
        constexpr int kDrawsPerThread = 25;
        QMutex mutex;
        QStringList drawn;
        QStringList failures;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                // Threads 0, 1, 4 and 5 draw from the main scope and threads 2, 3, 6 and 7 from
                // the branch. Even threads use getNextNumber and odd ones drawNumber inside a
                // transaction, so each scope mixes both styles.
                const NumberingScope scope = t % 4 < 2 ? kMain : NumberingScope{kBusiness, kNorth};
                for (int i = 0; i < kDrawsPerThread; ++i) {
                    // Starts as a successful empty value so the assignments below can replace it.
                    Result<QString> number = QString();
                    if (t % 2 == 0) {
                        number = getNextNumber(adapter(), scope, DocumentKind::SaleInvoice);
                    } else {
                        const Status status = adapter().writeTransaction([&](Executor& tx) -> Status {
                            number = drawNumber(tx, scope, DocumentKind::SaleInvoice);
                            return number ? Status() : Status(number.error());
                        });
                        // If the transaction fails after a successful draw, its error replaces the
                        // number, since that draw was rolled back.
                        if (!status)
                            number = status.error();
                    }
                    QMutexLocker guard(&mutex);
                    if (number)
                        drawn.append(*number);
                    else
                        failures.append(number.error().message);
                }
            }));
        }
        for (auto& thread : threads)
            thread->start();
        for (auto& thread : threads)
            QVERIFY(thread->wait(120000));

        QCOMPARE(failures, QStringList());
        // kEach is 8 / 2 × 25 = 100 draws per scope: INV-1002 to INV-1101 and INV-NORTH-0001 to
        // INV-NORTH-0100.
        constexpr int kEach = kThreads / 2 * kDrawsPerThread;
        QSet<QString> expected;
        for (int n = 0; n < kEach; ++n) {
            expected.insert(formatDocumentNumber(QStringLiteral("INV-"), 1002 + n, 4));
            expected.insert(formatDocumentNumber(QStringLiteral("INV-NORTH-"), 1 + n, 4));
        }
        QCOMPARE(drawn.size(), 2 * kEach);
        // 200 draws making 200 distinct expected values means no number was drawn twice or
        // skipped.
        QCOMPARE(QSet<QString>(drawn.cbegin(), drawn.cend()), expected);
        // The counters then stand at 1102 and 101.
        QCOMPARE(counter(QStringLiteral("sale_invoice")).value(u"next_number").toLongLong(), 1002 + kEach);
        QCOMPARE(counter(QStringLiteral("sale_invoice:") + kNorth).value(u"next_number").toLongLong(),
                 1 + kEach);
    }

    void numbersInUseAreRefusedIgnoringCase_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("sale invoice") << DocumentKind::SaleInvoice << "sale_invoices"
                                      << "invoice_number"
                                      << "Invoice number \"inv-1001\" already exists";
        QTest::newRow("purchase invoice") << DocumentKind::PurchaseInvoice << "purchase_invoices"
                                          << "invoice_number"
                                          << "Purchase invoice number \"inv-1001\" already exists";
        QTest::newRow("estimate") << DocumentKind::Estimate << "estimates"
                                  << "estimate_number"
                                  << "Estimate number \"inv-1001\" already exists";
        QTest::newRow("credit note") << DocumentKind::CreditNote << "credit_notes"
                                     << "credit_note_number"
                                     << "Credit note number \"inv-1001\" already exists";
        QTest::newRow("payment in") << DocumentKind::PaymentIn << "payment_ins"
                                    << "receipt_number"
                                    << "Receipt number \"inv-1001\" already exists";
        QTest::newRow("payment out") << DocumentKind::PaymentOut << "payment_outs"
                                     << "payment_number"
                                     << "Payment number \"inv-1001\" already exists";
        QTest::newRow("expense") << DocumentKind::Expense << "expenses"
                                 << "expense_number"
                                 << "Expense number \"inv-1001\" already exists";
        QTest::newRow("purchase return") << DocumentKind::PurchaseReturn << "purchase_returns"
                                         << "return_number"
                                         << "Return number \"inv-1001\" already exists";
    }
    void numbersInUseAreRefusedIgnoringCase()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, message);
        // The stored number is upper case, so the lower-case check below refuses it only if case
        // is ignored.
        support::mustQuery(db(),
                           QStringLiteral("INSERT INTO %1 (id, user_id, %2) VALUES ('d1', ?, 'INV-1001')")
                               .arg(table, column),
                           {kBusiness});

        QCOMPARE(documentNumberExistsMessage(kind, QStringLiteral("inv-1001")), message);
        // The checks run in order, and the first refusal ends the job. A different number is free,
        // and the same number is free for another business, since ownership limits the check. Only
        // the case-changed number of this business is refused, and its message becomes the job's
        // status.
        const Status status = adapter().writeTransaction([&](Executor& tx) -> Status {
            if (Status free = ensureDocumentNumberFree(tx, kind, kBusiness, QStringLiteral("INV-1002"));
                !free)
                return free;
            if (Status other = ensureDocumentNumberFree(tx, kind, kOtherBusiness, QStringLiteral("inv-1001"));
                !other)
                return other;
            return ensureDocumentNumberFree(tx, kind, kBusiness, QStringLiteral("inv-1001"));
        });
        QCOMPARE(status.message(), message);
    }

    void chequeNumbersAreNoDocumentsNumbers()
    {
        // Cheque has no document number table, so the check logs this warning, which is declared
        // as expected, and fails with a generic message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no document carries numbers")));
        const Status status = adapter().writeTransaction([](Executor& tx) -> Status {
            return ensureDocumentNumberFree(tx, DocumentKind::Cheque, kBusiness, QStringLiteral("CHQ-1"));
        });
        QCOMPARE(status.message(), QStringLiteral("An unexpected error occurred"));
    }

    void aCounterSetBackRunsIntoNumbersInUse()
    {
        // Five draws saved as INV-1001 to INV-1005, after which the counter is set back to 1001.
        for (int n = 0; n < 5; ++n)
            addSaleInvoice(kBusiness, draw(kMain));
        SequenceSettingsChange back;
        back.nextNumber = 1001;
        QVERIFY(updateSequenceSettings(adapter(), kBusiness, DocumentKind::SaleInvoice, back));

        // A number taken from the counter and then saved is refused...
        const QString number = draw(kMain);
        // A plain draw does not look at numbers in use, so it hands out INV-1001 again.
        QCOMPARE(number, QStringLiteral("INV-1001"));
        const Status saved = adapter().writeTransaction([&](Executor& tx) -> Status {
            return ensureDocumentNumberFree(tx, DocumentKind::SaleInvoice, kBusiness, number);
        });
        QCOMPARE(saved.message(), QStringLiteral("Invoice number \"INV-1001\" already exists"));

        // ...while drawing until unused skips the numbers in use, whatever their case, and only those.
        support::mustQuery(db(), QStringLiteral("UPDATE sale_invoices SET invoice_number = 'inv-1004' "
                                                "WHERE invoice_number = 'INV-1004'"));
        // INV-1004 is now stored in lower case, and another business owns INV-1006.
        addSaleInvoice(kOtherBusiness, QStringLiteral("INV-1006"));
        Result<QString> unused = QString();
        const Status drawn = adapter().writeTransaction([&](Executor& tx) -> Status {
            unused = drawUnusedNumber(tx, kMain, DocumentKind::SaleInvoice);
            return unused ? Status() : Status(unused.error());
        });
        QVERIFY2(drawn.ok(), qPrintable(drawn.message()));
        // From next number 1002 it skips 1002, 1003, the lower-case 1004 and 1005, and takes 1006
        // because the other business's copy does not count; the counter then stores 1007.
        QCOMPARE(*unused, QStringLiteral("INV-1006"));
        QCOMPARE(counter(QStringLiteral("sale_invoice")).value(u"next_number").toLongLong(), 1007);
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestDocumentNumbering)
#include "tst_document_numbering.moc"

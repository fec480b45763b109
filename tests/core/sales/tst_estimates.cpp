/*
 * Tests the estimate operations in core::sales against a fresh SalesFixture database that holds
 * two businesses. Before each test, init seeds a party with balance 50 plus Soap (10 in stock) and
 * Tea (20 in stock) in the working business, and a party and item of the same names in the other
 * business; cleanup then drops everything. The helpers estimate, create, status and snapshot build
 * numbered inputs, store them through createEstimate, read back the stored status, and capture the
 * state that a refused conversion must leave untouched. The data-driven slots pair each test with
 * a _data table of rows, and most tests finish with VERIFY_BOOKS on the fixture.
 */
#include "core/data/document_numbering.h"
#include "core/inventory/batch_allocation.h"
#include "core/sales/estimate_queries.h"
#include "core/sales/estimates.h"
#include "sales_fixture.h"

using core::Result;
using core::Status;
using namespace core::sales;

// Estimates: saving prices without touching stock or balances, the status walk with the validity rules,
// converting into an invoice in one write job (all or nothing), the walk-in rule, deleting the invoice
// made from an estimate, numbers and the business scope.
class TestEstimates : public QObject
{
    Q_OBJECT

private:
    // Owned fixture; it is rebuilt in init and reset in cleanup, so no rows carry over from one
    // test slot to the next.
    std::unique_ptr<SalesFixture> f;
    QString m_party;
    QString m_soap; // 10 in stock, no batch tracking
    QString m_tea;  // 20 in stock
    // Counter behind the generated estimate numbers. init resets it, so the first estimate in
    // every test is EST-0001, which the duplicate-number row and the history text in the
    // conversion test rely on.
    int m_numbers = 0;

    // Builds a draft-by-default input dated kToday with the next number, zero-padded to four
    // digits: the third call gives "EST-0003". It sets no validUntil and no discount.
    EstimateInput estimate(const QString& party, const QList<SaleLineInput>& lines,
                           const QString& status = QStringLiteral("draft"))
    {
        EstimateInput input;
        input.estimateNumber = QStringLiteral("EST-%1").arg(++m_numbers, 4, 10, QLatin1Char('0'));
        input.customerId = party;
        input.date = SalesFixture::kToday;
        input.status = status;
        input.lines = lines;
        return input;
    }

    // Returns an empty string on failure after logging the error message, so callers check isEmpty
    // rather than a Result.
    QString create(const EstimateInput& input, const SaleContext& context = SalesFixture::context())
    {
        const Result<QString> id = createEstimate(f->adapter(), context, input);
        if (!id)
            qWarning() << id.error().message;
        return id ? *id : QString();
    }

    // Reads the status column straight from the estimates table, bypassing the query and load
    // functions, so it sees exactly what was stored.
    QString status(const QString& id)
    {
        return f->value(QStringLiteral("SELECT status FROM estimates WHERE id = ?"), {id}).toString();
    }

    // What a refused conversion must leave as it was.
    struct Snapshot
    {
        QString status;
        int invoices = 0;
        int counters = 0;
        double soap = 0;
        double balance = 0;
        int history = 0;
        // The defaulted equality compares all six fields, so one QVERIFY checks that a refused
        // conversion wrote nothing.
        bool operator==(const Snapshot&) const = default;
    };

    // The counts cover whole tables, not just this estimate, so any invoice, counter row or
    // history entry written anywhere shows up as a difference.
    Snapshot snapshot(const QString& id)
    {
        return {status(id),
                f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")),
                f->count(QStringLiteral("SELECT COUNT(*) FROM sequence_counters")),
                f->stock(m_soap),
                f->balance(m_party),
                f->count(QStringLiteral("SELECT COUNT(*) FROM invoice_history"))};
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SalesFixture>();
        m_numbers = 0;
        m_party = f->party(QStringLiteral("Meera Stores"), 50);
        m_soap = f->product(QStringLiteral("Soap"), 10);
        m_tea = f->product(QStringLiteral("Tea"), 20);
        // The second business: a party and an item of the same names.
        f->party(QStringLiteral("Meera Stores"), 0, SalesFixture::kOther);
        // Same names in the other business, so a search by name would find two parties or items
        // unless the business scope is applied.
        f->product(QStringLiteral("Soap"), 10, {}, SalesFixture::kOther);
    }

    void cleanup() { f.reset(); }

    // Saving and updating an estimate must store prices and totals but leave stock and the party
    // balance as they were.
    void savingMovesNoStockAndNoBalance()
    {
        EstimateInput input = estimate(m_party, {SalesFixture::line(m_soap, 4, 10.00, 10, 5),
                                                 SalesFixture::line(m_tea, 1, 5.55, 0, 12)});
        input.discount = core::documents::DocumentDiscount::ofPercent(10);
        const QString id = create(input);
        QVERIFY(!id.isEmpty());
        QCOMPARE(f->stock(m_soap), 10.0);
        QCOMPARE(f->stock(m_tea), 20.0);
        QCOMPARE(f->balance(m_party), 50.0);
        const host::Row row = f->row(QStringLiteral("estimates"), id);
        // 40.00 less 4.00, 5.55; bill discount 10 % of 41.55 = 4.16 (3.60 + 0.56); tax 1.62 + 0.60.
        QCOMPARE(row.value(u"subtotal").toDouble(), 45.55);
        QCOMPARE(row.value(u"discount_amount").toDouble(), 8.16);
        // Total 39.61 = 45.55 − 8.16 + 2.22, with tax taken after both discounts: Soap 36.00 −
        // 3.60 = 32.40 × 5 % = 1.62, Tea 5.55 − 0.56 = 4.99 × 12 % ≈ 0.60.
        QCOMPARE(row.value(u"total").toDouble(), 39.61);
        QCOMPARE(row.value(u"bill_discount_percent").toDouble(), 10.0);
        // The input carries no validUntil, yet a date is stored, filled in from the estimate date
        // 2026-08-31.
        QCOMPARE(row.value(u"valid_until").toString(), QStringLiteral("2026-09-30"));
        QCOMPARE(row.value(u"customer_name").toString(), QStringLiteral("Meera Stores"));
        // The line amounts add up to the bill total, so the bill discount and the tax are spread
        // into the stored lines.
        QCOMPARE(
            f->value(QStringLiteral("SELECT SUM(amount) FROM estimate_items WHERE estimate_id = ?"), {id})
                .toDouble(),
            39.61);

        // A line of 100 Soap against 10 in stock is still accepted, because an estimate reserves
        // no stock.
        input.lines.append(SalesFixture::line(m_soap, 100, 1.00));
        QVERIFY(updateEstimate(f->adapter(), SalesFixture::context(), id, input));
        QCOMPARE(f->stock(m_soap), 10.0);
        QCOMPARE(f->balance(m_party), 50.0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM estimate_items WHERE estimate_id = ?"), {id}),
                 3);
        // Two history entries for the estimate: one from saving and one from the update.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM invoice_history WHERE invoice_id = ? AND "
                                         "invoice_type = 'estimate'"),
                          {id}),
                 2);
        VERIFY_BOOKS(*f);
    }

    // kind picks which field of a valid input to spoil; an empty message means the test checks the
    // NotFound error code instead of the text.
    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no lines") << 0 << QStringLiteral("Please add at least one item to the estimate");
        QTest::newRow("quantity 0") << 1
                                    << QStringLiteral("Please fix invalid items before creating estimate");
        QTest::newRow("negative price")
            << 2 << QStringLiteral("Please fix invalid items before creating estimate");
        QTest::newRow("no item") << 3 << QStringLiteral("Please fix invalid items before creating estimate");
        // The stored number is EST-0001, so this row expects numbers to clash regardless of letter
        // case.
        QTest::newRow("number in use, other case")
            << 4 << QStringLiteral("Estimate number \"est-0001\" already exists");
        QTest::newRow("party of the other business") << 5 << QString();
    }

    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Stores EST-0001 first so that the spoiled input, numbered EST-0002, can be pointed at it
        // for the duplicate case.
        QVERIFY(!create(estimate(m_party, {SalesFixture::line(m_soap, 1, 2.00)})).isEmpty()); // EST-0001
        EstimateInput input = estimate(m_party, {SalesFixture::line(m_soap, 1, 2.00)});
        if (kind == 0)
            input.lines.clear();
        if (kind == 1)
            input.lines[0].quantity = 0;
        if (kind == 2)
            input.lines[0].unitPrice = -1;
        if (kind == 3)
            input.lines[0].itemId.clear();
        if (kind == 4)
            input.estimateNumber = QStringLiteral("est-0001");
        // Uses the other business's party id, which must not be found under this business's
        // context.
        if (kind == 5)
            input.customerId =
                f->value(QStringLiteral("SELECT id FROM customers WHERE user_id = ?"), {SalesFixture::kOther})
                    .toString();
        const Result<QString> id = createEstimate(f->adapter(), SalesFixture::context(), input);
        QVERIFY(!id);
        if (!message.isEmpty())
            QCOMPARE(id.error().message, message);
        else
            QCOMPARE(id.error().code, QString::fromLatin1(core::ErrorCode::NotFound));
        // Still only the first estimate: a refused create adds no row.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM estimates")), 1);
    }

    // The status rules by validity: today is 2026-08-31.
    void validityRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("expiringSoon");
        QTest::addColumn<bool>("maySend");
        QTest::addColumn<bool>("mayDecide");
        QTest::addColumn<bool>("mayConvert");
        // The rows show that a draft or sent estimate past its date counts as expired, that the
        // last day through three days left counts as expiring soon, and that an accepted estimate
        // stays convertible past its date.
        QTest::newRow("draft past its date") << "draft"
                                             << "2026-08-30" << true << false << true << false << false;
        QTest::newRow("sent past its date") << "sent"
                                            << "2026-08-30" << true << false << false << false << false;
        QTest::newRow("sent, last day") << "sent"
                                        << "2026-08-31" << false << true << false << true << false;
        QTest::newRow("sent, 3 days left") << "sent"
                                           << "2026-09-03" << false << true << false << true << false;
        QTest::newRow("sent, 4 days left") << "sent"
                                           << "2026-09-04" << false << false << false << true << false;
        QTest::newRow("accepted past its date") << "accepted"
                                                << "2026-08-01" << false << false << false << false << true;
        // A stored expired status counts as expired even with a validity date months away.
        QTest::newRow("expired by hand") << "expired"
                                         << "2026-12-31" << true << false << false << false << false;
    }

    void validityRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, validUntil);
        QFETCH(bool, expired);
        QFETCH(bool, expiringSoon);
        QFETCH(bool, maySend);
        QFETCH(bool, mayDecide);
        QFETCH(bool, mayConvert);
        // The table rows are written for a today of 2026-08-31, so they depend on the fixture's
        // clock.
        const QDate today = core::Clock::today();
        QCOMPARE(isEstimateExpired(stored, validUntil, today), expired);
        QCOMPARE(isEstimateExpiringSoon(stored, validUntil, today), expiringSoon);
        QCOMPARE(estimateMaySend(stored), maySend);
        QCOMPARE(estimateMayDecide(stored, validUntil, today), mayDecide);
        QCOMPARE(estimateMayConvert(stored), mayConvert);

        // The stored operations follow the same rules.
        EstimateInput input = estimate(m_party, {SalesFixture::line(m_soap, 1, 2.00)}, stored);
        // Moves the estimate date back to July so that every validUntil in the table, even
        // 2026-08-01, falls after it.
        input.date = QStringLiteral("2026-07-01");
        input.validUntil = validUntil;
        const QString id = create(input);
        QVERIFY(!id.isEmpty());
        // Only the draft row may be sent; the sent rows all have maySend false.
        if (maySend)
            QVERIFY(updateEstimateStatus(f->adapter(), SalesFixture::context(), id, QStringLiteral("sent")));
        // Only a stored sent estimate tries acceptance; when refused, the status must still read
        // sent.
        if (stored == QLatin1String("sent")) {
            const Status accepted =
                updateEstimateStatus(f->adapter(), SalesFixture::context(), id, QStringLiteral("accepted"));
            QCOMPARE(bool(accepted), mayDecide);
            QCOMPARE(status(id), mayDecide ? QStringLiteral("accepted") : QStringLiteral("sent"));
        }
        // Only the accepted row converts, and it does so even though its validity date has passed.
        if (mayConvert) {
            const Result<QString> invoice =
                convertEstimateToInvoice(f->adapter(), SalesFixture::context(), {id});
            QVERIFY2(invoice, qPrintable(invoice ? QString() : invoice.error().message));
            QCOMPARE(status(id), QStringLiteral("converted"));
        }
    }

    // Conversion must create one unpaid invoice that copies the estimate's totals, moves stock and
    // balance, links both records, and can be undone by deleting the invoice.
    void convertingMakesAnUnpaidInvoiceInOneStep()
    {
        EstimateInput input = estimate(
            m_party, {SalesFixture::line(m_soap, 4, 10.00, 10, 5), SalesFixture::line(m_tea, 1, 5.55, 0, 12)},
            QStringLiteral("accepted"));
        input.discount = core::documents::DocumentDiscount::ofAmount(2.5);
        input.notes = QStringLiteral("Deliver on Monday");
        const QString id = create(input);
        // The conversion starts from the estimate id; dueDate is one of its optional settings.
        EstimateConversion conversion{id};
        conversion.dueDate = QStringLiteral("2026-09-30");
        const Result<QString> invoiceId =
            convertEstimateToInvoice(f->adapter(), SalesFixture::context(), conversion);
        QVERIFY2(invoiceId, qPrintable(invoiceId ? QString() : invoiceId.error().message));
        const host::Row estimateRow = f->row(QStringLiteral("estimates"), id);
        const host::Row invoice = f->row(QStringLiteral("sale_invoices"), *invoiceId);
        // INV-1001 is the first number handed out for sale invoices in a fresh fixture.
        QCOMPARE(invoice.value(u"invoice_number").toString(), QStringLiteral("INV-1001"));
        QCOMPARE(invoice.value(u"status").toString(), QStringLiteral("unpaid"));
        QCOMPARE(invoice.value(u"date").toString(), SalesFixture::kToday);
        QCOMPARE(invoice.value(u"due_date").toString(), QStringLiteral("2026-09-30"));
        QCOMPARE(invoice.value(u"notes").toString(), QStringLiteral("Deliver on Monday"));
        // Subtotal, tax, discount and total carry over unchanged, and the whole total becomes
        // amount due.
        for (const char16_t* column : {u"subtotal", u"tax_amount", u"discount_amount", u"total"})
            QCOMPARE(invoice.value(column).toDouble(), estimateRow.value(column).toDouble());
        QCOMPARE(invoice.value(u"amount_due").toDouble(), estimateRow.value(u"total").toDouble());
        // Stock drops only now: Soap 10 → 6 and Tea 20 → 19, the estimate's quantities.
        QCOMPARE(f->stock(m_soap), 6.0);
        QCOMPARE(f->stock(m_tea), 19.0);
        // The balance rises by the full total because the invoice is unpaid.
        QCOMPARE(f->balance(m_party), 50.0 + estimateRow.value(u"total").toDouble());
        QCOMPARE(estimateRow.value(u"status").toString(), QStringLiteral("converted"));
        QCOMPARE(estimateRow.value(u"converted_to_invoice_id").toString(), *invoiceId);
        QCOMPARE(f->value(QStringLiteral("SELECT description FROM invoice_history WHERE invoice_id = ? AND "
                                         "action = 'created'"),
                          {*invoiceId})
                     .toString(),
                 QStringLiteral("Invoice INV-1001 created from Estimate EST-0001"));
        QCOMPARE(f->value(QStringLiteral("SELECT description FROM invoice_history WHERE invoice_id = ? AND "
                                         "action = 'converted'"),
                          {id})
                     .toString(),
                 QStringLiteral("Converted to Invoice INV-1001"));
        VERIFY_BOOKS(*f);

        // Once only.
        const Result<QString> again = convertEstimateToInvoice(f->adapter(), SalesFixture::context(), {id});
        QVERIFY(!again);
        QCOMPARE(again.error().message, QStringLiteral("This estimate is already converted to an invoice."));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")), 1);

        // Deleting the invoice gives the estimate back as accepted, and it converts again.
        QVERIFY(deleteInvoice(f->adapter(), SalesFixture::context(), *invoiceId));
        QCOMPARE(status(id), QStringLiteral("accepted"));
        QVERIFY(f->row(QStringLiteral("estimates"), id).value(u"converted_to_invoice_id").isNull());
        QCOMPARE(f->stock(m_soap), 10.0);
        QCOMPARE(f->balance(m_party), 50.0);
        VERIFY_BOOKS(*f);
        // The new invoice is INV-1002: deleting INV-1001 did not wind the number counter back.
        const Result<QString> reconverted =
            convertEstimateToInvoice(f->adapter(), SalesFixture::context(), {id});
        QVERIFY(reconverted);
        QCOMPARE(f->row(QStringLiteral("sale_invoices"), *reconverted).value(u"invoice_number").toString(),
                 QStringLiteral("INV-1002"));
        VERIFY_BOOKS(*f);
    }

    // A refused conversion writes nothing: not the estimate, not an invoice, not the counter.
    void refusedConversionWritesNothing_data()
    {
        // kind 0 sells the stock away first, 1 leaves out the customer, 2 keeps the estimate at
        // sent, and 3 converts from the other business.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock gone") << 0
                                    << QStringLiteral(
                                           "Insufficient stock for \"Soap\". Available: 3, Requested: 4");
        QTest::newRow("walk-in") << 1
                                 << QStringLiteral(
                                        "Choose a customer before converting this estimate to an invoice");
        QTest::newRow("not accepted")
            << 2 << QStringLiteral("Only an accepted estimate can be converted to an invoice.");
        QTest::newRow("other business") << 3 << QStringLiteral("Estimate not found");
    }

    void refusedConversionWritesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The walk-in case stores an estimate with no customer, and the not-accepted case stores
        // it as sent.
        const QString id =
            create(estimate(kind == 1 ? QString() : m_party, {SalesFixture::line(m_soap, 4, 10.00)},
                            kind == 2 ? QStringLiteral("sent") : QStringLiteral("accepted")));
        QVERIFY(!id.isEmpty());
        // Selling 7 of the 10 Soap leaves 3 against the estimate's 4, which gives the expected
        // message.
        if (kind == 0) // the stock is sold elsewhere after the estimate
            QVERIFY(createInvoice(f->adapter(), SalesFixture::context(),
                                  f->invoice(m_party, {SalesFixture::line(m_soap, 7, 1.00)})));
        // Taken after the setup invoice, so that sale is part of the baseline.
        const Snapshot before = snapshot(id);
        // Only kind 3 runs the conversion under the other business, where the estimate is not
        // visible.
        const SaleContext context =
            SalesFixture::context(kind == 3 ? SalesFixture::kOther : SalesFixture::kBusiness);
        const Result<QString> invoice = convertEstimateToInvoice(f->adapter(), context, {id});
        QVERIFY(!invoice);
        QCOMPARE(invoice.error().message, message);
        QVERIFY(snapshot(id) == before);
        // The sale_invoice counter reads 0 in every case, so no number was drawn; a missing
        // counter row would also read as 0.
        QCOMPARE(
            f->value(QStringLiteral("SELECT next_number FROM sequence_counters WHERE id = 'sale_invoice'"))
                .toInt(),
            0);
        // A customer chosen now lets the walk-in estimate through.
        if (kind == 1) {
            // Supplying a customer at conversion time clears the walk-in refusal, and the estimate
            // then stores that customer's name.
            EstimateConversion conversion{id};
            conversion.customerId = m_party;
            QVERIFY(convertEstimateToInvoice(f->adapter(), SalesFixture::context(), conversion));
            QCOMPARE(f->row(QStringLiteral("estimates"), id).value(u"customer_name").toString(),
                     QStringLiteral("Meera Stores"));
        }
        VERIFY_BOOKS(*f);
    }

    // A pharmacy customer who wants six months of shelf life: the conversion is refused as a shelf-life
    // refusal (nothing written) unless shorter batches are allowed, and then takes them.
    void shelfLifeRefusalThenShorterBatches()
    {
        // A customer who requires at least six months of shelf life on what they buy.
        core::sales::NewParty hospital;
        hospital.fields.name = QStringLiteral("City Hospital");
        hospital.fields.type = QStringLiteral("customer");
        hospital.fields.minShelfLifeMonths = 6;
        const QString party = *core::sales::createCustomer(f->adapter(), SalesFixture::kBusiness, hospital);
        const QString syrup = f->trackedProduct(QStringLiteral("Syrup"));
        // The only batch expires on 2026-11-30, three months after today, so it falls short of the
        // six months.
        f->addBatch(syrup, QStringLiteral("S-SHORT"), QStringLiteral("2026-11-30"), 10);
        const QString id =
            create(estimate(party, {SalesFixture::line(syrup, 4, 3.00)}, QStringLiteral("accepted")));
        const Result<QString> refused = convertEstimateToInvoice(f->adapter(), SalesFixture::context(), {id});
        QVERIFY(!refused);
        // Refused with the shelf-life error code, leaving status, invoices and stock as they were.
        QCOMPARE(refused.error().code, QString::fromLatin1(core::inventory::kShelfLifeErrorCode));
        QCOMPARE(status(id), QStringLiteral("accepted"));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM sale_invoices")), 0);
        QCOMPARE(f->stock(syrup), 10.0);

        EstimateConversion conversion{id};
        // Allowing short-dated batches lets the same conversion take S-SHORT.
        conversion.allowShortDated = true;
        const Result<QString> invoice =
            convertEstimateToInvoice(f->adapter(), SalesFixture::context(), conversion);
        QVERIFY2(invoice, qPrintable(invoice ? QString() : invoice.error().message));
        // The invoice line records the batch it drew from, and that batch's stock falls 10 → 6.
        QCOMPARE(f->value(QStringLiteral("SELECT batch_number FROM sale_invoice_items WHERE invoice_id = ?"),
                          {*invoice})
                     .toString(),
                 QStringLiteral("S-SHORT"));
        QCOMPARE(f->stock(syrup), 6.0);
        VERIFY_BOOKS(*f);
    }

    void listFindsByNumberOrPartyInTheBusinessOnly()
    {
        const QString mine = create(estimate(m_party, {SalesFixture::line(m_soap, 1, 2.00)}));
        // A walk-in estimate with two lines, status sent, numbered EST-0002.
        create(estimate(QString(), {SalesFixture::line(m_soap, 1, 2.00), SalesFixture::line(m_tea, 1, 2.00)},
                        QStringLiteral("sent")));
        // This estimate is stored under the other business with a name-only line and number
        // EST-0003; every list below must leave it out.
        EstimateInput other = estimate(QString(), {SalesFixture::line(QString(), 1, 2.00)});
        other.lines[0].itemName = QStringLiteral("Free text");
        create(other, SalesFixture::context(SalesFixture::kOther));

        // Builds the list query for the working business only, then runs it against the fixture
        // database.
        auto list = [&](const EstimateFilter& filter) {
            const core::data::SqlQuery query = estimateListQuery(SalesFixture::kBusiness, filter);
            return support::mustQuery(f->db(), query.sql, query.params);
        };
        // Two rows: the other business's estimate is not listed.
        QCOMPARE(list({}).size(), 2);
        const host::Rows byParty = list({.search = QStringLiteral("meera")});
        QCOMPARE(byParty.size(), 1);
        QCOMPARE(byParty.first().value(u"id").toString(), mine);
        // Searching "walk-in" finds the estimate that has no customer, and item_count counts its
        // two lines.
        const host::Rows walkIn = list({.search = QStringLiteral("walk-in")});
        QCOMPARE(walkIn.size(), 1);
        QCOMPARE(walkIn.first().value(u"item_count").toInt(), 2);
        // A lower-case number still finds EST-0002.
        QCOMPARE(list({.search = QStringLiteral("est-0002")}).size(), 1);
        QCOMPARE(list({.status = QStringLiteral("sent")}).size(), 1);

        // The other business can neither load, send nor delete this estimate, and it stays a
        // draft.
        const Result<EstimateWithLines> loaded = loadEstimate(f->adapter(), SalesFixture::kOther, mine);
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().message, QStringLiteral("Estimate not found"));
        QVERIFY(!updateEstimateStatus(f->adapter(), SalesFixture::context(SalesFixture::kOther), mine,
                                      QStringLiteral("sent")));
        QVERIFY(!deleteEstimate(f->adapter(), SalesFixture::context(SalesFixture::kOther), mine));
        QCOMPARE(status(mine), QStringLiteral("draft"));
    }

    // Deleting an estimate removes it and its lines, files it in the trash under its business, and
    // logs a deleted entry.
    void deletingGoesThroughTheTrash()
    {
        const QString id = create(estimate(m_party, {SalesFixture::line(m_soap, 1, 2.00)}));
        QVERIFY(deleteEstimate(f->adapter(), SalesFixture::context(), id));
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM estimates")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM estimate_items")), 0);
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM trash WHERE entity_type = 'estimate' AND "
                                         "record_id = ? AND user_id = ?"),
                          {id, SalesFixture::kBusiness}),
                 1);
        // The deleted entry stays in invoice_history under the estimate id after the estimate row
        // is gone.
        QCOMPARE(f->count(QStringLiteral("SELECT COUNT(*) FROM invoice_history WHERE invoice_id = ? AND "
                                         "action = 'deleted'"),
                          {id}),
                 1);
    }
};

// Runs the test slots without a GUI application; the moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TestEstimates)
#include "tst_estimates.moc"

/*
 * Checks the money documents of one business for consistency and returns a list of problem texts,
 * empty when nothing is wrong. Each function builds its SQL, narrows it to the scope's ids through
 * withinAny or within (or reads everything for a full check), and reads rows through rows(), which
 * turns a failed read into a problem rather than stopping. Amounts are turned into whole minor
 * units through the business's Money before any comparison, so values that differ only below the
 * currency's precision count as equal. The functions share no state and may run in any order.
 */
#include "books_check_parts.h"

#include <QHash>

// The books checks over the links between money documents: cheques and their payments, payments and the
// invoices they pay, the two rows of a transfer, refunds and their returned invoices, purchase statuses,
// and amounts in whole minor units.

namespace support::books {

namespace {

// Joins party and number with '|'. A null party gives an empty string, so a null party and an
// empty one share a key; chequePayments tells them apart with isNull where that matters.
QString key(const QVariant& party, const QString& number)
{
    return party.toString() + QLatin1Char('|') + number;
}

// Copies a set into a list for binding as a JSON array; the order follows the set's iteration and
// is not sorted.
QStringList ids(const QSet<QString>& set)
{
    return QStringList(set.cbegin(), set.cend());
}

} // namespace

// Reads the scoped cheques, then the cheque payments in and out that use their numbers or that are
// in scope. It indexes live cheques by type, party and number, then checks both directions: each
// cheque payment against its one live cheque, and each relevant live received cheque against its
// one payment in.
QStringList chequePayments(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = moneyOf(adapter, business);
    QJsonArray chequeParams{business};
    const host::Rows cheques =
        rows(adapter, problems,
             QStringLiteral("SELECT id, type, status, customer_id, TRIM(cheque_number) AS number, amount, "
                            "COALESCE(related_invoice_id, '') AS invoice FROM cheques WHERE +user_id = ?") +
                 withinAny(scope,
                           {{&scope.cheques, QStringLiteral("id")},
                            {&scope.chequeNumbers, QStringLiteral("TRIM(cheque_number)")}},
                           chequeParams),
             chequeParams);
    // Payments are fetched for every number of the cheques read, not only the scoped numbers, so a
    // cheque scoped by id alone still has its payments checked.
    QSet<QString> numbers = scope.chequeNumbers;
    for (const host::Row& cheque : cheques)
        numbers << cheque.value(u"number").toString();

    // The cheque payments of those numbers, in and out.
    struct Payment
    {
        QString id;
        QVariant party;
        QString number;
        // In minor units, e.g. 12.50 with 2 digits is 1250.
        qint64 amount;
        bool in;
    };
    QList<Payment> payments;
    // Counted by number only, not by party; it decides below whether a received cheque must be
    // matched to a payment in.
    QHash<QString, int> numberedIn; // cheque payments in of a number, any party
    // The first pass reads payment_ins, the second payment_outs; Payment::in records which.
    for (const bool in : {true, false}) {
        QJsonArray params{business};
        // A missing cheque number comes back as an empty string, which the checks below treat as
        // having no number.
        const QString sql =
            QStringLiteral("SELECT id, customer_id, TRIM(COALESCE(cheque_number, '')) AS number, "
                           "amount FROM ") +
            (in ? QStringLiteral("payment_ins") : QStringLiteral("payment_outs")) +
            QStringLiteral(" WHERE +user_id = ? AND payment_mode = 'cheque'") +
            withinAny(
                scope,
                {{&numbers, QStringLiteral("TRIM(cheque_number)")}, {&scope.payments, QStringLiteral("id")}},
                params);
        for (const host::Row& row : rows(adapter, problems, sql, params)) {
            const Payment payment{row.value(u"id").toString(), row.value(u"customer_id"),
                                  row.value(u"number").toString(), money.units(row.value(u"amount")), in};
            payments << payment;
            if (in)
                ++numberedIn[payment.number];
        }
    }

    // Live cheques by (type, party, number), and the cheques a payment's scope did not read.
    QHash<QString, QList<host::Row>> live;
    // Only pending and cleared cheques take part in matching; any other status is ignored.
    auto isLive = [](const host::Row& cheque) {
        const QString status = cheque.value(u"status").toString();
        return status == QLatin1String("pending") || status == QLatin1String("cleared");
    };
    // Ids of the cheques already indexed, so the extra read below does not add the same cheque
    // twice.
    QSet<QString> read;
    for (const host::Row& cheque : cheques) {
        read << cheque.value(u"id").toString();
        // Keys read "type|party|number", e.g. "received|C1|42" for a received cheque of party C1
        // numbered 42.
        if (isLive(cheque))
            live[cheque.value(u"type").toString() + QLatin1Char('|') +
                 key(cheque.value(u"customer_id"), cheque.value(u"number").toString())]
                << cheque;
    }
    // A payment scoped by id may carry a number whose cheque the first query did not read. Reading
    // those cheques here stops such a payment from being reported as having no live cheque.
    if (!scope.everything) {
        QSet<QString> missing;
        for (const Payment& payment : std::as_const(payments)) {
            if (!scope.chequeNumbers.contains(payment.number) && !payment.number.isEmpty())
                missing << payment.number;
        }
        if (!missing.isEmpty()) {
            QJsonArray params{business, QJsonArray::fromStringList(ids(missing))};
            for (const host::Row& cheque :
                 rows(adapter, problems,
                      QStringLiteral(
                          "SELECT id, type, status, customer_id, TRIM(cheque_number) AS number, amount "
                          "FROM cheques WHERE user_id = ? AND TRIM(cheque_number) IN (SELECT value FROM "
                          "json_each(?))"),
                      params)) {
                if (isLive(cheque) && !read.contains(cheque.value(u"id").toString()))
                    live[cheque.value(u"type").toString() + QLatin1Char('|') +
                         key(cheque.value(u"customer_id"), cheque.value(u"number").toString())]
                        << cheque;
            }
        }
    }

    // Every cheque payment has exactly one live cheque of its party and number, for its amount.
    for (const Payment& payment : std::as_const(payments)) {
        // An empty number is a problem for a payment in; a payment out without one is skipped
        // silently.
        if (payment.number.isEmpty()) {
            if (payment.in)
                problems << QStringLiteral("cheque payment in %1 has no cheque number").arg(payment.id);
            continue;
        }
        // A payment in looks for a received cheque and a payment out for an issued one, e.g.
        // payment in P1 of party C1 with number 42 looks up "received|C1|42".
        const QList<host::Row> found =
            live.value((payment.in ? QStringLiteral("received|") : QStringLiteral("issued|")) +
                       key(payment.party, payment.number));
        // Zero cheques and two or more are both reported with their count; amounts are compared
        // only when exactly one is found.
        if (found.size() != 1)
            problems << QStringLiteral("cheque payment %1 (number %2, %3) has %4 live cheques")
                            .arg(payment.id, payment.number, money.text(payment.amount))
                            .arg(found.size());
        else if (money.units(found.first().value(u"amount")) != payment.amount)
            problems << QStringLiteral("cheque payment %1 of %2 has cheque %3 of %4")
                            .arg(payment.id, money.text(payment.amount),
                                 found.first().value(u"id").toString(),
                                 money.text(found.first().value(u"amount")));
    }

    // Every live received cheque that pays an invoice, or whose number a payment uses, is the cheque of
    // exactly one payment in of its party, number and amount. Others were entered by hand.
    for (const host::Row& cheque : cheques) {
        // Only live received cheques are matched back to payments.
        if (!isLive(cheque) || cheque.value(u"type").toString() != QLatin1String("received"))
            continue;
        const QString number = cheque.value(u"number").toString();
        // A cheque that pays no invoice and whose number no payment in of any party uses is
        // skipped as entered by hand.
        if (cheque.value(u"invoice").toString().isEmpty() && numberedIn.value(number) == 0)
            continue;
        const qint64 amount = money.units(cheque.value(u"amount"));
        const QString party = cheque.value(u"customer_id").toString();
        // The isNull test makes a null party differ from an empty-string party, which toString
        // alone would treat as equal.
        int matching = 0;
        for (const Payment& payment : std::as_const(payments))
            matching += payment.in && payment.number == number && payment.party.toString() == party &&
                        payment.party.isNull() == cheque.value(u"customer_id").isNull() &&
                        payment.amount == amount;
        // For example, two payments in of the same party, number and amount give 2, and one of
        // another amount gives 0; both are reported.
        if (matching != 1)
            problems << QStringLiteral("%1 received cheque %2 (number %3, %4) matches %5 payments in")
                            .arg(cheque.value(u"status").toString(), cheque.value(u"id").toString(), number,
                                 money.text(amount))
                            .arg(matching);
    }
    return problems;
}

// Checks that each document a payment or live received cheque points to still exists in the same
// business and belongs to the same party. Payments in and cheques are checked against sale
// invoices; payments out against purchase invoices, or sale invoices for refunds. The joins also
// match user_id, so an invoice of another business counts as gone.
QStringList paymentParties(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    QJsonArray inParams{business};
    const QString in =
        QStringLiteral(
            "SELECT p.id, p.customer_id, p.invoice_id, i.id AS found, i.customer_id AS invoice_party "
            "FROM payment_ins p LEFT JOIN sale_invoices i ON i.id = p.invoice_id AND i.user_id = "
            "p.user_id WHERE +p.user_id = ? AND COALESCE(p.invoice_id, '') <> ''") +
        withinAny(
            scope,
            {{&scope.payments, QStringLiteral("p.id")}, {&scope.invoices, QStringLiteral("p.invoice_id")}},
            inParams);
    for (const host::Row& row : rows(adapter, problems, in, inParams)) {
        const QString id = row.value(u"id").toString();
        // A null joined id means no sale invoice of this business has that id.
        if (row.value(u"found").isNull())
            problems << QStringLiteral("payment in %1 pays invoice %2, which is gone")
                            .arg(id, row.value(u"invoice_id").toString());
        else if (row.value(u"customer_id").toString() != row.value(u"invoice_party").toString())
            problems << QStringLiteral("payment in %1 is from party %2 but pays an invoice of party %3")
                            .arg(id, row.value(u"customer_id").toString(),
                                 row.value(u"invoice_party").toString());
    }

    QJsonArray outParams{business};
    const QString out =
        QStringLiteral("SELECT p.id, p.payment_number, p.customer_id, p.invoice_id, d.id AS purchase, "
                       "d.customer_id AS purchase_party, s.id AS sale, s.customer_id AS sale_party FROM "
                       "payment_outs p LEFT JOIN purchase_invoices d ON d.id = p.invoice_id AND d.user_id = "
                       "p.user_id LEFT JOIN sale_invoices s ON s.id = p.invoice_id AND s.user_id = p.user_id "
                       "WHERE +p.user_id = ? AND COALESCE(p.invoice_id, '') <> ''") +
        withinAny(
            scope,
            {{&scope.payments, QStringLiteral("p.id")}, {&scope.invoices, QStringLiteral("p.invoice_id")}},
            outParams);
    for (const host::Row& row : rows(adapter, problems, out, outParams)) {
        const QString id = row.value(u"id").toString();
        // Set when the invoice id names a purchase invoice of this business.
        const bool purchase = !row.value(u"purchase").isNull();
        // A payment number starting with "REF-" marks a refund, which may point at a sale invoice
        // instead.
        const bool refund = row.value(u"payment_number").toString().startsWith(QLatin1String("REF-"));
        // A payment out is gone unless it names a purchase, or it is a refund naming a sale; a
        // non-refund payment out that names a sale invoice is reported as gone.
        if (!purchase && !(refund && !row.value(u"sale").isNull()))
            problems << QStringLiteral("payment out %1 pays document %2, which is gone")
                            .arg(id, row.value(u"invoice_id").toString());
        else if (row.value(u"customer_id").toString() !=
                 row.value(purchase ? u"purchase_party" : u"sale_party").toString())
            problems << QStringLiteral("payment out %1 is to party %2 but pays a document of party %3")
                            .arg(id, row.value(u"customer_id").toString(),
                                 row.value(purchase ? u"purchase_party" : u"sale_party").toString());
    }

    QJsonArray chequeParams{business};
    // Only live received cheques that name an invoice are checked here.
    const QString cheques =
        QStringLiteral(
            "SELECT c.id, c.customer_id, c.related_invoice_id, i.id AS found, i.customer_id AS "
            "invoice_party FROM cheques c LEFT JOIN sale_invoices i ON i.id = c.related_invoice_id "
            "AND i.user_id = c.user_id WHERE +c.user_id = ? AND c.type = 'received' AND c.status IN "
            "('pending', 'cleared') AND COALESCE(c.related_invoice_id, '') <> ''") +
        withinAny(scope,
                  {{&scope.cheques, QStringLiteral("c.id")},
                   {&scope.invoices, QStringLiteral("c.related_invoice_id")}},
                  chequeParams);
    for (const host::Row& row : rows(adapter, problems, cheques, chequeParams)) {
        const QString id = row.value(u"id").toString();
        if (row.value(u"found").isNull())
            problems << QStringLiteral("live cheque %1 pays invoice %2, which is gone")
                            .arg(id, row.value(u"related_invoice_id").toString());
        else if (row.value(u"customer_id").toString() != row.value(u"invoice_party").toString())
            problems << QStringLiteral("cheque %1 is from party %2 but pays an invoice of party %3")
                            .arg(id, row.value(u"customer_id").toString(),
                                 row.value(u"invoice_party").toString());
    }
    return problems;
}

// Checks that every transfer row of a business has a matching deposit, pairing them by reference,
// amount and date.
QStringList transfers(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    // A scoped check that touched no account returns no problems without reading anything.
    if (!scope.everything && scope.accounts.isEmpty())
        return problems;
    // Past the test above the scope is not used: the query always reads every transfer and
    // unlinked deposit of the business.
    const Money money = moneyOf(adapter, business);
    // Transfer rows, and deposits that belong to no document (manual deposits and transfer halves).
    const QString sql = QStringLiteral(
        "SELECT b.id, b.type, b.amount, b.date, TRIM(COALESCE(b.reference_number, '')) AS reference FROM "
        "bank_transactions b WHERE +b.user_id = ? AND (b.type = 'transfer' OR (b.type = 'deposit' AND "
        "NOT EXISTS (SELECT 1 FROM payment_ins x WHERE x.id = b.id) AND NOT EXISTS (SELECT 1 FROM "
        "payment_outs x WHERE x.id = b.id) AND NOT EXISTS (SELECT 1 FROM cheques x WHERE x.id = b.id) AND "
        "NOT "
        "EXISTS (SELECT 1 FROM expenses x WHERE x.id = b.id) AND NOT EXISTS (SELECT 1 FROM loans x WHERE "
        "x.id "
        "= b.id) AND NOT EXISTS (SELECT 1 FROM loan_payments x WHERE x.id = b.id)))");
    // Transfer rows per key.
    QHash<QString, int> sent;
    // Unlinked deposits per key.
    QHash<QString, int> deposited;
    // One row id per key to name in a problem; a later row of the same key replaces an earlier
    // one.
    QHash<QString, QString> example;
    for (const host::Row& row : rows(adapter, problems, sql, {business})) {
        // The amount goes through money.text, so 150 and 150.001 with 2 digits both give "150.00"
        // and share a key such as "TRF-7|150.00|" followed by the date.
        const QString k = row.value(u"reference").toString() + QLatin1Char('|') +
                          money.text(row.value(u"amount")) + QLatin1Char('|') + row.value(u"date").toString();
        // Picks the hash by the row's type: transfer rows count as sent, deposits as deposited.
        ++(row.value(u"type").toString() == QLatin1String("transfer") ? sent : deposited)[k];
        example.insert(k, row.value(u"id").toString());
    }
    QHash<QString, int> received;
    // A deposit counts as a transfer's receiving half if its reference is a "TRF-" one or its key
    // matches a sent key; any other deposit is manual and ignored.
    for (auto it = deposited.cbegin(); it != deposited.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("TRF-")) || sent.contains(it.key()))
            received.insert(it.key(), it.value());
    }
    QSet<QString> keys(sent.keyBegin(), sent.keyEnd());
    keys.unite(QSet<QString>(received.keyBegin(), received.keyEnd()));
    for (const QString& k : std::as_const(keys)) {
        const int out = sent.value(k);
        const int in = received.value(k);
        // A manual deposit may share a transfer's given reference; a "TRF-" reference is the transfer's own.
        const bool own = k.startsWith(QLatin1String("TRF-"));
        // Fewer deposits than transfer rows is always a problem. For a "TRF-" key the counts must
        // also be equal: out 1 and in 2 is reported there, but not for a given reference, where
        // the extra deposit may be manual. A "TRF-" deposit with no transfer row (out 0, in 1) is
        // reported too.
        if (in < out || (own && in != out))
            problems << QStringLiteral(
                            "transfer %1 (reference|amount|date %2): %3 transfer rows, %4 deposits")
                            .arg(example.value(k), k)
                            .arg(out)
                            .arg(in);
    }
    return problems;
}

// Checks each refund, meaning a payment out numbered "REF-" or naming a refunded invoice, against
// its sale invoice and its cash row.
QStringList refunds(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    // A refund names its invoice (refunded_invoice_id), and so does its cash row (related_invoice_id).
    QJsonArray params{business};
    // The cash row is the cash transaction with the refund's own id; the invoice is the sale
    // invoice named by refunded_invoice_id.
    const QString sql =
        QStringLiteral(
            "SELECT r.id, r.customer_id, COALESCE(r.refunded_invoice_id, '') AS invoice, c.id AS cash, "
            "COALESCE(c.related_invoice_id, '') AS cash_invoice, i.id AS found, i.status, i.customer_id "
            "AS invoice_party FROM payment_outs r LEFT JOIN cash_transactions c ON c.id = r.id AND "
            "c.user_id = r.user_id LEFT JOIN sale_invoices i ON i.id = r.refunded_invoice_id AND "
            "i.user_id = r.user_id WHERE +r.user_id = ? AND (r.payment_number LIKE 'REF-%' OR "
            "COALESCE(r.refunded_invoice_id, '') <> '')") +
        withinAny(scope,
                  {{&scope.payments, QStringLiteral("r.id")},
                   {&scope.parties, QStringLiteral("r.customer_id")},
                   {&scope.invoices, QStringLiteral("r.refunded_invoice_id")}},
                  params);
    // Only the most recent refund seen for an invoice is kept.
    QHash<QString, QString> refundOf; // invoice id -> the refund found for it
    for (const host::Row& refund : rows(adapter, problems, sql, params)) {
        const QString id = refund.value(u"id").toString();
        const QString invoice = refund.value(u"invoice").toString();
        // With no sale invoice found, including when none is named, the other checks are skipped
        // for this refund.
        if (refund.value(u"found").isNull()) {
            problems << QStringLiteral("refund %1 belongs to no invoice (it names \"%2\")").arg(id, invoice);
            continue;
        }
        // The refunded invoice must be in status "returned".
        if (refund.value(u"status").toString() != QLatin1String("returned"))
            problems << QStringLiteral("refund %1 belongs to invoice %2, which is %3")
                            .arg(id, invoice, refund.value(u"status").toString());
        if (refund.value(u"invoice_party").toString() != refund.value(u"customer_id").toString())
            problems << QStringLiteral("refund %1 is to party %2 but its invoice %3 is of party %4")
                            .arg(id, refund.value(u"customer_id").toString(), invoice,
                                 refund.value(u"invoice_party").toString());
        // The cash row is checked only when one exists; a refund without one passes this test.
        if (!refund.value(u"cash").isNull() && refund.value(u"cash_invoice").toString() != invoice)
            problems << QStringLiteral("refund %1 of invoice %2 has a cash row of invoice \"%3\"")
                            .arg(id, invoice, refund.value(u"cash_invoice").toString());
        // A third refund of one invoice is reported against the second, since the insert below
        // replaces the stored id.
        if (refundOf.contains(invoice))
            problems << QStringLiteral("invoice %1 is refunded twice (%2 and %3)")
                            .arg(invoice, refundOf.value(invoice), id);
        refundOf.insert(invoice, id);
    }
    return problems;
}

// Checks each scoped purchase invoice's paid and due amounts against its payments and against its
// status.
QStringList purchases(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = moneyOf(adapter, business);
    QJsonArray params{business};
    // Sums the payment outs that point at the purchase; 0 when there are none.
    const QString sql =
        QStringLiteral(
            "SELECT p.id, p.status, p.total, p.amount_paid, p.amount_due, (SELECT COALESCE(SUM(o.amount), "
            "0) FROM payment_outs o WHERE o.invoice_id = p.id AND o.user_id = p.user_id) AS payments "
            "FROM purchase_invoices p WHERE +p.user_id = ?") +
        within(scope, scope.invoices, QStringLiteral("p.id"), params);
    for (const host::Row& row : rows(adapter, problems, sql, params)) {
        const QString status = row.value(u"status").toString();
        const qint64 total = money.units(row.value(u"total"));
        const qint64 paid = money.units(row.value(u"amount_paid"));
        const qint64 due = money.units(row.value(u"amount_due"));
        auto fail = [&](const QString& what) {
            problems << QStringLiteral("purchase %1 (%2): ").arg(row.value(u"id").toString(), status) + what;
        };
        // The payment sum and amount_paid are compared in minor units.
        if (money.units(row.value(u"payments")) != paid)
            fail(QStringLiteral("paid %1 but payments %2")
                     .arg(money.text(paid), money.text(row.value(u"payments"))));
        // For example, a total of 100.00 and paid 30.00 give 10000 - 3000 = 7000 units, so due
        // must be 70.00.
        if (due != total - paid)
            fail(QStringLiteral("due %1 but total %2 less paid %3")
                     .arg(money.text(due), money.text(total), money.text(paid)));
        // A "paid" purchase may have zero due or less, but not more.
        if (status == QLatin1String("paid") && due > 0)
            fail(QStringLiteral("paid with %1 due").arg(money.text(due)));
        // "partial" needs both a positive paid amount and a positive amount due.
        if (status == QLatin1String("partial") && (paid <= 0 || due <= 0))
            fail(QStringLiteral("partial with %1 paid and %2 due").arg(money.text(paid), money.text(due)));
        // Before any payment a purchase is a draft, ordered or received; once paid, partial or paid.
        static const QStringList unpaid{QStringLiteral("draft"), QStringLiteral("ordered"),
                                        QStringLiteral("received"), QStringLiteral("unpaid")};
        // A status in this list, "unpaid" included, must show no positive paid amount.
        if (unpaid.contains(status) && paid > 0)
            fail(QStringLiteral("%1 paid").arg(money.text(paid)));
    }
    return problems;
}

// Finds stored amounts with more decimals than the currency allows, over payments, invoices and
// their lines, cheques, cash and bank rows, accounts and parties. SQL returns only the rows that
// hold such a value; then each column of those rows is tested again to name the offending ones.
QStringList minorUnits(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = moneyOf(adapter, business);
    // One table to test: its amount columns and the scope sets and columns that narrow it.
    struct Amounts
    {
        const char* table;
        QStringList columns;
        ScopedColumns scoped;
    };
    // For bank transactions a row is in scope when its id is among either the touched payments or
    // the touched cheques.
    const QList<Amounts> tables{
        {"payment_ins", {QStringLiteral("amount")}, {{&scope.payments, QStringLiteral("id")}}},
        {"payment_outs", {QStringLiteral("amount")}, {{&scope.payments, QStringLiteral("id")}}},
        {"sale_invoices",
         {QStringLiteral("total"), QStringLiteral("amount_paid"), QStringLiteral("amount_due"),
          QStringLiteral("subtotal"), QStringLiteral("tax_amount"), QStringLiteral("discount_amount")},
         {{&scope.invoices, QStringLiteral("id")}}},
        {"sale_invoice_items", {QStringLiteral("amount")}, {{&scope.invoices, QStringLiteral("invoice_id")}}},
        {"purchase_invoices",
         {QStringLiteral("total"), QStringLiteral("amount_paid"), QStringLiteral("amount_due")},
         {{&scope.invoices, QStringLiteral("id")}}},
        {"cheques", {QStringLiteral("amount")}, {{&scope.cheques, QStringLiteral("id")}}},
        {"cash_transactions",
         {QStringLiteral("amount"), QStringLiteral("balance")},
         {{&scope.payments, QStringLiteral("id")}}},
        {"bank_transactions",
         {QStringLiteral("amount")},
         {{&scope.payments, QStringLiteral("id")}, {&scope.cheques, QStringLiteral("id")}}},
        {"bank_accounts", {QStringLiteral("current_balance")}, {{&scope.accounts, QStringLiteral("id")}}},
        {"customers", {QStringLiteral("current_balance")}, {{&scope.parties, QStringLiteral("id")}}},
    };
    // The scale as an integer literal, e.g. "100" for 2 digits, "1" for 0.
    const QString scale = QString::number(money.scale(), 'f', 0);
    for (const Amounts& amounts : tables) {
        QStringList broken;
        // NULL counts as 0. For example, 12.345 with scale 100 gives 1234.5, which is 0.5 from its
        // rounding and so flagged; 12.34 gives 1234, which is not.
        for (const QString& column : amounts.columns)
            broken << QStringLiteral("ABS(COALESCE(%1, 0) * %2 - ROUND(COALESCE(%1, 0) * %2)) > 0.0001")
                          .arg(column, scale);
        QJsonArray params{business};
        // Columns are joined with OR, so a row comes back when any one of its amounts is too fine.
        const QString sql = QStringLiteral("SELECT id, ") + amounts.columns.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM ") + QLatin1String(amounts.table) +
                            QStringLiteral(" WHERE +user_id = ? AND (") +
                            broken.join(QStringLiteral(" OR ")) + QLatin1Char(')') +
                            withinAny(scope, amounts.scoped, params);
        // Each returned row is tested column by column with Money::whole, and only the failing
        // columns go into the problem text.
        for (const host::Row& row : rows(adapter, problems, sql, params)) {
            QStringList values;
            for (const QString& column : amounts.columns) {
                if (!money.whole(row.value(column)))
                    values << column + QLatin1Char('=') + row.value(column).toString();
            }
            problems << QStringLiteral("%1 %2 holds amounts finer than the currency's %3 decimals: %4")
                            .arg(QLatin1String(amounts.table), row.value(u"id").toString())
                            .arg(money.digits)
                            .arg(values.join(QStringLiteral(", ")));
        }
    }
    return problems;
}

} // namespace support::books

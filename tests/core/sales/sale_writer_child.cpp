// A small program for the kill test: saves sales into an existing database in a loop until it is killed,
// printing "saved <number>" after each sale whose save returned success.
//
// Usage: sale_writer_child <data folder> <business id> <party id> <account id> <item id>...

#include "core/data/adapter.h"
#include "core/data/document_numbering.h"
#include "core/sales/sale_invoices.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

// Opens the database in the folder named by the first argument and builds a sale context for the
// business from the second argument, with batches turned on. It then loops: each round asks for
// the next sale invoice number and builds a sale of twenty lines from the given items. The sale's
// payment status and mode change from round to round, and the sale is saved against the given
// party and bank account. A numbering or save failure prints the message and exits with 1, and too
// few arguments exit with 2. Otherwise the loop never ends on its own.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fputs("usage: sale_writer_child <folder> <business> <party> <account> <item>...\n", stderr);
        return 2;
    }
    const std::unique_ptr<host::Database> database = support::databaseIn(args.at(1));
    core::data::Adapter adapter(*database);
    core::sales::SaleContext context;
    context.author = {args.at(2), QStringLiteral("user-1"), QStringLiteral("Till")};
    context.batchesModuleOn = true;
    const QString party = args.at(3);
    const QString account = args.at(4);
    const QStringList items = args.mid(5);

    QTextStream out(stdout);
    // round drives both the item rotation and the payment pattern, so successive sales differ.
    for (int round = 0;; ++round) {
        const core::Result<QString> number = core::data::getNextNumber(
            adapter, {context.organisationId(), {}}, core::data::DocumentKind::SaleInvoice);
        if (!number) {
            std::fprintf(stderr, "number: %s\n", qPrintable(number.error().message));
            return 1;
        }
        core::sales::SaleInvoiceInput input;
        input.invoiceNumber = *number;
        input.customerId = party;
        input.date = QDate::currentDate().toString(Qt::ISODate);
        for (int i = 0; i < 20; ++i) {
            core::sales::SaleLineInput line;
            // Starting at round + i shifts each round one item along: with three items, round 1
            // takes items 1, 2, 0, 1, and so on.
            line.itemId = items.at((round + i) % items.size());
            // Quantities cycle 1, 2, 3 and prices run 10 to 29; even lines carry 5 percent tax and
            // odd lines none.
            line.quantity = 1 + (i % 3);
            line.unitPrice = 10 + i;
            line.taxPercent = i % 2 == 0 ? 5 : 0;
            input.lines << line;
        }
        // round % 3 == 0 makes it partial and round % 4 == 0 makes it bank: round 0 is partial by
        // bank, round 1 is paid in cash, and round 12 is partial by bank again.
        input.payment.status = round % 3 == 0 ? QStringLiteral("partial") : QStringLiteral("paid");
        input.payment.amount = 50;
        input.payment.mode = round % 4 == 0 ? QStringLiteral("bank") : QStringLiteral("cash");
        input.payment.bankAccountId = account;
        const core::Result<QString> id = core::sales::createInvoice(adapter, context, input);
        if (!id) {
            std::fprintf(stderr, "sale: %s\n", qPrintable(id.error().message));
            return 1;
        }
        // Qt::endl flushes the stream, so each line is written out as soon as its save returned,
        // not when a buffer fills.
        out << "saved " << *number << Qt::endl;
    }
}

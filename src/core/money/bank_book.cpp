/*
 * Records manual bank entries and deletes bank entries. createBankTransaction validates the entry,
 * then in one write job posts it through postBankTransaction: once for a deposit or withdrawal,
 * twice for a transfer, first a transfer row on the source and then a deposit row on the
 * destination. deleteBankTransaction checks that the row may go and gathers its transfer partner.
 * It writes one trash entry for all the rows and a history row for each, then removes them through
 * removeBankRows, which gives each amount back to its account.
 */
#include "bank_book.h"

#include "bank_transfer_pair.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/history_text.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_writer.h"
#include "ledger_row_deletion.h"
#include "money.h"

#include <QJsonArray>
#include <QJsonObject>

namespace core::money {

namespace {

QString text(const char* key)
{
    return i18n::text(QLatin1String(key));
}

// The date is checked for presence before checkBusinessDate, so a blank date gets its own message.
// Any amount whose cents value is zero or below is refused, not only an amount of exactly 0.
Status validate(const ManualBankEntry& entry)
{
    if (entry.date.trimmed().isEmpty())
        return Error::invalid(text("cashbank:bank.entry.dateRequired"));
    if (const Status date = data::checkBusinessDate(entry.date); !date)
        return date;
    if (!std::isfinite(entry.amount) || toCents(entry.amount) <= 0)
        return Error::invalid(text("cashbank:errors.amountPositive"));
    if (entry.description.trimmed().isEmpty())
        return Error::invalid(text("cashbank:bank.entry.descriptionRequired"));
    // A transfer needs a destination, and it must differ from the source account.
    if (entry.type == BankType::Transfer &&
        (entry.transferToAccountId.isEmpty() || entry.transferToAccountId == entry.accountId))
        return Error::invalid(text("cashbank:bank.entry.selectDestination"));
    return {};
}

} // namespace

Result<QString> createBankTransaction(data::Adapter& adapter, const LedgerContext& context,
                                      const ManualBankEntry& entry)
{
    const Status valid = validate(entry);
    if (!valid)
        return valid.error();
    const QString id = data::newRecordId();
    const bool transfer = entry.type == BankType::Transfer;
    // The source id exists before the job, so a default transfer reference such as "TRF-" plus its
    // first 8 characters in capitals always names the source row.
    const QString reference = !entry.referenceNumber.trimmed().isEmpty()
                                  ? entry.referenceNumber.trimmed()
                                  : (transfer ? QStringLiteral("TRF-") + id.left(8).toUpper() : QString());

    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        QString customerName;
        // A customer is looked up only for deposits and withdrawals. A missing customer fails the
        // whole job before anything is posted.
        if (!entry.relatedCustomerId.isEmpty() && !transfer) {
            const auto party =
                tx.get(QStringLiteral("SELECT name FROM customers WHERE id = ? AND user_id = ?"),
                       {entry.relatedCustomerId, context.organisationId()});
            if (!party)
                return party.error();
            if (!*party)
                return Error::notFound(text("customers:errors.notFound"));
            customerName = (*party)->value(u"name").toString();
        }
        BankEntry source;
        source.id = id;
        source.accountId = entry.accountId;
        source.date = entry.date;
        source.type = entry.type;
        source.amount = entry.amount;
        source.description = entry.description.trimmed();
        source.referenceNumber = reference;
        // Related customer and invoice fields are left empty on transfers, so neither half carries
        // them.
        if (!transfer) {
            source.relatedCustomerId = entry.relatedCustomerId;
            source.relatedCustomerName = customerName;
            source.relatedInvoiceNumber = entry.relatedInvoiceNumber.trimmed();
        }
        // The source is posted first, so an overdraft refusal on it stops the job before the
        // destination is touched.
        const Result<QString> posted = postBankTransaction(tx, context, source);
        if (!posted)
            return posted.error();
        if (!transfer)
            return {};
        // The destination copies the source's date, amount, description and reference. Its id is
        // cleared so postBankTransaction makes a new one, and its type is Deposit so the money is
        // added to the destination account.
        BankEntry destination = source;
        destination.id.clear();
        destination.accountId = entry.transferToAccountId;
        destination.type = BankType::Deposit;
        const Result<QString> received = postBankTransaction(tx, context, destination);
        return received ? Status() : Status(received.error());
    });
    if (!written)
        return written.error();
    return id;
}

Status deleteBankTransaction(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                             bool forGood)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto row =
            tx.get(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ? AND user_id = ?"),
                   {id, organisationId});
        if (!row)
            return row.error();
        if (!*row)
            return Error::notFound(text("cashbank:errors.entryNotFound"));
        // Refuses before anything changes, so a refused delete leaves no trash entry.
        const Status mayGo = checkLedgerRowMayGo(tx, organisationId, id);
        if (!mayGo)
            return mayGo;
        // A transfer goes whole: deleting either half deletes both, in one trash entry.
        const Result<std::optional<host::Row>> partner = transferPartner(tx, organisationId, **row);
        if (!partner)
            return partner.error();
        host::Rows going{**row};
        if (*partner)
            going << **partner;
        QJsonArray copies;
        for (const host::Row& each : going)
            copies.append(each.toJsonObject());
        // The trash entry is keyed by the requested id and the requested row, while its
        // bank_transactions rows hold both halves of a transfer.
        safety::TrashEntryDraft draft{safety::TrashKind::BankTransaction, id, **row, {}, {}, {}, {}};
        draft.rows.insert(QStringLiteral("bank_transactions"), copies);
        const auto trashed = safety::writeTrashEntry(tx, draft, {context.author, forGood});
        if (!trashed)
            return trashed.error();
        QStringList ids;
        // Each row's history is written before removal, while its type, amount and account are
        // still readable.
        for (const host::Row& each : going) {
            const QString type = each.value(u"type").toString();
            const double amount = each.value(u"amount").toDouble();
            const Status history = data::writeTransactionHistory(
                tx, context.author, data::TransactionHistoryType::Bank,
                {each.value(u"id").toString(),
                 QStringLiteral("deleted"),
                 QStringLiteral("Deleted ") + type + QStringLiteral(" of ") +
                     data::history_text::number(amount),
                 QJsonObject{{QStringLiteral("account_id"), each.value(u"account_id").toString()},
                             {QStringLiteral("type"), type},
                             {QStringLiteral("amount"), amount}},
                 std::nullopt,
                 {}});
            if (!history)
                return history;
            ids << each.value(u"id").toString();
        }
        // removeBankRows restores each account's balance from the rows and then deletes them.
        const Result<int> removed = removeBankRows(tx, organisationId, ids);
        return removed ? Status() : Status(removed.error());
    });
}

} // namespace core::money

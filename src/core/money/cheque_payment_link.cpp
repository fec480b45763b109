/*
 * Connects a cheque to the payment posted with it and builds the refusal shown when that link
 * blocks an edit. The cheque's type decides which payment table, number column and kind label
 * apply. A small adapter wrapper lets the write-job helpers run as plain reads for screens.
 * Trashing a cheque with its payment collects the cheque, the payment and their bank and cash
 * postings, keyed by each document's id, into one trash entry draft.
 */
#include "cheque_payment_link.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_entities.h"
#include "money.h"

#include <QJsonArray>

namespace core::money {

namespace {

bool issued(const host::Row& cheque)
{
    // Only "issued" counts as an outgoing cheque; any other type is handled as received.
    return cheque.value(u"type").toString() == QLatin1String("issued");
}

// The link lookup of the screens runs the write-job building blocks over the read connections.
class ReadOnly final : public data::Executor
{
public:
    explicit ReadOnly(data::Adapter& adapter) : m_adapter(adapter) {}
    // Both execute and getAll go to the adapter's getAll, so a helper written for a write job only
    // reads here.
    Result<host::Rows> execute(const QString& sql, const QJsonArray& params) override
    {
        return getAll(sql, params);
    }
    Result<host::Rows> getAll(const QString& sql, const QJsonArray& params) override
    {
        return m_adapter.getAll(sql, params);
    }

private:
    data::Adapter& m_adapter;
};

// The business's rows of `table` with this id, as JSON, added to `rows`.
Status collect(data::Executor& db, const QString& organisationId, const QString& table, const QString& id,
               QJsonObject& rows)
{
    const auto found =
        db.getAll(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ? AND user_id = ?"),
                  {id, organisationId});
    if (!found)
        return found.error();
    // Rows are appended to any list already under the table. The two bank_transactions lookups
    // therefore end up in one list. A table with no rows is never added.
    QJsonArray list = rows.value(table).toArray();
    for (const host::Row& row : *found)
        list.append(row.toJsonObject());
    if (!list.isEmpty())
        rows.insert(table, list);
    return {};
}

} // namespace

bool isLiveCheque(const QString& status)
{
    return status == QLatin1String("pending") || status == QLatin1String("cleared");
}

Result<host::Rows> linkedChequePayments(data::Executor& db, const QString& organisationId,
                                        const host::Row& cheque)
{
    // A cheque that is neither pending nor cleared has no link, and answers an empty list without
    // querying.
    if (!isLiveCheque(cheque.value(u"status").toString()))
        return host::Rows();
    return findChequePayments(db, organisationId, cheque);
}

ChequePaymentLink chequePaymentLink(const host::Row& cheque, const host::Row& payment)
{
    const safety::TrashKind kind =
        issued(cheque) ? safety::TrashKind::PaymentOut : safety::TrashKind::PaymentIn;
    // Issued cheques point at a payment out and its payment_number; others point at a payment in
    // and its receipt_number.
    return {safety::trashKind(kind).key, payment.value(u"id").toString(),
            payment.value(issued(cheque) ? u"payment_number" : u"receipt_number").toString(),
            safety::trashKindLabel(kind)};
}

QString linkedChequeReason(const ChequePaymentLink& link)
{
    return i18n::text(
        QStringLiteral("cashbank:cheques.errors.linked"),
        {{QStringLiteral("kind"), link.kindLabel}, {QStringLiteral("number"), link.paymentNumber}});
}

Error linkedChequeEditError(const ChequePaymentLink& link)
{
    // The refusal names the payment's kind and id, so the caller can point to the payment that
    // blocks the edit.
    return Error::refused(linkedChequeReason(link), link.paymentKind, link.paymentId);
}

bool chequeTermsChanged(const host::Row& stored, const ChequeInput& edit, MinorUnit unit)
{
    // Only number, type, customer and amount count as terms. The number is compared trimmed, and
    // the amount is compared in minor units, so a difference that vanishes in that conversion is
    // no change.
    return stored.value(u"cheque_number").toString().trimmed() != edit.chequeNumber.trimmed() ||
           stored.value(u"type").toString() != edit.type ||
           stored.value(u"customer_id").toString() != edit.customerId ||
           toMinor(stored.value(u"amount").toDouble(), unit) != toMinor(edit.amount, unit);
}

// A missing cheque or a cheque with no live link answers nothing. When several payments are found,
// only the first one is reported.
Result<std::optional<ChequePaymentLink>>
findChequePaymentLink(data::Adapter& adapter, const QString& organisationId, const QString& chequeId)
{
    ReadOnly reads(adapter);
    const auto cheque = reads.get(QStringLiteral("SELECT * FROM cheques WHERE id = ? AND user_id = ?"),
                                  {chequeId, organisationId});
    if (!cheque)
        return cheque.error();
    if (!*cheque)
        return std::optional<ChequePaymentLink>();
    const Result<host::Rows> payments = linkedChequePayments(reads, organisationId, **cheque);
    if (!payments)
        return payments.error();
    if (payments->isEmpty())
        return std::optional<ChequePaymentLink>();
    return std::optional<ChequePaymentLink>(chequePaymentLink(**cheque, payments->first()));
}

Result<std::optional<QString>> trashChequeWithPayment(data::Executor& db, const safety::TrashContext& context,
                                                      const host::Row& cheque, const host::Row& payment)
{
    const QString& organisationId = context.author.businessId;
    const QString chequeId = cheque.value(u"id").toString();
    const QString paymentId = payment.value(u"id").toString();
    // The cheque row is the entry's own record. The rows gathered below are added to draft.rows.
    safety::TrashEntryDraft draft{safety::TrashKind::Cheque, chequeId, cheque, {}, {}, {}, {}};
    const QString paymentTable =
        issued(cheque) ? QStringLiteral("payment_outs") : QStringLiteral("payment_ins");
    // The cheque's own bank posting uses the cheque id, while the payment's bank and cash postings
    // and the payment row use the payment id. The payment table follows the cheque's type.
    const std::pair<QString, QString> parts[] = {{QStringLiteral("cheques"), chequeId},
                                                 {QStringLiteral("bank_transactions"), chequeId},
                                                 {QStringLiteral("bank_transactions"), paymentId},
                                                 {QStringLiteral("cash_transactions"), paymentId},
                                                 {paymentTable, paymentId}};
    for (const auto& [table, id] : parts) {
        // The first failed lookup returns before anything is written to the trash.
        if (const Status collected = collect(db, organisationId, table, id, draft.rows); !collected)
            return collected.error();
    }
    return safety::writeTrashEntry(db, draft, context);
}

} // namespace core::money

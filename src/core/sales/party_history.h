#pragma once

#include "core/result.h"

#include <QDate>
#include <QList>
#include <QString>

namespace core::data {
class Adapter;
}

namespace core::sales {

// One document in a party's transaction history.
struct PartyHistoryRow
{
    // "sale", "purchase", "payment-in", "payment-out", "credit-note", "purchase-return"
    QString kind;
    QString id;
    QString reference;
    QString date;
    double amount = 0;
    double balance = 0; // the running balance after this row (the opening balance not included)
    bool overdue = false;
};

// Every sale and purchase invoice, payment in and out, credit note and purchase return of the party (of
// the business), whatever its status. Sorted by date ascending (text order; equal dates keep the order
// sale, purchase, payment in, payment out, credit note, return, then creation), the running balance starts
// at 0 and moves by + for sales, payments out and returns, - for the others; answered newest first. A sale
// or purchase is overdue when its status is not cancelled, returned, draft or ordered, its amount due is
// above 0.005 and `today` is after its due date (its date when it has none).
Result<QList<PartyHistoryRow>> partyTransactionHistory(data::Adapter& adapter, const QString& organisationId,
                                                       const QString& customerId, const QDate& today);

} // namespace core::sales

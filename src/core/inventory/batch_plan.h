#pragma once

#include "batch_stock.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace core::inventory {

// How a quantity of one item is taken from its stock rows for a sale: first expiry first, never from
// expired stock, honouring a customer's minimum shelf life. Pure functions over the item's rows.

// Quantities already given to earlier lines of the same document, by batch id (empty for No batch).
using HeldQuantities = QHash<QString, double>;

// What the rows offer for a sale.
struct Availability
{
    QList<BatchStockRow> candidates;  // unexpired, available above 0, meeting the minimum; first-expiry order
    QList<BatchStockRow> shortDated;  // unexpired, available above 0, not meeting the minimum
    QList<BatchStockRow> expired;     // expired rows holding stock (named in messages, never sold)
    QHash<QString, double> available; // on hand - held (3 decimals), by batch id
    double sellable = 0;              // sum of available of the candidates
    double shortDatedQuantity = 0;    // sum of available of the short-dated rows
};

// `minimum` is the customer's minimum expiry (see shelfLifeMinimum); without one every unexpired row with
// stock is a candidate.
Availability availability(const QList<BatchStockRow>& rows, const HeldQuantities& held, const QDate& today,
                          const std::optional<QString>& minimum);

// One part of a plan: a quantity from one row (batchId empty for No batch).
struct PlanPart
{
    QString batchId;
    double quantity = 0;
    bool shortDated = false;

    friend bool operator==(const PlanPart&, const PlanPart&) = default;
};

struct GreedyPlan
{
    QList<PlanPart> parts;
    double shortfall = 0; // what the candidates could not cover (already added to the parts)
};

// Walks the candidates taking the lesser of what remains and what each offers (3 decimals). A remainder is
// the shortfall: it is added to the last part taken or, when nothing was taken, becomes one part on No
// batch.
GreedyPlan greedyPlan(const Availability& availability, double quantity);

// Why a line cannot be sold as asked.
struct PlanRefusal
{
    enum class Kind {
        None,
        ExpiredChoice, // the chosen batch has expired
        Short,         // not enough sellable stock (expiredRows lists what is gone)
        ShelfLife,     // enough stock only counting batches shorter than the customer's minimum
        UnknownBatch,  // the chosen batch is not one of the item's rows
    };
    Kind kind = Kind::None;
    double sellable = 0;
    double shortDated = 0;
    QList<BatchStockRow> expiredRows; // for Short: the expired rows holding stock
    BatchStockRow chosen;             // for ExpiredChoice
};

enum class AllocationMode { Strict, Lenient };

struct LinePlanOptions
{
    AllocationMode mode = AllocationMode::Strict;
    QDate today;
    HeldQuantities held;
    std::optional<QString> minimum;     // the customer's minimum expiry
    int minimumMonths = 0;              // the months behind `minimum`, for the message
    bool allowShortDated = false;       // short-dated stock may be used
    std::optional<QString> chosenBatch; // a chosen batch id; an empty text chooses No batch
};

struct LinePlan
{
    QList<PlanPart> parts;
    double shortfall = 0; // lenient mode only
    PlanRefusal refusal;

    bool refused() const { return refusal.kind != PlanRefusal::Kind::None; }
};

// The plan for one line of `quantity` from the item's rows:
// 1. a quantity that is not a number above 0 gives an empty plan;
// 2. with a chosen batch (or No batch): refused as ExpiredChoice when that row is expired, else the whole
//    quantity from it, whatever it holds;
// 3. else the greedy plan over the candidates. When a minimum applies, the plan falls short and short-dated
//    stock exists: strict mode refuses Short when candidates and short-dated rows together cannot cover
//    it; without permission for short-dated stock it refuses ShelfLife; else it takes every candidate,
//    then the short-dated rows latest expiry first (undated last), marked short-dated; a remainder is
//    refused Short when expired stock exists, else added to the last part;
// 4. any other plan that falls short: strict mode refuses Short; lenient mode refuses Short when expired
//    stock exists, else keeps the plan with its shortfall.
// A chosen batch that is not one of the rows is refused as UnknownBatch.
LinePlan planLine(const QList<BatchStockRow>& rows, double quantity, const LinePlanOptions& options);

} // namespace core::inventory

/*
 * Holds a replaceable stock-recompute function, by default the inventory's formula stamped with
 * the current time, and calls it for the distinct, non-empty item ids left after a party's
 * documents are deleted; a mutex guards replacing and copying the function.
 */
#include "item_stock_hook.h"

#include "core/clock.h"
#include "core/inventory/stock_formula.h"

#include <QMutex>
#include <QSet>

namespace core::sales {

namespace {

QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

// The stock formula of the inventory, unless replaced.
ItemStockRecompute& installed()
{
    static ItemStockRecompute recompute = [](data::Executor& db, const QString& organisationId,
                                             const QStringList& itemIds) {
        return inventory::recomputeItemStock(db, organisationId, itemIds, Clock::timestamp());
    };
    return recompute;
}

} // namespace

void setItemStockRecompute(ItemStockRecompute recompute)
{
    QMutexLocker lock(&hookMutex());
    installed() = std::move(recompute);
}

Status recomputeStockAfterPartyDeletion(data::Executor& db, const QString& organisationId,
                                        const QStringList& itemIds)
{
    // Copied under the lock and called outside it, so a long recompute does not block
    // setItemStockRecompute, and a replacement made meanwhile cannot change the function mid-call.
    ItemStockRecompute recompute;
    {
        QMutexLocker lock(&hookMutex());
        recompute = installed();
    }
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& id : itemIds) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            distinct << id;
        }
    }
    // An empty installed function or no usable ids is success with nothing written.
    if (!recompute || distinct.isEmpty())
        return {};
    return recompute(db, organisationId, distinct);
}

} // namespace core::sales

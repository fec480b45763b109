#pragma once

#include <QString>

namespace core::inventory {

// The stock status of a product, as list badges, filters, alerts and the restock action read it. A service
// has none (every answer is false).
struct StockStatus
{
    bool belowZero = false;    // stock < 0
    bool outOfStock = false;   // stock <= 0
    bool lowStock = false;     // stock <= the low-stock alert
    bool needsRestock = false; // out of stock or low stock

    // The "Low Stock" badge and banner show only while stock is above 0.
    bool showsLowStockBadge() const { return lowStock && !outOfStock; }
};

inline StockStatus stockStatus(const QString& itemType, double stockQuantity, double lowStockAlert)
{
    StockStatus status;
    if (itemType == QLatin1String("service"))
        return status;
    status.belowZero = stockQuantity < 0;
    status.outOfStock = stockQuantity <= 0;
    status.lowStock = stockQuantity <= lowStockAlert;
    status.needsRestock = status.outOfStock || status.lowStock;
    return status;
}

} // namespace core::inventory

/*
 * Defines the two fixed navigation lists as trees of SidebarEntry, together with the two walks
 * over them. leaf and parent build the entries and put their label keys under layout:sidebar.;
 * each list is built once and returned by reference. visibleEntries prunes a list by permission,
 * and activeEntryId finds the entry that belongs to a path.
 */
#include "sidebar_entries.h"

namespace ui::shell {

namespace {

// A leaf has a path and no children, and the default empty permission means it is never filtered
// out. leaf("pos", "pos", …) gets the label key layout:sidebar.pos.
SidebarEntry leaf(const char* id, const char* key, const char* icon, const char* path,
                  const char* permission = "")
{
    return SidebarEntry{QLatin1String(id),
                        QStringLiteral("layout:sidebar.") + QLatin1String(key),
                        QLatin1String(path),
                        QLatin1String(permission),
                        {},
                        QLatin1String(icon)};
}

// A parent has no path and no permission of its own, so it is dropped only when every one of its
// children is.
SidebarEntry parent(const char* id, const char* key, const char* icon, QList<SidebarEntry> children)
{
    return SidebarEntry{QLatin1String(id),   QStringLiteral("layout:sidebar.") + QLatin1String(key),
                        QString(),           QString(),
                        std::move(children), QLatin1String(icon)};
}

} // namespace

const QList<SidebarEntry>& mainSidebarEntries()
{
    // A function-local static, built on the first call; the returned reference stays valid for the
    // rest of the program.
    static const QList<SidebarEntry> entries = {
        leaf("dashboard", "dashboard", "layout-dashboard", "/", "dashboard.totals"),
        leaf("pos", "pos", "cash-register", "/pos"),
        leaf("customers", "customers", "users", "/customers"),
        leaf("items", "items", "package", "/items"),
        parent("sale", "sale", "receipt",
               {leaf("sale-invoices", "saleInvoices", "file-invoice", "/sale/invoices"),
                leaf("sale-estimates", "saleEstimates", "file-description", "/sale/estimates"),
                leaf("sale-payment-in", "salePaymentIn", "arrow-down-circle", "/sale/payment-in"),
                leaf("sale-credit-notes", "saleCreditNotes", "receipt-refund", "/sale/credit-notes")}),
        parent(
            "purchase", "purchase", "shopping-cart",
            {leaf("purchase-invoices", "purchaseInvoices", "file-dollar", "/purchase/invoices"),
             leaf("purchase-returns", "purchaseReturns", "truck-return", "/purchase/returns", "stock.adjust"),
             leaf("purchase-payment-out", "purchasePaymentOut", "arrow-up-circle", "/purchase/payment-out"),
             leaf("purchase-expenses", "purchaseExpenses", "receipt-2", "/purchase/expenses")}),
        parent("cash-bank", "cashBank", "wallet",
               {leaf("bank-accounts", "bankAccounts", "building-bank", "/cash-bank/accounts", "banking.view"),
                leaf("cash-in-hand", "cashInHand", "cash", "/cash-bank/cash"),
                leaf("cheques", "cheques", "writing", "/cash-bank/cheques", "banking.view"),
                leaf("loans", "loans", "coins", "/cash-bank/loans", "banking.view")}),
        leaf("reports", "reports", "chart-bar", "/reports", "reports.view"),
    };
    return entries;
}

const QList<SidebarEntry>& footerSidebarEntries()
{
    static const QList<SidebarEntry> entries = {
        leaf("utilities", "utilities", "tool", "/utilities"),
        leaf("settings", "settings", "settings", "/settings"),
        leaf("help", "help", "lifebuoy", "/help"),
    };
    return entries;
}

QList<SidebarEntry> visibleEntries(const QList<SidebarEntry>& entries,
                                   const std::function<bool(const QString&)>& can)
{
    QList<SidebarEntry> visible;
    for (const SidebarEntry& entry : entries) {
        // An unset can keeps everything. Without banking.view, cash-bank keeps only cash-in-hand,
        // and without stock.adjust, purchase loses its returns entry.
        if (!entry.permission.isEmpty() && can && !can(entry.permission))
            continue;
        if (entry.children.isEmpty()) {
            visible.append(entry);
            continue;
        }
        SidebarEntry kept = entry;
        kept.children = visibleEntries(entry.children, can);
        // A parent whose children were all removed is dropped.
        if (!kept.children.isEmpty())
            visible.append(kept);
    }
    return visible;
}

QString activeEntryId(const QList<SidebarEntry>& entries, const QString& path)
{
    // Depth-first in list order, so the first match wins.
    for (const SidebarEntry& entry : entries) {
        // The empty check stops an empty path from matching a parent, whose own path is empty.
        if (!entry.path.isEmpty() && entry.path == path)
            return entry.id;
        const QString child = activeEntryId(entry.children, path);
        if (!child.isEmpty())
            return child;
    }
    // No match gives an empty id.
    return {};
}

} // namespace ui::shell

#include "sidebar_entries.h"

namespace ui::shell {

namespace {

SidebarEntry leaf(const char* id, const char* key, const char* path, const char* permission = "")
{
    return SidebarEntry{QLatin1String(id), QStringLiteral("layout:sidebar.") + QLatin1String(key), QLatin1String(path),
                        QLatin1String(permission), {}};
}

SidebarEntry parent(const char* id, const char* key, QList<SidebarEntry> children)
{
    return SidebarEntry{QLatin1String(id), QStringLiteral("layout:sidebar.") + QLatin1String(key), QString(),
                        QString(), std::move(children)};
}

} // namespace

const QList<SidebarEntry>& mainSidebarEntries()
{
    static const QList<SidebarEntry> entries = {
        leaf("dashboard", "dashboard", "/", "dashboard.totals"),
        leaf("pos", "pos", "/pos"),
        leaf("customers", "customers", "/customers"),
        leaf("items", "items", "/items"),
        parent("sale", "sale",
               {leaf("sale-invoices", "saleInvoices", "/sale/invoices"),
                leaf("sale-estimates", "saleEstimates", "/sale/estimates"),
                leaf("sale-payment-in", "salePaymentIn", "/sale/payment-in"),
                leaf("sale-credit-notes", "saleCreditNotes", "/sale/credit-notes")}),
        parent("purchase", "purchase",
               {leaf("purchase-invoices", "purchaseInvoices", "/purchase/invoices"),
                leaf("purchase-returns", "purchaseReturns", "/purchase/returns", "stock.adjust"),
                leaf("purchase-payment-out", "purchasePaymentOut", "/purchase/payment-out"),
                leaf("purchase-expenses", "purchaseExpenses", "/purchase/expenses")}),
        parent("cash-bank", "cashBank",
               {leaf("bank-accounts", "bankAccounts", "/cash-bank/accounts", "banking.view"),
                leaf("cash-in-hand", "cashInHand", "/cash-bank/cash"),
                leaf("cheques", "cheques", "/cash-bank/cheques", "banking.view"),
                leaf("loans", "loans", "/cash-bank/loans", "banking.view")}),
        leaf("reports", "reports", "/reports", "reports.view"),
    };
    return entries;
}

const QList<SidebarEntry>& footerSidebarEntries()
{
    static const QList<SidebarEntry> entries = {
        leaf("utilities", "utilities", "/utilities"),
        leaf("settings", "settings", "/settings"),
        leaf("help", "help", "/help"),
    };
    return entries;
}

QList<SidebarEntry> visibleEntries(const QList<SidebarEntry>& entries, const std::function<bool(const QString&)>& can)
{
    QList<SidebarEntry> visible;
    for (const SidebarEntry& entry : entries) {
        if (!entry.permission.isEmpty() && can && !can(entry.permission))
            continue;
        if (entry.children.isEmpty()) {
            visible.append(entry);
            continue;
        }
        SidebarEntry kept = entry;
        kept.children = visibleEntries(entry.children, can);
        if (!kept.children.isEmpty())
            visible.append(kept);
    }
    return visible;
}

QString activeEntryId(const QList<SidebarEntry>& entries, const QString& path)
{
    for (const SidebarEntry& entry : entries) {
        if (!entry.path.isEmpty() && entry.path == path)
            return entry.id;
        const QString child = activeEntryId(entry.children, path);
        if (!child.isEmpty())
            return child;
    }
    return {};
}

} // namespace ui::shell

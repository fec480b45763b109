#pragma once

#include "core/identity/author_stamp.h"

#include <QList>
#include <QString>
#include <optional>

namespace core::purchases {

// Who acts in a purchase operation: the business every statement is scoped to (author.businessId), the
// user named in history and trash rows, and the branch the user works in (empty for the main branch, which
// is stored as NULL). Operations read "now" and "today" from core::Clock.
struct PurchaseContext
{
    identity::AuthorStamp author;
    QString branchId = {};

    const QString& businessId() const { return author.businessId; }
};

// The stored statuses, in the order the status selector walks them.
inline const QStringList& purchaseStatuses()
{
    static const QStringList statuses = {QStringLiteral("draft"),    QStringLiteral("ordered"),
                                         QStringLiteral("received"), QStringLiteral("partial"),
                                         QStringLiteral("paid"),     QStringLiteral("returned"),
                                         QStringLiteral("cancelled")};
    return statuses;
}

// One line as the form hands it in. A bonus line has price, discount and tax 0.
struct PurchaseLineInput
{
    QString itemId = {}; // empty: a free-text line
    QString itemName = {};
    QString description = {};
    double quantity = 0;
    QString unit = QStringLiteral("pcs");
    double unitPrice = 0;
    double discountPercent = 0;
    double taxPercent = 0;
    QString batchNumber = {};
    QString batchId = {};
    std::optional<double> mrp = std::nullopt;
    QString manufactureDate = {}; // YYYY-MM-DD (first day of its month) or empty
    QString expiryDate = {};      // YYYY-MM-DD (last day of its month) or empty
    bool isBonus = false;
    double bonusQuantity = 0; // free goods that arrive with this line when it is received
};

// The header as the form hands it in. The document discount is a percent (discountPercent above 0) or an
// amount. The initial payment is read by creation only.
struct PurchaseHeaderInput
{
    QString invoiceNumber = {}; // empty: the next number of the purchase_invoice counter
    QString supplierInvoiceNumber = {};
    QString supplierId = {};
    QString supplierName = {};
    QString date = {};
    QString dueDate = {}; // empty: the invoice date
    QString status = QStringLiteral("draft");
    double discountPercent = 0;
    double discountAmount = 0;
    QString expectedDeliveryDate = {};
    QString notes = {};
    QString initialPaymentStatus = QStringLiteral("unpaid"); // unpaid, partial, paid
    double initialAmountPaid = 0;
    QString initialPaymentMode = QStringLiteral("cash"); // cash, bank, cheque
    QString initialBankAccountId = {};
    QString initialChequeNumber = {};
    QString initialChequeBankName = {};
    QString initialChequeDueDate = {};
};

// What arrived into one batch of one purchase line. Texts empty and optionals absent mean "as the line".
struct ReceiptPart
{
    double quantity = 0;
    QString batchNumber = {};
    QString manufactureDate = {}; // YYYY-MM-DD, the first day of its month
    QString expiryDate = {};      // YYYY-MM-DD, the last day of its month
    std::optional<double> mrp = std::nullopt;
    bool mrpTyped = true; // false: the MRP was suggested by the system, which alone names no batch
    std::optional<double> unitPrice = std::nullopt;       // the trade price, when it differs
    std::optional<double> discountPercent = std::nullopt; // when it differs
    double bonusQuantity = 0;
};

// The parts of one purchase line.
struct ReceiptPlanLine
{
    QString lineId;
    QList<ReceiptPart> parts;
};

using ReceiptPlan = QList<ReceiptPlanLine>;

// A new purchase.
struct CreatedPurchase
{
    QString id;
    QString invoiceNumber;
};

} // namespace core::purchases

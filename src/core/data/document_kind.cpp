/*
 * Maps each DocumentKind to its key word and default prefix through one constant table of nine
 * entries, searched linearly in both directions.
 */
#include "document_kind.h"

#include <array>

namespace core::data {

namespace {

struct KindInfo
{
    DocumentKind kind;
    const char* key;
    const char* prefix;
};

constexpr std::array<KindInfo, 9> kKinds = {{
    {DocumentKind::SaleInvoice, "sale_invoice", "INV-"},
    {DocumentKind::PurchaseInvoice, "purchase_invoice", "PUR-"},
    {DocumentKind::Estimate, "estimate", "EST-"},
    {DocumentKind::CreditNote, "credit_note", "CN-"},
    {DocumentKind::PurchaseReturn, "purchase_return", "DN-"},
    {DocumentKind::PaymentIn, "payment_in", "REC-"},
    {DocumentKind::PaymentOut, "payment_out", "PAY-"},
    {DocumentKind::Expense, "expense", "EXP-"},
    {DocumentKind::Cheque, "cheque", "CHQ-"},
}};

const KindInfo& info(DocumentKind kind)
{
    for (const KindInfo& each : kKinds) {
        if (each.kind == kind)
            return each;
    }
    // Every enumerator has a row in kKinds, so the loop always returns before reaching this point.
    Q_UNREACHABLE();
}

} // namespace

QString documentKindKey(DocumentKind kind)
{
    return QString::fromLatin1(info(kind).key);
}

std::optional<DocumentKind> documentKindFromKey(const QString& key)
{
    for (const KindInfo& each : kKinds) {
        // The comparison is exact and case-sensitive, so "Sale_Invoice" is not recognised and
        // yields nothing.
        if (key == QLatin1String(each.key))
            return each.kind;
    }
    return std::nullopt;
}

QString defaultDocumentPrefix(DocumentKind kind)
{
    return QString::fromLatin1(info(kind).prefix);
}

} // namespace core::data

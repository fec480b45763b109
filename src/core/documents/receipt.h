#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace core::i18n {
class Catalog;
}

namespace core::documents {

// Plain-text receipts for thermal roll printers: lines of text on a fixed character grid, every line at
// most the roll's width in display columns (receipt_columns.h). 58 mm rolls print 32 columns on 48 mm,
// 80 mm rolls 48 columns on 72 mm. Labels come from the catalog's `pos:receipt.*` texts in the current
// language. Money is in the company currency's cents and printed with two decimals.

struct ReceiptPaper
{
    int rollWidthMm = 58;

    // 58 unless 80.
    static ReceiptPaper fromWidth(int millimetres) { return {millimetres == 80 ? 80 : 58}; }
    int columns() const { return rollWidthMm == 80 ? 48 : 32; }
    double printableWidthMm() const { return rollWidthMm == 80 ? 72.0 : 48.0; }
};

// The shop as its receipts name it, and the settings that change how lines are priced and shown.
struct ReceiptStoreHeader
{
    QString name;    // blank prints the catalog's word for a shop ("Store")
    QString address; // may be blank
    // The invoice setting: line amounts include tax only when it is chosen and false.
    std::optional<bool> lineAmountsExcludeTax;
    bool hideBatchNumber = false;
    bool hideMrp = false;
};

// The company name trimmed; the non-blank address parts (street, city, state, postal code), trimmed and
// joined by ", ".
ReceiptStoreHeader makeReceiptStoreHeader(const QString& companyName, const QStringList& addressParts);

struct ReceiptLine
{
    QString name;
    double quantity = 0;
    double unitPrice = 0;       // as stored: without tax
    double discountPercent = 0; // of the line
    double discountAmount = 0;  // a fixed discount per unit, shown when there is no percentage
    double taxRate = 0;
    // Sale receipts only.
    QString shelfLocation;
    QString batchNumber;
    QDate expiry;
    double mrp = 0;
};

struct SaleReceiptData
{
    QString invoiceId;
    QString invoiceNumber;
    QDateTime createdAt;
    QString customerName; // blank for a walk-in sale
    QString patientName;
    QString doctorName;
    QString prescriptionNumber;
    QList<ReceiptLine> lines;
    double subtotal = 0;
    double taxTotal = 0;
    double discountTotal = 0;
    double billDiscountPercent = 0;
    double grandTotal = 0;
    double amountPaid = 0;
    QString paymentMode; // "cash", "card", "bank", "cheque", "ach", "other", ...
    std::optional<double> cashReceived;

    // max(0, amount paid - grand total).
    double change() const;
};

struct SaleReceiptOptions
{
    int lineWidth = 32;
    bool showShelfLocation = false;
    // The date-and-time form of "Date:" (the system's own by default).
    QLocale locale = QLocale::system();
};

struct EstimateSlipData
{
    QString estimateId;
    QString estimateNumber;
    QDateTime createdAt;
    QDate validUntil;
    QString customerName; // blank when the estimate names no customer
    QList<ReceiptLine> lines;
    double subtotal = 0;
    double taxTotal = 0;
    double discountTotal = 0;
    double billDiscountPercent = 0;
    double grandTotal = 0;
};

// The user's date format (see core/i18n/date_format.h).
using ReceiptDateFormatter = std::function<QString(const QDate&)>;

// The sale receipt: header, date, invoice, customer (only when named) and prescription lines, every line
// with its batch, shelf and discount lines, the totals ("Tax" above "TOTAL" when line amounts exclude tax
// or there is no tax, else "Includes tax" below it), the paid line by payment mode, "Cash received" when
// given, "Change" always, and the thank-you line. Each line ends with a line break.
QString buildSaleReceipt(const SaleReceiptData& sale, const ReceiptStoreHeader& store,
                         const SaleReceiptOptions& options, const i18n::Catalog& catalog);

// The estimate slip ("ESTIMATE - NOT A BILL"), money grouped by thousands.
QString buildEstimateSlip(const EstimateSlipData& estimate, const ReceiptStoreHeader& store,
                          const ReceiptDateFormatter& formatDate, int lineWidth,
                          const i18n::Catalog& catalog);

// The test receipt: a sample item of 100.00 and the lines that show whether anything is cut off.
QString buildTestReceipt(const ReceiptStoreHeader& store, const QDateTime& now,
                         const ReceiptDateFormatter& formatDate, int lineWidth, const i18n::Catalog& catalog);

// The building blocks, for the builders and their tests. All widths are display columns.
namespace receipt {
// The label, blanks and the value on one line exactly `width` wide when they fit with at least one blank
// between them; otherwise the label wrapped to `width` less its leading blanks (each piece indented by
// them) and then the value wrapped and right-aligned.
QStringList twoColumns(const QString& label, const QString& value, int width);
// Left-padded by floor((width - text width) / 2) blanks.
QString centred(const QString& text, int width);
// Cents with two decimals, no grouping ("-1234.50"); with `grouped`, thousands grouped by commas.
QString money(qint64 cents, bool grouped = false);
} // namespace receipt

} // namespace core::documents

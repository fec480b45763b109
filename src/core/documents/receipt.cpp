/*
 * Builds the text of sale receipts, estimate slips and test receipts for roll printers. Each
 * builder makes a Sheet at the requested width. The Sheet collects lines, pads and wraps them to
 * that width, and looks up labels in the catalog. Sale and estimate builders first run their lines
 * through computeDocumentLines, then write the header, one block per item, and the totals from
 * those figures. The entry of `figures.lines` at position i is read for the item at position i.
 * `result()` joins everything with line feeds.
 */
#include "receipt.h"

#include "core/documents/document_lines.h"
#include "core/documents/receipt_columns.h"
#include "core/i18n/catalog.h"

#include <algorithm>
#include <cmath>

namespace core::documents {

namespace {

const QLatin1Char kBlank(' ');

QString blanks(int count)
{
    // Clamped at zero, so a text wider than its room gets no padding instead of a negative count.
    return QString(qMax(0, count), kBlank);
}

// Numbers without trailing zeros: 2, 1.5, 0.125.
QString plainNumber(double value, int decimals)
{
    // Zeros are trimmed only after a decimal point, so "100" keeps its zeros. For example, 1.5
    // with 3 decimals gives "1.500", which becomes "1.5", and 2 gives "2.000", which becomes "2."
    // and then "2".
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value such as -0.0001 formats as "-0.000" and trims to "-0", which is shown
    // as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString percent(double value)
{
    // Rounded to hundredths before formatting. For example, 12.345 becomes round(1234.5) / 100 =
    // 12.35, and 10 becomes "10".
    return plainNumber(std::round(value * 100.0) / 100.0, 2);
}

// The receipt under construction: lines at one width, and the catalog of its labels.
class Sheet
{
public:
    // Widths below 8 (including zero or negative) are raised to 8 columns.
    Sheet(int width, const i18n::Catalog& catalog) : m_width(qMax(8, width)), m_catalog(catalog) {}

    int width() const { return m_width; }
    QString text(const char* key, const i18n::Values& values = {}) const
    {
        // Every key is looked up under the receipt prefix, so "total" becomes "pos:receipt.total".
        return m_catalog.translate(QStringLiteral("pos:receipt.") + QLatin1String(key), values);
    }
    QString text(const char* key, const QString& value) const
    {
        // The single value fills the catalog placeholder named "value".
        return text(key, i18n::Values{{QStringLiteral("value"), value}});
    }

    void add(const QString& line) { m_lines << line; }
    void wrapped(const QString& line) { m_lines << wrapToWidth(line, m_width); }
    void centred(const QString& line)
    {
        // Wrapping comes first, so each piece is no wider than the sheet and is centred on its own
        // line.
        for (const QString& piece : wrapToWidth(line, m_width))
            m_lines << receipt::centred(piece, m_width);
    }
    void columns(const QString& label, const QString& value)
    {
        m_lines << receipt::twoColumns(label, value, m_width);
    }
    void separator() { m_lines << QString(m_width, QLatin1Char('-')); }

    void header(const ReceiptStoreHeader& store)
    {
        const QString name = store.name.trimmed();
        centred(name.isEmpty() ? text("store") : name);
        if (!store.address.trimmed().isEmpty())
            centred(store.address);
        separator();
    }

    // Every line, the last included, ends with a line feed.
    QString result() const { return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

private:
    int m_width;
    const i18n::Catalog& m_catalog;
    QStringList m_lines;
};

bool amountsIncludeTax(const ReceiptStoreHeader& store)
{
    // Amounts count as tax-inclusive only when the setting is present and false; an unset setting
    // is treated as excluding tax.
    return store.lineAmountsExcludeTax.has_value() && !*store.lineAmountsExcludeTax;
}

DocumentLines linesOf(const QList<ReceiptLine>& lines, double discountTotal, double grandTotal,
                      bool includeTax)
{
    QList<TotalsLine> totals;
    totals.reserve(lines.size());
    for (const ReceiptLine& line : lines)
        totals << TotalsLine{line.quantity, line.unitPrice, line.discountPercent, line.taxRate};
    // Totals go in as cents, and the flag passed says whether line amounts exclude tax.
    return computeDocumentLines(totals, toCents(discountTotal), toCents(grandTotal), !includeTax);
}

// The unit price as the receipt shows it: with its tax when line amounts include tax.
qint64 shownPriceCents(const ReceiptLine& line, bool includeTax)
{
    if (!includeTax)
        return toCents(line.unitPrice);
    // Rates that are not finite or not positive count as zero. Multiplying by (100 + rate) gives
    // cents with tax directly: 10.00 at 18% gives 10 × 118 = 1180 cents, which prints as 11.80.
    const double rate = std::isfinite(line.taxRate) && line.taxRate > 0 ? line.taxRate : 0.0;
    return roundHalfUp(line.unitPrice * (100.0 + rate));
}

// The quantity, price and amount line, and the discount line when the line has a discount.
void itemFigures(Sheet& sheet, const ReceiptLine& line, qint64 grossCents, bool includeTax, bool grouped,
                 bool amountDiscountPerLine)
{
    // Left column is the quantity (up to 3 decimals) times the shown unit price, for example "1.5
    // x 11.80"; the right column is the line's gross amount from the computed figures.
    sheet.columns(plainNumber(line.quantity, 3) + QStringLiteral(" x ") +
                      receipt::money(shownPriceCents(line, includeTax), grouped),
                  receipt::money(grossCents, grouped));
    const QString label = QStringLiteral("  ") + sheet.text("discount");
    // A percentage wins over a fixed amount, so at most one discount line is written.
    if (line.discountPercent > 0) {
        sheet.columns(label, QLatin1Char('-') + percent(line.discountPercent) + QLatin1Char('%'));
    } else if (line.discountAmount > 0) {
        // With the per-line flag, the per-unit amount is multiplied out: 2.00 off on 3 units shows
        // "-6.00". Without it, the amount is shown as given.
        const double amount =
            amountDiscountPerLine ? line.discountAmount * line.quantity : line.discountAmount;
        sheet.columns(label, QLatin1Char('-') + receipt::money(toCents(amount), grouped));
    }
}

// "Discount", or "Item discounts" and "Bill discount" when part of the discount is the bill's.
void discountLines(Sheet& sheet, const DocumentLines& figures, double billDiscountPercent, bool grouped)
{
    const auto minus = [&](qint64 cents) -> QString {
        return QLatin1Char('-') + receipt::money(cents, grouped);
    };
    // Without a bill discount, item discounts appear under the plain "discount" label; with no
    // discount at all, nothing is written.
    if (figures.billDiscountMinor <= 0) {
        if (figures.itemDiscountsMinor > 0)
            sheet.columns(sheet.text("discount"), minus(figures.itemDiscountsMinor));
        return;
    }
    if (figures.itemDiscountsMinor > 0)
        sheet.columns(sheet.text("itemDiscounts"), minus(figures.itemDiscountsMinor));
    // When the bill discount has a percentage, the label carries it; 5 is passed as "5".
    const QString label =
        billDiscountPercent > 0
            ? sheet.text("billDiscountPercent",
                         i18n::Values{{QStringLiteral("percent"), percent(billDiscountPercent)}})
            : sheet.text("billDiscount");
    sheet.columns(label, minus(figures.billDiscountMinor));
}

QString paidLabel(const Sheet& sheet, const QString& mode)
{
    static const QStringList modes = {QStringLiteral("cash"), QStringLiteral("card"),
                                      QStringLiteral("bank"), QStringLiteral("cheque"),
                                      QStringLiteral("ach"),  QStringLiteral("other")};
    // Trimmed and lowercased, so " Card " selects "paid.card". Modes outside the list fall back to
    // "paid.any".
    const QString key = mode.trimmed().toLower();
    if (!modes.contains(key))
        return sheet.text("paid.any");
    // The temporary std::string lives until the end of the full expression, so the pointer stays
    // valid for the lookup.
    return sheet.text(("paid." + key.toStdString()).c_str());
}

void batchLines(Sheet& sheet, const ReceiptLine& line, const ReceiptStoreHeader& store)
{
    QStringList batch;
    // The batch number (unless hidden) and the expiry as MM/yyyy share one part, separated by a
    // blank.
    if (!store.hideBatchNumber && !line.batchNumber.trimmed().isEmpty())
        batch << line.batchNumber.trimmed();
    if (line.expiry.isValid())
        batch << sheet.text("expiry", i18n::Values{{QStringLiteral("date"),
                                                    line.expiry.toString(QStringLiteral("MM/yyyy"))}});
    const QString batchPart = batch.join(kBlank);
    const QString mrpPart =
        !store.hideMrp && line.mrp > 0 ? sheet.text("mrp", receipt::money(toCents(line.mrp))) : QString();
    if (batchPart.isEmpty() && mrpPart.isEmpty())
        return;
    QStringList parts;
    for (const QString& part : {batchPart, mrpPart})
        if (!part.isEmpty())
            parts << part;
    const QString joined = parts.join(kBlank);
    // Batch and MRP go on one line when they fit together; otherwise each part is wrapped on its
    // own lines.
    if (displayWidth(joined) <= sheet.width()) {
        sheet.add(joined);
        return;
    }
    for (const QString& part : parts)
        sheet.wrapped(part);
}

void shelfLines(Sheet& sheet, const QString& location)
{
    // Wrapped four columns narrower because continuation lines are indented by four blanks and the
    // first by two.
    const QStringList pieces = wrapToWidth(sheet.text("shelf", location.trimmed()), sheet.width() - 4);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        sheet.add((i == 0 ? QStringLiteral("  ") : QStringLiteral("    ")) + pieces.at(i));
}

} // namespace

ReceiptStoreHeader makeReceiptStoreHeader(const QString& companyName, const QStringList& addressParts)
{
    ReceiptStoreHeader header;
    header.name = companyName.trimmed();
    QStringList parts;
    // Blank parts are dropped, so missing fields never leave ", ," in the address.
    for (const QString& part : addressParts)
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    header.address = parts.join(QStringLiteral(", "));
    return header;
}

double SaleReceiptData::change() const
{
    // Subtracts in whole cents to avoid floating-point drift: paid 500.00 and total 432.10 give
    // 50000 - 43210 = 6790, that is 67.90. Underpayment gives 0.
    return money::fromMinor(std::max<qint64>(0, toCents(amountPaid) - toCents(grandTotal)), MinorUnit{});
}

namespace receipt {

QStringList twoColumns(const QString& label, const QString& value, int width)
{
    const int labelWidth = displayWidth(label);
    const int valueWidth = displayWidth(value);
    // The strict comparison keeps at least one blank between label and value: a label of 10 and a
    // value of 6 at width 32 get 16 blanks. When they would exactly fill the width, the wrapped
    // form is used instead.
    if (labelWidth + valueWidth < width)
        return {label + blanks(width - labelWidth - valueWidth) + value};
    qsizetype indent = 0;
    // Leading blanks of the label, as in "  Discount", become the indent of every wrapped label
    // piece.
    while (indent < label.size() && label.at(indent) == kBlank)
        ++indent;
    QStringList lines;
    for (const QString& piece : wrapToWidth(label, width - int(indent)))
        lines << blanks(int(indent)) + piece;
    for (const QString& piece : wrapToWidth(value, width))
        lines << blanks(width - displayWidth(piece)) + piece;
    return lines;
}

QString centred(const QString& text, int width)
{
    // An odd leftover column goes to the right: text of 7 at width 32 gets 12 blanks in front. A
    // text wider than the width gets none.
    return blanks((width - displayWidth(text)) / 2) + text;
}

QString money(qint64 cents, bool grouped)
{
    const bool negative = cents < 0;
    // The magnitude is taken in unsigned arithmetic, so even the most negative qint64 is negated
    // without overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    QString whole = QString::number(magnitude / 100);
    if (grouped)
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace receipt

QString buildSaleReceipt(const SaleReceiptData& sale, const ReceiptStoreHeader& store,
                         const SaleReceiptOptions& options, const i18n::Catalog& catalog)
{
    Sheet sheet(options.lineWidth, catalog);
    const bool includeTax = amountsIncludeTax(store);
    const DocumentLines figures = linesOf(sale.lines, sale.discountTotal, sale.grandTotal, includeTax);

    sheet.header(store);
    // The date uses the caller's locale in short format, after conversion to local time.
    sheet.wrapped(
        sheet.text("date", options.locale.toString(sale.createdAt.toLocalTime(), QLocale::ShortFormat)));
    sheet.wrapped(sheet.text("invoice", sale.invoiceNumber));
    if (!sale.customerName.trimmed().isEmpty())
        sheet.wrapped(sheet.text("customer", sale.customerName.trimmed()));
    if (!sale.patientName.trimmed().isEmpty())
        sheet.wrapped(sheet.text("patient", sale.patientName.trimmed()));
    if (!sale.doctorName.trimmed().isEmpty())
        sheet.wrapped(sheet.text("doctor", sale.doctorName.trimmed()));
    if (!sale.prescriptionNumber.trimmed().isEmpty())
        sheet.wrapped(sheet.text("prescriptionNumber", sale.prescriptionNumber.trimmed()));
    sheet.separator();

    for (qsizetype i = 0; i < sale.lines.size(); ++i) {
        const ReceiptLine& line = sale.lines.at(i);
        sheet.wrapped(line.name);
        batchLines(sheet, line, store);
        if (options.showShelfLocation && !line.shelfLocation.trimmed().isEmpty())
            shelfLines(sheet, line.shelfLocation);
        // Sale receipts print money without grouping and show a fixed discount as given.
        itemFigures(sheet, line, figures.lines.at(i).grossMinor, includeTax, false, false);
    }

    const qint64 taxCents = toCents(sale.taxTotal);
    // Tax is shown below the total as "includes" only when amounts include tax and there is some
    // tax; otherwise it is shown above the total.
    const bool taxAfterTotal = includeTax && taxCents != 0;
    sheet.separator();
    sheet.columns(sheet.text("subtotal"), receipt::money(figures.subtotalMinor));
    discountLines(sheet, figures, sale.billDiscountPercent, false);
    if (!taxAfterTotal)
        sheet.columns(sheet.text("tax"), receipt::money(taxCents));
    sheet.separator();
    sheet.columns(sheet.text("total"), receipt::money(toCents(sale.grandTotal)));
    if (taxAfterTotal)
        sheet.columns(sheet.text("includesTax"), receipt::money(taxCents));
    // The paid amount comes first, then cash received when it is set; the change line is always
    // printed, even when it is 0.00.
    sheet.columns(paidLabel(sheet, sale.paymentMode), receipt::money(toCents(sale.amountPaid)));
    if (sale.cashReceived)
        sheet.columns(sheet.text("cashReceived"), receipt::money(toCents(*sale.cashReceived)));
    sheet.columns(sheet.text("change"), receipt::money(toCents(sale.change())));
    sheet.separator();
    sheet.centred(sheet.text("thanks"));
    return sheet.result();
}

QString buildEstimateSlip(const EstimateSlipData& estimate, const ReceiptStoreHeader& store,
                          const ReceiptDateFormatter& formatDate, int lineWidth, const i18n::Catalog& catalog)
{
    Sheet sheet(lineWidth, catalog);
    const bool includeTax = amountsIncludeTax(store);
    const DocumentLines figures =
        linesOf(estimate.lines, estimate.discountTotal, estimate.grandTotal, includeTax);
    const QDateTime created = estimate.createdAt.toLocalTime();

    sheet.header(store);
    sheet.centred(sheet.text("estimate.banner"));
    sheet.separator();
    sheet.wrapped(
        sheet.text("date", formatDate(created.date()) + kBlank + created.toString(QStringLiteral("HH:mm"))));
    sheet.wrapped(sheet.text("estimate.number", estimate.estimateNumber));
    sheet.wrapped(sheet.text("estimate.validUntil",
                             estimate.validUntil.isValid() ? formatDate(estimate.validUntil) : QString()));
    if (!estimate.customerName.trimmed().isEmpty())
        sheet.wrapped(sheet.text("customer", estimate.customerName.trimmed()));
    sheet.separator();

    for (qsizetype i = 0; i < estimate.lines.size(); ++i) {
        const ReceiptLine& line = estimate.lines.at(i);
        sheet.wrapped(line.name);
        // Estimates group money by thousands and multiply fixed discounts by quantity.
        itemFigures(sheet, line, figures.lines.at(i).grossMinor, includeTax, true, true);
    }

    const qint64 taxCents = toCents(estimate.taxTotal);
    const bool taxAfterTotal = includeTax && taxCents != 0;
    sheet.separator();
    sheet.columns(sheet.text("subtotal"), receipt::money(figures.subtotalMinor, true));
    discountLines(sheet, figures, estimate.billDiscountPercent, true);
    if (!taxAfterTotal)
        sheet.columns(sheet.text("tax"), receipt::money(taxCents, true));
    sheet.separator();
    sheet.columns(sheet.text("estimate.total"), receipt::money(toCents(estimate.grandTotal), true));
    if (taxAfterTotal)
        sheet.columns(sheet.text("includesTax"), receipt::money(taxCents, true));
    sheet.separator();
    for (const char* key : {"estimate.footer1", "estimate.footer2", "estimate.footer3", "estimate.footer4"})
        sheet.centred(sheet.text(key));
    return sheet.result();
}

QString buildTestReceipt(const ReceiptStoreHeader& store, const QDateTime& now,
                         const ReceiptDateFormatter& formatDate, int lineWidth, const i18n::Catalog& catalog)
{
    Sheet sheet(lineWidth, catalog);
    const QDateTime local = now.toLocalTime();
    // 10000 cents, which prints as "100.00". It is used for the item price, the line amount and
    // the total.
    const QString price = receipt::money(10000);
    sheet.header(store);
    sheet.separator();
    sheet.centred(sheet.text("test.title"));
    sheet.separator();
    sheet.wrapped(
        sheet.text("date", formatDate(local.date()) + kBlank + local.toString(QStringLiteral("HH:mm"))));
    sheet.separator();
    sheet.wrapped(sheet.text("test.item"));
    // The sample figures line is built directly rather than from the catalog, so it has the same
    // shape as a real item line.
    sheet.columns(QStringLiteral("1 x ") + price, price);
    sheet.separator();
    sheet.columns(sheet.text("total"), price);
    sheet.separator();
    for (const char* key : {"test.footer1", "test.footer2", "test.footer3", "test.footer4"})
        sheet.centred(sheet.text(key));
    return sheet.result();
}

} // namespace core::documents

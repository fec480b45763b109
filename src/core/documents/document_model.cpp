/*
 * Turns a stored document, the company settings and the design options into a DocumentModel of
 * ready-to-draw texts, decoded images and minor-unit figures. buildDocumentModel does the work in
 * one pass. It settles language, paper and money formatting first, then fills title, dates,
 * seller, party, columns, rows, totals, tax breakdown, section labels and closing blocks, most of
 * them gated by the options' blocks list. Helpers in the anonymous namespace format quantities,
 * percents, expiries and data-URL images. formatDocumentMoney and formatDocumentDate serve the
 * builder and outside callers alike, and allTexts gathers every resulting string for font coverage
 * checks.
 */
#include "document_model.h"

#include "core/documents/amount_in_words.h"
#include "core/documents/document_totals.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/i18n/languages.h"
#include "core/money/money.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace core::documents {

namespace {

// The decoded bytes of a PNG or JPEG data URL; empty for anything else.
QByteArray imageOfDataUrl(const QString& url)
{
    // Static, so the pattern is compiled once. The anchors reject anything after the data, and the
    // second group allows whitespace among the base64 characters. A "data:image/gif;base64,..."
    // URL or a plain file path yields empty bytes, so nothing is drawn.
    static const QRegularExpression form(
        QStringLiteral("^data:image/(png|jpeg|jpg);base64,([A-Za-z0-9+/=\\s]+)$"));
    // Trimming first keeps stray surrounding spaces from failing the anchored match.
    const QRegularExpressionMatch match = form.match(url.trimmed());
    if (!match.hasMatch())
        return {};
    return QByteArray::fromBase64(match.captured(2).toLatin1());
}

// Rounds to three decimals and strips trailing zeros and a bare point: 2.5 gives "2.500" then
// "2.5", and 100 gives "100.000" then "100." then "100". A tiny negative such as -0.0004 rounds to
// "-0.000", ends as "-0" and is returned as "0". NaN and infinity print as "0".
QString quantityText(double quantity)
{
    if (!std::isfinite(quantity))
        quantity = 0;
    QString text = QString::number(std::round(quantity * 1000.0) / 1000.0, 'f', 3);
    // The 'f' format with three digits always has a point, so stripping zeros stops at the point
    // at the latest.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Zero, near-zero and non-finite percents print "-", so a line with no discount or tax shows a
// dash in that cell. Otherwise 12.5 becomes "12.5%" through quantityText's rounding.
QString percentText(double percent)
{
    if (!std::isfinite(percent) || std::fabs(percent) < 1e-9)
        return QStringLiteral("-");
    return quantityText(percent) + QLatin1Char('%');
}

// MM/YYYY of an expiry stored as YYYY-MM-DD or YYYY-MM; any other text as stored.
QString expiryText(const QString& expiry)
{
    // There is no end anchor and the month digits are not range-checked. Any text starting with
    // four digits, a dash and two digits is rewritten as the two digits, a slash and the four
    // digits; anything else is returned untouched.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})"));
    const QRegularExpressionMatch match = form.match(expiry);
    return match.hasMatch() ? match.captured(2) + QLatin1Char('/') + match.captured(1) : expiry;
}

// Each part is trimmed and blank parts are dropped, so no doubled separators appear. If every part
// is blank the result is empty, which callers test to skip the whole line.
QString joinNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    }
    return kept.join(separator);
}

// The index column is centred and the six numeric columns align to the end. Every other id,
// including unknown ones, aligns to the start.
ColumnAlign alignOf(const QString& column)
{
    if (column == QLatin1String("index"))
        return ColumnAlign::Centre;
    static const QStringList endAligned{QStringLiteral("mrp"),  QStringLiteral("qty"),
                                        QStringLiteral("rate"), QStringLiteral("discount"),
                                        QStringLiteral("tax"),  QStringLiteral("amount")};
    return endAligned.contains(column) ? ColumnAlign::End : ColumnAlign::Start;
}

} // namespace

// Both defaults forward to the design, so DocumentOptions' member initialisers and the classic
// design share one list.
QStringList DocumentOptions::defaultColumns()
{
    return Design::defaultColumns();
}

QStringList DocumentOptions::defaultBlocks()
{
    return Design::defaultBlocks();
}

// Converts the minor-unit integer to a money value using the unit's digits, then formats it with
// the currency and locale settings.
QString formatDocumentMoney(qint64 minor, const i18n::FormatSettings& money, money::MinorUnit unit)
{
    return i18n::formatCurrency(money::fromMinor(minor, unit), money);
}

// Only the first ten characters are parsed, so a stored timestamp with a time part still formats.
// Unparsable text is returned unchanged.
QString formatDocumentDate(const QString& date, const QString& language, const QString& companyLocale)
{
    const QDate parsed = QDate::fromString(date.left(10), Qt::ISODate);
    if (!parsed.isValid())
        return date;
    // Compares primary language subtags only. Company "en-IN" with document language "en" uses the
    // company locale, rewritten "en_IN" for QLocale. With document language "fr" it uses "fr".
    // "zh-Hans" is mapped to "zh_CN" explicitly; any other tag is passed to QLocale as it stands.
    const QString companyLanguage = companyLocale.section(QLatin1Char('-'), 0, 0);
    const QString documentLanguage = language.section(QLatin1Char('-'), 0, 0);
    QLocale locale(companyLanguage == documentLanguage    ? QString(companyLocale).replace(u'-', u'_')
                   : language == QLatin1String("zh-Hans") ? QStringLiteral("zh_CN")
                                                          : language);
    return locale.toString(parsed, QStringLiteral("dd MMM yyyy"));
}

// Each of the nine listed characters becomes "_": "INV/24:7" gives "INV_24_7.pdf". An empty number
// gives ".pdf".
QString documentFileName(const QString& number)
{
    QString name = number;
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    return name + QStringLiteral(".pdf");
}

// Collects scalar fields first, then list fields, dates, column labels, row cells and lines, and
// totals. Empty strings are kept, so the count does not depend on which blocks are on.
QStringList DocumentModel::allTexts() const
{
    QStringList texts{title,
                      numberLabel,
                      number,
                      seller.name,
                      seller.taxId,
                      party.heading,
                      party.name,
                      party.taxId,
                      itemTotals.label,
                      itemTotals.quantity,
                      itemTotals.amount,
                      notice,
                      amountInWords,
                      notes,
                      terms,
                      signatureLabel,
                      signatureFor};
    texts << seller.lines << party.lines << bank << prescription << labels.values();
    for (const ModelLabelValue& date : dates)
        texts << date.label << date.value;
    for (const ModelColumn& column : columns)
        texts << column.label;
    for (const ModelRow& row : rows)
        texts << row.cells.values() << row.extraLines << row.batchLine;
    for (const ModelTotal& total : totals)
        texts << total.label << total.value;
    return texts;
}

// Each item is first computed alone with no discount to get its net, and the nets are summed. The
// bill discount is whatever the stored figures imply: nets 10000 plus tax 1800 minus total 11300
// gives 500; a negative result becomes 0. The whole list is then recomputed with that amount
// discount, so each line's taxable amount and tax carry its share of it.
QList<ModelTaxRate> taxBreakdownOf(const QList<DocumentItem>& items, qint64 taxMinor, qint64 totalMinor,
                                   money::MinorUnit unit)
{
    QList<TotalsLine> lines;
    qint64 nets = 0;
    for (const DocumentItem& item : items) {
        const TotalsLine line{item.quantity, money::fromMinor(item.unitPriceMinor, unit),
                              item.discountPercent, item.taxPercent};
        lines << line;
        // value(0) yields a default LineTotals if the computation returns no line, adding nothing
        // to the nets.
        const LineTotals alone = computeDocumentTotals({line}, {}, unit).lines.value(0);
        nets += alone.netCents();
    }
    // Flooring at zero keeps a total above nets plus tax from turning into a negative discount.
    const qint64 billDiscount = std::max<qint64>(0, nets + taxMinor - totalMinor);
    const DocumentTotals totals =
        computeDocumentTotals(lines, DocumentDiscount::ofAmount(money::fromMinor(billDiscount, unit)), unit);
    QMap<double, ModelTaxRate> byRate;
    // Bounded by both sizes so a totals result shorter than the input can never be indexed past
    // its end.
    for (qsizetype i = 0; i < totals.lines.size() && i < lines.size(); ++i) {
        // A NaN rate passes through clamp unchanged and then fails the test below, so NaN, zero
        // and negative rates are all skipped.
        const double percent = std::clamp(lines[i].taxPercent, 0.0, 1e9);
        if (!(percent > 0))
            continue;
        // The QMap keyed by rate merges lines of equal rate into one row and returns rows in
        // ascending rate order.
        ModelTaxRate& row = byRate[percent];
        row.percent = percent;
        row.rate = percentText(percent);
        row.taxableMinor += totals.lines[i].taxableCents;
        row.taxMinor += totals.lines[i].taxCents;
    }
    return byRate.values();
}

DocumentModel buildDocumentModel(const DocumentInput& input, const DocumentCompany& company,
                                 const DocumentOptions& options, const i18n::Catalog& catalog)
{
    DocumentModel model;
    // An unknown language falls back to "en", so labels, direction and date formatting all use one
    // known language.
    const QString language = i18n::findLanguage(options.language) ? options.language : QStringLiteral("en");
    // Every label key is looked up under the "pdf:" prefix. The value helper passes its text as
    // the "value" placeholder of the translated pattern.
    auto label = [&](const QString& key, const i18n::Values& values = {}) {
        return catalog.translateIn(language, QStringLiteral("pdf:") + key, values);
    };
    auto value = [&](const char* key, const QString& text) {
        return label(QLatin1String(key), {{QStringLiteral("value"), text}});
    };
    const QStringList& blocks = options.blocks;
    // Any other type, such as a credit note or payment receipt, leaves all three flags false.
    const bool isSale = input.documentType == QLatin1String("sale-invoice");
    const bool isEstimate = input.documentType == QLatin1String("estimate");
    const bool isPurchase = input.documentType == QLatin1String("purchase-invoice") ||
                            input.documentType == QLatin1String("purchase-order");

    model.layout = options.layout;
    model.logoPosition = options.logoPosition;
    model.palette.primary = options.palette.primary;
    model.palette.headerBg = options.palette.headerBackground;
    model.palette.text = options.palette.text;
    model.palette.border = options.palette.border;
    model.lang = language;
    model.dir = i18n::isRightToLeft(language) ? QStringLiteral("rtl") : QStringLiteral("ltr");
    // Paper sizes outside the four listed fall back to A4 before margins are fitted to the page.
    model.paperSize = QStringList{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter"),
                                  QStringLiteral("Legal")}
                              .contains(options.paperSize)
                          ? options.paperSize
                          : QStringLiteral("A4");
    model.documentType = input.documentType;
    model.unit = options.unit;
    model.money.currency = company.currency;
    model.money.locale = company.locale;
    model.money.decimalSeparator.clear(); // the locale's own marks
    model.money.thousandsSeparator.clear();
    // At least two and at most three decimals: a unit with 0 digits prints 2, one with 3 prints 3.
    model.money.decimalPlaces = std::clamp(options.unit.digits, 2, 3);
    // Both lambdas capture by reference and read model.money at each call, so the settings just
    // above must be filled before any money is formatted.
    auto money = [&](qint64 minor) { return formatDocumentMoney(minor, model.money, model.unit); };
    auto date = [&](const QString& text) { return formatDocumentDate(text, language, company.locale); };

    // Margins: each pair at most half the page, both scaled alike when over.
    auto safeMargin = [](double m) { return std::isfinite(m) && m >= 0 && m <= 300 ? m : 40.0; };
    const Margins margins = fittedMargins({safeMargin(options.marginTop), safeMargin(options.marginRight),
                                           safeMargin(options.marginBottom), safeMargin(options.marginLeft)},
                                          paperSize(model.paperSize));
    model.marginTop = margins.top;
    model.marginBottom = margins.bottom;
    model.marginLeft = margins.left;
    model.marginRight = margins.right;

    // Title and number.
    struct Kind
    {
        const char* type;
        const char* key;
    };
    // An unknown document type keeps the saleInvoice key for title and number label. A sale
    // invoice in the "tax" layout uses the taxInvoice title instead.
    static const Kind kinds[] = {
        {"sale-invoice", "saleInvoice"},         {"estimate", "estimate"},
        {"purchase-invoice", "purchaseInvoice"}, {"purchase-order", "purchaseOrder"},
        {"credit-note", "creditNote"},           {"payment-receipt", "paymentReceipt"}};
    QString kindKey = QStringLiteral("saleInvoice");
    for (const Kind& kind : kinds) {
        if (input.documentType == QLatin1String(kind.type))
            kindKey = QLatin1String(kind.key);
    }
    model.title =
        label(isSale && options.layout == QLatin1String("tax") ? QStringLiteral("title.taxInvoice")
                                                               : QStringLiteral("title.") + kindKey);
    model.numberLabel = label(QStringLiteral("number.") + kindKey);
    model.number = input.documentNumber;

    // Date rows.
    auto addDate = [&](const char* key, const QString& text, bool isDate) {
        if (!text.trimmed().isEmpty())
            model.dates << ModelLabelValue{label(QStringLiteral("dates.") + QLatin1String(key)),
                                           isDate ? date(text) : text.trimmed()};
    };
    addDate("date", input.date, true);
    if (blocks.contains(QStringLiteral("dueDate")))
        addDate("dueDate", input.dueDate, true);
    if (blocks.contains(QStringLiteral("validUntil")))
        addDate("validUntil", input.validUntil, true);
    addDate("deliveryDate", input.deliveryDate, true);
    addDate("transportName", input.transportName, false);
    addDate("deliveryLocation", input.deliveryLocation, false);
    addDate("originalInvoice", input.originalInvoiceNumber, false);
    addDate("reason", input.reason, false);

    // Seller.
    model.seller.shown = blocks.contains(QStringLiteral("seller"));
    // A company without a name gets the translated default name. The terms placeholder and the
    // signature line later reuse this value.
    model.seller.name = company.name.trimmed().isEmpty() ? label(QStringLiteral("seller.defaultName"))
                                                         : company.name.trimmed();
    const QString address =
        joinNonEmpty({company.street, company.city, company.state, company.postalCode}, QStringLiteral(", "));
    // Phone and email are each wrapped in their translated label, then joined by a space. If both
    // are blank the contacts line is omitted.
    const QString contacts = joinNonEmpty(
        {company.phone.trimmed().isEmpty() ? QString() : value("seller.phone", company.phone.trimmed()),
         company.email.trimmed().isEmpty() ? QString() : value("seller.email", company.email.trimmed())},
        QStringLiteral(" "));
    for (const QString& line : {address, contacts}) {
        if (!line.isEmpty())
            model.seller.lines << line;
    }
    // The logo needs both the showLogo option and the logo block; otherwise the logo stays empty
    // and is not drawn.
    if (options.showLogo && blocks.contains(QStringLiteral("logo")))
        model.seller.logo = imageOfDataUrl(company.logoUrl);
    if (!company.taxId.trimmed().isEmpty())
        model.seller.taxId =
            label(QStringLiteral("sections.taxId")) + QStringLiteral(": ") + company.taxId.trimmed();

    // Party.
    model.party.heading =
        label(isPurchase ? QStringLiteral("party.supplier") : QStringLiteral("party.billTo"));
    model.party.name = input.party.name.trimmed();
    // The party's street address and a city, state line are kept only when non-blank.
    for (const QString& line : {input.party.address.trimmed(),
                                joinNonEmpty({input.party.city, input.party.state}, QStringLiteral(", "))}) {
        if (!line.isEmpty())
            model.party.lines << line;
    }
    if (!input.party.taxId.trimmed().isEmpty())
        model.party.taxId =
            label(QStringLiteral("sections.taxId")) + QStringLiteral(": ") + input.party.taxId.trimmed();

    // Columns: batch, expiry and MRP only when some line carries one.
    bool anyBatch = false, anyExpiry = false, anyMrp = false;
    // These flags decide whether the batch, expiry and MRP columns may appear at all.
    for (const DocumentItem& item : input.items) {
        anyBatch = anyBatch || !item.batchNumber.trimmed().isEmpty();
        anyExpiry = anyExpiry || !item.expiryDate.trimmed().isEmpty();
        anyMrp = anyMrp || item.mrpMinor != 0;
    }
    static const QStringList known{
        QStringLiteral("index"),    QStringLiteral("item"), QStringLiteral("batch"), QStringLiteral("expiry"),
        QStringLiteral("mrp"),      QStringLiteral("qty"),  QStringLiteral("unit"),  QStringLiteral("rate"),
        QStringLiteral("discount"), QStringLiteral("tax"),  QStringLiteral("amount")};
    QStringList columnIds;
    // Unknown and duplicate ids are dropped, and so are batch, expiry and MRP when no line carries
    // one. The item column is then forced in at the front if the options left it out.
    for (const QString& id : options.columns) {
        if (!known.contains(id) || columnIds.contains(id))
            continue;
        if ((id == QLatin1String("batch") && !anyBatch) || (id == QLatin1String("expiry") && !anyExpiry) ||
            (id == QLatin1String("mrp") && !anyMrp))
            continue;
        columnIds << id;
    }
    if (!columnIds.contains(QStringLiteral("item")))
        columnIds.prepend(QStringLiteral("item"));
    // Ten columns (index, item, batch, expiry, mrp, qty, rate, discount, tax, amount) pick the six
    // priority ids. removeIf keeps the original order: index, item, qty, rate, discount, amount.
    // If some priority ids are absent, the remaining slots fill from the options' order.
    if (options.layout == QLatin1String("compact") && columnIds.size() > 6) {
        // At most six columns, chosen by priority and shown in the design's order.
        QStringList chosen;
        for (const char* id : {"item", "amount", "qty", "rate", "index", "discount"})
            if (columnIds.contains(QLatin1String(id)))
                chosen << QLatin1String(id);
        for (const QString& id : std::as_const(columnIds))
            if (chosen.size() < 6 && !chosen.contains(id))
                chosen << id;
        columnIds.removeIf([&](const QString& id) { return !chosen.contains(id); });
    }
    for (const QString& id : columnIds)
        model.columns << ModelColumn{id, label(QStringLiteral("columns.") + id), alignOf(id)};
    // Only when all three columns are printed does the table carry batch data. Otherwise each row
    // gets a batchLine with whatever parts it has, even one also shown as a column.
    const bool tableShowsBatch = columnIds.contains(QStringLiteral("batch")) &&
                                 columnIds.contains(QStringLiteral("expiry")) &&
                                 columnIds.contains(QStringLiteral("mrp"));

    // Rows and item totals.
    double quantities = 0;
    qint64 amounts = 0;
    for (const DocumentItem& item : input.items) {
        ModelRow row;
        // Every cell is filled whatever the chosen columns; the renderer looks cells up by column
        // id.
        row.cells.insert(QStringLiteral("index"), QString::number(item.index));
        row.cells.insert(QStringLiteral("item"), item.name);
        row.cells.insert(QStringLiteral("batch"), item.batchNumber);
        row.cells.insert(QStringLiteral("expiry"), expiryText(item.expiryDate));
        row.cells.insert(QStringLiteral("mrp"), item.mrpMinor != 0 ? money(item.mrpMinor) : QString());
        row.cells.insert(QStringLiteral("qty"), quantityText(item.quantity));
        row.cells.insert(QStringLiteral("unit"), item.unit);
        row.cells.insert(QStringLiteral("rate"), money(item.unitPriceMinor));
        row.cells.insert(QStringLiteral("discount"), percentText(item.discountPercent));
        row.cells.insert(QStringLiteral("tax"), percentText(item.taxPercent));
        // The amount cell shows the stored line amount, not one recomputed here.
        row.cells.insert(QStringLiteral("amount"), money(item.amountMinor));
        row.amountMinor = item.amountMinor;
        if (!item.description.trimmed().isEmpty())
            row.extraLines << item.description.trimmed();
        row.extraLines << item.extraLines;
        if (!tableShowsBatch) {
            QStringList parts;
            if (!item.batchNumber.trimmed().isEmpty())
                parts << item.batchNumber.trimmed();
            if (!item.expiryDate.trimmed().isEmpty())
                parts << QStringLiteral("exp ") + expiryText(item.expiryDate.trimmed());
            if (item.mrpMinor != 0)
                parts << QStringLiteral("MRP ") + money(item.mrpMinor);
            row.batchLine = parts.join(QStringLiteral(" - "));
        }
        model.rows << row;
        // Non-finite quantities count as zero, matching how quantityText prints them in the row.
        quantities += std::isfinite(item.quantity) ? item.quantity : 0;
        amounts += item.amountMinor;
    }
    model.itemTotals.label = label(QStringLiteral("totals.itemTotal"));
    model.itemTotals.quantity = quantityText(quantities);
    model.itemTotals.amount = money(amounts);
    model.itemTotals.amountMinor = amounts;

    // Totals.
    auto total = [&](const char* key, const QString& text, qint64 minor, bool emphasis = false) {
        model.totals << ModelTotal{QLatin1String(key), text, money(minor), minor, emphasis};
    };
    auto totalLabel = [&](const char* key) { return label(QStringLiteral("totals.") + QLatin1String(key)); };
    total("subTotal", totalLabel("subTotal"), input.subtotalMinor);
    // Without a stored bill discount, one discount row appears when the discount is positive. With
    // one, the discount is split: discount 700 with bill discount 500 shows item discounts 200 and
    // a bill discount of 500, both negated.
    if (!input.billDiscountMinor) {
        if (input.discountMinor > 0)
            total("discount", totalLabel("discount"), -input.discountMinor);
    } else {
        const qint64 items = input.discountMinor - *input.billDiscountMinor;
        if (items > 0)
            total("itemDiscounts", totalLabel("itemDiscounts"), -items);
        if (*input.billDiscountMinor > 0) {
            // The percent label is used only when a positive bill percent is stored; otherwise the
            // plain bill discount label.
            const QString text =
                input.billDiscountPercent && *input.billDiscountPercent > 0
                    ? label(QStringLiteral("totals.billDiscountPercent"),
                            {{QStringLiteral("percent"), quantityText(*input.billDiscountPercent)}})
                    : totalLabel("billDiscount");
            total("billDiscount", text, -*input.billDiscountMinor);
        }
    }
    // Tax is listed before the total when line amounts exclude it. When they include it, the
    // "includes tax" row follows the total instead.
    if (input.taxMinor > 0 && !input.lineAmountsIncludeTax)
        total("tax", totalLabel("tax"), input.taxMinor);
    total("total", totalLabel("total"), input.totalMinor, true);
    if (input.taxMinor > 0 && input.lineAmountsIncludeTax)
        total("includesTax", totalLabel("includesTax"), input.taxMinor);
    // Received and balance rows appear only for sale invoices, purchase invoices and payment
    // receipts.
    if (isSale || input.documentType == QLatin1String("purchase-invoice") ||
        input.documentType == QLatin1String("payment-receipt")) {
        total("received", totalLabel("received"), input.amountPaidMinor);
        total("balance", totalLabel("balance"), input.amountDueMinor);
    }

    if (blocks.contains(QStringLiteral("taxBreakdown"))) {
        // Breakdown figures are formatted after computation, since taxBreakdownOf returns minor
        // amounts only.
        model.taxBreakdown = taxBreakdownOf(input.items, input.taxMinor, input.totalMinor, options.unit);
        for (ModelTaxRate& row : model.taxBreakdown) {
            row.taxable = money(row.taxableMinor);
            row.tax = money(row.taxMinor);
        }
    }

    // Labels the renderer draws.
    for (const char* key : {"invoiceDetails", "amounts", "amountInWords", "terms", "notes", "bankDetails",
                            "taxBreakdown", "taxRate", "taxableAmount", "tax", "taxId"})
        model.labels.insert(QLatin1String(key), label(QStringLiteral("sections.") + QLatin1String(key)));
    model.labels.insert(QStringLiteral("carriedForward"), totalLabel("carriedForward"));
    model.labels.insert(QStringLiteral("broughtForward"), totalLabel("broughtForward"));
    model.labels.insert(QStringLiteral("page"), catalog.translateIn(language, QStringLiteral("pdf:page")));

    // Closing sections.
    if (isEstimate)
        model.notice = label(QStringLiteral("notice.estimate"));
    else if (input.documentType == QLatin1String("credit-note"))
        model.notice = label(QStringLiteral("notice.creditNote"));
    // Amount in words is produced only for English documents and never for purchase orders, from
    // the total in options.unit.
    if (blocks.contains(QStringLiteral("amountInWords")) &&
        input.documentType != QLatin1String("purchase-order") && language == QLatin1String("en"))
        model.amountInWords =
            amountInWords(money::fromMinor(input.totalMinor, options.unit), company.currency);
    if (blocks.contains(QStringLiteral("notes")))
        model.notes = input.notes.trimmed();
    if (blocks.contains(QStringLiteral("terms")) && options.showTerms)
        model.terms =
            QString(input.terms).replace(QStringLiteral("{{COMPANY_NAME}}"), model.seller.name).trimmed();
    if (blocks.contains(QStringLiteral("bank")) && options.showBankDetails) {
        const DocumentBank& bank = options.bank;
        // Bank lines keep this fixed order, and blank values are skipped.
        const std::pair<const char*, QString> lines[] = {
            {"bank.accountName", bank.accountName},     {"bank.accountNumber", bank.accountNumber},
            {"bank.bankName", bank.bankName},           {"bank.branch", bank.branch},
            {"bank.routingNumber", bank.routingNumber}, {"bank.swift", bank.swift}};
        for (const auto& [key, text] : lines) {
            if (!text.trimmed().isEmpty())
                model.bank << value(key, text.trimmed());
        }
    }
    if (blocks.contains(QStringLiteral("prescription"))) {
        const std::pair<const char*, QString> lines[] = {{"prescription.patient", input.patientName},
                                                         {"prescription.doctor", input.doctorName},
                                                         {"prescription.number", input.prescriptionNumber}};
        for (const auto& [key, text] : lines) {
            if (!text.trimmed().isEmpty())
                model.prescription << value(key, text.trimmed());
        }
    }
    // Signature texts are set even when no signature is shown. The image is decoded only when the
    // signature is on.
    model.signature = blocks.contains(QStringLiteral("signature")) && options.showSignature;
    model.signatureLabel = label(QStringLiteral("signature.label"));
    model.signatureFor =
        label(QStringLiteral("signature.for"), {{QStringLiteral("name"), model.seller.name}});
    if (model.signature)
        model.signatureImage = imageOfDataUrl(options.signatureImage);
    if (blocks.contains(QStringLiteral("stamp")))
        model.stamp = imageOfDataUrl(options.stampImage);
    // The background is decoded only when printing it is requested; an invalid data URL leaves it
    // empty.
    if (options.printBackground)
        model.background = imageOfDataUrl(options.backgroundImage);
    return model;
}

} // namespace core::documents

#pragma once

#include "core/i18n/format_settings.h"
#include "core/money/minor_unit.h"
#include "design.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::i18n {
class Catalog;
}

namespace core::documents {

// What a printed document says, built once from a stored document and drawn by the PDF renderer. Money
// travels in minor units of the company currency, taken from the stored document; the model holds the
// texts ready to draw, in the document's own language.

// The party a document is addressed to.
struct DocumentParty
{
    QString name;
    QString phone = {};
    QString email = {};
    QString address = {};
    QString city = {};
    QString state = {};
    QString zipCode = {};
    QString taxId = {};
};

// One line of the document as its producer hands it over.
struct DocumentItem
{
    int index = 0; // 1-based
    QString name;
    double quantity = 0;
    QString unit = {};
    qint64 unitPriceMinor = 0;
    qint64 amountMinor = 0;
    QString description = {};
    QString batchNumber = {};
    QString expiryDate = {}; // shown as MM/YYYY
    qint64 mrpMinor = 0;
    double discountPercent = 0;
    double taxPercent = 0;
    QStringList extraLines = {};
};

// The document input: the kind, the stored figures and texts.
struct DocumentInput
{
    QString documentType; // "sale-invoice", "estimate", "purchase-invoice", "purchase-order", ...
    QString documentNumber;
    QString date; // YYYY-MM-DD
    QString dueDate = {};
    QString validUntil = {};
    QString deliveryDate = {};
    DocumentParty party;
    QList<DocumentItem> items;
    qint64 subtotalMinor = 0;
    qint64 discountMinor = 0;
    std::optional<qint64> billDiscountMinor = std::nullopt; // sale invoices and estimates only
    std::optional<double> billDiscountPercent = std::nullopt;
    qint64 taxMinor = 0;
    qint64 totalMinor = 0;
    qint64 amountPaidMinor = 0;
    qint64 amountDueMinor = 0;
    bool lineAmountsIncludeTax = false;
    QString notes = {};
    QString terms = {};
    QString transportName = {};
    QString deliveryLocation = {};
    QString originalInvoiceNumber = {};
    QString reason = {};
    QString patientName = {};
    QString doctorName = {};
    QString prescriptionNumber = {};
};

// The seller, from the company settings (no row: the name "Your Company Name" and nothing else).
struct DocumentCompany
{
    QString name;
    QString phone = {};
    QString email = {};
    QString taxId = {};
    QString logoUrl = {}; // a PNG or JPEG data URL, else ignored
    QString street = {};
    QString city = {};
    QString state = {};
    QString postalCode = {};
    QString country = {};
    QString currency = QStringLiteral("USD");
    QString locale = QStringLiteral("en-US");
};

// Bank details printed when the bank block is on (blank values are left out).
struct DocumentBank
{
    QString accountName, accountNumber, bankName, branch, routingNumber, swift;
};

// How the document is drawn.
struct DocumentOptions
{
    QString language = QStringLiteral("en");  // one of the 25 document languages; anything else: "en"
    QString paperSize = QStringLiteral("A4"); // "A4", "A5", "Letter", "Legal"; anything else: "A4"
    QString layout = QStringLiteral("classic");
    QString logoPosition = QStringLiteral("left"); // "left", "center", "right", "none"
    Palette palette = {};                          // the design's colours
    double marginTop = 40, marginRight = 40, marginBottom = 40, marginLeft = 40; // points
    bool showLogo = true;
    bool showSignature = true;
    bool showTerms = true;
    bool showBankDetails = false;
    // The design's images as PNG or JPEG data URLs (anything else is not drawn): the page background,
    // printed only when printBackground is set, the signature and the stamp.
    QString backgroundImage = {};
    bool printBackground = true;
    QString signatureImage = {};
    QString stampImage = {};
    DocumentBank bank = {};
    money::MinorUnit unit = {};
    // The printed columns and blocks, in order; the defaults of the classic design.
    QStringList columns = defaultColumns();
    QStringList blocks = defaultBlocks();

    static QStringList defaultColumns();
    static QStringList defaultBlocks();
};

enum class ColumnAlign { Start, Centre, End };

struct ModelColumn
{
    QString id;
    QString label;
    ColumnAlign align = ColumnAlign::Start;
};

struct ModelRow
{
    QMap<QString, QString> cells; // by column id
    QStringList extraLines;
    QString batchLine = {};
    qint64 amountMinor = 0; // what the amount cell shows, for totals carried over a page
};

struct ModelTotal
{
    QString
        key; // subTotal, discount, itemDiscounts, billDiscount, tax, total, includesTax, received, balance
    QString label;
    QString value;
    qint64 amountMinor = 0;
    bool emphasis = false;
};

// One row of the tax breakdown: the lines taxed at one rate, after the bill discount's shares.
struct ModelTaxRate
{
    double percent = 0;
    QString rate; // "5%"
    QString taxable;
    QString tax;
    qint64 taxableMinor = 0;
    qint64 taxMinor = 0;
};

struct ModelLabelValue
{
    QString label;
    QString value;
};

struct DocumentModel
{
    QString layout;
    QString dir; // "rtl" for ar, fa, ur; else "ltr"
    QString lang;
    QString paperSize;
    QString documentType;
    QString title;
    QString numberLabel;
    QString number;
    QList<ModelLabelValue> dates;
    struct
    {
        bool shown = true;
        QString name;
        QStringList lines;
        QByteArray logo; // the decoded image bytes, empty when none is to be drawn
        QString taxId;   // "Tax ID: value", empty when none
    } seller;
    struct
    {
        QString heading;
        QString name;
        QStringList lines;
        QString taxId;
    } party;
    QList<ModelColumn> columns;
    QList<ModelRow> rows;
    struct
    {
        QString label;
        QString quantity;
        QString amount;
        qint64 amountMinor = 0;
    } itemTotals;
    QList<ModelTotal> totals;
    QList<ModelTaxRate> taxBreakdown; // by rising rate; empty unless the taxBreakdown block is on
    QMap<QString, QString> labels;    // section labels, page label, carried and brought forward
    double marginTop = 40, marginRight = 40, marginBottom = 40, marginLeft = 40;
    QString logoPosition = QStringLiteral("left");
    struct
    {
        QString primary = QStringLiteral("#847DE6");
        QString headerBg = QStringLiteral("#847DE6");
        QString text = QStringLiteral("#1e293b");
        QString border = QStringLiteral("#000000");
    } palette;
    QString notice;
    QString amountInWords;
    QString notes;
    QString terms;
    QStringList bank;
    QStringList prescription;
    bool signature = false;
    QString signatureLabel;
    QString signatureFor;
    QByteArray signatureImage; // decoded; empty when none is to be drawn
    QByteArray stamp;          // decoded; empty unless the stamp block is on and the design has one
    QByteArray background;     // decoded; empty unless the design's background is to be printed
    // How money is written, for figures the renderer forms itself (totals carried over a page).
    i18n::FormatSettings money;
    money::MinorUnit unit;

    // Every text of the model, for checking that the fonts can draw it.
    QStringList allTexts() const;
};

// The tax of a document by rate. The bill discount is what the lines imply: the sum of
// round(quantity x rate) minus each line's rounded discount, plus the tax, minus the total (never below 0);
// it is shared over the lines as the document arithmetic shares it, and for each rate above 0 the lines'
// taxable amounts and taxes are summed in minor units of `unit`. Rows come by rising rate.
QList<ModelTaxRate> taxBreakdownOf(const QList<DocumentItem>& items, qint64 taxMinor, qint64 totalMinor,
                                   money::MinorUnit unit);


// Money in the company currency and locale with two decimals (more when the currency counts in more).
QString formatDocumentMoney(qint64 minor, const i18n::FormatSettings& money, money::MinorUnit unit);

// A business date YYYY-MM-DD as day (two digits), the month's short name and the full year, in the
// company locale when its language is the document language, else in the document language; anything
// else is returned as it is.
QString formatDocumentDate(const QString& date, const QString& language, const QString& companyLocale);

// The document number made safe as a file name, with ".pdf": / \ : * ? " < > | become "_".
QString documentFileName(const QString& number);

// Builds the model. Labels come from the `pdf` namespace of `catalog` in the options' language (English
// per missing label). Never fails.
DocumentModel buildDocumentModel(const DocumentInput& input, const DocumentCompany& company,
                                 const DocumentOptions& options, const i18n::Catalog& catalog);

} // namespace core::documents

/*
 * Builds printable document models from stored rows. readDocumentSetting gathers the company,
 * invoice-setting and print-preference options once. saleInvoiceInput, estimateInput and
 * purchaseInput each read a header row and its item rows by id, and turn them into a
 * DocumentInput. loadDocumentModel chains these steps, picks a design and hands everything to
 * buildDocumentModel, while findDocumentId turns a typed document number into the id
 * loadDocumentModel needs. Every query binds the business id against user_id, and any failed read
 * is returned unchanged through Result, which ends the chain.
 */
#include "document_sources.h"

#include "core/data/adapter.h"
#include "core/documents/document_lines.h"
#include "core/i18n/catalog.h"
#include "core/i18n/languages.h"
#include "core/money/money.h"
#include "core/settings/company_settings.h"
#include "core/settings/invoice_settings.h"
#include "core/settings/invoice_templates.h"
#include "core/settings/user_preferences.h"
#include "design_options.h"

namespace core::documents {

namespace {

QString textOf(const host::Row& row, const char16_t* column)
{
    return row.value(QStringView(column)).toString();
}

// Stored money columns hold major units as doubles; money::toMinor turns them into integers of the
// company's minor unit, so every figure on a document shares one scale.
qint64 minorOf(const host::Row& row, const char16_t* column, money::MinorUnit unit)
{
    return money::toMinor(row.value(QStringView(column)).toDouble(), unit);
}

// The party's address lines from its customer row (when it is still the business's), else only the name
// stored on the document.
Result<DocumentParty> partyOf(data::Adapter& adapter, const QString& businessId, const host::Row& header)
{
    DocumentParty party;
    party.name = textOf(header, u"customer_name");
    const QString partyId = textOf(header, u"customer_id");
    // A document with no customer id prints the name stored on it and nothing else.
    if (partyId.isEmpty())
        return party;
    const auto row = adapter.get(
        QStringLiteral("SELECT name, phone, email, address, city, state, zip_code, tax_id FROM customers "
                       "WHERE id = ? AND user_id = ?"),
        {partyId, businessId});
    if (!row)
        return row.error();
    // The customer row may be gone, or may belong to another business; either way only the
    // document's stored name is printed.
    if (!*row)
        return party;
    const host::Row& stored = **row;
    // The name stored on the document takes precedence, and the customer's current name fills in
    // only when it is blank. The contact and address fields always come from the customer row as
    // it is now.
    if (party.name.trimmed().isEmpty())
        party.name = textOf(stored, u"name");
    party.phone = textOf(stored, u"phone");
    party.email = textOf(stored, u"email");
    party.address = textOf(stored, u"address");
    party.city = textOf(stored, u"city");
    party.state = textOf(stored, u"state");
    party.zipCode = textOf(stored, u"zip_code");
    party.taxId = textOf(stored, u"tax_id");
    return party;
}

// `index` is the 1-based position the caller passes. `amountMinor` holds the stored line amount,
// and saleLikeInput replaces it with the recomputed one.
DocumentItem itemOf(const host::Row& line, int index, money::MinorUnit unit)
{
    DocumentItem item;
    item.index = index;
    item.name = textOf(line, u"item_name");
    item.quantity = line.value(u"quantity").toDouble();
    item.unit = textOf(line, u"unit");
    item.unitPriceMinor = minorOf(line, u"unit_price", unit);
    item.amountMinor = minorOf(line, u"amount", unit);
    item.description = textOf(line, u"description");
    item.batchNumber = textOf(line, u"batch_number");
    item.expiryDate = textOf(line, u"expiry_date");
    item.mrpMinor = minorOf(line, u"mrp", unit);
    item.discountPercent = line.value(u"discount_percent").toDouble();
    item.taxPercent = line.value(u"tax_percent").toDouble();
    return item;
}

} // namespace

Result<DocumentSetting> readDocumentSetting(data::Adapter& adapter, const QString& businessId,
                                            const QString& userId, const QString& language)
{
    DocumentSetting setting;
    const auto company = settings::readCompanySettings(adapter, businessId);
    if (!company)
        return company.error();
    // With no company row, setting.company keeps its default-constructed values.
    if (*company) {
        const settings::CompanySettings& stored = **company;
        DocumentCompany& c = setting.company;
        c.name = stored.name;
        c.phone = stored.contactPhone.value_or(QString());
        c.email = stored.contactEmail.value_or(QString());
        c.taxId = stored.taxId.value_or(QString());
        c.logoUrl = stored.logoUrl.value_or(QString());
        c.street = stored.addressStreet.value_or(QString());
        c.city = stored.addressCity.value_or(QString());
        c.state = stored.addressState.value_or(QString());
        c.postalCode = stored.addressPostalCode.value_or(QString());
        c.country = stored.addressCountry.value_or(QString());
        c.currency = stored.currency;
        c.locale = stored.locale;
    }
    // The minor unit follows whatever currency setting.company holds, even when no company row was
    // found. Every later conversion in this file uses it.
    setting.options.unit = money::MinorUnit::ofCurrency(setting.company.currency);

    const auto invoice = settings::readInvoiceSettings(adapter, businessId);
    if (!invoice)
        return invoice.error();
    // invoiceSettingsOrDefaults also covers a business that has no invoice-settings row, so an
    // absent row is not an error.
    const settings::InvoiceSettings invoiceSettings = settings::invoiceSettingsOrDefaults(*invoice);
    setting.defaultNotes = invoiceSettings.notes.value_or(QString());
    setting.defaultTerms = invoiceSettings.termsAndConditions.value_or(QString());
    setting.lineAmountsExcludeTax = invoiceSettings.lineAmountsExcludeTax.value_or(false);
    setting.options.showBankDetails = invoiceSettings.showBankDetails;
    setting.options.bank = {invoiceSettings.bankAccountName.value_or(QString()),
                            invoiceSettings.bankAccountNumber.value_or(QString()),
                            invoiceSettings.bankName.value_or(QString()),
                            invoiceSettings.bankBranchName.value_or(QString()),
                            invoiceSettings.bankRoutingNumber.value_or(QString()),
                            invoiceSettings.bankSwiftCode.value_or(QString())};

    // With no user, the print switches keep the defaults already in setting.options.
    if (!userId.isEmpty()) {
        const auto preferences = settings::readUserPreferences(adapter, userId);
        if (!preferences)
            return preferences.error();
        const settings::PrintSettings& print = preferences->preferences.printSettings;
        setting.options.paperSize = print.paperSize;
        setting.options.showLogo = print.showLogo;
        setting.options.showSignature = print.showSignature;
        setting.options.showTerms = print.showTerms;
    }
    // An unknown or empty language falls back to "en" here. loadDocumentModel may later replace it
    // with the design's language or the one that was asked for.
    setting.options.language = i18n::findLanguage(language) ? language : QStringLiteral("en");
    return setting;
}

namespace {

// Where a sale-side document lives: a sale invoice or an estimate, read and printed alike.
struct SaleLike
{
    // Both SQL texts bind the document id first and the business id second. numberColumn names the
    // header column holding the printed number, and notFoundKey is the catalog key of the error
    // shown when the header is missing.
    QString documentType;
    const char* headerSql;
    const char* linesSql;
    const char16_t* numberColumn;
    const char* notFoundKey;
};

// Item rows are read in rowid order, so lines print in the order they were stored.
const SaleLike kSaleInvoice{
    QStringLiteral("sale-invoice"), "SELECT * FROM sale_invoices WHERE id = ? AND user_id = ?",
    "SELECT * FROM sale_invoice_items WHERE invoice_id = ? AND user_id = ? ORDER BY rowid", u"invoice_number",
    "sales:invoices.errors.notFound"};
const SaleLike kEstimate{QStringLiteral("estimate"), "SELECT * FROM estimates WHERE id = ? AND user_id = ?",
                         "SELECT * FROM estimate_items WHERE estimate_id = ? AND user_id = ? ORDER BY rowid",
                         u"estimate_number", "sales:estimates.errors.notFound"};

Result<DocumentInput> saleLikeInput(data::Adapter& adapter, const QString& businessId, const QString& id,
                                    const DocumentSetting& setting, const SaleLike& kind);

} // namespace

Result<DocumentInput> saleInvoiceInput(data::Adapter& adapter, const QString& businessId,
                                       const QString& invoiceId, const DocumentSetting& setting)
{
    return saleLikeInput(adapter, businessId, invoiceId, setting, kSaleInvoice);
}

Result<DocumentInput> estimateInput(data::Adapter& adapter, const QString& businessId,
                                    const QString& estimateId, const DocumentSetting& setting)
{
    return saleLikeInput(adapter, businessId, estimateId, setting, kEstimate);
}

namespace {

Result<DocumentInput> saleLikeInput(data::Adapter& adapter, const QString& businessId, const QString& id,
                                    const DocumentSetting& setting, const SaleLike& kind)
{
    const QString invoiceId = id;
    // The same id is bound for invoices and estimates alike; only the SQL chosen by `kind`
    // differs.
    const auto header = adapter.get(QLatin1String(kind.headerSql), {invoiceId, businessId});
    if (!header)
        return header.error();
    if (!*header)
        return Error::notFound(i18n::text(QLatin1String(kind.notFoundKey)));
    const auto lines = adapter.getAll(QLatin1String(kind.linesSql), {invoiceId, businessId});
    if (!lines)
        return lines.error();
    const host::Row& row = **header;
    const money::MinorUnit unit = setting.options.unit;
    const auto party = partyOf(adapter, businessId, row);
    if (!party)
        return party.error();

    DocumentInput input;
    input.documentType = kind.documentType;
    input.documentNumber = textOf(row, kind.numberColumn);
    input.date = textOf(row, u"date");
    input.dueDate = textOf(row, u"due_date");
    input.validUntil = textOf(row, u"valid_until");
    input.party = *party;
    // The printed line amounts are recomputed and not read back. computeDocumentLines receives
    // each stored line's quantity, price, discount and tax, together with the header's
    // discount_amount and total and the tax-exclusion setting, so the amounts follow
    // lineAmountsExcludeTax.
    QList<TotalsLine> totalsLines;
    for (const host::Row& line : *lines) {
        totalsLines << TotalsLine{line.value(u"quantity").toDouble(), line.value(u"unit_price").toDouble(),
                                  line.value(u"discount_percent").toDouble(),
                                  line.value(u"tax_percent").toDouble()};
    }
    const DocumentLines shown =
        computeDocumentLines(totalsLines, minorOf(row, u"discount_amount", unit),
                             minorOf(row, u"total", unit), setting.lineAmountsExcludeTax, unit);
    for (qsizetype i = 0; i < lines->size(); ++i) {
        DocumentItem item = itemOf(lines->at(i), int(i) + 1, unit);
        // shown.lines.at(i) is paired with lines->at(i), which needs computeDocumentLines to
        // return one entry per input line, in input order.
        item.amountMinor = shown.lines.at(i).amountMinor;
        input.items << item;
    }
    input.subtotalMinor = shown.subtotalMinor;
    input.discountMinor = shown.discountMinor();
    input.billDiscountMinor = shown.billDiscountMinor;
    const double percent = row.value(u"bill_discount_percent").toDouble();
    // The percentage is set only when it is above 0, so a fixed-amount bill discount prints no
    // percentage.
    if (percent > 0)
        input.billDiscountPercent = percent;
    // Tax, total, paid and due come from the header as stored and are not recomputed from the
    // lines.
    input.taxMinor = minorOf(row, u"tax_amount", unit);
    input.totalMinor = minorOf(row, u"total", unit);
    input.amountPaidMinor = minorOf(row, u"amount_paid", unit);
    input.amountDueMinor = minorOf(row, u"amount_due", unit);
    input.lineAmountsIncludeTax = !setting.lineAmountsExcludeTax;
    // Notes or terms that are blank or whitespace-only fall back to the settings' defaults.
    // Non-blank stored text is kept as written, without trimming.
    input.notes = textOf(row, u"notes").trimmed().isEmpty() ? setting.defaultNotes : textOf(row, u"notes");
    input.terms = textOf(row, u"terms").trimmed().isEmpty() ? setting.defaultTerms : textOf(row, u"terms");
    // These optional columns are copied as text, so an empty value leaves the field empty.
    input.transportName = textOf(row, u"transport_name");
    input.deliveryDate = textOf(row, u"delivery_date");
    input.deliveryLocation = textOf(row, u"delivery_location");
    input.patientName = textOf(row, u"patient_name");
    input.doctorName = textOf(row, u"doctor_name");
    input.prescriptionNumber = textOf(row, u"prescription_number");
    return input;
}

} // namespace

Result<DocumentInput> purchaseInput(data::Adapter& adapter, const QString& businessId,
                                    const QString& purchaseId, const DocumentSetting& setting)
{
    const auto header =
        adapter.get(QStringLiteral("SELECT * FROM purchase_invoices WHERE id = ? AND user_id = ?"),
                    {purchaseId, businessId});
    if (!header)
        return header.error();
    if (!*header)
        return Error::notFound(i18n::text(QStringLiteral("purchases:errors.notFound")));
    const auto lines = adapter.getAll(
        QStringLiteral(
            "SELECT * FROM purchase_invoice_items WHERE invoice_id = ? AND user_id = ? ORDER BY rowid"),
        {purchaseId, businessId});
    if (!lines)
        return lines.error();
    const host::Row& row = **header;
    const money::MinorUnit unit = setting.options.unit;
    const auto party = partyOf(adapter, businessId, row);
    if (!party)
        return party.error();

    DocumentInput input;
    const QString status = textOf(row, u"status");
    // Only the statuses "draft" and "ordered" make a purchase order. Any other status, including
    // an empty one, prints as a purchase invoice.
    const bool order = status == QLatin1String("draft") || status == QLatin1String("ordered");
    input.documentType = order ? QStringLiteral("purchase-order") : QStringLiteral("purchase-invoice");
    input.documentNumber = textOf(row, u"invoice_number");
    input.date = textOf(row, u"date");
    // An order shows the expected delivery date and no payment figures. An invoice shows its due
    // date, amount paid and amount due.
    if (order) {
        input.deliveryDate = textOf(row, u"expected_delivery_date");
    } else {
        input.dueDate = textOf(row, u"due_date");
        input.amountPaidMinor = minorOf(row, u"amount_paid", unit);
        input.amountDueMinor = minorOf(row, u"amount_due", unit);
    }
    input.party = *party;
    // Purchase lines keep their stored amounts; unlike sales, nothing is recomputed.
    for (qsizetype i = 0; i < lines->size(); ++i)
        input.items << itemOf(lines->at(i), int(i) + 1, unit);
    input.subtotalMinor = minorOf(row, u"subtotal", unit);
    input.discountMinor = minorOf(row, u"discount_amount", unit);
    input.taxMinor = minorOf(row, u"tax_amount", unit);
    input.totalMinor = minorOf(row, u"total", unit);
    // Purchase line amounts always print as excluding tax. The notes have no default fallback, and
    // no terms are set.
    input.lineAmountsIncludeTax = false;
    input.notes = textOf(row, u"notes");
    return input;
}

Result<QString> findDocumentId(data::Adapter& adapter, const QString& businessId, const QString& kind,
                               const QString& number)
{
    // Fixed table and column names only: the kind chooses among them, never spells them.
    const bool estimate = kind == QLatin1String("estimate");
    // Any kind other than "purchase" or "estimate" searches sale_invoices; that includes
    // "sale-invoice" and any unknown word.
    const QString table = kind == QLatin1String("purchase") ? QStringLiteral("purchase_invoices")
                          : estimate                        ? QStringLiteral("estimates")
                                                            : QStringLiteral("sale_invoices");
    const QString column = estimate ? QStringLiteral("estimate_number") : QStringLiteral("invoice_number");
    // LOWER on both sides makes the match ignore case, and the number is trimmed first, so "
    // inv-001 " finds "INV-001". When several rows share a number, the earliest created one wins.
    const auto row = adapter.get(QStringLiteral("SELECT id FROM ") + table +
                                     QStringLiteral(" WHERE user_id = ? AND LOWER(") + column +
                                     QStringLiteral(") = LOWER(?) ORDER BY created_at LIMIT 1"),
                                 {businessId, number.trimmed()});
    if (!row)
        return row.error();
    if (!*row)
        return Error::notFound(
            i18n::text(QStringLiteral("pdf:errors.notFound"),
                       {{QStringLiteral("kind"), kind}, {QStringLiteral("number"), number}}));
    return (*row)->value(u"id").toString();
}

Result<DocumentModel> loadDocumentModel(data::Adapter& adapter, const QString& businessId,
                                        const QString& userId, const QString& kind, const QString& id,
                                        const QString& language, const QString& design)
{
    const auto setting = readDocumentSetting(adapter, businessId, userId, language);
    if (!setting)
        return setting.error();
    // The same kind dispatch as findDocumentId applies: anything other than "purchase" or
    // "estimate" loads a sale invoice.
    const auto input = kind == QLatin1String("purchase") ? purchaseInput(adapter, businessId, id, *setting)
                       : kind == QLatin1String("estimate")
                           ? estimateInput(adapter, businessId, id, *setting)
                           : saleInvoiceInput(adapter, businessId, id, *setting);
    if (!input)
        return input.error();
    const Result<settings::DesignSources> sources = settings::readDesignSources(adapter, businessId);
    if (!sources)
        return sources.error();
    std::optional<Design> chosen;
    if (design.trimmed().isEmpty()) {
        // With no design given, the design is chosen from the input's documentType, so a purchase
        // order and a purchase invoice can print with different designs.
        chosen = settings::designForKind(input->documentType, *sources);
    } else {
        // findDesign is tried first. If it finds nothing, the first usable template whose name
        // matches ignoring case is taken; later matches never replace it.
        chosen = settings::findDesign(design.trimmed(), *sources);
        for (const settings::InvoiceTemplate& stored : settings::usableTemplates(sources->templates))
            if (!chosen && stored.name.compare(design.trimmed(), Qt::CaseInsensitive) == 0)
                chosen = stored.spec;
        if (!chosen)
            return Error::notFound(
                i18n::text(QStringLiteral("pdf:errors.unknownDesign"), {{QStringLiteral("design"), design}}));
    }
    DocumentOptions options = setting->options;
    applyDesign(options, *chosen);
    // This runs after applyDesign so that a known language that was asked for beats the design's.
    // An unknown one leaves whatever language the design or the settings gave.
    if (!language.isEmpty() && i18n::findLanguage(language))
        options.language = language;
    return buildDocumentModel(*input, setting->company, options, i18n::applicationCatalog());
}

} // namespace core::documents

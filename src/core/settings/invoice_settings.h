#pragma once

#include "core/data/adapter.h"
#include "core/data/sql_query.h"
#include "core/result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::settings {

// The invoice settings: default texts, bank details, tax switches and the default document designs.
// One row per organisation in invoice_settings, created on the first save. The numbering fields mirror
// the sale-invoice counter; drawing numbers reads the counter, never this record.
struct InvoiceSettings
{
    QString id; // empty when there is no stored row
    QString prefix = QStringLiteral("INV-");
    qint64 nextNumber = 1001;
    int padding = 4;
    std::optional<QString> termsAndConditions; // nothing when empty
    std::optional<QString> notes;
    bool showPaymentQr = false;
    bool showBankDetails = false; // a stored row reads true only for 1; the form starts with true
    std::optional<QString> bankAccountName;
    std::optional<QString> bankAccountNumber;
    std::optional<QString> bankName;
    std::optional<QString> bankRoutingNumber;
    std::optional<QString> bankBranchName;
    std::optional<QString> bankSwiftCode;
    int dueDateDays = 30;
    bool lateFeesEnabled = false;
    double lateFeesPercentage = 2; // a stored row without one reads 0
    QString pdfTemplate = QStringLiteral("classic");
    std::optional<QJsonObject> pdfTemplateDefaults; // document kind -> design or template id
    bool taxEnabled = true;
    bool taxInclusive = false;
    bool roundTax = true;
    std::optional<bool> lineAmountsExcludeTax; // nothing: not chosen (amounts then include tax)

    // The flat record keyed by field name (invoiceSettingsFields()): every field; an absent text as empty
    // text, absent design defaults and an unchosen line-amount mode as null. A record read back and a form
    // filled from it compare equal field by field. The id is not part of it.
    QJsonObject toRecord() const;

    friend bool operator==(const InvoiceSettings&, const InvoiceSettings&) = default;
};

// The settings every reader but the form uses when there is no row: the defaults above (no terms, no
// notes, bank details off).
InvoiceSettings invoiceSettingsDefaults();

// What the tax and invoice form starts from when there is no row: the defaults with the terms and the
// notes of the catalog and the bank details shown.
InvoiceSettings invoiceFormDefaults();

// The record field names an update accepts: prefix, nextNumber, padding, termsAndConditions, notes,
// showPaymentQr, showBankDetails, bankAccountName, bankAccountNumber, bankName, bankRoutingNumber,
// bankBranchName, bankSwiftCode, dueDateDays, lateFeesEnabled, lateFeesPercentage, pdfTemplate,
// pdfTemplateDefaults, taxEnabled, taxInclusive, roundTax, lineAmountsExcludeTax.
const QStringList& invoiceSettingsFields();

// The owner's row, for a live query; invoiceSettingsFromRows() reads its rows.
data::SqlQuery invoiceSettingsQuery(const QString& ownerId);

// The settings in the rows of invoiceSettingsQuery(), or nothing when there is no row. Reading rules:
// numbering, due days and design as stored (NULL as the default); empty texts are absent; showPaymentQr,
// showBankDetails, lateFeesEnabled and taxInclusive are true only for 1; taxEnabled and roundTax are true
// unless 0 (NULL is true); a missing late-fee percentage is 0; pdfTemplateDefaults is kept only when it
// is a JSON object (or text holding one); lineAmountsExcludeTax NULL stays not chosen, else 1 is true.
std::optional<InvoiceSettings> invoiceSettingsFromRows(const data::Rows& rows);

// The stored settings, or invoiceSettingsDefaults() when there is no row.
InvoiceSettings invoiceSettingsOrDefaults(const std::optional<InvoiceSettings>& stored);

// Reads the owner's row once. Fails when the database fails.
Result<std::optional<InvoiceSettings>> readInvoiceSettings(data::Adapter& adapter, const QString& ownerId);

// Writes a partial record (field name -> value) to the owner's row inside the caller's transaction,
// inserting the row when there is none. Texts take a string or null; numbers a number or null (whole for
// nextNumber, padding and dueDateDays); switches a boolean, stored as 1 or 0; pdfTemplateDefaults an
// object, stored as JSON text, or null to clear it. lineAmountsExcludeTax is written only when it is a
// boolean: null (not chosen) never overwrites a choice.
//
// Refused with "Authenticated user required to update invoice settings" when `ownerId` is empty, and with
// the generic failure text for an unknown field or a value of the wrong type; nothing is written then.
// Fails when the database fails.
Status applyInvoiceSettings(data::Executor& db, const QString& ownerId, const QJsonObject& fields);

// applyInvoiceSettings() in a write transaction of its own.
Status updateInvoiceSettings(data::Adapter& adapter, const QString& ownerId, const QJsonObject& fields);

// What the tax and invoice screen saves, in one write transaction: applyInvoiceSettings() with `fields`
// and, when prefix, nextNumber or padding is among them, the same values on the organisation-wide
// sale-invoice counter (branch counters are left alone). Refusals and failures as above; a failure
// leaves both untouched.
Status saveInvoiceSettings(data::Adapter& adapter, const QString& ownerId, const QJsonObject& fields);

// The tax rate a new sale or estimate line starts with: the default rate's percentage when a settings
// row exists and tax is enabled, else 0. `defaultRate` is the default tax rate's percentage, if any.
double newLineTaxRate(const std::optional<InvoiceSettings>& stored, std::optional<double> defaultRate);

// The next number as typed on the numbering form: a whole number of up to 15 digits, or 1 for anything
// else (blank included).
qint64 parseNextNumber(const QString& typed);

// The numbering preview: the prefix, then the number left-padded with zeros to `padding` digits
// ("INV-", 7, 5 gives INV-00007).
QString numberingPreview(const QString& prefix, qint64 nextNumber, int padding);

} // namespace core::settings

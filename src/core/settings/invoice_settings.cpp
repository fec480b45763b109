/*
 * Reads and writes the single invoice-settings row of an organisation. Writes look up each record
 * field in kFields, check and convert its value by kind, and pass the column list to
 * writeOwnerRow. saveInvoiceSettings also mirrors prefix, next number and padding onto the
 * sale-invoice counter in the same transaction. Reads map the first row of invoiceSettingsQuery
 * back field by field, falling back to the struct defaults per column. Small helpers parse a typed
 * next number and preview a formatted document number.
 */
#include "invoice_settings.h"

#include "core/data/document_numbering.h"
#include "core/data/sequence_settings.h"
#include "core/i18n/catalog.h"
#include "owner_row.h"
#include "stored_values.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <cmath>

namespace core::settings {

namespace {

Q_LOGGING_CATEGORY(lcInvoice, "korvane.settings.invoice")

enum class Kind { Text, Integer, Number, Switch, JsonObject, Choice };

// One writable record field: its record name, its invoice_settings column, and the kind that
// decides which JSON values it accepts and how they are bound.
struct Field
{
    const char* name;
    const char* column;
    Kind kind;
};

// invoiceSettingsFields() reports names in this order. A name not in this table is refused by
// applyInvoiceSettings.
constexpr Field kFields[] = {
    {"prefix", "prefix", Kind::Text},
    {"nextNumber", "next_number", Kind::Integer},
    {"padding", "padding", Kind::Integer},
    {"termsAndConditions", "terms_and_conditions", Kind::Text},
    {"notes", "notes", Kind::Text},
    {"showPaymentQr", "show_payment_qr", Kind::Switch},
    {"showBankDetails", "show_bank_details", Kind::Switch},
    {"dueDateDays", "due_date_days", Kind::Integer},
    {"lateFeesEnabled", "late_fees_enabled", Kind::Switch},
    {"lateFeesPercentage", "late_fees_percentage", Kind::Number},
    {"bankAccountName", "bank_account_name", Kind::Text},
    {"bankAccountNumber", "bank_account_number", Kind::Text},
    {"bankName", "bank_name", Kind::Text},
    {"bankRoutingNumber", "bank_routing_number", Kind::Text},
    {"bankBranchName", "bank_branch_name", Kind::Text},
    {"bankSwiftCode", "bank_swift_code", Kind::Text},
    {"pdfTemplate", "pdf_template", Kind::Text},
    {"pdfTemplateDefaults", "pdf_template_defaults", Kind::JsonObject},
    {"taxEnabled", "tax_enabled", Kind::Switch},
    {"taxInclusive", "tax_inclusive", Kind::Switch},
    {"roundTax", "round_tax", Kind::Switch},
    {"lineAmountsExcludeTax", "line_amounts_exclude_tax", Kind::Choice},
};

// An unknown name gives nullptr, which the writer treats as a refusal.
const Field* findField(const QString& name)
{
    for (const Field& field : kFields) {
        if (name == QLatin1String(field.name))
            return &field;
    }
    return nullptr;
}

// 3.0 passes. For 3.5, or a value beyond qint64, toInteger() returns 0, which differs from the
// double, so the value fails; 0 itself still passes.
bool isWhole(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble()) &&
           value.toDouble() == static_cast<double>(value.toInteger());
}

// The value bound for a field, or nothing when the value does not fit the field.
std::optional<QJsonValue> columnValue(Kind kind, const QJsonValue& value)
{
    switch (kind) {
    case Kind::Text:
        if (value.isNull() || value.isString())
            return value;
        return std::nullopt;
    case Kind::Integer:
        if (value.isNull() || isWhole(value))
            return value;
        return std::nullopt;
    case Kind::Number:
        if (value.isNull() || (value.isDouble() && std::isfinite(value.toDouble())))
            return value;
        return std::nullopt;
    // Only booleans are accepted, bound as 1 or 0. A number such as 1 is refused, and so is null,
    // so a switch cannot be cleared.
    case Kind::Switch:
    case Kind::Choice:
        if (value.isBool())
            return QJsonValue(value.toBool() ? 1 : 0);
        return std::nullopt;
    case Kind::JsonObject:
        if (value.isNull())
            return value;
        if (value.isObject())
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QJsonObject> jsonObject(const QVariant& stored)
{
    // Only text holding a JSON object counts. NULL, other types, invalid JSON or an array all give
    // nothing, so the defaults map reads as absent.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

Error genericFailure()
{
    return Error{i18n::text(QStringLiteral("settings:errors.generic"))};
}

Error authRequired()
{
    return Error{i18n::text(QStringLiteral("settings:errors.invoiceAuthRequired"))};
}

} // namespace

QJsonObject InvoiceSettings::toRecord() const
{
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    return QJsonObject{
        {QStringLiteral("prefix"), prefix},
        {QStringLiteral("nextNumber"), nextNumber},
        {QStringLiteral("padding"), padding},
        {QStringLiteral("termsAndConditions"), text(termsAndConditions)},
        {QStringLiteral("notes"), text(notes)},
        {QStringLiteral("showPaymentQr"), showPaymentQr},
        {QStringLiteral("showBankDetails"), showBankDetails},
        {QStringLiteral("bankAccountName"), text(bankAccountName)},
        {QStringLiteral("bankAccountNumber"), text(bankAccountNumber)},
        {QStringLiteral("bankName"), text(bankName)},
        {QStringLiteral("bankRoutingNumber"), text(bankRoutingNumber)},
        {QStringLiteral("bankBranchName"), text(bankBranchName)},
        {QStringLiteral("bankSwiftCode"), text(bankSwiftCode)},
        {QStringLiteral("dueDateDays"), dueDateDays},
        {QStringLiteral("lateFeesEnabled"), lateFeesEnabled},
        {QStringLiteral("lateFeesPercentage"), lateFeesPercentage},
        {QStringLiteral("pdfTemplate"), pdfTemplate},
        {QStringLiteral("pdfTemplateDefaults"),
         pdfTemplateDefaults ? QJsonValue(*pdfTemplateDefaults) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("taxEnabled"), taxEnabled},
        {QStringLiteral("taxInclusive"), taxInclusive},
        {QStringLiteral("roundTax"), roundTax},
        {QStringLiteral("lineAmountsExcludeTax"),
         lineAmountsExcludeTax ? QJsonValue(*lineAmountsExcludeTax) : QJsonValue(QJsonValue::Null)},
    };
}

InvoiceSettings invoiceSettingsDefaults()
{
    return InvoiceSettings();
}

InvoiceSettings invoiceFormDefaults()
{
    InvoiceSettings defaults;
    defaults.termsAndConditions = i18n::text(QStringLiteral("settings:tax.defaultText.defaultTerms"));
    defaults.notes = i18n::text(QStringLiteral("settings:tax.defaultText.defaultNotes"));
    defaults.showBankDetails = true;
    return defaults;
}

const QStringList& invoiceSettingsFields()
{
    // Built once from kFields on the first call, so the listed names are exactly the ones the
    // writer accepts.
    static const QStringList names = [] {
        QStringList all;
        for (const Field& field : kFields)
            all << QLatin1String(field.name);
        return all;
    }();
    return names;
}

data::SqlQuery invoiceSettingsQuery(const QString& ownerId)
{
    // If more than one row exists, the oldest by created_at, then id, is the one read.
    return {QStringLiteral(
                "SELECT id, prefix, next_number, padding, terms_and_conditions, notes, show_payment_qr, "
                "show_bank_details, due_date_days, late_fees_enabled, late_fees_percentage, "
                "bank_account_name, bank_account_number, bank_name, bank_routing_number, "
                "bank_branch_name, bank_swift_code, pdf_template, pdf_template_defaults, tax_enabled, "
                "tax_inclusive, round_tax, line_amounts_exclude_tax FROM invoice_settings "
                "WHERE user_id = ? ORDER BY created_at, id LIMIT 1"),
            {ownerId}};
}

std::optional<InvoiceSettings> invoiceSettingsFromRows(const data::Rows& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    const data::Row& row = rows.first();
    // A default-constructed struct supplies the fallbacks for NULL or unreadable columns.
    const InvoiceSettings defaults;
    InvoiceSettings settings;
    settings.id = row.value(u"id").toString();
    const QVariant prefix = row.value(u"prefix");
    // Prefix and design fall back only when the column is not text; an empty string is kept as
    // stored.
    settings.prefix = prefix.typeId() == QMetaType::QString ? prefix.toString() : defaults.prefix;
    settings.nextNumber = stored::integerOr(row.value(u"next_number"), defaults.nextNumber);
    settings.padding = static_cast<int>(stored::integerOr(row.value(u"padding"), defaults.padding));
    settings.termsAndConditions = stored::optionalText(row.value(u"terms_and_conditions"));
    settings.notes = stored::optionalText(row.value(u"notes"));
    settings.showPaymentQr = stored::isOne(row.value(u"show_payment_qr"));
    settings.showBankDetails = stored::isOne(row.value(u"show_bank_details"));
    settings.bankAccountName = stored::optionalText(row.value(u"bank_account_name"));
    settings.bankAccountNumber = stored::optionalText(row.value(u"bank_account_number"));
    settings.bankName = stored::optionalText(row.value(u"bank_name"));
    settings.bankRoutingNumber = stored::optionalText(row.value(u"bank_routing_number"));
    settings.bankBranchName = stored::optionalText(row.value(u"bank_branch_name"));
    settings.bankSwiftCode = stored::optionalText(row.value(u"bank_swift_code"));
    settings.dueDateDays =
        static_cast<int>(stored::integerOr(row.value(u"due_date_days"), defaults.dueDateDays));
    settings.lateFeesEnabled = stored::isOne(row.value(u"late_fees_enabled"));
    settings.lateFeesPercentage = stored::numberOr(row.value(u"late_fees_percentage"), 0);
    const QVariant design = row.value(u"pdf_template");
    settings.pdfTemplate = design.typeId() == QMetaType::QString ? design.toString() : defaults.pdfTemplate;
    settings.pdfTemplateDefaults = jsonObject(row.value(u"pdf_template_defaults"));
    // isNotZero keeps tax and rounding on for NULL, unlike the isOne switches, which read NULL as
    // off.
    settings.taxEnabled = stored::isNotZero(row.value(u"tax_enabled"));
    settings.taxInclusive = stored::isOne(row.value(u"tax_inclusive"));
    settings.roundTax = stored::isNotZero(row.value(u"round_tax"));
    const QVariant exclude = row.value(u"line_amounts_exclude_tax");
    // Left unset for NULL, so callers can tell "never chosen" from false.
    if (!exclude.isNull())
        settings.lineAmountsExcludeTax = stored::isOne(exclude);
    return settings;
}

InvoiceSettings invoiceSettingsOrDefaults(const std::optional<InvoiceSettings>& stored)
{
    // value_or builds the defaults even when a row is present; they are then discarded.
    return stored.value_or(invoiceSettingsDefaults());
}

Result<std::optional<InvoiceSettings>> readInvoiceSettings(data::Adapter& adapter, const QString& ownerId)
{
    const data::SqlQuery query = invoiceSettingsQuery(ownerId);
    Result<data::Rows> rows = adapter.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    return invoiceSettingsFromRows(*rows);
}

Status applyInvoiceSettings(data::Executor& db, const QString& ownerId, const QJsonObject& fields)
{
    // Checked before any field, so an empty owner is refused even for an empty record.
    if (ownerId.isEmpty())
        return authRequired();
    ColumnValues columns;
    // The fields are checked and collected in one pass. The first bad one returns before
    // writeOwnerRow, so nothing is written. An empty record reaches writeOwnerRow with no columns.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        const Field* field = findField(it.key());
        if (field && field->kind == Kind::Choice && it.value().isNull())
            continue; // "not chosen" is never written over a choice
        // For an unknown name the value is nullopt and the refusal returns first, so field->column
        // below is only reached with a known field.
        const std::optional<QJsonValue> value = field ? columnValue(field->kind, it.value()) : std::nullopt;
        if (!value) {
            // Only the key is logged, not the refused value.
            qCWarning(lcInvoice) << "Invoice settings field refused:" << it.key();
            return genericFailure();
        }
        columns.append({QLatin1String(field->column), *value});
    }
    return writeOwnerRow(db, QStringLiteral("invoice_settings"), ownerId, columns);
}

Status updateInvoiceSettings(data::Adapter& adapter, const QString& ownerId, const QJsonObject& fields)
{
    // Repeated here so the refusal comes before a transaction is opened.
    if (ownerId.isEmpty())
        return authRequired();
    return adapter.writeTransaction(
        [&](data::Executor& db) { return applyInvoiceSettings(db, ownerId, fields); });
}

Status saveInvoiceSettings(data::Adapter& adapter, const QString& ownerId, const QJsonObject& fields)
{
    if (ownerId.isEmpty())
        return authRequired();
    // Numbering values are taken from the raw record before the transaction. A wrong-typed value
    // is left out here and then refused by applyInvoiceSettings, which fails the whole save. A
    // null prefix is written to the row but leaves the counter alone.
    data::SequenceSettingsChange numbering;
    if (const QJsonValue prefix = fields.value(QStringLiteral("prefix")); prefix.isString())
        numbering.prefix = prefix.toString();
    if (const QJsonValue next = fields.value(QStringLiteral("nextNumber")); isWhole(next))
        numbering.nextNumber = next.toInteger();
    if (const QJsonValue padding = fields.value(QStringLiteral("padding")); isWhole(padding))
        numbering.padding = static_cast<int>(padding.toInteger());
    // For example, a record holding only nextNumber 2001 sets just that on the counter; prefix and
    // padding stay unset.
    const bool numberingChanged = numbering.prefix || numbering.nextNumber || numbering.padding;
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        if (Status saved = applyInvoiceSettings(db, ownerId, fields); !saved)
            return saved;
        if (!numberingChanged)
            return {};
        return data::applySequenceSettings(db, ownerId, data::DocumentKind::SaleInvoice, numbering);
    });
}

double newLineTaxRate(const std::optional<InvoiceSettings>& stored, std::optional<double> defaultRate)
{
    // With no row the rate is 0, even though tax defaults to enabled. A row with tax off also
    // gives 0.
    if (!stored || !stored->taxEnabled || !defaultRate)
        return 0;
    return *defaultRate;
}

qint64 parseNextNumber(const QString& typed)
{
    // Anchored, so signs, inner spaces, decimals or a sixteenth digit all fall back to 1. Up to 15
    // digits always fit a qint64, and leading zeros are accepted: "007" gives 7 and "0" gives 0.
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,15}")));
    const QString trimmed = typed.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return 1;
    return trimmed.toLongLong();
}

QString numberingPreview(const QString& prefix, qint64 nextNumber, int padding)
{
    return data::formatDocumentNumber(prefix, nextNumber, padding);
}

} // namespace core::settings

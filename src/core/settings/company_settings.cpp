/*
 * Maps the company record between JSON field names, SQL columns and the CompanySettings struct. A
 * static field table drives both the list of accepted names and the checks on partial updates.
 * Reads use one query that takes the owner's oldest row and fill absent values from the struct's
 * defaults. Writes check every field first and then hand the column list to writeOwnerRow, which
 * inserts or updates the owner's row; updateCompanySettings wraps this in its own write
 * transaction.
 */
#include "company_settings.h"

#include "core/i18n/catalog.h"
#include "owner_row.h"
#include "stored_values.h"

#include <QLoggingCategory>

namespace core::settings {

namespace {

Q_LOGGING_CATEGORY(lcCompany, "korvane.settings.company")

enum class Kind { Text, Integer };

// One entry of the field table: the record key, its column, and the JSON kind its value must have.
struct Field
{
    const char* name;
    const char* column;
    Kind kind;
};

// Record fields and their columns, in column order.
constexpr Field kFields[] = {
    {"name", "name", Kind::Text},
    {"legalName", "legal_name", Kind::Text},
    {"logoUrl", "logo_url", Kind::Text},
    {"addressStreet", "address_street", Kind::Text},
    {"addressCity", "address_city", Kind::Text},
    {"addressState", "address_state", Kind::Text},
    {"addressPostalCode", "address_postal_code", Kind::Text},
    {"addressCountry", "address_country", Kind::Text},
    {"contactPhone", "contact_phone", Kind::Text},
    {"contactEmail", "contact_email", Kind::Text},
    {"contactWebsite", "contact_website", Kind::Text},
    {"taxId", "tax_id", Kind::Text},
    {"ein", "ein", Kind::Text},
    {"financialYearStartMonth", "financial_year_start_month", Kind::Integer},
    {"financialYearStartDay", "financial_year_start_day", Kind::Integer},
    {"currency", "currency", Kind::Text},
    {"locale", "locale", Kind::Text},
    {"timezone", "timezone", Kind::Text},
    {"businessType", "business_type", Kind::Text},
    {"profileSettings", "profile_settings", Kind::Text},
    {"itemFieldDefinitions", "item_field_definitions", Kind::Text},
};

// A linear, case-sensitive search. An unknown or misspelled key returns null, and the whole update
// is then refused.
const Field* findField(const QString& name)
{
    for (const Field& field : kFields) {
        if (name == QLatin1String(field.name))
            return &field;
    }
    return nullptr;
}

bool fits(Kind kind, const QJsonValue& value)
{
    // Null fits every kind, so any field can be cleared to NULL.
    if (value.isNull())
        return true;
    if (kind == Kind::Text)
        return value.isString();
    // An integer field accepts only whole numbers. For example, 4 passes, but 4.5 fails because
    // toInteger does not give back 4.5. Strings and booleans fail isDouble.
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger());
}

// Refusals return this generic catalog text, and the offending key goes only to the log.
Error genericFailure()
{
    return Error{i18n::text(QStringLiteral("settings:errors.generic"))};
}

} // namespace

QJsonObject CompanySettings::toRecord() const
{
    // businessType, profileSettings and itemFieldDefinitions are not struct members, so they are
    // missing from the record even though updates accept them.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("legalName"), text(legalName)},
        {QStringLiteral("logoUrl"), text(logoUrl)},
        {QStringLiteral("addressStreet"), text(addressStreet)},
        {QStringLiteral("addressCity"), text(addressCity)},
        {QStringLiteral("addressState"), text(addressState)},
        {QStringLiteral("addressPostalCode"), text(addressPostalCode)},
        {QStringLiteral("addressCountry"), text(addressCountry)},
        {QStringLiteral("contactPhone"), text(contactPhone)},
        {QStringLiteral("contactEmail"), text(contactEmail)},
        {QStringLiteral("contactWebsite"), text(contactWebsite)},
        {QStringLiteral("taxId"), text(taxId)},
        {QStringLiteral("ein"), text(ein)},
        {QStringLiteral("financialYearStartMonth"), financialYearStartMonth},
        {QStringLiteral("financialYearStartDay"), financialYearStartDay},
        {QStringLiteral("currency"), currency},
        {QStringLiteral("locale"), locale},
        {QStringLiteral("timezone"), timezone},
    };
}

CompanySettings companyFormDefaults()
{
    CompanySettings defaults;
    // Only the name differs from a default-constructed struct. It comes from the catalog, so it is
    // translated, unlike the stored placeholder.
    defaults.name = i18n::text(QStringLiteral("settings:company.defaultName"));
    return defaults;
}

QString defaultStoredCompanyName()
{
    // isRealCompanyName in checklist.cpp compares names against the same literal. If this value
    // changed and that one did not, placeholder-named rows would count as real names.
    return QStringLiteral("My Company");
}

const QStringList& companySettingsFields()
{
    // Built once, on the first call, from the table, so the list follows the table's order.
    static const QStringList names = [] {
        QStringList all;
        for (const Field& field : kFields)
            all << QLatin1String(field.name);
        return all;
    }();
    return names;
}

data::SqlQuery companySettingsQuery(const QString& ownerId)
{
    // The SELECT leaves out the business-profile columns. Ordering by created_at and then id picks
    // the oldest row when the owner has more than one.
    return {
        QStringLiteral("SELECT id, name, legal_name, logo_url, address_street, address_city, address_state, "
                       "address_postal_code, address_country, contact_phone, contact_email, contact_website, "
                       "tax_id, ein, financial_year_start_month, financial_year_start_day, currency, locale, "
                       "timezone FROM company_settings WHERE user_id = ? ORDER BY created_at, id LIMIT 1"),
        {ownerId}};
}

std::optional<CompanySettings> companySettingsFromRows(const data::Rows& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    const data::Row& row = rows.first();
    CompanySettings settings;
    settings.id = row.value(u"id").toString();
    settings.name = row.value(u"name").toString();
    settings.legalName = stored::optionalText(row.value(u"legal_name"));
    settings.logoUrl = stored::optionalText(row.value(u"logo_url"));
    settings.addressStreet = stored::optionalText(row.value(u"address_street"));
    settings.addressCity = stored::optionalText(row.value(u"address_city"));
    settings.addressState = stored::optionalText(row.value(u"address_state"));
    settings.addressPostalCode = stored::optionalText(row.value(u"address_postal_code"));
    settings.addressCountry = stored::optionalText(row.value(u"address_country"));
    settings.contactPhone = stored::optionalText(row.value(u"contact_phone"));
    settings.contactEmail = stored::optionalText(row.value(u"contact_email"));
    settings.contactWebsite = stored::optionalText(row.value(u"contact_website"));
    settings.taxId = stored::optionalText(row.value(u"tax_id"));
    settings.ein = stored::optionalText(row.value(u"ein"));
    // A default-constructed struct supplies the fallbacks, so the defaults live only in the member
    // initialisers.
    const CompanySettings defaults;
    settings.financialYearStartMonth = static_cast<int>(
        stored::integerOr(row.value(u"financial_year_start_month"), defaults.financialYearStartMonth));
    settings.financialYearStartDay = static_cast<int>(
        stored::integerOr(row.value(u"financial_year_start_day"), defaults.financialYearStartDay));
    settings.currency = stored::textOr(row.value(u"currency"), defaults.currency);
    settings.locale = stored::textOr(row.value(u"locale"), defaults.locale);
    settings.timezone = stored::textOr(row.value(u"timezone"), defaults.timezone);
    return settings;
}

Result<std::optional<CompanySettings>> readCompanySettings(data::Adapter& adapter, const QString& ownerId)
{
    const data::SqlQuery query = companySettingsQuery(ownerId);
    Result<data::Rows> rows = adapter.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    return companySettingsFromRows(*rows);
}

Status applyCompanySettings(data::Executor& db, const QString& ownerId, const QJsonObject& fields)
{
    // Checked before any field, so an empty owner is refused even when the fields are invalid too.
    if (ownerId.isEmpty())
        return Error{i18n::text(QStringLiteral("settings:errors.companyAuthRequired"))};
    ColumnValues columns;
    // Every field is checked here before anything is written, and the first bad key returns at
    // once.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        const Field* field = findField(it.key());
        if (!field || !fits(field->kind, it.value())) {
            qCWarning(lcCompany) << "Company settings field refused:" << it.key();
            return genericFailure();
        }
        // Values pass through unchanged, so an empty string is stored as empty text rather than as
        // NULL.
        columns.append({QLatin1String(field->column), it.value()});
    }
    // A new row is never nameless: a missing or empty name becomes the stored default.
    return writeOwnerRow(db, QStringLiteral("company_settings"), ownerId, columns,
                         {{QStringLiteral("name"), defaultStoredCompanyName()}});
}

Status updateCompanySettings(data::Adapter& adapter, const QString& ownerId, const QJsonObject& fields)
{
    // Checked here as well, so an empty owner fails before any transaction is opened.
    if (ownerId.isEmpty())
        return Error{i18n::text(QStringLiteral("settings:errors.companyAuthRequired"))};
    return adapter.writeTransaction(
        [&](data::Executor& db) { return applyCompanySettings(db, ownerId, fields); });
}

} // namespace core::settings

#pragma once

#include "core/data/adapter.h"
#include "core/data/sql_query.h"
#include "core/result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::settings {

// The company record: who the business is, where, how to reach it, and the currency, locale and time zone
// everything else formats with. One row per organisation in company_settings, created on the first save;
// readers use the defaults below until then.
struct CompanySettings
{
    QString id; // empty when there is no stored row
    QString name;
    // Optional texts: nothing when the column is NULL or empty.
    std::optional<QString> legalName;
    std::optional<QString> logoUrl; // a PNG or JPEG data URL
    std::optional<QString> addressStreet;
    std::optional<QString> addressCity;
    std::optional<QString> addressState;
    std::optional<QString> addressPostalCode;
    std::optional<QString> addressCountry;
    std::optional<QString> contactPhone;
    std::optional<QString> contactEmail;
    std::optional<QString> contactWebsite;
    std::optional<QString> taxId;
    std::optional<QString> ein;
    int financialYearStartMonth = 1; // 1 to 12
    int financialYearStartDay = 1;   // 1 to 28 on the screen
    QString currency = QStringLiteral("USD");
    QString locale = QStringLiteral("en-US");
    QString timezone = QStringLiteral("America/New_York");

    // The flat record keyed by field name (companySettingsFields()): every field, an absent optional text
    // as empty text, so that a record read back and a form filled from it compare equal field by field.
    // The id is not part of it.
    QJsonObject toRecord() const;

    friend bool operator==(const CompanySettings&, const CompanySettings&) = default;
};

// What the company form starts from when there is no row: the defaults above with the name
// "Your Company Name" (from the catalog).
CompanySettings companyFormDefaults();

// The name a row created without one gets: "My Company".
QString defaultStoredCompanyName();

// The record field names an update accepts, with their columns: name, legalName, logoUrl, addressStreet,
// addressCity, addressState, addressPostalCode, addressCountry, contactPhone, contactEmail,
// contactWebsite, taxId, ein, financialYearStartMonth, financialYearStartDay, currency, locale, timezone,
// and the business profile's businessType, profileSettings, itemFieldDefinitions (texts).
const QStringList& companySettingsFields();

// The owner's row, for a live query; companySettingsFromRows() reads its rows.
data::SqlQuery companySettingsQuery(const QString& ownerId);

// The settings in the rows of companySettingsQuery(), or nothing when there is no row. An empty optional
// text column is left out; name is taken as stored (NULL as empty); a NULL or empty currency, locale or
// time zone and a NULL or non-numeric financial year read as their defaults.
std::optional<CompanySettings> companySettingsFromRows(const data::Rows& rows);

// Reads the owner's row once. Fails when the database fails.
Result<std::optional<CompanySettings>> readCompanySettings(data::Adapter& adapter, const QString& ownerId);

// Writes a partial record (field name -> value) to the owner's row inside the caller's transaction
// (an executor whose reads see its writes). Fields not given are not touched; a text given as empty is
// stored as given. Texts take a string or null, the financial year a whole number or null.
//
// With no row yet a row is inserted with the given fields and the name given, or "My Company" when
// none (or an empty one) is given. Otherwise one UPDATE of the given fields and updated_at.
//
// Refused with "Authenticated user required to update company settings" when `ownerId` is empty, and with
// the generic failure text for an unknown field or a value of the wrong type; nothing is written then.
// Fails when the database fails.
Status applyCompanySettings(data::Executor& db, const QString& ownerId, const QJsonObject& fields);

// applyCompanySettings() in a write transaction of its own.
Status updateCompanySettings(data::Adapter& adapter, const QString& ownerId, const QJsonObject& fields);

} // namespace core::settings

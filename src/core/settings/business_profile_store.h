#pragma once

#include "core/data/sql_query.h"
#include "core/result.h"
#include "effective_profile.h"
#include "host/result_row.h"
#include "own_field.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::settings {

// The profile columns of a business's company_settings row. A business has at most one row, created on
// the first save of any settings page; before that, `exists` is false and everything reads as defaults.
struct CompanyProfileRow
{
    bool exists = false;
    QString id;
    QString name;
    QVariant businessType;         // as stored (NULL, text)
    QVariant profileSettings;      // as stored
    QVariant itemFieldDefinitions; // as stored

    // The stored texts, empty for NULL.
    QString businessTypeText() const;
    QString profileText() const;
    QString definitionsText() const;

    EffectiveProfile profile() const;
    // The readable own-field definitions, removed ones included.
    QList<OwnField> ownFields() const;
};

// The query of a business's profile columns: id, name, business_type, profile_settings,
// item_field_definitions. Should a business ever hold more than one row, the oldest is the one read and
// written.
data::SqlQuery companyProfileQuery(const QString& organisationId);

// The row of companyProfileQuery's result (the first, if any).
CompanyProfileRow readCompanyProfileRow(const host::Rows& rows);

// Reads the business's row now.
Result<CompanyProfileRow> loadCompanyProfile(data::Adapter& adapter, const QString& organisationId);

// New texts for the JSON columns; an empty optional leaves that column as it is.
struct ProfileTexts
{
    std::optional<QString> profileSettings;
    std::optional<QString> itemFieldDefinitions;
};

// Computes new texts from the stored ones (empty for NULL); a refusal aborts the save.
using ProfileUpdate =
    std::function<Result<ProfileTexts>(const QString& profileSettings, const QString& itemFieldDefinitions)>;

// What saveBusinessProfile writes; each part is optional.
struct BusinessProfileSave
{
    std::optional<QString> name;
    std::optional<QString> businessType;
    ProfileUpdate update;
};

// Saves the business's name, type and profile columns in one write transaction, on the latest stored
// values: a given name is trimmed and must be 1 to 255 characters ("Enter the business name, up to 255
// characters."); without a company row one is inserted (new id, the name, created_at = updated_at = now),
// which needs a name ("Enter the business name."); with a row and a name, the name is updated; then the
// type and the texts the update function returns are written with updated_at. "No business is open"
// without an organisation. A refusal of the update function is returned as it is; a database failure is
// logged and returned with an empty message (the screen shows its own failure text). Nothing is written
// unless everything is.
Status saveBusinessProfile(data::Adapter& adapter, const QString& organisationId,
                           const BusinessProfileSave& save);

// The same inside the caller's write transaction, for operations that change more in the same
// transaction (moving an own field to the trash).
Status saveBusinessProfileIn(data::Executor& db, const QString& organisationId,
                             const BusinessProfileSave& save);

} // namespace core::settings

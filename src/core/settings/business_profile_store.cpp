/*
 * Reads and writes the profile columns of a business's company_settings row. Reading runs
 * companyProfileQuery and maps the first row into CompanyProfileRow, keeping the JSON columns as
 * stored variants. saveBusinessProfile opens a write transaction and runs saveBusinessProfileIn.
 * That function checks the name, re-reads the row, and inserts or renames it. It then passes the
 * stored texts to the caller's update function and writes the type and the returned texts in one
 * UPDATE.
 */
#include "business_profile_store.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "stored_json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBusinessProfile, "korvane.settings.profile")

namespace core::settings {

namespace {

constexpr int kNameLength = 255;

// Any non-text value, NULL included, reads as an empty string, so a stored number or NULL never
// shows up as text.
QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// A refusal carries the catalogue text of its key, which is shown to the user as it is.
Error refusal(const char* key)
{
    return Error{i18n::text(QLatin1String(key))};
}

// A database failure: logged, shown as the screen's own failure text.
Error failure(const Error& error)
{
    qCWarning(lcBusinessProfile) << "saving the business profile failed:" << error.message;
    return Error{};
}

} // namespace

QString CompanyProfileRow::businessTypeText() const
{
    return textOf(businessType);
}

QString CompanyProfileRow::profileText() const
{
    return textOf(profileSettings);
}

QString CompanyProfileRow::definitionsText() const
{
    return textOf(itemFieldDefinitions);
}

EffectiveProfile CompanyProfileRow::profile() const
{
    return EffectiveProfile::fromColumns(businessType, profileSettings);
}

QList<OwnField> CompanyProfileRow::ownFields() const
{
    return readOwnFields(readStoredObject(itemFieldDefinitions));
}

data::SqlQuery companyProfileQuery(const QString& organisationId)
{
    return {QStringLiteral("SELECT id, name, business_type, profile_settings, item_field_definitions "
                           "FROM company_settings WHERE user_id = ? ORDER BY created_at, id LIMIT 1"),
            {organisationId}};
}

// An empty result leaves exists false and every column empty, and the save treats that as needing
// an insert.
CompanyProfileRow readCompanyProfileRow(const host::Rows& rows)
{
    CompanyProfileRow row;
    if (rows.isEmpty())
        return row;
    const host::Row& stored = rows.first();
    row.exists = true;
    row.id = stored.value(u"id").toString();
    row.name = textOf(stored.value(u"name"));
    row.businessType = stored.value(u"business_type");
    row.profileSettings = stored.value(u"profile_settings");
    row.itemFieldDefinitions = stored.value(u"item_field_definitions");
    return row;
}

Result<CompanyProfileRow> loadCompanyProfile(data::Adapter& adapter, const QString& organisationId)
{
    const data::SqlQuery query = companyProfileQuery(organisationId);
    const Result<host::Rows> rows = adapter.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    return readCompanyProfileRow(*rows);
}

Status saveBusinessProfileIn(data::Executor& db, const QString& organisationId,
                             const BusinessProfileSave& save)
{
    // This check comes before any query, so nothing is read for a missing organisation.
    if (organisationId.isEmpty())
        return refusal("business:save.noBusiness");
    std::optional<QString> name;
    // The name is trimmed before its length check, so "  Shop  " is stored as "Shop" and a name
    // made only of blanks is refused.
    if (save.name) {
        name = save.name->trimmed();
        if (name->isEmpty() || name->size() > kNameLength)
            return refusal("business:save.nameLength");
    }
    const data::SqlQuery query = companyProfileQuery(organisationId);
    // The row is read again inside the transaction, so the update function works on the latest
    // stored texts rather than on what a screen loaded earlier.
    const Result<host::Rows> rows = db.getAll(query.sql, query.params);
    if (!rows)
        return failure(rows.error());
    const CompanyProfileRow row = readCompanyProfileRow(*rows);
    const QString now = Clock::timestamp();
    QString id = row.id;
    // A missing row is inserted before the column UPDATE below, so that UPDATE always has a row
    // with this id to change.
    if (!row.exists) {
        if (!name)
            return refusal("business:save.nameRequired");
        id = data::newRecordId();
        const Result<host::Rows> inserted = db.execute(
            QStringLiteral("INSERT INTO company_settings (id, user_id, name, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {id, organisationId, *name, now, now});
        if (!inserted)
            return failure(inserted.error());
    } else if (name) {
        const Result<host::Rows> renamed =
            db.execute(QStringLiteral("UPDATE company_settings SET name = ?, updated_at = ? WHERE id = ?"),
                       {*name, now, id});
        if (!renamed)
            return failure(renamed.error());
    }

    // Only these fixed column names are ever assembled into the statement; the values are bound.
    QStringList assignments;
    QJsonArray values;
    if (save.businessType) {
        assignments << QStringLiteral("business_type = ?");
        values << save.businessType->trimmed();
    }
    // The update function sees empty strings for NULL columns. If it refuses, no column is
    // written, and the error aborts the transaction, which also covers any insert or rename done
    // above.
    if (save.update) {
        const Result<ProfileTexts> texts = save.update(row.profileText(), row.definitionsText());
        if (!texts)
            return texts.error();
        if (texts->profileSettings) {
            assignments << QStringLiteral("profile_settings = ?");
            values << *texts->profileSettings;
        }
        if (texts->itemFieldDefinitions) {
            assignments << QStringLiteral("item_field_definitions = ?");
            values << *texts->itemFieldDefinitions;
        }
    }
    // With no type and no texts to write, the save ends here, and updated_at changes only through
    // the insert or rename above.
    if (assignments.isEmpty())
        return Status();
    assignments << QStringLiteral("updated_at = ?");
    // The id is appended last so that it matches the trailing WHERE placeholder; the other values
    // follow the order of the assignments.
    values << now << id;
    const Result<host::Rows> updated =
        db.execute(QStringLiteral("UPDATE company_settings SET ") + assignments.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE id = ?"),
                   values);
    return updated ? Status() : Status(failure(updated.error()));
}

Status saveBusinessProfile(data::Adapter& adapter, const QString& organisationId,
                           const BusinessProfileSave& save)
{
    // body keeps the inner status, so a failure of the body itself can be told apart from a
    // failure of the transaction around it.
    std::optional<Status> body;
    const Status status = adapter.writeTransaction([&](data::Executor& db) {
        body = saveBusinessProfileIn(db, organisationId, save);
        return *body;
    });
    // BEGIN or COMMIT failed: the engine's words are for the log.
    if (!status && (!body || body->ok()))
        return failure(status.error());
    return status;
}

} // namespace core::settings

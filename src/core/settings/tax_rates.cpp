/*
 * Reads, validates and writes a business's tax rates in the tax_rates table, and every statement
 * is scoped by user_id. taxRatesQuery and taxRatesFromRows serve live queries, and readTaxRates
 * combines them for a one-off read. Writes run inside adapter.writeTransaction. When a rate
 * becomes the default, clearDefault runs first in that same transaction, so the new flag is the
 * only one set. Deletion checks ownership, records the rate through the trash helpers and then
 * removes the row, with deleteWithTrash deciding how the transaction is run.
 */
#include "tax_rates.h"

#include "core/clock.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_writer.h"
#include "sql_identifier_guard.h"
#include "stored_values.h"

#include <algorithm>
#include <cmath>

namespace core::settings {

namespace {

Error genericFailure()
{
    return Error{i18n::text(QStringLiteral("settings:errors.generic"))};
}

// Turns a row-returning execute into a Status, keeping only the error and dropping any rows.
Status checked(const Result<data::Rows>& rows)
{
    return rows ? Status() : Status(rows.error());
}

Status clearDefault(data::Executor& db, const QString& ownerId)
{
    // "IS NOT 0" also matches NULL and any other non-zero value, so oddly stored flags are reset
    // as well; rows already at 0 are not rewritten.
    return checked(db.execute(
        QStringLiteral("UPDATE tax_rates SET is_default = 0 WHERE user_id = ? AND is_default IS NOT 0"),
        {ownerId}));
}

QString typeOrDefault(const QString& type)
{
    // An empty type stores "percentage". Any other text is stored as given, with no check against
    // a list of types.
    return type.isEmpty() ? QStringLiteral("percentage") : type;
}

} // namespace

data::SqlQuery taxRatesQuery(const QString& ownerId)
{
    // Equal rates sort by name ignoring case and then by id, so rows with the same rate and name
    // still come back in a fixed order.
    return {QStringLiteral("SELECT id, name, rate, type, description, is_default, is_active FROM tax_rates "
                           "WHERE user_id = ? ORDER BY rate ASC, name COLLATE NOCASE, id"),
            {ownerId}};
}

QList<TaxRate> taxRatesFromRows(const data::Rows& rows)
{
    QList<TaxRate> rates;
    rates.reserve(rows.size());
    for (const data::Row& row : rows) {
        TaxRate rate;
        rate.id = row.value(u"id").toString();
        rate.name = row.value(u"name").toString();
        rate.rate = stored::numberOr(row.value(u"rate"), 0);
        rate.type = stored::textOr(row.value(u"type"), QStringLiteral("percentage"));
        rate.description = stored::optionalText(row.value(u"description"));
        // Only a stored 1 counts, so NULL or any other value reads as not default and not active.
        rate.isDefault = stored::isOne(row.value(u"is_default"));
        rate.isActive = stored::isOne(row.value(u"is_active"));
        rates.append(rate);
    }
    return rates;
}

Result<QList<TaxRate>> readTaxRates(data::Adapter& adapter, const QString& ownerId)
{
    const data::SqlQuery query = taxRatesQuery(ownerId);
    Result<data::Rows> rows = adapter.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    return taxRatesFromRows(*rows);
}

// Returns the first flagged rate in list order. If stored data ever held two defaults, the one
// sorted first by taxRatesQuery wins.
std::optional<TaxRate> defaultTaxRate(const QList<TaxRate>& rates)
{
    for (const TaxRate& rate : rates) {
        if (rate.isDefault)
            return rate;
    }
    return std::nullopt;
}

Status validateTaxRate(double rate)
{
    // Both ends are inclusive: 0 and 100 pass, while 100.01 or -0.5 is refused with the range
    // text.
    if (std::isfinite(rate) && rate >= 0 && rate <= 100)
        return {};
    return Error{i18n::text(QStringLiteral("settings:errors.taxRateRange"))};
}

double taxRateFromInput(const QString& typed)
{
    bool ok = false;
    // Example: " 12.5 " gives 12.5, "150" is clamped to 100 and "-3" to 0. Blank or "abc" leaves
    // ok false and gives 0.
    const double rate = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(rate))
        return 0;
    return std::clamp(rate, 0.0, 100.0);
}

Result<QString> createTaxRate(data::Adapter& adapter, const QString& ownerId, const NewTaxRate& rate)
{
    // Validation runs before the owner check and before any write, so a bad rate reports the range
    // error even when there is no business.
    if (Status valid = validateTaxRate(rate.rate); !valid)
        return valid.error();
    if (ownerId.isEmpty())
        return genericFailure();
    // The id is made before the transaction so the lambda can insert it and the function can
    // return it once the write succeeds.
    const QString id = data::newRecordId();
    const Status written = adapter.writeTransaction([&](data::Executor& db) -> Status {
        if (rate.isDefault) {
            if (Status cleared = clearDefault(db, ownerId); !cleared)
                return cleared;
        }
        // is_active is fixed at 1 in the SQL. An absent description goes through jsonText and is
        // written as JSON null.
        return checked(db.execute(
            QStringLiteral("INSERT INTO tax_rates (id, user_id, name, rate, type, description, is_default, "
                           "is_active, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {id, ownerId, rate.name, rate.rate, typeOrDefault(rate.type), stored::jsonText(rate.description),
             rate.isDefault ? 1 : 0, Clock::timestamp()}));
    });
    if (!written)
        return written.error();
    return id;
}

Status updateTaxRate(data::Adapter& adapter, const QString& ownerId, const QString& id,
                     const TaxRateChange& change)
{
    // Only a supplied rate is range-checked; a change without a rate skips validation entirely.
    if (change.rate) {
        if (Status valid = validateTaxRate(*change.rate); !valid)
            return valid;
    }
    ColumnValues columns;
    if (change.name)
        columns.append({QStringLiteral("name"), *change.name});
    if (change.rate)
        columns.append({QStringLiteral("rate"), *change.rate});
    if (change.type)
        columns.append({QStringLiteral("type"), typeOrDefault(*change.type)});
    if (change.description)
        columns.append({QStringLiteral("description"), *change.description});
    if (change.isDefault)
        columns.append({QStringLiteral("is_default"), *change.isDefault ? 1 : 0});
    if (change.isActive)
        columns.append({QStringLiteral("is_active"), *change.isActive ? 1 : 0});
    // An empty change succeeds without opening a transaction, so it does not check that the rate
    // exists.
    if (columns.isEmpty())
        return {};
    // updateStatement builds the SET clause from the collected columns. If it fails, that error is
    // returned before any transaction starts.
    Result<data::SqlQuery> update = updateStatement(
        QStringLiteral("tax_rates"), columns, {QStringLiteral("id = ? AND user_id = ?"), {id, ownerId}});
    if (!update)
        return update.error();
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        // Existence is checked inside the transaction, so a missing or foreign rate returns not
        // found before any default mark is cleared.
        Result<std::optional<data::Row>> exists =
            db.get(QStringLiteral("SELECT id FROM tax_rates WHERE id = ? AND user_id = ?"), {id, ownerId});
        if (!exists)
            return exists.error();
        if (!exists->has_value())
            return Error::notFound(i18n::text(QStringLiteral("settings:errors.taxRateNotFound")));
        // Only an isDefault of true clears the other rates; false just updates this row's flag.
        if (change.isDefault.value_or(false)) {
            if (Status cleared = clearDefault(db, ownerId); !cleared)
                return cleared;
        }
        return checked(db.execute(update->sql, update->params));
    });
}

Status deleteTaxRate(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& id,
                     const safety::AskDeleteForGood& ask)
{
    const QString owner = author.businessId;
    // The check, trash and delete steps are wrapped in a lambda so that deleteWithTrash can run
    // them with the forGood value it chooses, consulting ask.
    const auto remove = [&](bool forGood) {
        return adapter.writeTransaction([&](data::Executor& db) -> Status {
            Result<std::optional<data::Row>> mine =
                db.get(QStringLiteral("SELECT id FROM tax_rates WHERE id = ? AND user_id = ?"), {id, owner});
            if (!mine)
                return mine.error();
            if (!mine->has_value())
                return Error::notFound(i18n::text(QStringLiteral("settings:errors.taxRateNotFound")));
            // The trash entry is written before the DELETE, so if it fails the transaction returns
            // that error and the row stays.
            Result<std::optional<QString>> kept = safety::moveToTrash(db, safety::TrashKind::TaxRate, id,
                                                                      {.author = author, .forGood = forGood});
            if (!kept)
                return kept.error();
            return checked(db.execute(QStringLiteral("DELETE FROM tax_rates WHERE id = ? AND user_id = ?"),
                                      {id, owner}));
        });
    };
    return safety::deleteWithTrash(remove, ask);
}

} // namespace core::settings

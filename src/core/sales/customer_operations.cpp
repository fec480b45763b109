/*
 * Writes customer rows for one business: creation, partial update, activation, and deletion with
 * or without the customer's documents. Each operation runs in one adapter.write job, and every
 * statement filters on user_id, so an id of another business behaves as not found. storedFields
 * and applyChanges let an update be validated against the whole record it produces. Deletion
 * copies into the trash before deleting. With documents, it then recomputes the stock of the items
 * those documents touched.
 */
#include "customer_operations.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/i18n/search_fold.h"
#include "core/money/business_minor_unit.h"
#include "core/money/money.h"
#include "core/money/money_bound.h"
#include "core/safety/customer_cascade.h"
#include "core/safety/deletion_rules.h"
#include "core/safety/trash_writer.h"
#include "item_stock_hook.h"

namespace core::sales {

namespace {

Error notFound()
{
    return Error::notFound(i18n::text(QStringLiteral("customers:errors.notFound")));
}

// Saved texts are trimmed and in NFC (i18n::nfc), so one name is stored one way.
QJsonValue text(const QString& value)
{
    const QString trimmed = i18n::nfc(value.trimmed());
    // Blank after trimming is stored as NULL, not as an empty string.
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

template <typename T> QJsonValue optional(const std::optional<T>& value)
{
    // An empty optional becomes JSON null, so the column is written as NULL.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Shelf life 0 means no rule.
std::optional<int> shelfLife(const std::optional<int>& months)
{
    // Zero or negative months mean no rule and are stored as NULL; 6 stays 6.
    return months && *months > 0 ? months : std::nullopt;
}

std::optional<double> money(const std::optional<double>& amount)
{
    // Rounded with roundMoney's default; the opening balance is instead rounded to the business's
    // minor unit.
    return amount ? std::optional<double>(money::roundMoney(*amount)) : std::nullopt;
}

PartyFields storedFields(const host::Row& row)
{
    // NULL columns stay empty optionals, so a cleared value is not read back as 0.
    auto optionalInt = [&](const char16_t* column) {
        const QVariant value = row.value(QStringView(column));
        return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
    };
    PartyFields fields;
    fields.name = row.value(u"name").toString();
    fields.type = row.value(u"type").toString();
    fields.phone = row.value(u"phone").toString();
    fields.email = row.value(u"email").toString();
    fields.taxId = row.value(u"tax_id").toString();
    fields.address = row.value(u"address").toString();
    fields.city = row.value(u"city").toString();
    fields.state = row.value(u"state").toString();
    fields.zipCode = row.value(u"zip_code").toString();
    fields.notes = row.value(u"notes").toString();
    const QVariant limit = row.value(u"credit_limit");
    fields.creditLimit = limit.isNull() ? std::nullopt : std::optional<double>(limit.toDouble());
    fields.creditDays = optionalInt(u"credit_days");
    fields.minShelfLifeMonths = optionalInt(u"min_shelf_life_months");
    return fields;
}

Result<std::optional<host::Row>> findParty(data::Executor& tx, const QString& organisationId,
                                           const QString& id)
{
    // Scoped to the business, so another business's id reads as no row.
    return tx.get(QStringLiteral("SELECT * FROM customers WHERE id = ? AND user_id = ?"),
                  {id, organisationId});
}

} // namespace

Result<QString> createCustomer(data::Adapter& adapter, const QString& organisationId, const NewParty& party)
{
    const PartyFields& f = party.fields;
    const Status valid = validateParty(f);
    if (!valid)
        return valid.error();
    // Checked before the bound, so NaN or infinity gets its own message instead of the too-large
    // error.
    if (party.openingBalance && !std::isfinite(*party.openingBalance))
        return Error::invalid(i18n::text(QStringLiteral("customers:form.errors.openingBalance")));
    // Both the opening balance and the credit limit must stay within the money bound; a missing
    // one counts as 0.
    if (!money::withinMoneyBound(party.openingBalance.value_or(0)) ||
        !money::withinMoneyBound(f.creditLimit.value_or(0)))
        return money::amountTooLargeError();
    const QString id = data::newRecordId();
    const QString now = Clock::timestamp();
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        // The minor unit is read inside the transaction, so the rounding follows the business's
        // setting as stored at that moment.
        const Result<money::MinorUnit> unit = money::businessMinorUnit(tx, organisationId);
        if (!unit)
            return unit.error();
        const double opening = money::roundMoney(party.openingBalance.value_or(0), *unit);
        // The rounded opening amount seeds both opening_balance and current_balance; the name is
        // NFC-normalized and trimmed but, unlike the other texts, not turned into NULL.
        const auto inserted = tx.execute(
            QStringLiteral(
                "INSERT INTO customers (id, user_id, name, type, phone, email, tax_id, address, city, state, "
                "zip_code, opening_balance, current_balance, credit_limit, credit_days, "
                "min_shelf_life_months, notes, is_active, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
            {id, organisationId, i18n::nfc(f.name.trimmed()), f.type, text(f.phone), text(f.email),
             text(f.taxId), text(f.address), text(f.city), text(f.state), text(f.zipCode), opening, opening,
             optional(money(f.creditLimit)), optional(f.creditDays),
             optional(shelfLife(f.minShelfLifeMonths)), text(f.notes), now, now});
        return inserted ? Status() : Status(inserted.error());
    });
    // A failed insert aborts the write job, and the id is answered only when the insert committed.
    if (!written)
        return written.error();
    return id;
}

Status updateCustomer(data::Adapter& adapter, const QString& organisationId, const QString& id,
                      const PartyChanges& changes)
{
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findParty(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound();
        // Validation runs on the stored record with the changes applied, so a partial change is
        // checked against the complete result.
        const Status valid = validateParty(applyChanges(storedFields(**stored), changes));
        if (!valid)
            return valid;
        // creditLimit is a change holding an optional amount: an empty inner value clears the
        // limit and counts as 0 for the bound.
        if (changes.creditLimit && !money::withinMoneyBound(changes.creditLimit->value_or(0)))
            return money::amountTooLargeError();

        QStringList sets;
        QJsonArray params;
        auto set = [&](const char* column, const QJsonValue& value) {
            sets << QLatin1String(column) + QStringLiteral(" = ?");
            params.append(value);
        };
        if (changes.name)
            set("name", i18n::nfc(changes.name->trimmed()));
        if (changes.type)
            set("type", *changes.type);
        // Only changed text fields join the SET list, each normalized the same way as on creation.
        const std::pair<const char*, const std::optional<QString>*> texts[] = {
            {"phone", &changes.phone},      {"email", &changes.email}, {"tax_id", &changes.taxId},
            {"address", &changes.address},  {"city", &changes.city},   {"state", &changes.state},
            {"zip_code", &changes.zipCode}, {"notes", &changes.notes}};
        for (const auto& [column, change] : texts) {
            if (*change)
                set(column, text(**change));
        }
        if (changes.creditLimit)
            set("credit_limit", optional(money(*changes.creditLimit)));
        if (changes.creditDays)
            set("credit_days", optional(*changes.creditDays));
        if (changes.minShelfLifeMonths)
            set("min_shelf_life_months", optional(shelfLife(*changes.minShelfLifeMonths)));
        set("updated_at", Clock::timestamp());
        // updated_at is always set, so the SET list is never empty; the id and business come last
        // to match the WHERE placeholders.
        params.append(id);
        params.append(organisationId);
        const auto updated =
            tx.execute(QStringLiteral("UPDATE customers SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE id = ? AND user_id = ?"),
                       params);
        return updated ? Status() : Status(updated.error());
    });
}

Status toggleCustomerActive(data::Adapter& adapter, const QString& organisationId, const QString& id,
                            bool active)
{
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto updated = tx.execute(QStringLiteral("UPDATE customers SET is_active = ?, updated_at = ? "
                                                       "WHERE id = ? AND user_id = ? RETURNING id"),
                                        {active ? 1 : 0, Clock::timestamp(), id, organisationId});
        if (!updated)
            return updated.error();
        // RETURNING id tells whether a row of this business matched; no row means not found.
        return updated->isEmpty() ? Status(notFound()) : Status();
    });
}

Result<int> customerEntryCount(data::Adapter& adapter, const QString& organisationId, const QString& id)
{
    int count = 0;
    // The count runs inside the adapter's write job, so the party lookup and the entry count see
    // the same state.
    const Status read = adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findParty(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound();
        const Result<int> entries = safety::countCustomerEntries(tx, organisationId, id);
        if (!entries)
            return entries.error();
        count = *entries;
        return {};
    });
    if (!read)
        return read.error();
    return count;
}

Status deleteCustomer(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& id,
                      bool withDocuments, bool forGood)
{
    const QString& organisationId = author.businessId;
    // The context carries no group id of its own.
    const safety::TrashContext context{author, forGood};
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = findParty(tx, organisationId, id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound();

        // Without documents, deletion is refused when the deletion rules find something still
        // linked; the refusal carries the rule's message and the customer id.
        if (!withDocuments) {
            const safety::RefusalCheck check = safety::checkCustomerDeletion(tx, organisationId, id);
            if (!check)
                return check.error();
            if (*check)
                return Error::refused((*check)->message, QStringLiteral("customer"), id);
            // The trash copy is taken before the DELETE so it reads the row as stored; an empty
            // answer (too large with forGood) still lets the row go.
            const auto trashed = safety::moveToTrash(tx, safety::TrashKind::Customer, id, context);
            if (!trashed)
                return trashed.error();
            // The delete is scoped to the business, the same as the lookup above.
            const auto deleted = tx.execute(
                QStringLiteral("DELETE FROM customers WHERE id = ? AND user_id = ?"), {id, organisationId});
            return deleted ? Status() : Status(deleted.error());
        }

        // The items whose stock counted the lines about to go.
        const auto items = tx.getAll(
            QStringLiteral("SELECT item_id FROM sale_invoice_items WHERE invoice_id IN "
                           "(SELECT id FROM sale_invoices WHERE customer_id = ? AND user_id = ?) UNION "
                           "SELECT item_id FROM purchase_invoice_items WHERE invoice_id IN "
                           "(SELECT id FROM purchase_invoices WHERE customer_id = ? AND user_id = ?) UNION "
                           "SELECT item_id FROM credit_note_items WHERE credit_note_id IN "
                           "(SELECT id FROM credit_notes WHERE customer_id = ? AND user_id = ?) UNION "
                           "SELECT item_id FROM purchase_return_items WHERE return_id IN "
                           "(SELECT id FROM purchase_returns WHERE customer_id = ? AND user_id = ?)"),
            {id, organisationId, id, organisationId, id, organisationId, id, organisationId});
        if (!items)
            return items.error();
        // Item ids are read before the cascade runs; UNION already drops duplicates across the
        // four line tables.
        QStringList itemIds;
        for (const host::Row& row : *items)
            itemIds << row.value(u"item_id").toString();

        // Stock is recomputed only after this step succeeds, for the items collected above; any
        // error returned here makes the write job fail.
        const Result<QString> group = safety::trashCustomerWithEntries(tx, id, context);
        if (!group)
            return group.error();
        return recomputeStockAfterPartyDeletion(tx, organisationId, itemIds);
    });
}

} // namespace core::sales

/*
 * Checks the fields a person enters for a trading party and lays a partial edit over stored
 * fields; running applyChanges first lets an edit be validated as the whole party it would
 * produce. Messages come from translation keys, tooLong naming the field and its limit, and
 * validation stops at the first problem.
 */
#include "party.h"

#include "core/i18n/catalog.h"

#include <QRegularExpression>
#include <cmath>

namespace core::sales {

namespace {

Error invalid(const char* key, const i18n::Values& values = {})
{
    return Error::invalid(i18n::text(QLatin1String(key), values));
}

Error tooLong(const char* fieldKey, int max)
{
    return invalid("customers:form.errors.tooLong",
                   {{QStringLiteral("field"), i18n::text(QLatin1String(fieldKey))},
                    {QStringLiteral("max"), QString::number(max)}});
}

} // namespace

const QStringList& partyTypes()
{
    static const QStringList types = {QStringLiteral("customer"), QStringLiteral("supplier"),
                                      QStringLiteral("both")};
    return types;
}

bool isEmailAddress(const QString& text)
{
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return email.match(text).hasMatch();
}

Status validateParty(const PartyFields& fields)
{
    const QString name = fields.name.trimmed();
    if (name.isEmpty())
        return invalid("customers:form.errors.nameRequired");
    // Length is measured on the trimmed name, so surrounding blanks neither count toward 100 nor
    // satisfy the required check.
    if (name.size() > 100)
        return tooLong("customers:form.name", 100);
    if (!partyTypes().contains(fields.type))
        return invalid("customers:form.errors.typeInvalid");
    // Blank or whitespace-only e-mail is allowed; anything else must match after trimming.
    if (!fields.email.trimmed().isEmpty() && !isEmailAddress(fields.email.trimmed()))
        return invalid("customers:form.errors.invalidEmail");
    // Holds references to the fields, so nothing is copied; limits compare trimmed lengths, so a
    // 10-character ZIP code with trailing spaces passes.
    const struct
    {
        const QString& value;
        const char* field;
        int max;
    } limits[] = {
        {fields.taxId, "customers:form.taxId", 50},     {fields.address, "customers:form.address", 500},
        {fields.city, "customers:form.city", 50},       {fields.state, "customers:form.state", 50},
        {fields.zipCode, "customers:form.zipCode", 10}, {fields.notes, "customers:form.notes", 500}};
    for (const auto& limit : limits) {
        if (limit.value.trimmed().size() > limit.max)
            return tooLong(limit.field, limit.max);
    }
    // isfinite rejects NaN and infinity, which `< 0` alone would let through because NaN compares
    // false.
    if (fields.creditLimit && (!std::isfinite(*fields.creditLimit) || *fields.creditLimit < 0))
        return invalid("customers:form.errors.creditLimit");
    if (fields.creditDays && (*fields.creditDays < 0 || *fields.creditDays > 365))
        return invalid("customers:form.errors.creditDays");
    // Accepts 0 here; 0 to 120 inclusive passes.
    if (fields.minShelfLifeMonths && (*fields.minShelfLifeMonths < 0 || *fields.minShelfLifeMonths > 120))
        return invalid("customers:form.errors.shelfLife");
    return {};
}

PartyFields applyChanges(PartyFields stored, const PartyChanges& changes)
{
    // A present change replaces the field even when it is an empty string, so an edit can clear
    // text; absent changes keep the stored value.
    auto take = [](QString& field, const std::optional<QString>& change) {
        if (change)
            field = *change;
    };
    take(stored.name, changes.name);
    take(stored.type, changes.type);
    take(stored.phone, changes.phone);
    take(stored.email, changes.email);
    take(stored.taxId, changes.taxId);
    take(stored.address, changes.address);
    take(stored.city, changes.city);
    take(stored.state, changes.state);
    take(stored.zipCode, changes.zipCode);
    take(stored.notes, changes.notes);
    // The outer optional marks the change as present; its inner value, possibly nullopt, is
    // assigned as is, so present-with-none clears the limit.
    if (changes.creditLimit)
        stored.creditLimit = *changes.creditLimit;
    if (changes.creditDays)
        stored.creditDays = *changes.creditDays;
    if (changes.minShelfLifeMonths)
        stored.minShelfLifeMonths = *changes.minShelfLifeMonths;
    return stored;
}

} // namespace core::sales

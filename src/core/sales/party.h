#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace core::sales {

// The kinds of trading party. Sales take parties of type customer or both, purchases supplier or both.
// Stored as "customer", "supplier", "both".
const QStringList& partyTypes();

// The fields of a party the person fills in. Money fields and whole numbers are optional: not given means
// "no value" (NULL).
struct PartyFields
{
    QString name;
    QString type = QStringLiteral("customer");
    QString phone = {};
    QString email = {};
    QString taxId = {};
    QString address = {};
    QString city = {};
    QString state = {};
    QString zipCode = {};
    std::optional<double> creditLimit = std::nullopt;     // 0 or more; 0 and none both mean no limit
    std::optional<int> creditDays = std::nullopt;         // 0 to 365
    std::optional<int> minShelfLifeMonths = std::nullopt; // 1 to 120; 0 is stored as none
    QString notes = {};
};

// A new party: its fields and the balance it stands at (positive: to receive, negative: to pay).
struct NewParty
{
    PartyFields fields;
    std::optional<double> openingBalance = std::nullopt; // none is 0
};

// What an edit changes: only the fields present. Balances are never among them.
struct PartyChanges
{
    std::optional<QString> name, type, phone, email, taxId, address, city, state, zipCode, notes;
    std::optional<std::optional<double>> creditLimit; // present with none: clear the limit
    std::optional<std::optional<int>> creditDays;
    std::optional<std::optional<int>> minShelfLifeMonths;
};

// Checks a party's fields and answers Invalid with the first problem's message: a name of 1 to 100
// characters ("Customer name is required"), a known type, an e-mail address or nothing ("Invalid email"),
// tax id up to 50, address up to 500, city and state up to 50, ZIP code up to 10, notes up to 500
// characters, a credit limit of 0 or more, credit days 0 to 365, shelf life 0 to 120 months ("Enter whole
// months from 1 to 120, or leave empty.").
Status validateParty(const PartyFields& fields);

// The fields of `changes` laid over the stored ones, for validation.
PartyFields applyChanges(PartyFields stored, const PartyChanges& changes);

// Whether the text is an e-mail address: something, "@", a domain with a dot, no blanks.
bool isEmailAddress(const QString& text);

} // namespace core::sales

#pragma once

#include "core/data/adapter.h"
#include "core/data/sql_query.h"
#include "core/identity/author_stamp.h"
#include "core/result.h"
#include "core/safety/delete_with_trash.h"

#include <QList>
#include <QString>
#include <optional>

namespace core::settings {

// A tax rate offered on documents: a percentage from 0 to 100. At most one rate of a business is the
// default, the one new lines start with.
struct TaxRate
{
    QString id;
    QString name;
    double rate = 0;
    QString type = QStringLiteral("percentage");
    std::optional<QString> description; // nothing when empty
    bool isDefault = false;             // is_default = 1
    bool isActive = true;               // is_active = 1

    friend bool operator==(const TaxRate&, const TaxRate&) = default;
};

// What createTaxRate() stores. A new rate is always active.
struct NewTaxRate
{
    QString name;
    double rate = 0;
    QString type = QStringLiteral("percentage"); // an empty type is stored as "percentage"
    std::optional<QString> description;
    bool isDefault = false;
};

// The fields updateTaxRate() changes; the others keep their stored values.
struct TaxRateChange
{
    std::optional<QString> name = {};
    std::optional<double> rate = {};
    std::optional<QString> type = {};
    std::optional<QString> description = {}; // an empty text clears it
    std::optional<bool> isDefault = {};
    std::optional<bool> isActive = {};
};

// The business's rates by rate ascending (then name), for a live query; taxRatesFromRows() reads them.
data::SqlQuery taxRatesQuery(const QString& ownerId);

// The rates in the rows of taxRatesQuery().
QList<TaxRate> taxRatesFromRows(const data::Rows& rows);

// Reads the business's rates once. Fails when the database fails.
Result<QList<TaxRate>> readTaxRates(data::Adapter& adapter, const QString& ownerId);

// The default rate among `rates`, if one is marked.
std::optional<TaxRate> defaultTaxRate(const QList<TaxRate>& rates);

// Ok for a finite number from 0 to 100; otherwise refused with "Tax rate must be between 0 and 100".
Status validateTaxRate(double rate);

// A rate as typed into the rate field: the number, clamped to 0..100; anything that is not a finite
// number (blank included) becomes 0.
double taxRateFromInput(const QString& typed);

// Adds a rate and returns its id. Making it the default first clears the default mark of every other
// rate of the business, in the same transaction. Refused by validateTaxRate() and, without a business,
// with the generic failure text; nothing is written then. Fails when the database fails.
Result<QString> createTaxRate(data::Adapter& adapter, const QString& ownerId, const NewTaxRate& rate);

// Changes the given fields of one rate of the business, in one transaction; making it the default clears
// the others first. Refused as createTaxRate() for a rate outside 0..100. A rate that does not exist
// (or belongs to another business) changes nothing and fails as not found. Fails when the database fails.
Status updateTaxRate(data::Adapter& adapter, const QString& ownerId, const QString& id,
                     const TaxRateChange& change);

// Deletes one rate of the author's business through the trash: in one write transaction, a trash entry of
// kind "tax_rate" keeps the rate for 30 days, then the row goes. Items and documents keep the percentages
// they carry. When the rate is too large for the trash, `ask` decides whether to delete it for good (see
// deleteWithTrash; "Nothing was deleted." when declined or when there is no one to ask). A rate that is
// not there, or belongs to another business, deletes nothing and fails as not found. Fails when the
// database fails, with nothing written.
Status deleteTaxRate(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& id,
                     const safety::AskDeleteForGood& ask = {});

} // namespace core::settings

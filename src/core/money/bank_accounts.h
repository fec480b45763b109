#pragma once

#include "core/data/sql_query.h"
#include "core/result.h"
#include "ledger_context.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::money {

// The account types, in the order the forms offer them: savings, checking (the default), credit, loan,
// other.
const QStringList& accountTypes();

// A new bank account.
struct AccountInput
{
    QString name;
    QString bankName;
    QString accountNumber;
    QString accountType = QStringLiteral("checking");
    double openingBalance = 0; // may be negative (credit cards, loans)
    QString notes = {};
};

// The fields an edit changes; the others stay as stored.
struct AccountChanges
{
    std::optional<QString> name;
    std::optional<QString> bankName;
    std::optional<QString> accountNumber;
    std::optional<QString> accountType;
    std::optional<double> openingBalance;
    std::optional<QString> notes;
};

// Account operations, each one write job scoped to the context's business. Validation failures are
// Invalid with the field's message: "Account name is required", "Bank name is required", the account
// number check's message (checkAccountNumber), an unknown type.

// Creates an active account whose current balance starts at its opening balance; answers its id.
Result<QString> createAccount(data::Adapter& adapter, const LedgerContext& context,
                              const AccountInput& input);

// Changes only the given fields. A new opening balance moves current_balance by the difference between the
// new and the old opening balance. A changed type or number is checked together with the other's stored
// value. NotFound for an account of another business.
Status updateAccount(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                     const AccountChanges& changes);

// Sets is_active. NotFound for an account of another business.
Status toggleAccountActive(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                           bool active);

// Deletes an unused account: one in use is refused with "{{name}} is used by {{uses}}. Deactivate it
// instead." (the deletion rules' check) and nothing changes. Otherwise the account and its bank rows go to
// the trash ("Bank account", `forGood` as in deleteWithTrash) and are deleted.
Status deleteAccount(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                     bool forGood = false);

// The business's accounts by name, at most 500, optionally only active ones, only one type, and only those
// whose name or bank name holds `search` by the search rule (i18n/search_fold.h) or whose account number
// holds it as typed.
data::SqlQuery accountsQuery(const QString& organisationId, bool activeOnly, const QString& accountType = {},
                             const QString& search = {});

// The business's bank entries by date DESC, created_at DESC, at most `limit` (200 by default), optionally
// of one account, one type and a date range (inclusive; empty for open).
struct BankEntryFilter
{
    QString accountId = {};
    QString type = {};
    QString from = {};
    QString to = {};
    int limit = 200;
};
data::SqlQuery bankEntriesQuery(const QString& organisationId, const BankEntryFilter& filter);

} // namespace core::money

/*
 * Creates, edits, activates and deletes bank accounts, and builds the SQL for listing accounts and
 * bank entries. Every write runs as one adapter.write job, and every statement also filters on
 * user_id equal to the context's organisation id, so an id from another business behaves as
 * missing. Account fields go through the local validate before anything is written. Money is
 * rounded to, or converted through, the business's minor unit, which is read inside the same write
 * job. The two query builders only assemble SQL text and parameters for the caller to run.
 */
#include "bank_accounts.h"

#include "account_number_check.h"
#include "bank_ledger.h"
#include "business_minor_unit.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/data/text_search.h"
#include "core/i18n/catalog.h"
#include "core/i18n/search_fold.h"
#include "core/safety/deletion_rules.h"
#include "core/safety/trash_writer.h"
#include "money.h"
#include "money_bound.h"

#include <cmath>

namespace core::money {

namespace {

QString text(const char* key)
{
    return i18n::text(QLatin1String(key));
}

// Answers the first failure in a fixed order: name, bank name, type, then account number. The
// number is checked only after the type is known to be one of accountTypes, because the number
// rule depends on the type. Names are tested trimmed, so a name of only spaces counts as empty.
Status validate(const QString& name, const QString& bankName, const QString& type, const QString& number)
{
    if (name.trimmed().isEmpty())
        return Error::invalid(text("cashbank:accounts.form.nameRequired"));
    if (bankName.trimmed().isEmpty())
        return Error::invalid(text("cashbank:accounts.form.bankNameRequired"));
    if (!accountTypes().contains(type))
        return Error::invalid(text("cashbank:accounts.form.typeInvalid"));
    const QString problem = checkAccountNumber(type, number);
    if (!problem.isEmpty())
        return Error::invalid(i18n::text(problem));
    return {};
}

// Folds a statement result into a Status, dropping any returned rows; an error passes through
// unchanged.
Status checked(const Result<host::Rows>& result)
{
    return result ? Status() : Status(result.error());
}

Status notFound()
{
    return Error::notFound(text("cashbank:errors.accountNotFound"));
}

} // namespace

// A function-local static, so the list is built once and the returned reference stays valid for
// the program's life.
const QStringList& accountTypes()
{
    static const QStringList types = {QStringLiteral("savings"), QStringLiteral("checking"),
                                      QStringLiteral("credit"), QStringLiteral("loan"),
                                      QStringLiteral("other")};
    return types;
}

// The field and opening balance checks need no database, so they run before the write job is
// opened.
Result<QString> createAccount(data::Adapter& adapter, const LedgerContext& context, const AccountInput& input)
{
    const Status valid = validate(input.name, input.bankName, input.accountType, input.accountNumber);
    if (!valid)
        return valid.error();
    // A non-finite opening balance gets its own message before the bound check is reached.
    if (!std::isfinite(input.openingBalance))
        return Error::invalid(text("cashbank:accounts.form.openingInvalid"));
    if (!withinMoneyBound(input.openingBalance))
        return amountTooLargeError();
    // The id is made before the write so it can be answered once the job has succeeded.
    const QString id = data::newRecordId();
    const QString now = Clock::timestamp();
    const Status written = adapter.write([&](data::Executor& tx) -> Status {
        const Result<MinorUnit> unit = businessMinorUnit(tx, context.organisationId());
        if (!unit)
            return unit.error();
        // A new account has no entries yet, so the rounded opening balance is stored as both
        // opening_balance and current_balance; empty notes are stored as NULL.
        const double opening = roundMoney(input.openingBalance, *unit);
        return checked(tx.execute(
            QStringLiteral(
                "INSERT INTO bank_accounts (id, user_id, name, bank_name, account_number, account_type, "
                "opening_balance, current_balance, is_active, notes, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
            {id, context.organisationId(), i18n::nfc(input.name.trimmed()),
             i18n::nfc(input.bankName.trimmed()), i18n::nfc(input.accountNumber.trimmed()), input.accountType,
             opening, opening, input.notes.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(input.notes),
             now, now}));
    });
    if (!written)
        return written.error();
    return id;
}

Status updateAccount(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                     const AccountChanges& changes)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored = tx.get(QStringLiteral("SELECT * FROM bank_accounts WHERE id = ? AND user_id = ?"),
                                   {id, organisationId});
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound();
        const host::Row& row = **stored;
        // Each field is validated as its change if given, else as stored, so changing only the
        // type re-checks the stored number against the new type's rule.
        const Status valid =
            validate(changes.name.value_or(row.value(u"name").toString()),
                     changes.bankName.value_or(row.value(u"bank_name").toString()),
                     changes.accountType.value_or(row.value(u"account_type").toString()),
                     changes.accountNumber.value_or(row.value(u"account_number").toString()));
        if (!valid)
            return valid;

        QStringList sets;
        QJsonArray params;
        // Appends a column clause and its parameter together, so the order of the "?" marks in
        // sets always matches params.
        auto set = [&](const char* column, const QJsonValue& value) {
            sets << QLatin1String(column) + QStringLiteral(" = ?");
            params.append(value);
        };
        if (changes.name)
            set("name", i18n::nfc(changes.name->trimmed()));
        if (changes.bankName)
            set("bank_name", i18n::nfc(changes.bankName->trimmed()));
        if (changes.accountNumber)
            set("account_number", i18n::nfc(changes.accountNumber->trimmed()));
        if (changes.accountType)
            set("account_type", *changes.accountType);
        if (changes.notes)
            set("notes",
                changes.notes->isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(*changes.notes));
        // The current balance moves by the difference in minor units rather than in doubles. With
        // a two-decimal unit, an opening of 100.00, a current balance of 250.00 and a new opening
        // of 80.00 give 10000, 25000 and 8000, so current becomes 25000 + 8000 - 10000 = 23000,
        // stored as 230.00.
        if (changes.openingBalance) {
            if (!std::isfinite(*changes.openingBalance))
                return Error::invalid(text("cashbank:accounts.form.openingInvalid"));
            if (!withinMoneyBound(*changes.openingBalance))
                return amountTooLargeError();
            const Result<MinorUnit> unit = businessMinorUnit(tx, context.organisationId());
            if (!unit)
                return unit.error();
            // The stored balance is bound-checked before conversion so toMinor only sees values
            // within the money bound.
            const double currentBalance = row.value(u"current_balance").toDouble();
            if (!withinMoneyBound(currentBalance))
                return amountTooLargeError();
            const std::int64_t oldOpening = toMinor(row.value(u"opening_balance").toDouble(), *unit);
            const std::int64_t newOpening = toMinor(*changes.openingBalance, *unit);
            const std::int64_t current = toMinor(currentBalance, *unit);
            set("opening_balance", fromMinor(newOpening, *unit));
            set("current_balance", fromMinor(current + newOpening - oldOpening, *unit));
        }
        set("updated_at", Clock::timestamp());
        // The WHERE parameters go last because their "?" marks follow all the SET marks;
        // updated_at is always set, so sets is never empty and the UPDATE stays well formed.
        params.append(id);
        params.append(organisationId);
        return checked(tx.execute(QStringLiteral("UPDATE bank_accounts SET ") +
                                      sets.join(QStringLiteral(", ")) +
                                      QStringLiteral(" WHERE id = ? AND user_id = ?"),
                                  params));
    });
}

Status toggleAccountActive(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                           bool active)
{
    return adapter.write([&](data::Executor& tx) -> Status {
        // RETURNING id yields no rows when nothing matched, which is how a missing account or one
        // of another business becomes NotFound in a single statement.
        const auto updated =
            tx.execute(QStringLiteral("UPDATE bank_accounts SET is_active = ?, updated_at = ? "
                                      "WHERE id = ? AND user_id = ? RETURNING id"),
                       {active ? 1 : 0, Clock::timestamp(), id, context.organisationId()});
        if (!updated)
            return updated.error();
        return updated->isEmpty() ? notFound() : Status();
    });
}

// The steps run in order: existence, the in-use refusal, the trash copy, then deletion. The trash
// entry is written while the rows still exist. Bank rows are deleted directly rather than through
// removeBankRows, since no balance needs restoring on an account that is itself removed.
Status deleteAccount(data::Adapter& adapter, const LedgerContext& context, const QString& id, bool forGood)
{
    const QString& organisationId = context.organisationId();
    return adapter.write([&](data::Executor& tx) -> Status {
        const auto stored =
            tx.get(QStringLiteral("SELECT id FROM bank_accounts WHERE id = ? AND user_id = ?"),
                   {id, organisationId});
        if (!stored)
            return stored.error();
        if (!*stored)
            return notFound();
        const safety::RefusalCheck check = safety::checkBankAccountDeletion(tx, organisationId, id);
        if (!check)
            return check.error();
        // A present refusal means the account is in use; its message is answered and nothing has
        // been written yet.
        if (*check)
            return Error::refused((*check)->message, QStringLiteral("bank_account"), id);
        const auto trashed =
            safety::moveToTrash(tx, safety::TrashKind::BankAccount, id, {context.author, forGood});
        if (!trashed)
            return trashed.error();
        const Status rows = checked(
            tx.execute(QStringLiteral("DELETE FROM bank_transactions WHERE account_id = ? AND user_id = ?"),
                       {id, organisationId}));
        if (!rows)
            return rows;
        return checked(tx.execute(QStringLiteral("DELETE FROM bank_accounts WHERE id = ? AND user_id = ?"),
                                  {id, organisationId}));
    });
}

// Each filter is appended only when given, with its parameter pushed in the same order as its "?"
// mark.
data::SqlQuery accountsQuery(const QString& organisationId, bool activeOnly, const QString& accountType,
                             const QString& search)
{
    QString sql = QStringLiteral("SELECT * FROM bank_accounts WHERE user_id = ?");
    QJsonArray params{organisationId};
    if (activeOnly)
        sql += QStringLiteral(" AND is_active = 1");
    if (!accountType.isEmpty()) {
        sql += QStringLiteral(" AND account_type = ?");
        params.append(accountType);
    }
    // Name and bank name by the search rule; the account number as typed (trimmed, in NFC, control
    // characters dropped), case and all.
    if (const data::SqlCondition folded =
            data::containsAny({QStringLiteral("name"), QStringLiteral("bank_name")}, search);
        !folded.sql.isEmpty()) {
        // The typed form for the account number is normalised to NFC, stripped of control
        // characters and trimmed, but not case-folded, and instr in SQLite is case sensitive.
        QString typed = i18n::nfc(search);
        typed.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        typed = typed.trimmed();
        // COALESCE makes a NULL account number an empty string, so instr gives 0 instead of NULL.
        // The folded parameters are pushed before typed to match the order of the marks.
        sql += QStringLiteral(" AND (") + folded.sql +
               QStringLiteral(" OR instr(COALESCE(account_number, ''), ?) > 0)");
        for (const QJsonValue& value : folded.params)
            params.append(value);
        params << typed;
    }
    // Ordering on id after name keeps accounts with equal names in a stable order.
    sql += QStringLiteral(" ORDER BY name, id LIMIT 500");
    return {sql, params};
}

data::SqlQuery bankEntriesQuery(const QString& organisationId, const BankEntryFilter& filter)
{
    QString sql = QStringLiteral("SELECT * FROM bank_transactions WHERE user_id = ?");
    QJsonArray params{organisationId};
    // Skips a filter whose value is empty, so an empty from or to leaves that end of the date
    // range open.
    auto add = [&](const char* condition, const QString& value) {
        if (value.isEmpty())
            return;
        sql += QLatin1String(condition);
        params.append(value);
    };
    add(" AND account_id = ?", filter.accountId);
    add(" AND type = ?", filter.type);
    add(" AND date >= ?", filter.from);
    add(" AND date <= ?", filter.to);
    // The limit is inlined as a number rather than bound, and qMax clamps a negative limit to
    // LIMIT 0, which gives no rows.
    sql += QStringLiteral(" ORDER BY date DESC, created_at DESC, id LIMIT ") +
           QString::number(qMax(0, filter.limit));
    return {sql, params};
}

} // namespace core::money

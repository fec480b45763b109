/*
 * Branch rows of a business live in the branches table, with user_id holding the organisation id.
 * Codes go through normalizeCode and then isValidCode before any write, so codes written here are
 * upper case and follow the rule. create also inserts the main branch row, whose id equals the
 * organisation id and whose code is MAIN; list tells that row apart by the equality and puts it
 * first. Rows with archived_at set are left out of list and cannot be renamed.
 */
#include "branches.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"

#include <QRegularExpression>
#include <QUuid>

namespace core::identity::branches {

namespace {

// The code rule's message, looked up in the catalog each time it is needed.
Error codeRuleError()
{
    return Error{i18n::text(QStringLiteral("settings:team.branches.codeRule"))};
}

// Turns a statement result into a Status that keeps only the error; any returned rows are dropped.
Status checked(const Result<host::Rows>& rows)
{
    return rows ? Status() : Status(rows.error());
}

} // namespace

QString normalizeCode(const QString& typed)
{
    return typed.trimmed().toUpper();
}

bool isValidCode(const QString& code)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{1,6}$"));
    return pattern.match(code).hasMatch();
}

Result<QList<Branch>> list(data::Adapter& adapter, const QString& organisationId)
{
    // is_main is worked out for each row, so the main branch sorts first. COLLATE NOCASE orders
    // the rest without regard to case, and the plain name then breaks ties between names that
    // differ only in case.
    Result<host::Rows> rows = adapter.getAll(
        QStringLiteral("SELECT id, name, code, id = user_id AS is_main FROM branches "
                       "WHERE user_id = ? AND archived_at IS NULL ORDER BY is_main DESC, name COLLATE NOCASE, name"),
        {organisationId});
    if (!rows)
        return rows.error();
    QList<Branch> all;
    for (const host::Row& row : *rows) {
        all.append(Branch{row.value(u"id").toString(), row.value(u"name").toString(), row.value(u"code").toString(),
                          row.value(u"is_main").toInt() == 1});
    }
    return all;
}

Result<Branch> create(data::Adapter& adapter, const QString& organisationId, const QString& name,
                      const QString& code)
{
    const QString normalized = normalizeCode(code);
    if (!isValidCode(normalized))
        return codeRuleError();
    // The branch is built before the write, so the value returned carries exactly the id, trimmed
    // name and code that were stored.
    const Branch branch{QUuid::createUuid().toString(QUuid::WithoutBraces), name.trimmed(), normalized, false};
    const QString now = Clock::timestamp();
    const Status written = adapter.write([&](data::Executor& db) {
        // The main branch is the business itself; it gets its row with the first other branch so that the
        // lists and the selector can offer it.
        Status main = checked(db.execute(
            QStringLiteral("INSERT OR IGNORE INTO branches (id, user_id, name, code, created_at, updated_at) "
                           "VALUES (?, ?, ?, 'MAIN', ?, ?)"),
            {organisationId, organisationId, i18n::text(QStringLiteral("settings:team.branches.mainName")), now,
             now}));
        // If the main row fails, the write stops before the new branch is inserted.
        if (!main)
            return main;
        return checked(db.execute(QStringLiteral("INSERT INTO branches (id, user_id, name, code, created_at, "
                                                 "updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                                  {branch.id, organisationId, branch.name, branch.code, now, now}));
    });
    if (!written)
        return written.error();
    return branch;
}

Status rename(data::Adapter& adapter, const QString& organisationId, const QString& id, const QString& name,
              const QString& code)
{
    const QString normalized = normalizeCode(code);
    if (!isValidCode(normalized))
        return codeRuleError();
    return adapter.write([&](data::Executor& db) -> Status {
        // RETURNING id gives one row for each branch changed, so an empty result tells "no
        // matching branch" apart from a failed statement.
        const Result<host::Rows> renamed = db.execute(
            QStringLiteral("UPDATE branches SET name = ?, code = ?, updated_at = ? WHERE id = ? AND user_id = ? "
                           "AND archived_at IS NULL RETURNING id"),
            {name.trimmed(), normalized, Clock::timestamp(), id, organisationId});
        if (!renamed)
            return renamed.error();
        if (renamed->isEmpty())
            return Error::notFound(i18n::text(QStringLiteral("settings:team.branches.notFound")));
        return {};
    });
}

} // namespace core::identity::branches

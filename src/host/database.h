#pragma once

#include "result_row.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

namespace host {

// What one call of the database service answers: the rows, or the error text of the first failing
// statement (the engine's own message, or the reason the file could not be opened).
struct QueryOutcome
{
    Rows rows;
    QString error;
    bool failed = false;

    bool ok() const { return !failed; }
    static QueryOutcome failure(QString message) { return {{}, std::move(message), true}; }
};

// What a named host command answers: one JSON value, or an error text.
struct CommandOutcome
{
    QJsonValue value;
    QString error;
    bool failed = false;

    bool ok() const { return !failed; }
};

// The one SQLite connection of the process, the only way the application reads and writes korvane.db.
//
// Opening: nothing happens until the first query(). That call resolves the folder, creates it with any
// missing parents, and opens (creating if absent) the database file with WAL journaling, foreign keys
// on, a 5-second busy timeout and synchronous=FULL. A failed open answers its reason and leaves the
// service unopened, so the next call tries again. Once open, the connection lives until the object is
// destroyed; rebuilding the interface does not touch it, and an SQL error leaves it open and usable.
//
// Binding, by JSON type: null (and undefined) as NULL; every number as REAL (5 is bound as 5.0); a string
// as TEXT; true and false as the TEXT "true" and "false"; arrays and objects as their compact JSON text.
// So callers pass booleans as 1 or 0 and structured values as JSON text themselves.
//
// Placeholders: anonymous "?" take the values in order, numbered on across all statements of one text
// (an INSERT with two "?" followed by an UPDATE with one gives the third value to the UPDATE). "?N" and
// "$N" take value number N. A placeholder without a value stays NULL; extra values are ignored. Named
// placeholders (":name", "@name", "$name") fail the call with an error naming the placeholder.
//
// Results: each row keyed by column name in column order. INTEGER gives an integer, REAL a number (NaN and
// infinities become null), TEXT a string (text that is not valid UTF-8 becomes null), BLOB an array of
// byte values, NULL null. A repeated column name keeps its first position and takes the last value.
// Rows of all statements of a multi-statement text come back in one list, in execution order.
//
// Execution: the statements of a text run in order; the first failure stops the text and is answered
// (statements before it have taken effect; transactions are the caller's business). A text without a
// semicolon is prepared once and reused from a statement cache.
//
// Thread safety: any thread may call; one lock, served in arrival order, is held while the file is
// opened and for the whole execution of each text, so every call is atomic with respect to the others.
class Database
{
public:
    // Gives the folder that holds the database file, or an empty string and the reason in *error.
    using FolderResolver = std::function<QString(QString* error)>;

    // The default resolver is the per-user data folder (host::dataDirectory()).
    explicit Database(FolderResolver folder = {}, QString fileName = QStringLiteral("korvane.db"));
    ~Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QueryOutcome query(const QString& sql, const QJsonArray& params = {});

    // The command form, offline_db_query: arguments {"sql": text, "params": array}, answer a JSON array
    // of row objects. A missing or mistyped argument is refused with an error naming it and the command,
    // and the connection is not touched.
    CommandOutcome offlineDbQuery(const QJsonObject& arguments);

    bool isOpen() const;

    // The full path of the database file once open; empty before.
    QString filePath() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace host

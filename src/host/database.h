#pragma once

#include "result_row.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

namespace host {

class BoundValues;

// What one call of the database service answers: the rows, or the error text of the first failing
// statement (the engine's own message, or the reason the file could not be opened).
struct QueryOutcome
{
    Rows rows;
    QString error;
    bool failed = false;
    bool readOnly = true; // no statement that ran could change the file (SQLite's own judgement)

    bool ok() const { return !failed; }
    static QueryOutcome failure(QString message) { return {{}, std::move(message), true, true}; }
};

// What a named host command answers: one JSON value, or an error text.
struct CommandOutcome
{
    QJsonValue value;
    QString error;
    bool failed = false;

    bool ok() const { return !failed; }
};

// The database file korvane.db, the only way the application reads and writes it.
//
// Connections: one writer connection, and a small pool of read-only connections to the same file. Write
// ahead logging lets readers see the last committed state while a write runs, so a read never waits
// behind a write and never sees a write that has not committed.
//
// Opening: nothing happens until the first query(). That call resolves the folder, creates it with any
// missing parents, and opens (creating if absent) the database file with WAL journaling, foreign keys
// on, a 5-second busy timeout and synchronous=FULL (a committed write survives a power cut). Every
// connection, read or write, knows the SQL function search_fold(text) that searches compare by
// (text_fold.h). A failed open answers its reason and leaves the service unopened, so the next call tries
// again. Once open, the connections live until the object is destroyed; rebuilding the interface does not
// touch them, and an SQL error leaves them open and usable.
//
// The write turn: every write to the file, from any thread and any Database object of this process over
// the same file, takes the file's one write turn, served in arrival order (WriteTurn). A thread holding
// the turn runs every statement, reads included, on the writer connection, so it sees its own
// uncommitted changes. Any other thread's statement runs on a read connection when SQLite judges it
// read-only (sqlite3_stmt_readonly) and is not transaction control or a PRAGMA; otherwise it takes the
// turn for that one call. A text of several statements always takes the turn.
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
// Rows of all statements of a multi-statement text come back in one list, in execution order. Column
// names are read at every run, so a cached statement never answers stale names after a schema change.
//
// Execution: the statements of a text run in order; the first failure stops the text and is answered
// (statements before it have taken effect; transactions are the caller's business). A text without a
// semicolon is prepared once per connection and reused from a statement cache.
//
// Thread safety: any thread may call; each connection is used by one thread at a time.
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
    // The same with compact values (bulk writes); texts are bound without a copy.
    QueryOutcome queryCompact(const QString& sql, const BoundValues& values);

    // Holds the file's write turn for its lifetime: waits, in arrival order, until every earlier holder
    // in the process has let go. Re-entrant: a thread that already holds the turn holds it once more.
    // Opens the file first; when that fails, nothing is held and error() says why.
    class WriteTurn
    {
    public:
        explicit WriteTurn(Database& database);
        ~WriteTurn();
        WriteTurn(const WriteTurn&) = delete;
        WriteTurn& operator=(const WriteTurn&) = delete;

        bool ok() const { return m_error.isEmpty(); }
        const QString& error() const { return m_error; }

    private:
        void* m_turn = nullptr;
        QString m_error;
    };

    // Whether the calling thread holds this file's write turn.
    bool holdsWriteTurn() const;

    // How many are waiting for the write turn now, not counting its holder (for diagnostics and tests).
    int writersWaiting() const;

    // How many times the write-ahead log has been copied back into the file in the background (for
    // diagnostics and tests). A commit never waits for that copy; see WalCheckpointer.
    int checkpointPasses() const;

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

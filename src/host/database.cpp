/*
 * Runs SQL against one SQLite file, opened on first use in the folder a resolver names (by default
 * the data folder). One writer connection takes every write, every transaction-control statement
 * and every multi-statement text. Writes are serialised by a write turn (a FifoLock) that every
 * Database over the same file in this process shares. Up to four read-only connections run single
 * read statements side by side. Each connection caches prepared statements with their parameter
 * plans, binds values from a JSON array or from BoundValues, and collects rows whose text columns
 * go through a per-column reuse cache. A thread that holds a WriteTurn sends every query to the
 * writer until it lets go.
 */
#include "database.h"

#include "bound_values.h"
#include "data_dir.h"
#include "fifo_lock.h"
#include "sql_parameters.h"
#include "text_fold.h"
#include "utf8.h"
#include "wal_checkpointer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <variant>

Q_LOGGING_CATEGORY(lcDatabase, "korvane.host.database")

namespace host {

namespace {

// The engine waits up to this many milliseconds for a lock on the file before a statement fails
// with a busy error.
constexpr int kBusyTimeoutMs = 5000;
// This is a per-connection limit. When a new statement is prepared while the cache is full,
// evictOldest finalizes the least recently used statement first.
constexpr qsizetype kStatementCacheSize = 256;

// The parameter plan is computed once, when the statement is prepared. lastUse is a stamp from the
// connection's useCounter and orders entries for eviction.
struct CachedStatement
{
    sqlite3_stmt* statement = nullptr;
    ParameterPlan plan;
    quint64 lastUse = 0;
};

QString engineError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString defaultFolder(QString* error)
{
    const QString folder = dataDirectory();
    if (folder.isEmpty() && error)
        *error = QStringLiteral("The application data folder could not be determined");
    return folder;
}

// Booleans are bound as the texts "true" and "false", not as 0 or 1. Arrays and objects are bound
// as compact JSON text. SQLITE_TRANSIENT makes the engine copy, because the local UTF-8 buffer
// dies when this function returns.
int bindValue(sqlite3_stmt* statement, int index, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return sqlite3_bind_null(statement, index);
    case QJsonValue::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? sqlite3_bind_text(statement, index, "true", 4, SQLITE_STATIC)
                              : sqlite3_bind_text(statement, index, "false", 5, SQLITE_STATIC);
    case QJsonValue::String: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case QJsonValue::Array:
    case QJsonValue::Object: {
        const QByteArray text = value.isArray()
                                    ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                    : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        return sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
    return sqlite3_bind_null(statement, index);
}

// What a statement's placeholders are bound from: a JSON array, or compact values for bulk writes.
class ParamSource
{
public:
    virtual ~ParamSource() = default;
    virtual qsizetype size() const = 0;
    virtual int bind(sqlite3_stmt* statement, int index, qsizetype valueIndex) const = 0;
};

// Holds only a reference to the array, so it must not outlive the query call that builds it.
class JsonParams final : public ParamSource
{
public:
    explicit JsonParams(const QJsonArray& values) : m_values(values) {}
    qsizetype size() const override { return m_values.size(); }
    int bind(sqlite3_stmt* statement, int index, qsizetype valueIndex) const override
    {
        return bindValue(statement, index, m_values.at(valueIndex));
    }

private:
    const QJsonArray& m_values;
};

// Texts are bound in place (SQLITE_STATIC): the values outlive the statement's run, after which the
// bindings are cleared.
class CompactParams final : public ParamSource
{
public:
    explicit CompactParams(const BoundValues& values) : m_values(values) {}
    qsizetype size() const override { return m_values.size(); }
    int bind(sqlite3_stmt* statement, int index, qsizetype valueIndex) const override
    {
        const BoundValues::Entry& entry = m_values.at(valueIndex);
        switch (entry.kind) {
        case BoundValues::Kind::Number:
            return sqlite3_bind_double(statement, index, entry.number);
        case BoundValues::Kind::Text: {
            const QByteArrayView text = m_values.text(entry);
            return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "",
                                       sqlite3_uint64(text.size()), SQLITE_STATIC, SQLITE_UTF8);
        }
        case BoundValues::Kind::Null:
            break;
        }
        return sqlite3_bind_null(statement, index);
    }

private:
    const BoundValues& m_values;
};

// One shared QVariant holding nullptr stands for SQL NULL, and also for non-finite floats and for
// text that is not valid UTF-8.
const QVariant& nullValue()
{
    static const QVariant null = QVariant::fromValue(nullptr);
    return null;
}

// The last text read from each column of one result, so that a value repeated down a column (the
// business id, a unit, a status) is decoded once and shared.
class TextReuse
{
public:
    void resize(int columns) { m_last.assign(std::size_t(columns), {}); }

    // Compares the new bytes with the last ones seen in this column before decoding. Example: a
    // unit column reading "kg" in a thousand rows is decoded once, and every row shares that one
    // QVariant. Invalid UTF-8 reads as null and drops the remembered value, so the next row is
    // decoded again.
    QVariant text(int column, const unsigned char* bytes, int size)
    {
        Last& last = m_last[std::size_t(column)];
        if (last.valid && last.bytes.size() == std::size_t(size) &&
            std::memcmp(last.bytes.data(), bytes, std::size_t(size)) == 0)
            return last.value;
        if (!isValidUtf8(bytes, std::size_t(size))) {
            last.valid = false;
            return nullValue();
        }
        last.bytes.assign(reinterpret_cast<const char*>(bytes), std::size_t(size));
        last.value = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(bytes), size));
        last.valid = true;
        return last.value;
    }

private:
    struct Last
    {
        std::string bytes;
        QVariant value;
        bool valid = false;
    };
    std::vector<Last> m_last;
};

// Integers come back as qlonglong, finite floats as double and blobs as QByteArray. Infinite or
// NaN floats and unknown types come back as null.
QVariant columnValue(sqlite3_stmt* statement, int column, TextReuse& reuse)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(statement, column);
        return std::isfinite(number) ? QVariant(number) : nullValue();
    }
    case SQLITE_TEXT: {
        const auto* bytes = sqlite3_column_text(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        if (!bytes)
            return nullValue();
        return reuse.text(column, bytes, size);
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    default:
        return nullValue();
    }
}

// One SQLite connection and its statement cache. Used by one thread at a time.
struct Connection
{
    sqlite3* db = nullptr;
    QHash<QString, CachedStatement> cache;
    quint64 useCounter = 0;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        for (CachedStatement& entry : cache)
            sqlite3_finalize(entry.statement);
        if (db)
            sqlite3_close_v2(db);
    }
};

// The write turns of the files this process has open, so that two services over one file share a turn.
std::mutex g_turnsMutex;
std::map<QString, std::weak_ptr<FifoLock>>& turnsByFile()
{
    static std::map<QString, std::weak_ptr<FifoLock>> turns;
    return turns;
}

// The map is keyed by canonical path, so two Database objects reaching one file through different
// paths share one turn. It holds weak pointers, so the lock is freed once the last Database over
// that file is gone. An expired slot is refilled on the next open.
std::shared_ptr<FifoLock> turnForFile(const QString& path)
{
    std::lock_guard guard(g_turnsMutex);
    std::weak_ptr<FifoLock>& slot = turnsByFile()[path];
    std::shared_ptr<FifoLock> turn = slot.lock();
    if (!turn) {
        turn = std::make_shared<FifoLock>();
        slot = turn;
    }
    return turn;
}

// The turns the calling thread holds, with how many times it holds each.
struct HeldTurn
{
    const FifoLock* turn;
    int depth;
};
// Per-thread record of held turns, which makes WriteTurn re-entrant: a nested WriteTurn on the
// same thread only raises depth, and only the outermost one unlocks.
thread_local std::vector<HeldTurn> t_heldTurns;

HeldTurn* heldTurn(const FifoLock* turn)
{
    for (HeldTurn& held : t_heldTurns) {
        if (held.turn == turn)
            return &held;
    }
    return nullptr;
}

// Statements that must run on the writer connection even when SQLite calls them read-only.
bool needsWriter(const QString& sql)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            "^\\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE|PRAGMA|VACUUM|ATTACH|DETACH|ANALYZE|"
            "REINDEX)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(sql).hasMatch();
}

// borrowReader blocks a fifth concurrent read until one of these connections is given back.
constexpr int kReadConnections = 4;

} // namespace

class Database::Private
{
public:
    FolderResolver folder;
    QString fileName;

    std::mutex openMutex; // guards the fields below until open, then they stay fixed
    QString path;
    std::atomic<bool> opened = false;
    std::shared_ptr<FifoLock> turn;
    Connection writer;
    std::unique_ptr<WalCheckpointer> checkpointer; // declared after the writer: stops before it closes

    std::mutex poolMutex;
    std::condition_variable poolFree;
    // readers owns every read connection for the Database's lifetime; idleReaders lists the ones
    // not lent out right now.
    std::vector<std::unique_ptr<Connection>> readers; // every read connection opened
    std::vector<Connection*> idleReaders;

    QString ensureOpen();
    QString openConnection(Connection& connection, bool readOnly) const;
    QueryOutcome query(Database& database, const QString& sql, const ParamSource& params);
    QString run(Connection& connection, sqlite3_stmt* statement, const ParameterPlan& plan,
                const ParamSource& params, int& anonymousUsed, QueryOutcome& outcome);
    QueryOutcome runCached(Connection& connection, const QString& sql, const ParamSource& params);
    QueryOutcome runText(Connection& connection, const QString& sql, const ParamSource& params);
    QueryOutcome runOnWriter(const QString& sql, const ParamSource& params);
    std::variant<QueryOutcome, Connection*> borrowReader();
    void giveBack(Connection* connection);
    static void evictOldest(Connection& connection);
    static CachedStatement* prepareCached(Connection& connection, const QString& sql, QString* error);
};

QString Database::Private::openConnection(Connection& connection, bool readOnly) const
{
    sqlite3* handle = nullptr;
    const int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)
                               : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    if (rc == SQLITE_OK && !readOnly) {
        rc = sqlite3_exec(handle, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;",
                          nullptr, nullptr, nullptr);
    }
    // Searches compare search_fold(column) with the typed text folded by the same code (text_fold.h), on
    // read and write connections alike.
    if (rc == SQLITE_OK)
        rc = registerTextFold(handle);
    // Sorts, groupings and materialised subqueries stay in memory instead of temporary files, and each
    // connection keeps a page cache large enough for a report over the whole business.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-16384;", nullptr, nullptr,
                          nullptr);
    if (rc != SQLITE_OK) {
        // The handle can be null when the engine could not even allocate it; the message then
        // comes from the result code alone.
        const QString message = handle ? engineError(handle) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        qCWarning(lcDatabase) << "could not open" << path << (readOnly ? "for reading:" : ":") << message;
        return message;
    }
    connection.db = handle;
    return {};
}

// This is double-checked opening. The release store below publishes path, turn, writer and
// checkpointer to every thread that later sees opened as true through the acquire load. A failure
// leaves opened false and path empty, so the next call tries again from the start.
QString Database::Private::ensureOpen()
{
    if (opened.load(std::memory_order_acquire))
        return {};
    std::lock_guard guard(openMutex);
    if (opened.load(std::memory_order_relaxed))
        return {};
    QString error;
    const QString dir = folder(&error);
    if (dir.isEmpty())
        return error.isEmpty() ? QStringLiteral("The database folder could not be determined") : error;
    if (!QDir().mkpath(dir))
        return QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(dir));
    path = QDir(dir).filePath(fileName);
    if (QString failed = openConnection(writer, false); !failed.isEmpty()) {
        path.clear();
        return failed;
    }
    checkpointer = std::make_unique<WalCheckpointer>(path);
    checkpointer->attach(writer.db);
    // The canonical path exists here because opening the writer has already created the file.
    turn = turnForFile(QFileInfo(path).canonicalFilePath());
    opened.store(true, std::memory_order_release);
    return {};
}

// Idle connections are reused last-in first-out. New ones open lazily, and while poolMutex is
// held, so other borrowers wait for that open. A connection that fails to open is not kept, so a
// later borrow tries again.
std::variant<QueryOutcome, Connection*> Database::Private::borrowReader()
{
    std::unique_lock guard(poolMutex);
    for (;;) {
        if (!idleReaders.empty()) {
            Connection* connection = idleReaders.back();
            idleReaders.pop_back();
            return connection;
        }
        if (int(readers.size()) < kReadConnections) {
            auto connection = std::make_unique<Connection>();
            if (QString failed = openConnection(*connection, true); !failed.isEmpty())
                return QueryOutcome::failure(failed);
            readers.push_back(std::move(connection));
            return readers.back().get();
        }
        poolFree.wait(guard);
    }
}

void Database::Private::giveBack(Connection* connection)
{
    {
        std::lock_guard guard(poolMutex);
        idleReaders.push_back(connection);
    }
    poolFree.notify_one();
}
// Binding index i follows SQLite's 1-based parameter numbering, so slot 0 of plan.sources is
// skipped. Anonymous placeholders continue across the statements of one text through
// anonymousUsed. Example: "INSERT … VALUES (?, ?); UPDATE … WHERE id = ?" with [a, b, c] binds a
// and b first, raises anonymousUsed to 2, then binds c. Numbered placeholders use the plan's index
// without this offset. Values beyond the placeholders are ignored.
QString Database::Private::run(Connection& connection, sqlite3_stmt* statement, const ParameterPlan& plan,
                               const ParamSource& params, int& anonymousUsed, QueryOutcome& outcome)
{
    if (!plan.error.isEmpty())
        return plan.error;

    const qsizetype valueCount = params.size();
    for (std::size_t i = 1; i < plan.sources.size(); ++i) {
        const ParameterPlan::Source& source = plan.sources[i];
        qsizetype valueIndex = -1;
        if (source.kind == ParameterPlan::Kind::Anonymous)
            valueIndex = anonymousUsed + source.index;
        else if (source.kind == ParameterPlan::Kind::Numbered)
            valueIndex = source.index;
        // A placeholder without a value stays NULL (bindings were cleared before).
        if (valueIndex >= 0 && valueIndex < valueCount) {
            const int rc = params.bind(statement, int(i), valueIndex);
            if (rc != SQLITE_OK)
                return engineError(connection.db);
        }
    }
    anonymousUsed += plan.anonymousCount;
    // A single statement that writes marks the whole outcome as not read-only, even when the rest
    // of the text only read.
    if (!sqlite3_stmt_readonly(statement))
        outcome.readOnly = false;

    // The shape is read after the first step: a statement prepared before a schema change is prepared
    // again by that step and may answer other columns than before.
    int columns = 0;
    std::shared_ptr<RowShape> shape;
    std::optional<RowCollector> collector;
    std::vector<int> slotOf; // result column -> position in the row
    TextReuse reuse;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return {};
        if (rc != SQLITE_ROW)
            return engineError(connection.db);
        // Columns with the same name share one slot, and the later column wins. Example: the
        // columns id, name, id give slotOf {0, 1, 0} and names [id, name], so the row's id is the
        // third column's value.
        if (!shape) {
            columns = sqlite3_column_count(statement);
            shape = std::make_shared<RowShape>();
            slotOf.resize(std::size_t(columns));
            for (int c = 0; c < columns; ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
                const qsizetype existing = shape->names.indexOf(name);
                if (existing >= 0) {
                    slotOf[std::size_t(c)] = int(existing);
                } else {
                    slotOf[std::size_t(c)] = int(shape->names.size());
                    shape->names.append(name);
                }
            }
            reuse.resize(columns);
            collector.emplace(shape);
        }
        QVariant* values = collector->addRow(outcome.rows);
        for (int c = 0; c < columns; ++c)
            values[slotOf[std::size_t(c)]] = columnValue(statement, c, reuse);
    }
}

// A linear scan over at most kStatementCacheSize entries. It runs only when a new statement has
// been prepared into a full cache.
void Database::Private::evictOldest(Connection& connection)
{
    auto oldest = connection.cache.begin();
    for (auto it = connection.cache.begin(); it != connection.cache.end(); ++it) {
        if (it->lastUse < oldest->lastUse)
            oldest = it;
    }
    sqlite3_finalize(oldest->statement);
    connection.cache.erase(oldest);
}

// Statements are keyed by their exact SQL text, so spacing or letter case that differs caches a
// second statement. Eviction happens only after a successful prepare, so a failing statement never
// pushes another out. It returns nullptr with the error left null when the text holds no
// statement; callers rely on that null to tell the two cases apart.
CachedStatement* Database::Private::prepareCached(Connection& connection, const QString& sql, QString* error)
{
    auto it = connection.cache.find(sql);
    if (it == connection.cache.end()) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(connection.db, text.constData(), int(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            *error = engineError(connection.db);
            return nullptr;
        }
        if (!statement)
            return nullptr; // only white space or a comment
        if (connection.cache.size() >= kStatementCacheSize)
            evictOldest(connection);
        it = connection.cache.insert(sql, CachedStatement{statement, planParameters(statement), 0});
    }
    it->lastUse = ++connection.useCounter;
    return &*it;
}

QueryOutcome Database::Private::runCached(Connection& connection, const QString& sql,
                                          const ParamSource& params)
{
    QString error;
    CachedStatement* cached = prepareCached(connection, sql, &error);
    if (!cached)
        return error.isNull() ? QueryOutcome{} : QueryOutcome::failure(error);

    QueryOutcome outcome;
    int anonymousUsed = 0;
    error = run(connection, cached->statement, cached->plan, params, anonymousUsed, outcome);
    // Reset and clearing the bindings happen on success and failure alike. The next use then
    // starts with every placeholder NULL, which run relies on for placeholders without a value.
    sqlite3_reset(cached->statement);
    sqlite3_clear_bindings(cached->statement);
    if (!error.isNull())
        return QueryOutcome::failure(error);
    return outcome;
}

// Each statement of the text is prepared, run and finalized in turn, without the cache. Rows of
// all statements are appended to one outcome. The first failure returns at once, and the
// statements before it keep their effects.
QueryOutcome Database::Private::runText(Connection& connection, const QString& sql, const ParamSource& params)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* const end = tail + text.size();
    QueryOutcome outcome;
    int anonymousUsed = 0;
    while (tail < end) {
        sqlite3_stmt* statement = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v3(connection.db, tail, int(end - tail), 0, &statement, &next) != SQLITE_OK)
            return QueryOutcome::failure(engineError(connection.db));
        tail = next;
        if (!statement)
            continue; // white space, a comment or an empty statement
        const QString error =
            run(connection, statement, planParameters(statement), params, anonymousUsed, outcome);
        sqlite3_finalize(statement);
        if (!error.isNull())
            return QueryOutcome::failure(error);
    }
    return outcome;
}

QueryOutcome Database::Private::runOnWriter(const QString& sql, const ParamSource& params)
{
    // Any ';', even one inside a quoted text, sends the SQL down the multi-statement path instead
    // of the cached one.
    if (!sql.contains(QLatin1Char(';')))
        return runCached(writer, sql, params);
    // A text of several statements outside any transaction is made one unit for readers: they see all
    // of its changes or none. What ran before a failure still stays, as without the wrapper. A text that
    // manages transactions itself is run as it stands.
    static const QRegularExpression transactionWords(
        QStringLiteral("\\b(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // A zero from get_autocommit means a transaction is already open on the writer, so no
    // savepoint is added.
    if (!sqlite3_get_autocommit(writer.db) || transactionWords.match(sql).hasMatch())
        return runText(writer, sql, params);
    // Outside a transaction, this savepoint acts as BEGIN and the RELEASE below commits. A failed
    // RELEASE is reported only when the text itself succeeded, so an earlier error keeps its own
    // message.
    sqlite3_exec(writer.db, "SAVEPOINT korvane_text", nullptr, nullptr, nullptr);
    QueryOutcome outcome = runText(writer, sql, params);
    if (sqlite3_exec(writer.db, "RELEASE korvane_text", nullptr, nullptr, nullptr) != SQLITE_OK &&
        outcome.ok())
        outcome = QueryOutcome::failure(engineError(writer.db));
    return outcome;
}

Database::Database(FolderResolver folder, QString fileName) : d(std::make_unique<Private>())
{
    // An empty resolver falls back to the data folder. Nothing is opened here; the first query or
    // WriteTurn opens the file.
    d->folder = folder ? std::move(folder) : FolderResolver(defaultFolder);
    d->fileName = std::move(fileName);
}

Database::~Database() = default;

QueryOutcome Database::query(const QString& sql, const QJsonArray& params)
{
    return d->query(*this, sql, JsonParams(params));
}

QueryOutcome Database::queryCompact(const QString& sql, const BoundValues& values)
{
    return d->query(*this, sql, CompactParams(values));
}

// A thread that holds the turn always uses the writer, so it sees its own uncommitted changes and
// never waits on itself. Otherwise a single statement that needsWriter lets through is tried on a
// reader. Everything else, including a statement a reader could not prepare or that would write,
// takes the turn and runs on the writer.
QueryOutcome Database::Private::query(Database& database, const QString& sql, const ParamSource& params)
{
    if (const QString error = ensureOpen(); !error.isEmpty())
        return QueryOutcome::failure(error);
    if (heldTurn(turn.get()))
        return runOnWriter(sql, params);

    if (!sql.contains(QLatin1Char(';')) && !needsWriter(sql)) {
        std::variant<QueryOutcome, Connection*> borrowed = borrowReader();
        if (auto* failed = std::get_if<QueryOutcome>(&borrowed))
            return std::move(*failed);
        Connection* reader = std::get<Connection*>(borrowed);
        QString error;
        CachedStatement* cached = Private::prepareCached(*reader, sql, &error);
        // The reader is given back on every path before the function returns or falls through to
        // the writer.
        if (!cached && error.isNull()) {
            giveBack(reader);
            return QueryOutcome{}; // only white space or a comment
        }
        // A statement a read connection cannot prepare (a table created by a transaction still open, for
        // one) is left to the writer, which answers its own error if there is one.
        if (cached && sqlite3_stmt_readonly(cached->statement)) {
            QueryOutcome outcome;
            int anonymousUsed = 0;
            error = run(*reader, cached->statement, cached->plan, params, anonymousUsed, outcome);
            sqlite3_reset(cached->statement);
            sqlite3_clear_bindings(cached->statement);
            giveBack(reader);
            if (!error.isNull())
                return QueryOutcome::failure(error);
            return outcome;
        }
        // A write never runs here. Its prepared form stays cached, small and harmless.
        giveBack(reader);
    }

    // The turn is scoped to this one call. Statements that must run without other writers in
    // between need a WriteTurn held by the caller around all of them.
    WriteTurn writeTurn(database);
    if (!writeTurn.ok())
        return QueryOutcome::failure(writeTurn.error());
    return runOnWriter(sql, params);
}

// It opens the database if needed and returns early, keeping the error, when that fails. A thread
// that already holds this file's turn only raises the depth instead of locking again.
Database::WriteTurn::WriteTurn(Database& database)
{
    m_error = database.d->ensureOpen();
    if (!m_error.isEmpty())
        return;
    FifoLock* turn = database.d->turn.get();
    m_turn = turn;
    if (HeldTurn* held = heldTurn(turn)) {
        ++held->depth;
        return;
    }
    turn->lock();
    t_heldTurns.push_back({turn, 1});
}

// Only the outermost WriteTurn on the thread removes its record and unlocks. Without a record for
// this thread, it returns without unlocking.
Database::WriteTurn::~WriteTurn()
{
    if (!m_turn)
        return;
    auto* turn = static_cast<FifoLock*>(m_turn);
    HeldTurn* held = heldTurn(turn);
    if (!held)
        return;
    if (--held->depth > 0)
        return;
    t_heldTurns.erase(t_heldTurns.begin() + (held - t_heldTurns.data()));
    turn->unlock();
}

// Before the file is open there is no turn, so no thread can hold one.
bool Database::holdsWriteTurn() const
{
    if (!d->opened.load(std::memory_order_acquire))
        return false;
    return heldTurn(d->turn.get()) != nullptr;
}

int Database::writersWaiting() const
{
    if (!d->opened.load(std::memory_order_acquire))
        return 0;
    return d->turn->waiting();
}

int Database::checkpointPasses() const
{
    if (!d->opened.load(std::memory_order_acquire))
        return 0;
    return d->checkpointer->passes();
}

// Both keys are required; params must be an array even when the SQL has no placeholders. Example:
// a missing sql gives "invalid args `sql` for command `offline_db_query`: missing required key
// sql". On success the rows are returned as a JSON array.
CommandOutcome Database::offlineDbQuery(const QJsonObject& arguments)
{
    static const QString command = QStringLiteral("offline_db_query");
    auto argumentError = [](const QString& name, const QString& problem) {
        return CommandOutcome{
            {}, QStringLiteral("invalid args `%1` for command `%2`: %3").arg(name, command, problem), true};
    };
    const auto sql = arguments.constFind(QStringLiteral("sql"));
    if (sql == arguments.constEnd())
        return argumentError(QStringLiteral("sql"), QStringLiteral("missing required key sql"));
    if (!sql->isString())
        return argumentError(QStringLiteral("sql"), QStringLiteral("expected a string"));
    const auto params = arguments.constFind(QStringLiteral("params"));
    if (params == arguments.constEnd())
        return argumentError(QStringLiteral("params"), QStringLiteral("missing required key params"));
    if (!params->isArray())
        return argumentError(QStringLiteral("params"), QStringLiteral("expected an array"));

    QueryOutcome outcome = query(sql->toString(), params->toArray());
    if (!outcome.ok())
        return CommandOutcome{{}, outcome.error, true};
    return CommandOutcome{toJsonArray(outcome.rows), {}, false};
}

bool Database::isOpen() const
{
    return d->opened.load(std::memory_order_acquire);
}

// Empty until the first successful open, because the path is fixed only then.
QString Database::filePath() const
{
    if (!d->opened.load(std::memory_order_acquire))
        return {};
    return d->path;
}

} // namespace host

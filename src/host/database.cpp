#include "database.h"

#include "data_dir.h"
#include "fifo_lock.h"
#include "sql_parameters.h"
#include "utf8.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <cmath>
#include <mutex>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDatabase, "korvane.host.database")

namespace host {

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr qsizetype kStatementCacheSize = 256;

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

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    static const QVariant null = QVariant::fromValue(nullptr);
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(statement, column);
        return std::isfinite(number) ? QVariant(number) : null;
    }
    case SQLITE_TEXT: {
        const auto* bytes = sqlite3_column_text(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        if (!bytes || !isValidUtf8(bytes, std::size_t(size)))
            return null;
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(bytes), size));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    default:
        return null;
    }
}

} // namespace

class Database::Private
{
public:
    FolderResolver folder;
    QString fileName;
    QString path;
    sqlite3* db = nullptr;
    FifoLock lock;
    QHash<QString, CachedStatement> cache;
    quint64 useCounter = 0;

    ~Private()
    {
        for (CachedStatement& entry : cache)
            sqlite3_finalize(entry.statement);
        cache.clear();
        if (db)
            sqlite3_close_v2(db);
    }

    QString open();
    QString run(sqlite3_stmt* statement, const ParameterPlan& plan, const QJsonArray& params,
                int& anonymousUsed, Rows& rows);
    QueryOutcome runCached(const QString& sql, const QJsonArray& params);
    QueryOutcome runText(const QString& sql, const QJsonArray& params);
    void evictOldest();
};

QString Database::Private::open()
{
    QString error;
    const QString dir = folder(&error);
    if (dir.isEmpty())
        return error.isEmpty() ? QStringLiteral("The database folder could not be determined") : error;
    if (!QDir().mkpath(dir))
        return QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(dir));

    const QString file = QDir(dir).filePath(fileName);
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, flags, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(handle, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;",
                          nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = handle ? engineError(handle) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        qCWarning(lcDatabase) << "could not open" << file << message;
        return message;
    }
    db = handle;
    path = file;
    return {};
}

QString Database::Private::run(sqlite3_stmt* statement, const ParameterPlan& plan, const QJsonArray& params,
                               int& anonymousUsed, Rows& rows)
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
            const int rc = bindValue(statement, int(i), params.at(valueIndex));
            if (rc != SQLITE_OK)
                return engineError(db);
        }
    }
    anonymousUsed += plan.anonymousCount;

    const int columns = sqlite3_column_count(statement);
    std::shared_ptr<RowShape> shape;
    std::vector<int> slotOf; // result column -> position in the row
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return {};
        if (rc != SQLITE_ROW)
            return engineError(db);
        if (!shape) {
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
        }
        QList<QVariant> values(shape->names.size());
        for (int c = 0; c < columns; ++c)
            values[slotOf[std::size_t(c)]] = columnValue(statement, c);
        rows.append(Row(shape, std::move(values)));
    }
}

void Database::Private::evictOldest()
{
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->lastUse < oldest->lastUse)
            oldest = it;
    }
    sqlite3_finalize(oldest->statement);
    cache.erase(oldest);
}

QueryOutcome Database::Private::runCached(const QString& sql, const QJsonArray& params)
{
    auto it = cache.find(sql);
    if (it == cache.end()) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &statement, nullptr);
        if (rc != SQLITE_OK)
            return QueryOutcome::failure(engineError(db));
        if (!statement)
            return {}; // only white space or a comment
        if (cache.size() >= kStatementCacheSize)
            evictOldest();
        it = cache.insert(sql, CachedStatement{statement, planParameters(statement), 0});
    }
    it->lastUse = ++useCounter;

    QueryOutcome outcome;
    int anonymousUsed = 0;
    const QString error = run(it->statement, it->plan, params, anonymousUsed, outcome.rows);
    sqlite3_reset(it->statement);
    sqlite3_clear_bindings(it->statement);
    if (!error.isNull())
        return QueryOutcome::failure(error);
    return outcome;
}

QueryOutcome Database::Private::runText(const QString& sql, const QJsonArray& params)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* const end = tail + text.size();
    QueryOutcome outcome;
    int anonymousUsed = 0;
    while (tail < end) {
        sqlite3_stmt* statement = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v3(db, tail, int(end - tail), 0, &statement, &next) != SQLITE_OK)
            return QueryOutcome::failure(engineError(db));
        tail = next;
        if (!statement)
            continue; // white space, a comment or an empty statement
        const QString error = run(statement, planParameters(statement), params, anonymousUsed, outcome.rows);
        sqlite3_finalize(statement);
        if (!error.isNull())
            return QueryOutcome::failure(error);
    }
    return outcome;
}

Database::Database(FolderResolver folder, QString fileName) : d(std::make_unique<Private>())
{
    d->folder = folder ? std::move(folder) : FolderResolver(defaultFolder);
    d->fileName = std::move(fileName);
}

Database::~Database() = default;

QueryOutcome Database::query(const QString& sql, const QJsonArray& params)
{
    std::lock_guard guard(d->lock);
    if (!d->db) {
        const QString error = d->open();
        if (!error.isEmpty())
            return QueryOutcome::failure(error);
    }
    if (sql.contains(QLatin1Char(';')))
        return d->runText(sql, params);
    return d->runCached(sql, params);
}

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
    std::lock_guard guard(d->lock);
    return d->db != nullptr;
}

QString Database::filePath() const
{
    std::lock_guard guard(d->lock);
    return d->path;
}

} // namespace host

#include "adapter.h"

#include "host/database.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <mutex>

namespace core::data {

namespace {

Result<Rows> fromOutcome(host::QueryOutcome&& outcome)
{
    if (!outcome.ok())
        return Error{outcome.error};
    return std::move(outcome.rows);
}

// Goes straight to the connection: the caller already holds the write job.
class DirectExecutor : public Executor
{
public:
    explicit DirectExecutor(host::Database& db) : m_db(db) {}
    Result<Rows> execute(const QString& sql, const QJsonArray& params) override
    {
        return fromOutcome(m_db.query(sql, params));
    }
    Result<Rows> getAll(const QString& sql, const QJsonArray& params) override
    {
        return execute(sql, params);
    }

private:
    host::Database& m_db;
};

// Runs reads at once and gathers writes for one combined text.
class CollectingExecutor : public Executor
{
public:
    explicit CollectingExecutor(host::Database& db) : m_db(db) {}
    Result<Rows> execute(const QString& sql, const QJsonArray& params) override
    {
        if (Adapter::isRead(sql))
            return getAll(sql, params);
        m_statements.append(sql);
        for (const QJsonValue& value : params)
            m_params.append(value);
        return Rows();
    }
    Result<Rows> getAll(const QString& sql, const QJsonArray& params) override
    {
        return fromOutcome(m_db.query(sql, params));
    }

    QStringList m_statements;
    QJsonArray m_params;

private:
    host::Database& m_db;
};

} // namespace

Result<std::optional<Row>> Executor::get(const QString& sql, const QJsonArray& params)
{
    Result<Rows> rows = getAll(sql, params);
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<Row>();
    return std::optional<Row>(rows->first());
}

Adapter::Adapter(host::Database& database, QObject* parent) : QObject(parent), m_database(database) {}

Adapter::~Adapter() = default;

bool Adapter::isRead(const QString& sql)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(SELECT|WITH)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(sql).hasMatch();
}

Result<Rows> Adapter::run(const QString& sql, const QJsonArray& params)
{
    return fromOutcome(m_database.query(sql, params));
}

Result<Rows> Adapter::execute(const QString& sql, const QJsonArray& params)
{
    if (isRead(sql))
        return run(sql, params);
    std::lock_guard job(m_writeQueue);
    return run(sql, params);
}

Result<Rows> Adapter::getAll(const QString& sql, const QJsonArray& params)
{
    return run(sql, params);
}

Result<std::optional<Row>> Adapter::get(const QString& sql, const QJsonArray& params)
{
    DirectExecutor direct(m_database);
    return direct.get(sql, params);
}

Status Adapter::writeTransaction(const TransactionBody& body)
{
    Status status;
    {
        std::lock_guard job(m_writeQueue);
        DirectExecutor direct(m_database);
        Result<Rows> begun = direct.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
        if (!begun) {
            status = begun.error();
        } else {
            status = body(direct);
            if (status) {
                Result<Rows> committed = direct.execute(QStringLiteral("COMMIT"), {});
                if (!committed)
                    status = committed.error();
            }
        }
        if (!status)
            m_database.query(QStringLiteral("ROLLBACK")); // its own failure changes nothing
    }
    notifyChanged();
    return status;
}

Status Adapter::writeBatch(const TransactionBody& body)
{
    CollectingExecutor collector(m_database);
    Status status = body(collector);
    if (!status)
        return status;
    if (collector.m_statements.isEmpty())
        return {};

    const QString text = QStringLiteral("BEGIN IMMEDIATE;\n") +
                         collector.m_statements.join(QStringLiteral(";\n")) + QStringLiteral(";\nCOMMIT");
    {
        std::lock_guard job(m_writeQueue);
        host::QueryOutcome outcome = m_database.query(text, collector.m_params);
        if (!outcome.ok()) {
            m_database.query(QStringLiteral("ROLLBACK"));
            return Error{outcome.error};
        }
    }
    notifyChanged();
    return {};
}

quint64 Adapter::changeCount() const
{
    QMutexLocker guard(&m_stateMutex);
    return m_changeCount;
}

void Adapter::notifyChanged()
{
    quint64 count;
    {
        QMutexLocker guard(&m_stateMutex);
        count = ++m_changeCount;
    }
    Q_EMIT changed(count);
}

QString Adapter::cacheKey(const QString& sql, const QJsonArray& params)
{
    return sql + QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
}

std::optional<Rows> Adapter::cachedRows(const QString& key) const
{
    QMutexLocker guard(&m_stateMutex);
    const auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd())
        return std::nullopt;
    return *it;
}

void Adapter::storeRows(const QString& key, const Rows& rows)
{
    QMutexLocker guard(&m_stateMutex);
    m_cache.insert(key, rows);
}

void Adapter::clearQueryCache()
{
    QMutexLocker guard(&m_stateMutex);
    m_cache.clear();
}

} // namespace core::data

/*
 * Turns host::Database outcomes into Result values and runs write jobs. Plain reads go straight to
 * the database. writeJob takes the write turn and issues BEGIN IMMEDIATE, then hands the body a
 * JobExecutor that records whether any statement wrote and the first statement that failed, and
 * finally commits or rolls back. A thread-local depth turns a job started inside another on the
 * same thread into a named savepoint, and a thread-local flag carries nested writes up so the
 * outermost job decides the change signal. A mutex guards the change counter and the rows cache.
 */
#include "adapter.h"

#include "host/database.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <mutex>

namespace core::data {

namespace {

Result<Rows> fromOutcome(host::QueryOutcome&& outcome)
{
    // A failed outcome becomes an Error carrying the database's message; a successful one gives up
    // its rows.
    if (!outcome.ok())
        return Error{outcome.error};
    return std::move(outcome.rows);
}

// Runs the statements of the write job the calling thread holds, on the writer connection.
class JobExecutor : public Executor
{
public:
    explicit JobExecutor(host::Database& db) : m_db(db) {}
    Result<Rows> execute(const QString& sql, const QJsonArray& params) override
    {
        return note(m_db.query(sql, params));
    }
    Result<Rows> executeCompact(const QString& sql, const host::BoundValues& values) override
    {
        return note(m_db.queryCompact(sql, values));
    }
    Result<Rows> getAll(const QString& sql, const QJsonArray& params) override
    {
        return execute(sql, params);
    }
    bool wrote() const { return m_wrote; }
    // The first statement of the body that failed, whether or not the body looked at it.
    const std::optional<Error>& failure() const { return m_failure; }

private:
    Result<Rows> note(host::QueryOutcome outcome)
    {
        // Set by any statement the database does not report as read-only, whether or not it
        // succeeded.
        if (!outcome.readOnly)
            m_wrote = true;
        // Only the first failure is kept; later ones leave it as it is.
        if (!outcome.ok() && !m_failure)
            m_failure = Error{outcome.error};
        return fromOutcome(std::move(outcome));
    }

    host::Database& m_db;
    bool m_wrote = false;
    std::optional<Error> m_failure;
};

// The body's own answer, unless it went on past a failed statement: then that failure.
Status outcomeOf(Status status, const JobExecutor& executor)
{
    // For example, a body that ignores a failed INSERT and returns success still yields that
    // INSERT's error, so the job rolls back.
    if (status && executor.failure())
        return *executor.failure();
    return status;
}

// The write jobs the calling thread is inside (nested ones are savepoints of the outermost).
thread_local int t_jobDepth = 0;
// Whether a nested job that committed its savepoint changed something the outer job must signal.
thread_local bool t_nestedWrote = false;

} // namespace

Result<Rows> Executor::executeCompact(const QString& sql, const host::BoundValues& values)
{
    // The fallback sends the compact values as a JSON array through execute.
    return execute(sql, values.toJson());
}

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

Result<Rows> Adapter::execute(const QString& sql, const QJsonArray& params)
{
    return fromOutcome(m_database.query(sql, params));
}

Result<Rows> Adapter::getAll(const QString& sql, const QJsonArray& params)
{
    return fromOutcome(m_database.query(sql, params));
}

Result<std::optional<Row>> Adapter::get(const QString& sql, const QJsonArray& params)
{
    Result<Rows> rows = getAll(sql, params);
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<Row>();
    return std::optional<Row>(rows->first());
}

Status Adapter::writeTransaction(const TransactionBody& body)
{
    return writeJob(body, Signal::Always);
}

Status Adapter::writeBatch(const TransactionBody& body)
{
    return writeJob(body, Signal::WhenWritten);
}

Status Adapter::writeJob(const TransactionBody& body, Signal signal)
{
    // Nesting applies only when this thread is already inside a job and this database holds the
    // write turn. Any other case goes the full route below.
    if (t_jobDepth > 0 && m_database.holdsWriteTurn()) {
        // Inside another job on this thread: a savepoint of it.
        const QString name = QStringLiteral("korvane_job_%1").arg(t_jobDepth);
        if (host::QueryOutcome saved = m_database.query(QStringLiteral("SAVEPOINT ") + name); !saved.ok())
            return Error{saved.error};
        JobExecutor executor(m_database);
        ++t_jobDepth;
        const Status status = outcomeOf(body(executor), executor);
        --t_jobDepth;
        if (!status) {
            // ROLLBACK TO undoes the savepoint's work but leaves it open, and RELEASE then removes
            // it, so the outer transaction carries on without it.
            m_database.query(QStringLiteral("ROLLBACK TO ") + name);
            m_database.query(QStringLiteral("RELEASE ") + name);
            return status;
        }
        if (host::QueryOutcome released = m_database.query(QStringLiteral("RELEASE ") + name); !released.ok())
            return Error{released.error};
        // The nested job's signal decision is folded into the outer job, which emits once after
        // its own commit.
        if (executor.wrote() || signal == Signal::Always)
            t_nestedWrote = true;
        return status;
    }

    Status status;
    bool wrote = false;
    {
        // The turn is held for this block only. The change signal below is therefore sent after it
        // has been released and outside the job.
        host::Database::WriteTurn turn(m_database);
        if (!turn.ok())
            return Error{turn.error()};
        JobExecutor executor(m_database);
        host::QueryOutcome begun = m_database.query(QStringLiteral("BEGIN IMMEDIATE"));
        if (!begun.ok()) {
            status = Error{begun.error};
        } else {
            ++t_jobDepth;
            // Cleared at the start of each outermost job, so flags left by an earlier job cannot
            // leak into this one.
            t_nestedWrote = false;
            try {
                status = outcomeOf(body(executor), executor);
            } catch (...) {
                // On an exception the depth is restored and the transaction rolled back before
                // rethrowing. The turn is released on unwind, and no signal goes out.
                --t_jobDepth;
                m_database.query(QStringLiteral("ROLLBACK"));
                throw;
            }
            --t_jobDepth;
            if (status) {
                host::QueryOutcome committed = m_database.query(QStringLiteral("COMMIT"));
                if (!committed.ok())
                    status = Error{committed.error};
            }
        }
        // Counts writes made by nested savepoints as well as by this job's own statements.
        wrote = executor.wrote() || t_nestedWrote;
        t_nestedWrote = false;
        if (!status)
            m_database.query(QStringLiteral("ROLLBACK")); // its own failure changes nothing
    }
    // Always signals even after a failure. WhenWritten signals only after a successful job that
    // wrote.
    if (signal == Signal::Always || (status && wrote))
        notifyChanged();
    return status;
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
        // The counter is raised under the lock but emitted outside it, each signal carrying the
        // value it produced.
        count = ++m_changeCount;
    }
    Q_EMIT changed(count);
}

QString Adapter::cacheKey(const QString& sql, const QJsonArray& params)
{
    // The key is the SQL text followed directly by the compact JSON of its parameters, for example
    // "SELECT ... = ?" then ["a",1].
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

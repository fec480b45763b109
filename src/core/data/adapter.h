#pragma once

#include "core/result.h"
#include "host/bound_values.h"
#include "host/result_row.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace host {
class Database;
}

namespace core::data {

using host::Row;
using host::Rows;

// Runs statements inside one write job. Handed to the function given to writeTransaction/writeBatch.
class Executor
{
public:
    virtual ~Executor() = default;
    virtual Result<Rows> execute(const QString& sql, const QJsonArray& params = {}) = 0;
    // A write with compact values (bulk inserts); by default the same as execute() with them as JSON.
    virtual Result<Rows> executeCompact(const QString& sql, const host::BoundValues& values);
    virtual Result<Rows> getAll(const QString& sql, const QJsonArray& params = {}) = 0;
    Result<std::optional<Row>> get(const QString& sql, const QJsonArray& params = {});
};

// Every business operation and screen reaches the database through the adapter. It adds to the database
// service: write jobs, the change signal that makes on-screen queries run again, and the cache of the
// last rows of each query.
//
// A write job holds the file's one write turn (shared by every adapter, the start-up and the upgrade of
// this process), runs BEGIN IMMEDIATE, its body and COMMIT on the writer connection, and lets go. Jobs
// run one at a time in arrival order, from any thread; a failed one never blocks the next. Every read
// and write of the body goes through the executor it is given and sees the job's own writes, so a
// read-modify-write of a stock figure or a balance can never lose an update.
//
// Reads outside a write job run at once on a read-only connection and see only committed rows: they
// never wait behind a write. A read made by a thread that is inside a write job sees that job's rows.
//
// A write job started inside another on the same thread becomes a savepoint of the outer one: it rolls
// back alone when it fails, and commits (and signals) with the outer job.
//
// Safe to call from any thread; the change signal is emitted on the thread that committed (connect with
// Qt::AutoConnection).
class Adapter : public QObject
{
    Q_OBJECT

public:
    explicit Adapter(host::Database& database, QObject* parent = nullptr);
    ~Adapter() override;

    host::Database& database() const { return m_database; }

    // A read (as SQLite judges it) runs at once; a write is a write job of its own. Sends no change
    // signal.
    Result<Rows> execute(const QString& sql, const QJsonArray& params = {});
    // The same as execute: a read runs at once on a read connection.
    Result<Rows> getAll(const QString& sql, const QJsonArray& params = {});
    // getAll's first row, or nothing.
    Result<std::optional<Row>> get(const QString& sql, const QJsonArray& params = {});

    using TransactionBody = std::function<Status(Executor&)>;

    // One write job: BEGIN IMMEDIATE, the body, COMMIT, then the change signal. A statement of the body
    // that failed fails the job even when the body went on without looking. When any of them fails
    // (the body by returning an Error), ROLLBACK is sent, the change signal still goes out, and the first
    // error is returned.
    Status writeTransaction(const TransactionBody& body);

    // A write job like writeTransaction, except that the change signal goes out only when the body
    // changed something, and a failed batch sends none.
    Status writeBatch(const TransactionBody& body);

    // The shared write routine of business operations: one write job whose reads and writes all run
    // inside one transaction on the writer connection, so a read-modify-write never loses an update.
    Status write(const TransactionBody& body) { return writeTransaction(body); }

    // Increased by one at every change signal.
    quint64 changeCount() const;

    // The last rows seen for an SQL text and its parameters (see LiveQuery).
    static QString cacheKey(const QString& sql, const QJsonArray& params);
    std::optional<Rows> cachedRows(const QString& key) const;
    void storeRows(const QString& key, const Rows& rows);
    void clearQueryCache();

Q_SIGNALS:
    // A write has ended (committed, or rolled back after a failed transaction).
    void changed(quint64 changeCount);

private:
    enum class Signal { Always, WhenWritten };
    Status writeJob(const TransactionBody& body, Signal signal);
    void notifyChanged();

    host::Database& m_database;
    mutable QMutex m_stateMutex;
    quint64 m_changeCount = 0;
    QHash<QString, Rows> m_cache;
};

} // namespace core::data

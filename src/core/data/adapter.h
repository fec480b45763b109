#pragma once

#include "core/result.h"
#include "host/fifo_lock.h"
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
    virtual Result<Rows> getAll(const QString& sql, const QJsonArray& params = {}) = 0;
    Result<std::optional<Row>> get(const QString& sql, const QJsonArray& params = {});
};

// Every business operation and screen reaches the database through the adapter. It adds to the host's
// connection: serialised write transactions, batches of writes sent as one call, the change signal that
// makes on-screen queries run again, and the cache of the last rows of each query.
//
// Reads run at once. Writes are serialised: one write job at a time, in the order they arrive, and a
// failed job never blocks the next. A read issued while a write job is between its statements runs on
// the same connection and may see that job's uncommitted changes. Safe to call from any thread; the
// change signal is emitted on the thread that committed (connect with Qt::AutoConnection).
//
// A function running inside a write job must use the executor it is given and must not start another
// write job (it would wait for ever behind its own).
class Adapter : public QObject
{
    Q_OBJECT

public:
    explicit Adapter(host::Database& database, QObject* parent = nullptr);
    ~Adapter() override;

    host::Database& database() const { return m_database; }

    // A statement is a read when it starts (after white space) with SELECT or WITH, in any case.
    static bool isRead(const QString& sql);

    // A read runs at once; a write waits for its turn among the write jobs. Sends no change signal.
    Result<Rows> execute(const QString& sql, const QJsonArray& params = {});
    // Runs at once, not queued.
    Result<Rows> getAll(const QString& sql, const QJsonArray& params = {});
    // getAll's first row, or nothing.
    Result<std::optional<Row>> get(const QString& sql, const QJsonArray& params = {});

    using TransactionBody = std::function<Status(Executor&)>;

    // One write job: BEGIN IMMEDIATE, the body, COMMIT, then the change signal. When any of them fails
    // (the body by returning an Error), ROLLBACK is sent, the change signal still goes out, and the first
    // error is returned.
    Status writeTransaction(const TransactionBody& body);

    // Runs the body at once with a collecting executor: its reads run immediately (so they never see the
    // body's own writes), its writes are gathered. Nothing gathered: nothing is sent and no signal goes
    // out. Otherwise one write job sends BEGIN IMMEDIATE, the writes and COMMIT as one text with one
    // parameter list; on failure ROLLBACK, no signal, the error. On success the change signal.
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
    void notifyChanged();
    Result<Rows> run(const QString& sql, const QJsonArray& params);

    host::Database& m_database;
    host::FifoLock m_writeQueue; // write jobs, in arrival order
    mutable QMutex m_stateMutex;
    quint64 m_changeCount = 0;
    QHash<QString, Rows> m_cache;
};

} // namespace core::data

/*
 * Keeps the write-ahead log short without making commits wait. onCommit(), run by SQLite after
 * each commit on the writer, either checkpoints on the writer itself or flags a pass for a worker
 * thread, which is started on the first request. The worker sleeps on m_wake, runs PASSIVE
 * checkpoints through a connection it opens itself, and reports through m_idle and m_passes.
 * m_mutex guards the flags and the counter. The destructor stops and joins the worker before
 * closing its connection.
 */
#include "wal_checkpointer.h"

#include <QFile>
#include <QLoggingCategory>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcCheckpoint, "korvane.host.checkpoint")

namespace host {

WalCheckpointer::WalCheckpointer(QString path) : m_path(std::move(path)) {}

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_connection)
        sqlite3_close_v2(m_connection);
}

void WalCheckpointer::attach(sqlite3* writer)
{
    // Installing a WAL hook replaces SQLite's own automatic checkpointing on this connection.
    sqlite3_wal_hook(writer, &WalCheckpointer::onCommit, this);
}

int WalCheckpointer::onCommit(void* self, sqlite3* db, const char* schema, int pages)
{
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    // With 2100 pages in the log, the writer checkpoints inline; with 1500, it only asks the
    // thread; below 1000, nothing happens.
    if (pages >= kInlinePages) {
        int logged = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
        // A BUSY result is not logged.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            qCWarning(lcCheckpoint) << "checkpoint on the writer failed:" << sqlite3_errstr(rc);
    } else if (pages >= kRequestPages) {
        checkpointer->request();
    }
    // The hook's result becomes the commit's result, so checkpoint trouble never fails a commit.
    return SQLITE_OK;
}

void WalCheckpointer::request()
{
    {
        std::lock_guard guard(m_mutex);
        if (m_stopping)
            return;
        m_pending = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { runLoop(); });
    }
    m_wake.notify_one();
}

bool WalCheckpointer::openOwnConnection()
{
    if (m_connection)
        return true;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_connection,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK &&
        sqlite3_exec(m_connection, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    qCWarning(lcCheckpoint) << "could not open" << m_path << "for checkpoints:" << sqlite3_errstr(rc);
    sqlite3_close_v2(m_connection);
    m_connection = nullptr;
    return false;
}

void WalCheckpointer::runLoop()
{
    std::unique_lock guard(m_mutex);
    for (;;) {
        m_wake.wait(guard, [this] { return m_pending || m_stopping; });
        if (m_stopping)
            break;
        // Cleared before the pass, so a request arriving while the pass runs triggers another one.
        m_pending = false;
        m_running = true;
        // The lock is released during the checkpoint so that request(), waitIdle() and passes()
        // are not held up.
        guard.unlock();
        if (openOwnConnection()) {
            int logged = 0;
            int copied = 0;
            const int rc =
                sqlite3_wal_checkpoint_v2(m_connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY)
                qCWarning(lcCheckpoint) << "checkpoint failed:" << sqlite3_errmsg(m_connection);
        }
        guard.lock();
        m_running = false;
        ++m_passes;
        m_idle.notify_all();
    }
    m_running = false;
    m_idle.notify_all();
}

void WalCheckpointer::waitIdle()
{
    std::unique_lock guard(m_mutex);
    m_idle.wait(guard, [this] { return (!m_pending && !m_running) || m_stopping; });
}

int WalCheckpointer::passes() const
{
    std::lock_guard guard(m_mutex);
    return m_passes;
}

} // namespace host

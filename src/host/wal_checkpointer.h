#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace host {

// Copies the write-ahead log back into the database file on a thread of its own, so a commit never waits
// for that copy: the writer connection's WAL hook asks for a pass once the log holds `requestPages` pages,
// and the pass runs on a separate connection as a PASSIVE checkpoint (it never blocks readers or the writer).
// Should the log still reach `inlinePages` (the background pass cannot keep up with a long run of writes),
// the writer checkpoints itself before going on, so the log stays bounded either way.
class WalCheckpointer
{
public:
    static constexpr int kRequestPages = 1000; // SQLite's own automatic checkpoint size
    static constexpr int kInlinePages = 2000;

    explicit WalCheckpointer(QString path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Hooks the writer connection: replaces SQLite's automatic checkpoint with this one.
    void attach(sqlite3* writer);

    // Blocks until no pass is pending or running (for tests and orderly shutdown).
    void waitIdle();

    // How many background passes have completed since construction (for tests).
    int passes() const;

private:
    static int onCommit(void* self, sqlite3* db, const char* schema, int pages);
    void request();
    void runLoop();
    bool openOwnConnection();

    const QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_pending = false;
    bool m_running = false;
    bool m_stopping = false;
    int m_passes = 0;
    sqlite3* m_connection = nullptr; // used only on the checkpoint thread
    std::thread m_thread;
};

} // namespace host

/*
 * Reads an SQLite file through a connection of its own, pinned to one read transaction from open()
 * until close() or destruction. open() must succeed before check() or forEach() can work;
 * otherwise both answer "The database is not open". forEach() prepares, binds and steps a
 * statement, handing each row to the caller through a Cursor that wraps the live statement handle.
 * The Statement guard finalises that handle however the call ends. Errors come back as strings,
 * and an empty string means success.
 */
#include "snapshot_reader.h"

#include <QFile>
#include <sqlite3.h>

namespace host {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Finalises a prepared statement on every way out.
struct Statement
{
    // Stays null until sqlite3_prepare_v2 fills it. Finalising a null handle does nothing, so a
    // failed prepare is cleaned up without a check.
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

} // namespace

int SnapshotReader::Cursor::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QByteArrayView SnapshotReader::Cursor::columnName(int column) const
{
    return QByteArrayView(sqlite3_column_name(m_statement, column));
}

SnapshotReader::Type SnapshotReader::Cursor::type(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 SnapshotReader::Cursor::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SnapshotReader::Cursor::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView SnapshotReader::Cursor::text(int column) const
{
    // The text is fetched before the byte count so that the count describes the text form. This
    // matters when the column holds a number that SQLite converts to text.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView SnapshotReader::Cursor::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

SnapshotReader::SnapshotReader(QString filePath) : m_path(std::move(filePath)) {}

SnapshotReader::~SnapshotReader()
{
    close();
}

void SnapshotReader::close()
{
    if (!m_db)
        return;
    // Ends the read transaction begun in open(). If no transaction is active, the statement fails
    // and the failure is ignored.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

QString SnapshotReader::open()
{
    // Reopening drops any earlier snapshot first, so the new one reflects the file as it is now.
    close();
    const QByteArray path = QFile::encodeName(m_path);
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even on failure; that handle carries the message
        // and must still be closed. A null handle means it could not be allocated.
        const QString reason =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        close();
        return reason;
    }
    // Waits up to five seconds on a locked file instead of failing at once.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // A deferred transaction takes its snapshot at the first read; read the schema now so every later
    // statement sees the same state of the file.
    char* message = nullptr;
    if (sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, &message) !=
        SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        // Closing the handle also discards anything the batch began.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return reason;
    }
    return {};
}

QString SnapshotReader::check(const QString& sql)
{
    if (!m_db)
        return QStringLiteral("The database is not open");
    Statement statement;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement.handle, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(m_db));
    return {};
}

QString SnapshotReader::forEach(const QString& sql, const QStringList& parameters, const RowHandler& row)
{
    if (!m_db)
        return QStringLiteral("The database is not open");
    Statement statement;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement.handle, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(m_db));
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray value = parameters[i].toUtf8();
        // Placeholders count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, because `value`
        // is destroyed at the end of each iteration.
        sqlite3_bind_text64(statement.handle, i + 1, value.constData(), sqlite3_uint64(value.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    const Cursor cursor(statement.handle);
    for (;;) {
        const int step = sqlite3_step(statement.handle);
        if (step == SQLITE_DONE)
            return {};
        if (step != SQLITE_ROW)
            return QString::fromUtf8(sqlite3_errmsg(m_db));
        // A false return ends the loop as a success, leaving the remaining rows unread.
        if (!row(cursor))
            return {};
    }
}

} // namespace host

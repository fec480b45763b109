#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace host {

// A private read-only connection to a database file that sees one consistent state of it for its whole
// life, while the application's own connection goes on writing (write-ahead logging lets readers and the
// writer work side by side). Rows are handed out one at a time as views over the engine's own buffers, so
// reading a table of any size takes constant memory. Made for long exports (backups), which must neither
// hold the write queue nor see half of a later write.
//
// Not thread-safe: one reader belongs to one thread at a time.
class SnapshotReader
{
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    // The current row of a running statement. Views are valid only inside the row callback.
    class Cursor
    {
    public:
        int columnCount() const;
        QByteArrayView columnName(int column) const; // UTF-8
        Type type(int column) const;
        qint64 integer(int column) const;
        double real(int column) const;
        QByteArrayView text(int column) const; // UTF-8 bytes as stored
        QByteArrayView blob(int column) const;

    private:
        friend class SnapshotReader;
        explicit Cursor(sqlite3_stmt* statement) : m_statement(statement) {}
        sqlite3_stmt* m_statement;
    };

    // Called for every row; returning false stops the statement early (not an error).
    using RowHandler = std::function<bool(const Cursor&)>;

    explicit SnapshotReader(QString filePath);
    ~SnapshotReader();

    SnapshotReader(const SnapshotReader&) = delete;
    SnapshotReader& operator=(const SnapshotReader&) = delete;

    // Opens the file read-only and pins the snapshot. Returns an empty string, or the reason it failed
    // (a missing file is a failure: nothing is created).
    QString open();

    // Whether the statement can be prepared (the tables and columns it names exist). Empty, or the reason.
    QString check(const QString& sql);

    // Runs one statement with text parameters bound to its anonymous placeholders in order, calling
    // `row` for each result row. Returns an empty string, or the engine's message.
    QString forEach(const QString& sql, const QStringList& parameters, const RowHandler& row);

private:
    void close();

    QString m_path;
    sqlite3* m_db = nullptr;
};

} // namespace host

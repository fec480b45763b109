/*
 * Streams one business's rows out of a read-only database snapshot as indented JSON, through a
 * buffered RapidJSON stream over any QIODevice. writeBackup first checks each backup table's
 * SELECT and keeps only the readable tables. It then writes _meta with that list, then one array
 * per kept table, filled row by row inside the reader's forEach. writeBackupFile and
 * writeNewBackupFile add two ways of landing the stream in a file: a QSaveFile committed to a
 * fixed path, or a temporary file renamed to the first free time-based name. databaseFileOf finds
 * the file the snapshot is taken from.
 */
#include "backup_writer.h"

#include "backup_tables.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/i18n/catalog.h"
#include "host/database.h"
#include "host/snapshot_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cmath>
#include <rapidjson/prettywriter.h>

Q_LOGGING_CATEGORY(lcBackupWriter, "korvane.safety.backup")

namespace core::safety {

namespace {

// A RapidJSON output stream over a QIODevice, with its own buffer.
class DeviceStream
{
public:
    using Ch = char;

    // The stream only holds a reference, so the device must outlive it.
    explicit DeviceStream(QIODevice& device) : m_device(device) {}

    void Put(char c)
    {
        // Characters go into a 65,536-byte buffer (1 << 16) and reach the device only when the
        // buffer fills or Flush is called, so the device gets large writes instead of one per
        // character.
        m_buffer[m_used++] = c;
        if (m_used == kSize)
            Flush();
    }
    void Flush()
    {
        if (m_used == 0)
            return;
        // After the first short write, later flushes skip the device but still add to m_written.
        // written() therefore counts the bytes produced, so callers must check failed() before
        // trusting it.
        if (!m_failed && m_device.write(m_buffer, m_used) != m_used)
            m_failed = true;
        m_written += m_used;
        m_used = 0;
    }
    bool failed() const { return m_failed; }
    qint64 written() const { return m_written; }

private:
    static constexpr qint64 kSize = 1 << 16;
    QIODevice& m_device;
    char m_buffer[kSize];
    qint64 m_used = 0;
    qint64 m_written = 0;
    bool m_failed = false;
};

using Writer = rapidjson::PrettyWriter<DeviceStream>;

Error readFailed(const QString& reason)
{
    return Error{i18n::text(QStringLiteral("settings:backup.errors.readFailed"),
                            {{QStringLiteral("reason"), reason}})};
}

Error writeFailed(const QString& reason)
{
    return Error{i18n::text(QStringLiteral("settings:backup.errors.writeFailed"),
                            {{QStringLiteral("reason"), reason}})};
}

void writeValue(Writer& writer, const host::SnapshotReader::Cursor& row, int column)
{
    using Type = host::SnapshotReader::Type;
    // Each storage type maps to exactly one JSON form, and every case returns.
    switch (row.type(column)) {
    case Type::Integer:
        writer.Int64(row.integer(column));
        return;
    case Type::Real: {
        const double number = row.real(column);
        // JSON has no NaN or infinity, so such a value is written as null instead of producing
        // invalid output.
        if (std::isfinite(number))
            writer.Double(number);
        else
            writer.Null();
        return;
    }
    case Type::Text: {
        const QByteArrayView text = row.text(column);
        // The length is passed explicitly, so text holding a NUL byte is written whole and not cut
        // off at that byte.
        writer.String(text.data(), rapidjson::SizeType(text.size()));
        return;
    }
    case Type::Blob: {
        const QByteArrayView bytes = row.blob(column);
        writer.StartArray();
        // The cast to unsigned char keeps bytes above 127 positive: the blob bytes 0x00 0xFF are
        // written as [0, 255], not [0, -1].
        for (const char byte : bytes)
            writer.Uint(static_cast<unsigned char>(byte));
        writer.EndArray();
        return;
    }
    case Type::Null:
        writer.Null();
        return;
    }
}

QString selectAll(const QString& table)
{
    // In storage order: the fastest way through a table of any size.
    return QStringLiteral("SELECT * FROM \"%1\" WHERE user_id = ?").arg(table);
}

} // namespace

Result<qint64> writeBackup(const QString& databaseFile, const QString& userId, QIODevice& out)
{
    host::SnapshotReader reader(databaseFile);
    if (const QString error = reader.open(); !error.isEmpty())
        return readFailed(error);

    QStringList tables;
    for (const QString& table : backupTableNames()) {
        // A table whose statement fails the check is dropped both from _meta.tables and from the
        // body, so the list in _meta always matches the arrays that follow it.
        if (const QString error = reader.check(selectAll(table)); !error.isEmpty()) {
            qCWarning(lcBackupWriter) << "Table left out of the backup:" << table << error;
            continue;
        }
        tables << table;
    }

    DeviceStream stream(out);
    Writer writer(stream);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    writer.Key("_meta");
    writer.StartObject();
    writer.Key("version");
    // The strings are converted to UTF-8 and copied by RapidJSON's String before the temporary
    // QByteArray is destroyed at the end of the statement.
    writer.String(backupFormatVersion().toUtf8().constData());
    writer.Key("edition");
    writer.String(backupEdition().toUtf8().constData());
    writer.Key("timestamp");
    writer.String(Clock::timestamp().toUtf8().constData());
    writer.Key("tables");
    writer.StartArray();
    for (const QString& table : std::as_const(tables))
        writer.String(table.toUtf8().constData());
    writer.EndArray();
    writer.EndObject();

    for (const QString& table : std::as_const(tables)) {
        writer.Key(table.toUtf8().constData());
        writer.StartArray();
        // The names are read from the first row only. A table with no rows writes an empty array
        // and never reads its columns.
        QList<QByteArray> names; // the column names of the statement, read once
        const QString error =
            reader.forEach(selectAll(table), {userId}, [&](const host::SnapshotReader::Cursor& row) {
                if (names.isEmpty()) {
                    for (int c = 0; c < row.columnCount(); ++c)
                        names << row.columnName(c).toByteArray();
                }
                writer.StartObject();
                for (int c = 0; c < names.size(); ++c) {
                    writer.Key(names[c].constData(), rapidjson::SizeType(names[c].size()));
                    writeValue(writer, row, c);
                }
                writer.EndObject();
                // The callback answers false once the device has refused bytes.
                return !stream.failed();
            });
        // A read error is checked before a write failure. Either way the function returns with the
        // JSON left unclosed.
        if (!error.isEmpty())
            return readFailed(error);
        if (stream.failed())
            return writeFailed(out.errorString());
        writer.EndArray();
    }
    writer.EndObject();
    // The closing newline is counted in the total, and the final Flush pushes out the last partial
    // buffer.
    stream.Put('\n');
    stream.Flush();
    if (stream.failed())
        return writeFailed(out.errorString());
    return stream.written();
}

Result<qint64> writeBackupFile(const QString& databaseFile, const QString& userId, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed(file.errorString());
    const Result<qint64> written = writeBackup(databaseFile, userId, file);
    if (!written) {
        // cancelWriting discards the new content, so any file already at `path` is left exactly as
        // it was.
        file.cancelWriting();
        return written;
    }
    // The complete backup replaces the file only on commit, and a commit that fails is reported as
    // a write failure.
    if (!file.commit())
        return writeFailed(file.errorString());
    return written;
}

Result<QString> writeNewBackupFile(const QString& databaseFile, const QString& userId, const QString& folder,
                                   const QDateTime& local,
                                   const std::function<QString(const QDateTime&)>& nameFor, qint64* size)
{
    constexpr int kSecondsToTry = 60;
    if (!QDir().mkpath(folder))
        return writeFailed(QDir::toNativeSeparators(folder));
    // The temporary file is made in the target folder itself, so the later rename stays inside one
    // filesystem. Qt fills in the XXXXXX, and on every early return the destructor deletes the
    // .part file.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".korvane-backup-XXXXXX.part")));
    if (!file.open())
        return writeFailed(file.errorString());
    const Result<qint64> written = writeBackup(databaseFile, userId, file);
    if (!written)
        return written.error();
    // The flush comes before close so that a write error surfaces here instead of being lost at
    // close.
    if (!file.flush())
        return writeFailed(file.errorString());
    file.close();
    for (int second = 0; second < kSecondsToTry; ++second) {
        // nameFor is called without an emptiness check, so callers must always pass one.
        const QString path = QDir(folder).filePath(nameFor(local.addSecs(second)));
        // QFile::rename never replaces an existing file.
        if (QFile::rename(file.fileName(), path)) {
            // Turns off automatic removal now that the content lives under its final name.
            file.setAutoRemove(false);
            if (size)
                *size = *written;
            return path;
        }
        // When the rename failed but nothing exists at `path`, the cause is not a name clash, so
        // it fails at once instead of trying the next second.
        if (!QFileInfo::exists(path))
            return writeFailed(QDir::toNativeSeparators(path));
    }
    return Error::withCode(ErrorCode::Duplicate,
                           i18n::text(QStringLiteral("settings:backup.errors.noFreeName")));
}

QString databaseFileOf(data::Adapter& adapter)
{
    // An empty path means the connection is not open yet. A trivial query opens it, and its result
    // is discarded; if opening fails, the path stays empty.
    if (adapter.database().filePath().isEmpty())
        (void)adapter.getAll(QStringLiteral("SELECT 1"));
    return adapter.database().filePath();
}

} // namespace core::safety

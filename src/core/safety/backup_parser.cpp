/*
 * Reads backup JSON files with RapidJSON's streaming reader, so a file is never held whole in
 * memory. One Handler serves both uses. Without a sink it only records what the summary needs: the
 * _meta fields, rows per table, and the first structural and row faults. With a sink, as in
 * parseBackupRows, it also hands each table and each checked row over as they end. parse folds the
 * reader's result and the handler's recorded errors into one Status, and summarise orders the
 * faults for the summary.
 */
#include "backup_parser.h"

#include "backup_tables.h"
#include "core/data/business_date.h"
#include "core/data/schema.h"
#include "core/i18n/catalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <rapidjson/error/en.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace core::safety {

namespace {

Error invalid(const char* key, const i18n::Values& values = {})
{
    return Error::invalid(i18n::text(QLatin1String(key), values));
}

QString editionName(const QString& edition)
{
    return i18n::text(QStringLiteral("settings:backup.editions.") + edition);
}

// A scalar as the reader hands it over; a string points into the reader's buffer.
struct Scalar
{
    enum Type { Null, Bool, Number, String } type;
    double number = 0; // the number, or 1/0 for a boolean
    const char* text = nullptr;
    rapidjson::SizeType length = 0;

    // A string counts by its length, so "0" is truthy. A number or boolean counts when it is
    // nonzero, and null carries number 0, so it is false.
    bool truthy() const { return type == String ? length > 0 : number != 0; }
};

// Texts of `_meta` and top-level keys longer than this are never names the format uses: they are read
// as absent rather than copied.
constexpr rapidjson::SizeType kMaxNameBytes = 1024;

// The columns of each table that hold a business date (YYYY-MM-DD, or nothing).
bool isDateColumn(const QString& table, const QString& column)
{
    // Built on first use. A table missing from the map yields an empty list, so none of its
    // columns counts as a date.
    static const QHash<QString, QStringList> dates = {
        {QStringLiteral("items"), {QStringLiteral("expiry_date"), QStringLiteral("manufacture_date")}},
        {QStringLiteral("item_batches"), {QStringLiteral("expiry_date"), QStringLiteral("manufacture_date")}},
        {QStringLiteral("sale_invoices"), {QStringLiteral("date"), QStringLiteral("due_date")}},
        {QStringLiteral("sale_invoice_items"), {QStringLiteral("expiry_date")}},
        {QStringLiteral("payment_ins"), {QStringLiteral("date"), QStringLiteral("cheque_date")}},
        {QStringLiteral("estimates"), {QStringLiteral("date")}},
        {QStringLiteral("credit_notes"), {QStringLiteral("date")}},
        {QStringLiteral("purchase_invoices"),
         {QStringLiteral("date"), QStringLiteral("due_date"), QStringLiteral("expected_delivery_date")}},
        {QStringLiteral("purchase_returns"), {QStringLiteral("date")}},
        {QStringLiteral("payment_outs"), {QStringLiteral("date"), QStringLiteral("cheque_date")}},
        {QStringLiteral("expenses"), {QStringLiteral("date")}},
        {QStringLiteral("bank_transactions"), {QStringLiteral("date")}},
        {QStringLiteral("cash_transactions"), {QStringLiteral("date")}},
        {QStringLiteral("cheques"), {QStringLiteral("date"), QStringLiteral("due_date")}},
        {QStringLiteral("loan_payments"), {QStringLiteral("date")}},
    };
    return dates.value(table).contains(column);
}

// A stored business date: empty, YYYY-MM-DD naming a real day, or such a day followed by a time.
bool isStoredDate(QByteArrayView text)
{
    if (text.isEmpty())
        return true;
    // Any text past the tenth character must begin with T. A day followed by a space or other text
    // is refused, while a day followed by T and anything else passes. Shorter texts go whole to
    // isBusinessDate, which judges the form.
    if (text.size() > 10 && text[10] != 'T')
        return false;
    return data::isBusinessDate(QString::fromLatin1(text.first(std::min<qsizetype>(text.size(), 10))));
}

// Whether a text holds a number as a whole (as SQLite stores text given to a numeric column).
bool isNumberText(QByteArrayView text)
{
    bool ok = false;
    const double value = QByteArray(text.data(), text.size()).trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// The SAX handler behind both reading passes. It follows the nesting depth: 1 is the file's top-level
// object, 2 the inside of `_meta` or of a table's array, 3 the inside of a row.
class Handler
{
public:
    // A null sink means checking only: nothing is handed over, and row faults do not stop the
    // reader.
    explicit Handler(const BackupRowSink* sink) : m_sink(sink) {}

    // What the first pass saw.
    bool topIsObject = false;
    bool metaIsObject = false;
    bool hasVersion = false;
    bool hasTables = false;
    BackupSummary summary;
    QString notArrayTable; // the first backup table found not to be an array
    std::optional<Error> sinkError;
    std::optional<Error> tooDeep;  // stops the parse: nesting beyond the format's
    std::optional<Error> rowError; // the first row that does not fit its table

    bool Null() { return scalar({Scalar::Null}); }
    bool Bool(bool b) { return scalar({Scalar::Bool, b ? 1.0 : 0.0}); }
    bool Int(int i) { return number(double(i)); }
    bool Uint(unsigned u) { return number(double(u)); }
    bool Int64(int64_t i) { return number(double(i)); }
    bool Uint64(uint64_t u) { return number(double(u)); }
    bool Double(double d) { return number(d); }
    // RapidJSON calls this only when told to parse numbers as strings, which kParseFlags does not
    // ask for. Returning false would stop the parse.
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        // Inside a captured structured value, strings go to the JSON writer. captureFits then
        // refuses the row once the captured text grows past kMaxBackupTextBytes.
        if (m_capture) {
            if (length > kMaxBackupTextBytes)
                return refuseRow(tooLong());
            return m_capture->String(text, length) && captureFits();
        }
        // The string is only a view into the reader's buffer. scalar copies whatever it keeps
        // before returning.
        return scalar({Scalar::String, 0, text, length});
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_capture) {
            if (length > kMaxBackupTextBytes)
                return refuseRow(tooLong());
            return m_capture->Key(text, length) && captureFits();
        }
        // Row keys are matched to column indexes as raw bytes, with no QString built. An unknown
        // key gives -1, and its value, nested parts included, is then ignored.
        if (m_depth == 3 && m_inRow) {
            m_column = m_table ? columnIndex(text, length) : -1;
            return true;
        }
        const QString name = length <= kMaxNameBytes ? QString::fromUtf8(text, length) : QString();
        if (m_depth == 1)
            m_topKey = name;
        else if (m_depth == 2 && m_inMeta)
            m_metaKey = name;
        return true;
    }
    bool StartObject() { return startContainer(true); }
    bool StartArray() { return startContainer(false); }
    bool EndObject(rapidjson::SizeType) { return endContainer(true); }
    bool EndArray(rapidjson::SizeType) { return endContainer(false); }

private:
    // The column a row key names, compared as UTF-8 bytes. Rows written by this application list their
    // columns in table order, so the column after the previous one is tried first.
    int columnIndex(const char* text, rapidjson::SizeType length) const
    {
        const QByteArrayView key(text, qsizetype(length));
        const int count = int(m_columnNames.size());
        for (int step = 0; step < count; ++step) {
            // The search starts one past the previous column and wraps around. With columns id,
            // name, price and previous key name (index 1), index 2 is tried first, then 0, then 1.
            // At a row's start m_column is -1, so the search begins at 0.
            const int i = (m_column + 1 + step) % count;
            if (m_columnNames[size_t(i)] == key)
                return i;
        }
        return -1;
    }

    // A value (scalar, or the start of a container) arrives at the current depth.
    bool arrive(bool isObject, bool isArray, bool truthy)
    {
        // The root value arrives at depth 0. Only an object lets later keys be read as _meta or
        // tables.
        if (m_depth == 0) {
            topIsObject = isObject;
            return true;
        }
        // A top-level key that is neither _meta nor a backup table is skipped, along with its
        // whole value, because m_table stays null while it is read.
        if (m_depth == 1 && topIsObject) {
            if (m_topKey == QLatin1String("_meta")) {
                metaIsObject = isObject;
                m_inMeta = isObject;
                if (isObject)
                    hasVersion = hasTables = false;
                return true;
            }
            if (const data::TableDefinition* table = backupTable(m_topKey)) {
                if (!isArray) {
                    // Only the first such table is named, and parsing goes on. With m_table unset,
                    // its contents are skipped.
                    if (notArrayTable.isEmpty())
                        notArrayTable = m_topKey;
                    return true;
                }
                m_table = table;
                m_tableName = m_topKey;
                m_columnNames.clear();
                m_dateColumns.clear();
                // Column names and date flags are prepared once per table, so each row key is
                // compared against ready UTF-8 bytes.
                for (const auto& column : table->columns) {
                    m_columnNames.push_back(column.name.toUtf8());
                    m_dateColumns.push_back(isDateColumn(m_topKey, column.name));
                }
                m_ids.clear();
                // A table key that appears again in the file restarts its row count and its id
                // set.
                summary.rowCounts[m_tableName] = 0;
                if (m_sink && m_sink->tableStarted)
                    return keep(m_sink->tableStarted(m_tableName));
            }
            return true;
        }
        if (m_depth == 2 && m_inMeta) {
            if (m_metaKey == QLatin1String("version")) {
                // A version counts when it is a non-empty string, a nonzero number, true, an
                // object or an array. An empty string, 0, false and null do not count.
                hasVersion = truthy || isObject || isArray;
            } else if (m_metaKey == QLatin1String("tables")) {
                // A list of at least one table; its elements are counted as they come.
                hasTables = false;
                m_inMetaTables = isArray;
            }
            return true;
        }
        if (m_depth == 3 && m_inMetaTables) {
            // Any element at all inside _meta.tables is enough.
            hasTables = true;
            return true;
        }
        if (m_depth == 2 && m_table) {
            // Counted before the shape check, so the count is the 1-based position of the row,
            // which rowText reports.
            ++summary.rowCounts[m_tableName];
            if (!isObject)
                return refuseRow(rowText("settings:backup.errors.rowNotObject"));
            m_inRow = true;
            m_column = -1;
            // m_row is reused for every row, so its values, texts and flag are all reset. There is
            // one default value per table column.
            m_row.values.assign(m_table->columns.size(), BackupRow::Value{});
            m_row.texts.resize(0);
            m_row.hasAnyColumn = false;
            return true;
        }
        return true;
    }

    bool number(double value) { return scalar({Scalar::Number, value}); }

    bool scalar(const Scalar& value)
    {
        if (m_capture)
            return captureScalar(value);
        if (!arrive(false, false, value.truthy()))
            return false;
        if (m_depth == 2 && m_inMeta) {
            if (value.type == Scalar::String) {
                const QString text =
                    QString::fromUtf8(value.text, qsizetype(std::min(value.length, kMaxNameBytes)));
                if (m_metaKey == QLatin1String("version"))
                    summary.version = text;
                else if (m_metaKey == QLatin1String("edition"))
                    summary.edition = text;
                else if (m_metaKey == QLatin1String("timestamp"))
                    summary.timestamp = text;
            } else if (value.type == Scalar::Number && m_metaKey == QLatin1String("version")) {
                // A numeric version is kept as QString::number's short form, so 2 becomes "2".
                summary.version = QString::number(value.number);
            }
        } else if (m_depth == 3 && m_inRow && m_column >= 0) {
            BackupRow::Value& cell = m_row.values[size_t(m_column)];
            // Any column type other than Text is treated as numeric.
            const bool numeric = m_table->columns[size_t(m_column)].type != data::ColumnType::Text;
            switch (value.type) {
            case Scalar::Null:
                cell = {BackupRow::Kind::Null};
                break;
            case Scalar::Number:
                cell = {BackupRow::Kind::Number, value.number};
                break;
            case Scalar::Bool:
                // Stored as the database service stores a boolean, in any column.
                setText(cell, value.number != 0 ? QByteArrayView("true") : QByteArrayView("false"));
                break;
            case Scalar::String: {
                if (value.length > kMaxBackupTextBytes)
                    return refuseRow(tooLong());
                const QByteArrayView text(value.text, qsizetype(value.length));
                // Only a numeric column turns blank text into null; in a text column the spaces
                // are kept as given.
                if (numeric && text.trimmed().isEmpty()) {
                    cell = {BackupRow::Kind::Null}; // a number left blank is no number
                    break;
                }
                if (numeric && !isNumberText(text))
                    return refuseRow(notNumber());
                setText(cell, text);
                break;
            }
            }
            // Any value of a known column marks the row as having content, null included.
            m_row.hasAnyColumn = true;
        }
        return true;
    }

    void setText(BackupRow::Value& cell, QByteArrayView text)
    {
        // A row's texts sit back to back in one buffer, and each cell holds an offset and a
        // length. For example, cells abc then de hold offset 0 length 3 and offset 3 length 2.
        cell = {BackupRow::Kind::Text, 0, m_row.texts.size(), text.size()};
        m_row.texts.append(text);
    }

    bool captureScalar(const Scalar& value)
    {
        // Strings never come here, because String passes them to the writer itself.
        switch (value.type) {
        case Scalar::Null:
            return m_capture->Null() && captureFits();
        case Scalar::Bool:
            return m_capture->Bool(value.number != 0) && captureFits();
        case Scalar::Number:
            // Every number is written as a double, so an integer 5 appears as 5.0 in the kept
            // text.
            return m_capture->Double(value.number) && captureFits();
        case Scalar::String:
            break;
        }
        return true;
    }

    bool captureFits()
    {
        if (m_captureBuffer.GetSize() <= kMaxBackupTextBytes)
            return true;
        return refuseRow(tooLong());
    }

    bool startContainer(bool isObject)
    {
        // Checked before anything else, captures included. Depth rises by one per open container,
        // so exceeding kMaxBackupNesting stops the reader at once.
        if (m_depth >= kMaxBackupNesting) {
            tooDeep =
                Error::invalid(i18n::text(QStringLiteral("settings:backup.errors.tooDeep"),
                                          {{QStringLiteral("max"), QString::number(kMaxBackupNesting)}}));
            return false;
        }
        // Inside a capture, containers go only to the writer. The depth is still counted so that
        // the capture's end can be found.
        if (m_capture) {
            ++m_depth;
            return isObject ? m_capture->StartObject() : m_capture->StartArray();
        }
        if (!arrive(isObject, !isObject, true))
            return false;
        if (m_depth == 3 && m_inRow && m_column >= 0) {
            // A structured value of a known column: kept as its JSON text, in a text column only.
            if (m_table->columns[size_t(m_column)].type != data::ColumnType::Text)
                return refuseRow(notNumber());
            m_captureBuffer.Clear();
            m_capture = std::make_unique<rapidjson::Writer<rapidjson::StringBuffer>>(m_captureBuffer);
            // The row's depth is remembered, so the close that returns to it ends the capture.
            m_captureDepth = m_depth;
            ++m_depth;
            return isObject ? m_capture->StartObject() : m_capture->StartArray();
        }
        ++m_depth;
        return true;
    }

    bool endContainer(bool isObject)
    {
        // The depth is lowered first, so the checks below see the level of the value that just
        // closed.
        --m_depth;
        if (m_capture) {
            const bool ok = isObject ? m_capture->EndObject() : m_capture->EndArray();
            // Back at the row's depth, the outermost captured container has closed, and its JSON
            // text becomes the cell.
            if (m_depth == m_captureDepth) {
                setText(m_row.values[size_t(m_column)],
                        QByteArrayView(m_captureBuffer.GetString(), qsizetype(m_captureBuffer.GetSize())));
                m_row.hasAnyColumn = true;
                m_capture.reset();
            }
            return ok;
        }
        if (m_depth == 2 && m_inRow) {
            m_inRow = false;
            // A row with no known column counts in rowCounts but is neither checked nor handed
            // over.
            if (!m_row.hasAnyColumn)
                return true; // nothing this table knows: skipped
            if (Status fits = checkRow(); !fits)
                return refuseRow(fits.error());
            if (m_sink && m_sink->row)
                return keep(m_sink->row(m_tableName, m_row));
        } else if (m_depth == 2 && m_inMetaTables) {
            m_inMetaTables = false;
        } else if (m_depth == 1) {
            m_inMeta = false;
            m_table = nullptr;
        }
        return true;
    }

    // A row's id: a text, not empty, not met before in this table.
    Status checkRow()
    {
        // The id must be the table's first column, named id, holding non-empty text. A numeric id
        // is refused.
        const BackupRow::Value& id = m_row.values[0];
        if (id.kind != BackupRow::Kind::Text || id.length == 0 ||
            m_table->columns[0].name != QLatin1String("id"))
            return rowText("settings:backup.errors.rowWithoutId");
        const QByteArrayView text = m_row.text(id);
        // fromRawData looks the id up without copying it. The insert below does copy, because the
        // row's buffer is reused for the next row.
        if (m_ids.contains(QByteArray::fromRawData(text.data(), text.size())))
            return Error::invalid(i18n::text(
                QStringLiteral("settings:backup.errors.duplicateId"),
                {{QStringLiteral("table"), m_tableName}, {QStringLiteral("id"), QString::fromUtf8(text)}}));
        m_ids.insert(text.toByteArray());
        for (size_t c = 0; c < m_dateColumns.size(); ++c) {
            const BackupRow::Value& value = m_row.values[c];
            // Absent and null dates pass. Anything else must be text in stored form, so a number
            // in a date column is refused.
            if (!m_dateColumns[c] || value.kind == BackupRow::Kind::Absent ||
                value.kind == BackupRow::Kind::Null)
                continue;
            if (value.kind != BackupRow::Kind::Text || !isStoredDate(m_row.text(value)))
                return rowText("settings:backup.errors.notDate",
                               {{QStringLiteral("column"), m_table->columns[c].name}});
        }
        return {};
    }

    Error rowText(const char* key, i18n::Values values = {}) const
    {
        values.insert(QStringLiteral("table"), m_tableName);
        // rowCounts already includes the current row, so this is that row's position.
        values.insert(QStringLiteral("row"), QString::number(summary.rowCounts.value(m_tableName)));
        return Error::invalid(i18n::text(QLatin1String(key), values));
    }

    Error tooLong() const
    {
        return rowText("settings:backup.errors.tooLong",
                       {{QStringLiteral("column"), columnName()},
                        {QStringLiteral("max"), QString::number(kMaxBackupTextBytes / (1024 * 1024))}});
    }

    Error notNumber() const
    {
        return rowText("settings:backup.errors.notNumber", {{QStringLiteral("column"), columnName()}});
    }

    QString columnName() const
    {
        return m_table && m_column >= 0 ? m_table->columns[size_t(m_column)].name : QString();
    }

    // The first row that does not fit is kept; while rows are being handed over the parse stops there,
    // while only checking it goes on so that faults of the file's structure still come first.
    bool refuseRow(const Error& error)
    {
        if (!rowError)
            rowError = error;
        m_capture.reset();
        // Only the first error is kept. The capture is dropped, so later values are not written
        // into it. With a sink, returning false stops the reader with kParseErrorTermination,
        // which parse maps back to rowError.
        return !m_sink;
    }

    bool keep(const Status& status)
    {
        if (status)
            return true;
        sinkError = status.error();
        // Returning false stops the reader; parse then reports this error ahead of any JSON error.
        return false;
    }

    const BackupRowSink* m_sink;
    int m_depth = 0;
    QString m_topKey;
    QString m_metaKey;
    bool m_inMeta = false;
    bool m_inMetaTables = false; // inside `_meta.tables`, when it is an array
    const data::TableDefinition* m_table = nullptr;
    std::vector<QByteArray> m_columnNames; // m_table's columns as UTF-8
    std::vector<bool> m_dateColumns;       // which of them hold business dates
    QString m_tableName;
    bool m_inRow = false;
    int m_column = -1;
    BackupRow m_row;
    QSet<QByteArray> m_ids; // the ids of m_table's rows so far
    rapidjson::StringBuffer m_captureBuffer;
    std::unique_ptr<rapidjson::Writer<rapidjson::StringBuffer>> m_capture;
    int m_captureDepth = 0;
};

// Iterative: the reader keeps its own stack on the heap, so no nesting in a file can exhaust the
// thread's stack (and the handler refuses nesting deeper than the format's anyway).
constexpr unsigned kParseFlags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;

Error parseError(const rapidjson::ParseResult& result)
{
    // The English reason comes from RapidJSON. The offset is the byte position where the reader
    // stopped.
    const char* reason = rapidjson::GetParseError_En(result.Code());
    if (!reason || !*reason)
        return invalid("settings:backup.errors.invalidJson");
    return Error::invalid(i18n::text(QStringLiteral("settings:backup.errors.jsonError"),
                                     {{QStringLiteral("reason"), QString::fromUtf8(reason)},
                                      {QStringLiteral("offset"), QString::number(result.Offset())}}));
}

template <typename Stream> Status parse(Stream& stream, Handler& handler)
{
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
    // Nesting and sink errors stop the reader by returning false. The termination code that
    // follows must not be reported instead of them.
    if (handler.tooDeep)
        return *handler.tooDeep;
    if (handler.sinkError)
        return *handler.sinkError;
    if (result.IsError()) {
        // A termination while a row error is recorded is that row's fault. Any other reader error
        // is reported as invalid JSON with its reason.
        if (handler.rowError && result.Code() == rapidjson::kParseErrorTermination)
            return *handler.rowError;
        return parseError(result);
    }
    return {};
}

Result<BackupSummary> summarise(const Status& parsed, const Handler& handler)
{
    if (!parsed)
        return parsed.error();
    // Faults are reported from the most basic: not an object, then missing _meta parts, the wrong
    // edition, a table that is not an array, and last the first bad row.
    if (!handler.topIsObject)
        return invalid("settings:backup.errors.notBackup");
    if (!handler.metaIsObject || !handler.hasVersion || !handler.hasTables)
        return invalid("settings:backup.errors.missingMeta");
    const QString& made = handler.summary.edition;
    // Only a file naming the other known edition is refused. A missing or unknown edition passes.
    if ((made == QLatin1String("online") || made == QLatin1String("offline")) && made != backupEdition()) {
        return invalid("settings:backup.errors.wrongEdition",
                       {{QStringLiteral("made"), editionName(made)},
                        {QStringLiteral("current"), editionName(backupEdition())}});
    }
    if (!handler.notArrayTable.isEmpty())
        return invalid("settings:backup.errors.notArray", {{QStringLiteral("table"), handler.notArrayTable}});
    if (handler.rowError)
        return *handler.rowError;
    return handler.summary;
}

// A file opened for the C library's reader.
struct CFile
{
    std::FILE* handle = nullptr;
    // Closes the handle on every return path of withFile.
    ~CFile()
    {
        if (handle)
            std::fclose(handle);
    }
};

Error unreadable(const QString& path)
{
    // The file is opened again with QFile only to get a readable reason for the failure. Whether
    // this open succeeds is not checked.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return Error{i18n::text(QStringLiteral("settings:backup.errors.fileUnreadable"),
                            {{QStringLiteral("reason"), file.errorString()}})};
}

template <typename Body> Status withFile(const QString& path, Body body)
{
    // A folder gets its own sentence naming it with native separators, before fopen is tried.
    if (QFileInfo(path).isDir())
        return Error::invalid(i18n::text(QStringLiteral("settings:backup.errors.isFolder"),
                                         {{QStringLiteral("path"), QDir::toNativeSeparators(path)}}));
    CFile file;
    // encodeName gives the path in the file system's local 8-bit encoding, as fopen expects.
    file.handle = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file.handle)
        return unreadable(path);
    // A 64 KiB buffer (1 << 16 bytes) that the stream refills as the reader advances, so memory
    // use does not grow with file size.
    std::vector<char> buffer(1 << 16);
    rapidjson::FileReadStream stream(file.handle, buffer.data(), buffer.size());
    return body(stream);
}

} // namespace

Result<BackupSummary> readBackupSummary(const QString& path)
{
    // Checking only: row faults do not stop the reader, so faults of the file's structure later in
    // the file can still be found.
    Handler handler(nullptr);
    const Status parsed =
        withFile(path, [&](rapidjson::FileReadStream& stream) { return parse(stream, handler); });
    // summarise also returns any parse failure before its own checks.
    if (!parsed && !parsed.error().is(ErrorCode::Invalid))
        return parsed.error();
    return summarise(parsed, handler);
}

Result<BackupSummary> readBackupSummaryFromText(const QByteArray& text)
{
    Handler handler(nullptr);
    // The text is read in place, without copying. It lives in the caller's QByteArray for the
    // whole parse.
    rapidjson::MemoryStream stream(text.constData(), size_t(text.size()));
    return summarise(parse(stream, handler), handler);
}

Status parseBackupRows(const QString& path, const BackupRowSink& sink)
{
    // With a sink, the first bad row stops the parse and becomes the returned error. No summary
    // checks are made.
    Handler handler(&sink);
    return withFile(path, [&](rapidjson::FileReadStream& stream) { return parse(stream, handler); });
}

} // namespace core::safety

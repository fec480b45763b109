#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace host {

// The column names shared by all rows of one statement's result. A name that occurs more than once in
// the result keeps the position of its first occurrence.
struct RowShape
{
    QStringList names;
};

// The JSON form of one stored value (see Row).
QJsonValue toJsonValue(const QVariant& value);

class Row;

// The values of consecutive rows of one result, row after row, so that a result of many rows costs a
// few allocations instead of one per row. Filled by RowCollector, then only read.
struct RowBlock
{
    std::shared_ptr<const RowShape> shape;
    std::vector<QVariant> values;
};

// One result row: values keyed by column name, in column order. Cheap to copy (shared shape and values).
//
// A value is held as a QVariant by its stored type: NULL as a null QVariant (QMetaType::Nullptr), INTEGER
// as qlonglong, REAL as double (NaN and infinities already turned into NULL), TEXT as QString (text that
// is not valid UTF-8 already turned into NULL), BLOB as QByteArray. The JSON form of a value follows the
// database service's conversion table: integers and reals as numbers, blobs as arrays of byte values.
class Row
{
public:
    Row() = default;
    // A row of its own (tests and callers that build one by hand).
    Row(std::shared_ptr<const RowShape> shape, const QList<QVariant>& values);
    // The row starting at `offset` in a block of a result.
    Row(std::shared_ptr<const RowBlock> block, qsizetype offset) : m_block(std::move(block)), m_offset(offset)
    {
    }

    qsizetype size() const { return m_block ? m_block->shape->names.size() : 0; }
    const QString& name(qsizetype column) const { return m_block->shape->names.at(column); }
    const QVariant& at(qsizetype column) const { return m_block->values[std::size_t(m_offset + column)]; }
    const QStringList& names() const;

    // The value of the named column; an invalid QVariant when there is no such column.
    QVariant value(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    qsizetype indexOf(QStringView name) const;

    // The same values in their JSON form; undefined when there is no such column.
    QJsonValue jsonAt(qsizetype column) const { return toJsonValue(at(column)); }
    QJsonValue jsonValue(QStringView name) const;

    // The row as a JSON object (keys in QJsonObject's own order).
    QJsonObject toJsonObject() const;

    // Rows are equal when they have the same keys in the same order with identical values.
    friend bool operator==(const Row& a, const Row& b);

private:
    std::shared_ptr<const RowBlock> m_block;
    qsizetype m_offset = 0;
};

using Rows = QList<Row>;

// Appends the rows of one result to a list, their values kept in shared blocks of at most
// kRowsPerBlock rows (so one row kept from a long result keeps only its block alive).
class RowCollector
{
public:
    static constexpr qsizetype kRowsPerBlock = 1024;

    explicit RowCollector(std::shared_ptr<const RowShape> shape) : m_shape(std::move(shape)) {}

    // Appends a row of invalid values to `rows` and returns its values, to be set in place before the
    // next call.
    QVariant* addRow(Rows& rows);

private:
    std::shared_ptr<const RowShape> m_shape;
    std::shared_ptr<RowBlock> m_block;
    qsizetype m_rowsInBlock = 0;
    qsizetype m_blockCapacity = 0;
    qsizetype m_rowsTotal = 0;
};

QJsonArray toJsonArray(const Rows& rows);

} // namespace host

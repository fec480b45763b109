/*
 * Stores result rows as views into shared RowBlocks. Each Row holds its block and the offset of
 * its first value, and reads its column count and names from the block's shape. RowCollector fills
 * blocks for many rows, while the standalone constructor builds a block for a single row. The JSON
 * helpers convert every value through toJsonValue.
 */
#include "result_row.h"

#include <algorithm>

namespace host {

Row::Row(std::shared_ptr<const RowShape> shape, const QList<QVariant>& values)
{
    auto block = std::make_shared<RowBlock>();
    block->shape = std::move(shape);
    block->values.assign(values.begin(), values.end());
    // Values are fitted to the column count: with three names and two values, the third is an
    // invalid QVariant, and extra values are dropped.
    block->values.resize(std::size_t(block->shape->names.size()));
    m_block = std::move(block);
}

const QStringList& Row::names() const
{
    // A default row has no block, so it returns one shared static empty list.
    static const QStringList none;
    return m_block ? m_block->shape->names : none;
}

qsizetype Row::indexOf(QStringView name) const
{
    if (!m_block)
        return -1;
    const QStringList& all = m_block->shape->names;
    // A linear search that returns the first match, so a repeated name resolves to its earliest
    // column.
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i) == name)
            return i;
    }
    return -1;
}

QVariant Row::value(QStringView name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QVariant() : at(i);
}

QJsonValue Row::jsonValue(QStringView name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QJsonValue(QJsonValue::Undefined) : toJsonValue(at(i));
}

QJsonValue toJsonValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        QJsonArray array;
        // Each byte becomes its unsigned value, so the byte 0xFF gives 255 rather than -1.
        for (const char byte : bytes)
            array.append(int(static_cast<unsigned char>(byte)));
        return array;
    }
    // Null values and every type not listed above become JSON null.
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

QJsonObject Row::toJsonObject() const
{
    QJsonObject object;
    for (qsizetype i = 0; i < size(); ++i)
        object.insert(name(i), toJsonValue(at(i)));
    return object;
}

bool operator==(const Row& a, const Row& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QVariant& x = a.at(i);
        const QVariant& y = b.at(i);
        // Type ids are compared as well as values, so an integer 1 and a real 1.0 are unequal.
        if (x.typeId() != y.typeId() || x != y)
            return false;
    }
    // Names are compared only after all values match, and the comparison is skipped when both rows
    // share one shape object.
    if (a.size() == 0 || a.m_block->shape == b.m_block->shape)
        return true;
    return a.names() == b.names();
}

QJsonArray toJsonArray(const Rows& rows)
{
    QJsonArray array;
    for (const Row& row : rows)
        array.append(row.toJsonObject());
    return array;
}

QVariant* RowCollector::addRow(Rows& rows)
{
    const std::size_t columns = std::size_t(m_shape->names.size());
    if (!m_block || m_rowsInBlock == m_blockCapacity) {
        // Blocks double from a few rows up to kRowsPerBlock and are never moved once reserved.
        m_blockCapacity = std::clamp(m_rowsTotal, qsizetype(8), kRowsPerBlock);
        m_block = std::make_shared<RowBlock>();
        m_block->shape = m_shape;
        // Reserving the whole block up front means the resizes below never reallocate, so the
        // returned pointers stay valid while the block fills.
        m_block->values.reserve(std::size_t(m_blockCapacity) * columns);
        m_rowsInBlock = 0;
    }
    std::vector<QVariant>& values = m_block->values;
    const std::size_t offset = values.size();
    values.resize(offset + columns);
    ++m_rowsInBlock;
    ++m_rowsTotal;
    rows.append(Row(std::shared_ptr<const RowBlock>(m_block), qsizetype(offset)));
    return values.data() + offset;
}

} // namespace host

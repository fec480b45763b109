#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace host {

// The column names shared by all rows of one statement's result. A name that occurs more than once in
// the result keeps the position of its first occurrence.
struct RowShape
{
    QStringList names;
};

// The JSON form of one stored value (see Row).
QJsonValue toJsonValue(const QVariant& value);

// One result row: values keyed by column name, in column order. Cheap to copy (shared shape, implicitly
// shared values).
//
// A value is held as a QVariant by its stored type: NULL as a null QVariant (QMetaType::Nullptr), INTEGER
// as qlonglong, REAL as double (NaN and infinities already turned into NULL), TEXT as QString (text that
// is not valid UTF-8 already turned into NULL), BLOB as QByteArray. The JSON form of a value follows the
// database service's conversion table: integers and reals as numbers, blobs as arrays of byte values.
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const RowShape> shape, QList<QVariant> values)
        : m_shape(std::move(shape)), m_values(std::move(values))
    {
    }

    qsizetype size() const { return m_values.size(); }
    const QString& name(qsizetype column) const { return m_shape->names.at(column); }
    const QVariant& at(qsizetype column) const { return m_values.at(column); }
    const QStringList& names() const;

    // The value of the named column; an invalid QVariant when there is no such column.
    QVariant value(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    qsizetype indexOf(QStringView name) const;

    // The same values in their JSON form; undefined when there is no such column.
    QJsonValue jsonAt(qsizetype column) const { return toJsonValue(m_values.at(column)); }
    QJsonValue jsonValue(QStringView name) const;

    // The row as a JSON object (keys in QJsonObject's own order).
    QJsonObject toJsonObject() const;

    // Rows are equal when they have the same keys in the same order with identical values.
    friend bool operator==(const Row& a, const Row& b);

private:
    std::shared_ptr<const RowShape> m_shape;
    QList<QVariant> m_values;
};

using Rows = QList<Row>;

QJsonArray toJsonArray(const Rows& rows);

} // namespace host

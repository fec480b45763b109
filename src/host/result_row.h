#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace host {

// The column names shared by all rows of one statement's result. A name that occurs more than once in
// the result keeps the position of its first occurrence.
struct RowShape
{
    QStringList names;
};

// One result row: values keyed by column name, in column order. Cheap to copy (shared shape, implicitly
// shared values). Values follow the conversion rules of Database::query().
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const RowShape> shape, QList<QJsonValue> values)
        : m_shape(std::move(shape)), m_values(std::move(values))
    {
    }

    qsizetype size() const { return m_values.size(); }
    const QString& name(qsizetype column) const { return m_shape->names.at(column); }
    const QJsonValue& at(qsizetype column) const { return m_values.at(column); }
    const QStringList& names() const;

    // The value of the named column; undefined (QJsonValue::Undefined) when there is no such column.
    QJsonValue value(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    qsizetype indexOf(QStringView name) const;

    // The row as a JSON object (keys in QJsonObject's own order).
    QJsonObject toJsonObject() const;

    // Rows are equal when they have the same keys in the same order with identical values.
    friend bool operator==(const Row& a, const Row& b);

private:
    std::shared_ptr<const RowShape> m_shape;
    QList<QJsonValue> m_values;
};

using Rows = QList<Row>;

QJsonArray toJsonArray(const Rows& rows);

} // namespace host

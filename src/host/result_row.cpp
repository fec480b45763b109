#include "result_row.h"

namespace host {

const QStringList& Row::names() const
{
    static const QStringList none;
    return m_shape ? m_shape->names : none;
}

qsizetype Row::indexOf(QStringView name) const
{
    if (!m_shape)
        return -1;
    const QStringList& all = m_shape->names;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i) == name)
            return i;
    }
    return -1;
}

QJsonValue Row::value(QStringView name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QJsonValue(QJsonValue::Undefined) : m_values.at(i);
}

QJsonObject Row::toJsonObject() const
{
    QJsonObject object;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        object.insert(m_shape->names.at(i), m_values.at(i));
    return object;
}

bool operator==(const Row& a, const Row& b)
{
    if (a.m_values != b.m_values)
        return false;
    if (a.m_shape == b.m_shape)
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

} // namespace host

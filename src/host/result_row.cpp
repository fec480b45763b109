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

QVariant Row::value(QStringView name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QVariant() : m_values.at(i);
}

QJsonValue Row::jsonValue(QStringView name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QJsonValue(QJsonValue::Undefined) : toJsonValue(m_values.at(i));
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
        for (const char byte : bytes)
            array.append(int(static_cast<unsigned char>(byte)));
        return array;
    }
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

QJsonObject Row::toJsonObject() const
{
    QJsonObject object;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        object.insert(m_shape->names.at(i), toJsonValue(m_values.at(i)));
    return object;
}

bool operator==(const Row& a, const Row& b)
{
    if (a.m_values.size() != b.m_values.size())
        return false;
    for (qsizetype i = 0; i < a.m_values.size(); ++i) {
        const QVariant& x = a.m_values.at(i);
        const QVariant& y = b.m_values.at(i);
        if (x.typeId() != y.typeId() || x != y)
            return false;
    }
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

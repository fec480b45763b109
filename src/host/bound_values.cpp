/*
 * Rebuilds the compact values as a QJsonArray in the same order, turning each text's UTF-8 slice
 * of the shared buffer into a JSON string.
 */
#include "bound_values.h"

#include <QString>

namespace host {

QJsonArray BoundValues::toJson() const
{
    QJsonArray values;
    for (const Entry& entry : m_entries) {
        switch (entry.kind) {
        case Kind::Null:
            values.append(QJsonValue::Null);
            break;
        case Kind::Number:
            values.append(entry.number);
            break;
        case Kind::Text:
            values.append(QString::fromUtf8(text(entry)));
            break;
        }
    }
    return values;
}

} // namespace host

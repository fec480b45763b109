/*
 * Compares each key of the edited object with the saved value using QJsonValue equality, and keeps
 * only the keys whose values differ.
 */
#include "changed_fields.h"

namespace core::data {

QJsonObject changedFields(const QJsonObject& saved, const QJsonObject& edited)
{
    QJsonObject changes;
    for (auto it = edited.constBegin(); it != edited.constEnd(); ++it) {
        if (saved.value(it.key()) != it.value())
            changes.insert(it.key(), it.value());
    }
    return changes;
}

} // namespace core::data

#pragma once

#include <QJsonObject>

namespace core::data {

// What a settings save writes: the fields of `edited` whose values are not identical to those in `saved`.
// Identical means the same JSON type and value: 1 and "1" differ, as do 1 and true, and a field missing
// from `saved` differs from any value including null. Fields only in `saved` are not changes. An empty
// result means there is nothing to write.
QJsonObject changedFields(const QJsonObject& saved, const QJsonObject& edited);

} // namespace core::data

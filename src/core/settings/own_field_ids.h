#pragma once

#include <QRandomGenerator>
#include <QSet>
#include <QString>

namespace core::settings {

// A new own-field id: "f_" and 8 characters drawn uniformly from a to z and 0 to 9, drawn again until
// it is not in `taken` (which holds every existing id, removed fields included).
QString newOwnFieldId(const QSet<QString>& taken, QRandomGenerator& random = *QRandomGenerator::global());

} // namespace core::settings

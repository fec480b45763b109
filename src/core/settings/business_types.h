#pragma once

#include <QString>
#include <QStringList>

namespace core::settings {

// The business types a profile can start from, stored in company_settings.business_type as their key:
// general, pharmacy, grocery, hardware, electronics, clothing, wholesale, cafe, warehouse, in the order
// pickers list them.
const QStringList& businessTypeKeys();

// Whether `key` (compared exactly, after trimming) is one of the nine types.
bool isKnownBusinessType(const QString& key);

// The label of a stored type: the type's own label for a known key, "Not set" for a blank one and
// "Other" for any other text.
QString businessTypeLabel(const QString& key);

} // namespace core::settings

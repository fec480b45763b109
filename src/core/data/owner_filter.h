#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringView>

namespace core::data {

// A WHERE fragment and the values for its placeholders, in order.
struct SqlCondition
{
    QString sql;
    QJsonArray params;
};

// True when the text has the exact form of a UUID: 8-4-4-4-12 hexadecimal digits.
bool isUuid(QStringView text);

// The owner and branch condition every list and report uses. Rows belong to `ownerId` (the active
// organisation, or the signed-in user for personal tables). When `branchId` is a UUID, only rows of that
// branch are kept: a row's branch is its branch_id, or the organisation itself when branch_id is NULL
// (the main branch). Any other branch id adds no branch condition. `qualifier` prefixes the columns
// (such as "si" for si.user_id). Values travel as placeholders, never inside the text.
SqlCondition ownerBranchCondition(const QString& ownerId, const QString& branchId = {},
                                  const QString& qualifier = {});

} // namespace core::data

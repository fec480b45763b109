#pragma once

#include "core/result.h"

#include <QList>
#include <QString>

namespace core::data {
class Adapter;
}

namespace core::identity {

struct Branch
{
    QString id;
    QString name;
    QString code;
    bool isMain = false;
};

namespace branches {

// A typed code as stored: trimmed and in capitals ("ab1" becomes "AB1").
QString normalizeCode(const QString& typed);

// Whether a code is one to six characters, each A-Z or 0-9.
bool isValidCode(const QString& code);

// The business's branches that are not archived: the main one first, then by name.
Result<QList<Branch>> list(data::Adapter& adapter, const QString& organisationId);

// Adds a branch. Refused with the code rule's message when the code does not follow it.
Result<Branch> create(data::Adapter& adapter, const QString& organisationId, const QString& name,
                      const QString& code);

// Renames a branch of the business and sets its code, under the same rule. A branch that is gone,
// archived or of another business fails as not found.
Status rename(data::Adapter& adapter, const QString& organisationId, const QString& id, const QString& name,
              const QString& code);

} // namespace branches
} // namespace core::identity

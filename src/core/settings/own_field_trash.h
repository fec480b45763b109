#pragma once

#include "core/identity/author_stamp.h"
#include "core/result.h"

#include <QJsonObject>
#include <QString>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::settings {

// Deletes a removed own field for good: in one write transaction its definition goes to the trash as an
// "item_field" entry (label: the field's name; the definition in the entry's settings under
// "item_field") and the shortened definitions are written. `forGood` is passed on to the trash (see
// deleteWithTrash). Refusals are those of deleteOwnFieldForGood and saveBusinessProfile; nothing is
// written when one comes back.
Status deleteOwnFieldThroughTrash(data::Adapter& adapter, const identity::AuthorStamp& author,
                                  const QString& fieldId, bool forGood = false);

// Brings an own field back from a trash entry: appends its definition inside the caller's write
// transaction. Refused with "This entry already exists" when a field with its id is present.
Status restoreOwnFieldEntry(data::Executor& db, const QString& organisationId, const QJsonObject& definition);

} // namespace core::settings

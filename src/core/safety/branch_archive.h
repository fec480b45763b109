#pragma once

#include "core/identity/author_stamp.h"
#include "core/result.h"

#include <QString>

namespace core::data {
class Adapter;
}

namespace core::safety {

// Archives a branch of the author's business, in one write transaction: a trash entry of kind "branch"
// keeps the branch as it was (so it can be restored for 30 days), then archived_at and updated_at become
// now. The branch's documents, stock and cash stay where they are.
//
// Refused with "The Main branch cannot be archived" for the business's main branch. A branch that is not
// there, already archived or of another business fails with an empty message (the screen shows its
// generic failure text). Nothing is written when it fails.
Status archiveBranch(data::Adapter& adapter, const identity::AuthorStamp& author, const QString& branchId);

} // namespace core::safety

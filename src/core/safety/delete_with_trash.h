#pragma once

#include "core/result.h"

#include <QString>
#include <functional>

namespace core::safety {

// The question a screen asks when a record is too large for the trash.
struct DeleteForGoodQuestion
{
    QString title;       // "Too large for Trash"
    QString message;     // "Too large for Trash. Delete for good?"
    QString confirmText; // "Delete for good"
};

// The texts of that question, translated.
DeleteForGoodQuestion tooLargeForTrashQuestion();

// A deleting operation: one whole write transaction that moves the record to the trash (passing
// `forGood` on in its TrashContext) and deletes it.
using DeletingAction = std::function<Status(bool forGood)>;

// Puts the question to the person and answers whether they agreed to delete for good.
using AskDeleteForGood = std::function<bool(const DeleteForGoodQuestion&)>;

// The keep-or-delete-for-good rule every deleting screen wraps its deletion in.
//
// Runs the action with forGood false. When it fails because the trash cannot hold the record (its
// transaction has rolled back, so nothing changed), asks the person; when they agree, runs the action
// again with forGood true and answers its outcome. When they decline, or there is no way to ask (`ask`
// empty), fails with "Nothing was deleted.". Any other outcome of the first run is answered unchanged.
// Must not be called from inside a write job: the action starts its own.
Status deleteWithTrash(const DeletingAction& action, const AskDeleteForGood& ask);

} // namespace core::safety

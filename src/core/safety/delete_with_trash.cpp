#include "delete_with_trash.h"

#include "core/i18n/catalog.h"
#include "trash_writer.h"

namespace core::safety {

DeleteForGoodQuestion tooLargeForTrashQuestion()
{
    return {i18n::text(QStringLiteral("common:trash.tooLarge.title")),
            i18n::text(QStringLiteral("common:trash.tooLarge.message")),
            i18n::text(QStringLiteral("common:trash.tooLarge.confirm"))};
}

Status deleteWithTrash(const DeletingAction& action, const AskDeleteForGood& ask)
{
    const Status kept = action(false);
    if (kept || !isTooLargeForTrash(kept.error()))
        return kept;
    if (!ask || !ask(tooLargeForTrashQuestion()))
        return Error{i18n::text(QStringLiteral("common:trash.nothingDeleted"))};
    return action(true);
}

} // namespace core::safety

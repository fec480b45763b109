/*
 * Wraps permanent own-field deletion and restore from the trash around saveBusinessProfileIn,
 * giving it an update callback that runs the pure definitions edit. For a deletion, the edit, the
 * profile save and the trash entry all happen inside one write transaction, in that order.
 */
#include "own_field_trash.h"

#include "business_profile_store.h"
#include "core/data/adapter.h"
#include "core/safety/trash_writer.h"
#include "own_field_definitions.h"

namespace core::settings {

Status deleteOwnFieldThroughTrash(data::Adapter& adapter, const identity::AuthorStamp& author,
                                  const QString& fieldId, bool forGood)
{
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        std::optional<OwnFieldDeletion> deletion;
        BusinessProfileSave save;
        // The callback records the deletion so that the trash step can use the removed definition
        // and name. ProfileTexts gets no first text, only the new definitions.
        save.update = [&](const QString&, const QString& definitions) -> Result<ProfileTexts> {
            Result<OwnFieldDeletion> removed = deleteOwnFieldForGood(definitions, fieldId);
            if (!removed)
                return removed.error();
            deletion = *removed;
            return ProfileTexts{std::nullopt, removed->definitions};
        };
        // Returning a failure here skips the trash step.
        if (Status saved = saveBusinessProfileIn(db, author.businessId, save); !saved)
            return saved;
        safety::TrashContext context;
        context.author = author;
        context.forGood = forGood;
        safety::TrashOptions options;
        options.label = deletion->name;
        options.settings = {{QStringLiteral("item_field"), deletion->definition}};
        const Result<std::optional<QString>> trashed =
            safety::moveToTrash(db, safety::TrashKind::ItemField, fieldId, context, options);
        // A trash failure becomes the transaction's result.
        return trashed ? Status() : Status(trashed.error());
    });
}

Status restoreOwnFieldEntry(data::Executor& db, const QString& organisationId, const QJsonObject& definition)
{
    BusinessProfileSave save;
    save.update = [&definition](const QString&, const QString& definitions) -> Result<ProfileTexts> {
        Result<QString> restored = restoreOwnFieldFromTrash(definitions, definition);
        if (!restored)
            return restored.error();
        return ProfileTexts{std::nullopt, *restored};
    };
    return saveBusinessProfileIn(db, organisationId, save);
}

} // namespace core::settings

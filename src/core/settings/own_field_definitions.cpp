/*
 * Implements add, update, remove, restore, delete and preset operations on the stored own-field
 * definitions text. Each public function parses the text into a Definitions value, edits its
 * fields array in place and serialises it back with text() or finished(). Single-field edits find
 * the entry through fieldAt and then go through validatedText, which writes the field into the
 * list before validate runs, so the list-wide limits count the changed field. Remove and permanent
 * delete skip validation.
 */
#include "own_field_definitions.h"

#include "core/i18n/catalog.h"
#include "own_field_ids.h"
#include "stored_json.h"

#include <QJsonArray>
#include <optional>

namespace core::settings {

namespace {

using Limits = OwnFieldLimits;

Error refusal(const char* key)
{
    return Error{i18n::text(QStringLiteral("business:ownFields.errors.") + QLatin1String(key))};
}

// The stored object and its list of entries, as read.
struct Definitions
{
    // The whole stored object, kept so that text() writes back keys this code does not handle.
    QJsonObject root;
    QJsonArray fields;

    // A missing fields key, or one that is not an array, gives an empty array.
    explicit Definitions(const QString& text)
        : root(readStoredObject(text)), fields(root.value(QLatin1String("fields")).toArray())
    {
    }

    int indexOf(const QString& id) const
    {
        // Entries without a text id never match, and the first match wins if an id occurs twice.
        for (int i = 0; i < fields.size(); ++i) {
            const QJsonValue entryId = fields.at(i).toObject().value(QLatin1String("id"));
            if (entryId.isString() && entryId.toString() == id)
                return i;
        }
        return -1;
    }

    // Re-parsed on each call, so it reflects edits made to fields since construction; unreadable
    // and archived entries are left out.
    QList<OwnField> active() const
    {
        QList<OwnField> list;
        for (const QJsonValue& entry : fields) {
            std::optional<OwnField> field = parseOwnField(entry);
            if (field && field->isActive())
                list << *field;
        }
        return list;
    }

    bool activeNameTaken(const QString& name, const QString& exceptId) const
    {
        // The comparison ignores case and surrounding blanks, so " Size " matches "size"; exceptId
        // lets a field keep its own name.
        const QString wanted = name.trimmed();
        for (const OwnField& field : active()) {
            if (field.id != exceptId && field.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    QString text() const
    {
        QJsonObject out = root;
        // The version key is always written as 1, even when the stored text had none.
        out.insert(QStringLiteral("v"), 1);
        out.insert(QStringLiteral("fields"), fields);
        return storedText(out);
    }

    // The text, unless it passes the size limit.
    Result<QString> finished() const
    {
        QString out = text();
        // The limit is on the serialised character count and is checked after the edit, so a
        // rename that lengthens the text can be refused.
        if (out.size() > Limits::kDefinitionsLength)
            return refusal("noRoom");
        return out;
    }

    // Replaces the entry at `index` with the field, keeping the entry's other keys.
    void put(int index, const OwnField& field)
    {
        QJsonObject entry = fields.at(index).toObject();
        const QJsonObject written = field.toJson();
        for (auto it = written.begin(); it != written.end(); ++it)
            entry.insert(it.key(), it.value());
        // toJson omits options for other kinds, so without this step a non-choice entry would keep
        // old stored options.
        if (field.kind != OwnFieldKind::Choice)
            entry.remove(QStringLiteral("options"));
        fields.replace(index, entry);
    }
};

// The first rule the changed field (already in the list) breaks.
std::optional<Error> validate(const Definitions& definitions, const OwnField& field)
{
    const QString name = field.name.trimmed();
    if (name.isEmpty() || name.size() > Limits::kNameLength)
        return refusal("name");
    if (field.kind == OwnFieldKind::Choice) {
        if (field.options.size() < Limits::kMinOptions || field.options.size() > Limits::kMaxOptions)
            return refusal("optionCount");
        for (const QString& option : field.options) {
            if (option.trimmed().isEmpty() || option.trimmed().size() > Limits::kOptionLength)
                return refusal("optionLength");
        }
    }
    // Checked on the stored state rather than effectiveState, so a yes/no field given as required
    // is refused rather than silently read as optional.
    if (field.kind == OwnFieldKind::YesNo && field.state == FieldState::Required)
        return refusal("yesNoRequired");
    if (field.search && field.kind != OwnFieldKind::Text && field.kind != OwnFieldKind::Choice)
        return refusal("searchKind");
    // The changed field is already in the list, so 20 active fields pass and 21, this one
    // included, are refused.
    const QList<OwnField> active = definitions.active();
    if (active.size() > Limits::kActiveFields)
        return refusal("tooMany");
    if (definitions.activeNameTaken(name, field.id))
        return refusal("nameTaken");
    const auto count = [&active](bool OwnField::*flag) {
        return std::count_if(active.begin(), active.end(), [flag](const OwnField& f) { return f.*flag; });
    };
    // A fourth searched field or a third printed one is refused; archived fields do not count.
    if (count(&OwnField::search) > Limits::kSearchedFields)
        return refusal("tooManySearched");
    if (count(&OwnField::print) > Limits::kPrintedFields)
        return refusal("tooManyPrinted");
    return std::nullopt;
}

// A choice's options, trimmed; no options for any other kind.
QStringList trimmedOptions(OwnFieldKind kind, const QStringList& typed)
{
    QStringList options;
    if (kind == OwnFieldKind::Choice) {
        for (const QString& option : typed)
            options << option.trimmed();
    }
    return options;
}

// The readable field stored under `id`, or the refusal.
Result<OwnField> fieldAt(const Definitions& definitions, const QString& id, int& index)
{
    index = definitions.indexOf(id);
    if (index < 0)
        return refusal("gone");
    std::optional<OwnField> field = parseOwnField(definitions.fields.at(index));
    if (!field)
        return refusal("unreadable");
    return *field;
}

Result<QString> validatedText(Definitions& definitions, int index, const OwnField& field)
{
    // The entry is replaced before validation so that the limits and the name check see the new
    // state; on refusal the modified Definitions is simply discarded.
    definitions.put(index, field);
    if (std::optional<Error> error = validate(definitions, field))
        return *error;
    return definitions.finished();
}

QSet<QString> takenIds(const Definitions& definitions)
{
    QSet<QString> ids;
    // Archived and unreadable entries still reserve their ids, so a new id never reuses one of
    // them.
    for (const QJsonValue& entry : definitions.fields) {
        const QJsonValue id = entry.toObject().value(QLatin1String("id"));
        if (id.isString())
            ids.insert(id.toString());
    }
    return ids;
}

} // namespace

Result<QString> addOwnField(const QString& text, const OwnFieldInput& input, QRandomGenerator& random)
{
    Definitions definitions(text);
    OwnField field;
    field.id = newOwnFieldId(takenIds(definitions), random);
    field.name = input.name.trimmed();
    field.kind = input.kind;
    field.options = trimmedOptions(input.kind, input.options);
    field.state = input.state;
    field.search = input.search;
    field.print = input.print;
    // An empty placeholder entry is appended and then filled by put, taking the same path as an
    // update.
    definitions.fields.append(QJsonObject());
    return validatedText(definitions, int(definitions.fields.size() - 1), field);
}

Result<QString> updateOwnField(const QString& text, const QString& id, const OwnFieldInput& input)
{
    Definitions definitions(text);
    int index = -1;
    Result<OwnField> stored = fieldAt(definitions, id, index);
    if (!stored)
        return stored.error();
    OwnField field = *stored;
    field.name = input.name.trimmed();
    // The stored kind is kept, so input.kind is ignored here and options are trimmed according to
    // the stored kind.
    field.options = trimmedOptions(field.kind, input.options);
    field.state = input.state;
    field.search = input.search;
    field.print = input.print;
    return validatedText(definitions, index, field);
}

Result<QString> removeOwnField(const QString& text, const QString& id)
{
    Definitions definitions(text);
    int index = -1;
    Result<OwnField> stored = fieldAt(definitions, id, index);
    if (!stored)
        return stored.error();
    OwnField field = *stored;
    // Only the archived flag changes, and text() is returned without validation or the size check.
    field.archived = true;
    definitions.put(index, field);
    return definitions.text();
}

bool restoredNameIsTaken(const QString& text, const QString& id)
{
    const Definitions definitions(text);
    const int index = definitions.indexOf(id);
    const std::optional<OwnField> field =
        index < 0 ? std::nullopt : parseOwnField(definitions.fields.at(index));
    return field && definitions.activeNameTaken(field->name, id);
}

Result<QString> restoreOwnField(const QString& text, const QString& id, const QString& newName)
{
    Definitions definitions(text);
    int index = -1;
    Result<OwnField> stored = fieldAt(definitions, id, index);
    if (!stored)
        return stored.error();
    OwnField field = *stored;
    if (newName.trimmed().isEmpty()) {
        // With no new name, a clash is refused here with its own sentence, before validate could
        // give the generic name refusal.
        if (definitions.activeNameTaken(field.name, id))
            return refusal("restoreNameTaken");
    } else {
        field.name = newName.trimmed();
    }
    field.archived = false;
    // Both flags are switched off, so a restore alone never adds to the searched or printed
    // counts.
    field.search = false;
    field.print = false;
    return validatedText(definitions, index, field);
}

Result<OwnFieldDeletion> deleteOwnFieldForGood(const QString& text, const QString& id)
{
    Definitions definitions(text);
    int index = -1;
    Result<OwnField> stored = fieldAt(definitions, id, index);
    if (!stored)
        return stored.error();
    // Only an archived field may be deleted; an active one must first go through removeOwnField.
    if (stored->isActive())
        return refusal("removeFirst");
    OwnFieldDeletion deletion;
    // The raw stored entry, with any extra keys, is what goes to the trash, not the parsed field.
    deletion.definition = definitions.fields.at(index).toObject();
    deletion.name = stored->name;
    definitions.fields.removeAt(index);
    deletion.definitions = definitions.text();
    return deletion;
}

Result<QString> restoreOwnFieldFromTrash(const QString& text, const QJsonObject& definition)
{
    Definitions definitions(text);
    const QJsonValue id = definition.value(QLatin1String("id"));
    if (!id.isString())
        return refusal("unreadable");
    if (definitions.indexOf(id.toString()) >= 0)
        return refusal("entryExists");
    // The definition is appended as given; only its id and the size limit are checked.
    definitions.fields.append(definition);
    return definitions.finished();
}

QString presetOwnFieldName(const QString& id)
{
    return i18n::text(QStringLiteral("business:ownFields.presets.") + id);
}

PresetOwnFields addPresetOwnFields(const QString& text, const QStringList& ids)
{
    Definitions definitions(text);
    PresetOwnFields outcome;
    const auto reason = [](const char* key, const QString& name) {
        return i18n::text(QStringLiteral("business:ownFields.skipped.") + QLatin1String(key),
                          {{QStringLiteral("name"), name}});
    };
    // Kept so that the whole batch can be undone when the size check fails.
    const QJsonArray before = definitions.fields;
    for (const QString& id : ids) {
        const QString name = presetOwnFieldName(id);
        // Checks run in order for each id, and each added field counts for the ones after it. With
        // 19 active fields, only the first new preset is added and the next gets the limit reason.
        if (definitions.indexOf(id) >= 0) {
            outcome.notAdded << reason("exists", name);
        } else if (definitions.activeNameTaken(name, QString())) {
            outcome.notAdded << reason("nameTaken", name);
        } else if (definitions.active().size() >= Limits::kActiveFields) {
            outcome.notAdded << reason("limit", name);
        } else {
            OwnField field;
            field.id = id;
            field.name = name;
            definitions.fields.append(field.toJson());
            outcome.added << name;
        }
    }
    // The size check covers the whole batch: if it fails, every added name moves to notAdded and
    // the list is restored.
    if (!outcome.added.isEmpty() && definitions.text().size() > Limits::kDefinitionsLength) {
        for (const QString& name : std::as_const(outcome.added))
            outcome.notAdded << reason("noRoom", name);
        outcome.added.clear();
        definitions.fields = before;
    }
    // With nothing added, the input text is returned untouched rather than re-serialised.
    outcome.definitions = outcome.added.isEmpty() ? text : definitions.text();
    return outcome;
}

} // namespace core::settings

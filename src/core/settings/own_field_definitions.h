#pragma once

#include "core/result.h"
#include "own_field.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace core::settings {

// Operations on the item_field_definitions text of a business. Each reads the stored text leniently,
// keeps every key and entry it does not change (unreadable entries included), and returns the new text to
// store or a refusal carrying a ready sentence; nothing is written here.
//
// Add, update and restore validate the field they touch against the whole list, first failure wins:
// the name (trimmed, 1 to 40 characters); a choice's options (2 to 20, each trimmed 1 to 40 characters);
// a yes/no field never required; search only on text and choice fields; at most 20 active fields; no
// other active field with the same name (case and surrounding blanks ignored); at most 3 searched and 2
// printed active fields. Then the text may not exceed 8,000 characters. Removed fields are never
// validated and count towards no limit but the 8,000 characters.

// What the field dialog gives.
struct OwnFieldInput
{
    QString name;
    OwnFieldKind kind = OwnFieldKind::Text;
    QStringList options; // choice only
    FieldState state = FieldState::Optional;
    bool search = false;
    bool print = false;
};

// Adds an active field with a new id.
Result<QString> addOwnField(const QString& definitions, const OwnFieldInput& input,
                            QRandomGenerator& random = *QRandomGenerator::global());

// Changes a field's name, options, state, search and print; its kind never changes. Refused with
// "This field no longer exists." for an unknown id and "This field cannot be read." for an entry that is
// not a readable definition.
Result<QString> updateOwnField(const QString& definitions, const QString& id, const OwnFieldInput& input);

// Marks a field removed (archived). Items keep its values.
Result<QString> removeOwnField(const QString& definitions, const QString& id);

// Whether restoring the field under its own name would clash with an active field.
bool restoredNameIsTaken(const QString& definitions, const QString& id);

// Brings a removed field back, with search and print off, under `newName` when given (trimmed).
// Without a new name while an active field has its name: "Another field already has this name. Give
// the restored field a new name."
Result<QString> restoreOwnField(const QString& definitions, const QString& id, const QString& newName = {});

// What deleting a field for good leaves: the shortened definitions and the definition that goes to the
// trash.
struct OwnFieldDeletion
{
    QString definitions;
    QJsonObject definition;
    QString name;
};

// Takes a removed field out of the list ("Remove the field before deleting it." for an active one).
Result<OwnFieldDeletion> deleteOwnFieldForGood(const QString& definitions, const QString& id);

// Appends a definition brought back from the trash; "This entry already exists" when its id is present,
// "This field cannot be read." when it has no text id.
Result<QString> restoreOwnFieldFromTrash(const QString& definitions, const QJsonObject& definition);

// The name a preset's own field is added under ("size" -> "Size", "colour" -> "Colour").
QString presetOwnFieldName(const QString& id);

// The outcome of adding a preset's own fields.
struct PresetOwnFields
{
    QString definitions;  // the new text (unchanged when nothing was added)
    QStringList added;    // names of the fields added
    QStringList notAdded; // one reason per field skipped ("Size: this business already has it")
};

// Adds the preset's own fields (text, optional, neither searched nor printed) under their fixed ids,
// skipping each one whose id exists (removed or not), whose name an active field has, or that would pass
// 20 active fields. When the result would pass 8,000 characters, none is added ("Size: no room left").
PresetOwnFields addPresetOwnFields(const QString& definitions, const QStringList& ids);

} // namespace core::settings

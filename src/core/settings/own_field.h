#pragma once

#include "field_state.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::settings {

// What an own field holds.
enum class OwnFieldKind { Text, Number, Date, Choice, YesNo };

// The stored word: "text", "number", "date", "choice" or "yesno".
QString ownFieldKindKey(OwnFieldKind kind);
std::optional<OwnFieldKind> parseOwnFieldKind(const QJsonValue& value);
// "Text", "Number", "Date", "Choice" or "Yes/no".
QString ownFieldKindLabel(OwnFieldKind kind);
// Every kind, in the order pickers list them.
const QList<OwnFieldKind>& ownFieldKinds();

// The limits of a business's own fields.
struct OwnFieldLimits
{
    static constexpr int kActiveFields = 20;
    static constexpr int kNameLength = 40;
    static constexpr int kMinOptions = 2;
    static constexpr int kMaxOptions = 20;
    static constexpr int kOptionLength = 40;
    static constexpr int kSearchedFields = 3;
    static constexpr int kPrintedFields = 2;
    static constexpr int kTextValueLength = 200;
    static constexpr int kItemValuesLength = 4000;
    static constexpr int kDefinitionsLength = 8000;
};

// One field a business adds to its item form, as item_field_definitions stores it.
struct OwnField
{
    QString id;
    QString name;
    OwnFieldKind kind = OwnFieldKind::Text;
    QStringList options; // choice only
    FieldState state = FieldState::Optional;
    bool search = false;
    bool print = false;
    bool archived = false; // removed: off every form, its values kept on the items

    bool isActive() const { return !archived; }
    // The stored state, except that a yes/no field is never required (it reads as optional).
    FieldState effectiveState() const;
    // The JSON object stored for the field (options only for a choice).
    QJsonObject toJson() const;

    friend bool operator==(const OwnField&, const OwnField&) = default;
};

// A stored definition; nothing when it is not an object or lacks a text id, a text name or a known kind.
// A missing or unknown state reads as optional; search, print and archived are on only when stored true;
// options keep their text entries.
std::optional<OwnField> parseOwnField(const QJsonValue& value);

// The readable definitions of an item_field_definitions object, in stored order.
QList<OwnField> readOwnFields(const QJsonObject& definitions);

} // namespace core::settings

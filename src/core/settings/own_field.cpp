/*
 * Maps own-field kinds to their stored words and labels, and converts an OwnField to and from its
 * JSON definition. Parsing is lenient. readOwnFields silently drops entries that parseOwnField
 * cannot read. parseOwnField accepts a kind only by comparing it with the words ownFieldKindKey
 * produces for the entries of ownFieldKinds, so a new kind needs an entry both in that list and in
 * the switch.
 */
#include "own_field.h"

#include "core/i18n/catalog.h"

#include <QJsonArray>

namespace core::settings {

const QList<OwnFieldKind>& ownFieldKinds()
{
    // This order is the picker order and also the order in which parseOwnFieldKind tries the keys.
    static const QList<OwnFieldKind> kinds = {OwnFieldKind::Text, OwnFieldKind::Number, OwnFieldKind::Date,
                                              OwnFieldKind::Choice, OwnFieldKind::YesNo};
    return kinds;
}

QString ownFieldKindKey(OwnFieldKind kind)
{
    switch (kind) {
    case OwnFieldKind::Text:
        return QStringLiteral("text");
    case OwnFieldKind::Number:
        return QStringLiteral("number");
    case OwnFieldKind::Date:
        return QStringLiteral("date");
    case OwnFieldKind::Choice:
        return QStringLiteral("choice");
    case OwnFieldKind::YesNo:
        return QStringLiteral("yesno");
    }
    // Reached only for a value outside the enumerators; the empty key then matches no stored word.
    return QString();
}

std::optional<OwnFieldKind> parseOwnFieldKind(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    for (OwnFieldKind kind : ownFieldKinds()) {
        if (value.toString() == ownFieldKindKey(kind))
            return kind;
    }
    return std::nullopt;
}

QString ownFieldKindLabel(OwnFieldKind kind)
{
    return i18n::text(QStringLiteral("business:ownFields.kinds.") + ownFieldKindKey(kind));
}

FieldState OwnField::effectiveState() const
{
    // A yes/no field stored as required is reported as optional, so requiredDetailLabels skips it.
    return kind == OwnFieldKind::YesNo && state == FieldState::Required ? FieldState::Optional : state;
}

QJsonObject OwnField::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), ownFieldKindKey(kind)},
        {QStringLiteral("state"), fieldStateKey(state)},
        {QStringLiteral("search"), search},
        {QStringLiteral("print"), print},
        {QStringLiteral("archived"), archived},
    };
    // Options are written only for a choice; Definitions::put strips any stale stored options
    // itself because of this.
    if (kind == OwnFieldKind::Choice)
        object.insert(QStringLiteral("options"), QJsonArray::fromStringList(options));
    return object;
}

std::optional<OwnField> parseOwnField(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const std::optional<OwnFieldKind> kind = parseOwnFieldKind(object.value(QLatin1String("kind")));
    if (!id.isString() || !name.isString() || !kind)
        return std::nullopt;
    OwnField field;
    field.id = id.toString();
    field.name = name.toString();
    field.kind = *kind;
    if (field.kind == OwnFieldKind::Choice) {
        // Non-string options are dropped, and a missing options key gives an empty list, which
        // validate refuses for a choice.
        for (const QJsonValue& option : object.value(QLatin1String("options")).toArray()) {
            if (option.isString())
                field.options << option.toString();
        }
    }
    field.state = parseFieldState(object.value(QLatin1String("state"))).value_or(FieldState::Optional);
    // Only a stored JSON true turns a flag on; "true" as text or the number 1 reads as off.
    field.search = object.value(QLatin1String("search")) == QJsonValue(true);
    field.print = object.value(QLatin1String("print")) == QJsonValue(true);
    field.archived = object.value(QLatin1String("archived")) == QJsonValue(true);
    return field;
}

QList<OwnField> readOwnFields(const QJsonObject& definitions)
{
    QList<OwnField> fields;
    for (const QJsonValue& entry : definitions.value(QLatin1String("fields")).toArray()) {
        if (std::optional<OwnField> field = parseOwnField(entry))
            fields << *field;
    }
    return fields;
}

} // namespace core::settings

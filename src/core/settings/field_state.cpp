/*
 * Maps field states to their stored words and catalog labels, and parses stored words back.
 * parseFieldState compares against fieldStateKey, so the two directions stay in step.
 */
#include "field_state.h"

#include "core/i18n/catalog.h"

namespace core::settings {

QString fieldStateKey(FieldState state)
{
    switch (state) {
    case FieldState::Hidden:
        return QStringLiteral("hidden");
    case FieldState::Optional:
        return QStringLiteral("optional");
    case FieldState::Required:
        return QStringLiteral("required");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

std::optional<FieldState> parseFieldState(const QJsonValue& value)
{
    // Matching is exact: "Hidden" or " optional" parse to nothing, as does a non-string such as a
    // number.
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    for (FieldState state : {FieldState::Hidden, FieldState::Optional, FieldState::Required}) {
        if (text == fieldStateKey(state))
            return state;
    }
    return std::nullopt;
}

QString fieldStateLabel(FieldState state)
{
    return i18n::text(QStringLiteral("business:states.") + fieldStateKey(state));
}

} // namespace core::settings

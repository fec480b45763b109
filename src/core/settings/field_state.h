#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace core::settings {

// How a form treats a field: not shown, shown, or shown and demanded.
enum class FieldState { Hidden, Optional, Required };

// The stored word of a state: "hidden", "optional" or "required".
QString fieldStateKey(FieldState state);

// The state a stored value names; nothing for anything but those three words (exactly, as text).
std::optional<FieldState> parseFieldState(const QJsonValue& value);

// "Hidden", "Optional" or "Required", from the catalog.
QString fieldStateLabel(FieldState state);

} // namespace core::settings

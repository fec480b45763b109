#pragma once

#include <QJsonObject>
#include <optional>

namespace core::settings {

// The version of the presets; a profile records the version it last applied or declined.
inline constexpr int kPresetVersion = 1;

// What a write changes in the stored profile.
struct ProfileChange
{
    QJsonObject fields;                 // field key -> state word
    QJsonObject modules;                // module name -> boolean
    std::optional<QJsonObject> options; // option name -> value, merged over the stored options
    std::optional<int> preset;          // the preset version to record

    bool isEmpty() const { return fields.isEmpty() && modules.isEmpty() && !options && !preset; }
};

// The profile every write stores: the stored fields, modules and options with the changed ones merged
// over them; "v" set to 1; "preset" set when given; every other stored key kept. When batch tracking ends
// up on, an expiry date stored as hidden becomes optional.
QJsonObject mergeProfile(const QJsonObject& stored, const ProfileChange& change);

} // namespace core::settings

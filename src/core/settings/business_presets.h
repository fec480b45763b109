#pragma once

#include "field_state.h"
#include "profile_merge.h"
#include "profile_modules.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace core::settings {

// What a business type proposes: a state for every profile field, the modules it turns on and the own
// fields it adds. The states start from each field's default (prescription-module fields optional), then
// the type's hidden list, then its optional list.
struct BusinessPreset
{
    QString type;
    QHash<QString, FieldState> states;
    QList<ProfileModule> modulesOn;
    QStringList ownFieldIds; // "size", "colour"
};

// The preset of a type; an unknown type gets the general one.
BusinessPreset businessPreset(const QString& type);

// The change that applies a type's preset to a stored profile: every field whose stored state is not
// "required" takes the preset's state, except the expiry date while batch tracking is on; the preset's
// modules are turned on (a preset never turns one off); the preset version is recorded.
ProfileChange presetChange(const QJsonObject& stored, const QString& type);

// mergeProfile(stored, presetChange(stored, type)).
QJsonObject applyPreset(const QJsonObject& stored, const QString& type);

} // namespace core::settings

#pragma once

#include <QList>
#include <QString>

namespace core::settings {

// One entry of a select on the item form: the stored value and its label.
struct FieldChoice
{
    QString value;
    QString label;

    friend bool operator==(const FieldChoice&, const FieldChoice&) = default;
};

// The units offered for an item: the common ones (pcs, kg, lbs, box, pack, unit, hr, day), then the
// business type's own; an item's current unit that is not among them is appended with itself as label.
QList<FieldChoice> unitChoices(const QString& businessType, const QString& currentUnit = QString());

// tablet, capsule, syrup, suspension, injection, drops, cream, ointment, inhaler, sachet, other.
QList<FieldChoice> dosageFormChoices();

// The empty value ("Without prescription"), prescription ("Prescription only"), controlled.
QList<FieldChoice> prescriptionClassChoices();

// room_temperature, cool_dry, refrigerated, frozen.
QList<FieldChoice> storageConditionChoices();

} // namespace core::settings

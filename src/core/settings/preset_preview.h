#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace core::settings {

// What the preset dialog says before a type's settings are used.
struct PresetPreview
{
    QString title;              // "Use Pharmacy or medical store settings", ...
    QStringList changes;        // "Generic name: Hidden to Optional", one per changed field or module
    QStringList kept;           // "Barcode stays Required"
    QStringList notes;          // the expiry note, then one per preset own field that would not be added
    QStringList ownFieldsAdded; // names of the preset's own fields that would be added
    QString closing;            // the closing line, or "This type suggests no change to your settings."
    bool hasChanges = false;    // anything listed in changes or added

    friend bool operator==(const PresetPreview&, const PresetPreview&) = default;
};

// The preview of applying `chosenType`'s preset to the stored profile and own-field definitions, for a
// business whose stored type is `currentType` (blank: none). Changes compare effective states before and
// after; kept lines name fields stored as required that stay required and the prescription module when
// it stays on.
PresetPreview buildPresetPreview(const QString& currentType, const QString& chosenType,
                                 const QJsonObject& stored, const QString& definitions);

// The labels of the fields and modules the stored type's preset would now change, when the type is a
// known one and the profile records a preset version below the current one; else nothing.
QStringList newSuggestionLabels(const QString& currentType, const QJsonObject& stored);

// "{{type}} now also suggests: {{list}}." for those labels, or an empty text when there are none.
QString newSuggestionsText(const QString& currentType, const QJsonObject& stored);

// The set-up form's summary of a type against the default profile: "{{type}} shows: {{list}}." and
// "It hides: {{list}}." (labels in lower case), or "Your forms stay as they are.".
QString presetSummary(const QString& type);

} // namespace core::settings

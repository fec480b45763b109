#pragma once

#include "batch_options.h"
#include "field_state.h"
#include "profile_fields.h"
#include "profile_modules.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace core::settings {

// The effective state of one field under a stored profile:
// 1. the stored state when it is one of the three words, else the field's default;
// 2. "required" on a field that is never required becomes "optional";
// 3. a prescription-module field is hidden while that module is off;
// 4. the expiry date is never hidden while batch tracking is on (it becomes optional).
FieldState effectiveFieldState(const ProfileField& field, const QJsonObject& profile);

// What screens ask of the business profile: the type, the state of every field, the modules and the batch
// options, all read from the company row with the rules above. A value: cheap to copy, never fails (an
// absent or unreadable profile is the default one, both modules off).
class EffectiveProfile
{
public:
    // The default profile: no type, every field in its default state, modules off.
    EffectiveProfile() : EffectiveProfile(QString(), QJsonObject()) {}
    // From the stored business type (trimmed; blank means none) and the parsed profile_settings object.
    EffectiveProfile(const QString& businessType, const QJsonObject& stored);
    // From the company row's columns as stored (either may be NULL or unreadable).
    static EffectiveProfile fromColumns(const QVariant& businessType, const QVariant& profileSettings);

    // The trimmed stored type; nothing when blank. It may be a text that is no known type.
    const std::optional<QString>& businessType() const { return m_businessType; }
    // The stored profile object, unchanged (unknown keys included).
    const QJsonObject& stored() const { return m_stored; }

    bool isModuleOn(ProfileModule module) const;
    bool prescriptionOn() const { return m_prescription; }
    bool batchesOn() const { return m_batches; }
    BatchOptions batchOptions() const { return readBatchOptions(m_stored); }

    // The effective state of a profile field; an unknown key is hidden.
    FieldState state(const QString& key) const;
    bool isRequired(const QString& key) const { return state(key) == FieldState::Required; }

    // Whether a form shows the field for an item of `itemType` ("product", "service", or empty when the
    // question is not about one item): not when hidden, and a products-only field not for a service.
    bool isShown(const QString& key, const QString& itemType = QString()) const;

    // The states a screen may offer for the field: hidden and optional for a field that is never required;
    // optional and required for the expiry date while batch tracking is on; else all three.
    QList<FieldState> allowedStates(const QString& key) const;

    // The keys of the required fields outside the sale group that are shown for the item's type and empty
    // in `item` (keyed by column name, as stored). Empty: NULL or missing, blank text, or 0 where 0 counts
    // as empty.
    QStringList missingItemFields(const QJsonObject& item) const;

    // Whether batch tracking applies to an item: the module is on, the item is not a service, and its
    // tracking mode is empty or "batch".
    bool tracksBatches(const QString& itemType, const QString& trackingMode) const;

    // Whether a sale or estimate must carry a prescription field (patient name, doctor, prescription
    // number): only with the prescription module on, a line item of class "prescription" or
    // "controlled", and the field required.
    bool demandsPrescriptionField(const QString& key, bool holdsPrescriptionItem) const;

    // Document columns: the batch column is hidden when the batch number is hidden and no line carries
    // one; the MRP column when the MRP is hidden and no line has a non-zero MRP.
    bool showsBatchColumn(bool anyLineHasBatchNumber) const;
    bool showsMrpColumn(bool anyLineHasMrp) const;

private:
    std::optional<QString> m_businessType;
    QJsonObject m_stored;
    QHash<QString, FieldState> m_states;
    bool m_prescription = false;
    bool m_batches = false;
};

// Whether an item's prescription class makes a sale need the prescription details.
bool isPrescriptionClass(const QString& prescriptionClass);

// The prescription lines a document prints, each only when its value is not blank: "Patient: " + name,
// "Doctor: " + name and "Prescription No.: " + number, in the document's language (the current one
// when empty).
QStringList prescriptionLines(const QString& patientName, const QString& doctorName,
                              const QString& prescriptionNumber, const QString& language = QString());

} // namespace core::settings

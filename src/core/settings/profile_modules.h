#pragma once

#include <QJsonObject>
#include <QString>

namespace core::settings {

// The optional parts of the application a profile turns on.
enum class ProfileModule {
    Prescription, // patient, doctor and prescription number on sales and estimates
    Batches,      // batch tracking, expiry and MRP
};

// The stored name: "prescription" or "batches".
QString moduleKey(ProfileModule module);

// "Prescription details on sales and estimates" or "Batch tracking, expiry and MRP".
QString moduleLabel(ProfileModule module);

// Whether a stored profile turns the module on: only a stored JSON true does.
bool isModuleOn(const QJsonObject& profile, ProfileModule module);

} // namespace core::settings

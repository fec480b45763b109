#pragma once

#include "business_profile_store.h"
#include "core/result.h"

#include <QDate>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}
namespace host {
class DeviceStore;
}

namespace core::settings {

// The first-run business set-up: the question "What kind of business is this?" that stands in for the
// signed-in screens of a new business until it is answered or skipped on this device.

// What the decision looks at.
struct BusinessSetupFacts
{
    bool maySetUp = false;             // the member may change business settings (settings.business)
    bool skipped = false;              // this device skipped the set-up for the business
    bool hasBusinessType = false;      // a type is stored (any non-blank text)
    bool hasItems = false;             // the business has at least one item
    std::optional<QDate> firstAccount; // the local date the earliest local account was created
};

// The first day on which a new account is led through the set-up: 2026-10-05. Accounts created before
// it belong to businesses that were set up without it.
QDate businessSetupStartDate();

// Pending when the member may set up, the device has not skipped it, no type is stored, there are no
// items, and the earliest account was created on or after businessSetupStartDate().
bool isBusinessSetupPending(const BusinessSetupFacts& facts);

// The device key that remembers a skipped set-up: "korvane.setupSkipped." + the organisation id.
QString setupSkippedKey(const QString& organisationId);

// Reads the facts for a business; `maySetUp` is the member's settings.business permission. Reads nothing
// more once the answer is known (no permission, skipped). A read failure is returned (the caller shows
// the screens rather than block them).
Result<BusinessSetupFacts> readBusinessSetupFacts(data::Adapter& adapter, const host::DeviceStore& device,
                                                  const QString& organisationId, bool maySetUp);

// Remembers on this device that the set-up was skipped (value "1").
bool skipBusinessSetup(host::DeviceStore& device, const QString& organisationId);

// Whether the set-up form asks for the business name: no company row, or a name that is blank or the
// placeholder "My Company".
bool setupAsksForName(const CompanyProfileRow& row);

// "Continue": saves the name (when given), the type, the type's preset and its own fields in one call.
// Refused with "Enter the business name." when a name is needed and blank.
Status completeBusinessSetup(data::Adapter& adapter, const QString& organisationId, const QString& type,
                             const std::optional<QString>& name);

} // namespace core::settings

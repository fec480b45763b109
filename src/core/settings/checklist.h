#pragma once

#include "core/result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}
namespace host {
class DeviceStore;
}

namespace core::settings {

// The "Getting started" checklist of a new business: its steps, what makes each one done, when the
// checklist is offered at all, and hiding it from the dashboard (a flag in the user's guide state).

enum class ChecklistStepId { BusinessDetails, FirstItem, Customer, FirstSale, TestReceipt };

// What the steps are decided from.
struct ChecklistFacts
{
    QString companyName;  // as stored, trimmed; empty without a company row
    QString businessType; // trimmed; empty when none is chosen
    bool hasItem = false;
    bool hasCustomer = false; // a party of type "customer" or "both"
    bool hasSale = false;     // a sale invoice
    bool testReceiptPrinted = false;
};

// What the member may do that decides which steps are there.
struct ChecklistAccess
{
    bool settingsBusiness = false; // settings.business: the business-details step
    bool itemsManage = false;      // items.manage: the first-item step
};

// One step as shown: catalog keys for its title, its line and its button, and the path its button opens
// (empty for the test receipt, which prints instead of opening a screen).
struct ChecklistStep
{
    ChecklistStepId id;
    QString titleKey;
    QString lineKey;
    QString buttonKey;
    QString target;
    bool done = false;
};

// The steps for the facts, in order:
// 1. business details (only with settings.business): done when the name is set, is not "My Company",
//    and a type is chosen; with a name but no type it asks for the type and opens the business-type
//    screen, else it opens the company settings;
// 2. the first item (only with items.manage), worded for pharmacies and cafes; done when an item exists;
// 3. a customer (not for a cafe); done when a customer exists;
// 4. the first sale at the counter; done when a sale invoice exists;
// 5. a test receipt; done when one was printed on this device.
QList<ChecklistStep> checklistSteps(const ChecklistFacts& facts, const ChecklistAccess& access);

// How many of the steps are done.
int doneSteps(const QList<ChecklistStep>& steps);

// The device key under which the time of the last test receipt is kept: "korvane.guide.testReceipt".
QString testReceiptKey();

// Reads the facts of the business (scoped to `organisationId`) and of this device. Fails when the
// database fails.
Result<ChecklistFacts> readChecklistFacts(data::Adapter& adapter, const host::DeviceStore& device,
                                          const QString& organisationId);

// The guide-state flag that hides the checklist for a business: "setup.hidden." + the organisation id.
QString checklistHiddenKey(const QString& organisationId);

// What decides whether the checklist is offered.
struct ChecklistVisibility
{
    bool mayViewTotals = false;             // dashboard.totals
    std::optional<QDate> businessCreatedOn; // the local date the business's account was created
    bool hidden = false;                    // the user's guide state holds the business's hidden flag
};

// How long after its creation a business is offered the checklist, in days.
constexpr int kChecklistDays = 60;

// Whether the business may be offered the checklist at all: the member holds dashboard.totals and the
// business was created on or after 2026-10-05 and less than kChecklistDays days before `today`. Hiding
// does not change this.
bool isChecklistEligible(const ChecklistVisibility& visibility, QDate today);

// Whether the checklist and its tours are offered: eligible, and not hidden.
bool isChecklistOffered(const ChecklistVisibility& visibility, QDate today);

// Reads the creation date of the business (its owner account's, or the earliest account's when the
// organisation has none of its own) and the hidden flag of `userId`'s guide state; `mayViewTotals` is the
// member's dashboard.totals permission. Fails when the database fails.
Result<ChecklistVisibility> readChecklistVisibility(data::Adapter& adapter, const QString& userId,
                                                    const QString& organisationId, bool mayViewTotals);

// "Hide": stores the current time in the user's guide state under checklistHiddenKey, in one write job;
// with no preferences row yet, one is inserted holding `currentTheme` ("dark" or "light") and the flag.
Status hideChecklist(data::Adapter& adapter, const QString& userId, const QString& organisationId,
                     const QString& currentTheme);

// "Show on dashboard": removes the hidden flag, as hideChecklist writes.
Status showChecklist(data::Adapter& adapter, const QString& userId, const QString& organisationId,
                     const QString& currentTheme);

} // namespace core::settings

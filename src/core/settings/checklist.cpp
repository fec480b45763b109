/*
 * Builds the getting-started checklist from database and device facts and decides whether it is
 * offered. readChecklistFacts gathers the business facts in one query plus one device key.
 * checklistSteps turns those facts into ordered steps, leaving out steps the member's permissions
 * exclude, and doneSteps counts the finished ones. Visibility combines the business's creation
 * date with a per-organisation hidden flag kept in the user's guide state, which hideChecklist and
 * showChecklist write through setGuideFlag.
 */
#include "checklist.h"

#include "business_setup.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "host/device_store.h"
#include "user_preferences.h"

#include <QDateTime>

namespace core::settings {

namespace {

// A null target becomes an empty path; the test-receipt step relies on this because it prints
// rather than opens a screen.
ChecklistStep step(ChecklistStepId id, const char* title, const char* line, const char* button,
                   const char* target, bool done)
{
    return ChecklistStep{id,
                         QLatin1String(title),
                         QLatin1String(line),
                         QLatin1String(button),
                         target ? QLatin1String(target) : QString(),
                         done};
}

// The placeholder name that rows created without a name receive does not count, so such a business
// keeps its details step undone.
bool isRealCompanyName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String("My Company");
}

std::optional<QDate> localDateOf(const QVariant& timestamp)
{
    const QDateTime moment = QDateTime::fromString(timestamp.toString(), Qt::ISODateWithMs);
    // A timestamp that does not parse as ISO with milliseconds gives no date, which makes the
    // business ineligible for the checklist.
    if (!moment.isValid())
        return std::nullopt;
    // Converted to local time before the date is taken, so the day matches the local calendar
    // rather than the stored offset.
    return moment.toLocalTime().date();
}

} // namespace

QList<ChecklistStep> checklistSteps(const ChecklistFacts& facts, const ChecklistAccess& access)
{
    QList<ChecklistStep> steps;
    if (access.settingsBusiness) {
        const bool named = isRealCompanyName(facts.companyName);
        const bool typed = !facts.businessType.isEmpty();
        // Only a named business without a type is sent straight to the type picker. Every other
        // case, including an unnamed one, opens the company screen, and the step is done only when
        // the business is both named and typed.
        if (named && !typed) {
            steps << step(ChecklistStepId::BusinessDetails, "settings:guide.steps.business.title",
                          "settings:guide.steps.business.typeLine",
                          "settings:guide.steps.business.typeButton", "/settings/business-type", false);
        } else {
            steps << step(ChecklistStepId::BusinessDetails, "settings:guide.steps.business.title",
                          "settings:guide.steps.business.line", "settings:guide.steps.business.button",
                          "/settings/company", named && typed);
        }
    }
    // An exact comparison is enough because the query already trimmed the stored type.
    const bool cafe = facts.businessType == QLatin1String("cafe");
    if (access.itemsManage) {
        const char* title = facts.businessType == QLatin1String("pharmacy")
                                ? "settings:guide.steps.item.titlePharmacy"
                            : cafe ? "settings:guide.steps.item.titleCafe"
                                   : "settings:guide.steps.item.title";
        steps << step(ChecklistStepId::FirstItem, title, "settings:guide.steps.item.line",
                      "settings:guide.steps.item.button", "/items?new=1", facts.hasItem);
    }
    // A cafe has no customer step, so it has at most four steps.
    if (!cafe) {
        steps << step(ChecklistStepId::Customer, "settings:guide.steps.customer.title",
                      "settings:guide.steps.customer.line", "settings:guide.steps.customer.button",
                      "/customers?new=1", facts.hasCustomer);
    }
    steps << step(ChecklistStepId::FirstSale, "settings:guide.steps.sale.title",
                  "settings:guide.steps.sale.line", "settings:guide.steps.sale.button", "/pos",
                  facts.hasSale);
    steps << step(ChecklistStepId::TestReceipt, "settings:guide.steps.receipt.title",
                  "settings:guide.steps.receipt.line", "settings:guide.steps.receipt.button", nullptr,
                  facts.testReceiptPrinted);
    return steps;
}

int doneSteps(const QList<ChecklistStep>& steps)
{
    return static_cast<int>(
        std::count_if(steps.cbegin(), steps.cend(), [](const ChecklistStep& s) { return s.done; }));
}

QString testReceiptKey()
{
    return QStringLiteral("korvane.guide.testReceipt");
}

Result<ChecklistFacts> readChecklistFacts(data::Adapter& adapter, const host::DeviceStore& device,
                                          const QString& organisationId)
{
    ChecklistFacts facts;
    // Any stored value counts as printed; the value itself is not read.
    facts.testReceiptPrinted = !device.value(testReceiptKey()).isUndefined();
    // Every subquery uses the same ?1 organisation id. Company fields come from the oldest company
    // row by created_at and then id, the rule companySettingsQuery also uses. Each EXISTS gives 0
    // or 1, which is read back with toLongLong.
    const Result<std::optional<data::Row>> row = adapter.get(
        QStringLiteral("SELECT "
                       "(SELECT TRIM(COALESCE(name, '')) FROM company_settings WHERE user_id = ?1 "
                       "  ORDER BY created_at, id LIMIT 1) AS company_name, "
                       "(SELECT TRIM(COALESCE(business_type, '')) FROM company_settings WHERE user_id = ?1 "
                       "  ORDER BY created_at, id LIMIT 1) AS business_type, "
                       "EXISTS (SELECT 1 FROM items WHERE user_id = ?1) AS has_item, "
                       "EXISTS (SELECT 1 FROM customers WHERE user_id = ?1 AND type IN ('customer', 'both')) "
                       "  AS has_customer, "
                       "EXISTS (SELECT 1 FROM sale_invoices WHERE user_id = ?1) AS has_sale"),
        {organisationId});
    if (!row)
        return row.error();
    // With no row, every fact keeps its default, so only the test receipt can be done.
    if (!row->has_value())
        return facts;
    const data::Row& values = **row;
    facts.companyName = values.value(u"company_name").toString();
    facts.businessType = values.value(u"business_type").toString();
    facts.hasItem = values.value(u"has_item").toLongLong() != 0;
    facts.hasCustomer = values.value(u"has_customer").toLongLong() != 0;
    facts.hasSale = values.value(u"has_sale").toLongLong() != 0;
    return facts;
}

QString checklistHiddenKey(const QString& organisationId)
{
    return QStringLiteral("setup.hidden.") + organisationId;
}

bool isChecklistEligible(const ChecklistVisibility& visibility, QDate today)
{
    if (!visibility.mayViewTotals || !visibility.businessCreatedOn)
        return false;
    const QDate created = *visibility.businessCreatedOn;
    // For example, if today is 59 days after creation, daysTo gives 59, which is below 60, so the
    // business is eligible. On day 60 it no longer is.
    return created >= businessSetupStartDate() && created.daysTo(today) < kChecklistDays;
}

bool isChecklistOffered(const ChecklistVisibility& visibility, QDate today)
{
    return isChecklistEligible(visibility, today) && !visibility.hidden;
}

Result<ChecklistVisibility> readChecklistVisibility(data::Adapter& adapter, const QString& userId,
                                                    const QString& organisationId, bool mayViewTotals)
{
    ChecklistVisibility visibility;
    visibility.mayViewTotals = mayViewTotals;
    const Result<std::optional<data::Row>> created =
        adapter.get(QStringLiteral("SELECT COALESCE((SELECT created_at FROM local_users WHERE id = ?), "
                                   "(SELECT MIN(created_at) FROM local_users)) AS created_at"),
                    {organisationId});
    if (!created)
        return created.error();
    // A NULL created_at turns into an unparsable string, which leaves the date empty.
    if (created->has_value())
        visibility.businessCreatedOn = localDateOf((*created)->value(u"created_at"));
    const Result<StoredPreferences> preferences = readUserPreferences(adapter, userId);
    if (!preferences)
        return preferences.error();
    // Only the key's presence is tested, not the timestamp stored under it.
    visibility.hidden = preferences->preferences.guideState.contains(checklistHiddenKey(organisationId));
    return visibility;
}

Status hideChecklist(data::Adapter& adapter, const QString& userId, const QString& organisationId,
                     const QString& currentTheme)
{
    return setGuideFlag(adapter, userId, checklistHiddenKey(organisationId), Clock::timestamp(),
                        currentTheme);
}

Status showChecklist(data::Adapter& adapter, const QString& userId, const QString& organisationId,
                     const QString& currentTheme)
{
    return setGuideFlag(adapter, userId, checklistHiddenKey(organisationId), QJsonValue(QJsonValue::Null),
                        currentTheme);
}

} // namespace core::settings

/*
 * Decides whether the first-run business set-up should be shown, and completes or skips it.
 * readBusinessSetupFacts gathers the facts from a per-device skip flag and one database query, and
 * isBusinessSetupPending combines them. completeBusinessSetup stores the chosen type together with
 * its preset through chooseBusinessType.
 */
#include "business_setup.h"

#include "business_profile_operations.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "host/device_store.h"

namespace core::settings {

QDate businessSetupStartDate()
{
    return QDate(2026, 10, 5);
}

bool isBusinessSetupPending(const BusinessSetupFacts& facts)
{
    // Set-up is pending only when every condition holds: a business may be set up, it was not
    // skipped, it has no type and no items, and the first local account dates from the start date
    // or later. An unknown account date means set-up is not pending.
    return facts.maySetUp && !facts.skipped && !facts.hasBusinessType && !facts.hasItems &&
           facts.firstAccount && *facts.firstAccount >= businessSetupStartDate();
}

QString setupSkippedKey(const QString& organisationId)
{
    return QStringLiteral("korvane.setupSkipped.") + organisationId;
}

Result<BusinessSetupFacts> readBusinessSetupFacts(data::Adapter& adapter, const host::DeviceStore& device,
                                                  const QString& organisationId, bool maySetUp)
{
    BusinessSetupFacts facts;
    facts.maySetUp = maySetUp && !organisationId.isEmpty();
    // The skip flag is kept per device and per organisation, stored as the text "1", so skipping
    // on one device does not skip on another.
    facts.skipped = device.value(setupSkippedKey(organisationId)).toString() == QLatin1String("1");
    // When set-up is not allowed or was already skipped, the facts are returned without querying
    // the database.
    if (!facts.maySetUp || facts.skipped)
        return facts;

    // The LIMIT 1 inside the item count makes it 0 or 1, so a large item table is never counted in
    // full.
    const Result<std::optional<host::Row>> row = adapter.get(
        QStringLiteral("SELECT "
                       "(SELECT COUNT(*) FROM company_settings WHERE user_id = ?1 "
                       "  AND TRIM(COALESCE(business_type, '')) <> '') AS typed, "
                       "(SELECT COUNT(*) FROM (SELECT 1 FROM items WHERE user_id = ?1 LIMIT 1)) AS items, "
                       "(SELECT MIN(created_at) FROM local_users) AS first_account"),
        {organisationId});
    if (!row)
        return row.error();
    if (!*row)
        return facts;
    facts.hasBusinessType = (*row)->value(u"typed").toLongLong() > 0;
    facts.hasItems = (*row)->value(u"items").toLongLong() > 0;
    const QDateTime created =
        QDateTime::fromString((*row)->value(u"first_account").toString(), Qt::ISODateWithMs);
    // An empty or unparseable timestamp leaves firstAccount unset, which keeps set-up from being
    // pending.
    if (created.isValid())
        facts.firstAccount = created.toLocalTime().date();
    return facts;
}

bool skipBusinessSetup(host::DeviceStore& device, const QString& organisationId)
{
    return device.set(setupSkippedKey(organisationId), QStringLiteral("1"));
}

bool setupAsksForName(const CompanyProfileRow& row)
{
    const QString name = row.name.trimmed();
    // The name "My Company" counts as no name, just as a missing row or a blank name does.
    return !row.exists || name.isEmpty() || name == QLatin1String("My Company");
}

Status completeBusinessSetup(data::Adapter& adapter, const QString& organisationId, const QString& type,
                             const std::optional<QString>& name)
{
    // A blank name is refused here with the name-required text. An absent name passes through and
    // is needed only when no company row exists yet.
    if (name && name->trimmed().isEmpty())
        return Error{i18n::text(QStringLiteral("business:save.nameRequired"))};
    return chooseBusinessType(adapter, organisationId, type, true, name);
}

} // namespace core::settings

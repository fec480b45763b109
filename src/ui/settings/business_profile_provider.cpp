/*
 * Keeps the active business's company profile row current for other screens. follow points the
 * live query at the current organisation; it runs at construction and on every memberChanged. read
 * parses the rows whenever the query reports them. read compares the new row field by field with
 * the cached one and rebuilds the profile and own fields only on a difference. The very first read
 * always emits changed.
 */
#include "business_profile_provider.h"

#include "core/identity/organisation_context.h"
#include "ui/shell/live_query.h"

namespace ui::settings {

BusinessProfileProvider::BusinessProfileProvider(core::data::Adapter& adapter,
                                                 core::identity::OrganisationContext& organisation,
                                                 QObject* parent)
    : QObject(parent), m_organisation(organisation), m_query(new ui::shell::LiveQuery(adapter, this))
{
    connect(m_query, &ui::shell::LiveQuery::rowsChanged, this, &BusinessProfileProvider::read);
    connect(&m_organisation, &core::identity::OrganisationContext::memberChanged, this,
            &BusinessProfileProvider::follow);
    follow();
}

void BusinessProfileProvider::follow()
{
    const QString organisationId = m_organisation.organisationId();
    if (organisationId.isEmpty()) {
        // With no organisation the query is cleared, and read produces a default row.
        m_query->setQuery(QString());
    } else {
        const core::data::SqlQuery query = core::settings::companyProfileQuery(organisationId);
        m_query->setQuery(query.sql, query.params);
    }
    read();
}

void BusinessProfileProvider::refresh()
{
    m_query->refresh();
}

void BusinessProfileProvider::read()
{
    const core::settings::CompanyProfileRow row =
        m_organisation.organisationId().isEmpty() ? core::settings::CompanyProfileRow()
                                                  : core::settings::readCompanyProfileRow(m_query->rows());
    const bool same = row.exists == m_row.exists && row.id == m_row.id && row.name == m_row.name &&
                      row.businessType == m_row.businessType &&
                      row.profileSettings == m_row.profileSettings &&
                      row.itemFieldDefinitions == m_row.itemFieldDefinitions;
    // m_read makes the first read emit even when the row matches the default-built cache.
    if (same && m_read)
        return;
    m_read = true;
    m_row = row;
    m_profile = row.profile();
    m_ownFields = row.ownFields();
    Q_EMIT changed();
}

} // namespace ui::settings

#pragma once

#include "core/settings/business_profile_store.h"
#include "core/settings/effective_profile.h"
#include "core/settings/own_field.h"

#include <QObject>

namespace core::data {
class Adapter;
}
namespace core::identity {
class OrganisationContext;
}
namespace ui::shell {
class LiveQuery;
}

namespace ui::settings {

// The business profile of the active business, for every screen that asks whether a field is shown or
// required: one live query of the company row's profile columns, read again after every committed write
// and whenever the member changes business. Screens never read the profile JSON themselves.
class BusinessProfileProvider : public QObject
{
    Q_OBJECT

public:
    BusinessProfileProvider(core::data::Adapter& adapter, core::identity::OrganisationContext& organisation,
                            QObject* parent = nullptr);

    // The row as read (exists false before the first save: defaults everywhere).
    const core::settings::CompanyProfileRow& row() const { return m_row; }
    const core::settings::EffectiveProfile& profile() const { return m_profile; }
    // The readable own-field definitions, removed ones included, in stored order.
    const QList<core::settings::OwnField>& ownFields() const { return m_ownFields; }

    bool isShown(const QString& fieldKey, const QString& itemType = QString()) const
    {
        return m_profile.isShown(fieldKey, itemType);
    }
    bool isRequired(const QString& fieldKey) const { return m_profile.isRequired(fieldKey); }

    // Reads the row now instead of on the next turn of the event loop (after a screen's own write).
    void refresh();

Q_SIGNALS:
    // The stored profile changed.
    void changed();

private:
    void follow();
    void read();

    core::identity::OrganisationContext& m_organisation;
    ui::shell::LiveQuery* m_query = nullptr;
    core::settings::CompanyProfileRow m_row;
    core::settings::EffectiveProfile m_profile;
    QList<core::settings::OwnField> m_ownFields;
    bool m_read = false;
};

} // namespace ui::settings

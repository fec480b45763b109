/*
 * Specialises SearchPicker for parties. The constructor picks the placeholder by type, search runs
 * the party query for the stored business, type and inactive flag, and each found row is shown by
 * its name and phone fields.
 */
#include "party_picker.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/purchases/picker_queries.h"

namespace ui::widgets {

PartyPicker::PartyPicker(core::data::Adapter& adapter, const QString& businessId, const QString& type,
                         QWidget* parent)
    : SearchPicker(adapter, parent), m_businessId(businessId), m_type(type)
{
    setObjectName(QStringLiteral("partyPicker"));
    setPlaceholderText(core::i18n::text(type == QLatin1String("supplier")
                                            ? QStringLiteral("purchases:pickers.supplier")
                                            : QStringLiteral("purchases:pickers.party")));
}

host::Rows PartyPicker::search(const QString& text) const
{
    const core::data::SqlQuery query =
        core::purchases::partyPickerQuery(m_businessId, text, m_type, 20, m_includeInactive);
    const auto rows = adapter().getAll(query.sql, query.params);
    return rows ? *rows : host::Rows();
}

QString PartyPicker::label(const host::Row& row) const
{
    return row.value(u"name").toString();
}

QString PartyPicker::detail(const host::Row& row) const
{
    return row.value(u"phone").toString();
}

} // namespace ui::widgets

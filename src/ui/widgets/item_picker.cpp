/*
 * Specialises SearchPicker for the items of one business. Typed text runs the item picker query,
 * an exact code goes through the item lookup, and each match is labelled by its name with its SKU
 * and price beside it.
 */
#include "item_picker.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/inventory/item_queries.h"
#include "core/purchases/picker_queries.h"
#include "screen_format.h"

namespace ui::widgets {

ItemPicker::ItemPicker(core::data::Adapter& adapter, const QString& businessId, const QString& priceColumn,
                       QWidget* parent)
    : SearchPicker(adapter, parent), m_businessId(businessId), m_priceColumn(priceColumn)
{
    setObjectName(QStringLiteral("itemPicker"));
    setPlaceholderText(core::i18n::text(QStringLiteral("purchases:pickers.item")));
}

host::Rows ItemPicker::search(const QString& text) const
{
    const core::data::SqlQuery query = core::purchases::itemPickerQuery(m_businessId, text);
    const auto rows = adapter().getAll(query.sql, query.params);
    // A failed query gives the picker no rows rather than an error.
    return rows ? *rows : host::Rows();
}

std::optional<host::Row> ItemPicker::exactMatch(const QString& text) const
{
    const auto found = core::inventory::findItemByCode(adapter(), m_businessId, text);
    // A failed lookup and a lookup with no match both become nullopt.
    return found ? *found : std::nullopt;
}

QString ItemPicker::label(const host::Row& row) const
{
    return row.value(u"name").toString();
}

QString ItemPicker::detail(const host::Row& row) const
{
    QStringList parts;
    const QString sku = row.value(u"sku").toString();
    if (!sku.isEmpty())
        parts << sku;
    // The price is always shown, even when the SKU is empty. Its column is fixed at construction,
    // so one picker class can show either price.
    parts << screenMoney(row.value(m_priceColumn).toDouble());
    return parts.join(QStringLiteral("  \u00b7  "));
}

} // namespace ui::widgets

#pragma once

#include "search_picker.h"

namespace ui::widgets {

// Finds an active item of the business by name, SKU or barcode (see SearchPicker for the keys). A code
// scanned by a keyboard-wedge scanner (the code, then Enter) chooses its item at once: an exact barcode
// first, else an exact SKU. Each match reads as the item's name with its SKU and a price beside it.
class ItemPicker : public SearchPicker
{
    Q_OBJECT

public:
    // `priceColumn` is the items column shown beside each match ("purchase_price", "sale_price").
    ItemPicker(core::data::Adapter& adapter, const QString& businessId,
               const QString& priceColumn = QStringLiteral("sale_price"), QWidget* parent = nullptr);

protected:
    host::Rows search(const QString& text) const override;
    std::optional<host::Row> exactMatch(const QString& text) const override;
    QString label(const host::Row& row) const override;
    QString detail(const host::Row& row) const override;

private:
    QString m_businessId;
    QString m_priceColumn;
};

} // namespace ui::widgets

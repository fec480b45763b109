#pragma once

#include "barcode_symbology.h"
#include "core/i18n/format_settings.h"
#include "core/money/minor_unit.h"
#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// What a shelf-edge label or a barcode sticker prints about an item: its name, its price in the company
// currency, the price of its unit or its pack, and the code its barcode carries.

// The item fields a label reads.
struct LabelItem
{
    QString id;
    QString name;
    QString sku;
    QString barcode;
    QString unit;
    double salePrice = 0; // the sale price of one unit, in the company currency
    double packSize = 0;  // units in one pack; 0 when the item has no pack
    QString packUnit;
};

// The company's currency, locale and minor unit; money on labels is written as on documents (the
// locale's own marks, two decimals or more where the currency counts in more).
struct LabelMoney
{
    i18n::FormatSettings format;
    money::MinorUnit unit;
};

// The items of the business with these ids, in the order of `ids` (an id given twice comes once). Ids
// of another business or of no item are left out. Fails only when the database fails.
Result<QList<LabelItem>> readLabelItems(data::Adapter& adapter, const QString& businessId,
                                        const QStringList& ids);

// The business's label money, read from its company settings (the defaults when there is no row).
Result<LabelMoney> readLabelMoney(data::Adapter& adapter, const QString& businessId);

// Where a label's code comes from.
enum class LabelCodeSource {
    Barcode, // the item's barcode
    Sku,     // the item's SKU, printed as Code 128, because the item has no printable barcode
    None,    // nothing printable: the item gets no label
};

struct LabelCode
{
    QString text; // trimmed; empty for None
    BarcodeSymbology symbology = BarcodeSymbology::None;
    LabelCodeSource source = LabelCodeSource::None;
};

// The item's barcode when it can be printed (symbologyFor); otherwise, when `skuWhenNoBarcode`, its SKU
// as Code 128 when that can be printed; otherwise None.
LabelCode labelCodeOf(const LabelItem& item, bool skuWhenNoBarcode);

// The label's texts, ready to draw.
struct LabelText
{
    QString itemId;
    QString name;
    QString price;     // the unit's sale price
    QString unitPrice; // "18.00 / box of 12 pcs" for an item with a pack, "4.00 / kg" for an item sold by a
                       // unit that is not a count (not pcs or unit); else empty
    LabelCode code;
};

LabelText labelTextOf(const LabelItem& item, const LabelMoney& money, bool skuWhenNoBarcode);

} // namespace core::inventory

/*
 * Reads items for printing labels and turns each into the text and code a label shows.
 * readLabelItems fetches only the columns a label needs, in chunks, and answers them in the
 * caller's id order. readLabelMoney reads the business's currency and locale once, so labelTextOf
 * can format every price the way documents write money. labelTextOf formats the sale price, adds a
 * pack-price or unit-price line when one applies, and picks the printed code through labelCodeOf.
 */
#include "label_items.h"

#include "core/data/adapter.h"
#include "core/documents/document_model.h"
#include "core/i18n/catalog.h"
#include "core/money/money.h"
#include "core/settings/company_settings.h"
#include "stock_numbers.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace core::inventory {

namespace {

// Ids per statement: far below SQLite's limit of bound values.
constexpr qsizetype kIdsPerRead = 400;

// The key is looked up under "inventory:": for example, "labels.packPrice" becomes
// "inventory:labels.packPrice".
QString invText(const char* key, const i18n::Values& values)
{
    return i18n::text(QStringLiteral("inventory:") + QLatin1String(key), values);
}

// An empty unit, or "pcs" or "unit" in any case after trimming, counts pieces. For these units the
// per-unit price would equal the price itself, so no unit line is added.
bool countsPieces(const QString& unit)
{
    const QString u = unit.trimmed();
    return u.isEmpty() || u.compare(QLatin1String("pcs"), Qt::CaseInsensitive) == 0 ||
           u.compare(QLatin1String("unit"), Qt::CaseInsensitive) == 0;
}

} // namespace

Result<QList<LabelItem>> readLabelItems(data::Adapter& adapter, const QString& businessId,
                                        const QStringList& ids)
{
    // Empty ids are dropped and duplicates keep their first position, so each item yields one
    // label entry.
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            wanted << id;
        }
    }
    QHash<QString, LabelItem> found;
    // Each statement binds kIdsPerRead ids plus the business id.
    for (qsizetype from = 0; from < wanted.size(); from += kIdsPerRead) {
        const QStringList part = wanted.mid(from, kIdsPerRead);
        QJsonArray params{businessId};
        for (const QString& id : part)
            params.append(id);
        QStringList marks(part.size(), QStringLiteral("?"));
        const Result<data::Rows> rows = adapter.getAll(
            QStringLiteral("SELECT id, name, sku, barcode, unit, sale_price, pack_size, pack_unit FROM items "
                           "WHERE user_id = ? AND id IN (") +
                marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            params);
        if (!rows)
            return rows.error();
        // The statement has no ORDER BY, so rows are collected by id and ordered afterwards.
        for (const host::Row& row : *rows) {
            LabelItem item;
            item.id = row.value(u"id").toString();
            item.name = row.value(u"name").toString();
            item.sku = row.value(u"sku").toString();
            item.barcode = row.value(u"barcode").toString();
            item.unit = row.value(u"unit").toString();
            item.salePrice = row.value(u"sale_price").toDouble();
            item.packSize = row.value(u"pack_size").toDouble();
            item.packUnit = row.value(u"pack_unit").toString();
            found.insert(item.id, item);
        }
    }
    QList<LabelItem> items;
    // Rebuilt in the order of the requested ids. Ids with no row, whether gone or another
    // business's, are left out.
    for (const QString& id : wanted) {
        const auto it = found.constFind(id);
        if (it != found.constEnd())
            items << *it;
    }
    return items;
}

Result<LabelMoney> readLabelMoney(data::Adapter& adapter, const QString& businessId)
{
    const auto company = settings::readCompanySettings(adapter, businessId);
    if (!company)
        return company.error();
    // Without stored settings, a default CompanySettings supplies the currency and locale.
    const settings::CompanySettings stored = company->value_or(settings::CompanySettings{});
    LabelMoney money;
    money.unit = money::MinorUnit::ofCurrency(stored.currency);
    money.format.currency = stored.currency;
    money.format.locale = stored.locale;
    money.format.decimalSeparator.clear(); // the locale's own marks, as documents write money
    money.format.thousandsSeparator.clear();
    // The clamp keeps between 2 and 3 decimal places: a currency with 0 minor digits still shows
    // 2, and one with 4 shows 3.
    money.format.decimalPlaces = std::clamp(money.unit.digits, 2, 3);
    return money;
}

LabelCode labelCodeOf(const LabelItem& item, bool skuWhenNoBarcode)
{
    // The barcode is printed with the symbology symbologyFor finds for it. A barcode it rejects
    // falls through to the SKU.
    const QString barcode = item.barcode.trimmed();
    const BarcodeSymbology symbology = symbologyFor(barcode);
    if (symbology != BarcodeSymbology::None)
        return {barcode, symbology, LabelCodeSource::Barcode};
    const QString sku = item.sku.trimmed();
    // The SKU is used only when asked for and when symbologyFor accepts it, and it is then always
    // printed as Code128. Otherwise an empty LabelCode is answered.
    if (skuWhenNoBarcode && symbologyFor(sku) != BarcodeSymbology::None)
        return {sku, BarcodeSymbology::Code128, LabelCodeSource::Sku};
    return {};
}

LabelText labelTextOf(const LabelItem& item, const LabelMoney& money, bool skuWhenNoBarcode)
{
    auto format = [&](qint64 minor) {
        return documents::formatDocumentMoney(minor, money.format, money.unit);
    };
    LabelText text;
    text.itemId = item.id;
    text.name = item.name.simplified();
    // The price is rounded to minor units once. The pack price is built from that rounded amount
    // so it agrees with the shown price: 2.50 with pack size 10 gives 250 minor, then 25.00, then
    // 2500 minor.
    const qint64 priceMinor = money::toMinor(item.salePrice, money.unit);
    text.price = format(priceMinor);
    const QString unit = item.unit.trimmed();
    const QString pack = item.packUnit.trimmed();
    // The pack line needs both a pack size above 0 and a pack name, and it takes precedence over
    // the per-unit line.
    if (item.packSize > 0 && !pack.isEmpty()) {
        const qint64 packMinor =
            money::toMinor(money::fromMinor(priceMinor, money.unit) * item.packSize, money.unit);
        text.unitPrice = invText("labels.packPrice", {{QStringLiteral("price"), format(packMinor)},
                                                      {QStringLiteral("pack"), pack},
                                                      {QStringLiteral("size"), quantityText(item.packSize)},
                                                      {QStringLiteral("unit"), unit}});
    } else if (!countsPieces(unit)) {
        // A unit that does not count pieces, such as "kg", gets a line with the price text and
        // that unit.
        text.unitPrice = invText("labels.unitPrice",
                                 {{QStringLiteral("price"), text.price}, {QStringLiteral("unit"), unit}});
    }
    text.code = labelCodeOf(item, skuWhenNoBarcode);
    return text;
}

} // namespace core::inventory

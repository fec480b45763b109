/*
 * Holds the fixed table of writable item fields and puts values into one normal form. Each entry
 * maps a form key to its items column, its kind, a length limit and a change-list label.
 * normalisedItemValue reads values given by a caller and storedItemValue reads values from the
 * database. Both produce JSON null for missing or empty values and numbers for numeric kinds, so
 * the writers can compare a given value with a stored one field by field. itemField finds a
 * definition by key, and trackingModeWords words the tracking mode for the change list.
 */
#include "item_fields.h"

#include "core/i18n/search_fold.h"

#include <cmath>

namespace core::inventory {

const QList<ItemFieldDefinition>& itemFieldDefinitions()
{
    using K = ItemFieldKind;
    // Built once on first use as a function-local static and never changed, so the pointers
    // itemField hands out stay valid. The writers put these column names into SQL text, so entries
    // must stay fixed schema names.
    static const QList<ItemFieldDefinition> fields = {
        {QStringLiteral("name"), QStringLiteral("name"), K::Text, 100, {}},
        {QStringLiteral("sku"), QStringLiteral("sku"), K::Text, 50, QStringLiteral("SKU")},
        {QStringLiteral("type"), QStringLiteral("type"), K::Text, 20, QStringLiteral("Type")},
        {QStringLiteral("description"), QStringLiteral("description"), K::Text, 500, {}},
        {QStringLiteral("categoryId"), QStringLiteral("category_id"), K::Text, 0, {}},
        {QStringLiteral("unit"), QStringLiteral("unit"), K::Text, 20, QStringLiteral("Unit")},
        {QStringLiteral("salePrice"), QStringLiteral("sale_price"), K::Number, 0,
         QStringLiteral("Sale Price")},
        {QStringLiteral("purchasePrice"), QStringLiteral("purchase_price"), K::Number, 0,
         QStringLiteral("Purchase Price")},
        {QStringLiteral("mrp"), QStringLiteral("mrp"), K::Number, 0, QStringLiteral("MRP")},
        {QStringLiteral("stockQuantity"), QStringLiteral("stock_quantity"), K::Number, 0,
         QStringLiteral("Stock")},
        {QStringLiteral("lowStockAlert"), QStringLiteral("low_stock_alert"), K::Number, 0,
         QStringLiteral("Low Stock Alert")},
        {QStringLiteral("taxRate"), QStringLiteral("tax_rate"), K::Number, 0, {}},
        {QStringLiteral("batchNumber"), QStringLiteral("batch_number"), K::Text, 50,
         QStringLiteral("Batch No")},
        {QStringLiteral("expiryDate"), QStringLiteral("expiry_date"), K::Text, 10, QStringLiteral("Expiry")},
        {QStringLiteral("manufactureDate"), QStringLiteral("manufacture_date"), K::Text, 10,
         QStringLiteral("Mfg Date")},
        {QStringLiteral("barcode"), QStringLiteral("barcode"), K::Text, 50, QStringLiteral("Barcode")},
        {QStringLiteral("hsnCode"), QStringLiteral("hsn_code"), K::Text, 20, QStringLiteral("HSN")},
        {QStringLiteral("warrantyDays"), QStringLiteral("warranty_days"), K::Whole, 0,
         QStringLiteral("Warranty")},
        {QStringLiteral("brand"), QStringLiteral("brand"), K::Text, 100, QStringLiteral("Brand")},
        {QStringLiteral("modelNumber"), QStringLiteral("model_number"), K::Text, 50, QStringLiteral("Model")},
        {QStringLiteral("location"), QStringLiteral("location"), K::Text, 100, QStringLiteral("Location")},
        {QStringLiteral("genericName"), QStringLiteral("generic_name"), K::Text, 100,
         QStringLiteral("Generic name")},
        {QStringLiteral("strength"), QStringLiteral("strength"), K::Text, 30, QStringLiteral("Strength")},
        {QStringLiteral("dosageForm"), QStringLiteral("dosage_form"), K::Text, 20, QStringLiteral("Form")},
        {QStringLiteral("packSize"), QStringLiteral("pack_size"), K::Number, 0, QStringLiteral("Pack size")},
        {QStringLiteral("packUnit"), QStringLiteral("pack_unit"), K::Text, 20, QStringLiteral("Pack name")},
        {QStringLiteral("prescriptionClass"), QStringLiteral("prescription_class"), K::Text, 20,
         QStringLiteral("Prescription")},
        {QStringLiteral("storageCondition"), QStringLiteral("storage_condition"), K::Text, 20,
         QStringLiteral("Storage")},
        {QStringLiteral("trackingMode"), QStringLiteral("tracking_mode"), K::Text, 10,
         QStringLiteral("Batch tracking")},
    };
    return fields;
}

const ItemFieldDefinition* itemField(const QString& key)
{
    // A linear scan; keys match exactly, case included.
    for (const ItemFieldDefinition& field : itemFieldDefinitions()) {
        if (field.key == key)
            return &field;
    }
    return nullptr;
}

namespace {

// Infinite or NaN values become null instead of being stored. A Whole field rounds half away from
// zero with std::round, so 2.5 becomes 3 and -2.5 becomes -3.
QJsonValue number(double value, ItemFieldKind kind)
{
    if (!std::isfinite(value))
        return QJsonValue::Null;
    return kind == ItemFieldKind::Whole ? QJsonValue(std::round(value)) : QJsonValue(value);
}

} // namespace

QJsonValue normalisedItemValue(const ItemFieldDefinition& field, const QJsonValue& given)
{
    // Null, undefined and a key missing from the given object all read as null, which the writers
    // store as NULL.
    if (given.isNull() || given.isUndefined())
        return QJsonValue::Null;
    // Booleans become 1 or 0 before the kind is looked at, so a text field given true is stored as
    // the number 1.
    if (given.isBool())
        return given.toBool() ? 1 : 0;
    if (field.kind == ItemFieldKind::Text) {
        // Trimmed and in NFC, so one name is stored one way whichever keyboard or file typed it.
        const QString text = given.isDouble() ? QString::number(given.toDouble(), 'g', 15)
                                              : i18n::nfc(given.toString().trimmed());
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    }
    if (given.isDouble())
        return number(given.toDouble(), field.kind);
    const QString text = given.toString().trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? number(value, field.kind) : QJsonValue(QJsonValue::Null);
}

QJsonValue storedItemValue(const ItemFieldDefinition& field, const QVariant& stored)
{
    // A database NULL and an invalid variant both read as null.
    if (stored.isNull() || !stored.isValid())
        return QJsonValue::Null;
    if (field.kind == ItemFieldKind::Text) {
        // Emptiness is judged on the trimmed text, but the untrimmed stored text is returned, so
        // stored surrounding spaces are kept as they are.
        const QString text = stored.toString().trimmed();
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(stored.toString());
    }
    // Numeric kinds pass through the same number() as given values, so stored and given Whole
    // values round alike.
    return number(stored.toDouble(), field.kind);
}

QString trackingModeWords(const QJsonValue& mode)
{
    const QString value = mode.toString();
    // Any other value, null included, reads as following the business setting.
    if (value == QLatin1String("batch"))
        return QStringLiteral("Track batches");
    if (value == QLatin1String("none"))
        return QStringLiteral("Do not track batches");
    return QStringLiteral("Same as the business");
}

} // namespace core::inventory

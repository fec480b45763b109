/*
 * Defines the fixed table of profile fields and the lookups over it. buildFields lists each field
 * once with its group, record columns, default state and flags. profileFields builds that list on
 * first use and keeps it for the life of the program, so findProfileField can return pointers into
 * it. Field labels and group titles are read from the catalog by key.
 */
#include "profile_fields.h"

#include "core/i18n/catalog.h"

namespace core::settings {

namespace {

using S = FieldState;
using G = FieldGroup;

// Named flags let each entry in buildFields set only the flags it needs with designated
// initialisers; the rest stay false.
struct Flags
{
    bool productsOnly = false;
    bool zeroIsEmpty = false;
    bool neverRequired = false;
    bool prescriptionModule = false;
};

// The aggregate order must match ProfileField's members: key, group, columns, default state, then
// the four flags in the same order as Flags.
ProfileField field(const char* key, G group, QStringList columns, S state, Flags flags = {})
{
    return ProfileField{QLatin1String(key),  group,
                        std::move(columns),  state,
                        flags.productsOnly,  flags.zeroIsEmpty,
                        flags.neverRequired, flags.prescriptionModule};
}

QList<ProfileField> buildFields()
{
    // c wraps a single column name. Fields with several columns, such as pack size or delivery
    // details, spell them out, and the first column decides whether the field is empty.
    const auto c = [](const char* column) { return QStringList{QLatin1String(column)}; };
    // Screens list the fields in this order. Medicine fields and product-only item fields start
    // hidden; all the others start optional.
    return {
        field("item.sku", G::Item, c("sku"), S::Optional),
        field("item.category", G::Item, c("category_id"), S::Optional),
        field("item.description", G::Item, c("description"), S::Optional),
        field("item.barcode", G::Item, c("barcode"), S::Optional),
        field("item.hsn_code", G::Item, c("hsn_code"), S::Optional),
        field("item.location", G::Item, c("location"), S::Optional),
        field("item.brand", G::Item, c("brand"), S::Optional),
        field("item.model_number", G::Item, c("model_number"), S::Optional),
        field("item.warranty_days", G::Item, c("warranty_days"), S::Optional),
        field("item.pack_size", G::Item, {QStringLiteral("pack_size"), QStringLiteral("pack_unit")},
              S::Hidden, {.productsOnly = true, .zeroIsEmpty = true}),
        field("item.storage_condition", G::Item, c("storage_condition"), S::Hidden, {.productsOnly = true}),
        field("item.generic_name", G::Medicine, c("generic_name"), S::Hidden),
        field("item.strength", G::Medicine, c("strength"), S::Hidden),
        field("item.dosage_form", G::Medicine, c("dosage_form"), S::Hidden),
        field("item.prescription_class", G::Medicine, c("prescription_class"), S::Hidden,
              {.neverRequired = true}),
        field("batch.number", G::Batch, c("batch_number"), S::Optional),
        field("batch.manufacture_date", G::Batch, c("manufacture_date"), S::Optional),
        field("batch.expiry_date", G::Batch, c("expiry_date"), S::Optional),
        field("batch.mrp", G::Batch, c("mrp"), S::Optional, {.zeroIsEmpty = true}),
        field("sale.invoice_name", G::Sale, c("invoice_name"), S::Optional),
        field("sale.delivery_details", G::Sale,
              {QStringLiteral("transport_name"), QStringLiteral("delivery_date"),
               QStringLiteral("delivery_location")},
              S::Optional),
        field("sale.patient_name", G::Sale, c("patient_name"), S::Optional, {.prescriptionModule = true}),
        field("sale.doctor_name", G::Sale, c("doctor_name"), S::Optional, {.prescriptionModule = true}),
        field("sale.prescription_number", G::Sale, c("prescription_number"), S::Optional,
              {.prescriptionModule = true}),
    };
}

} // namespace

QString ProfileField::label() const
{
    return i18n::text(QStringLiteral("business:fields.") + key);
}

const QList<ProfileField>& profileFields()
{
    // A function-local static is built once, with thread-safe initialisation, and is never changed
    // afterwards, so the pointers that findProfileField returns stay valid.
    static const QList<ProfileField> fields = buildFields();
    return fields;
}

const ProfileField* findProfileField(const QString& key)
{
    // A linear search over the short table; an unknown key returns nullptr.
    for (const ProfileField& field : profileFields()) {
        if (field.key == key)
            return &field;
    }
    return nullptr;
}

QString fieldGroupKey(FieldGroup group)
{
    switch (group) {
    case FieldGroup::Item:
        return QStringLiteral("item");
    case FieldGroup::Medicine:
        return QStringLiteral("medicine");
    case FieldGroup::Batch:
        return QStringLiteral("batch");
    case FieldGroup::Sale:
        return QStringLiteral("sale");
    }
    // Reached only for a value outside the four enumerators, and gives an empty key.
    return QString();
}

QString fieldGroupTitle(FieldGroup group)
{
    // The title key follows the group key; for example, FieldGroup::Batch reads
    // business:groups.batch.
    return i18n::text(QStringLiteral("business:groups.") + fieldGroupKey(group));
}

} // namespace core::settings

/*
 * Checks the item form's typed input before it is saved, in stages; the first stage that fails
 * returns one problem holding the fields to mark and a toast's title and description. The field
 * rules and the profile-required stage can mark several fields at once, while the own-number stage
 * stops at the first bad field. profileKeyOf maps form keys to the profile keys that the required
 * and shown tests use, and every number is read with the same parser the number inputs use.
 */
#include "item_form_checks.h"

#include "core/i18n/catalog.h"
#include "core/inventory/item_fields.h"
#include "core/money/money_bound.h"
#include "core/settings/profile_fields.h"
#include "inventory_text.h"
#include "ui/widgets/number_input.h"

#include <QLocale>
#include <cmath>

namespace ui::inventory {

namespace {

// Writes to value only when the text parses, so a caller's default stays in place when it does
// not.
bool readsAsNumber(const QString& typed, double* value = nullptr)
{
    const std::optional<double> number = widgets::typedNumber(typed);
    if (number && value)
        *value = *number;
    return number.has_value();
}

} // namespace

QString profileKeyOf(const QString& formKey)
{
    // packSize and packUnit both map to item.pack_size, so one profile setting governs the pair.
    // Form keys absent here (name, unit, type, prices, tax rate, stock) give an empty key, so the
    // profile can never require them.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("sku"), QStringLiteral("item.sku")},
        {QStringLiteral("categoryId"), QStringLiteral("item.category")},
        {QStringLiteral("description"), QStringLiteral("item.description")},
        {QStringLiteral("barcode"), QStringLiteral("item.barcode")},
        {QStringLiteral("hsnCode"), QStringLiteral("item.hsn_code")},
        {QStringLiteral("location"), QStringLiteral("item.location")},
        {QStringLiteral("brand"), QStringLiteral("item.brand")},
        {QStringLiteral("modelNumber"), QStringLiteral("item.model_number")},
        {QStringLiteral("warrantyDays"), QStringLiteral("item.warranty_days")},
        {QStringLiteral("packSize"), QStringLiteral("item.pack_size")},
        {QStringLiteral("packUnit"), QStringLiteral("item.pack_size")},
        {QStringLiteral("storageCondition"), QStringLiteral("item.storage_condition")},
        {QStringLiteral("genericName"), QStringLiteral("item.generic_name")},
        {QStringLiteral("strength"), QStringLiteral("item.strength")},
        {QStringLiteral("dosageForm"), QStringLiteral("item.dosage_form")},
        {QStringLiteral("prescriptionClass"), QStringLiteral("item.prescription_class")},
        {QStringLiteral("batchNumber"), QStringLiteral("batch.number")},
        {QStringLiteral("manufactureDate"), QStringLiteral("batch.manufacture_date")},
        {QStringLiteral("expiryDate"), QStringLiteral("batch.expiry_date")},
        {QStringLiteral("mrp"), QStringLiteral("batch.mrp")},
    };
    return keys.value(formKey);
}

std::optional<ItemFormProblem> checkItemForm(const ItemFormInput& input,
                                             const core::settings::EffectiveProfile& profile,
                                             const QList<core::settings::OwnField>& ownFields)
{
    // Values are trimmed, so a field holding only spaces counts as empty; a key missing from texts
    // reads as empty too.
    auto typed = [&](const char* key) { return input.texts.value(QLatin1String(key)).trimmed(); };
    // With no shown callback, every field counts as shown.
    auto isShown = [&](const QString& key) { return !input.shown || input.shown(key); };

    // 1. Field rules.
    QList<QPair<QString, QString>> marks;
    // A rule broken by a field the form hides adds no mark and so does not block saving.
    auto fail = [&](const QString& key, const QString& message) {
        if (isShown(key))
            marks.append({key, message});
    };
    if (typed("name").isEmpty())
        fail(QStringLiteral("name"), invText("item.nameRequired"));
    if (typed("unit").isEmpty())
        fail(QStringLiteral("unit"), invText("item.unitRequired"));
    // Empty text means not given and is skipped. Text that does not parse gets only the number
    // message and skips the range checks.
    for (const char* key : {"salePrice", "mrp", "purchasePrice", "taxRate", "openingStock", "lowStockAlert",
                            "packSize", "warrantyDays"}) {
        const QString text = typed(key);
        if (text.isEmpty())
            continue;
        double value = 0;
        const QString formKey = QLatin1String(key);
        if (!readsAsNumber(text, &value)) {
            fail(formKey, invText("form.numberInvalid"));
            continue;
        }
        // The money bound is tested first for every key, so a huge negative sale price reports the
        // bound and not the sign. openingStock, lowStockAlert and warrantyDays get only the parse
        // and bound checks. Example: taxRate "100" passes, while "100.5" or "-1" fails the range.
        if (!core::money::withinMoneyBound(value))
            fail(formKey, core::money::amountTooLargeError().message);
        else if (formKey == QLatin1String("salePrice") && value < 0)
            fail(formKey, invText("item.salePriceNegative"));
        else if ((formKey == QLatin1String("mrp") || formKey == QLatin1String("purchasePrice")) && value < 0)
            fail(formKey, invText("item.priceNegative"));
        else if (formKey == QLatin1String("taxRate") && (value < 0 || value > 100))
            fail(formKey, invText("item.taxRateRange"));
        else if (formKey == QLatin1String("packSize") && value <= 0)
            fail(formKey, invText("item.packSizePositive"));
    }
    // Generic name and strength have their own limits and messages, which is why the loop below
    // skips them.
    if (typed("genericName").size() > 100)
        fail(QStringLiteral("genericName"), invText("form.genericTooLong"));
    if (typed("strength").size() > 30)
        fail(QStringLiteral("strength"), invText("form.strengthTooLong"));
    // Other text fields are limited by their definition's maxLength, counted after trimming.
    // Fields with no limit, or with no entry in the form's texts, are skipped.
    for (const core::inventory::ItemFieldDefinition& field : core::inventory::itemFieldDefinitions()) {
        if (field.kind != core::inventory::ItemFieldKind::Text || field.maxLength <= 0 ||
            field.key == QLatin1String("genericName") || field.key == QLatin1String("strength") ||
            !input.texts.contains(field.key))
            continue;
        if (input.texts.value(field.key).trimmed().size() > field.maxLength)
            fail(field.key,
                 invText("item.tooLong", {{QStringLiteral("field"),
                                           field.changeLabel.isEmpty() ? field.key : field.changeLabel},
                                          {QStringLiteral("max"), QString::number(field.maxLength)}}));
    }
    // Stage 1 answers alone, so the profile-required stage runs only once every field rule passes.
    if (!marks.isEmpty())
        return ItemFormProblem{marks, invText("form.checkForm"), invText("form.checkFormText")};

    // 2. Fields the profile requires.
    QStringList labels;
    // Walks the hash, so marks are gathered in no set order until the sort below.
    for (auto it = input.texts.constBegin(); it != input.texts.constEnd(); ++it) {
        const QString profileKey = profileKeyOf(it.key());
        // packUnit is skipped because packSize already carries the pack_size requirement.
        if (profileKey.isEmpty() || it.key() == QLatin1String("packUnit") ||
            !profile.isRequired(profileKey) || !isShown(it.key()))
            continue;
        const QString text = it.value().trimmed();
        double value = 0;
        // A typed 0 counts as empty here. Example: an MRP of "0.00" reads as 0 and is marked
        // required. A shown pack size of 0 has already failed stage 1.
        const bool zeroIsEmpty = it.key() == QLatin1String("packSize") || it.key() == QLatin1String("mrp");
        const bool empty = text.isEmpty() || (zeroIsEmpty && readsAsNumber(text, &value) && value == 0);
        if (empty)
            marks.append({it.key(), invText("form.required")});
    }
    if (!marks.isEmpty()) {
        // The first to mark: More Details fields first, then MRP, then Basic Info (as the form moves there).
        std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) {
            auto rank = [](const QString& key) {
                if (key == QLatin1String("mrp"))
                    return 1;
                const bool basic = QStringList{QStringLiteral("sku"),         QStringLiteral("categoryId"),
                                               QStringLiteral("description"), QStringLiteral("packSize"),
                                               QStringLiteral("genericName"), QStringLiteral("strength"),
                                               QStringLiteral("dosageForm")}
                                       .contains(key);
                return basic ? 2 : 0;
            };
            return rank(a.first) < rank(b.first);
        });
        // The description lists the labels of the marked fields in that same order; a key with no
        // profile field adds no label.
        for (const auto& mark : marks) {
            if (const core::settings::ProfileField* field =
                    core::settings::findProfileField(profileKeyOf(mark.first)))
                labels << field->label();
        }
        return ItemFormProblem{marks, invText("form.fillRequired"), labels.join(QStringLiteral(", "))};
    }

    // 3. Own number fields.
    for (const core::settings::OwnField& field : ownFields) {
        // Only active number fields are checked. Empty text passes, and the first text that does
        // not parse answers alone.
        if (!field.isActive() || field.kind != core::settings::OwnFieldKind::Number)
            continue;
        const QString text = input.own.value(field.id).toString().trimmed();
        if (!text.isEmpty() && !readsAsNumber(text))
            return ItemFormProblem{{{QStringLiteral("own:") + field.id, invText("form.numberInvalid")}},
                                   invText("form.checkItem"),
                                   invText("form.enterNumber", {{QStringLiteral("name"), field.name}})};
    }

    // 4. Required own fields of a new item.
    if (input.isNew) {
        // This stage runs only for new items; on an edited item, an empty required own field does
        // not block saving.
        QStringList names;
        for (const core::settings::OwnField& field : ownFields) {
            if (!field.isActive() || field.effectiveState() != core::settings::FieldState::Required)
                continue;
            const QJsonValue value = input.own.value(field.id);
            // A yes/no field holds a bool, so it always counts as filled. An empty choice arrives
            // as "", which counts as missing.
            if (value.isUndefined() || value.isNull() ||
                (value.isString() && value.toString().trimmed().isEmpty())) {
                marks.append({QStringLiteral("own:") + field.id, invText("form.required")});
                names << field.name;
            }
        }
        if (!names.isEmpty())
            return ItemFormProblem{marks, invText("form.fillRequired"), names.join(QStringLiteral(", "))};
    }

    // 5. The pack name must differ from the unit.
    const QString packUnit = typed("packUnit");
    // The check runs only while the pack size row is shown, and it ignores case. Example: a pack
    // named "PCS" with the unit "pcs" fails.
    if (!packUnit.isEmpty() && isShown(QStringLiteral("packSize")) &&
        packUnit.compare(typed("unit"), Qt::CaseInsensitive) == 0)
        return ItemFormProblem{
            {{QStringLiteral("packUnit"), invText("item.packUnitSame")}}, invText("item.packUnitSame"), {}};
    return std::nullopt;
}

} // namespace ui::inventory

/*
 * Provides a reusable form of batch details (number, manufacture date, expiry date and MRP)
 * governed by an EffectiveProfile copied at construction. The constructor hides fields the profile
 * does not show. setDetails fills all four fields, and read() turns the visible ones into
 * BatchDetails or an error message. read() asks the stored profile again for visibility and
 * requirement, so hidden fields read as empty.
 */
#include "batch_fields.h"

#include "core/inventory/batch_expiry.h"
#include "core/settings/month_year_date.h"
#include "inventory_text.h"
#include "ui/widgets/number_input.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>

namespace ui::inventory {

BatchFields::BatchFields(const core::settings::EffectiveProfile& profile, QWidget* parent)
    : QWidget(parent), m_profile(profile)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Every edit is created so setDetails and read() can use all four. Those the profile does not
    // show for products are hidden instead of added to the form.
    auto add = [&](const char* field, const char* label, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        if (m_profile.isShown(QLatin1String(field), QStringLiteral("product")))
            form->addRow(invText(label), edit);
        else
            edit->hide();
        return edit;
    };
    m_number = add("batch.number", "batches.batchNumber", "batchNumberField");
    // Caps typed batch numbers at 50 characters. Text set through setDetails is also truncated to
    // this length.
    m_number->setMaxLength(50);
    m_manufacture = add("batch.manufacture_date", "batches.manufactureDate", "manufactureField");
    m_manufacture->setPlaceholderText(invText("formats.monthYear"));
    m_expiry = add("batch.expiry_date", "batches.expiryDate", "expiryField");
    m_expiry->setPlaceholderText(invText("formats.monthYear"));
    m_mrp = add("batch.mrp", "batches.mrp", "mrpField");
}

void BatchFields::setDetails(const core::inventory::BatchDetails& details)
{
    m_number->setText(details.batchNumber);
    m_manufacture->setText(core::inventory::monthYearText(details.manufactureDate));
    m_expiry->setText(core::inventory::monthYearText(details.expiryDate));
    // A missing, zero or negative MRP shows as an empty field.
    m_mrp->setText(details.mrp && *details.mrp > 0 ? widgets::fixedInputText(*details.mrp) : QString());
}

BatchFields::Reading BatchFields::read() const
{
    using core::settings::MonthDay;
    core::inventory::BatchDetails details;
    // 'required' is true only for a field that is both shown and marked required, so a hidden
    // required field never blocks reading.
    auto shown = [&](const char* key) { return m_profile.isShown(QLatin1String(key), QStringLiteral("product")); };
    auto required = [&](const char* key) { return shown(key) && m_profile.isRequired(QLatin1String(key)); };
    // Values are taken only from shown fields, and hidden ones read as empty strings.
    const QString number = shown("batch.number") ? m_number->text().trimmed() : QString();
    const QString manufacture = shown("batch.manufacture_date") ? m_manufacture->text().trimmed() : QString();
    const QString expiry = shown("batch.expiry_date") ? m_expiry->text().trimmed() : QString();
    const QString mrp = shown("batch.mrp") ? m_mrp->text().trimmed() : QString();
    // Dates are parsed before the required checks, so an unreadable date is reported ahead of a
    // missing number.
    if (!manufacture.isEmpty()) {
        const std::optional<QString> date = core::settings::parseMonthYearDate(manufacture, MonthDay::First);
        if (!date)
            return {std::nullopt, invText("batches.readManufacture")};
        details.manufactureDate = *date;
    }
    if (!expiry.isEmpty()) {
        // An expiry date resolves to the last day of its month and a manufacture date to the
        // first.
        const std::optional<QString> date = core::settings::parseMonthYearDate(expiry, MonthDay::Last);
        if (!date)
            return {std::nullopt, invText("batches.readExpiry")};
        details.expiryDate = *date;
    }
    if (required("batch.number") && number.isEmpty())
        return {std::nullopt, invText("batches.numberRequired")};
    if (required("batch.manufacture_date") && manufacture.isEmpty())
        return {std::nullopt, invText("batches.manufactureRequired")};
    if (required("batch.expiry_date") && expiry.isEmpty())
        return {std::nullopt, invText("batches.expiryRequired")};
    const std::optional<double> read = widgets::typedAmount(mrp);
    const bool ok = mrp.isEmpty() || read.has_value();
    const double price = read.value_or(0);
    // A required MRP must be typed, must read as an amount and must be above zero. For example,
    // "0" fails with the mrp-required message.
    if (required("batch.mrp") && (mrp.isEmpty() || !ok || price <= 0))
        return {std::nullopt, invText("batches.mrpRequired")};
    details.batchNumber = number;
    // Only a positive amount is stored, so an MRP of zero leaves details.mrp unset.
    if (ok && price > 0)
        details.mrp = price;
    // An empty error string marks a successful reading.
    return {details, QString()};
}

} // namespace ui::inventory

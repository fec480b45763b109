// The checks of the sale form before it saves: the fields in their order, the pharmacy's batch prompt and
// the credit limit.

#include "batch_prompt_dialog.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_plan.h"
#include "core/inventory/stock_numbers.h"
#include "core/sales/credit_limit.h"
#include "core/settings/month_year_date.h"
#include "invoice_form.h"
#include "invoice_lines_table.h"
#include "invoice_ui.h"
#include "ui/purchases/payment_fields.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/party_picker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>

namespace ui::sales {

namespace {

// A delivery date equal to this counts as not filled in when the profile requires delivery
// details.
const QDate kNoDate(2000, 1, 1);

} // namespace

// Runs the checks in a fixed order and returns the text of the first one that fails, or an empty
// string when all pass. It only reads the widgets and the profile, so calling it changes nothing
// on the form.
QString InvoiceForm::validationProblem() const
{
    // An empty current row means no customer has been chosen yet.
    if (m_customer->current().size() == 0)
        return itext(QStringLiteral("validation.selectCustomer"));
    if (m_lines->lineCount() == 0)
        return itext(QStringLiteral("validation.addItem"));
    for (const FormLine& line : m_lines->lines()) {
        // The negated comparison also rejects a NaN quantity, because NaN > 0 is false; a unit
        // price of exactly zero passes.
        if (line.input.itemId.isEmpty() || !(line.input.quantity > 0) || line.input.unitPrice < 0)
            return itext(QStringLiteral("validation.invalidItems"));
    }
    const QDate today = core::Clock::today();
    for (const FormLine& line : m_lines->lines()) {
        // Tracked lines are skipped here, so only untracked lines with typed expiry text are
        // parsed.
        if (line.tracked || line.expiryText.trimmed().isEmpty())
            continue;
        // MonthDay::Last reads a month and year as the last day of that month, so goods expiring
        // in the current month still pass against today.
        const auto expiry =
            core::settings::parseMonthYearDate(line.expiryText, core::settings::MonthDay::Last);
        if (!expiry)
            return itext(QStringLiteral("validation.expiryFormat"));
        if (QDate::fromString(*expiry, Qt::ISODate) < today)
            return itext(QStringLiteral("validation.expiryPassed"));
    }
    // The required-field checks run only for new invoices and only when a business profile is
    // present; edits skip them entirely.
    if (m_id.isEmpty() && m_context.profile) {
        const core::settings::EffectiveProfile& profile = m_context.profile->profile();
        bool holds = false;
        // holds turns true if any line's prescription class counts as a prescription, and each
        // field's demand is then asked with that flag, so the required fields can depend on the
        // lines.
        for (const FormLine& line : m_lines->lines())
            holds = holds || core::settings::isPrescriptionClass(line.prescriptionClass);
        QStringList missing;
        const struct
        {
            const char* key;
            const char* label;
            QLineEdit* edit;
        } fields[] = {{"sale.patient_name", "form.patientName", m_patient},
                      {"sale.doctor_name", "form.doctorName", m_doctor},
                      {"sale.prescription_number", "form.prescriptionNumber", m_prescriptionNumber}};
        // Every missing field is gathered and reported in one message, joined with commas, e.g.
        // "Patient name, Doctor name". A null edit counts as missing.
        for (const auto& field : fields) {
            if (profile.demandsPrescriptionField(QLatin1String(field.key), holds) &&
                (!field.edit || field.edit->text().trimmed().isEmpty()))
                missing << itext(QLatin1String(field.label));
        }
        if (!missing.isEmpty())
            return itext(QStringLiteral("validation.fillIn"),
                         {{QStringLiteral("fields"), missing.join(QStringLiteral(", "))}});
        // The invoice name and transport checks are skipped when those widgets are null.
        if (m_name && profile.isRequired(QStringLiteral("sale.invoice_name")) &&
            m_name->text().trimmed().isEmpty())
            return itext(QStringLiteral("validation.fillInvoiceName"));
        // All three delivery parts must be present; an empty transport name, an empty location or
        // the placeholder date each fail the check.
        if (m_transportName && profile.isRequired(QStringLiteral("sale.delivery_details")) &&
            (m_transportName->text().trimmed().isEmpty() || m_deliveryDate->date() == kNoDate ||
             m_deliveryLocation->text().trimmed().isEmpty()))
            return itext(QStringLiteral("validation.fillDelivery"));
    }
    // Only new invoices whose status is not unpaid take money now, so only they check the amount
    // and the payment details.
    if (m_id.isEmpty() && m_paymentStatus->currentData().toString() != QLatin1String("unpaid")) {
        // The money taken now can be the whole total, never more.
        const bool percent = m_discountKind->currentData().toBool();
        // The kind box's data is true for a percent, so a discount value of 10 means 10% in one
        // case and an amount of 10 in the other.
        const auto totals =
            m_lines->totals(percent ? core::documents::DocumentDiscount::ofPercent(m_discount->value())
                                    : core::documents::DocumentDiscount::ofAmount(m_discount->value()));
        // Compared in whole cents rather than as doubles, so a payment equal to the total once
        // both are in cents is accepted.
        if (core::documents::toCents(paidNow(totals.total())) > totals.totalCents)
            return itext(QStringLiteral("payment.exceeds"),
                         {{QStringLiteral("amount"), imoney(totals.total())}});
        // Bank mode needs an account; cheque mode needs the number, bank name and date together.
        if (m_payment->mode() == QLatin1String("bank") && m_payment->bankAccountId().isEmpty())
            return itext(QStringLiteral("validation.selectBankAccount"));
        if (m_payment->mode() == QLatin1String("cheque") &&
            (m_payment->chequeNumber().isEmpty() || m_payment->chequeBankName().isEmpty() ||
             m_payment->chequeDate().isEmpty()))
            return itext(QStringLiteral("validation.chequeDetails"));
    }
    return {};
}

// Goods lines only: service lines and lines without an item are never checked. The first line, in
// table order, that exceeds its item's stock gives the message.
QString InvoiceForm::stockProblem() const
{
    const QString business = m_context.organisation.organisationId();
    QStringList ids;
    // Each distinct item id is collected once, so it is queried once.
    for (const FormLine& line : m_lines->lines()) {
        if (!line.input.itemId.isEmpty() && line.itemType != QLatin1String("service") &&
            !ids.contains(line.input.itemId))
            ids << line.input.itemId;
    }
    struct Held
    {
        QString name;
        double stock = 0;
    };
    QHash<QString, Held> items;
    // Ids are queried in groups of 500, each query with the business id first and one placeholder
    // per id; 1200 ids make three queries of 500, 500 and 200.
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QStringList group = ids.mid(from, 500);
        QJsonArray params{business};
        for (const QString& id : group)
            params.append(id);
        const auto rows = m_context.adapter.getAll(
            QStringLiteral("SELECT id, name, stock_quantity FROM items "
                           "WHERE user_id = ? AND COALESCE(type, '') != 'service' AND id IN (") +
                QStringList(group.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
            params);
        if (!rows)
            return {}; // a check that cannot run leaves the refusal to the save
        // Items not returned, such as services or items of another business, stay out of the hash,
        // and their lines are skipped below.
        for (const host::Row& row : *rows)
            items.insert(row.value(u"id").toString(),
                         {row.value(u"name").toString(), row.value(u"stock_quantity").toDouble()});
    }
    // The saved quantities are added to stock: an item holding 2 of which the saved invoice took 5
    // lets an edited line of 7 pass.
    if (!m_id.isEmpty() && !items.isEmpty()) {
        // An edit gives the saved invoice's goods back before it takes the new lines.
        const auto saved = m_context.adapter.getAll(
            QStringLiteral("SELECT item_id, SUM(quantity) AS quantity FROM sale_invoice_items "
                           "WHERE invoice_id = ? AND user_id = ? AND item_id IS NOT NULL GROUP BY item_id"),
            {m_id, business});
        // A failed read of the saved lines also leaves the refusal to the save.
        if (!saved)
            return {};
        for (const host::Row& row : *saved) {
            const auto item = items.find(row.value(u"item_id").toString());
            if (item != items.end())
                item->stock += row.value(u"quantity").toDouble();
        }
    }
    // Each line on its own against its item's stock, as the save checks it.
    for (const FormLine& line : m_lines->lines()) {
        // Lines are not summed per item: two lines of 3 each against a stock of 5 both pass here.
        const auto item = items.constFind(line.input.itemId);
        if (item == items.cend())
            continue;
        const double quantity = core::inventory::roundQuantity(line.input.quantity);
        const double stock = core::inventory::roundQuantity(item->stock);
        // Both sides are rounded first and the tolerance lets a stock a hair under the quantity
        // through.
        if (stock + core::inventory::kQuantityTolerance < quantity)
            return core::i18n::text(QStringLiteral("sales:invoices.errors.insufficient"),
                                    {{QStringLiteral("name"), item->name},
                                     {QStringLiteral("available"), core::inventory::quantityText(stock)},
                                     {QStringLiteral("requested"), core::inventory::quantityText(quantity)}});
    }
    return {};
}

// Returns true to go on saving and false when the user cancels the prompt. For pharmacies only, it
// gathers lines added during this edit that would go out without a batch number, asks for all of
// them in one dialog, and writes the answers back into the lines.
bool InvoiceForm::runBatchPrompt()
{
    if (!m_pharmacyPrompt)
        return true;
    QList<BatchPromptDialog::Entry> entries;
    // Lenient simulation of Automatic lines after the lines before them, item by item.
    QHash<QString, core::inventory::HeldQuantities> held;
    const QList<FormLine>& lines = m_lines->lines();
    for (int i = 0; i < lines.size(); ++i) {
        const FormLine& line = lines.at(i);
        const core::sales::SaleLineInput& in = line.input;
        if (in.itemId.isEmpty() || line.itemType == QLatin1String("service"))
            continue;
        const QString quantity = core::inventory::quantityText(in.quantity);
        if (line.tracked && !in.batchId) {
            const auto rows = m_lines->stockRows(in.itemId);
            core::inventory::LinePlanOptions options;
            options.mode = core::inventory::AllocationMode::Lenient;
            options.today = core::Clock::today();
            options.held = held.value(in.itemId);
            options.allowShortDated = true;
            const auto plan = core::inventory::planLine(rows, in.quantity, options);
            double unnumbered = 0;
            for (const core::inventory::PlanPart& part : plan.parts) {
                // Every planned part is recorded, loaded lines included, so saved lines still
                // reduce what later lines can take.
                held[in.itemId][part.batchId] += part.quantity;
                if (part.batchId.isEmpty() && line.noBatchNumber.isEmpty() && in.batchNumber.isEmpty())
                    unnumbered += part.quantity;
            }
            // The small threshold ignores rounding leftovers; 10 ordered with 7 planned from
            // batches and 3 from no batch adds an entry for 3 of 10.
            if (!line.loaded && unnumbered > 0.0005)
                entries.append(
                    {i, in.itemName,
                     itext(QStringLiteral("batchPrompt.partNoBatch"),
                           {{QStringLiteral("quantity"), core::inventory::quantityText(unnumbered)},
                            {QStringLiteral("total"), quantity}})});
            continue;
        }
        // Here batchId is set, since a tracked line without one continued above, so its quantity
        // is charged to that batch.
        if (line.tracked)
            held[in.itemId][*in.batchId] += in.quantity;
        if (line.loaded)
            continue;
        // A prompt entry needs no chosen batch (untracked, or an empty chosen batch id), no batch
        // number of either kind and no typed expiry.
        const bool noBatchChosen = !line.tracked || (in.batchId && in.batchId->isEmpty());
        const bool numbered =
            !in.batchNumber.trimmed().isEmpty() || (line.tracked && !line.noBatchNumber.isEmpty());
        if (noBatchChosen && !numbered && line.expiryText.trimmed().isEmpty())
            entries.append(
                {i, in.itemName,
                 itext(QStringLiteral("batchPrompt.quantity"), {{QStringLiteral("quantity"), quantity}})});
    }
    if (entries.isEmpty())
        return true;
    BatchPromptDialog dialog(entries, m_showExpiry, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Entry e matches row e of the dialog, and its line field is the index into the table's lines.
    for (int e = 0; e < entries.size(); ++e)
        m_lines->setBatchDetails(entries.at(e).line, dialog.batchNumber(e), dialog.expiryText(e));
    return true;
}

// Returns true when the save may go on, false after showing the refusal or when the user declines
// the override.
bool InvoiceForm::passCreditCheck(const core::sales::SaleContext& sale, double total)
{
    ReadExecutor reader(m_context.adapter);
    // Passes the customer's id, the total, the part paid now and this invoice's id, empty for a
    // new one.
    const auto breach = core::sales::checkCreditLimit(
        reader, sale.organisationId(),
        {m_customer->current().value(u"id").toString(), total, paidNow(total), m_id});
    if (!breach || !*breach)
        return true; // a check that cannot run counts as no breach; the save checks again
    const core::sales::CreditBreach& over = **breach;
    const core::i18n::Values values{{QStringLiteral("name"), over.name},
                                    {QStringLiteral("balance"), imoney(over.balance)},
                                    {QStringLiteral("limit"), imoney(over.limit)},
                                    {QStringLiteral("over"), imoney(over.over)}};
    // Without credit.override the refusal is shown and the save stops; with it, a destructive
    // confirmation decides.
    if (!sale.creditOverride) {
        showProblem(core::i18n::text(QStringLiteral("customers:credit.refused"), values));
        return false;
    }
    widgets::ConfirmDialog::Options options;
    options.title = core::i18n::text(QStringLiteral("customers:credit.overTitle"));
    options.message = core::i18n::text(QStringLiteral("customers:credit.overMessage"), values);
    options.confirmText = core::i18n::text(QStringLiteral("customers:credit.saveAnyway"));
    options.kind = widgets::ConfirmDialog::Kind::Destructive;
    return widgets::ConfirmDialog::ask(this, options);
}

} // namespace ui::sales

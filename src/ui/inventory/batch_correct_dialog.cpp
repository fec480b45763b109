/*
 * Edits the stored details of one batch (number, manufacture date, expiry date and MRP) and sends
 * only what changed. Each field is prefilled from the row in the same format it is later compared
 * against. Fields the profile hides are created but hidden, and save() skips them. save() fills a
 * BatchCorrection field by field and stops at the first unreadable value. It then needs an author
 * stamp before calling correctBatch, and it shows the outcome in m_error or as a toast.
 */
#include "batch_correct_dialog.h"

#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_expiry.h"
#include "core/inventory/batch_records.h"
#include "core/settings/month_year_date.h"
#include "inventory_text.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/unsaved_changes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::inventory {

BatchCorrectDialog::BatchCorrectDialog(shell::AppContext& context, const core::inventory::BatchStockRow& row,
                                       QWidget* parent)
    : QDialog(parent), m_context(context), m_row(row)
{
    setObjectName(QStringLiteral("batchCorrectDialog"));
    setModal(true);
    setWindowTitle(invText("batches.correctTitle"));
    auto* title = new QLabel(invText("batches.correctTitle"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* subtitle = new QLabel(invText("batches.correctText"), this);
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle->setWordWrap(true);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // Every field is created so the members are never null. A field is placed in the form only
    // when there is no profile or the profile shows it for products.
    auto add = [&](const char* field, const char* label, const char* name, const QString& value) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(QLatin1String(name));
        if (!m_context.profile || m_context.profile->isShown(QLatin1String(field), QStringLiteral("product")))
            form->addRow(invText(label), edit);
        else
            edit->hide();
        return edit;
    };
    // Each field is prefilled with the text save() later compares against, so an untouched field
    // counts as unchanged.
    m_number = add("batch.number", "batches.batchNumber", "batchNumberField", row.batchNumber);
    m_manufacture = add("batch.manufacture_date", "batches.correctManufacture", "manufactureField",
                        core::inventory::monthYearText(row.manufactureDate));
    m_manufacture->setPlaceholderText(invText("formats.monthYear"));
    m_expiry = add("batch.expiry_date", "batches.correctExpiry", "expiryField",
                   core::inventory::monthYearText(row.expiryDate));
    m_expiry->setPlaceholderText(invText("formats.monthYear"));
    // An absent MRP starts empty. Otherwise it is written with fixedInputText, the same form
    // save() compares with.
    m_mrp = add("batch.mrp", "batches.mrp", "mrpField",
                row.mrp ? widgets::fixedInputText(*row.mrp) : QString());

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel = new QPushButton(invText("batches.buttons.cancel"), this);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(invText("batches.save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &BatchCorrectDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(440, 340);
    // Registers the save button so reject() can ask about unsaved edits.
    widgets::askBeforeDiscarding(this, m_save);
}

void BatchCorrectDialog::reject()
{
    // The base reject runs only when mayReject allows it.
    if (widgets::mayReject(this))
        QDialog::reject();
}

void BatchCorrectDialog::save()
{
    using core::settings::MonthDay;
    core::inventory::BatchCorrection correction;
    // Returns false only after showing the read error. Unchanged text leaves the target unset, and
    // an emptied field sets it to an empty string, which asks for the date to be cleared.
    auto date = [&](QLineEdit* field, const QString& stored, MonthDay day, const char* message,
                    std::optional<QString>& target) {
        const QString typed = field->text().trimmed();
        // Compares against the stored date formatted the same way, so a prefilled value is not
        // re-parsed and re-sent.
        if (typed == core::inventory::monthYearText(stored))
            return true;
        if (typed.isEmpty()) {
            target = QString();
            return true;
        }
        // The day argument picks the day of the month: manufacture dates use the first day and
        // expiry dates the last.
        const std::optional<QString> read = core::settings::parseMonthYearDate(typed, day);
        if (!read) {
            m_error->setText(invText(message));
            m_error->show();
            return false;
        }
        target = *read;
        return true;
    };
    // Manufacture is checked before expiry, so when both are unreadable only the manufacture error
    // shows.
    if (!m_manufacture->isHidden() && !date(m_manufacture, m_row.manufactureDate, MonthDay::First,
                                            "batches.readCorrectManufacture", correction.manufactureDate))
        return;
    if (!m_expiry->isHidden() &&
        !date(m_expiry, m_row.expiryDate, MonthDay::Last, "batches.readCorrectExpiry", correction.expiryDate))
        return;
    // A trimmed number equal to the stored one is not sent.
    if (!m_number->isHidden() && m_number->text().trimmed() != m_row.batchNumber)
        correction.batchNumber = m_number->text().trimmed();
    if (!m_mrp->isHidden()) {
        const QString typed = m_mrp->text().trimmed();
        // Formatted the same way as the prefill, so an untouched MRP equals 'before'.
        const QString before = m_row.mrp ? widgets::fixedInputText(*m_row.mrp) : QString();
        if (typed != before) {
            const std::optional<double> read = widgets::typedAmount(typed);
            // Empty text is accepted and means no MRP. Any other text must read as an amount.
            const bool ok = typed.isEmpty() || read.has_value();
            const double value = read.value_or(0);
            if (!ok) {
                m_error->setText(core::i18n::text(QStringLiteral("inventory:batch.mrpNumber")));
                m_error->show();
                return;
            }
            // An emptied field sends an empty optional. Otherwise the read amount is sent.
            correction.mrp = typed.isEmpty() ? std::optional<double>() : std::optional<double>(value);
        }
    }
    // A missing author stamp shows the generic correct-failed text rather than the stamp's own
    // error.
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    if (!author) {
        m_error->setText(invText("batches.correctFailed"));
        m_error->show();
        return;
    }
    const core::inventory::InventoryContext context{*author,
                                                    m_context.organisation.writeBranch().value_or(QString())};
    const core::Status done = core::inventory::correctBatch(m_context.adapter, context, m_row.batchId, correction);
    if (!done) {
        // A plain Failed code shows the generic text. Any other error code shows its own message.
        m_error->setText(done.error().code == QLatin1String(core::ErrorCode::Failed) ? invText("batches.correctFailed")
                                                                                      : done.error().message);
        m_error->show();
        return;
    }
    // Only a saved correction reaches the toast and accept.
    m_context.toasts.show(invText("batches.updated"), shell::ToastOverlay::Kind::Success);
    accept();
}

} // namespace ui::inventory

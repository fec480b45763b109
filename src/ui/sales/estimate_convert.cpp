/*
 * Turns an estimate into an invoice through modal steps: a party is chosen when the estimate has
 * none, prescription fields the profile demands are asked for, and the credit limit is checked;
 * cancelling or being refused at any step returns an empty id. Only then does
 * convertEstimateToInvoice run; a shelf-life error gets one confirmation and one retry with
 * short-dated stock allowed. Success shows a toast, navigates to the new invoice and returns its
 * id; failure shows the error's own message for known codes and a generic text otherwise.
 */
#include "estimate_convert.h"

#include "core/clock.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/batch_allocation.h"
#include "core/sales/credit_limit.h"
#include "core/sales/estimates.h"
#include "core/settings/effective_profile.h"
#include "estimate_ui.h"
#include "invoice_ui.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/router.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/party_picker.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::sales {

namespace {

// A small question dialog: title, message, the fields given, Cancel and the confirm button.
struct Question
{
    // A member rather than a heap object, so the dialog and every widget parented to it are
    // destroyed when the Question goes out of scope at the end of a step.
    QDialog dialog;
    QVBoxLayout* fields = nullptr;
    QPushButton* confirm = nullptr;

    Question(QWidget* parent, const QString& name, const QString& title, const QString& message,
             const QString& confirmText)
        : dialog(parent)
    {
        dialog.setObjectName(name);
        dialog.setWindowTitle(title);
        dialog.setModal(true);
        auto* heading = new QLabel(title, &dialog);
        heading->setObjectName(QStringLiteral("confirmTitle"));
        auto* text = new QLabel(message, &dialog);
        text->setObjectName(QStringLiteral("confirmMessage"));
        text->setWordWrap(true);
        // Added to the layout between the message and the buttons, so each step fills it with its
        // own widgets before exec.
        fields = new QVBoxLayout;
        auto* cancel = new QPushButton(etext(QStringLiteral("convert.cancel")), &dialog);
        // With auto-default off, Enter pressed while Cancel has focus does not cancel the dialog.
        cancel->setAutoDefault(false);
        confirm = new QPushButton(confirmText, &dialog);
        confirm->setObjectName(QStringLiteral("confirmAccept"));
        confirm->setProperty("primary", true);
        // Only Cancel is wired here; each step connects confirm itself, because each step accepts
        // under its own rule.
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(24, 20, 24, 20);
        layout->setSpacing(10);
        layout->addWidget(heading);
        layout->addWidget(text);
        layout->addLayout(fields);
        layout->addLayout(buttons);
        dialog.setMinimumWidth(420);
    }
};

// Step 1: the party for a walk-in estimate; empty when the person cancelled.
host::Row chooseCustomer(shell::AppContext& context, QWidget* parent)
{
    Question question(
        parent, QStringLiteral("chooseCustomerDialog"), etext(QStringLiteral("convert.chooseTitle")),
        etext(QStringLiteral("convert.chooseText")), etext(QStringLiteral("convert.chooseConfirm")));
    // Lists the organisation's customers, inactive ones included.
    auto* picker = new widgets::PartyPicker(context.adapter, context.organisation.organisationId(),
                                            QStringLiteral("customer"), &question.dialog);
    picker->setObjectName(QStringLiteral("convertCustomerPicker"));
    picker->setIncludesInactive(true);
    question.fields->addWidget(picker);
    // Confirm stays disabled until the picker emits chosen, and the step connects accept only to
    // confirm.
    question.confirm->setEnabled(false);
    // The lambda captures question by reference; the connection is bound to question.dialog, a
    // member of question.
    QObject::connect(picker, &widgets::PartyPicker::chosen, &question.dialog, [&question](const host::Row&) {
        question.confirm->setEnabled(true);
        question.confirm->setFocus();
    });
    QObject::connect(question.confirm, &QPushButton::clicked, &question.dialog, &QDialog::accept);
    picker->setFocus();
    if (question.dialog.exec() != QDialog::Accepted)
        return {};
    // An empty row is the cancel signal; convertEstimate tests it by size.
    return picker->current();
}

struct Prescription
{
    QString patient;
    QString doctor;
    QString number;
};

// Step 2: the prescription fields the profile requires for the estimate's items; false when cancelled.
bool askPrescription(shell::AppContext& context, QWidget* parent, const host::Row& estimate,
                     const host::Rows& lines, Prescription& values)
{
    // Prefilled from the estimate even when no dialog is shown, so every return of true leaves the
    // estimate's own values in place unless the dialog changes them.
    values = {estimate.value(u"patient_name").toString(), estimate.value(u"doctor_name").toString(),
              estimate.value(u"prescription_number").toString()};
    // With no profile or prescriptions off, the estimate's values pass through with no question.
    if (!context.profile || !context.profile->profile().prescriptionOn())
        return true;
    // The parameters start with the organisation id for user_id, then one id per line with an
    // item; two item lines give "IN (?,?)" with [organisation, id1, id2].
    QJsonArray ids{context.organisation.organisationId()};
    QStringList marks;
    for (const host::Row& line : lines) {
        if (!line.value(u"item_id").toString().isEmpty()) {
            ids << line.value(u"item_id").toString();
            marks << QStringLiteral("?");
        }
    }
    // True when any listed item's class counts as a prescription class; a failed query or no item
    // lines leave it false.
    bool holds = false;
    if (!marks.isEmpty()) {
        const auto classes = context.adapter.getAll(
            QStringLiteral("SELECT prescription_class FROM items WHERE user_id = ? AND id IN (%1)")
                .arg(marks.join(QLatin1Char(','))),
            ids);
        if (classes) {
            for (const host::Row& row : *classes)
                holds =
                    holds || core::settings::isPrescriptionClass(row.value(u"prescription_class").toString());
        }
    }
    const core::settings::EffectiveProfile& profile = context.profile->profile();
    struct Field
    {
        const char* key;
        const char* label;
        QString* value;
        bool required = false;
    };
    Field fields[] = {{"sale.patient_name", "form.patientName", &values.patient},
                      {"sale.doctor_name", "form.doctorName", &values.doctor},
                      {"sale.prescription_number", "form.prescriptionNumber", &values.number}};
    bool any = false;
    for (Field& field : fields) {
        // The profile decides each field from whether the items hold a prescription class; when
        // none is demanded the dialog is skipped.
        field.required = profile.demandsPrescriptionField(QLatin1String(field.key), holds);
        any = any || field.required;
    }
    if (!any)
        return true;
    Question question(parent, QStringLiteral("prescriptionDialog"),
                      etext(QStringLiteral("convert.prescriptionTitle")),
                      etext(QStringLiteral("convert.prescriptionText")),
                      etext(QStringLiteral("convert.prescriptionConfirm")));
    auto* form = new QFormLayout;
    QList<QLineEdit*> edits;
    QList<QLabel*> marksShown;
    for (Field& field : fields) {
        auto* edit = new QLineEdit(*field.value, &question.dialog);
        auto* mark = new QLabel(etext(QStringLiteral("convert.required")), &question.dialog);
        mark->setObjectName(QStringLiteral("errorMessage"));
        // The required mark shows up front only for demanded fields still empty after trimming.
        mark->setVisible(field.required && field.value->trimmed().isEmpty());
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(mark);
        form->addRow(itext(QLatin1String(field.label)), row);
        edits << edit;
        marksShown << mark;
    }
    question.fields->addLayout(form);
    // Confirm re-checks the demanded fields after trimming, shows or hides each mark, and accepts
    // only when none is missing; the count 3 matches the fields array.
    QObject::connect(question.confirm, &QPushButton::clicked, &question.dialog, [&] {
        bool complete = true;
        for (int i = 0; i < 3; ++i) {
            const bool missing = fields[i].required && edits.at(i)->text().trimmed().isEmpty();
            marksShown.at(i)->setVisible(missing);
            complete = complete && !missing;
        }
        if (complete)
            question.dialog.accept();
    });
    if (question.dialog.exec() != QDialog::Accepted)
        return false;
    for (int i = 0; i < 3; ++i)
        *fields[i].value = edits.at(i)->text().trimmed();
    return true;
}

// Step 3: true when the conversion may go on.
bool passCredit(shell::AppContext& context, QWidget* parent, const core::sales::SaleContext& sale,
                const QString& customerId, double total)
{
    ReadExecutor reader(context.adapter);
    const auto breach = core::sales::checkCreditLimit(reader, sale.organisationId(), {customerId, total, 0});
    // Returns true both when the check yields no value and when it finds no breach.
    if (!breach || !*breach)
        return true;
    const core::sales::CreditBreach& over = **breach;
    const core::i18n::Values values{{QStringLiteral("name"), over.name},
                                    {QStringLiteral("balance"), imoney(over.balance)},
                                    {QStringLiteral("limit"), imoney(over.limit)},
                                    {QStringLiteral("over"), imoney(over.over)}};
    // Without credit override the conversion stops with the refusal toast; with it, a destructive
    // confirmation lets the person go on.
    if (!sale.creditOverride) {
        context.toasts.showError(core::i18n::text(QStringLiteral("customers:credit.refused"), values));
        return false;
    }
    widgets::ConfirmDialog::Options options;
    options.title = etext(QStringLiteral("convert.overLimitTitle"));
    options.message = core::i18n::text(QStringLiteral("customers:credit.overMessage"), values);
    options.confirmText = etext(QStringLiteral("convert.overLimitConfirm"));
    options.kind = widgets::ConfirmDialog::Kind::Destructive;
    return widgets::ConfirmDialog::ask(parent, options);
}

} // namespace

QString convertEstimate(shell::AppContext& context, QWidget* parent, const host::Row& estimate,
                        const host::Rows& lines)
{
    const auto sale = saleContext(context);
    // Without a sale context nothing can be converted, so the generic failure toast shows.
    if (!sale) {
        context.toasts.showError(etext(QStringLiteral("convert.failed")));
        return {};
    }
    core::sales::EstimateConversion conversion;
    conversion.estimateId = estimate.value(u"id").toString();
    QString customerId = estimate.value(u"customer_id").toString();
    // An empty customer_id sends the person to the picker; only then is the chosen id set on the
    // conversion.
    if (customerId.isEmpty()) {
        const host::Row chosen = chooseCustomer(context, parent);
        if (chosen.size() == 0)
            return {};
        customerId = chosen.value(u"id").toString();
        conversion.customerId = customerId;
    }
    Prescription prescription;
    if (!askPrescription(context, parent, estimate, lines, prescription))
        return {};
    conversion.patientName = prescription.patient;
    conversion.doctorName = prescription.doctor;
    conversion.prescriptionNumber = prescription.number;
    if (!passCredit(context, parent, *sale, customerId, estimate.value(u"total").toDouble()))
        return {};
    // The due date is 30 days after the clock's today, as an ISO date string.
    conversion.dueDate = core::Clock::today().addDays(30).toString(Qt::ISODate);

    core::Result<QString> invoice = core::sales::convertEstimateToInvoice(context.adapter, *sale, conversion);
    // A shelf-life refusal is asked about once; on confirmation the conversion is retried with
    // short-dated stock allowed, and a second failure falls through to the handling below.
    if (!invoice && invoice.error().is(core::inventory::kShelfLifeErrorCode)) {
        widgets::ConfirmDialog::Options options;
        options.title = etext(QStringLiteral("convert.shorterTitle"));
        options.message = etext(QStringLiteral("convert.shorterText"),
                                {{QStringLiteral("reason"), invoice.error().message}});
        options.confirmText = etext(QStringLiteral("convert.shorterConfirm"));
        if (!widgets::ConfirmDialog::ask(parent, options))
            return {};
        conversion.allowShortDated = true;
        invoice = core::sales::convertEstimateToInvoice(context.adapter, *sale, conversion);
    }
    if (!invoice) {
        const core::Error& error = invoice.error();
        // Refused, invalid, not-found and shelf-life errors show their own message; any other
        // error shows the generic failure text.
        const bool told = error.is(core::ErrorCode::Refused) || error.is(core::ErrorCode::Invalid) ||
                          error.is(core::ErrorCode::NotFound) ||
                          error.is(core::inventory::kShelfLifeErrorCode);
        context.toasts.showError(told ? error.message : etext(QStringLiteral("convert.failed")));
        return {};
    }
    context.toasts.show(etext(QStringLiteral("convert.done")), shell::ToastOverlay::Kind::Success);
    // The invoiceId parameter points the invoices route at the new invoice.
    context.router.navigate(QStringLiteral("/sale/invoices?invoiceId=") + *invoice);
    return *invoice;
}

} // namespace ui::sales

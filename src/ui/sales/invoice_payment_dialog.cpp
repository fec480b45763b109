/*
 * Records a payment in against one sale invoice. The constructor prefills the amount with the
 * amount due, update() re-checks the amount against the due and the payment fields after every
 * change and is the only place that turns saving on or off, and save() takes the next payment
 * number before creating the payment. Closing without saving goes through mayReject, so changed
 * fields are not dropped unasked.
 */
#include "invoice_payment_dialog.h"

#include "core/clock.h"
#include "core/data/document_numbering.h"
#include "core/documents/document_totals.h"
#include "core/identity/organisation_context.h"
#include "core/money/money_bound.h"
#include "core/sales/payments_in.h"
#include "invoice_ui.h"
#include "ui/purchases/payment_fields.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/unsaved_changes.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::sales {

InvoicePaymentDialog::InvoicePaymentDialog(shell::AppContext& context, const host::Row& invoice,
                                           QWidget* parent)
    : QDialog(parent), m_context(context), m_invoice(invoice)
{
    setObjectName(QStringLiteral("invoicePaymentDialog"));
    setWindowTitle(itext(QStringLiteral("payment.title")));
    setModal(true);
    // A negative amount due starts the amount at 0, since the box's range begins at 0.
    const double due = std::max(0.0, invoice.value(u"amount_due").toDouble());
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* info = new QLabel(itext(QStringLiteral("payment.info"),
                                  {{QStringLiteral("number"), invoice.value(u"invoice_number").toString()},
                                   {QStringLiteral("amount"), imoney(due)}}),
                            this);
    info->setObjectName(QStringLiteral("pageSubtitle"));
    m_amount = new widgets::AmountSpinBox(this);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setRange(0, core::money::kMaxAmount);
    // The decimals come from the organisation's currency, so amounts are typed at that currency's
    // precision.
    m_amount->setDecimals(widgets::moneyDecimals(m_context.adapter, m_context.organisation.organisationId()));
    m_amount->setValue(due);
    // The prefilled due is selected so typing replaces it instead of appending digits.
    m_amount->selectAll();
    m_date = new QDateEdit(core::Clock::today(), this);
    widgets::followScreenDateFormat(m_date);
    m_date->setObjectName(QStringLiteral("paymentDate"));
    m_date->setCalendarPopup(true);
    m_fields = new purchases::PaymentFields(m_context, this, purchases::PaymentFields::Direction::In);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("errorMessage"));
    m_problem->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(itext(QStringLiteral("payment.amount")), m_amount);
    form->addRow(itext(QStringLiteral("payment.date")), m_date);
    form->addRow(m_fields);

    auto* cancel = new QPushButton(itext(QStringLiteral("payment.cancel")), this);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(itext(QStringLiteral("payment.save")), this);
    m_save->setObjectName(QStringLiteral("savePayment"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &InvoicePaymentDialog::save);
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, &InvoicePaymentDialog::update);
    connect(m_fields, &purchases::PaymentFields::changed, this, &InvoicePaymentDialog::update);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(info);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    // Run once so the save button and problem label match the starting values; a due of 0 leaves
    // the amount at 0 and saving off.
    update();
    widgets::askBeforeDiscarding(this, m_save);
}

void InvoicePaymentDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

void InvoicePaymentDialog::update()
{
    // Both sides are compared as whole cents, so a typed 100.00 against a due of 100.00 compares
    // equal however the doubles were stored; the exceeds message shows the due converted back from
    // those cents.
    const qint64 due = core::documents::toCents(m_invoice.value(u"amount_due").toDouble());
    const qint64 amount = core::documents::toCents(m_amount->value());
    const QString problem = amount > due
                                ? itext(QStringLiteral("payment.exceeds"),
                                        {{QStringLiteral("amount"), imoney(core::documents::fromCents(due))}})
                                : QString();
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    // Saving needs no problem text, an amount above zero and no problem reported by the payment
    // fields; a zero amount keeps saving off without any message.
    m_save->setEnabled(problem.isEmpty() && amount > 0 && m_fields->problem().isEmpty());
}

bool InvoicePaymentDialog::save()
{
    // save() is public and can be called without the button, so it refuses whenever update() has
    // left the button disabled.
    if (!m_save->isEnabled())
        return false;
    const auto sale = saleContext(m_context);
    // Without a sale context nothing is numbered or recorded; only the failure toast is shown and
    // the dialog stays open.
    if (!sale) {
        m_context.toasts.showError(itext(QStringLiteral("toasts.paymentFailed")));
        return false;
    }
    const auto number = core::data::getNextNumber(
        m_context.adapter, {sale->organisationId(), sale->activeBranch}, core::data::DocumentKind::PaymentIn);
    // The result starts as the numbering error, so a failure to get a number falls through to the
    // same error handling as a failure to create the payment.
    core::Result<QString> paid = number.error();
    if (number) {
        core::sales::PaymentInInput input;
        input.receiptNumber = *number;
        input.customerId = m_invoice.value(u"customer_id").toString();
        input.date = m_date->date().toString(Qt::ISODate);
        input.amount = m_amount->value();
        input.mode = m_fields->mode();
        input.invoiceId = m_invoice.value(u"id").toString();
        input.bankAccountId = m_fields->bankAccountId();
        input.chequeNumber = m_fields->chequeNumber();
        input.chequeDate = m_fields->chequeDate();
        input.bankName = m_fields->chequeBankName();
        paid = core::sales::createPayment(m_context.adapter, *sale, input);
    }
    if (!paid) {
        // A Failed error or one with an empty message shows the generic text; any other error
        // shows its own message, both as a toast and under the fields, and the dialog stays open
        // for another try.
        const QString message = paid.error().is(core::ErrorCode::Failed) || paid.error().message.isEmpty()
                                    ? itext(QStringLiteral("toasts.paymentFailed"))
                                    : paid.error().message;
        m_context.toasts.showError(message);
        m_problem->setText(message);
        m_problem->show();
        return false;
    }
    m_context.toasts.show(itext(QStringLiteral("toasts.paymentRecorded")),
                          shell::ToastOverlay::Kind::Success);
    // The dialog is accepted only after the payment was created and the success toast shown.
    accept();
    return true;
}

} // namespace ui::sales

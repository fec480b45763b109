/*
 * Records one payment against a purchase in a modal dialog. The constructor builds the amount,
 * date and payment-detail widgets from the purchase row and fills the amount with what is due.
 * Every change to the amount or to PaymentFields reruns update, which decides whether Save is
 * enabled. save copies the widgets into a PurchasePaymentInput, passes it to
 * recordPurchasePayment, shows a toast either way and accepts only on success. reject goes through
 * mayReject, so edits tracked by askBeforeDiscarding are not dropped without asking.
 */
#include "purchase_payment_dialog.h"

#include "core/clock.h"
#include "core/documents/document_totals.h"
#include "core/identity/organisation_context.h"
#include "core/money/bank_ledger.h"
#include "core/money/money_bound.h"
#include "core/purchases/purchase_payments.h"
#include "payment_fields.h"
#include "purchase_ui.h"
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

namespace ui::purchases {

PurchasePaymentDialog::PurchasePaymentDialog(shell::AppContext& context, const host::Row& purchase,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_purchase(purchase)
{
    setObjectName(QStringLiteral("purchasePaymentDialog"));
    setWindowTitle(ptext("payment.title"));
    setModal(true);
    // A negative amount due is clamped to 0, so the label and the default amount never go below
    // zero; for example -12.5 shows and fills as 0.
    const double due = std::max(0.0, purchase.value(u"amount_due").toDouble());
    auto* title = new QLabel(ptext("payment.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* info = new QLabel(purchase.value(u"invoice_number").toString() + QStringLiteral("  \u00b7  ") +
                                ptext("payment.amountDue", {{QStringLiteral("amount"), money(due)}}),
                            this);
    m_amount = new widgets::AmountSpinBox(this);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    // The upper bound comes from the shared money limit, so the box cannot produce an amount
    // larger than the core layer accepts.
    m_amount->setRange(0, core::money::kMaxAmount);
    // Decimal places follow the organisation's money setting rather than a fixed two.
    m_amount->setDecimals(widgets::moneyDecimals(m_context.adapter, m_context.organisation.organisationId()));
    m_amount->setValue(due);
    // Selecting the prefilled amount lets the user type a different figure straight over it.
    m_amount->selectAll();
    m_date = new QDateEdit(core::Clock::today(), this);
    widgets::followScreenDateFormat(m_date);
    m_date->setCalendarPopup(true);
    m_fields = new PaymentFields(m_context, this);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("errorMessage"));
    m_problem->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(ptext("payment.amount"), m_amount);
    form->addRow(ptext("payment.date"), m_date);
    form->addRow(m_fields);

    auto* cancel = new QPushButton(ptext("form.cancel"), this);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(ptext("payment.save"), this);
    m_save->setObjectName(QStringLiteral("savePayment"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &PurchasePaymentDialog::save);
    // The date is not wired to update because no rule in update depends on it.
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, &PurchasePaymentDialog::update);
    connect(m_fields, &PaymentFields::changed, this, &PurchasePaymentDialog::update);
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
    setMinimumWidth(460);
    // Run once so Save starts in the right state; for example, a purchase with nothing due starts
    // at amount 0 and Save stays disabled.
    update();
    widgets::askBeforeDiscarding(this, m_save);
}

void PurchasePaymentDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

void PurchasePaymentDialog::update()
{
    // Both sides go through toCents before the comparison, so the check works on cent counts
    // rather than on raw doubles.
    const qint64 due = core::documents::toCents(m_purchase.value(u"amount_due").toDouble());
    const qint64 amount = core::documents::toCents(m_amount->value());
    QString problem;
    if (amount > due)
        problem =
            ptext("payment.exceeds", {{QStringLiteral("amount"), money(core::documents::fromCents(due))}});
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    // Save needs three things: no over-payment, an amount above zero, and no problem reported by
    // the payment fields.
    m_save->setEnabled(problem.isEmpty() && amount > 0 && m_fields->problem().isEmpty());
}

bool PurchasePaymentDialog::save()
{
    // save is public, so it re-checks the enabled state that update computed instead of relying on
    // the caller.
    if (!m_save->isEnabled())
        return false;
    const auto context = purchaseContext(m_context);
    core::purchases::PurchasePaymentInput input;
    input.purchaseId = m_purchase.value(u"id").toString();
    input.amount = m_amount->value();
    input.date = m_date->date().toString(Qt::ISODate);
    input.mode = m_fields->mode();
    input.bankAccountId = m_fields->bankAccountId();
    input.chequeNumber = m_fields->chequeNumber();
    input.chequeBankName = m_fields->chequeBankName();
    input.chequeDate = m_fields->chequeDate();
    // If the purchase context cannot be built, its error becomes the result and takes the same
    // failure path as a failed payment.
    const auto paid = context ? core::purchases::recordPurchasePayment(m_context.adapter, *context, input)
                              : core::Result<QString>(context.error());
    if (!paid) {
        // Only insufficient-balance errors show their own message; any other failure shows the
        // generic payment.failed text.
        const bool ownMessage = core::money::isInsufficientBalance(paid.error());
        m_context.toasts.showError(ownMessage ? paid.error().message : ptext("payment.failed"));
        return false;
    }
    m_context.toasts.show(ptext("payment.recorded"), shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

} // namespace ui::purchases

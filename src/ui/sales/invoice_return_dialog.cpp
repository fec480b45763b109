/*
 * Confirms the return of one sale invoice: a required reason, a restock switch that starts on,
 * and, only when something was paid, a choice between store credit and refund. The confirm button
 * is enabled only while the reason has text, and confirm() re-checks it, builds the return options
 * and calls returnInvoice. Success accepts the dialog; any failure keeps it open with the message
 * under the fields, and closing otherwise goes through mayReject.
 */
#include "invoice_return_dialog.h"

#include "core/sales/sale_invoices.h"
#include "invoice_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/unsaved_changes.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui::sales {

// lineCount only fills the count in the restock hint; the return itself goes by the invoice id.
InvoiceReturnDialog::InvoiceReturnDialog(shell::AppContext& context, const host::Row& invoice, int lineCount,
                                         QWidget* parent)
    : QDialog(parent), m_context(context), m_invoice(invoice)
{
    setObjectName(QStringLiteral("invoiceReturnDialog"));
    setWindowTitle(itext(QStringLiteral("return.title")));
    setModal(true);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* number =
        new QLabel(itext(QStringLiteral("return.returning"),
                         {{QStringLiteral("number"), invoice.value(u"invoice_number").toString()}}),
                   this);
    number->setObjectName(QStringLiteral("pageSubtitle"));
    auto* reasonLabel = new QLabel(itext(QStringLiteral("return.reason")) + QStringLiteral(" *"), this);
    reasonLabel->setObjectName(QStringLiteral("fieldLabel"));
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("returnReason"));
    m_restock = new widgets::ToggleSwitch(itext(QStringLiteral("return.restock")), this);
    m_restock->setObjectName(QStringLiteral("returnRestock"));
    // Restocking starts on, so the returned quantities go back to stock unless it is switched off.
    m_restock->setChecked(true);
    auto* restockHint = new QLabel(
        itext(QStringLiteral("return.restockHint"), {{QStringLiteral("count"), QString::number(lineCount)}}),
        this);
    restockHint->setObjectName(QStringLiteral("pageSubtitle"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(number);
    layout->addWidget(reasonLabel);
    layout->addWidget(m_reason);
    layout->addWidget(m_restock);
    layout->addWidget(restockHint);

    // The credit and refund choice is built only when more than half a cent was paid; an unpaid
    // invoice shows neither radio button.
    const double paid = invoice.value(u"amount_paid").toDouble();
    if (paid > 0.005) {
        const QString amount = imoney(paid);
        auto* action = new QLabel(itext(QStringLiteral("return.action")), this);
        action->setObjectName(QStringLiteral("fieldLabel"));
        m_credit = new QRadioButton(itext(QStringLiteral("return.storeCredit")), this);
        m_credit->setObjectName(QStringLiteral("returnCredit"));
        m_refund = new QRadioButton(itext(QStringLiteral("return.refund")), this);
        m_refund->setObjectName(QStringLiteral("returnRefund"));
        // Store credit is preselected, and the button group keeps the two choices exclusive.
        m_credit->setChecked(true);
        auto* group = new QButtonGroup(this);
        group->addButton(m_credit);
        group->addButton(m_refund);
        auto* creditHint = new QLabel(
            itext(QStringLiteral("return.storeCreditHint"), {{QStringLiteral("amount"), amount}}), this);
        auto* refundHint =
            new QLabel(itext(QStringLiteral("return.refundHint"), {{QStringLiteral("amount"), amount}}) +
                           QStringLiteral("  \u00b7  ") + itext(QStringLiteral("return.refundMode")),
                       this);
        for (QLabel* hint : {creditHint, refundHint})
            hint->setObjectName(QStringLiteral("pageSubtitle"));
        layout->addWidget(action);
        layout->addWidget(m_credit);
        layout->addWidget(creditHint);
        layout->addWidget(m_refund);
        layout->addWidget(refundHint);
    }
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("errorMessage"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    auto* cancel = new QPushButton(itext(QStringLiteral("return.cancel")), this);
    cancel->setAutoDefault(false);
    m_confirm = new QPushButton(itext(QStringLiteral("return.confirm")), this);
    m_confirm->setObjectName(QStringLiteral("confirmReturn"));
    m_confirm->setProperty("destructive", true);
    m_confirm->setEnabled(false);
    // A reason of only spaces trims to empty and keeps the confirm button off.
    connect(m_reason, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_confirm->setEnabled(!text.trimmed().isEmpty()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &InvoiceReturnDialog::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    m_reason->setFocus();
    widgets::askBeforeDiscarding(this, m_confirm);
}

void InvoiceReturnDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

bool InvoiceReturnDialog::confirm()
{
    // confirm() can be called without the button, so the reason is checked again here and its
    // absence shown as a problem rather than ignored.
    if (m_reason->text().trimmed().isEmpty()) {
        m_problem->setText(itext(QStringLiteral("return.reasonRequired")));
        m_problem->show();
        return false;
    }
    const auto sale = saleContext(m_context);
    core::sales::ReturnOptions options;
    options.reason = m_reason->text().trimmed();
    options.restock = m_restock->isChecked();
    // The refund radio exists only for paid invoices; without it, refund is false.
    options.refund = m_refund && m_refund->isChecked();
    // A missing sale context becomes the status itself, so it takes the same failure path as a
    // failed return.
    const core::Status done = sale ? core::sales::returnInvoice(m_context.adapter, *sale,
                                                                m_invoice.value(u"id").toString(), options)
                                   : core::Status(sale.error());
    if (!done) {
        // Only a Refused error shows its own message; every other failure, a missing sale context
        // included, shows the generic return-failed text.
        const QString message = done.error().is(core::ErrorCode::Refused)
                                    ? done.message()
                                    : itext(QStringLiteral("toasts.returnFailed"));
        m_context.toasts.showError(message);
        m_problem->setText(message);
        m_problem->show();
        return false;
    }
    m_context.toasts.show(itext(QStringLiteral("toasts.returned")), shell::ToastOverlay::Kind::Success);
    // The dialog is accepted only after the return succeeded and the success toast was shown.
    accept();
    return true;
}

} // namespace ui::sales

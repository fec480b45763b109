/*
 * Builds a modal confirmation for deleting one sale invoice and carries out the deletion when
 * confirmed. The constructor lays out the invoice number, a warning, a fact row for the lines and,
 * only when there are payments, a second row for them, plus a Trash note and a hidden error label.
 * confirm checks the documents.delete permission, asks the core sales layer to delete the row's
 * id, and then either toasts success and accepts, or shows the failure both as a toast and inline
 * and leaves the dialog open.
 */
#include "invoice_delete_dialog.h"

#include "core/identity/organisation_context.h"
#include "core/sales/sale_invoices.h"
#include "invoice_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::sales {

// lineCount and paymentCount are only displayed here; nothing in this class compares them with the
// invoice.
InvoiceDeleteDialog::InvoiceDeleteDialog(shell::AppContext& context, const host::Row& invoice, int lineCount,
                                         int paymentCount, QWidget* parent)
    : QDialog(parent), m_context(context), m_invoice(invoice)
{
    setObjectName(QStringLiteral("invoiceDeleteDialog"));
    setWindowTitle(itext(QStringLiteral("delete.title")));
    setModal(true);
    auto* title = new QLabel(
        windowTitle() + QStringLiteral("  \u00b7  ") + invoice.value(u"invoice_number").toString(), this);
    title->setObjectName(QStringLiteral("confirmTitle"));
    auto* message = new QLabel(itext(QStringLiteral("delete.message")), this);
    message->setObjectName(QStringLiteral("confirmMessage"));
    message->setWordWrap(true);
    auto* facts = new QGridLayout;
    facts->addWidget(new QLabel(iplural(QStringLiteral("delete.lines"), lineCount), this), 0, 0);
    auto* reversed = new QLabel(itext(QStringLiteral("delete.stockReversed")), this);
    reversed->setObjectName(QStringLiteral("pageSubtitle"));
    facts->addWidget(reversed, 0, 1, Qt::AlignRight);
    // With a payment count of zero the facts grid keeps a single row and says nothing about
    // payments.
    if (paymentCount > 0) {
        facts->addWidget(new QLabel(iplural(QStringLiteral("delete.payments"), paymentCount), this), 1, 0);
        auto* gone = new QLabel(itext(QStringLiteral("delete.willBeDeleted")), this);
        gone->setObjectName(QStringLiteral("pageSubtitle"));
        facts->addWidget(gone, 1, 1, Qt::AlignRight);
    }
    auto* trash = new QLabel(itext(QStringLiteral("delete.trash")), this);
    trash->setObjectName(QStringLiteral("confirmDetail"));
    trash->setWordWrap(true);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("errorMessage"));
    m_problem->setWordWrap(true);
    // The problem label stays hidden until a failed confirm fills it.
    m_problem->hide();
    auto* cancel = new QPushButton(itext(QStringLiteral("delete.cancel")), this);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    // Cancel is the default button and Delete never becomes auto-default, so pressing Enter
    // dismisses the dialog rather than deleting.
    cancel->setDefault(true);
    m_confirm = new QPushButton(itext(QStringLiteral("delete.confirm")), this);
    m_confirm->setObjectName(QStringLiteral("confirmDelete"));
    m_confirm->setProperty("destructive", true);
    m_confirm->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &InvoiceDeleteDialog::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addLayout(facts);
    layout->addWidget(trash);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

// Returns whether the invoice was deleted, so a caller can drive the deletion without clicking the
// button.
bool InvoiceDeleteDialog::confirm()
{
    auto fail = [this](const QString& message) {
        m_context.toasts.showError(message);
        m_problem->setText(message);
        m_problem->show();
        return false;
    };
    // The permission is checked when confirming, not only when the dialog is built.
    if (!m_context.organisation.can(QStringLiteral("documents.delete")))
        return fail(itext(QStringLiteral("toasts.deleteFailed")));
    // A failure to build the sale context goes down the same failure path as a refused deletion.
    const auto sale = saleContext(m_context);
    const core::Status done =
        sale ? core::sales::deleteInvoice(m_context.adapter, *sale, m_invoice.value(u"id").toString())
             : core::Status(sale.error());
    // Refused and NotFound errors carry a message specific to this invoice, so it is shown as it
    // stands; any other error falls back to the generic failure text.
    if (!done)
        return fail(done.error().is(core::ErrorCode::Refused) || done.error().is(core::ErrorCode::NotFound)
                        ? done.message()
                        : itext(QStringLiteral("toasts.deleteFailed")));
    m_context.toasts.show(itext(QStringLiteral("toasts.deleted")), shell::ToastOverlay::Kind::Success);
    // The dialog closes only on success; after a failure it stays open with the message shown.
    accept();
    return true;
}

} // namespace ui::sales

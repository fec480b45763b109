/*
 * A modal confirmation for deleting one purchase invoice. The constructor reads the invoice's line
 * and payment counts to show what the deletion will reverse or remove, and it makes Cancel the
 * default button. confirm() builds the purchase context and runs the deletion through
 * deleteWithTrash. That call may ask, through a destructive confirm dialog, whether to delete for
 * good. The result is reported with a toast, and only a successful deletion accepts the dialog.
 */
#include "purchase_delete_dialog.h"

#include "core//identity/organisation_context.h"
#include "core/data/adapter.h"
#include "core/purchases/purchase_operations.h"
#include "core/purchases/purchase_queries.h"
#include "core/safety/delete_with_trash.h"
#include "purchase_ui.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::purchases {

PurchaseDeleteDialog::PurchaseDeleteDialog(shell::AppContext& context, const host::Row& purchase,
                                           QWidget* parent)
    : QDialog(parent), m_context(context), m_id(purchase.value(u"id").toString())
{
    setObjectName(QStringLiteral("purchaseDeleteDialog"));
    setWindowTitle(ptext("delete.title"));
    setModal(true);
    const auto counts =
        core::purchases::purchaseLinkCountsQuery(m_context.organisation.organisationId(), m_id);
    const auto rows = m_context.adapter.getAll(counts.sql, counts.params);
    // A failed or empty count query falls back to an empty row, so the dialog still opens.
    const host::Row row = rows ? rows->value(0) : host::Row();

    auto* title = new QLabel(ptext("delete.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* number = new QLabel(purchase.value(u"invoice_number").toString() + QStringLiteral("  \u00b7  ") +
                                  purchase.value(u"customer_name").toString(),
                              this);
    auto* warning = new QLabel(ptext("delete.warning"), this);
    warning->setWordWrap(true);
    warning->setProperty("tone", "danger");
    auto* links = new QGridLayout;
    links->addWidget(
        new QLabel(
            QStringLiteral("%1 \u00d7 %2").arg(row.value(u"line_count").toInt()).arg(ptext("delete.items")),
            this),
        0, 0);
    links->addWidget(new QLabel(ptext("delete.itemsEffect"), this), 0, 1);
    links->addWidget(new QLabel(QStringLiteral("%1 \u00d7 %2")
                                    .arg(row.value(u"payment_count").toInt())
                                    .arg(ptext("delete.payments")),
                                this),
                     1, 0);
    links->addWidget(new QLabel(ptext("delete.paymentsEffect"), this), 1, 1);

    auto* cancel = new QPushButton(ptext("form.cancel"), this);
    // Cancel is the default and Delete is not auto-default, so Enter closes the dialog without
    // deleting.
    cancel->setDefault(true);
    m_delete = new QPushButton(ptext("delete.confirm"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setProperty("destructive", true);
    m_delete->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &PurchaseDeleteDialog::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_delete);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(number);
    layout->addWidget(warning);
    layout->addLayout(links);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

bool PurchaseDeleteDialog::confirm()
{
    const auto context = purchaseContext(m_context);
    // Without a signed-in author nothing is attempted; the error shows and the dialog stays open.
    if (!context) {
        m_context.toasts.showError(context.error().message);
        return false;
    }
    const core::Status deleted = core::safety::deleteWithTrash(
        [&](bool forGood) {
            return core::purchases::deleteInvoice(m_context.adapter, *context, m_id, forGood);
        },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            // The library's question becomes a destructive confirm dialog parented to this one,
            // and its answer goes back to deleteWithTrash.
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (!deleted) {
        // A generic Failed error gets the dialog's own text; any other error, such as a refusal,
        // shows its own message.
        m_context.toasts.showError(deleted.error().is(core::ErrorCode::Failed) ? ptext("delete.failed")
                                                                               : deleted.message());
        return false;
    }
    m_context.toasts.show(ptext("delete.done"), shell::ToastOverlay::Kind::Success);
    // accept() closes with Accepted so the caller can tell a deletion happened, and the return
    // value tells direct callers the same.
    accept();
    return true;
}

} // namespace ui::purchases

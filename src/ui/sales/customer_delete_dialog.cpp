/*
 * Asks how to remove one party and carries it out. The constructor reads the party's entry count
 * once, and that count decides the layout: the count label, the ticked and locked documents box
 * and the Deactivate button depend on it. confirm gets an author stamp, then runs deleteCustomer
 * through deleteWithTrash, which calls the delete callback with a forGood flag and may ask a
 * follow-up question through ConfirmDialog. deactivate sets the party inactive instead. Both toast
 * their outcome, accept on success and return false, leaving the dialog open, on failure.
 */
#include "customer_delete_dialog.h"

#include "core/i18n/catalog.h"
#include "core/identity/organisation_context.h"
#include "core/safety/delete_with_trash.h"
#include "core/sales/customer_operations.h"
#include "sales_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/confirm_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::sales {

CustomerDeleteDialog::CustomerDeleteDialog(shell::AppContext& context, const QString& customerId,
                                           const QString& name, const QString& type, QWidget* parent)
    : QDialog(parent), m_context(context), m_id(customerId)
{
    setObjectName(QStringLiteral("customerDeleteDialog"));
    setWindowTitle(text("customers:delete.title"));
    setModal(true);
    const core::Result<int> entries = core::sales::customerEntryCount(
        m_context.adapter, m_context.organisation.organisationId(), customerId);
    // A failed count read is treated as zero entries, so the dialog then offers the free box and
    // hides Deactivate.
    m_entries = entries ? *entries : 0;

    auto* title = new QLabel(text("customers:delete.title"), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    // Any type other than "supplier", including "both", is named as a customer in the message.
    const QString kind = type == QLatin1String("supplier") ? text("customers:types.supplier")
                                                           : text("customers:types.customer");
    auto* message = new QLabel(
        text("customers:delete.message", {{QStringLiteral("kind"), kind}, {QStringLiteral("name"), name}}),
        this);
    message->setWordWrap(true);
    auto* count = new QLabel(core::i18n::pluralText(QStringLiteral("common:trash.refusals.customerEntries"),
                                                    m_entries, {{QStringLiteral("name"), name}}),
                             this);
    count->setObjectName(QStringLiteral("entryCount"));
    count->setVisible(m_entries > 0);

    m_documents = new QCheckBox(text("customers:delete.alsoDocuments"), this);
    m_documents->setObjectName(QStringLiteral("deleteDocuments"));
    // With entries the box starts ticked and is disabled so it cannot be unticked; with none it
    // starts unticked and the user decides.
    m_documents->setChecked(m_entries > 0);
    m_documents->setEnabled(m_entries == 0);
    // Called on each toggle and once at the end of the constructor, so the warning always matches
    // the box.
    connect(m_documents, &QCheckBox::toggled, this, &CustomerDeleteDialog::updateWarning);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("deleteWarning"));
    m_warning->setWordWrap(true);

    auto* cancel = new QPushButton(text("customers:delete.cancel"), this);
    cancel->setAutoDefault(false);
    m_deactivate = new QPushButton(text("customers:delete.deactivate"), this);
    m_deactivate->setObjectName(QStringLiteral("deactivateButton"));
    m_deactivate->setAutoDefault(false);
    m_deactivate->setVisible(m_entries > 0);
    m_delete = new QPushButton(text("customers:delete.confirm"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setProperty("destructive", true);
    // Delete is the default button; Cancel and Deactivate have autoDefault off so Enter goes to
    // Delete.
    m_delete->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_deactivate, &QPushButton::clicked, this, &CustomerDeleteDialog::deactivate);
    connect(m_delete, &QPushButton::clicked, this, &CustomerDeleteDialog::confirm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_deactivate);
    buttons->addWidget(m_delete);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(count);
    layout->addWidget(m_documents);
    layout->addWidget(m_warning);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    updateWarning();
}

void CustomerDeleteDialog::updateWarning()
{
    m_warning->setText(m_documents->isChecked() ? text("customers:delete.warningAll")
                                                : text("customers:delete.warningContact"));
}

bool CustomerDeleteDialog::confirm()
{
    // Nothing is deleted without an author stamp; its error is shown as a toast instead.
    const core::Result<core::identity::AuthorStamp> author = m_context.organisation.authorStamp();
    if (!author) {
        m_context.toasts.showError(author.error().message);
        return false;
    }
    // Documents are included whenever the party has entries, independent of the box's state.
    const bool withDocuments = m_documents->isChecked() || m_entries > 0;
    const core::Status deleted = core::safety::deleteWithTrash(
        [&](bool forGood) {
            return core::sales::deleteCustomer(m_context.adapter, *author, m_id, withDocuments, forGood);
        },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            // The follow-up question from deleteWithTrash is asked as a destructive confirmation,
            // and its answer goes back to deleteWithTrash.
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (!deleted) {
        // A plain failure gets the generic text; any other error, such as a refusal, shows its own
        // message.
        m_context.toasts.show(deleted.error().is(core::ErrorCode::Failed)
                                  ? text("customers:toasts.deleteFailed")
                                  : deleted.message(),
                              shell::ToastOverlay::Kind::Error);
        return false;
    }
    m_context.toasts.show(text("customers:toasts.deleted"), shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

bool CustomerDeleteDialog::deactivate()
{
    // Unlike confirm, this needs no author stamp, only the organisation id.
    const core::Status done = core::sales::toggleCustomerActive(
        m_context.adapter, m_context.organisation.organisationId(), m_id, false);
    if (!done) {
        // Any failure shows the generic save-failed text and keeps the dialog open.
        m_context.toasts.show(text("customers:toasts.saveFailed"), shell::ToastOverlay::Kind::Error);
        return false;
    }
    m_context.toasts.show(text("customers:toasts.deactivated"), shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

} // namespace ui::sales

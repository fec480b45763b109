/*
 * Builds a modal form that records a deposit, withdrawal or transfer against one account, which is
 * passed in as a row. The destination combo is filled once at construction from accountsQuery,
 * leaving out the account itself. Changing the type enables and shows either the destination row
 * or the invoice row. save() validates in a fixed order (date, a positive amount in cents,
 * description, a destination for transfers, and the balance for types that may not overdraw). It
 * then builds a ManualBankEntry for createBankTransaction; a failure there is shown both as a
 * toast and in the error label.
 */
#include "bank_entry_dialog.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/identity/organisation_context.h"
#include "core/money/bank_accounts.h"
#include "core/money/bank_book.h"
#include "core/money/money.h"
#include "ledger_session.h"
#include "money_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/unsaved_changes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::money {

BankEntryDialog::BankEntryDialog(shell::AppContext& context, const host::Row& account,
                                 core::money::BankType type, QWidget* parent)
    : QDialog(parent), m_context(context), m_account(account)
{
    setObjectName(QStringLiteral("bankEntryDialog"));
    setModal(true);
    // The title includes the account's name through the {name} placeholder.
    setWindowTitle(
        text("cashbank:bank.entry.title", {{QStringLiteral("name"), account.value(u"name").toString()}}));
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("entryType"));
    m_type->addItem(text("cashbank:bank.entry.deposit"), int(core::money::BankType::Deposit));
    m_type->addItem(text("cashbank:bank.entry.withdrawal"), int(core::money::BankType::Withdrawal));
    m_type->addItem(text("cashbank:bank.entry.transfer"), int(core::money::BankType::Transfer));
    // Preselects the type the page asked for. Types are stored as int item data and read back in
    // save() and updateFields().
    m_type->setCurrentIndex(m_type->findData(int(type)));
    m_date = new QDateEdit(core::Clock::today(), this);
    m_date->setCalendarPopup(true);
    widgets::followScreenDateFormat(m_date);
    m_amount = new QLineEdit(this);
    widgets::makeAmountInput(m_amount);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_destination = new QComboBox(this);
    m_destination->setObjectName(QStringLiteral("destinationBox"));
    // The placeholder has an empty id, which save() treats as "no destination chosen" for
    // transfers.
    m_destination->addItem(text("cashbank:bank.entry.selectDestination"), QString());
    const core::data::SqlQuery accounts =
        core::money::accountsQuery(m_context.organisation.organisationId(), true);
    // Read once. If getAll fails, only the placeholder remains, and the list is not reloaded while
    // the dialog is open.
    const auto rows = m_context.adapter.getAll(accounts.sql, accounts.params);
    if (rows) {
        for (const host::Row& other : *rows) {
            // Skips the source account so a transfer cannot target itself.
            if (other.value(u"id") == account.value(u"id"))
                continue;
            m_destination->addItem(other.value(u"name").toString() + QStringLiteral(" (") +
                                       other.value(u"bank_name").toString() + QLatin1Char(')'),
                                   other.value(u"id").toString());
        }
    }
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("referenceField"));
    m_reference->setPlaceholderText(text("cashbank:bank.entry.referencePlaceholder"));
    m_invoice = new QLineEdit(this);
    m_invoice->setObjectName(QStringLiteral("invoiceField"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(text("cashbank:bank.entry.type"), m_type);
    form->addRow(text("cashbank:bank.entry.date"), m_date);
    form->addRow(text("cashbank:bank.entry.amount"), m_amount);
    form->addRow(text("cashbank:bank.entry.transferTo"), m_destination);
    // The field widget stands for its whole form row. setRowVisible(QWidget*) below hides and
    // shows the label along with it.
    m_destinationRow = m_destination;
    form->addRow(text("cashbank:bank.entry.reference"), m_reference);
    form->addRow(text("cashbank:bank.entry.invoice"), m_invoice);
    m_invoiceRow = m_invoice;
    form->addRow(text("cashbank:bank.entry.description"), m_description);
    // updateFields must run first: the row visibility is copied from the enabled state it sets.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this, form] {
        updateFields();
        form->setRowVisible(m_destinationRow, m_destinationRow->isEnabled());
        form->setRowVisible(m_invoiceRow, m_invoiceRow->isEnabled());
    });

    auto* cancel = new QPushButton(text("cashbank:common.cancel"), this);
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(text("cashbank:common.save"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("primary", true);
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &BankEntryDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    setMinimumWidth(480);
    updateFields();
    // Applies the same sync once for the initially selected type, since setting the index earlier
    // happened before this connection existed.
    form->setRowVisible(m_destinationRow, m_destinationRow->isEnabled());
    form->setRowVisible(m_invoiceRow, m_invoiceRow->isEnabled());
    m_amount->setFocus();
    widgets::askBeforeDiscarding(this, save);
}

void BankEntryDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

void BankEntryDialog::updateFields()
{
    // A transfer enables the destination and disables the invoice field; every other type does the
    // reverse.
    const bool transfer = m_type->currentData().toInt() == int(core::money::BankType::Transfer);
    m_destination->setEnabled(transfer);
    m_invoice->setEnabled(!transfer);
}

void BankEntryDialog::fail(const QString& message)
{
    m_error->setText(message);
    m_error->show();
}

bool BankEntryDialog::save()
{
    const auto type = core::money::BankType(m_type->currentData().toInt());
    const std::optional<double> amount = typedAmount(m_amount->text());
    if (!m_date->date().isValid())
        return fail(text("cashbank:bank.entry.dateRequired")), false;
    // Compared in cents, so unparsed text, 0 or a negative value is refused.
    if (!amount || core::money::toCents(*amount) <= 0)
        return fail(text("cashbank:errors.amountPositive")), false;
    if (m_description->text().trimmed().isEmpty())
        return fail(text("cashbank:bank.entry.descriptionRequired")), false;
    if (type == core::money::BankType::Transfer && m_destination->currentData().toString().isEmpty())
        return fail(text("cashbank:bank.entry.selectDestination")), false;
    // The balance comes from the row captured when the dialog opened. Core's own
    // insufficient-balance error is handled after createBankTransaction.
    const double balance = m_account.value(u"current_balance").toDouble();
    // Withdrawals and transfers are checked unless mayOverdraw allows the type. For example, with
    // a balance of 100.00, an amount of 150.00 is 15000 cents against 10000, so it fails with the
    // balance shown.
    if (type != core::money::BankType::Deposit &&
        !core::money::mayOverdraw(m_account.value(u"account_type").toString()) &&
        core::money::toCents(*amount) > core::money::toCents(balance)) {
        return fail(text("cashbank:bank.entry.insufficient",
                         {{QStringLiteral("amount"), widgets::screenMoney(balance)}})),
               false;
    }
    const core::Result<core::money::LedgerContext> ledger = ledgerContext(m_context);
    if (!ledger)
        return fail(ledger.error().message), false;
    core::money::ManualBankEntry entry;
    entry.accountId = m_account.value(u"id").toString();
    entry.date = m_date->date().toString(Qt::ISODate);
    entry.type = type;
    entry.amount = core::money::roundMoney(*amount);
    entry.description = m_description->text().trimmed();
    entry.referenceNumber = m_reference->text().trimmed();
    // A transfer drops any invoice number typed earlier under another type.
    entry.relatedInvoiceNumber =
        type == core::money::BankType::Transfer ? QString() : m_invoice->text().trimmed();
    entry.transferToAccountId = m_destination->currentData().toString();
    const core::Result<QString> id = core::money::createBankTransaction(m_context.adapter, *ledger, entry);
    if (!id) {
        // Invalid and insufficient-balance errors carry a message meant for the user. Other errors
        // get the generic "failed" text, which is shown both as a toast and in the label.
        const bool own =
            id.error().is(core::ErrorCode::Invalid) || core::money::isInsufficientBalance(id.error());
        const QString message = own ? id.error().message : text("cashbank:bank.entry.failed");
        m_context.toasts.show(message, shell::ToastOverlay::Kind::Error);
        return fail(message), false;
    }
    m_context.toasts.show(type == core::money::BankType::Transfer ? text("cashbank:bank.entry.transferDone")
                                                                  : text("cashbank:bank.entry.recorded"),
                          shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

} // namespace ui::money

/*
 * Clears one cheque into or out of a bank account. The constructor builds the account chooser, a
 * date defaulting to today, and a confirm button that stays disabled until a real account is
 * chosen. loadAccounts fills the chooser from the organisation's accounts, and addAccount
 * refreshes it after a new account is created in BankAccountFormDialog. confirm calls
 * changeChequeStatus with status "cleared", the account and the ISO date. It shows failures in the
 * error label, and on success it shows a toast and accepts. reject passes through mayReject, so
 * closing can be held back.
 */
#include "cheque_clear_dialog.h"

#include "bank_account_form_dialog.h"
#include "cheque_ui.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/money/bank_accounts.h"
#include "core/money/cheques.h"
#include "ledger_session.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/unsaved_changes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::money {

ChequeClearDialog::ChequeClearDialog(shell::AppContext& context, const host::Row& cheque, QWidget* parent)
    : QDialog(parent), m_context(context), m_cheque(cheque)
{
    setObjectName(QStringLiteral("chequeClearDialog"));
    setModal(true);
    setWindowTitle(chequeText("clear.title"));
    // Only the "received" type counts as received; any other type is labelled as paid from the
    // account.
    const bool received = cheque.value(u"type").toString() == QLatin1String("received");

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    auto* what = new QLabel(
        chequeText("number", {{QStringLiteral("number"), cheque.value(u"cheque_number").toString()}}) +
            QStringLiteral("  \u00b7  ") + cheque.value(u"customer_name").toString() +
            QStringLiteral("  \u00b7  ") + chequeMoney(cheque.value(u"amount").toDouble()),
        this);
    what->setWordWrap(true);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("clearAccount"));
    m_addAccount = new QPushButton(chequeText("clear.addAccount"), this);
    m_addAccount->setObjectName(QStringLiteral("addBankAccount"));
    // Not auto-default, so Enter reaches the default confirm button instead of opening the account
    // form.
    m_addAccount->setAutoDefault(false);
    connect(m_addAccount, &QPushButton::clicked, this, &ChequeClearDialog::addAccount);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(m_account, 1);
    accountRow->addWidget(m_addAccount);
    m_date = new QDateEdit(core::Clock::today(), this);
    widgets::followScreenDateFormat(m_date);
    m_date->setObjectName(QStringLiteral("clearDate"));
    m_date->setCalendarPopup(true);
    auto* hint = new QLabel(chequeText("clear.hint"), this);
    hint->setObjectName(QStringLiteral("mutedText"));
    hint->setWordWrap(true);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* form = new QFormLayout;
    form->addRow(received ? chequeText("clear.depositInto") : chequeText("clear.payFrom"), accountRow);
    form->addRow(chequeText("clear.date"), m_date);

    auto* cancel = new QPushButton(chequeText("form.cancel"), this);
    cancel->setAutoDefault(false);
    m_confirm = new QPushButton(chequeText("clear.confirm"), this);
    m_confirm->setObjectName(QStringLiteral("confirmClear"));
    m_confirm->setProperty("primary", true);
    m_confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &ChequeClearDialog::confirm);
    // The placeholder row carries an empty id, so confirm is enabled only while a real account is
    // selected.
    auto update = [this] { m_confirm->setEnabled(!m_account->currentData().toString().isEmpty()); };
    connect(m_account, &QComboBox::currentIndexChanged, this, update);
    loadAccounts(QString());
    // Run once more after loading so the button matches the selection loadAccounts left, even if
    // no index change was emitted for it.
    update();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(what);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    setMinimumWidth(460);
    m_account->setFocus();
    // Registers the dialog and its confirm button with the unsaved-changes helper that reject()
    // later consults through mayReject.
    widgets::askBeforeDiscarding(this, m_confirm);
}

void ChequeClearDialog::reject()
{
    if (widgets::mayReject(this))
        QDialog::reject();
}

// Rebuilds the list from scratch each time: the empty-id placeholder first, then one entry per
// account with its name, bank and current balance. If the query fails, only the placeholder
// remains and confirm stays disabled.
void ChequeClearDialog::loadAccounts(const QString& select)
{
    m_account->clear();
    m_account->addItem(chequeText("clear.chooseAccount"), QString());
    const auto query = core::money::accountsQuery(m_context.organisation.organisationId(), true);
    const auto rows = m_context.adapter.getAll(query.sql, query.params);
    if (rows) {
        for (const host::Row& row : *rows)
            m_account->addItem(chequeText("clear.accountOption",
                                          {{QStringLiteral("name"), row.value(u"name").toString()},
                                           {QStringLiteral("bank"), row.value(u"bank_name").toString()},
                                           {QStringLiteral("balance"),
                                            chequeMoney(row.value(u"current_balance").toDouble())}}),
                               row.value(u"id").toString());
    }
    // A requested id not in the list (findData gives -1) falls back to the placeholder; without a
    // request, a lone account (count 2 with the placeholder) is preselected.
    if (!select.isEmpty())
        m_account->setCurrentIndex(std::max(0, m_account->findData(select)));
    else if (m_account->count() == 2)
        m_account->setCurrentIndex(1);
}

void ChequeClearDialog::addAccount()
{
    BankAccountFormDialog dialog(m_context, std::nullopt, this);
    // A cancelled form, or one accepted without a saved id, leaves the current choice untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.savedId().isEmpty())
        return;
    loadAccounts(dialog.savedId());
    // Hides a stale error such as the no-account message now that an account is chosen.
    m_error->hide();
    m_confirm->setFocus();
}

// Checks the account again because confirm is public and can be called while the button is
// disabled; returns false on every failure, when the dialog stays open.
bool ChequeClearDialog::confirm()
{
    const QString account = m_account->currentData().toString();
    if (account.isEmpty()) {
        m_error->setText(chequeText("errors.noAccount"));
        m_error->show();
        return false;
    }
    // A failure to build the ledger context is wrapped into the same Result type, so it reaches
    // the user through the error path below.
    const auto context = ledgerContext(m_context);
    const auto done = context ? core::money::changeChequeStatus(
                                    m_context.adapter, *context, m_cheque.value(u"id").toString(),
                                    QStringLiteral("cleared"), account, m_date->date().toString(Qt::ISODate))
                              : core::Result<bool>(context.error());
    if (!done) {
        // A generic Failed error shows the fixed clear-failed text; any other error code shows the
        // message the service returned.
        const QString message = done.error().is(core::ErrorCode::Failed) ? chequeText("results.clearFailed")
                                                                         : done.error().message;
        m_error->setText(message);
        m_error->show();
        return false;
    }
    m_context.toasts.show(chequeText("results.cleared"), shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

} // namespace ui::money

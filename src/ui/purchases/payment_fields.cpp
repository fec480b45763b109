/*
 * A set of form rows that asks how a payment is made. A mode combo decides whether the
 * bank-account picker or the cheque fields are visible, and problem() lets the owning form check
 * the entries before saving. The constructor builds every row and connects the mode, the account
 * and the cheque text edits to the changed signal. It then fills the accounts and applies the
 * visibility. The add-account button opens the bank account dialog and reloads the list with the
 * new account selected.
 */
#include "payment_fields.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/money/bank_accounts.h"
#include "purchase_ui.h"
#include "ui/money/bank_account_form_dialog.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/screen_date_edit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ui::purchases {

PaymentFields::PaymentFields(shell::AppContext& context, QWidget* parent, Direction direction)
    : QWidget(parent), m_context(context)
{
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    // The item data is the mode key that mode() returns; the visible text is only the translated
    // label.
    m_mode->addItem(ptext("modes.cash"), QStringLiteral("cash"));
    m_mode->addItem(ptext("modes.bank"), QStringLiteral("bank"));
    m_mode->addItem(ptext("modes.cheque"), QStringLiteral("cheque"));

    m_bankRow = new QWidget(this);
    m_account = new QComboBox(m_bankRow);
    m_account->setObjectName(QStringLiteral("bankAccount"));
    m_addAccount = new QPushButton(ptext("payment.addAccount"), m_bankRow);
    m_addAccount->setObjectName(QStringLiteral("addBankAccount"));
    // The button is not auto-default, so pressing Enter inside a hosting dialog does not open the
    // add-account dialog.
    m_addAccount->setAutoDefault(false);
    auto* bank = new QHBoxLayout(m_bankRow);
    bank->setContentsMargins(0, 0, 0, 0);
    bank->addWidget(m_account, 1);
    bank->addWidget(m_addAccount);

    m_chequeRow = new QWidget(this);
    m_chequeNumber = new QLineEdit(m_chequeRow);
    m_chequeNumber->setPlaceholderText(ptext("payment.chequeNumber"));
    m_chequeBank = new QLineEdit(m_chequeRow);
    m_chequeBank->setPlaceholderText(ptext("payment.bankName"));
    // The cheque date starts at today by the application clock and is read back in ISO form by
    // chequeDate().
    m_chequeDate = new QDateEdit(core::Clock::today(), m_chequeRow);
    widgets::followScreenDateFormat(m_chequeDate);
    m_chequeDate->setCalendarPopup(true);
    auto* cheque = new QHBoxLayout(m_chequeRow);
    cheque->setContentsMargins(0, 0, 0, 0);
    cheque->addWidget(m_chequeNumber, 1);
    cheque->addWidget(m_chequeBank, 1);
    cheque->addWidget(m_chequeDate);

    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Money coming in uses the sales payment-in labels for the first two rows, and money going out
    // uses the purchase texts; the cheque row label is the same for both.
    const bool incoming = direction == Direction::In;
    layout->addRow(incoming ? core::i18n::text(QStringLiteral("sales:paymentIn.form.mode"))
                            : ptext("payment.mode"),
                   m_mode);
    layout->addRow(incoming ? core::i18n::text(QStringLiteral("sales:paymentIn.form.depositTo"))
                            : ptext("payment.account"),
                   m_bankRow);
    layout->addRow(ptext("payment.cheque"), m_chequeRow);

    connect(m_mode, &QComboBox::currentIndexChanged, this, &PaymentFields::updateVisibility);
    connect(m_account, &QComboBox::currentIndexChanged, this, &PaymentFields::changed);
    for (QLineEdit* edit : {m_chequeNumber, m_chequeBank})
        connect(edit, &QLineEdit::textChanged, this, &PaymentFields::changed);
    connect(m_addAccount, &QPushButton::clicked, this, [this] {
        money::BankAccountFormDialog dialog(m_context, std::nullopt, this);
        // Only an accepted dialog with a saved id reloads the list; cancelling keeps the current
        // choice.
        if (dialog.exec() == QDialog::Accepted && !dialog.savedId().isEmpty())
            loadAccounts(dialog.savedId());
    });
    loadAccounts();
    updateVisibility();
}

void PaymentFields::loadAccounts(const QString& select)
{
    // The list is rebuilt from scratch on every call, so the previous selection is lost unless its
    // id is passed in select.
    const core::data::SqlQuery query =
        core::money::accountsQuery(m_context.organisation.organisationId(), true);
    const auto rows = m_context.adapter.getAll(query.sql, query.params);
    m_account->clear();
    // The placeholder row has empty data, so bankAccountId() is empty until a real account is
    // picked, and problem() reports that in bank mode.
    m_account->addItem(ptext("payment.chooseAccount"), QString());
    // A failed query leaves only the placeholder and reports nothing.
    if (rows) {
        for (const host::Row& row : *rows)
            m_account->addItem(QStringLiteral("%1 (%2)").arg(row.value(u"name").toString(),
                                                             row.value(u"bank_name").toString()),
                               row.value(u"id").toString());
    }
    if (!select.isEmpty())
        m_account->setCurrentIndex(std::max(0, m_account->findData(select)));
}

void PaymentFields::updateVisibility()
{
    const QString current = mode();
    // The constructor installed a QFormLayout on this widget, so the cast holds.
    auto* form = static_cast<QFormLayout*>(layout());
    form->setRowVisible(m_bankRow, current == QLatin1String("bank"));
    form->setRowVisible(m_chequeRow, current == QLatin1String("cheque"));
    // The signal is emitted after the rows are shown or hidden, so listeners re-check problem()
    // against the new mode.
    Q_EMIT changed();
}

QString PaymentFields::mode() const
{
    return m_mode->currentData().toString();
}

QString PaymentFields::bankAccountId() const
{
    return m_account->currentData().toString();
}

QString PaymentFields::chequeNumber() const
{
    return m_chequeNumber->text().trimmed();
}

QString PaymentFields::chequeBankName() const
{
    return m_chequeBank->text().trimmed();
}

QString PaymentFields::chequeDate() const
{
    return m_chequeDate->date().toString(Qt::ISODate);
}

QString PaymentFields::problem() const
{
    // The checks run in order and only the first failure is returned; cash never fails. Trimmed
    // whitespace counts as empty. For example, cheque mode with a number but a blank bank name
    // gives the cheque-details text.
    if (mode() == QLatin1String("bank") && bankAccountId().isEmpty())
        return ptext("form.selectBankAccount");
    if (mode() == QLatin1String("cheque") && (chequeNumber().isEmpty() || chequeBankName().isEmpty()))
        return ptext("form.chequeDetails");
    return {};
}

} // namespace ui::purchases

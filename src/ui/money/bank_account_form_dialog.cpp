/*
 * Builds a modal form for adding a bank account or, when given an existing row, editing it, with
 * that row's fields filled into the inputs. The account-number label is rewritten from the chosen
 * type and the typed number whenever either changes. The number is checked when its field loses
 * focus, through the event filter. Once that check's error is showing, it is checked again on
 * every type or text change, so the message updates or clears while the user edits. save() parses
 * the opening balance, creates or updates the account through core::money with the ledger context,
 * and stores the saved id for the caller before accepting.
 */
#include "bank_account_form_dialog.h"

#include "core/i18n/catalog.h"
#include "core/money/account_number_check.h"
#include "core/money/bank_accounts.h"
#include "ledger_session.h"
#include "money_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/unsaved_changes.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::money {

BankAccountFormDialog::BankAccountFormDialog(shell::AppContext& context, std::optional<host::Row> existing,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("bankAccountForm"));
    setModal(true);
    setWindowTitle(m_existing ? text("cashbank:accounts.form.editTitle")
                              : text("cashbank:accounts.form.addTitle"));
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeBox"));
    for (const QString& type : core::money::accountTypes())
        m_type->addItem(core::i18n::text(QStringLiteral("cashbank:accounts.types.") + type), type);
    // A new account starts on "checking". If that value is not among accountTypes(), findData
    // gives -1 and the combo is left with no selection. The edit path below overrides this choice.
    m_type->setCurrentIndex(m_type->findData(QStringLiteral("checking")));
    m_bank = new QLineEdit(this);
    m_bank->setObjectName(QStringLiteral("bankField"));
    m_numberLabel = new QLabel(this);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("numberField"));
    // Sends the number field's focus-out to eventFilter, which is the first point where the number
    // is checked.
    m_number->installEventFilter(this);
    // The label is a widget rather than plain row text so updateNumberField can rewrite it. Its
    // text is first set by the updateNumberField call at the end of the constructor.
    m_numberLabel->setBuddy(m_number);
    m_numberError = new QLabel(this);
    m_numberError->setObjectName(QStringLiteral("errorMessage"));
    // Starts hidden. Its visibility also serves as the "already checked once" flag that
    // updateNumberField reads.
    m_numberError->hide();
    m_opening = new QLineEdit(this);
    widgets::makeAmountInput(m_opening);
    m_opening->setObjectName(QStringLiteral("openingField"));
    m_opening->setPlaceholderText(QStringLiteral("0.00"));
    auto* openingHelp = new QLabel(text("cashbank:accounts.form.openingHelp"), this);
    openingHelp->setObjectName(QStringLiteral("statHint"));
    openingHelp->setWordWrap(true);
    m_notes = new QPlainTextEdit(this);
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(70);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();
    connect(m_type, &QComboBox::currentIndexChanged, this, &BankAccountFormDialog::updateNumberField);
    // The label key depends on the number text as well as the type, so text edits also relabel the
    // field.
    connect(m_number, &QLineEdit::textChanged, this, &BankAccountFormDialog::updateNumberField);

    auto* numberBox = new QWidget(this);
    auto* numberColumn = new QVBoxLayout(numberBox);
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->addWidget(m_number);
    numberColumn->addWidget(m_numberError);
    auto* openingBox = new QWidget(this);
    auto* openingColumn = new QVBoxLayout(openingBox);
    openingColumn->setContentsMargins(0, 0, 0, 0);
    openingColumn->addWidget(m_opening);
    openingColumn->addWidget(openingHelp);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(text("cashbank:accounts.form.name"), m_name);
    form->addRow(text("cashbank:accounts.form.type"), m_type);
    form->addRow(text("cashbank:accounts.form.bankName"), m_bank);
    form->addRow(m_numberLabel, numberBox);
    form->addRow(text("cashbank:accounts.form.opening"), openingBox);
    form->addRow(text("cashbank:accounts.form.notes"), m_notes);

    auto* cancel = new QPushButton(text("cashbank:common.cancel"), this);
    // Keeps Enter from landing on Cancel; save is the default button instead.
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(text("cashbank:common.save"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("primary", true);
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &BankAccountFormDialog::save);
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

    if (m_existing) {
        m_name->setText(m_existing->value(u"name").toString());
        // qMax(0, …) falls back to the first type when the stored account_type is not in the
        // combo, because findData returns -1 in that case.
        m_type->setCurrentIndex(qMax(0, m_type->findData(m_existing->value(u"account_type").toString())));
        m_bank->setText(m_existing->value(u"bank_name").toString());
        m_number->setText(m_existing->value(u"account_number").toString());
        m_opening->setText(widgets::fixedInputText(m_existing->value(u"opening_balance").toDouble()));
        m_notes->setPlainText(m_existing->value(u"notes").toString());
    }
    // Runs once after the prefill so the label matches the loaded type and number. The error label
    // is still hidden, so no check runs yet.
    updateNumberField();
    m_name->setFocus();
    widgets::askBeforeDiscarding(this, save);
}

void BankAccountFormDialog::reject()
{
    // The base reject only runs when mayReject(this) returns true; otherwise the dialog stays
    // open.
    if (widgets::mayReject(this))
        QDialog::reject();
}

bool BankAccountFormDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number && event->type() == QEvent::FocusOut)
        checkNumber();
    // Never consumes the event, so the line edit still gets its normal focus-out handling.
    return QDialog::eventFilter(watched, event);
}

void BankAccountFormDialog::updateNumberField()
{
    const QString type = m_type->currentData().toString();
    m_numberLabel->setText(core::i18n::text(core::money::accountNumberLabelKey(type, m_number->text())));
    // Re-checks only after a first check has shown an error. This keeps messages from appearing
    // while someone is still typing a new number.
    if (m_numberError->isVisible())
        checkNumber();
}

void BankAccountFormDialog::checkNumber()
{
    const QString problem =
        core::money::checkAccountNumber(m_type->currentData().toString(), m_number->text());
    // An empty result means the number passed. Anything else is a catalog key, which is translated
    // for display.
    m_numberError->setText(problem.isEmpty() ? QString() : core::i18n::text(problem));
    m_numberError->setVisible(!problem.isEmpty());
}

bool BankAccountFormDialog::save()
{
    const core::Result<core::money::LedgerContext> ledger = ledgerContext(m_context);
    // Returns false with no message here; the error label is left untouched.
    if (!ledger)
        return false;
    std::optional<double> opening = typedAmount(m_opening->text());
    // Empty text is accepted and saved as 0 through value_or(0). Only non-empty text that
    // typedAmount cannot parse is refused. For example, "" saves 0, and "12,x" shows
    // openingInvalid and stops.
    if (!m_opening->text().trimmed().isEmpty() && !opening) {
        m_error->setText(text("cashbank:accounts.form.openingInvalid"));
        m_error->show();
        return false;
    }
    core::Status status;
    if (!m_existing) {
        core::money::AccountInput input;
        input.name = m_name->text();
        input.bankName = m_bank->text();
        input.accountNumber = m_number->text();
        input.accountType = m_type->currentData().toString();
        input.openingBalance = opening.value_or(0);
        // Notes are trimmed, while name, bank and number are sent exactly as typed.
        input.notes = m_notes->toPlainText().trimmed();
        const core::Result<QString> id = core::money::createAccount(m_context.adapter, *ledger, input);
        if (id)
            m_savedId = *id;
        else
            status = id.error();
    } else {
        core::money::AccountChanges changes;
        changes.name = m_name->text();
        changes.bankName = m_bank->text();
        changes.accountNumber = m_number->text();
        changes.accountType = m_type->currentData().toString();
        changes.openingBalance = opening.value_or(0);
        changes.notes = m_notes->toPlainText().trimmed();
        // Set before the update runs. The page reads savedId only after the dialog is Accepted, so
        // a failed update leaves nothing stale in use.
        m_savedId = m_existing->value(u"id").toString();
        status = core::money::updateAccount(m_context.adapter, *ledger, m_savedId, changes);
    }
    if (!status) {
        // Invalid errors carry a message meant for the user, which is shown as is. Any other
        // failure shows the generic "failed" text.
        const QString message = status.error().is(core::ErrorCode::Invalid)
                                    ? status.message()
                                    : text("cashbank:accounts.form.failed");
        m_error->setText(message);
        m_error->show();
        // Re-runs the number check so its inline error appears next to the field when the
        // rejection came from the number, even if focus never left it.
        checkNumber();
        return false;
    }
    m_context.toasts.show(m_existing ? text("cashbank:accounts.form.updated")
                                     : text("cashbank:accounts.form.created"),
                          shell::ToastOverlay::Kind::Success);
    accept();
    return true;
}

} // namespace ui::money

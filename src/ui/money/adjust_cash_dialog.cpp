/*
 * Records a manual cash "in" or "out" entry against a known current balance. update() recomputes
 * the signed adjustment, the new balance, the insufficient-balance error and whether Save is
 * enabled. It runs on every amount or description edit and on every toggle of the radio buttons.
 * save() calls update() first so it acts on the current text, then builds a CashEntry and writes
 * it with createCashTransaction. It reports the outcome through toasts and accepts the dialog only
 * on success. Closing without saving goes through mayReject.
 */
#include "adjust_cash_dialog.h"

#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/money/cash_book.h"
#include "core/money/money.h"
#include "ledger_session.h"
#include "money_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/screen_date_edit.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/unsaved_changes.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui::money {

namespace {

// Formats an amount in the screen's money format; the dialog uses it for every amount it displays.
QString money(double amount)
{
    return widgets::screenMoney(amount);
}

} // namespace

AdjustCashDialog::AdjustCashDialog(shell::AppContext& context, double currentBalance, QWidget* parent)
    : QDialog(parent), m_context(context), m_current(currentBalance)
{
    setObjectName(QStringLiteral("adjustCashDialog"));
    setWindowTitle(text("cashbank:cash.adjust.title"));
    setModal(true);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("cardTitle"));

    m_add = new QRadioButton(text("cashbank:cash.adjust.add"), this);
    m_subtract = new QRadioButton(text("cashbank:cash.adjust.subtract"), this);
    // "Add" is the default, so a new dialog starts as a cash-in adjustment.
    m_add->setChecked(true);
    m_date = new QDateEdit(core::Clock::today(), this);
    m_date->setCalendarPopup(true);
    widgets::followScreenDateFormat(m_date);
    m_amount = new QLineEdit(this);
    widgets::makeAmountInput(m_amount);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(text("cashbank:cash.adjust.descriptionPlaceholder"));
    m_category = new QLineEdit(this);
    m_category->setObjectName(QStringLiteral("categoryField"));
    m_category->setPlaceholderText(text("cashbank:cash.adjust.categoryPlaceholder"));

    auto* current = new QLabel(money(m_current), this);
    m_adjustment = new QLabel(this);
    m_newBalance = new QLabel(this);
    m_newBalance->setObjectName(QStringLiteral("newBalance"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);

    auto* choice = new QHBoxLayout;
    choice->addWidget(m_add);
    choice->addWidget(m_subtract);
    choice->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(choice);
    form->addRow(text("cashbank:cash.adjust.date"), m_date);
    form->addRow(text("cashbank:cash.adjust.amount"), m_amount);
    form->addRow(text("cashbank:cash.adjust.description"), m_description);
    form->addRow(text("cashbank:cash.adjust.category"), m_category);
    form->addRow(text("cashbank:cash.adjust.currentBalance"), current);
    form->addRow(text("cashbank:cash.adjust.adjustment"), m_adjustment);
    form->addRow(text("cashbank:cash.adjust.newBalance"), m_newBalance);

    auto* cancel = new QPushButton(text("cashbank:common.cancel"), this);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(text("cashbank:common.save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("primary", true);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AdjustCashDialog::save);
    for (QLineEdit* field : {m_amount, m_description})
        connect(field, &QLineEdit::textChanged, this, &AdjustCashDialog::update);
    // The two radio buttons share a parent, so Qt makes them exclusive. Choosing "subtract"
    // unchecks "add", and that toggle alone triggers update().
    connect(m_add, &QRadioButton::toggled, this, &AdjustCashDialog::update);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    setMinimumWidth(440);
    // With the amount empty, this shows "+" and the zero amount, the current balance as the new
    // balance, and a disabled Save.
    update();
    m_amount->setFocus();
    widgets::askBeforeDiscarding(this, m_save);
}

void AdjustCashDialog::reject()
{
    // If mayReject returns false, the dialog stays open with everything typed so far.
    if (widgets::mayReject(this))
        QDialog::reject();
}

void AdjustCashDialog::update()
{
    // Text that does not parse counts as 0, which keeps Save disabled.
    const double amount = typedAmount(m_amount->text()).value_or(0);
    const bool subtract = m_subtract->isChecked();
    const double signedAmount = subtract ? -amount : amount;
    m_adjustment->setText((subtract ? QStringLiteral("-") : QStringLiteral("+")) + money(amount));
    m_newBalance->setText(money(m_current + signedAmount));
    // The comparison is done in cents. Subtracting 50.00 from 50.00 is allowed and gives a new
    // balance of 0, while 50.01 (5001 cents against 5000) is blocked.
    const bool insufficient = subtract && core::money::toCents(amount) > core::money::toCents(m_current);
    m_error->setText(insufficient ? text("cashbank:cash.adjust.insufficient",
                                         {{QStringLiteral("amount"), money(m_current)}})
                                  : QString());
    m_error->setVisible(insufficient);
    // Save needs three things: no shortfall, an amount above 0, and a description that is not
    // blank after trimming.
    m_save->setEnabled(!insufficient && amount > 0 && !m_description->text().trimmed().isEmpty());
}

bool AdjustCashDialog::save()
{
    // Refreshes the state from the current fields, so a stale enabled button cannot save invalid
    // input.
    update();
    if (!m_save->isEnabled())
        return false;
    // If the ledger context cannot be loaded, the error is shown and the dialog stays open.
    const core::Result<core::money::LedgerContext> ledger = ledgerContext(m_context);
    if (!ledger) {
        m_context.toasts.showError(ledger.error().message);
        return false;
    }
    core::money::CashEntry entry;
    entry.date = m_date->date().toString(Qt::ISODate);
    entry.type = m_subtract->isChecked() ? core::money::CashType::Out : core::money::CashType::In;
    // The amount is parsed again from the text and rounded to money before it is stored. The sign
    // lives in the entry type, not in the amount.
    entry.amount = core::money::roundMoney(typedAmount(m_amount->text()).value_or(0));
    const QString description = m_description->text().trimmed();
    entry.description = description.isEmpty() ? text("cashbank:cash.adjust.defaultDescription") : description;
    entry.category = m_category->text().trimmed();
    const core::Result<QString> id = core::money::createCashTransaction(m_context.adapter, *ledger, entry);
    // On failure, a generic "failed" toast is shown instead of the error message, and the dialog
    // stays open for another try.
    if (!id) {
        m_context.toasts.show(text("cashbank:cash.adjust.failed"), shell::ToastOverlay::Kind::Error);
        return false;
    }
    m_context.toasts.show(text("cashbank:cash.adjust.saved"), shell::ToastOverlay::Kind::Success);
    // The success toast is shown before the dialog closes.
    accept();
    return true;
}

} // namespace ui::money

/*
 * Shows the organisation's bank accounts in a list filtered by a search box and a type combo, with
 * asset, liability and net totals and a detail card for the chosen account. applyFilter builds one
 * accountsQuery and gives it to both the list model and the m_accounts LiveQuery. The totals and
 * the detail card are computed from those live rows, so they cover exactly the listed accounts.
 * Selecting a row stores only its id. showAccount looks that id up in the live rows on every
 * refresh and falls back to the prompt when the account is no longer there. A second LiveQuery
 * supplies the detail's recent entries. Add, edit, entry and delete actions open dialogs that work
 * on the shown account.
 */
#include "bank_accounts_page.h"

#include "bank_account_form_dialog.h"
#include "bank_entry_dialog.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/money/account_number_check.h"
#include "core/money/bank_accounts.h"
#include "core/safety/delete_with_trash.h"
#include "ledger_session.h"
#include "money_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/toast_overlay.h"
#include "ui/widgets/amount_display.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_detail_splitter.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/stat_cell.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui::money {

namespace {

QString typeText(const QString& type)
{
    return core::i18n::text(QStringLiteral("cashbank:accounts.types.") + type);
}

// The number masked as "••••" and its last 4 characters when it is longer than 4.
QString masked(const QString& number)
{
    // For example, "12345678" becomes "••••5678". Numbers of 4 characters or fewer, including
    // empty ones, are shown unchanged.
    return number.size() > 4 ? QStringLiteral("\u2022\u2022\u2022\u2022") + number.right(4) : number;
}

QString money(double amount)
{
    return widgets::screenMoney(amount);
}

} // namespace

BankAccountsPage::BankAccountsPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("bankAccountsPage"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header =
        new widgets::PageHeader(text("cashbank:accounts.title"), text("cashbank:accounts.description"), this);
    m_add = header->addButton(text("cashbank:accounts.add"), true);
    m_add->setObjectName(QStringLiteral("addAccount"));
    connect(m_add, &QPushButton::clicked, this, [this] { openAccountForm(false); });

    m_search = new widgets::SearchBox(this);
    m_search->setPlaceholderText(text("cashbank:accounts.searchPlaceholder"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeFilter"));
    // The "all types" entry has empty data. applyFilter passes that empty value on and counts it
    // as no type narrowing.
    m_type->addItem(text("cashbank:accounts.allTypes"), QString());
    for (const QString& type : core::money::accountTypes())
        m_type->addItem(typeText(type), type);
    connect(m_search, &widgets::SearchBox::searchChanged, this, &BankAccountsPage::applyFilter);
    connect(m_type, &QComboBox::currentIndexChanged, this, &BankAccountsPage::applyFilter);
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_search, 2);
    filters->addWidget(m_type, 1);

    m_assets = new widgets::StatCell(text("cashbank:accounts.assets"), this);
    m_liabilities = new widgets::StatCell(text("cashbank:accounts.liabilities"), this);
    m_net = new widgets::StatCell(text("cashbank:accounts.net"), this);
    auto* figures = new QHBoxLayout;
    figures->addWidget(m_assets);
    figures->addWidget(m_liabilities);
    figures->addWidget(m_net);

    m_list = new widgets::ListView(m_context.adapter, this);
    m_list->setObjectName(QStringLiteral("accountList"));
    m_list->setKeyField(QStringLiteral("id"));
    widgets::ListColumn type =
        widgets::ListColumn::text(text("cashbank:accounts.form.type"), QStringLiteral("account_type"), 110);
    // The list stores the raw account_type value, and this formatter shows its translated name
    // instead.
    type.format = [](const host::Row& row) -> QString {
        return typeText(row.value(u"account_type").toString());
    };
    widgets::ListColumn number = widgets::ListColumn::text(text("cashbank:accountNumber.accountNumber"),
                                                           QStringLiteral("account_number"), 110);
    // The list shows only the masked tail. The detail card shows the full number.
    number.format = [](const host::Row& row) -> QString {
        return masked(row.value(u"account_number").toString());
    };
    m_list->setColumns(
        {widgets::ListColumn::text(text("cashbank:accounts.form.name"), QStringLiteral("name")), type,
         widgets::ListColumn::text(text("cashbank:accounts.form.bankName"), QStringLiteral("bank_name"), 140),
         number,
         widgets::ListColumn::amount(text("cashbank:accounts.balance"), QStringLiteral("current_balance"),
                                     130)});
    m_empty =
        new widgets::EmptyState(text("cashbank:accounts.empty.title"), text("cashbank:accounts.empty.first"));
    m_list->setEmptyWidget(m_empty);
    // Only the id is kept. showAccount resolves the row from m_accounts, so the card shows an
    // account only while it is among the live rows.
    connect(m_list, &widgets::ListView::currentRowChanged, this, [this] {
        m_accountId = m_list->currentRecord().value(u"id").toString();
        showAccount();
    });

    // The detail.
    auto* prompt = new widgets::EmptyState(text("cashbank:accounts.selectPrompt"), QString(), this);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    m_detailName = new QLabel(card);
    m_detailName->setObjectName(QStringLiteral("cardTitle"));
    m_detailType = new QLabel(card);
    m_detailType->setObjectName(QStringLiteral("typeBadge"));
    m_detailBalance = new widgets::StatCell(text("cashbank:accounts.currentBalance"), card);
    m_detailBalance->setObjectName(QStringLiteral("accountBalance"));
    auto* deposit = new QPushButton(text("cashbank:accounts.deposit"), card);
    deposit->setObjectName(QStringLiteral("depositButton"));
    deposit->setProperty("primary", true);
    auto* withdraw = new QPushButton(text("cashbank:accounts.withdraw"), card);
    withdraw->setObjectName(QStringLiteral("withdrawButton"));
    auto* transfer = new QPushButton(text("cashbank:accounts.transfer"), card);
    transfer->setObjectName(QStringLiteral("transferButton"));
    connect(deposit, &QPushButton::clicked, this,
            [this] { openEntryDialog(int(core::money::BankType::Deposit)); });
    connect(withdraw, &QPushButton::clicked, this,
            [this] { openEntryDialog(int(core::money::BankType::Withdrawal)); });
    connect(transfer, &QPushButton::clicked, this,
            [this] { openEntryDialog(int(core::money::BankType::Transfer)); });
    auto* infoTitle = new QLabel(text("cashbank:accounts.info.title"), card);
    infoTitle->setObjectName(QStringLiteral("cardTitle"));
    m_info = new QLabel(card);
    // PlainText keeps account fields and notes from being read as rich text.
    m_info->setTextFormat(Qt::PlainText);
    m_info->setWordWrap(true);
    auto* recentTitle = new QLabel(text("cashbank:accounts.recent"), card);
    recentTitle->setObjectName(QStringLiteral("cardTitle"));
    m_recent = new QLabel(card);
    m_recent->setObjectName(QStringLiteral("recentEntries"));
    m_recent->setTextFormat(Qt::PlainText);
    m_recent->setWordWrap(true);
    m_notes = new QLabel(card);
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setWordWrap(true);
    auto* edit = new QPushButton(text("cashbank:accounts.edit"), card);
    edit->setObjectName(QStringLiteral("editAccount"));
    auto* remove = new QPushButton(text("cashbank:accounts.delete"), card);
    remove->setObjectName(QStringLiteral("deleteAccount"));
    remove->setProperty("destructive", true);
    connect(edit, &QPushButton::clicked, this, [this] { openAccountForm(true); });
    connect(remove, &QPushButton::clicked, this, &BankAccountsPage::deleteAccount);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_detailName, 1);
    titleRow->addWidget(m_detailType);
    auto* moneyRow = new QHBoxLayout;
    moneyRow->addWidget(deposit);
    moneyRow->addWidget(withdraw);
    moneyRow->addWidget(transfer);
    moneyRow->addStretch(1);
    auto* manageRow = new QHBoxLayout;
    manageRow->addWidget(edit);
    manageRow->addWidget(remove);
    manageRow->addStretch(1);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->addLayout(titleRow);
    cardLayout->addWidget(m_detailBalance);
    cardLayout->addLayout(moneyRow);
    cardLayout->addWidget(infoTitle);
    cardLayout->addWidget(m_info);
    cardLayout->addWidget(recentTitle);
    cardLayout->addWidget(m_recent);
    cardLayout->addWidget(m_notes);
    cardLayout->addStretch(1);
    cardLayout->addLayout(manageRow);

    auto* detail = new QWidget(this);
    detail->setMinimumWidth(320);
    m_detailStack = new QStackedLayout(detail);
    // Index 0 is the prompt and index 1 is the card; showAccount switches between them by these
    // indexes.
    m_detailStack->addWidget(prompt);
    m_detailStack->addWidget(card);

    auto* split = new widgets::ListDetailSplitter(m_list, detail, this);
    // The list gets three parts of the width for every two given to the detail.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(filters);
    layout->addLayout(figures);
    layout->addWidget(split, 1);

    m_accounts = new shell::LiveQuery(m_context.adapter, this);
    // New live rows can change both the totals and the selected account's data, for example its
    // balance after an entry or its removal after a delete.
    connect(m_accounts, &shell::LiveQuery::rowsChanged, this, [this] {
        updateFigures();
        showAccount();
    });
    m_recentQuery = new shell::LiveQuery(m_context.adapter, this);
    // Re-renders the whole card so the recent-entries text follows the new rows.
    connect(m_recentQuery, &shell::LiveQuery::rowsChanged, this, &BankAccountsPage::showAccount);
    // Amounts and dates depend on the screen format, so both the totals and the card are redrawn.
    widgets::onScreenFormatChange(this, [this] {
        updateFigures();
        showAccount();
    });
    applyFilter();
    setTabOrder(m_search, m_type);
    setTabOrder(m_type, m_list);
}

void BankAccountsPage::applyFilter()
{
    // The same query feeds the list model and the live rows, so the totals are always over the
    // filtered set.
    const core::data::SqlQuery query = core::money::accountsQuery(
        m_context.organisation.organisationId(), true, m_type->currentData().toString(), m_search->query());
    m_list->listModel()->setQuery(query);
    m_accounts->setQuery(query.sql, query.params);
    // Picks the empty-state text: a filtered "no matches" message versus the first-account
    // invitation.
    const bool narrowed = !m_search->query().isEmpty() || !m_type->currentData().toString().isEmpty();
    m_empty->setText(narrowed ? text("cashbank:accounts.empty.filtered")
                              : text("cashbank:accounts.empty.first"));
    // Recomputed here from whatever rows m_accounts holds now, and again when rowsChanged fires.
    updateFigures();
}

void BankAccountsPage::updateFigures()
{
    double assets = 0;
    double liabilities = 0;
    // Zero or positive balances add to assets; negative ones add their size to liabilities. For
    // example, balances 500, -200 and 0 give assets 500, liabilities 200 and net 300.
    for (const host::Row& row : m_accounts->rows()) {
        const double balance = row.value(u"current_balance").toDouble();
        if (balance >= 0)
            assets += balance;
        else
            liabilities += -balance;
    }
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_assets->setAmount(assets, settings);
    m_liabilities->setAmount(liabilities, settings);
    m_net->setAmount(assets - liabilities, settings);
}

void BankAccountsPage::showAccount()
{
    // Reset first, so an id that is absent (nothing chosen, filtered out or deleted) leaves an
    // empty row. account() and the action handlers test for that with size() == 0.
    m_account = {};
    for (const host::Row& row : m_accounts->rows()) {
        if (row.value(u"id").toString() == m_accountId)
            m_account = row;
    }
    if ((m_account.size() == 0)) {
        m_detailStack->setCurrentIndex(0);
        return;
    }
    const core::data::SqlQuery recent =
        core::money::bankEntriesQuery(m_context.organisation.organisationId(), {m_accountId, {}, {}, {}, 5});
    m_recentQuery->setQuery(recent.sql, recent.params);
    m_detailStack->setCurrentIndex(1);
    m_detailName->setText(m_account.value(u"name").toString());
    m_detailType->setText(typeText(m_account.value(u"account_type").toString()));
    m_detailBalance->setAmount(m_account.value(u"current_balance").toDouble(), widgets::screenFormat());
    const core::i18n::DateFormat dates = widgets::screenFormat().dateFormat;
    QStringList info = {
        text("cashbank:accounts.form.bankName") + QStringLiteral(": ") +
            m_account.value(u"bank_name").toString(),
        core::i18n::text(core::money::accountNumberLabelKey(m_account.value(u"account_type").toString(),
                                                            m_account.value(u"account_number").toString())) +
            QStringLiteral(": ") + m_account.value(u"account_number").toString(),
        text("cashbank:accounts.form.opening") + QStringLiteral(": ") +
            money(m_account.value(u"opening_balance").toDouble()),
        text("cashbank:accounts.info.created") + QStringLiteral(": ") +
            core::i18n::formatDate(m_account.value(u"created_at").toString(), dates),
        text("cashbank:accounts.info.updated") + QStringLiteral(": ") +
            core::i18n::formatDate(m_account.value(u"updated_at").toString(), dates)};
    m_info->setText(info.join(QLatin1Char('\n')));
    QStringList recentLines;
    for (const host::Row& row : m_recentQuery->rows()) {
        // Until the new query delivers, the rows may still belong to the previously shown account.
        // Rows with another account_id are skipped so they never appear under this one.
        if (row.value(u"account_id").toString() != m_accountId)
            continue;
        // Only "deposit" rows get "+". Every other type, transfers included, is shown with "-",
        // for example "-" followed by the formatted amount.
        const bool in = row.value(u"type").toString() == QLatin1String("deposit");
        recentLines << core::i18n::formatDate(row.value(u"date").toString(), dates) + QStringLiteral("   ") +
                           row.value(u"description").toString() + QStringLiteral("   ") +
                           (in ? QStringLiteral("+") : QStringLiteral("-")) +
                           money(row.value(u"amount").toDouble());
    }
    m_recent->setText(recentLines.isEmpty() ? text("cashbank:accounts.noTransactions")
                                            : recentLines.join(QLatin1Char('\n')));
    const QString notes = m_account.value(u"notes").toString();
    m_notes->setText(notes);
    // The notes label takes no space when there are no notes.
    m_notes->setVisible(!notes.isEmpty());
}

void BankAccountsPage::openAccountForm(bool editing)
{
    // Editing needs a shown account. Adding passes nullopt so the form opens empty in add mode.
    if (editing && (m_account.size() == 0))
        return;
    BankAccountFormDialog dialog(m_context, editing ? std::optional<host::Row>(m_account) : std::nullopt,
                                 this);
    if (dialog.exec() == QDialog::Accepted) {
        // Selects the saved account, new or edited, and refreshes so showAccount can find it among
        // the fresh rows.
        m_accountId = dialog.savedId();
        m_accounts->refresh();
    }
}

void BankAccountsPage::openEntryDialog(int bankType)
{
    if ((m_account.size() == 0))
        return;
    BankEntryDialog dialog(m_context, m_account, core::money::BankType(bankType), this);
    // The dialog's result is not used. Unlike openAccountForm, no refresh is requested here.
    dialog.exec();
}

void BankAccountsPage::deleteAccount()
{
    if ((m_account.size() == 0))
        return;
    if (!widgets::ConfirmDialog::ask(this, {text("cashbank:accounts.deleteTitle"),
                                            text("cashbank:accounts.deleteMessage"),
                                            {},
                                            text("cashbank:accounts.delete"),
                                            {},
                                            widgets::ConfirmDialog::Kind::Destructive}))
        return;
    const core::Result<core::money::LedgerContext> ledger = ledgerContext(m_context);
    if (!ledger)
        return;
    // Copied so the delete callback and the deactivate fallback both act on the account the user
    // confirmed.
    const QString id = m_accountId;
    // deleteWithTrash receives the delete call with its forGood flag and a callback that puts a
    // DeleteForGoodQuestion to the user as a destructive confirm. Its Status decides which branch
    // below runs.
    const core::Status deleted = core::safety::deleteWithTrash(
        [&](bool forGood) { return core::money::deleteAccount(m_context.adapter, *ledger, id, forGood); },
        [this](const core::safety::DeleteForGoodQuestion& question) {
            return widgets::ConfirmDialog::ask(this, {question.title,
                                                      question.message,
                                                      {},
                                                      question.confirmText,
                                                      {},
                                                      widgets::ConfirmDialog::Kind::Destructive});
        });
    if (deleted) {
        m_context.toasts.show(text("cashbank:accounts.deleted"), shell::ToastOverlay::Kind::Success);
        return;
    }
    // A Refused status carries the reason as its message. The success toast appears only if the
    // user confirms and toggleAccountActive(…, false) succeeds; a failed toggle shows nothing.
    if (deleted.error().is(core::ErrorCode::Refused)) {
        // In use: offer to switch it off instead.
        if (widgets::ConfirmDialog::ask(this, {text("cashbank:accounts.deleteTitle"),
                                               deleted.message(),
                                               {},
                                               text("cashbank:accounts.deactivate"),
                                               {}}) &&
            core::money::toggleAccountActive(m_context.adapter, *ledger, id, false)) {
            m_context.toasts.show(text("cashbank:accounts.deactivated"), shell::ToastOverlay::Kind::Success);
        }
        return;
    }
    // Failed errors show the generic deleteFailed text. Any other error code shows its own
    // message.
    m_context.toasts.show(deleted.error().is(core::ErrorCode::Failed) ? text("cashbank:accounts.deleteFailed")
                                                                      : deleted.message(),
                          shell::ToastOverlay::Kind::Error);
}

} // namespace ui::money

/*
 * Shows the organisation's cash book: a balance figure, Cash In and Cash Out totals, a search and
 * type filter, and a list of entries. applyFilter turns the current branch, search text and type
 * choice into one entries query. That query goes both to the list model and to a LiveQuery, and a
 * separate balance LiveQuery is set beside it. updateFigures recomputes the three figures whenever
 * either query's rows change or the screen format changes. The organisation context's changed
 * signal re-runs applyFilter, so a branch switch refreshes everything. openAdjustDialog reads a
 * fresh balance for the write branch before opening the modal adjustment dialog.
 */
#include "cash_in_hand_page.h"

#include "adjust_cash_dialog.h"
#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/i18n/date_format.h"
#include "core/identity/organisation_context.h"
#include "core/money/cash_book.h"
#include "money_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/widgets/amount_display.h"
#include "ui/widgets/empty_state.h"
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
#include <QVBoxLayout>

namespace ui::money {

CashInHandPage::CashInHandPage(shell::AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("cashInHandPage"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header =
        new widgets::PageHeader(text("cashbank:cash.title"), text("cashbank:cash.description"), this);
    m_adjust = header->addButton(text("cashbank:cash.adjustBalance"), true);
    m_adjust->setObjectName(QStringLiteral("adjustBalance"));
    // The button always exists but is shown only when the organisation grants "cash.adjust".
    m_adjust->setVisible(m_context.organisation.can(QStringLiteral("cash.adjust")));
    connect(m_adjust, &QPushButton::clicked, this, &CashInHandPage::openAdjustDialog);

    m_balance = new widgets::StatCell(text("cashbank:cash.balance"), this);
    m_balance->setObjectName(QStringLiteral("cashBalance"));
    m_in = new widgets::StatCell(text("cashbank:cash.cashIn"), this);
    m_in->setObjectName(QStringLiteral("cashInTotal"));
    m_out = new widgets::StatCell(text("cashbank:cash.cashOut"), this);
    m_out->setObjectName(QStringLiteral("cashOutTotal"));
    auto* figures = new QHBoxLayout;
    figures->addWidget(m_balance, 1);
    figures->addWidget(m_in, 1);
    figures->addWidget(m_out, 1);

    m_search = new widgets::SearchBox(this);
    m_search->setPlaceholderText(text("cashbank:cash.searchPlaceholder"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeFilter"));
    // applyFilter hands the item data, not the shown text, to cashTypeFromKey, so these keys must
    // be ones it recognises.
    m_type->addItem(text("cashbank:cash.filters.all"), QString());
    m_type->addItem(text("cashbank:cash.filters.in"), QStringLiteral("in"));
    m_type->addItem(text("cashbank:cash.filters.out"), QStringLiteral("out"));
    m_type->addItem(text("cashbank:cash.filters.adjustment"), QStringLiteral("adjustment"));
    connect(m_search, &widgets::SearchBox::searchChanged, this, &CashInHandPage::applyFilter);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CashInHandPage::applyFilter);
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_search, 2);
    filters->addWidget(m_type, 1);

    m_list = new widgets::ListView(m_context.adapter, this);
    m_list->setObjectName(QStringLiteral("cashList"));
    m_list->setKeyField(QStringLiteral("id"));
    widgets::ListColumn description =
        widgets::ListColumn::text(text("cashbank:cash.columns.description"), QStringLiteral("description"));
    // The branch name is appended only when the row has one and readBranch() is empty, so entries
    // of several branches are mixed in one list; e.g. "Float top-up" from branch "North" shows as
    // "Float top-up  ·  North".
    description.format = [this](const host::Row& row) -> QString {
        const QString branch = row.value(u"branch_name").toString();
        const QString value = row.value(u"description").toString();
        return branch.isEmpty() || m_context.organisation.readBranch().size() > 0
                   ? value
                   : value + QStringLiteral("  \u00b7  ") + branch;
    };
    widgets::ListColumn amount =
        widgets::ListColumn::amount(text("cashbank:cash.columns.amount"), QStringLiteral("amount"), 120);
    // Type "in" gets a plus and "out" a minus; any other type, such as an adjustment, shows the
    // amount with no sign, e.g. an out entry of 200 reads "-200" in the screen money format.
    amount.format = [](const host::Row& row) -> QString {
        const QString type = row.value(u"type").toString();
        const QString sign = type == QLatin1String("in")    ? QStringLiteral("+")
                             : type == QLatin1String("out") ? QStringLiteral("-")
                                                            : QString();
        return sign + widgets::screenMoney(row.value(u"amount").toDouble());
    };
    widgets::ListColumn balance =
        widgets::ListColumn::amount(text("cashbank:cash.columns.balance"), QStringLiteral("balance"), 150);
    balance.format = [](const host::Row& row) -> QString {
        return text("cashbank:cash.balanceAfter",
                    {{QStringLiteral("amount"), widgets::screenMoney(row.value(u"balance").toDouble())}});
    };
    m_list->setColumns(
        {description,
         widgets::ListColumn::date(text("cashbank:cash.columns.date"), QStringLiteral("date"), 100),
         widgets::ListColumn::text(text("cashbank:cash.columns.party"),
                                   QStringLiteral("related_customer_name"), 140),
         amount, balance});
    // applyFilter replaces this text depending on whether a search or type narrows the list.
    m_empty = new widgets::EmptyState(text("cashbank:cash.empty.title"), text("cashbank:cash.empty.first"));
    m_list->setEmptyWidget(m_empty);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(figures);
    layout->addLayout(filters);
    layout->addWidget(m_error);
    layout->addWidget(m_list, 1);

    // The entry rows feed the Cash In/Out totals and the balance query feeds the balance figure; a
    // change in either re-runs updateFigures.
    m_balanceQuery = new shell::LiveQuery(m_context.adapter, this);
    m_entries = new shell::LiveQuery(m_context.adapter, this);
    connect(m_balanceQuery, &shell::LiveQuery::rowsChanged, this, &CashInHandPage::updateFigures);
    connect(m_entries, &shell::LiveQuery::rowsChanged, this, &CashInHandPage::updateFigures);
    // Re-renders the three figures when the screen number format changes.
    widgets::onScreenFormatChange(this, [this] { updateFigures(); });
    // Only the entries query reports errors here; the label hides again once its error is empty.
    connect(m_entries, &shell::LiveQuery::errorChanged, this, [this] {
        m_error->setText(m_entries->error().isEmpty()
                             ? QString()
                             : text("cashbank:cash.errorTitle") + QStringLiteral(": ") + m_entries->error());
        m_error->setVisible(!m_entries->error().isEmpty());
    });
    // A branch or organisation switch rebuilds both queries and the figures.
    connect(&m_context.organisation, &core::identity::OrganisationContext::changed, this,
            &CashInHandPage::applyFilter);
    // Runs once now so the list, both queries and the figures start filled for the current branch.
    applyFilter();
    setTabOrder(m_search, m_type);
    setTabOrder(m_type, m_list);
}

// The same SqlQuery drives the visible list and m_entries, so the Cash In/Out totals cover exactly
// the entries the filter selects; the balance query ignores search and type and depends only on
// organisation and branch.
void CashInHandPage::applyFilter()
{
    const QString organisationId = m_context.organisation.organisationId();
    const QString branch = m_context.organisation.readBranch();
    core::money::CashFilter filter;
    filter.branchId = branch;
    filter.search = m_search->query();
    filter.type = core::money::cashTypeFromKey(m_type->currentData().toString());
    const core::data::SqlQuery entries = core::money::cashEntriesQuery(organisationId, filter);
    m_list->listModel()->setQuery(entries);
    m_entries->setQuery(entries.sql, entries.params);
    const core::data::SqlQuery balance = core::money::cashBalanceQuery(organisationId, branch);
    m_balanceQuery->setQuery(balance.sql, balance.params);
    // With a search or a type chosen, an empty list means nothing matched, so the empty state says
    // so instead of inviting a first entry.
    const bool narrowed = !filter.search.isEmpty() || filter.type.has_value();
    m_empty->setText(narrowed ? text("cashbank:cash.empty.filtered") : text("cashbank:cash.empty.first"));
    // Refreshes the figures at once from whatever rows the queries hold now.
    updateFigures();
}

// Adjustment entries count toward neither total; e.g. rows in 500, out 200 and adjustment 50 give
// Cash In 500 and Cash Out 200, while the balance comes from the balance query's first row.
void CashInHandPage::updateFigures()
{
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    // Cached so balance() and the fallback in openAdjustDialog see the figure that is on screen.
    m_balanceAmount = m_balanceQuery->rows().value(0).value(u"balance").toDouble();
    m_balance->setAmount(m_balanceAmount, settings);
    double in = 0;
    double out = 0;
    for (const host::Row& row : m_entries->rows()) {
        const QString type = row.value(u"type").toString();
        if (type == QLatin1String("in"))
            in += row.value(u"amount").toDouble();
        else if (type == QLatin1String("out"))
            out += row.value(u"amount").toDouble();
    }
    m_in->setAmount(in, settings);
    m_out->setAmount(out, settings);
}

// Reads the balance through the adapter instead of using the shown figure, since the page may show
// another branch, or all branches, than the one new rows are written to.
void CashInHandPage::openAdjustDialog()
{
    // The adjustment lands in the cash of the branch new rows are written to: compare with that balance.
    const std::optional<QString> branch = m_context.organisation.writeBranch();
    const QString organisationId = m_context.organisation.organisationId();
    const core::Result<double> balance = core::money::readCashBalance(
        m_context.adapter, organisationId, branch && !branch->isEmpty() ? *branch : organisationId);
    // If the read fails, the dialog gets the balance last shown on the page; exec() blocks until
    // the dialog closes.
    AdjustCashDialog dialog(m_context, balance ? *balance : m_balanceAmount, this);
    dialog.exec();
}

} // namespace ui::money

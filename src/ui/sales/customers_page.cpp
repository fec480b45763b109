/*
 * Builds the customers page: a header with an add button, three filters, two total cells, a count
 * label, and a splitter holding the windowed list beside the chosen party's detail. Every filter
 * change goes through applyFilter, which sets the list's query and the queries of two live queries
 * (totals and count), all built from the same PartyFilter. The live queries re-render the totals
 * and count when their rows change. The detail follows the list's current row, and its edit and
 * delete signals open the form and the delete dialog, after which the detail is set to an id
 * again.
 */
#include "customers_page.h"

#include "core/i18n/catalog.h"
#include "core/i18n/currency_format.h"
#include "core/identity/organisation_context.h"
#include "customer_delete_dialog.h"
#include "customer_detail.h"
#include "customer_form_dialog.h"
#include "sales_text.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/location.h"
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
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::sales {

namespace {

// Maps a stored type to the catalog key "customers:types." plus the type, so "supplier" reads
// "customers:types.supplier"; an empty type gives an empty string rather than a lookup of the bare
// prefix.
QString typeText(const QString& type)
{
    return type.isEmpty() ? QString() : core::i18n::text(QStringLiteral("customers:types.") + type);
}

} // namespace

CustomersPage::CustomersPage(shell::AppContext& context, const shell::Location& location, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("customersPage"));
    // Without this attribute a plain QWidget subclass does not paint a stylesheet background, so
    // rules aimed at the "customersPage" object name would not colour the page.
    setAttribute(Qt::WA_StyledBackground);

    auto* header = new widgets::PageHeader(text("customers:title"), text("customers:description"), this);
    m_add = header->addButton(text("customers:addCustomer"), true);
    m_add->setObjectName(QStringLiteral("addCustomer"));
    // openForm(false) opens an empty form for a new party; the detail then switches to the saved
    // id.
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(false); });

    m_search = new widgets::SearchBox(this);
    m_search->setPlaceholderText(text("customers:searchPlaceholder"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeFilter"));
    // Each item carries its query value as item data, and filter() reads currentData rather than
    // the translated label; the empty string means no type filter.
    m_type->addItem(text("customers:filters.allTypes"), QString());
    m_type->addItem(text("customers:filters.customers"), QStringLiteral("customer"));
    m_type->addItem(text("customers:filters.suppliers"), QStringLiteral("supplier"));
    m_type->addItem(text("customers:filters.both"), QStringLiteral("both"));
    m_balance = new QComboBox(this);
    m_balance->setObjectName(QStringLiteral("balanceFilter"));
    // The Balance enum is stored as an int and cast back in filter(), so every item's data must
    // stay a valid Balance value.
    m_balance->addItem(text("customers:filters.allBalances"), int(core::sales::PartyFilter::Balance::All));
    m_balance->addItem(text("customers:filters.toReceive"),
                       int(core::sales::PartyFilter::Balance::ToReceive));
    m_balance->addItem(text("customers:filters.toPay"), int(core::sales::PartyFilter::Balance::ToPay));
    // All three filters call applyFilter directly, so each keystroke in the search box (as
    // SearchBox emits it) reissues the list, totals and count queries.
    connect(m_search, &widgets::SearchBox::searchChanged, this, &CustomersPage::applyFilter);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CustomersPage::applyFilter);
    connect(m_balance, &QComboBox::currentIndexChanged, this, &CustomersPage::applyFilter);
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_search, 2);
    filters->addWidget(m_type, 1);
    filters->addWidget(m_balance, 1);

    m_toReceive = new widgets::StatCell(text("customers:totals.toReceive"), this);
    m_toReceive->setObjectName(QStringLiteral("toReceiveTotal"));
    m_toPay = new widgets::StatCell(text("customers:totals.toPay"), this);
    m_toPay->setObjectName(QStringLiteral("toPayTotal"));
    auto* totals = new QHBoxLayout;
    totals->addWidget(m_toReceive);
    totals->addWidget(m_toPay);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("customerCount"));

    m_list = new widgets::ListView(m_context.adapter, this);
    m_list->setObjectName(QStringLiteral("customerList"));
    m_list->setKeyField(QStringLiteral("id"));
    widgets::ListColumn name =
        widgets::ListColumn::text(text("customers:form.name"), QStringLiteral("name"), 220);
    // Shows the first letter upper-cased, a middle dot, then the name: "acme" shows as "A  ·
    // acme"; an empty name shows only the separator.
    name.format = [](const host::Row& row) -> QString {
        const QString value = row.value(u"name").toString();
        return value.left(1).toUpper() + QStringLiteral("  \u00b7  ") + value;
    };
    widgets::ListColumn place =
        widgets::ListColumn::text(text("customers:detail.address"), QStringLiteral("city"));
    // Trims city and state and skips the blank ones: city "Pune" with an empty state gives "Pune",
    // both blank give an empty cell.
    place.format = [](const host::Row& row) -> QString {
        QStringList parts;
        for (const char16_t* column : {u"city", u"state"}) {
            const QString part = row.value(QStringView(column)).toString().trimmed();
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(QStringLiteral(", "));
    };
    widgets::ListColumn type =
        widgets::ListColumn::text(text("customers:form.type"), QStringLiteral("type"), 100);
    type.format = [](const host::Row& row) -> QString { return typeText(row.value(u"type").toString()); };
    widgets::ListColumn balance = widgets::ListColumn::amount(text("customers:history.balance"),
                                                              QStringLiteral("current_balance"), 200);
    // A balance under half a cent either way shows blank; otherwise the absolute amount plus its
    // direction, so 120.5 shows screenMoney(120.5) with "To Receive" and -40 shows screenMoney(40)
    // with "To Pay".
    balance.format = [](const host::Row& row) -> QString {
        const double value = row.value(u"current_balance").toDouble();
        if (qAbs(value) < 0.005)
            return QString();
        return widgets::screenMoney(qAbs(value)) + QStringLiteral("  ") +
               (value > 0 ? text("customers:totals.toReceive") : text("customers:totals.toPay"));
    };
    m_list->setColumns({name,
                        widgets::ListColumn::text(text("customers:form.phone"), QStringLiteral("phone"), 130),
                        widgets::ListColumn::text(text("customers:form.email"), QStringLiteral("email"), 180),
                        place, type, balance});
    // Created once with the no-customers wording; applyFilter swaps its title and text when a
    // filter narrows the list.
    m_empty =
        new widgets::EmptyState(text("customers:empty.noneTitle"), text("customers:empty.noneDescription"));
    m_list->setEmptyWidget(m_empty);

    m_detail = new CustomerDetail(m_context, this);
    m_detail->setMinimumWidth(320);
    // The detail follows the list's current row by id; a current record without an id hands the
    // detail an empty id.
    connect(m_list, &widgets::ListView::currentRowChanged, this,
            [this] { m_detail->setCustomerId(m_list->currentRecord().value(u"id").toString()); });
    connect(m_detail, &CustomerDetail::editRequested, this, [this] { openForm(true); });
    connect(m_detail, &CustomerDetail::deleteRequested, this, &CustomersPage::openDeleteDialog);

    auto* listColumn = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_count);
    listLayout->addWidget(m_list, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be collapsed away; the list gets 3 parts of extra width to the detail's 2.
    split->setChildrenCollapsible(false);
    split->addWidget(listColumn);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    layout->addLayout(filters);
    layout->addLayout(totals);
    layout->addWidget(split, 1);

    m_totals = new shell::LiveQuery(m_context.adapter, this);
    connect(m_totals, &shell::LiveQuery::rowsChanged, this, &CustomersPage::updateTotals);
    // Amounts are formatted with the screen format settings, so a format change re-renders the
    // totals even though no rows changed.
    widgets::onScreenFormatChange(this, [this] { updateTotals(); });
    m_countQuery = new shell::LiveQuery(m_context.adapter, this);
    connect(m_countQuery, &shell::LiveQuery::rowsChanged, this, &CustomersPage::updateCount);
    // Runs only after both live queries exist, because it sets their queries and reads their rows.
    applyFilter();

    setTabOrder(m_search, m_type);
    setTabOrder(m_type, m_balance);
    setTabOrder(m_balance, m_list);
    // The zero-delay timer starts the form's exec after the constructor has returned, so the page
    // is built and can be shown before the modal form opens.
    if (location.search.contains(QStringLiteral("new")))
        QTimer::singleShot(0, this, [this] { openForm(false); });
}

core::sales::PartyFilter CustomersPage::filter() const
{
    core::sales::PartyFilter filter;
    filter.type = m_type->currentData().toString();
    filter.search = m_search->query();
    // An empty type string means all types; the balance comes back from the int stored as item
    // data.
    filter.balance = core::sales::PartyFilter::Balance(m_balance->currentData().toInt());
    return filter;
}

void CustomersPage::applyFilter()
{
    const QString organisationId = m_context.organisation.organisationId();
    const core::sales::PartyFilter current = filter();
    m_list->listModel()->setQuery(core::sales::customersQuery(organisationId, current));
    const core::data::SqlQuery totals = core::sales::partyTotalsQuery(organisationId, current);
    m_totals->setQuery(totals.sql, totals.params);
    const core::data::SqlQuery count = core::sales::customersCountQuery(organisationId, current);
    m_countQuery->setQuery(count.sql, count.params);
    // Any search text, a chosen type or a balance other than All counts as narrowed and switches
    // the empty state to the not-found wording.
    const bool narrowed = !current.search.isEmpty() || !current.type.isEmpty() ||
                          current.balance != core::sales::PartyFilter::Balance::All;
    m_empty->setTitle(narrowed ? text("customers:empty.notFoundTitle") : text("customers:empty.noneTitle"));
    m_empty->setText(narrowed ? text("customers:empty.notFoundDescription")
                              : text("customers:empty.noneDescription"));
    // Renders at once from whatever rows the live queries hold now, without waiting for their
    // rowsChanged.
    updateTotals();
    updateCount();
}

void CustomersPage::updateTotals()
{
    // value(0) rather than indexing keeps an empty result from being read out of range; the cells
    // then show whatever the default row yields.
    const host::Row row = m_totals->rows().value(0);
    const core::i18n::FormatSettings& settings = widgets::screenFormat();
    m_toReceive->setAmount(row.value(u"to_receive").toDouble(), settings);
    m_toPay->setAmount(row.value(u"to_pay").toDouble(), settings);
}

void CustomersPage::updateCount()
{
    // The count drives the plural form the catalog chooses for "customers:count".
    m_count->setText(
        core::i18n::pluralText(QStringLiteral("customers:count"), double(m_countQuery->count())));
}

void CustomersPage::openForm(bool editing)
{
    std::optional<host::Row> existing;
    if (editing) {
        // Editing needs a record loaded in the detail; with none (size 0) nothing opens.
        if (m_detail->record().size() == 0)
            return;
        existing = m_detail->record();
    }
    CustomerFormDialog dialog(m_context, existing, this);
    // Only an accepted form with a saved id moves the detail, which for a new party switches it to
    // the newly written one.
    if (dialog.exec() == QDialog::Accepted && !dialog.savedId().isEmpty())
        m_detail->setCustomerId(dialog.savedId());
}

void CustomersPage::openDeleteDialog()
{
    const host::Row& row = m_detail->record();
    // Needs a loaded record; its id, name and type are handed to the dialog.
    if (row.size() == 0)
        return;
    CustomerDeleteDialog dialog(m_context, row.value(u"id").toString(), row.value(u"name").toString(),
                                row.value(u"type").toString(), this);
    if (dialog.exec() == QDialog::Accepted && dialog.result() == QDialog::Accepted)
        m_detail->setCustomerId(m_detail->customerId());
}

} // namespace ui::sales

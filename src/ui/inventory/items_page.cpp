/*
 * Builds the items page: header actions, an attention card when batches are on, a filter row, and
 * a list of painted cards beside an item detail panel in a splitter. Every filter control calls
 * applyFilter, which rebuilds an ItemFilter from the widgets and resets both the list model's
 * keyed query and the count query. Live queries for categories and the missing-details count
 * refresh the category filter and the toggle text when their rows change. Choosing a row loads the
 * detail panel, and the detail's edit request opens ItemFormDialog on its record. After a save,
 * the saved item is shown and selected.
 */
#include "items_page.h"

#include "attention_card.h"
#include "core/data/adapter.h"
#include "core/identity/organisation_context.h"
#include "core/inventory/categories.h"
#include "core/inventory/stock_numbers.h"
#include "core/inventory/stock_status.h"
#include "core/inventory/substitutes.h"
#include "core/settings/missing_details.h"
#include "inventory_text.h"
#include "item_detail.h"
#include "item_display.h"
#include "item_form_dialog.h"
#include "item_row_delegate.h"
#include "ui/documents/labels_dialog.h"
#include "ui/settings/business_profile_provider.h"
#include "ui/shell/app_context.h"
#include "ui/shell/live_query.h"
#include "ui/shell/location.h"
#include "ui/shell/router.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/list_view.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/screen_format.h"
#include "ui/widgets/search_box.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/windowed_query_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace ui::inventory {

namespace {

// Any type other than "service", including an empty one, counts as a product and shows stock.
bool isProduct(const host::Row& row)
{
    return row.value(u"type").toString() != QLatin1String("service");
}

} // namespace

ItemsPage::ItemsPage(shell::AppContext& context, const shell::Location& location, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("itemsPage"));
    setAttribute(Qt::WA_StyledBackground);
    // Permissions are read once here; the buttons they hide or show are not revisited later.
    const bool manage = m_context.organisation.can(QStringLiteral("items.manage"));
    const bool adjust = m_context.organisation.can(QStringLiteral("stock.adjust"));

    auto* header = new widgets::PageHeader(invText("page.title"), invText("page.description"), this);
    m_labels = header->addButton(invText("labels.action"));
    m_labels->setObjectName(QStringLiteral("printLabels"));
    m_labels->setToolTip(invText("labels.actionHint"));
    // Stays disabled until a selection exists; the selectionChanged handler below turns it on.
    m_labels->setEnabled(false);
    connect(m_labels, &QPushButton::clicked, this, &ItemsPage::openLabels);
    if (adjust) {
        QPushButton* count = header->addButton(invText("page.stockCount"));
        count->setObjectName(QStringLiteral("stockCountButton"));
        connect(count, &QPushButton::clicked, this,
                [this] { m_context.router.navigate(QStringLiteral("/inventory/count")); });
    }
    m_add = header->addButton(invText("page.addItem"), true);
    m_add->setObjectName(QStringLiteral("addItem"));
    m_add->setVisible(manage);
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(false); });

    // The attention card exists only with a profile that has batches on, and is added to the
    // layout only then.
    const bool batchesOn = m_context.profile && m_context.profile->profile().batchesOn();
    if (batchesOn) {
        m_attention = new AttentionCard(m_context, this);
        connect(m_attention, &AttentionCard::itemChosen, this, &ItemsPage::showItem);
    }

    m_search = new widgets::SearchBox(this);
    m_search->setObjectName(QStringLiteral("itemSearch"));
    m_search->setPlaceholderText(invText("page.search"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeFilter"));
    m_type->addItem(invText("page.allTypes"), QString());
    m_type->addItem(invText("page.products"), QStringLiteral("product"));
    m_type->addItem(invText("page.services"), QStringLiteral("service"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryFilter"));
    m_category->addItem(invText("page.allCategories"), QString());
    m_stock = new QComboBox(this);
    m_stock->setObjectName(QStringLiteral("stockFilter"));
    m_stock->addItem(invText("page.allStock"), QString());
    m_stock->addItem(invText("page.inStock"), QStringLiteral("in-stock"));
    m_stock->addItem(invText("page.lowStock"), QStringLiteral("low-stock"));
    m_stock->addItem(invText("page.outOfStock"), QStringLiteral("out-of-stock"));
    // Only "out-of-stock" is taken from the address; index 3 is that entry's position as added
    // above. It is set before the filter signals are connected, so it does not trigger applyFilter
    // early.
    if (location.search.value(QStringLiteral("stock")) == QLatin1String("out-of-stock"))
        m_stock->setCurrentIndex(3);
    // The toggle stays hidden unless the profile yields a non-empty missing-details query, and
    // filter() ignores it while hidden.
    m_missing = new widgets::ToggleSwitch(QString(), this);
    m_missing->setObjectName(QStringLiteral("missingToggle"));
    m_missing->setChecked(location.search.contains(QStringLiteral("missing")));
    m_missing->hide();
    connect(m_search, &widgets::SearchBox::searchChanged, this, &ItemsPage::applyFilter);
    // A barcode scanner types the code and presses Enter: open the item it names.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        const core::Result<std::optional<host::Row>> found = core::inventory::findItemByCode(
            m_context.adapter, m_context.organisation.organisationId(), m_search->query());
        // A failed lookup or an unknown code does nothing, so the typed text simply stays as a
        // search.
        if (found && *found)
            showItem((**found).value(u"id").toString());
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, &ItemsPage::applyFilter);
    connect(m_category, &QComboBox::currentIndexChanged, this, &ItemsPage::applyFilter);
    connect(m_stock, &QComboBox::currentIndexChanged, this, &ItemsPage::applyFilter);
    connect(m_missing, &QAbstractButton::toggled, this, &ItemsPage::applyFilter);
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_search, 3);
    filters->addWidget(m_type, 1);
    filters->addWidget(m_category, 1);
    filters->addWidget(m_stock, 1);
    filters->addWidget(m_missing);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("itemCount"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_error->hide();

    m_list = new widgets::ListView(m_context.adapter, this);
    m_list->setObjectName(QStringLiteral("itemList"));
    m_list->setKeyField(QStringLiteral("id"));
    // One column: the row is painted as a card; the column's text is the name, for accessibility.
    m_list->setColumns({widgets::ListColumn::text(invText("page.columns.name"), QStringLiteral("name"))});
    m_list->horizontalHeader()->hide();
    m_list->setFrameShape(QFrame::NoFrame);
    // The page shows between the cards; the cards paint their own selection.
    m_list->setStyleSheet(QStringLiteral(
        "QTableView#itemList { background: transparent; border: 0; outline: 0; }"
        "QTableView#itemList::item, QTableView#itemList::item:selected, QTableView#itemList::item:hover "
        "{ background: transparent; border: 0; }"));
    // Must match the delegate's kRowHeight so each card fills its row.
    m_list->setRowHeight(ItemRowDelegate::kRowHeight);
    m_list->setMouseTracking(true);
    // Extended selection allows several items to be picked for labels at once.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_labels->setEnabled(!selectedItemIds().isEmpty()); });
    // The delegate reads rows from the list's own model and builds each card's text through
    // contentOf. It is parented to the list.
    m_list->setItemDelegate(new ItemRowDelegate(
        *m_list->listModel(), [this](const host::Row& row) { return contentOf(row); }, m_list));
    m_empty = new widgets::EmptyState(invText("page.noItems"), invText("page.noItemsText"));
    m_empty->setObjectName(QStringLiteral("itemsEmpty"));
    // Only users who may manage items get the add action; applyFilter later resets it according to
    // the filters.
    if (manage)
        m_empty->setAction(invText("page.addItem"));
    connect(m_empty, &widgets::EmptyState::actionTriggered, this, [this] { openForm(false); });
    m_list->setEmptyWidget(m_empty);

    m_detail = new ItemDetail(m_context, this);
    m_detail->setMinimumWidth(420);
    // A row that has not been read yet has no id, and leaves the detail panel as it was.
    connect(m_list, &widgets::ListView::currentRowChanged, this, [this] {
        const QString id = m_list->currentRecord().value(u"id").toString();
        if (!id.isEmpty())
            m_detail->setItemId(id);
    });
    connect(m_detail, &ItemDetail::editRequested, this, [this] { openForm(true); });
    // After a delete, the detail panel is cleared by passing an empty id.
    connect(m_detail, &ItemDetail::deleted, this, [this] { m_detail->setItemId(QString()); });

    auto* listColumn = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_count);
    listLayout->addWidget(m_error);
    listLayout->addWidget(m_list, 1);
    auto* split = m_split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("itemsSplit"));
    // Neither pane can be collapsed, so the list and the detail both stay in view.
    split->setChildrenCollapsible(false);
    split->addWidget(listColumn);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(header);
    if (m_attention)
        layout->addWidget(m_attention);
    layout->addLayout(filters);
    layout->addWidget(split, 1);

    m_countQuery = new shell::LiveQuery(m_context.adapter, this);
    connect(m_countQuery, &shell::LiveQuery::rowsChanged, this, &ItemsPage::updateCount);
    m_categories = new shell::LiveQuery(m_context.adapter, this);
    connect(m_categories, &shell::LiveQuery::rowsChanged, this, &ItemsPage::updateCategories);
    const core::data::SqlQuery categories =
        core::inventory::categoryListQuery(m_context.organisation.organisationId());
    // The category query depends only on the organisation, so it is set once. The immediate update
    // fills the filter with the rows available now.
    m_categories->setQuery(categories.sql, categories.params);
    updateCategories();
    m_missingCount = new shell::LiveQuery(m_context.adapter, this);
    connect(m_missingCount, &shell::LiveQuery::rowsChanged, this, &ItemsPage::updateMissingCount);
    // Without a profile, the missing query is never set and the toggle stays hidden. Profile
    // changes rerun the list filter.
    if (m_context.profile) {
        connect(m_context.profile, &settings::BusinessProfileProvider::changed, this,
                &ItemsPage::applyFilter);
        const core::data::SqlQuery missing = core::settings::missingDetailsCountQuery(
            m_context.organisation.organisationId(), m_context.profile->profile(),
            m_context.profile->ownFields());
        m_missingCount->setQuery(missing.sql, missing.params);
        m_missing->setVisible(!missing.sql.isEmpty());
        updateMissingCount();
    }
    // The error line is the load-failed text plus the model's message, and is hidden whenever the
    // message is empty.
    connect(m_list->listModel(), &widgets::WindowedQueryModel::errorChanged, this, [this] {
        const QString error = m_list->listModel()->error();
        m_error->setText(invText("page.loadFailed") +
                         (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        m_error->setVisible(!error.isEmpty());
    });
    // The first filter runs only after every widget it touches exists: the empty state, the add
    // button and the count label.
    applyFilter();

    setTabOrder(m_search, m_type);
    setTabOrder(m_type, m_category);
    setTabOrder(m_category, m_stock);
    setTabOrder(m_stock, m_missing);
    setTabOrder(m_missing, m_list);

    const QString id = location.search.value(QStringLiteral("id"));
    // Deferred to the event loop, so the page finishes construction before an item is selected or
    // the modal form opens. The form opens only for users allowed to manage items.
    if (!id.isEmpty())
        QTimer::singleShot(0, this, [this, id] { showItem(id); });
    if (location.search.contains(QStringLiteral("new")) && manage)
        QTimer::singleShot(0, this, [this] { openForm(false); });
}

// Builds the filter from the widgets: active items only, with the stock choice mapped to three
// exclusive flags. The generic-name search, own-field search and missing details apply only with a
// profile. Missing details apply only while the toggle is visible and checked, so an address that
// checked a hidden toggle filters nothing.
core::inventory::ItemFilter ItemsPage::filter() const
{
    core::inventory::ItemFilter filter;
    filter.isActive = true;
    filter.type = m_type->currentData().toString();
    filter.categoryId = m_category->currentData().toString();
    filter.search = m_search->query();
    const QString stock = m_stock->currentData().toString();
    filter.inStock = stock == QLatin1String("in-stock");
    filter.lowStock = stock == QLatin1String("low-stock");
    filter.outOfStock = stock == QLatin1String("out-of-stock");
    if (m_context.profile) {
        filter.profile = m_context.profile->profile();
        filter.ownFields = m_context.profile->ownFields();
        filter.searchGenericName = filter.profile.isShown(QStringLiteral("item.generic_name"));
        for (const core::settings::OwnField& field : filter.ownFields) {
            if (field.isActive() && field.search)
                filter.ownSearch << field;
        }
        filter.missingDetails = m_missing->isVisible() && m_missing->isChecked();
    }
    return filter;
}

void ItemsPage::applyFilter()
{
    const QString organisationId = m_context.organisation.organisationId();
    const core::inventory::ItemFilter current = filter();
    m_list->listModel()->setQuery(core::inventory::itemListKeyedQuery(organisationId, current));
    const core::data::SqlQuery count = core::inventory::itemCountQuery(organisationId, current);
    m_countQuery->setQuery(count.sql, count.params);
    // Any filter beyond active items counts as narrowing. It decides between the not-found texts
    // and the no-items texts. The add action appears only for an un-narrowed list with a visible
    // add button; isVisibleTo works before the page itself is shown.
    const bool narrowed = !current.search.isEmpty() || !current.type.isEmpty() ||
                          !current.categoryId.isEmpty() || current.inStock || current.lowStock ||
                          current.outOfStock || current.missingDetails;
    m_empty->setTitle(narrowed ? invText("page.notFound") : invText("page.noItems"));
    m_empty->setText(narrowed ? invText("page.notFoundText") : invText("page.noItemsText"));
    m_empty->setAction(!narrowed && m_add->isVisibleTo(this) ? invText("page.addItem") : QString());
    // Shows the current count at once; rowsChanged updates it again when the new count arrives.
    updateCount();
}

void ItemsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Side by side where there is room; on a small window the detail goes under the list.
    const Qt::Orientation wanted = width() >= 1000 ? Qt::Horizontal : Qt::Vertical;
    if (m_split->orientation() != wanted) {
        m_split->setOrientation(wanted);
        m_detail->setMinimumWidth(wanted == Qt::Horizontal ? 420 : 0);
    }
}

void ItemsPage::updateCount()
{
    m_count->setText(invPlural("page.count", double(m_countQuery->count())));
}

void ItemsPage::updateCategories()
{
    // The list is refilled with signals blocked, so applyFilter does not fire mid-rebuild. The
    // previous choice is kept by id; a category that has gone makes findData answer -1, which qMax
    // turns into All categories. The viewport repaint refreshes the category names on the cards,
    // since contentOf reads them from this combo.
    const QString chosen = m_category->currentData().toString();
    const QSignalBlocker block(m_category);
    m_category->clear();
    m_category->addItem(invText("page.allCategories"), QString());
    for (const host::Row& row : m_categories->rows())
        m_category->addItem(row.value(u"name").toString(), row.value(u"id").toString());
    m_category->setCurrentIndex(qMax(0, m_category->findData(chosen)));
    m_list->viewport()->update();
}

void ItemsPage::updateMissingCount()
{
    m_missing->setText(invText("page.detailsMissing",
                               {{QStringLiteral("missing"), QString::number(m_missingCount->count())}}));
    // The text length changes with the count, so the layout is told the toggle's size may differ.
    m_missing->updateGeometry();
}

void ItemsPage::showItem(const QString& itemId)
{
    if (itemId.isEmpty())
        return;
    m_detail->setItemId(itemId);
    // Only a row already in the loaded model is selected; otherwise the detail shows the item
    // while the list selection stays as it was.
    const int row = m_list->listModel()->findRow(QStringLiteral("id"), itemId, 0);
    if (row >= 0)
        m_list->selectRow(row);
}

QStringList ItemsPage::selectedItemIds() const
{
    // Rows are sorted so the ids follow list order, and rows that have not been read, which have
    // no id, are skipped.
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (const QModelIndex& index : rows) {
        const QString id = m_list->listModel()->rowAt(index.row()).value(u"id").toString();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

void ItemsPage::openLabels()
{
    const QStringList ids = selectedItemIds();
    if (ids.isEmpty())
        return;
    documents::LabelsDialog dialog(m_context, ids, this);
    dialog.exec();
}

ItemRowContent ItemsPage::rowContent(int row) const
{
    return contentOf(m_list->listModel()->rowAt(row));
}

ItemRowContent ItemsPage::contentOf(const host::Row& row) const
{
    const settings::BusinessProfileProvider* provider = m_context.profile;
    ItemRowContent content;
    content.name = row.value(u"name").toString();
    // The medicine's generic name, with its strength, only where the business's profile shows them.
    if (provider) {
        content.generic = core::inventory::substituteLabel(
            provider->profile(), row.value(u"generic_name").toString(), row.value(u"strength").toString());
    }
    const QString sku = row.value(u"sku").toString();
    if (!sku.isEmpty())
        content.sku = invText("page.sku", {{QStringLiteral("sku"), sku}});
    const QString categoryId = row.value(u"category_id").toString();
    // The category name comes from the filter combo. Index 0 is All categories, so only a position
    // above 0 names a real category. A category not yet in the combo shows nothing until
    // updateCategories repaints.
    const int category = categoryId.isEmpty() ? -1 : m_category->findData(categoryId);
    if (category > 0)
        content.category = m_category->itemText(category);
    const auto state =
        core::inventory::stockStatus(row.value(u"type").toString(), row.value(u"stock_quantity").toDouble(),
                                     row.value(u"low_stock_alert").toDouble());
    using Tone = ItemRowContent::Tone;
    // Badge order is low stock, then below zero or out of stock, then missing details. Below zero
    // takes the place of out of stock.
    if (state.showsLowStockBadge())
        content.badges.append({invText("page.badges.lowStock"), Tone::Warning});
    if (state.belowZero)
        content.badges.append({invText("page.badges.belowZero"), Tone::Danger});
    else if (state.outOfStock)
        content.badges.append({invText("page.badges.outOfStock"), Tone::Danger});
    if (provider && itemMissesDetails(*provider, row))
        content.badges.append({invText("page.badges.detailsMissing"), Tone::Neutral});
    content.price = widgets::screenMoney(row.value(u"sale_price").toDouble());
    // Services show a price but no stock text.
    if (isProduct(row)) {
        content.stock = core::inventory::quantityText(row.value(u"stock_quantity").toDouble()) +
                        QLatin1Char(' ') + row.value(u"unit").toString();
    }
    return content;
}

void ItemsPage::openForm(bool editing)
{
    std::optional<host::Row> existing;
    if (editing) {
        // Editing needs a loaded detail record; an empty record opens nothing.
        if (m_detail->record().size() == 0)
            return;
        existing = m_detail->record();
    }
    ItemFormDialog dialog(m_context, existing, QString(), this);
    // An empty saved id means the save ended without storing anything, so no item is shown.
    if (dialog.exec() == QDialog::Accepted && !dialog.savedId().isEmpty())
        showItem(dialog.savedId());
}

} // namespace ui::inventory

#pragma once

#include "core/inventory/item_queries.h"
#include "item_row_delegate.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;

namespace ui::shell {
struct AppContext;
class LiveQuery;
struct Location;
} // namespace ui::shell

namespace ui::widgets {
class EmptyState;
class ListView;
class SearchBox;
class ToggleSwitch;
} // namespace ui::widgets

namespace ui::inventory {

class AttentionCard;
class ItemDetail;

// /items: the item catalogue. "Stock count" and "Add Item" in the header, the "Needs attention" card when
// the batches module is on, the filter bar (search applied 300 ms after typing stops, type, category,
// stock and the "Details missing" toggle when anything is required), the count, the windowed list of
// active items and the chosen item's detail beside it. Address parameters: `stock=out-of-stock`, `id`,
// `restock` (selects the item), `new` (opens the empty form) and `missing`.
class ItemsPage : public QWidget
{
    Q_OBJECT

public:
    ItemsPage(shell::AppContext& context, const shell::Location& location, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* stockBox() const { return m_stock; }
    widgets::ToggleSwitch* missingToggle() const { return m_missing; }
    QLabel* countLabel() const { return m_count; }
    widgets::ListView* list() const { return m_list; }
    ItemDetail* detail() const { return m_detail; }
    AttentionCard* attentionCard() const { return m_attention; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* labelsButton() const { return m_labels; }
    widgets::EmptyState* emptyState() const { return m_empty; }

    core::inventory::ItemFilter filter() const;
    shell::AppContext& context() const { return m_context; }
    // What the list's row `row` shows (an empty name while that row is not read yet).
    ItemRowContent rowContent(int row) const;

    // Opens the item form for a new item, or for the item shown in the detail.
    void openForm(bool editing);
    // Shows the item with this id in the detail and selects its row when it is listed.
    void showItem(const QString& itemId);
    // The ids of the selected rows that are read, in list order (Ctrl+click and Shift+click choose several).
    QStringList selectedItemIds() const;
    // "Print labels": the labels dialog for the selected items.
    void openLabels();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFilter();
    void updateCount();
    void updateCategories();
    void updateMissingCount();
    ItemRowContent contentOf(const host::Row& row) const;

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_stock = nullptr;
    widgets::ToggleSwitch* m_missing = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_error = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    ItemDetail* m_detail = nullptr;
    QSplitter* m_split = nullptr;
    AttentionCard* m_attention = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_labels = nullptr;
    shell::LiveQuery* m_countQuery = nullptr;
    shell::LiveQuery* m_categories = nullptr;
    shell::LiveQuery* m_missingCount = nullptr;
};

} // namespace ui::inventory

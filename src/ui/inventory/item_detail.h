#pragma once

#include "host/result_row.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::widgets {
class EmptyState;
class StatCell;
} // namespace ui::widgets

namespace ui::inventory {

class BatchesCard;

// The chosen item on the items page, following every committed write: name with its type badge, category
// and "Inactive"; edit and delete (items.manage); the stock banner with "Restock" for a product at or
// below its alert; cards for sale price, cost price and margin; the current stock with "Substitutes" and
// "Adjust Stock" (stock.adjust); the low stock alert; the attributes the profile shows; the description;
// the batches card; and the history with "Full Ledger".
class ItemDetail : public QWidget
{
    Q_OBJECT

public:
    explicit ItemDetail(shell::AppContext& context, QWidget* parent = nullptr);

    void setItemId(const QString& itemId);
    QString itemId() const { return m_itemId; }
    // The item as last read (an empty Row when none is shown).
    const host::Row& record() const { return m_record; }

    QLabel* nameLabel() const { return m_name; }
    QLabel* bannerTitle() const { return m_bannerTitle; }
    QLabel* bannerText() const { return m_bannerText; }
    QFrame* banner() const { return m_banner; }
    QLabel* stockLabel() const { return m_stock; }
    QPushButton* adjustButton() const { return m_adjust; }
    QPushButton* substitutesButton() const { return m_substitutes; }
    QPushButton* ledgerButton() const { return m_ledger; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    BatchesCard* batchesCard() const { return m_batches; }
    QVBoxLayout* historyList() const { return m_historyRows; }

    // The actions of the buttons.
    void openAdjustment();
    void openSubstitutes();
    void openLedger();
    void deleteItem();

Q_SIGNALS:
    void editRequested();
    void deleted();

private:
    void showRecord();
    void showHistory();

    shell::AppContext& m_context;
    QString m_itemId;
    host::Row m_record;
    shell::LiveQuery* m_query = nullptr;
    shell::LiveQuery* m_history = nullptr;
    widgets::EmptyState* m_prompt = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_typeBadge = nullptr;
    QLabel* m_category = nullptr;
    QLabel* m_inactive = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QFrame* m_banner = nullptr;
    QLabel* m_bannerTitle = nullptr;
    QLabel* m_bannerText = nullptr;
    widgets::StatCell* m_salePrice = nullptr;
    widgets::StatCell* m_costPrice = nullptr;
    widgets::StatCell* m_margin = nullptr;
    QFrame* m_stockCard = nullptr;
    QLabel* m_stock = nullptr;
    QLabel* m_alert = nullptr;
    QPushButton* m_substitutes = nullptr;
    QPushButton* m_adjust = nullptr;
    QLabel* m_attributes = nullptr;
    QLabel* m_description = nullptr;
    BatchesCard* m_batches = nullptr;
    QVBoxLayout* m_historyRows = nullptr;
    QPushButton* m_ledger = nullptr;
};

} // namespace ui::inventory

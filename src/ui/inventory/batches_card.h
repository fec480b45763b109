#pragma once

#include "core/inventory/batch_stock.h"
#include "host/result_row.h"

#include <QFrame>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

// "Batches" on the item detail: shown when batch tracking applies to the item or a batch row holds stock.
// Rows: No batch always, batch rows whose on hand is not 0 (every row with "Show empty batches", offered
// while tracking is on); columns Batch, Mfg / Expiry / MRP (as the profile shows them), Cost, On hand,
// Status and the actions (stock.adjust): with tracking on Fix, Adjust, Move, Write off, Assign to a batch,
// Edit and Delete, each where it applies; Return with tracking on or off. Footer "Total". Follows every
// committed write.
class BatchesCard : public QFrame
{
    Q_OBJECT

public:
    explicit BatchesCard(shell::AppContext& context, QWidget* parent = nullptr);

    // The item shown (an items row); an empty Row hides the card.
    void setItem(const host::Row& item);

    QTableWidget* table() const { return m_table; }
    QCheckBox* showEmptyBox() const { return m_showEmpty; }
    QLabel* noticeLabel() const { return m_notice; }
    QLabel* totalLabel() const { return m_total; }
    const QList<core::inventory::BatchStockRow>& rows() const { return m_rows; }
    // The rows listed, in table order.
    const QList<core::inventory::BatchStockRow>& shownRows() const { return m_shown; }
    // The action buttons of a listed row, by object name ("fixBatch", "adjustBatch", ...).
    QStringList actionsOf(int row) const;
    QPushButton* actionButton(int row, const QString& name) const;

    // The actions.
    void fixRow(const core::inventory::BatchStockRow& row);
    void deleteRow(const core::inventory::BatchStockRow& row);

private:
    void reload();
    void showRows();
    bool tracked() const;

    shell::AppContext& m_context;
    host::Row m_item;
    QString m_itemId;
    QList<core::inventory::BatchStockRow> m_rows;
    QList<core::inventory::BatchStockRow> m_shown;
    QStringList m_withMovements;
    QLabel* m_notice = nullptr;
    QCheckBox* m_showEmpty = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_error = nullptr;
    bool m_fixing = false;
    bool m_reloadPending = false;
};

} // namespace ui::inventory

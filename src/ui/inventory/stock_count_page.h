#pragma once

#include "core/inventory/stock_count.h"
#include "ui/widgets/unsaved_changes.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace ui::shell {
struct AppContext;
}

namespace ui::inventory {

class BatchFields;

// /inventory/count ("Stock count"): what the system believes is on the shelf, per batch for tracked items
// and per item otherwise; the person types what was counted. Filters (item name, category, brand) narrow
// the table without losing typed counts. Batches found on the shelf can be added (batches module on and a
// tracked item listed). "Save count ({{count}})" turns every difference into one adjustment, all in one
// transaction; "Print sheet" prints the filtered lines with an empty "Counted" column. Counts that would
// correct the stock, and found batches, are unsaved edits until saved: leaving the page asks first.
class StockCountPage : public QWidget, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    explicit StockCountPage(shell::AppContext& context, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* brandBox() const { return m_brand; }
    QTableWidget* table() const { return m_table; }
    QLabel* correctionsLabel() const { return m_corrections; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* foundSection() const { return m_found; }
    QComboBox* foundItemBox() const { return m_foundItem; }
    BatchFields* foundFields() const { return m_foundFields; }
    QLineEdit* foundQuantity() const { return m_foundQuantity; }
    QLabel* foundError() const { return m_foundError; }
    const QList<core::inventory::CountLine>& lines() const { return m_lines; }

    // Types a count for the line of this item and batch (as the person would in the table).
    void setCount(const QString& itemId, const QString& batchId, const QString& typed);
    // The corrections the typed counts and found batches make now (found batches last).
    QList<core::inventory::CountCorrection> corrections() const;
    // The printable sheet of the filtered lines, as HTML.
    QString countSheetHtml() const;

    bool hasUnsavedChanges() const override { return !corrections().isEmpty(); }
    bool saveUnsavedChanges() override
    {
        save();
        return corrections().isEmpty();
    }

    void addFoundBatch();
    void save();
    void print();
    void reload();

    enum Column {
        ItemColumn,
        BatchColumn,
        ExpiryColumn,
        SystemColumn,
        CountedColumn,
        DifferenceColumn,
        RemoveColumn
    };

private:
    struct FoundLine
    {
        QString itemId;
        QString itemName;
        core::inventory::BatchDetails details;
        double counted = 0;
    };

    QList<int> filteredLines() const;
    void showLines();
    void onItemChanged(QTableWidgetItem* item);
    void updateFooter();
    static QString keyOf(const QString& itemId, const QString& batchId);

    shell::AppContext& m_context;
    bool m_batchesOn = false;
    QList<core::inventory::CountLine> m_lines;
    QHash<QString, QString> m_typed; // line key -> typed count
    QList<FoundLine> m_foundLines;
    QLineEdit* m_search = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_brand = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_corrections = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_found = nullptr;
    QComboBox* m_foundItem = nullptr;
    BatchFields* m_foundFields = nullptr;
    QLineEdit* m_foundQuantity = nullptr;
    QLabel* m_foundError = nullptr;
    bool m_filling = false;
};

} // namespace ui::inventory

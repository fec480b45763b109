#pragma once

#include "core/inventory/label_items.h"
#include "labels_painter.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace ui::shell {
struct AppContext;
}

namespace ui::documents {

class LabelPreview;

// "Print Labels" for one or many items: the label stock (A4 sheets or a roll), shelf-edge label or
// barcode sticker, copies of each item and, on a sheet, the label to start at; a live preview of each
// page; "Save PDF" (a file the person picks) and "Print" (the print preview, then the printer). Items
// without a barcode that can be printed are named and left out, or print their SKU as Code 128 when the
// person asks. The dialog stores nothing, so closing it never asks.
class LabelsDialog : public QDialog
{
    Q_OBJECT

public:
    LabelsDialog(shell::AppContext& context, const QStringList& itemIds, QWidget* parent = nullptr);

    QComboBox* stockBox() const { return m_stock; }
    QComboBox* styleBox() const { return m_style; }
    QSpinBox* copiesBox() const { return m_copies; }
    QSpinBox* startBox() const { return m_start; }
    QCheckBox* skuBox() const { return m_sku; }
    QLabel* skippedLabel() const { return m_skipped; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* pageLabel() const { return m_pageText; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* printButton() const { return m_print; }
    LabelPreview* preview() const { return m_preview; }

    // The print run the controls describe, or nothing when nothing can be printed (errorLabel says why).
    const std::optional<LabelJob>& job() const { return m_job; }
    // The page on show in the preview (0-based).
    int page() const { return m_page; }
    void showPage(int page);

    // What "Save PDF" does once the file is chosen: writes the PDF and says where, or why not, as a toast.
    core::Result<int> savePdf(const QString& path);

private:
    void rebuild();
    void chooseFileAndSave();

    shell::AppContext& m_context;
    QList<core::inventory::LabelItem> m_items;
    core::inventory::LabelMoney m_money;
    QString m_loadError; // why the items could not be read, or empty
    std::optional<LabelJob> m_job;
    int m_page = 0;

    QComboBox* m_stock = nullptr;
    QComboBox* m_style = nullptr;
    QSpinBox* m_copies = nullptr;
    QSpinBox* m_start = nullptr;
    QLabel* m_startHint = nullptr;
    QCheckBox* m_sku = nullptr;
    QLabel* m_skipped = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_pageText = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    LabelPreview* m_preview = nullptr;
};

} // namespace ui::documents

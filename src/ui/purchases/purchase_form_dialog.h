#pragma once

#include "core/money/minor_unit.h"
#include "core/purchases/purchase_types.h"
#include "host/result_row.h"
#include "ui/widgets/unsaved_changes.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace ui::shell {
struct AppContext;
}

namespace ui::widgets {
class ItemPicker;
class PartyPicker;
} // namespace ui::widgets

namespace ui::purchases {

class PaymentFields;

// "New Purchase" / "Edit Purchase", keyboard first: the supplier (found by name or phone), the supplier's
// reference and the dates; the item picker adds a line at once (Enter on a name, or a scanned code) and the
// lines table is edited in place (quantity, price, discount, tax, and the batch details the business
// profile shows; while the purchase is being received, bonus, "Mfg (MM/YYYY)" and "Expiry (MM/YYYY)" for
// tracked items); Delete removes the current line. The document discount is a percent or an amount; the
// summary follows every change. A new purchase asks how it is paid. "Save as Draft" and "Save Purchase"
// check in the stated order and show the first problem under the form; Esc closes, asking first when
// anything was typed or chosen.
class PurchaseFormDialog : public QDialog, public widgets::UnsavedChanges
{
    Q_OBJECT

public:
    // `purchaseId` empty: a new purchase.
    PurchaseFormDialog(shell::AppContext& context, const QString& purchaseId, QWidget* parent = nullptr);

    const QString& savedId() const { return m_savedId; }

    widgets::PartyPicker* supplierPicker() const { return m_supplier; }
    widgets::ItemPicker* itemPicker() const { return m_itemPicker; }
    QTableWidget* linesTable() const { return m_table; }
    QComboBox* paymentStatusBox() const { return m_paymentStatus; }
    QDoubleSpinBox* amountPaidBox() const { return m_amountPaid; }
    PaymentFields* paymentFields() const { return m_payment; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* draftButton() const { return m_draft; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* totalLabel() const { return m_totalValue; }

    // Adds a line for the item (a whole items row), as the item picker does.
    void addItem(const host::Row& item);

    // Saves as "Save Purchase" (or "Save as Draft") would; answers whether it saved.
    bool save(bool draft);

    bool hasUnsavedChanges() const override;
    bool saveUnsavedChanges() override { return save(false); }
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Line
    {
        core::purchases::PurchaseLineInput input;
        bool tracked = false;
        QString mfgText;
        QString expiryText;
    };

    void load();
    void rebuildTable();
    void readCell(int row, int column);
    void updateSummary();
    void updateButtons();
    bool receiving() const;
    QList<int> columns() const;

    shell::AppContext& m_context;
    core::money::MinorUnit m_unit; // the company currency's: the summary rounds to it, as saving does
    QString m_id;
    QString m_savedId;
    host::Row m_existing;
    QList<Line> m_lines;
    bool m_filling = false;
    bool m_showBatch = false;
    bool m_showMrp = false;

    widgets::PartyPicker* m_supplier = nullptr;
    QLabel* m_supplierInfo = nullptr;
    QLineEdit* m_reference = nullptr;
    QDateEdit* m_date = nullptr;
    QDateEdit* m_dueDate = nullptr;
    QDateEdit* m_expected = nullptr;
    widgets::ItemPicker* m_itemPicker = nullptr;
    QTableWidget* m_table = nullptr;
    QComboBox* m_discountKind = nullptr;
    QDoubleSpinBox* m_discount = nullptr;
    QLabel* m_subtotalValue = nullptr;
    QLabel* m_discountValue = nullptr;
    QLabel* m_taxValue = nullptr;
    QLabel* m_totalValue = nullptr;
    QLabel* m_paidValue = nullptr;
    QLabel* m_balanceValue = nullptr;
    QWidget* m_paymentBox = nullptr;
    QComboBox* m_paymentStatus = nullptr;
    QDoubleSpinBox* m_amountPaid = nullptr;
    PaymentFields* m_payment = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_draft = nullptr;
    QPushButton* m_save = nullptr;
    QString m_filled; // the inputs as filled: what "unsaved" is measured against
};

} // namespace ui::purchases

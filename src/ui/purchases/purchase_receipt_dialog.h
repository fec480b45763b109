#pragma once

#include "core/purchases/purchase_types.h"
#include "host/result_row.h"

#include <QDialog>
#include <QSet>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
}

namespace ui::purchases {

// "Receive {{invoiceNumber}}": every line with something still to come. An untracked line asks one quantity;
// a tracked line one or more batch parts (quantity, batch number, manufacture and expiry dates as month and
// year, MRP, bonus, trade price, discount), the first pre-filled with what is still to come; "Split into
// another batch" adds a part with the quantity not yet assigned. Leaving a batch number or expiry looks the
// batch up (one match fills its dates and MRP; several offer a choice) and suggests the latest MRP.
// "Confirm receipt" lists the problems, then once the warnings (expired, no batch details, part of the order
// stays open, an existing batch number with another expiry), and books the receipt on the second press.
class PurchaseReceiptDialog : public QDialog
{
    Q_OBJECT

public:
    PurchaseReceiptDialog(shell::AppContext& context, const host::Row& purchase, const host::Rows& lines,
                          const QSet<QString>& tracked, QWidget* parent = nullptr);
    ~PurchaseReceiptDialog() override;

    bool markAsPaid() const;
    QLabel* messages() const { return m_messages; }
    QPushButton* confirmButton() const { return m_confirm; }

    // The fields of a part, for tests: the line's index among those shown, the part's index.
    QLineEdit* field(int line, int part, const QString& name) const;
    // Adds a part to a shown line, as "Split into another batch".
    void split(int line);

    // The plan the fields describe, or the problems that stop it (each once).
    core::purchases::ReceiptPlan plan(QStringList* problems) const;
    // Confirms as the button does; answers whether the receipt was booked.
    bool confirm();

    // Closed with a quantity, batch or date changed (Esc, Cancel), it asks first whether to book the
    // receipt.
    void reject() override;

private:
    struct Part;
    struct Block;

    Part* addPart(Block* block, double quantity);
    void lookUpBatch(Block* block, Part* part);
    void fillFromBatch(Part* part, const host::Row& batch);
    void changed();
    QStringList warnings(const core::purchases::ReceiptPlan& plan) const;
    void updateCost(Part* part);

    shell::AppContext& m_context;
    host::Row m_purchase;
    QList<Block*> m_blocks;
    QLabel* m_messages = nullptr;
    QCheckBox* m_paid = nullptr;
    QPushButton* m_confirm = nullptr;
    bool m_warned = false;
    bool m_showNumber = true;
    bool m_showMfg = true;
    bool m_showExpiry = true;
    bool m_showMrp = true;
};

// The whole receipt flow of a purchase: reads which items are tracked; with none and no partial receipt in
// progress asks the simple confirmation (with "Mark as Paid?" and "Not everything arrived?"), else opens the
// detailed dialog. Toasts the outcome.
class PurchaseReceiptFlow
{
public:
    PurchaseReceiptFlow(shell::AppContext& context, const QString& purchaseId, QWidget* parent);
    // Answers whether goods were received.
    bool run();
    bool markAsPaid() const { return m_markAsPaid; }

private:
    shell::AppContext& m_context;
    QString m_id;
    QWidget* m_parent;
    bool m_markAsPaid = false;
};

} // namespace ui::purchases

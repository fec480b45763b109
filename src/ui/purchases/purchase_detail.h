#pragma once

#include "host/result_row.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::widgets {
class ElidedLabel;
}

namespace ui::purchases {

// The chosen purchase: number, supplier, total and what is due, badges ("Overdue", "Partly received"), the
// status selector (the current status and those after it), the actions its state allows ("Record
// Payment", "Mark Received", "Receive the rest", "Close the rest", "Edit Purchase", "Delete Purchase" with
// documents.delete), the lines with what was received and their batches, the totals, notes, the payments
// out and the dates. Follows every write through live queries. With no purchase: a quiet hint.
class PurchaseDetail : public QWidget
{
    Q_OBJECT

public:
    explicit PurchaseDetail(shell::AppContext& context, QWidget* parent = nullptr);

    void setPurchaseId(const QString& id);
    const QString& purchaseId() const { return m_id; }
    // The purchase row as the list query reads it (with display_status and partly_received); empty when none.
    const host::Row& record() const { return m_record; }
    // Reads everything again now.
    void refresh();

    QComboBox* statusBox() const { return m_status; }
    QPushButton* button(const QString& objectName) const;

Q_SIGNALS:
    void editRequested();
    void deleteRequested();
    void paymentRequested();
    void receiveRequested();
    void closeRestRequested();
    void statusRequested(const QString& status);

private:
    void rebuild();
    QPushButton* addAction(const QString& name, const QString& text, void (PurchaseDetail::*signal)());

    shell::AppContext& m_context;
    QString m_id;
    host::Row m_record;
    shell::LiveQuery* m_purchase = nullptr;
    shell::LiveQuery* m_lines = nullptr;
    shell::LiveQuery* m_payments = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_content = nullptr;
    widgets::ElidedLabel* m_number = nullptr;
    widgets::ElidedLabel* m_supplier = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_badges = nullptr;
    QComboBox* m_status = nullptr;
    QList<QPushButton*> m_actions;
    QWidget* m_sections = nullptr;
};

} // namespace ui::purchases

#pragma once

#include "host/result_row.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
}

namespace ui::sales {

// The detail of one estimate ("Estimate/Quotation"): number, status (with "Expiring Soon") and total with
// its item count; the actions its status allows (draft: "Send to Customer"; sent and not expired: "Mark as
// Accepted" / "Mark as Rejected"; accepted: "Convert to Invoice"); the party, "Date Created", "Valid Until"
// with "(Expired)", the invoice a converted estimate became with "View Invoice"; the lines with their batch
// and MRP; subtotal, discounts, tax and total as the sale invoice detail shows them; notes, terms, created
// and updated; "Edit Estimate" and, with documents.delete, "Delete Estimate".
class EstimateDetail : public QWidget
{
    Q_OBJECT

public:
    explicit EstimateDetail(shell::AppContext& context, QWidget* parent = nullptr);

    void setEstimateId(const QString& id);
    const QString& estimateId() const { return m_id; }
    const host::Row& record() const { return m_record; }
    const host::Rows& lines() const { return m_lines; }
    void refresh();

    QPushButton* sendButton() const { return m_send; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* rejectButton() const { return m_reject; }
    QPushButton* convertButton() const { return m_convert; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* statusLabel() const { return m_status; }

Q_SIGNALS:
    void statusRequested(const QString& status);
    void convertRequested();
    void editRequested();
    void deleteRequested();

private:
    void clearBody();

    shell::AppContext& m_context;
    QString m_id;
    host::Row m_record;
    host::Rows m_lines;
    QWidget* m_content = nullptr;
    QLabel* m_placeholder = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_reject = nullptr;
    QPushButton* m_convert = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_bodyBox = nullptr; // what refresh() builds, replaced whole on the next one
};

} // namespace ui::sales

#pragma once

#include "host/result_row.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::widgets {
class ElidedLabel;
class StatCell;
} // namespace ui::widgets

namespace ui::sales {

// The chosen sale invoice: its number with the name in brackets (edited in place: "Invoice name..."),
// the effective status badge, the status menu (what the stored status allows), download and print, edit
// and delete (with documents.delete); the "Amount Due" banner with "Record Payment"; the party with the
// prescription lines, the invoice date (changed in place) and due date; the cards "Total Amount",
// "Amount Paid" and "Balance Due"; the items with their batches; the summary figures; notes and terms;
// the payments received; and the "Activity History", each entry unfolding its previous and new values.
// Follows every write through live queries. With no invoice: a quiet hint.
class InvoiceDetail : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceDetail(shell::AppContext& context, QWidget* parent = nullptr);

    void setInvoiceId(const QString& id);
    const QString& invoiceId() const { return m_id; }
    // The invoice row with `effective_status`; empty when none is shown.
    const host::Row& record() const { return m_record; }
    int lineCount() const;
    int paymentCount() const;
    void refresh();

    QComboBox* statusMenu() const { return m_status; }
    QPushButton* button(const QString& objectName) const;
    QLabel* badge() const { return m_badge; }
    QLineEdit* nameEditor() const { return m_nameEdit; }
    QDateEdit* dateEditor() const { return m_dateEdit; }
    QTableWidget* itemsTable() const { return m_items; }
    widgets::StatCell* balanceCell() const { return m_balance; }
    // The activity entries shown (their description labels), newest first.
    QList<QLabel*> activityEntries() const;

Q_SIGNALS:
    void editRequested();
    void deleteRequested();
    void paymentRequested();
    void statusRequested(const QString& status);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fitItems();
    void fillItems(bool stacked);
    void rebuildSections();
    void saveName();
    void saveDate();
    QPushButton* addAction(const QString& name, const QString& text);

    shell::AppContext& m_context;
    QString m_id;
    host::Row m_record;
    shell::LiveQuery* m_invoice = nullptr;
    shell::LiveQuery* m_lines = nullptr;
    shell::LiveQuery* m_payments = nullptr;
    shell::LiveQuery* m_history = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_content = nullptr;
    widgets::ElidedLabel* m_number = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QToolButton* m_editName = nullptr;
    QLabel* m_badge = nullptr;
    QComboBox* m_status = nullptr;
    QList<QPushButton*> m_actions;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    widgets::ElidedLabel* m_party = nullptr;
    QLabel* m_prescription = nullptr;
    QLabel* m_dateText = nullptr;
    QDateEdit* m_dateEdit = nullptr;
    QToolButton* m_editDate = nullptr;
    QLabel* m_dueText = nullptr;
    widgets::StatCell* m_total = nullptr;
    widgets::StatCell* m_paid = nullptr;
    widgets::StatCell* m_balance = nullptr;
    QTableWidget* m_items = nullptr;
    QWidget* m_sections = nullptr;
    bool m_fittingItems = false;
    QList<QStringList> m_itemCells;     // the items table's texts, a list a line
    std::optional<bool> m_itemsStacked; // how the table is filled; unset: not filled since they changed
};

} // namespace ui::sales

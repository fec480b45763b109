#pragma once

#include "host/result_row.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::payments {

// The chosen payment in ("Payment Receipt"): the receipt number, "Amount Received" with the mode, the
// customer, the date with the time of entry, the cheque, bank or card details, the reference, "Against
// Invoice", notes and the dates; "Edit Payment" and "Delete Payment" (with documents.delete). While the
// payment's cheque has cleared into the bank both are disabled and the lock is explained. Follows every
// write through a live query; with no payment, a quiet hint.
class PaymentInDetail : public QWidget
{
    Q_OBJECT

public:
    explicit PaymentInDetail(shell::AppContext& context, QWidget* parent = nullptr);

    void setPaymentId(const QString& id);
    const QString& paymentId() const { return m_id; }
    // The payment as read (with bank_account_id and cheque_status); empty when none.
    const host::Row& record() const { return m_record; }

    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* amountLabel() const { return m_amount; }
    QLabel* lockLabel() const { return m_lock; }
    // Whether the payment is held by its cleared cheque.
    bool isLocked() const;

Q_SIGNALS:
    void editRequested();
    void deleteRequested();

private:
    void rebuild();

    shell::AppContext& m_context;
    QString m_id;
    host::Row m_record;
    shell::LiveQuery* m_query = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_scroll = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_mode = nullptr;
    QLabel* m_facts = nullptr;
    QLabel* m_lock = nullptr;
    QLabel* m_dates = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace ui::payments

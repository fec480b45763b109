#pragma once

#include "core/money/cheque_payment_link.h"
#include "host/result_row.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::money {

// The chosen cheque ("Cheque Details", "#" + number): "Cheque Received" or "Cheque Issued", the amount and
// status; for a pending or cleared cheque "Mark Cleared" (pending), "Mark Pending" (cleared) and "Mark
// Bounced"; "Cheque Information" (party, number, bank, dates, the account it cleared into, the related
// invoice), notes, created and updated; "Edit Cheque", "Cancel Cheque" (pending only) and "Delete Cheque".
// A cleared cheque is locked: edit and delete wait until it is marked pending again, so the money in the
// account and the payment it settles never disagree. A live cheque recorded with a payment names it
// ("Payment": "Payment in REC-0001"). Follows writes through a live query.
class ChequeDetail : public QWidget
{
    Q_OBJECT

public:
    explicit ChequeDetail(shell::AppContext& context, QWidget* parent = nullptr);

    void setChequeId(const QString& id);
    const QString& chequeId() const { return m_id; }
    const host::Row& record() const { return m_record; }
    // The payment the shown cheque was recorded with, when it is live and has one.
    const std::optional<core::money::ChequePaymentLink>& linkedPayment() const { return m_link; }

    QPushButton* button(const QString& objectName) const;
    QLabel* statusLabel() const { return m_status; }
    QLabel* lockLabel() const { return m_lock; }

Q_SIGNALS:
    void clearRequested();
    void pendingRequested();
    void bounceRequested();
    void editRequested();
    void cancelRequested();
    void deleteRequested();

private:
    void rebuild();
    QPushButton* addButton(const QString& name, const QString& text, void (ChequeDetail::*signal)());

    shell::AppContext& m_context;
    QString m_id;
    host::Row m_record;
    std::optional<core::money::ChequePaymentLink> m_link;
    shell::LiveQuery* m_query = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_lock = nullptr;
    QLabel* m_dates = nullptr;
    QList<QPushButton*> m_buttons;
};

} // namespace ui::money

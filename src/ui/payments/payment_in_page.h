#pragma once

#include "core/sales/payment_in_queries.h"
#include "payment_in_form_dialog.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
class LiveQuery;
struct Location;
} // namespace ui::shell

namespace ui::widgets {
class EmptyState;
class ListView;
class SearchBox;
class StatCell;
} // namespace ui::widgets

namespace ui::payments {

class PaymentInDetail;

// /sale/payment-in, "Payment In": the payments received in the viewed branch. Search (receipt number,
// customer or reference), mode, from and to dates and the order (newest first, amount, customer); the
// figures "Total Received", "Cash" and "Bank" over the listed payments; the count and the windowed list;
// the chosen payment's detail beside it. "Record Payment" opens the form; the address parameter `id`
// opens a payment. Deleting asks first and moves the payment to the trash.
class PaymentInPage : public QWidget
{
    Q_OBJECT

public:
    PaymentInPage(shell::AppContext& context, const shell::Location& location, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* modeBox() const { return m_mode; }
    QComboBox* sortBox() const { return m_sort; }
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    widgets::ListView* list() const { return m_list; }
    PaymentInDetail* detail() const { return m_detail; }
    QPushButton* recordButton() const { return m_record; }
    widgets::StatCell* totalCell() const { return m_total; }
    widgets::StatCell* cashCell() const { return m_cash; }
    widgets::StatCell* bankCell() const { return m_bank; }
    QLabel* countLabel() const { return m_count; }
    widgets::EmptyState* emptyState() const { return m_empty; }

    core::sales::PaymentPageFilter filter() const;

    // Opens the form for a new payment, or for the payment shown in the detail.
    void openForm(bool editing);
    // Opens the form with these options (a payment to edit, or a new one pre-filled); shows the saved one.
    void openForm(const PaymentInFormDialog::Options& options);
    // Asks, then deletes the payment shown in the detail.
    void deletePayment();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void applyFilter();
    void updateFigures();

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_sort = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    widgets::StatCell* m_total = nullptr;
    widgets::StatCell* m_cash = nullptr;
    widgets::StatCell* m_bank = nullptr;
    QLabel* m_count = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    PaymentInDetail* m_detail = nullptr;
    QPushButton* m_record = nullptr;
    shell::LiveQuery* m_figures = nullptr;
    QGridLayout* m_filterGrid = nullptr;
    int m_perRow = 0;
};

} // namespace ui::payments

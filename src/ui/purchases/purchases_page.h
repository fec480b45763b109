#pragma once

#include "core/purchases/purchase_queries.h"

#include <QWidget>

class QComboBox;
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
class PartyPicker;
class SearchBox;
class StatCell;
} // namespace ui::widgets

namespace ui::purchases {

class PurchaseDetail;

// /purchase/invoices: the business's purchases. Filters (search by number or supplier, display status,
// supplier), the figures "Total", "Paid", "Pending" and "Returned" over the filtered purchases, the count,
// the windowed list (newest first) and the chosen purchase's detail beside it. "New Purchase" (or the
// address parameter `new`) opens the form; `invoiceId` opens a purchase. The detail's actions open the
// form, the receipt, payment and delete dialogs.
class PurchasesPage : public QWidget
{
    Q_OBJECT

public:
    PurchasesPage(shell::AppContext& context, const shell::Location& location, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* statusBox() const { return m_status; }
    widgets::ListView* list() const { return m_list; }
    PurchaseDetail* detail() const { return m_detail; }
    QPushButton* newButton() const { return m_new; }
    widgets::StatCell* totalCell() const { return m_total; }
    widgets::StatCell* pendingCell() const { return m_pending; }
    QLabel* countLabel() const { return m_count; }
    widgets::EmptyState* emptyState() const { return m_empty; }

    core::purchases::PurchaseFilter filter() const;

    // Opens the form for a new purchase, or for the purchase shown in the detail.
    void openForm(bool editing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeFigures();
    void applyFilter();
    void updateFigures();
    void changeStatus(const QString& status);
    void receive();
    void recordPayment();
    void closeRest();
    void openDeleteDialog();
    void confirmOrder();

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_sort = nullptr;
    widgets::PartyPicker* m_supplier = nullptr;
    widgets::StatCell* m_total = nullptr;
    widgets::StatCell* m_paid = nullptr;
    widgets::StatCell* m_pending = nullptr;
    widgets::StatCell* m_returned = nullptr;
    QLabel* m_count = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    PurchaseDetail* m_detail = nullptr;
    QPushButton* m_new = nullptr;
    shell::LiveQuery* m_figures = nullptr;
    QGridLayout* m_figureGrid = nullptr;
    QGridLayout* m_filterGrid = nullptr;
    int m_figuresPerRow = 0;
};

} // namespace ui::purchases

#pragma once

#include "core/money/cheque_queries.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace ui::shell {
struct AppContext;
class LiveQuery;
} // namespace ui::shell

namespace ui::widgets {
class EmptyState;
class ListView;
class SearchBox;
class StatCell;
} // namespace ui::widgets

namespace ui::money {

class ChequeDetail;

// /cash-bank/cheques, "Cheques": the cheque register (at most 500, by due date). Figures "Pending
// Received" and "Pending Issued" over the filtered cheques; search (number, party or bank), type and
// status filters; rows with the party, status, "Due Soon", number, bank, due date, amount and type; the
// chosen cheque's detail beside the list. "Add Cheque" opens the form; the detail's buttons open the
// clearing dialog, mark pending, bounce (after a warning), cancel, edit and delete (to the trash). Cancelling
// or deleting a cheque recorded with a payment says first that the payment goes with it.
class ChequesPage : public QWidget
{
    Q_OBJECT

public:
    explicit ChequesPage(shell::AppContext& context, QWidget* parent = nullptr);

    widgets::SearchBox* searchBox() const { return m_search; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* statusBox() const { return m_status; }
    widgets::StatCell* pendingReceivedCell() const { return m_pendingReceived; }
    widgets::StatCell* pendingIssuedCell() const { return m_pendingIssued; }
    widgets::ListView* list() const { return m_list; }
    widgets::EmptyState* emptyState() const { return m_empty; }
    ChequeDetail* detail() const { return m_detail; }
    QPushButton* addButton() const { return m_add; }

    core::money::ChequeFilter filter() const;

    void openForm(bool editing);
    void clearCheque();
    void markPending();
    void bounceCheque();
    void cancelCheque();
    void deleteCheque();

private:
    void applyFilter();
    void updateFigures();
    // The catalog sentence `key` naming the payment the chosen cheque takes along; empty when it has none.
    QString linkedNote(const char* key) const;

    shell::AppContext& m_context;
    widgets::SearchBox* m_search = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_status = nullptr;
    widgets::StatCell* m_pendingReceived = nullptr;
    widgets::StatCell* m_pendingIssued = nullptr;
    widgets::ListView* m_list = nullptr;
    widgets::EmptyState* m_empty = nullptr;
    ChequeDetail* m_detail = nullptr;
    QPushButton* m_add = nullptr;
    shell::LiveQuery* m_figures = nullptr;
};

} // namespace ui::money
